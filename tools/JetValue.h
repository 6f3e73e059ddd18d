#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// Values as a Jet 4 (Access 2000-2003) file stores them. libmdb's own conversions lose the
// characters outside the Basic Multilingual Plane and give dates as text with a two-digit
// year, so the import decodes the stored bytes itself.
namespace Jet {

// The column type codes of the file format (libmdb's MDB_BOOL ... use the same numbers).
enum Type : quint8 {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    LongInteger = 0x04,
    Money = 0x05,
    Float = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    Guid = 0x0f,
    Numeric = 0x10,
};

// A readable name of a column type, for messages.
QString typeName(int type);

// Text and memo bytes: plain UTF-16LE, or Jet's compressed form (0xFF 0xFE, then one byte a
// character, where a 0x00 byte switches to and from two-byte characters). Nothing when the
// bytes are no well-formed text (a cut character, an unpaired surrogate).
std::optional<QString> text(const QByteArray &stored);

struct Moment
{
    QDate date;
    QTime time;
};
// A date/time value: days since 1899-12-30, the fraction being the time of day; for a
// negative value the time is the fraction's absolute value. Rounded to the second. Nothing
// outside the years 100 to 9999, which Access cannot hold either.
std::optional<Moment> moment(double stored);

// A little-endian number of the given byte size (1 unsigned, 2 or 4 signed) or a double.
std::optional<qint64> integer(const QByteArray &stored);
std::optional<double> real(const QByteArray &stored);

} // namespace Jet
