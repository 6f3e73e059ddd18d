#pragma once

#include <QByteArrayView>
#include <QStringView>

// How many columns of a terminal or spreadsheet a text takes: Chinese characters and other
// wide ones take two, combining marks none, everything else one.
int displayWidth(QStringView text);
// The same for a text in UTF-8, which is never wider than its bytes.
int displayWidth(QByteArrayView utf8);
