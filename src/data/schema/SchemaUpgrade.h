#pragma once

#include "data/base/Outcome.h"

#include <QString>
#include <QStringList>

#include <functional>

class Engine;

// Bringing a database of an older version up to the newest: in one transaction, under a lock
// that makes two programs starting at once upgrade it once; a file is backed up first, by the
// caller's way. Nothing that was stored changes; what the versions add comes beside it.
namespace SchemaUpgrade {

struct Upgrade
{
    int from = 0;
    int to = 0;
    QString backup; // the backup made of a file before its upgrade
    bool upgraded() const { return to > from; }
};

// How a file is backed up before its upgrade, inside the upgrade's transaction (which holds
// the write lock, so the backup is of exactly what the upgrade starts from): the backup's
// path, or a failure saying why. None for a server, or a copy that nobody uses yet whose
// original stays as it was.
using BackUp = std::function<Fallible<QString>()>;

// A failure's text says, in words for the user, why the database could not be upgraded: then
// nothing was changed.
Fallible<Upgrade> toNewest(Engine &db, const BackUp &backUp = nullptr);

// What an upgrade from the version would add, a line a version; empty for a current one.
QStringList whatUpgradeAdds(int version);

} // namespace SchemaUpgrade
