#pragma once

#include <QDate>
#include <QString>

// Trimming removes the space character U+0020 from both ends, nothing else.
QString trimSpaces(const QString &text);
// Empty once trimmed.
bool isBlank(const QString &text);
// A date as the move-in date is written: the short date form of the user's locale.
QString shortDateText(const QDate &date);
