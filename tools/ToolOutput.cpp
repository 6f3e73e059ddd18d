#include "ToolOutput.h"

#include "data/engine/Engine.h"
#include "export/CsvFormat.h"
#include "export/TextWidth.h"

#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A text as one cell of a terminal's line: a line break or another control character shows as
// its symbol (␊ for a line feed), so that a name with a line break stays on its row.
QString onOneLine(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar(0x2424);
    }
    return shown;
}

} // namespace

// Through stdio, which the hardened build checks (its fortified printf), a line at a time; the
// C++ streams that commands also write to share its buffers.
void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

bool done(const Outcome &outcome)
{
    if (!outcome)
        err(outcome.text);
    return bool(outcome);
}

int notDone(const Outcome &outcome)
{
    if (!outcome.told)
        err(outcome.message());
    return 1;
}

void reportStaleTemporaries(const QStringList &removed)
{
    for (const QString &file : removed)
        err(QStringLiteral("已删除一次中断的运行留下的临时文件: %1").arg(file));
}

void printAligned(const QString &title, const TextTable &table)
{
    QList<bool> numbers;
    for (int c = 0; c < table.headers.size(); ++c)
        numbers.append(table.isNumberColumn(c));
    AlignedTable aligned(title, table.headers, numbers);
    for (const QStringList &row : table.rows)
        aligned.add(row);
    aligned.print();
}

namespace {

constexpr qsizetype spillAt = 1 << 20;
constexpr qsizetype cellHead = 6;

// Whether a cell needs onOneLine: a control character, or a line or paragraph separator.
bool breaksTheLine(QByteArrayView utf8)
{
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const uchar c = uchar(utf8[i]);
        if (c < 0x20 || c == 0x7F ||
            (c == 0xE2 && i + 2 < utf8.size() && uchar(utf8[i + 1]) == 0x80 &&
             (uchar(utf8[i + 2]) == 0xA8 || uchar(utf8[i + 2]) == 0xA9)))
            return true;
    }
    return false;
}

} // namespace

struct AlignedTable::Spill
{
    QTemporaryFile file;
};

AlignedTable::AlignedTable(const QString &title, const QStringList &headers,
                           const QList<bool> &numberColumns)
    : m_title(title), m_headers(headers), m_numbers(numberColumns), m_used(headers.size(), false)
{
    for (const QString &header : headers)
        m_widths.append(displayWidth(header));
}

AlignedTable::~AlignedTable() = default;

bool AlignedTable::add(const QStringList &cells)
{
    for (int c = 0; c < m_headers.size(); ++c)
        cell(cells.value(c).toUtf8());
    return endRow();
}

void AlignedTable::cell(QByteArrayView utf8, bool isValue)
{
    QByteArray shown;
    if (breaksTheLine(utf8)) {
        shown = onOneLine(QString::fromUtf8(utf8)).toUtf8();
        utf8 = shown;
    }
    const int column = m_column++;
    if (column >= m_headers.size())
        return;
    const int width = displayWidth(utf8);
    if (!utf8.isEmpty()) {
        if (isValue)
            m_used[column] = true;
        m_widths[column] = qMax(m_widths.at(column), width);
    }
    const quint32 size = quint32(utf8.size());
    const quint16 columns = quint16(qMin(width, 0xFFFF));
    if (m_rows.capacity() < size_t(spillAt + (64 << 10)))
        m_rows.reserve(size_t(spillAt + (64 << 10)));
    char head[cellHead];
    std::memcpy(head, &size, 4);
    std::memcpy(head + 4, &columns, 2);
    m_rows.append(head, size_t(cellHead));
    m_rows.append(utf8.data(), size_t(utf8.size()));
}

bool AlignedTable::endRow()
{
    while (m_column < m_headers.size())
        cell({});
    m_column = 0;
    ++m_count;
    if (m_rows.size() < size_t(spillAt))
        return true;
    if (!m_spill) {
        m_spill = std::make_unique<Spill>();
        if (!m_spill->file.open()) {
            err(QStringLiteral("无法写入临时文件: %1").arg(m_spill->file.errorString()));
            return false;
        }
    }
    if (m_spill->file.write(m_rows.data(), qint64(m_rows.size())) != qint64(m_rows.size())) {
        err(QStringLiteral("无法写入临时文件: %1").arg(m_spill->file.errorString()));
        return false;
    }
    m_rows.clear();
    return true;
}

