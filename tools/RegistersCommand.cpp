// tarnwick-db repairs|inspections|visits|late LOCATION [--from DATE] [--to DATE]
// [--building NAME]... [--csv]: a register as its window lists it, filtered the same way, as
// aligned columns or as CSV for scripts, read from the database row by row. A visitor's
// document number is read only as every list shows it, masked.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/dormitory/Inspections.h"
#include "data/dormitory/LateReturns.h"
#include "data/dormitory/Registers.h"
#include "data/dormitory/Repairs.h"
#include "data/dormitory/Visits.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "export/CsvFormat.h"
#include "export/Utf8.h"

#include <functional>

namespace {

// What a register's command reads: its query for the filter, and the columns it shows.
struct Listing
{
    Registers::Query query;
    QList<Registers::Column> columns;
};

using Make = std::function<Listing(const Registers::Period &period, const QStringList &buildings)>;

int list(const Invocation &invocation, Make make)
{
    const QString location = invocation.operands.at(0);
    Registers::Period period;
    QString message;
    if (!Registers::readPeriod(invocation.value(QStringLiteral("--from")),
                               invocation.value(QStringLiteral("--to")), &period, &message)) {
        err(message);
        return 2;
    }
    // The rooms of the buildings given, or of all.
    const QStringList buildings = invocation.values(QStringLiteral("--building"));
    const std::shared_ptr<Engine> db = openForReadingOnce(location);
    if (!db)
        return 1;
    const auto failed = [&](const EngineError &why) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), why.message()));
        return 1;
    };
    EngineError error;
    int version = 0;
    if (!Schema::storedVersion(*db, &version, &error))
        return failed(error);
    if (version < Schema::registersVersion) {
        err(QStringLiteral("数据库是版本 %1,还没有报修、卫生检查、访客和晚归登记;tarnwick-db "
                           "upgrade %2 升级之后才有。")
                .arg(version)
                .arg(DatabaseLocation::displayed(location)));
        return 1;
    }
    const Listing listing = make(period, buildings);
    const bool csv = invocation.has(QStringLiteral("--csv"));
    QStringList headers;
    QList<bool> numbers, dropped;
    for (const Registers::Column &column : listing.columns) {
        headers.append(column.header);
        numbers.append(column.number);
        dropped.append(column.shown == Registers::Column::Shown::Building);
    }
    std::unique_ptr<Cursor> rows = db->query(listing.query.sql, listing.query.params, &error);
    if (!rows)
        return failed(error);
    QList<int> fields;
    for (const Registers::Column &column : listing.columns)
        fields.append(rows->columnIndex(column.field));
    const bool written = printRows(
        *rows, headers, numbers, csv,
        [&](int c, QByteArray *cell) {
            const Registers::Column &column = listing.columns.at(c);
            if (column.shown == Registers::Column::Shown::AsStored) {
                rows->appendText(fields[c], cell);
                makeValidUtf8(cell);
                return true;
            }
            // For scripts, every text as stored (times in UTC); a building as stored in both,
            // so that an aligned table leaves the column out while no room has one.
            const Value value = rows->value(fields[c]);
            appendUtf8(cell, csv || column.shown == Registers::Column::Shown::Building
                                 ? Registers::plainText(column, value)
                                 : Registers::text(column, value));
            return true;
        },
        dropped);
    if (rows->failed())
        return failed(rows->error());
    return written ? 0 : 1;
}

// A register's filter of the days and the buildings the command line gives.
template <class Filter> Filter of(const Registers::Period &period, const QStringList &buildings)
{
    Filter filter;
    filter.period = period;
    filter.buildings = buildings;
    return filter;
}

} // namespace

int runRepairs(const Invocation &invocation)
{
    return list(invocation, [](const Registers::Period &period, const QStringList &buildings) {
        return Listing{Repairs::select(of<Repairs::Filter>(period, buildings)), Repairs::columns()};
    });
}

int runInspections(const Invocation &invocation)
{
    return list(invocation, [](const Registers::Period &period, const QStringList &buildings) {
        return Listing{Inspections::select(of<Inspections::Filter>(period, buildings)),
                       Inspections::resultColumns()};
    });
}

int runVisits(const Invocation &invocation)
{
    return list(invocation, [](const Registers::Period &period, const QStringList &buildings) {
        return Listing{Visits::select(of<Visits::Filter>(period, buildings)), Visits::columns()};
    });
}

int runLate(const Invocation &invocation)
{
    return list(invocation, [](const Registers::Period &period, const QStringList &buildings) {
        return Listing{LateReturns::select(of<LateReturns::Filter>(period, buildings)),
                       LateReturns::columns()};
    });
}
