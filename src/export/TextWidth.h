#pragma once

#include <QString>

// How many columns of a terminal or spreadsheet a text takes: Chinese characters and other
// wide ones take two, combining marks none, everything else one.
int displayWidth(const QString &text);
