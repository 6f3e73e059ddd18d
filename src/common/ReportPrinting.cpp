#include "ReportPrinting.h"

#include "MessageBox.h"
#include "ReportDocument.h"
#include "SaveFileDialog.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ReportPrinting {

void preview(QWidget *parent, const QString &title, const Printout &printout)
{
    const ReportDocument document = printout();
    QPrinter printer(QPrinter::HighResolution);
    ReportDocument::setUpPrinter(&printer, document.orientation());
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("previewDialog"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, parent,
                     [&document](QPrinter *target) { document.print(target); });
    dialog.exec();
}

void print(QWidget *parent, const Printout &printout)
{
    const ReportDocument document = printout();
    QPrinter printer(QPrinter::HighResolution);
    ReportDocument::setUpPrinter(&printer, document.orientation());
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!document.print(&printer))
        msgBox(QStringLiteral("无法打印,请检查打印机。"));
}

void saveAsPdf(QWidget *parent, const QString &title, const Printout &printout)
{
    const QString path =
        SaveFileDialog::ask(parent, QStringLiteral("保存为PDF"), title,
                            {{QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")}});
    if (path.isEmpty())
        return;
    QString message;
    if (!printout().writePdf(path, &message))
        msgBox(message);
}

} // namespace ReportPrinting
