#pragma once

#include <QString>

class Engine;

// The data store (DBCtrl, with its record operations) on the database a command names, for
// the commands that change students as the program does; its notices go to standard error.
// A database of an older version is upgraded first, unless the command only looks; then it
// is refused, saying so. False, having said why, when it cannot be used.
enum class DataStoreUse { Changing, LookingOnly };
bool useDataStore(const QString &location, DataStoreUse use);
// Whether a command that only looks may read the database as it is: not one of an older
// version, whose tables it would not find. Says why when not.
bool atNewestVersion(Engine &db, const QString &location);
