#include "data/base/LongTexts.h"

namespace LongTexts {

namespace {

// Where a text is cut, without splitting a character outside the basic plane.
qsizetype cutAt(const QString &text, qsizetype most)
{
    return most > 0 && most < text.size() && text.at(most).isLowSurrogate() ? most - 1 : most;
}

} // namespace

QString forList(const QString &text)
{
    if (text.size() <= inList)
        return text;
    return text.left(cutAt(text, inList)) + QChar(0x2026);
}

QString forTooltip(const QString &text)
{
    if (text.size() <= inTooltip)
        return text;
    return text.left(cutAt(text, inTooltip)) +
           QStringLiteral("…\n(共 %1 个字符,只显示前 %2 个)").arg(text.size()).arg(inTooltip);
}

} // namespace LongTexts
