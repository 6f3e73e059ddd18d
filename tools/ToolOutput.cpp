#include "ToolOutput.h"

#include "export/TextWidth.h"

#include <QTemporaryFile>

#include <cstdio>

namespace {

QString padded(const QString &text, int width, bool right)
{
    const QString fill(qMax(0, width - displayWidth(text)), QLatin1Char(' '));
    return right ? fill + text : text + fill;
}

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

// The separators of the cells and lines kept: control characters, which no cell holds once
// it is on one line.
constexpr char cellEnd = '\x1F';
constexpr qsizetype spillAt = 1 << 20;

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
    for (int c = 0; c < m_headers.size(); ++c) {
        const QString cell = onOneLine(cells.value(c));
        if (!cell.isEmpty()) {
            m_used[c] = true;
            m_widths[c] = qMax(m_widths.at(c), displayWidth(cell));
        }
        m_rows += cell.toUtf8();
        m_rows += cellEnd;
    }
    ++m_count;
    if (m_rows.size() < spillAt)
        return true;
    if (!m_spill) {
        m_spill = std::make_unique<Spill>();
        if (!m_spill->file.open()) {
            err(QStringLiteral("无法写入临时文件: %1").arg(m_spill->file.errorString()));
            return false;
        }
    }
    if (m_spill->file.write(m_rows) != m_rows.size()) {
        err(QStringLiteral("无法写入临时文件: %1").arg(m_spill->file.errorString()));
        return false;
    }
    m_rows.truncate(0);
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
    QList<bool> shown;
    for (int c = 0; c < m_headers.size(); ++c)
        shown.append(!droppedWhenEmpty.value(c, false) || m_used.at(c));
    QByteArray text;
    auto line = [&](const QStringList &cells) {
        QString row = QStringLiteral(" ");
        for (int c = 0; c < m_headers.size(); ++c) {
            if (shown.at(c))
                row += QLatin1Char(' ') +
                       padded(cells.value(c), m_widths.at(c), m_numbers.value(c, false));
        }
        while (row.endsWith(QLatin1Char(' ')))
            row.chop(1);
        text += row.toUtf8() + '\n';
    };
    // Written a block at a time: a long history is many lines.
    auto flush = [&] {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        text.truncate(0);
    };
    line(m_headers);
    QStringList rules;
    for (const int width : std::as_const(m_widths))
        rules.append(QString(width, QLatin1Char('-')));
    line(rules);
    auto lines = [&](const QByteArray &kept) {
        qsizetype at = 0;
        QStringList cells;
        while (at < kept.size()) {
            const qsizetype end = kept.indexOf(cellEnd, at);
            cells.append(QString::fromUtf8(kept.constData() + at, end - at));
            at = end + 1;
            if (cells.size() == m_headers.size()) {
                line(cells);
                cells.clear();
                if (text.size() >= (64 << 10))
                    flush();
            }
        }
    };
    if (m_spill) {
        m_spill->file.seek(0);
        // Whole rows at a time: a chunk ends after the last whole row it holds.
        QByteArray carried;
        while (!m_spill->file.atEnd()) {
            carried += m_spill->file.read(spillAt);
            qsizetype cut = 0;
            for (int cells = 0, i = 0; i < carried.size(); ++i) {
                if (carried.at(i) == cellEnd && ++cells % m_headers.size() == 0)
                    cut = i + 1;
            }
            lines(carried.left(cut));
            carried.remove(0, cut);
        }
    }
    lines(m_rows);
    flush();
    std::fflush(stdout);
    return !std::ferror(stdout);
}
