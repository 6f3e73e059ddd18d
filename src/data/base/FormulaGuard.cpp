/*
 * Decides whether a text needs an apostrophe in front and takes that apostrophe off again; both
 * directions skip the leading apostrophes and let isFormulaStart judge the character after them.
 */
#include "data/base/FormulaGuard.h"

bool isFormulaStart(char16_t first)
{
    switch (first) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool needsFormulaGuard(QByteArrayView utf8)
{
    qsizetype at = 0;
    while (at < utf8.size() && utf8[at] == '\'')
        ++at;
    return at < utf8.size() && isFormulaStart(char16_t(uchar(utf8[at])));
}

QString withoutFormulaGuard(const QString &field)
{
    if (!field.startsWith(QLatin1Char('\'')))
        return field;
    qsizetype at = 0;
    while (at < field.size() && field.at(at) == QLatin1Char('\''))
        ++at;
    // "''=1" becomes "'=1", while "'abc" stays as it is.
    return at < field.size() && isFormulaStart(field.at(at).unicode()) ? field.mid(1) : field;
}
