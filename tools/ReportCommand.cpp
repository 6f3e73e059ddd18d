// tarnwick-db report LOCATION [--csv]: the occupancy figures, per room type, per sex and what
// needs attention, as aligned tables or as CSV for scripts.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/DatabaseLocation.h"
#include "data/Engine.h"
#include "data/OccupancyReport.h"
#include "export/ColumnKind.h"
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
    const QList<ColumnKind> kinds = ColumnKind::of(table.rows, columns);
    QList<int> widths(columns, 0);
    for (int c = 0; c < columns; ++c) {
        widths[c] = displayWidth(table.headers.at(c));
        for (const QStringList &row : table.rows)
            widths[c] = qMax(widths.at(c), displayWidth(row.value(c)));
    }
    auto line = [&out, &widths, &kinds, columns](const QStringList &cells) {
        QString text = QStringLiteral(" ");
        for (int c = 0; c < columns; ++c)
            text += QLatin1Char(' ') + padded(cells.value(c), widths.at(c), kinds.at(c).number);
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
        {QStringLiteral("按使用性别"), report.sexTable()},
        {QStringLiteral("需要注意"), report.issueTable()},
    };
    if (invocation.has(QStringLiteral("--csv"))) {
        // Three tables, each with its header line, an empty line between them.
        QByteArray text;
        for (const Section &section : sections) {
            if (!text.isEmpty())
                text += "\r\n";
            text += CsvFormat::table(section.table.headers, section.table.rows);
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
    out(lines.join(QLatin1Char('\n')));
    return 0;
}
