// tarnwick-db history LOCATION [--student N] [--room N] [--building NAME]... [--from DATE]
// [--to DATE] [--csv]: the stays as the window lists them, filtered the same way, as aligned
// columns or as CSV, read from the database row by row.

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
#include "export/Utf8.h"

#include <QHash>

#include <iostream>

namespace {

// The texts of the dates (and buildings) of stays as the window shows them, each made once,
// for as many as a history has (at most a few thousand days), then made anew.
class DateTexts
{
public:
    QString text(const StayHistory::Column &column, const Value &value)
    {
        if (value.isNull())
            return StayHistory::text(column, value);
        const QString stored = value.toString();
        const auto found = m_shown.constFind(stored);
        if (found != m_shown.cend())
            return *found;
        if (m_shown.size() >= 8192)
            m_shown.clear();
        return *m_shown.insert(stored, StayHistory::text(column, value));
    }

private:
    QHash<QString, QString> m_shown;
};

} // namespace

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
    if (invocation.has(QStringLiteral("--building")))
        filter.buildings = invocation.values(QStringLiteral("--building"));
    const std::shared_ptr<Engine> db = openForReadingOnce(location);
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
    const auto failed = [&](const EngineError &why) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), why.message()));
        return 1;
    };
    Recordset small;
    const StayHistory::Run run = [&](const StayHistory::Query &query) {
        return db->execute(query.sql, query.params, &small, &error) ? &small : nullptr;
    };
    QDate earliest;
    if (const StayHistory::Query first = StayHistory::earliestQuery(filter); !first.sql.isEmpty()) {
        if (!run(first))
            return failed(error);
        earliest = StayHistory::earliestOf(small.value(0, 0));
    }
    const StayHistory::Query query = StayHistory::select(filter, earliest, version);
    const bool csv = invocation.has(QStringLiteral("--csv"));
    // The building, the bed and the registrar's numbers are columns only where a stay has
    // one. CSV asks first, as its header comes before the rows; an aligned table knows at its
    // end, without reading the stays twice.
    QList<StayHistory::Column> columns = StayHistory::allColumns();
    if (csv) {
        if (!run(StayHistory::optionalColumnsQuery(query)))
            return failed(error);
        columns = StayHistory::shownColumnsOf(small);
    }
    const qsizetype shown = columns.size();
    QStringList headers;
    QList<bool> numbers;
    for (qsizetype c = 0; c < shown; ++c) {
        headers.append(columns[c].header);
        numbers.append(columns[c].field == QStringLiteral("学号") ||
                       columns[c].field == QStringLiteral("房间编号") ||
                       columns[c].field == QStringLiteral("床位"));
    }

    std::unique_ptr<Cursor> rows = db->query(query.sql, query.params, &error);
    if (!rows)
        return failed(error);
    QList<int> fields;
    for (qsizetype c = 0; c < shown; ++c)
        fields.append(rows->columnIndex(columns[c].field));
    // A history's stays share their dates: each is made the text the window shows once.
    DateTexts shownDates;
    // Cells of the stays that are shown as stored go straight from the cursor's UTF-8.
    QList<bool> asStored;
    for (qsizetype c = 0; c < shown; ++c)
        asStored.append(!StayHistory::hasShownText(columns[c]));
    QList<bool> optional;
    for (const StayHistory::Column &column : std::as_const(columns))
        optional.append(column.optional);
    int count = 0;
    const bool written = printRows(
        *rows, headers, numbers, csv,
        [&](int c, QByteArray *cell) {
            if (asStored[c]) {
                rows->appendText(fields[c], cell);
                makeValidUtf8(cell);
                return !columns[c].optional || rows->type(fields[c]) != Value::Type::Null;
            }
            const Value value = rows->value(fields[c]);
            // For scripts, as report --csv: every text exactly as it is stored, dates ISO.
            if (csv && !value.isNull())
                appendUtf8(cell, value.toString());
            else
                appendUtf8(cell, shownDates.text(columns[c], value));
            return !columns[c].optional || !value.isNull();
        },
        optional, &count);
    if (rows->failed())
        return failed(rows->error());
    rows.reset();
    if (!std::cout || !written)
        return 1;
    if (count == 0) {
        if (!StayHistory::whyNoneFound(filter, run, &message))
            return failed(error);
        if (!message.isEmpty()) {
            err(message);
            return 1;
        }
    }
    return 0;
}
