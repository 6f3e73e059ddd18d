#pragma once

#include <QDate>
#include <QString>

// Trimming removes the space character U+0020 from both ends, nothing else.
QString trimSpaces(const QString &text);
// Empty once trimmed.
bool isBlank(const QString &text);

// A phone number as stored: full-width letters, digits and signs (１３８－００１３, as a Chinese
// input method types them) as their ASCII forms, so that it is found, sorted and dialled as
// typed in half width; everything else as it is.
QString phoneText(const QString &typed);

// The program's regional settings are Simplified Chinese, whatever the shell's locale says:
// every move-in date is then written in one form. Called once at start.
void useChineseRegionalSettings();
// A date as the move-in date is written: the short date of those settings ("2026/12/22").
QString shortDateText(const QDate &date);

// Text from UTF-8 exactly as stored: a leading byte-order mark is a character of the text,
// not a marker to drop. Every text cell read comes through here, so the common case is inline.
QString textWithLeadingMarks(const char *utf8, qsizetype size);
inline QString textFromUtf8(const char *utf8, qsizetype size)
{
    if (size < 3 || utf8[0] != '\xEF')
        return QString::fromUtf8(utf8, size);
    return textWithLeadingMarks(utf8, size);
}
inline QString textFromUtf8(const QByteArray &utf8)
{
    return textFromUtf8(utf8.constData(), utf8.size());
}

// A date as stored or typed: 2026/12/22, 2019-3-5, 2026.12.22, 2026年12月22日, 22.12.2026,
// 12/22/26, 30 Aug 2023, with a time of day after it or not; invalid when it is none.
QDate readDate(const QString &text);
// The ISO form (2026-12-22) the stays keep; empty for an invalid date.
QString isoDateText(const QDate &date);
