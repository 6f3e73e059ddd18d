/*
 * Looks at one character only, so callers rule out empty texts first.
 */
#include "FormulaGuard.h"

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
