// tarnwick-db history LOCATION [--student N] [--room N] [--from DATE] [--to DATE] [--csv]: the
// stays as the window lists them, filtered the same way, as aligned columns or as CSV.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/dormitory/StayHistory.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "export/CsvFormat.h"

#include <iostream>

int runHistory(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    StayHistory::Filter filter;
    QString message;
    if (!StayHistory::readFilter(invocation.value(QStringLiteral("--student")), QString(),
                                 QString(), invocation.value(QStringLiteral("--room")),
                                 invocation.value(QStringLiteral("--from")),
                                 invocation.value(QStringLiteral("--to")), &filter, &message)) {
        err(message);
        return 2;
    }
    const std::shared_ptr<Engine> db = openLocation(location);
    if (!db)
        return 1;
    EngineError error;
    int version = 0;
    if (!Schema::storedVersion(*db, &version, &error) || version < Schema::staysVersion) {
        err(error ? QStringLiteral("无法读取 %1: %2")
                        .arg(DatabaseLocation::displayed(location), error.message())
                  : QStringLiteral("数据库是版本 %1,还没有住宿记录;tarnwick-db upgrade %2 "
                                   "升级之后才有。")
                        .arg(version)
                        .arg(DatabaseLocation::displayed(location)));
        return 1;
    }
    // The stays keep the registrar's numbers from the version that brought them.
    if (version < Schema::registrarNumberVersion) {
        err(QStringLiteral("数据库是版本 %1;tarnwick-db upgrade %2 升级之后才能读取住宿记录。")
                .arg(version)
                .arg(DatabaseLocation::displayed(location)));
        return 1;
    }
    Recordset rows;
    const Recordset *found = StayHistory::find(
        filter,
        [&](const StayHistory::Query &query) {
            return db->execute(query.sql, query.params, &rows, &error) ? &rows : nullptr;
        },
        &message);
    if (!found) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return 1;
    }
    const TextTable table = StayHistory::table(*found);
    if (invocation.has(QStringLiteral("--csv"))) {
        // For scripts, as report --csv: every text exactly as it is stored.
        const QByteArray text = CsvFormat::table(table, CsvFormat::Guard::None);
        std::cout.write(text.constData(), text.size());
        std::cout.flush();
    } else {
        printAligned(QString(), table);
    }
    if (!std::cout)
        return 1;
    if (!message.isEmpty()) {
        err(message);
        return 1;
    }
    return 0;
}
