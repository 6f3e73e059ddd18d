// tarnwick-db backup LOCATION [DEST]: a consistent copy of a database file, also while the
// program works on it.

#include "CommandLine.h"
#include "Commands.h"
#include "ToolOutput.h"

#include "data/base/PathCheck.h"
#include "data/engine/SqliteEngine.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/Connection.h"

#include <QFileInfo>

// Picks one of three ways by DEST: without it Backups::make chooses the place, an existing folder
// goes to makeInto, and anything else is taken as the file to create. Returns 1 for a server's
// database, an unusable file or a failed backup.
int runBackup(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString dest = invocation.operands.value(1);
    if (DatabaseLocation::isServer(location)) {
        err(Backups::serverAdvice(location));
        return 1;
    }
    if (!done(usableFile(location)))
        return 1;
    Fallible<Backups::Made> made;
    if (dest.isEmpty()) {
        made = Backups::make(location);
    } else if (QFileInfo(dest).isDir()) {
        made = Backups::makeInto(location, dest);
    } else {
        reportStaleTemporaries(removeStaleTemporaries(dest));
        EngineError failure;
        // copyDatabaseFile works on the SQLite engine itself, so a failed open and an engine of
        // another kind both leave source null.
        const auto source =
            std::dynamic_pointer_cast<SqliteEngine>(openDatabase(location, &failure));
        if (!source) {
            made = Outcome::failed(
                QStringLiteral("无法读取数据库 %1: %2").arg(location, failure.message()));
        } else {
            const Fallible<QString> copied =
                copyDatabaseFile(*source, {dest}, permissionsOf(location));
            // The second member stays empty because this branch has already reported its leftovers
            // above.
            made = {copied.outcome, {*copied, {}}};
        }
    }
    // Told before the outcome is tested, so that removed leftovers are mentioned even when the
    // backup failed.
    reportStaleTemporaries(made->staleRemoved);
    if (!done(made.outcome))
        return 1;
    out(QStringLiteral("已将 %1 备份到 %2。").arg(location, made->path));
    return 0;
}
