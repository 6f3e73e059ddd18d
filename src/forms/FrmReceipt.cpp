/*
 * Shows one payment's receipt in a fixed dialog and puts the same content on A5 paper or into a
 * PDF. lines turns the receipt into pairs of label and text; the constructor sets them as an HTML
 * table in a label, and printout sets them as a two-column table. A line added in lines therefore
 * appears in both. The receipt is held as a constant copy, so window and paper agree however long
 * the dialog stays open.
 */
#include "FrmReceipt.h"

#include "common/FeeLists.h"
#include "common/PrintButtons.h"
#include "common/ReportDocument.h"
#include "common/ReportPrinting.h"
#include "common/WindowStyle.h"
#include "data/base/Clock.h"
#include "data/base/Text.h"
#include "data/base/TextTable.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString title = QStringLiteral("住宿费收据");

} // namespace

FrmReceipt::FrmReceipt(Fees::Receipt receipt) : m_receipt(std::move(receipt))
{
    setObjectName(QStringLiteral("FrmReceipt"));
    setWindowTitle(QStringLiteral("Tarnwick - ") + title);
    setFixedDialogFrame(this);

    QString text = QStringLiteral("<h3 align=\"center\">%1</h3><table cellspacing=\"4\">")
                       .arg(title.toHtmlEscaped());
    // Names and notes are escaped because the label reads its text as HTML: a note holding < or &
    // would otherwise be taken for markup. The arguments are put into this one row before it is
    // appended, so a %1 in an earlier note is left alone.
    for (const auto &[label, value] : lines(m_receipt))
        text += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    text += QStringLiteral("</table>");
    LblReceipt = new QLabel(text, this);
    LblReceipt->setObjectName(QStringLiteral("LblReceipt"));
    LblReceipt->setTextFormat(Qt::RichText);
    LblReceipt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    LblReceipt->setAccessibleName(title);

    BtnPreview = plainButton(this, "BtnPreview", QStringLiteral("打印预览(&V)..."));
    BtnPrint = plainButton(this, "BtnPrint", QStringLiteral("打印(&P)..."));
    BtnPdf = plainButton(this, "BtnPdf", QStringLiteral("保存为PDF(&D)..."));
    BtnClose = plainButton(this, "BtnClose", QStringLiteral("关闭(&X)"));
    BtnClose->setDefault(true);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BtnPreview, BtnPrint, BtnPdf})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblReceipt, 1);
    layout->addLayout(buttons);

    const auto document = [this] { return printout(); };
    // The receipt number is part of the name given to preview and PDF, which tells the files of
    // different receipts apart.
    const QString file = title + m_receipt.numberText;
    connect(BtnPreview, &QPushButton::clicked, this,
            [this, document, file] { ReportPrinting::preview(this, file, document); });
    connect(BtnPrint, &QPushButton::clicked, this,
            [this, document] { ReportPrinting::print(this, document); });
    connect(BtnPdf, &QPushButton::clicked, this,
            [this, document, file] { ReportPrinting::saveAsPdf(this, file, document); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { accept(); });
    adjustSize();
}

void FrmReceipt::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOver(this, QApplication::activeWindow());
}

QList<QPair<QString, QString>> FrmReceipt::lines(const Fees::Receipt &r)
{
    const Money owed = r.owedAfter;
    // A negative balance means paid ahead, and its sign is turned for display: -50 yuan shows as
    // 预缴 with 50, zero as 已结清, and 50 as 尚欠 with 50.
    const QString after = owed.isNegative() ? QStringLiteral("预缴 ") + (-owed).shown()
                          : owed.isZero()   ? QStringLiteral("已结清")
                                            : QStringLiteral("尚欠 ") + owed.shown();
    return {
        {QStringLiteral("收据号:"),
         r.numberText + (r.reversed ? QStringLiteral("(已冲正)") : QString())},
        {QStringLiteral("学号:"), QString::number(r.student)},
        {QStringLiteral("姓名:"), r.name},
        {QStringLiteral("班级:"), r.className},
        {QStringLiteral("房间:"), accountRoomText(r.room, r.roomNo)},
        {QStringLiteral("金额:"), r.amount.shown()},
        {QStringLiteral("金额(大写):"), r.amount.inCapitals()},
        {QStringLiteral("缴费方式:"), r.how},
        {QStringLiteral("缴费日期:"), shortDateText(r.date)},
        {QStringLiteral("备注:"), r.note},
        {QStringLiteral("缴费后:"), after},
        {QStringLiteral("经办人:"), r.recorder},
        {QStringLiteral("记录时间:"), r.recorded.toString(QStringLiteral("yyyy/M/d HH:mm"))},
    };
}

ReportDocument FrmReceipt::printout() const
{
    ReportDocument document(title, m_receipt.recorded.isValid() ? m_receipt.recorded : Clock::now(),
                            QStringLiteral("打印时间"));
    document.setPageSize(QPageSize::A5);
    TextTable table;
    table.headers = {QStringLiteral("项目"), QStringLiteral("内容")};
    for (const auto &[label, value] : lines(m_receipt))
        table.rows.append({label.chopped(1), value});
    document.addTable(table);
    document.addText(QStringLiteral("收款人签章:"));
    return document;
}
