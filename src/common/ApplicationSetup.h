#pragma once

#include <QFont>

class QApplication;

// The program's name, menu entry and icon for every window, and what every window relies on:
// 宋体 mapped to a CJK serif that the machine has, Simplified Chinese glyph shapes and regional
// settings whatever the locale, Qt's own buttons in Chinese, and the data store's notices shown
// as message boxes.
void setupApplication(QApplication &app);

// The 宋体 of the layouts; mapped to the CJK serif the machine has.
QFont songti(double points, bool bold = false);
