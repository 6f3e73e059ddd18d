/*
 * Turns the tables of an old Access file into a framed byte stream and turns such a stream back
 * into a SourceFile. The writing side builds each payload in full, so that its length is known
 * when frame() puts tag and length before it, and gathers frames in a buffer that flush() hands to
 * the descriptor. The parsing side steps from frame to frame and keeps a pointer to the table
 * still open, which is how it enforces the order of tables, rows and ends. The writer checks no
 * order itself: begin() has to come first, and end() or failure() last.
 */
#include "ImportStream.h"

#include <QtEndian>

#include <cerrno>
#include <unistd.h>

namespace ImportStream {

namespace {

const QByteArray magic = QByteArrayLiteral("TRNWJET1\n");

// parse() refuses a stream with any other tag, so a new kind of frame needs its case there before
// a writer may send it.
enum Tag : char {
    TableTag = 'T',
    RowTag = 'R',
    EndTableTag = 'E',
    FailureTag = 'X',
    EndTag = 'Z',
};

void putU8(QByteArray *out, quint8 v)
{
    out->append(char(v));
}

// Little-endian whatever the machine's own byte order, because Reader's u16() decodes it that way.
void putU16(QByteArray *out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out->append(b, 2);
}

void putU32(QByteArray *out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out->append(b, 4);
}

// The length goes first, as 32 bits: "ab" becomes 02 00 00 00 61 62. Reader::bytes() relies on
// this to find the end of the field.
void putBytes(QByteArray *out, const QByteArray &bytes)
{
    putU32(out, quint32(bytes.size()));
    out->append(bytes);
}

// Reads fields from one frame's payload; any read past its end marks it bad.
class Reader
{
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }

