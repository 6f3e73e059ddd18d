#include "FormulaGuard.h"

bool startsLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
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

QString guardedForCsv(const QString &text)
{
    return startsLikeFormula(text) ? QLatin1Char('\'') + text : text;
}
