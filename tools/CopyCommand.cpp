// tarnwick-db copy FROM TO: a whole database, row for row, into a new one at another location
// (a file onto a server, back again, or file to file).

#include "CommandLine.h"
#include "Commands.h"
#include "ToolOutput.h"

#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"

int runCopy(const Invocation &invocation)
{
    const QString from = invocation.operands.at(0);
    const QString to = invocation.operands.at(1);
    reportStaleTemporaries(removeStaleTemporaries(to));
    if (!done(freeTarget(to)))
        return 1;
    const Fallible<QList<int>> copied = copyDatabase(from, to);
    if (!done(copied.outcome))
        return 1;
    const QList<int> &rows = *copied;
    out(QStringLiteral("已将 %1 复制到 %2:")
            .arg(DatabaseLocation::displayed(from), DatabaseLocation::displayed(to)));
    for (qsizetype t = 0; t < rows.size(); ++t)
        out(QStringLiteral("  %1: %2 行").arg(Schema::tables().at(t).name).arg(rows.at(t)));
    return 0;
}
