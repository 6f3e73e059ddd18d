#pragma once

#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>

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