bool AlignedTable::print(const QList<bool> &droppedWhenEmpty)
{
    if (!m_title.isEmpty())
        out(m_title + QLatin1Char(':'));
    if (m_count == 0) {
        out(QStringLiteral("  (无)"));
        return true;
    }
    // What each column needs, looked up once rather than for each of its cells.
    struct Layout
    {
        bool shown;
        bool right; // numbers
        int width;
    };
    std::vector<Layout> layout;
    for (int c = 0; c < m_headers.size(); ++c)
        layout.push_back({!droppedWhenEmpty.value(c, false) || m_used.at(c),
                          m_numbers.value(c, false), m_widths.at(c)});
    // Plain bytes: a listing appends two or three pieces for each of its cells.
    std::string text;
    text.reserve((64 << 10) + 4096);
    // A line: a space, then each cell after a space, padded to its column's width (numbers on
    // the right), without the spaces at its end: the spaces after the last text written are
    // held back until more text follows.
    int column = 0;
    qsizetype pending = 1;
    const int columns = int(layout.size());
    auto put = [&](QByteArrayView cell, int width) {
        const Layout &at = layout[size_t(column++)];
        if (at.shown) {
            const qsizetype pad = at.width - width;
            pending += 1 + (at.right ? pad : 0);
            qsizetype size = cell.size();
            qsizetype trailing = 0;
            while (size > 0 && cell[size - 1] == ' ') {
                --size;
                ++trailing;
            }
            if (size > 0) {
                text.append(size_t(pending), ' ');
                text.append(cell.data(), size_t(size));
                pending = trailing;
            } else {
                pending += trailing;
            }
            if (!at.right)
                pending += pad;
        }
        if (column == columns) {
            text += '\n';
            column = 0;
            pending = 1;
        }
    };
    // Written a block at a time: a long history is many lines.
    auto flush = [&] {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
    };
    for (const QString &header : std::as_const(m_headers))
        put(header.toUtf8(), displayWidth(header));
    for (int c = 0; c < m_headers.size(); ++c)
        put(QByteArray(m_widths.at(c), '-'), m_widths.at(c));
    // The cells kept, as far as they are whole; what is left of the last is returned.
    auto lines = [&](QByteArrayView kept) {
        qsizetype at = 0;
        while (kept.size() - at >= cellHead) {
            quint32 size;
            quint16 width;
            std::memcpy(&size, kept.data() + at, 4);
            std::memcpy(&width, kept.data() + at + 4, 2);
            if (kept.size() - at - cellHead < qsizetype(size))
                break;
            put(QByteArrayView(kept.data() + at + cellHead, qsizetype(size)), width);
            at += cellHead + size;
            if (text.size() >= size_t(64 << 10))
                flush();
        }
        return at;
    };
    if (m_spill) {
        m_spill->file.seek(0);
        QByteArray carried;
        while (!m_spill->file.atEnd()) {
            carried += m_spill->file.read(spillAt);
            carried.remove(0, lines(carried));
        }
    }
    lines(QByteArrayView(m_rows.data(), qsizetype(m_rows.size())));
    flush();
    std::fflush(stdout);
    return !std::ferror(stdout);
}

bool printRows(Cursor &rows, const QStringList &headers, const QList<bool> &numbers, bool csv,
               const std::function<bool(int column, QByteArray *text)> &cell,
               const QList<bool> &droppedWhenEmpty, int *count)
{
    AlignedTable table(QString(), headers, numbers);
    QByteArray text, one;
    bool written = true;
    int read = 0;
    const int columns = int(headers.size());
    if (csv)
        CsvFormat::appendHeader(&text, headers, CsvFormat::Guard::None);
    while (rows.next()) {
        ++read;
        for (int c = 0; c < columns; ++c) {
            one.truncate(0);
            const bool isValue = cell(c, &one);
            if (!csv) {
                table.cell(one, isValue);
                continue;
            }
            if (c > 0)
                text += ',';
            CsvFormat::appendField(&text, one, numbers.value(c), CsvFormat::Guard::None);
        }
        if (!csv) {
            written = table.endRow() && written;
            continue;
        }
        text += "\r\n";
        if (text.size() >= (64 << 10)) {
            std::cout.write(text.constData(), text.size());
            text.truncate(0);
        }
    }
    if (count)
        *count = read;
    if (rows.failed())
        return written;
    if (csv) {
        std::cout.write(text.constData(), text.size());
        std::cout.flush();
    } else {
        written = table.print(droppedWhenEmpty) && written;
    }
    return bool(std::cout) && written;
}
