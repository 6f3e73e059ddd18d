/*
 * Builds the buttons of the printing windows through one helper, so both rows share names, texts
 * and the shortcut and differ only in the last button and where the stretch goes. Connecting the
 * clicks is left to the caller.
 */
#include "PrintButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton *plainButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog push buttons are auto-default from the start, and Enter could press one.
    b->setAutoDefault(false);
    return b;
}

namespace {

PrintButtons printButtons(QWidget *window, const char *backName, const QString &back)
{
    // The window owns the buttons at once; the row has no parent until the caller puts it into a
    // layout.
    PrintButtons buttons{plainButton(window, "BtnPreview", QStringLiteral("打印预览(&V)...")),
                         plainButton(window, "BtnPrint", QStringLiteral("打印(&P)...")),
                         plainButton(window, "BtnPdf", QStringLiteral("保存为PDF(&D)...")),
                         plainButton(window, backName, back), new QHBoxLayout};
    buttons.print->setShortcut(QKeySequence::Print);
    return buttons;
}

} // namespace

PrintButtons addPrintButtons(QWidget *window)
{
    PrintButtons buttons = printButtons(window, "BtnReturn", QStringLiteral("返回主菜单(&X)"));
    buttons.row->addStretch();
    for (QPushButton *b : {buttons.preview, buttons.print, buttons.pdf, buttons.back})
        buttons.row->addWidget(b);
    return buttons;
}

PrintButtons addPrintButtonsWithClose(QWidget *window)
{
    PrintButtons buttons = printButtons(window, "BtnClose", QStringLiteral("关闭(&X)"));
    for (QPushButton *b : {buttons.preview, buttons.print, buttons.pdf})
        buttons.row->addWidget(b);
    buttons.row->addStretch();
    buttons.row->addWidget(buttons.back);
    return buttons;
}
