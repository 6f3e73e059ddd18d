#pragma once

#include <QString>

// The data store (DBCtrl, with its record operations) on the database a command names, for
// the commands that change students as the program does; its notices go to standard error.
// A database of an older version is upgraded first, unless the command only looks; then it
// is refused, saying so. False, having said why, when it cannot be used.
enum class DataStoreUse { Changing, LookingOnly };
bool useDataStore(const QString &location, DataStoreUse use);
