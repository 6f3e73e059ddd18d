// tarnwick-db backup LOCATION [DEST]: a consistent copy of a database file, also while the
// program works on it.

#include "CommandLine.h"
#include "Commands.h"
#include "ToolOutput.h"

#include "data/engine/SqliteEngine.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/Connection.h"

#include <QFileInfo>

int runBackup(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString dest = invocation.operands.value(1);
    if (DatabaseLocation::isServer(location)) {
        err(Backups::serverAdvice(location));
        return 1;
    }
    const QString problem = fileProblem(location);
    if (!problem.isEmpty()) {
        err(problem);
        return 1;
    }
    Backups::Result made;
    if (dest.isEmpty()) {
        made = Backups::make(location);
    } else if (QFileInfo(dest).isDir()) {
        made = Backups::makeInto(location, dest);
    } else {
        reportStaleTemporaries(removeStaleTemporaries(dest));
        EngineError failure;
        const auto source =
            std::dynamic_pointer_cast<SqliteEngine>(openDatabase(location, &failure));
        if (!source)
            made.error = QStringLiteral("无法读取数据库 %1: %2").arg(location, failure.message());
        else
            made.path = copyDatabaseFile(*source, {dest}, &made.error, permissionsOf(location));
    }
    reportStaleTemporaries(made.staleRemoved);
    if (!made.ok()) {
        err(made.error);
        return 1;
    }
    out(QStringLiteral("已将 %1 备份到 %2。").arg(location, made.path));
    return 0;
}
