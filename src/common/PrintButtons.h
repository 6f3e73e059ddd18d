#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

// The buttons of a window that prints what it shows, in a row on the right: 打印预览, 打印
// (Ctrl+P), 保存为PDF and 返回主菜单. The window adds what else the row holds on its left.
struct PrintButtons
{
    QPushButton *preview, *print, *pdf, *back;
    QHBoxLayout *row;
};
PrintButtons addPrintButtons(QWidget *window);
// The same three on the left of a dialog's row, and 关闭 (BtnClose, as back) on its right.
PrintButtons addPrintButtonsWithClose(QWidget *window);

// A button that Enter does not press unless the window makes it its default.
QPushButton *plainButton(QWidget *parent, const char *name, const QString &text);
