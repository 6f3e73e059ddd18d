// tarnwick-db log LOCATION [--user NAME] [--from DATE] [--to DATE] [--csv]: who changed what,
// newest first, as an aligned table in the desk's time, or as CSV (times in UTC) for scripts,
// read from the database row by row.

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
#include "export/Utf8.h"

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
    const std::shared_ptr<Engine> db = openForReadingOnce(location);
    if (!db)
        return 1;
    EngineError error;
    int version = 0;
    const auto failed = [&](const EngineError &why) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), why.message()));
        return 1;
    };
    if (!Schema::storedVersion(*db, &version, &error))
        return failed(error);
    // A database from before the log was kept has no entries.
    std::unique_ptr<Cursor> rows;
    if (version >= Schema::accountsVersion) {
        rows = AuditLog::listing(*db, filter, &error);
        if (!rows)
            return failed(error);
    }
    const bool csv = invocation.has(QStringLiteral("--csv"));
    const QStringList headers = {QStringLiteral("时间"), QStringLiteral("用户"),
                                 QStringLiteral("操作"), QStringLiteral("对象"),
                                 QStringLiteral("记录"), QStringLiteral("原值"),
                                 QStringLiteral("新值")};
    AlignedTable table(QStringLiteral("%1 的操作记录").arg(DatabaseLocation::displayed(location)),
                       headers, QList<bool>(headers.size(), false));
    QByteArray text, cell;
    bool written = true;
    if (csv)
        CsvFormat::appendHeader(&text, headers, CsvFormat::Guard::None);
    while (rows && rows->next()) {
        if (!csv) {
            QStringList cells;
            for (int c = 0; c < rows->columnCount(); ++c)
                cells.append(c == 0 ? AuditLog::timeText(rows->value(0))
                                    : rows->value(c).toString());
            written = table.add(cells) && written;
            continue;
        }
        // For scripts, as report --csv: every text exactly as it is stored, times in UTC.
        for (int c = 0; c < rows->columnCount(); ++c) {
            if (c > 0)
                text += ',';
            cell.truncate(0);
            rows->appendText(c, &cell);
            makeValidUtf8(&cell);
            CsvFormat::appendField(&text, cell, false, CsvFormat::Guard::None);
        }
        text += "\r\n";
        if (text.size() >= (64 << 10)) {
            std::cout.write(text.constData(), text.size());
            text.truncate(0);
        }
    }
    if (rows && rows->failed())
        return failed(rows->error());
    rows.reset();
    if (csv) {
        std::cout.write(text.constData(), text.size());
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    return table.print() && written ? 0 : 1;
}
