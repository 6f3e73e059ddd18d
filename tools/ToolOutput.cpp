/*
 * Prints the tool's messages and tables as UTF-8 lines. A table goes through printAligned, which
 * measures all cells first, then sends headers, rules and rows through one lambda to out.
 */
#include "ToolOutput.h"

#include "export/ColumnKind.h"
#include "export/TextWidth.h"

#include <iostream>

namespace {

QString padded(const QString &text, int width, bool right)
{
    // Counts displayWidth, not characters; a text wider than width gets no fill.
    const QString fill(qMax(0, width - displayWidth(text)), QLatin1Char(' '));
    return right ? fill + text : text + fill;
}

} // namespace

void out(const QString &text)
{
    std::cout << text.toStdString() << std::endl;
}

void err(const QString &text)
{
    std::cerr << text.toStdString() << std::endl;
}

void reportStaleTemporaries(const QStringList &removed)
{
    for (const QString &file : removed)
        err(QStringLiteral("已删除一次中断的运行留下的临时文件: %1").arg(file));
}

void printAligned(const QString &title, const TextTable &table)
{
    out(title + QLatin1Char(':'));
    if (table.rows.isEmpty()) {
        out(QStringLiteral("  (无)"));
        return;
    }
    const int columns = int(table.headers.size());
    // Judged from the rows alone; the header and rule line then follow the same alignment.
    const QList<ColumnKind> kinds = ColumnKind::of(table.rows, columns);
    QList<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        widths[c] = displayWidth(table.headers.at(c));
        // value(c) yields an empty string where a row is short, so missing cells print as blanks.
        for (const QStringList &row : table.rows)
            widths[c] = qMax(widths.at(c), displayWidth(row.value(c)));
    }
    auto line = [&](const QStringList &cells) {
        QString text = QStringLiteral(" ");
        for (int c = 0; c < columns; ++c)
            text += QLatin1Char(' ') + padded(cells.value(c), widths.at(c), kinds.at(c).number);
        // Drops the fill after a left-aligned last cell: "ab" in a column of 5 loses its 3 spaces.
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out(text);
    };
    line(table.headers);
    QStringList rules;
    for (const int width : std::as_const(widths))
        rules.append(QString(width, QLatin1Char('-')));
    line(rules);
    for (const QStringList &row : table.rows)
        line(row);
}
