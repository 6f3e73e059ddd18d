/*
 * Checks the right, closes the store's connection and has Backups::restore put the backup in
 * place, with a step that logs it.
 */
#include "data/accounts/Restore.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/store/DBCtrl.h"

#include <QFileInfo>

namespace Restore {

Fallible<Backups::Restored> fromBackup(const QString &backup, const QString &database)
{
    if (!Rights::allows(Rights::Right::Restore))
        return Outcome::of(Outcome::Kind::Refused, Rights::whyNot(Rights::Right::Restore));
    // The file is replaced: the program lets go of it first.
    DBCtrl::CloseConn();
    // The entry goes through the engine handed in, since using DBCtrl would open a connection
    // again. It names the backup's file without its directory.
    return Backups::restore(backup, database, [&backup](Engine &copy, EngineError *error) {
        return AuditLog::write(copy,
                               {AuditLog::restoredText,
                                AuditLog::Record::Database,
                                QFileInfo(backup).fileName(),
                                {},
                                {}},
                               error);
    });
}

} // namespace Restore