    // take() has already moved past the field, so the value lies just behind m_pos. A failed read
    // gives 0, which only ok() tells apart from a stored 0.
    quint8 u8() { return take(1) ? quint8(m_data[m_pos - 1]) : 0; }
    quint16 u16() { return take(2) ? qFromLittleEndian<quint16>(m_data.data() + m_pos - 2) : 0; }
    quint32 u32() { return take(4) ? qFromLittleEndian<quint32>(m_data.data() + m_pos - 4) : 0; }
    QByteArray bytes()
    {
        const quint32 size = u32();
        // If the length itself could not be read, size is 0, but take() still fails because the
        // reader is already bad.
        if (!take(size))
            return QByteArray();
        return m_data.sliced(m_pos - size, size).toByteArray();
    }
    std::optional<QString> text()
    {
        const QByteArray raw = bytes();
        const QString decoded = QString::fromUtf8(raw);
        // Valid UTF-8 only: what does not survive a round trip was no text the child wrote.
        if (decoded.toUtf8() != raw) {
            m_ok = false;
            return std::nullopt;
        }
        return decoded;
    }

private:
    // Compares n with what remains instead of adding it to m_pos, so a huge length cannot move the
    // position past the end. A failure is permanent, which lets callers read several fields and
    // test ok() once afterwards.
    bool take(qint64 n)
    {
        if (!m_ok || n > m_data.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }

    QByteArrayView m_data;
    qint64 m_pos = 0;
    bool m_ok = true;
};

Outcome malformed(QString *message, const QString &why)
{
    *message = why;
    return Outcome::Malformed;
}

} // namespace

// Returns true for a frame that is merely buffered; bytes go out once 65536 have gathered. A write
// error may therefore show only at a later flush, which is why end() and failure() flush
// themselves.
bool Writer::frame(char tag, const QByteArray &payload)
{
    putU8(&m_buffer, quint8(tag));
    putBytes(&m_buffer, payload);
    return m_buffer.size() < (1 << 16) || flush();
}

// write() may accept only part of the buffer, so the loop goes on from done, and a call
// interrupted by a signal is repeated. After a real error m_ok stays false: later flushes drop
// their bytes, since nothing sensible can follow a frame cut in the middle.
bool Writer::flush()
{
    qsizetype done = 0;
    while (m_ok && done < m_buffer.size()) {
        const ssize_t n =
            ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            m_ok = false;
        else
            done += n;
    }
    m_buffer.clear();
    return m_ok;
}

bool Writer::begin()
{
    m_buffer.append(magic);
    return true;
}

bool Writer::table(const SourceTable &table)
{
    QByteArray payload;
    putBytes(&payload, table.name.toUtf8());
    putU32(&payload, table.storedRows);
    putU8(&payload, table.withRows ? 1 : 0);
    putU16(&payload, quint16(table.columns.size()));
    for (const SourceColumn &column : table.columns) {
        putBytes(&payload, column.name.toUtf8());
        putU8(&payload, column.type);
    }
    return frame(TableTag, payload);
}

// The flag byte keeps NULL (a single 0) apart from an empty value (1, then a length of 0).
bool Writer::row(const SourceRow &row)
{
    QByteArray payload;
    putU16(&payload, quint16(row.size()));
    for (const std::optional<QByteArray> &value : row) {
        putU8(&payload, value ? 1 : 0);
        if (value)
            putBytes(&payload, *value);
    }
    return frame(RowTag, payload);
}

bool Writer::endTable(quint32 rows)
{
    QByteArray payload;
    putU32(&payload, rows);
    return frame(EndTableTag, payload);
}

bool Writer::failure(const QString &message)
{
    QByteArray payload;
    putBytes(&payload, message.toUtf8());
    return frame(FailureTag, payload) && flush();
}

bool Writer::end(quint32 tables)
{
    QByteArray payload;
    putU32(&payload, tables);
    return frame(EndTag, payload) && flush();
}

// On Malformed, file may still hold the tables parsed so far, so a caller has to look at the
// outcome before it uses them.
Outcome parse(const QByteArray &stream, SourceFile *file, QString *message)
{
    file->tables.clear();
    if (!stream.startsWith(magic))
        return malformed(message, QStringLiteral("开头不对"));
    qsizetype pos = magic.size();
    // Points into file->tables. Appending could move the elements, but a table is appended only
    // while this is null.
    SourceTable *open = nullptr; // the table whose rows come now
    while (pos < stream.size()) {
        Reader header(QByteArrayView(stream).sliced(pos));
        const char tag = char(header.u8());
        const quint32 size = header.u32();
        // The header takes 5 bytes, tag and length; with 12 bytes left, a payload may have at most
        // 7. header.ok() has to be tested first, as with fewer than 5 bytes left the difference
        // would be negative and wrap to a huge unsigned number.
        if (!header.ok() || size > quint64(stream.size() - pos - 5))
            return malformed(message, QStringLiteral("在 %1 字节处中断").arg(pos));
        // This reader sees one payload only, so a wrong field length cannot run into the next
        // frame, and atEnd() reveals bytes left over.
        Reader frame(QByteArrayView(stream).sliced(pos + 5, size));
        pos += 5 + qsizetype(size);

        switch (tag) {
        case FailureTag: {
            const std::optional<QString> text = frame.text();
            // text() marks the reader bad whenever it returns nothing, so past this test the
            // optional holds a value.
            if (!frame.ok() || !frame.atEnd())
                return malformed(message, QStringLiteral("错误信息不完整"));
            *message = *text;
            file->tables.clear();
            return Outcome::ReaderFailed;
        }
        case TableTag: {
            if (open)
                return malformed(message, QStringLiteral("表 %1 没有结束").arg(open->name));
            SourceTable table;
            table.name = frame.text().value_or(QString());
            table.storedRows = frame.u32();
            const quint8 withRows = frame.u8();
            const quint16 columns = frame.u16();
            // Testing ok() ends the loop at the first failed read, even if the count promises
            // 65535 columns.
            for (quint16 i = 0; i < columns && frame.ok(); ++i) {
                SourceColumn column;
                column.name = frame.text().value_or(QString());
                column.type = frame.u8();
                table.columns.append(column);
            }
            if (!frame.ok() || !frame.atEnd() || withRows > 1)
                return malformed(message, QStringLiteral("表的说明不完整"));
            table.withRows = withRows == 1;
            file->tables.append(table);
            open = &file->tables.last();
            break;
        }
        case RowTag: {
            if (!open || !open->withRows)
                return malformed(message, QStringLiteral("多余的行"));
            const quint16 fields = frame.u16();
            if (fields != open->columns.size())
                return malformed(message, QStringLiteral("表 %1 的一行有 %2 个值,应有 %3 个")
                                              .arg(open->name)
                                              .arg(fields)
                                              .arg(open->columns.size()));
            SourceRow row;
            row.reserve(fields);
            for (quint16 i = 0; i < fields && frame.ok(); ++i) {
                const quint8 present = frame.u8();
                if (present > 1)
                    return malformed(message, QStringLiteral("值的标记不对"));
                row.push_back(present ? std::optional<QByteArray>(frame.bytes()) : std::nullopt);
            }
            if (!frame.ok() || !frame.atEnd())
                return malformed(message, QStringLiteral("表 %1 的一行不完整").arg(open->name));
            open->rows.push_back(std::move(row));
            break;
        }
        case EndTableTag: {
            const quint32 rows = frame.u32();
            if (!open || !frame.ok() || !frame.atEnd() || rows != open->rows.size())
                return malformed(message, QStringLiteral("表的结尾不对"));
            open = nullptr;
            break;
        }
        case EndTag: {
            const quint32 tables = frame.u32();
            if (open || !frame.ok() || !frame.atEnd() || tables != quint32(file->tables.size()))
                return malformed(message, QStringLiteral("结尾不对"));
            if (pos != stream.size())
                return malformed(message, QStringLiteral("结尾之后还有内容"));
            return Outcome::Complete;
        }
        default:
            return malformed(message, QStringLiteral("不认识的记录"));
        }
    }
    // Reached when the stream stops exactly between two frames, or right after the magic line;
    // only an end frame makes it complete.
    return malformed(message, QStringLiteral("没有结尾,在 %1 字节处中断").arg(pos));
}

} // namespace ImportStream
