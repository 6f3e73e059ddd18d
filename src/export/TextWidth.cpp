/*
 * Adds up a width of 0, 1 or 2 for each code point of a text. Both overloads decode their own
 * encoding and share one rule per character, so well-formed text measures the same in UTF-16 and
 * UTF-8.
 */
#include "TextWidth.h"

namespace {

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

int widthOf(char32_t c)
{
    if (c < 0x20)
        return 0;
    if (c < 0x7F)
        return 1;
    // The Chinese characters of most cells, and other blocks that hold no combining mark,
    // without asking for the character's category.
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x20000 && c <= 0x2A6DF))
        return 2;
    // Has to come before the range test: U+3099 is a combining mark inside the range 0x3041 to
    // 0x33FF and would otherwise count two.
    if (c == 0xFEFF || QChar::category(c) == QChar::Mark_NonSpacing ||
        QChar::category(c) == QChar::Mark_Enclosing)
        return 0;
    return isWide(c) ? 2 : 1;
}

} // namespace

int displayWidth(QStringView text)
{
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // The pair's second half is consumed here, so it isn't counted again; a surrogate without
        // its partner counts one.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        width += widthOf(c);
    }
    return width;
}

int displayWidth(QByteArrayView utf8)
{
    int width = 0;
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        char32_t c = *p;
        // The lead byte tells how many bytes follow: E4 B8 AD gives 2, the bits 4, 38 and 2D join
        // to U+4E2D, and the width is 2.
        int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        c &= more == 0 ? 0x7F : more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07;
        ++p;
        // Stops at the end of the bytes, so a sequence cut short is measured from what is there.
        for (; more > 0 && p < end; --more)
            c = (c << 6) | (*p++ & 0x3F);
        width += widthOf(c);
    }
    return width;
}
