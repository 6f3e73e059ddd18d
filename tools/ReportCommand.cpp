// tarnwick-db report LOCATION [--csv]: the occupancy figures, per room type, per sex, per both,
// per building (where rooms are in buildings) and what needs attention, as aligned tables or as
// CSV for scripts.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"
#include "data/base/Clock.h"

#include "data/dormitory/OccupancyReport.h"
#include "data/engine/Engine.h"
#include "data/files/DatabaseLocation.h"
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
    QList<Section> sections = {
        {QStringLiteral("按房间类型"), report.typeTable()},
        {QStringLiteral("按性别"), report.sexTable()},
        {QStringLiteral("按房间类型和性别"), report.typeSexTable()},
        {QStringLiteral("需要注意"), report.issueTable()},
    };
    // Where rooms are in buildings: each building's totals and its free beds by type and sex.
    if (report.hasBuildings()) {
        sections.insert(3, {QStringLiteral("按楼栋"), report.buildingTable()});
        sections.insert(4,
                        {QStringLiteral("按楼栋、房间类型和性别"), report.buildingTypeSexTable()});
    }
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
    out(QStringLiteral("入住情况统计 %1  统计时间:%2")
            .arg(DatabaseLocation::displayed(location),
                 Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    for (const Section &section : sections) {
        out(QString());
        printAligned(section.title, section.table);
    }
    out(QString());
    out(OccupancyReport::explanation());
    return 0;
}
