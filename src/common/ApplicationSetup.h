#pragma once

class QApplication;

// The program's name, menu entry and icon for every window, and the fonts and translations
// every window relies on: 宋体 mapped to a CJK serif that the machine has, Simplified Chinese
// glyph shapes whatever the locale, Qt's own buttons in Chinese.
void setupApplication(QApplication &app);
