#include "ToolOutput.h"

#include "export/TextWidth.h"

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

bool done(const Outcome &outcome)
{
    if (!outcome)
        err(outcome.text);
    return bool(outcome);
}

void reportStaleTemporaries(const QStringList &removed)
{
    for (const QString &file : removed)
        err(QStringLiteral("已删除一次中断的运行留下的临时文件: %1").arg(file));
}

void printAligned(const QString &title, const TextTable &table)
{
    if (!title.isEmpty())
        out(title + QLatin1Char(':'));
    if (table.rows.isEmpty()) {
        out(QStringLiteral("  (无)"));
        return;
    }
    const int columns = int(table.headers.size());
    QList<QStringList> rows;
    rows.reserve(table.rows.size());
    for (const QStringList &row : table.rows) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells.append(onOneLine(row.value(c)));
        rows.append(cells);
    }
    QList<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        widths[c] = displayWidth(table.headers.at(c));
        for (const QStringList &row : std::as_const(rows))
            widths[c] = qMax(widths.at(c), displayWidth(row.value(c)));
    }
    // Written at once: a long history is many lines.
    QByteArray text;
    auto line = [&](const QStringList &cells) {
        QString shown = QStringLiteral(" ");
        for (int c = 0; c < columns; ++c)
            shown +=
                QLatin1Char(' ') + padded(cells.value(c), widths.at(c), table.isNumberColumn(c));
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);
        text += shown.toUtf8() + '\n';
    };
    line(table.headers);
    QStringList rules;
    for (const int width : std::as_const(widths))
        rules.append(QString(width, QLatin1Char('-')));
    line(rules);
    for (const QStringList &row : std::as_const(rows))
        line(row);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}
