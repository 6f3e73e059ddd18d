// tarnwick-db report LOCATION [--csv]: the occupancy figures, per room type, per sex and what
// needs attention, as aligned tables or as CSV for scripts.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/DatabaseLocation.h"
#include "data/Engine.h"
#include "data/OccupancyReport.h"
#include "export/CsvFormat.h"

#include <QDateTime>

#include <iostream>

namespace {

struct Section
{
    QString title;
    TextTable table;
};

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
    out(QStringLiteral("入住情况统计 %1  统计时间:%2")
            .arg(DatabaseLocation::displayed(location),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    for (const Section &section : sections) {
        out(QString());
        printAligned(section.title, section.table);
    }
    return 0;
}
