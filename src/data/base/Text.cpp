#include "data/base/Text.h"

#include <QLocale>

#include <algorithm>

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

void useChineseRegionalSettings()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
}

QString shortDateText(const QDate &date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString textWithLeadingMarks(const char *utf8, qsizetype size)
{
    // QString::fromUtf8 skips a byte-order mark at the start; put each one back.
    static constexpr char bom[] = "\xEF\xBB\xBF";
    qsizetype marks = 0;
    while (size - 3 * marks >= 3 && std::equal(bom, bom + 3, utf8 + 3 * marks))
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(utf8, size);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(utf8 + 3 * marks, size - 3 * marks);
}
