#pragma once

#include "data/base/Outcome.h"
#include "data/files/Backups.h"

// A backup put in place of the database, as an administrator does it: the right checked, the
// data store's connection let go first (the next statement opens the restored file), and the
// restored database's log saying who put it back and from which backup.
namespace Restore {

Fallible<Backups::Restored> fromBackup(const QString &backup, const QString &database);

} // namespace Restore
