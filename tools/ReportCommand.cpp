// tarnwick-db report LOCATION [--csv]: the occupancy figures, per room type, per sex, per both
// and what needs attention, as aligned tables or as CSV for scripts.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/DatabaseLocation.h"
#include "data/Engine.h"
#include "data/OccupancyReport.h"
#include "export/CsvFormat.h"
#include "export/TextWidth.h"

#include <QDateTime>

#include <iostream>

namespace {

struct Section
{
    QString title;
    TextTable table;
};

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

QString padded(const QString &text, int width, bool right)
{
    const QString fill(qMax(0, width - displayWidth(text)), QLatin1Char(' '));
    return right ? fill + text : text + fill;
}

// The section's lines, added to the text printed at the end in one write.
void printAligned(const Section &section, QStringList *lines)
{
    auto out = [lines](const QString &line) { lines->append(line); };
    out(section.title + QLatin1Char(':'));
    const TextTable &table = section.table;
    if (table.rows.isEmpty()) {
        out(QStringLiteral("  (无)"));
        return;
    }
    const int columns = int(table.headers.size());
    QList<QStringList> rows;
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
    auto line = [&](const QStringList &cells) {
        QString text = QStringLiteral(" ");
        for (int c = 0; c < columns; ++c)
            text +=
                QLatin1Char(' ') + padded(cells.value(c), widths.at(c), table.isNumberColumn(c));
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        out(text);
    };
    line(table.headers);
    QStringList rules;
    for (const int width : std::as_const(widths))
        rules.append(QString(width, QLatin1Char('-')));
    line(rules);
    for (const QStringList &row : std::as_const(rows))
        line(row);
}

} // namespace

int runReport(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const std::shared_ptr<Engine> db = openLocation(location);
    if (!db)
        return 1;
    EngineError error;
    OccupancyReport report;
    if (!report.compute(*db, &error)) {
        err(QStringLiteral("无法统计 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return 1;
    }
    const QList<Section> sections = {
        {QStringLiteral("按房间类型"), report.typeTable()},
        {QStringLiteral("按性别"), report.sexTable()},
        {QStringLiteral("按房间类型和性别"), report.typeSexTable()},
        {QStringLiteral("需要注意"), report.issueTable()},
    };
    if (invocation.has(QStringLiteral("--csv"))) {
        // The tables, each with its header line, an empty line between them; for scripts,
        // so every text stays exactly as stored: no apostrophe before a leading = or -.
        QByteArray text;
        for (const Section &section : sections) {
            if (!text.isEmpty())
                text += "\r\n";
            text += CsvFormat::table(section.table, CsvFormat::Guard::None);
        }
        std::cout.write(text.constData(), text.size());
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    QStringList lines{
        QStringLiteral("入住情况统计 %1  统计时间:%2")
            .arg(DatabaseLocation::displayed(location),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))};
    for (const Section &section : sections) {
        lines.append(QString());
        printAligned(section, &lines);
    }
    lines.append(QString());
    lines.append(OccupancyReport::explanation());
    out(lines.join(QLatin1Char('\n')));
    return 0;
}
