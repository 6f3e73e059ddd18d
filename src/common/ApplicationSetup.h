#pragma once

#include <QFont>

class QApplication;

// The program's name, menu entry and icon for every window, and what every window relies on:
// 宋体 mapped to a CJK serif that the machine has, Simplified Chinese glyph shapes and regional
// settings whatever the locale, Qt's own buttons in Chinese, and the data store's notices shown
// as message boxes.
void setupApplication(QApplication &app);

// The 宋体 of the layouts; mapped to the CJK serif the machine has, its bold drawn from the
// regular face.
QFont songti(double points, bool bold = false);
// The same face under its own name, for a whole window: 宋体 is a name only the program's
// substitution knows, which Qt asks for Chinese text only, so that Latin text and empty
// boxes would take a second CJK face.
QFont songtiFace(double points);
