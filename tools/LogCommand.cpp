// tarnwick-db log LOCATION [--user NAME] [--from DATE] [--to DATE] [--csv]: who changed what,
// newest first, as an aligned table in the desk's time, or as CSV (times in UTC) for scripts.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/accounts/AuditLog.h"
#include "data/dormitory/StayHistory.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "export/CsvFormat.h"

#include <iostream>

int runLog(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    AuditLog::Filter filter;
    filter.user = invocation.value(QStringLiteral("--user"));
    // Read and worded as the stays' dates are, in history and in the windows.
    QString message;
    if (!StayHistory::readPeriod(invocation.value(QStringLiteral("--from")),
                                 invocation.value(QStringLiteral("--to")), &filter.from, &filter.to,
                                 &message)) {
        err(message);
        return 2;
    }
    const std::shared_ptr<Engine> db = openLocation(location);
    if (!db)
        return 1;
    EngineError error;
    int version = 0;
    Recordset rows;
    // A database from before the log was kept has no entries.
    if (!Schema::storedVersion(*db, &version, &error) ||
        (version >= Schema::accountsVersion && !AuditLog::list(*db, filter, &rows, &error))) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return 1;
    }
    const bool csv = invocation.has(QStringLiteral("--csv"));
    TextTable table{{QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("操作"),
                     QStringLiteral("对象"), QStringLiteral("记录"), QStringLiteral("原值"),
                     QStringLiteral("新值")},
                    {},
                    false,
                    {}};
    for (int r = 0; r < rows.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < rows.fieldCount(); ++c)
            row.append(rows.value(r, c).toString());
        if (!csv)
            row[0] = AuditLog::timeText(rows.value(r, 0));
        table.rows.append(row);
    }
    if (csv) {
        // For scripts, as report --csv: every text exactly as it is stored.
        const QByteArray text = CsvFormat::table(table, CsvFormat::Guard::None);
        std::cout.write(text.constData(), text.size());
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    printAligned(QStringLiteral("%1 的操作记录").arg(DatabaseLocation::displayed(location)), table);
    return 0;
}
