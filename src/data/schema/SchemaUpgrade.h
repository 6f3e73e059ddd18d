#pragma once

#include "data/engine/EngineError.h"

#include <QString>

class Engine;

// Bringing a database of an older version up to the newest: in one transaction, under a lock
// that makes two programs starting at once upgrade it once; a file is backed up into its
// backups folder first. Nothing that was stored changes; the new tables come beside it.
namespace SchemaUpgrade {

struct Result
{
    int from = 0;
    int to = 0;
    QString backup; // the backup made of a file before its upgrade
    bool upgraded() const { return to > from; }
};

// Whether a file is backed up before its upgrade: always, but for a copy that nobody uses yet,
// whose original stays as it was.
enum class Backup { First, None };

// location: where db is, for the backup of a file. False, with the reason in words for the
// user (kind Version), when the database could not be upgraded: then nothing was changed.
bool toNewest(Engine &db, const QString &location, Result *result, EngineError *error,
              Backup backup = Backup::First);

// What an upgrade from the version would add, a line a version; empty for a current one.
QStringList whatUpgradeAdds(int version);

} // namespace SchemaUpgrade
