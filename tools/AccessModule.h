#pragma once

#include "data/base/Modules.h"

#include <QtGlobal>

// The reader of old Access files (AccessReader, with libmdb) is the module tarnwick-access,
// loaded by the import's reading child only: every other command starts without libmdb.
namespace AccessModule {

struct Table
{
    Modules::Header header;
    int (*read)(qint64 parent, const char *path, const char *table);
};

// The module's functions; a failure saying why when it cannot be loaded.
Fallible<const Table *> table();

// The reading child's work (runAccessReader) through the module; when the module cannot be
// loaded, the stream tells the import why.
int readInChild(qint64 parent, const char *path, const char *table);

} // namespace AccessModule
