// tarnwick-db restore BACKUP LOCATION: a backup checked, then put in place of the database.

#include "CommandLine.h"
#include "Commands.h"
#include "ToolOutput.h"

#include "data/accounts/Restore.h"

int runRestore(const Invocation &invocation)
{
    const QString backup = invocation.operands.at(0);
    const QString location = invocation.operands.at(1);
    const Fallible<Backups::Restored> done = Restore::fromBackup(backup, location);
    const Backups::Restored &restored = *done;
    reportStaleTemporaries(restored.staleRemoved);
    if (!::done(done.outcome))
        return 1;
    out(QStringLiteral("已用备份 %1 恢复 %2。").arg(backup, location));
    if (!restored.kept.isEmpty())
        out(QStringLiteral("原来的数据库已另存为 %1。").arg(restored.kept));
    return 0;
}
