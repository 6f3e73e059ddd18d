#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

#include <cstring>

// Appends bytes: a copy at the end, without the general insertion QByteArray::append takes.
inline void appendBytes(QByteArray *out, QByteArrayView bytes)
{
    const qsizetype at = out->size();
    out->resize(at + bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(out->data() + at, bytes.data(), size_t(bytes.size()));
}

// Appends a text as UTF-8 without a buffer of its own: exports convert every cell, most of
// them short and plain ASCII.
inline void appendUtf8(QByteArray *out, QStringView text)
{
    const qsizetype start = out->size();
    out->resize(start + text.size() * 3);
    char *at = out->data() + start;
    qsizetype i = 0;
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        *at++ = char(text[i].unicode());
    if (i < text.size()) {
        QStringEncoder utf8(QStringEncoder::Utf8);
        at = utf8.appendToBuffer(at, text.mid(i));
    }
    out->resize(at - out->data());
}

// Whether bytes are well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
inline bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Plain ASCII, most of every export, eight bytes at a time.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int more;
        char32_t c;
        if ((*p & 0xE0) == 0xC0) {
            more = 1;
            c = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            more = 2;
            c = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            more = 3;
            c = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[k] & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

// Bytes made well-formed UTF-8 as a list shows them: what is not, becomes U+FFFD.
inline void makeValidUtf8(QByteArray *bytes)
{
    if (!isValidUtf8(*bytes))
        *bytes = QString::fromUtf8(*bytes).toUtf8();
}
