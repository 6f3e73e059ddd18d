// tarnwick-db copy FROM TO: a whole database, row for row, into a new one at another location
// (a file onto a server, back again, or file to file).

#include "CommandLine.h"
#include "Commands.h"
#include "ToolOutput.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/DatabaseFile.h"
#include "data/Engine.h"
#include "data/Recordset.h"
#include "data/Schema.h"

int runCopy(const Invocation &invocation)
{
    const QString from = invocation.operands.at(0);
    const QString to = invocation.operands.at(1);
    reportStaleTemporaries(removeStaleTemporaries(to));
    const QString taken = targetProblem(to);
    if (!taken.isEmpty()) {
        err(taken);
        return 1;
    }
    EngineError error;
    std::shared_ptr<Engine> source = openDatabase(from, &error);
    if (!source) {
        err(QStringLiteral("%1 不是可用的 Tarnwick 数据库: %2").arg(DatabaseLocation::displayed(from), error.message()));
        return 1;
    }
    // Every row as the source keeps it, in the order it keeps them: the first user of a name
    // stays the first, whom the login finds.
    QList<Recordset> rows;
    for (const Schema::Table &table : Schema::tables()) {
        QStringList columns;
        for (const QString &column : table.columnNames())
            columns.append(quoteIdentifier(column));
        Recordset all;
        if (!source->execute(QStringLiteral("select %1 from %2 order by %3")
                                 .arg(columns.join(QStringLiteral(", ")),
                                      quoteIdentifier(table.name), source->rowLocator()),
                             {}, &all, &error)) {
            err(QStringLiteral("无法读取 %1: %2").arg(DatabaseLocation::displayed(from), error.message()));
            return 1;
        }
        rows.append(std::move(all));
    }
    source.reset();

    QString failure;
    const bool copied = createDatabase(
        to,
        [&](Engine &db, EngineError *e) {
            for (qsizetype t = 0; t < rows.size(); ++t) {
                const Schema::Table &table = Schema::tables().at(t);
                QStringList columns, marks;
                for (const QString &column : table.columnNames()) {
                    columns.append(quoteIdentifier(column));
                    marks.append(QStringLiteral("?"));
                }
                const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                           .arg(quoteIdentifier(table.name),
                                                columns.join(QStringLiteral(", ")),
                                                marks.join(QStringLiteral(", ")));
                Recordset &all = rows[t];
                for (all.moveFirst(); !all.isEof(); all.moveNext()) {
                    QList<Value> values;
                    for (int c = 0; c < all.fieldCount(); ++c)
                        values.append(all.field(c));
                    if (!db.execute(insert, values, nullptr, e))
                        return false;
                }
            }
            return true;
        },
        &failure);
    if (!copied) {
        err(failure);
        return 1;
    }
    out(QStringLiteral("已将 %1 复制到 %2:").arg(from, to));
    for (qsizetype t = 0; t < rows.size(); ++t)
        out(QStringLiteral("  %1: %2 行").arg(Schema::tables().at(t).name).arg(rows.at(t).recordCount()));
    return 0;
}
