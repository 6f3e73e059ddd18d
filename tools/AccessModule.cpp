/*
 * Loads the Access reader's module on demand and runs its read function in the reading child, or
 * writes the load failure to the stream instead.
 */
#include "AccessModule.h"

#include "ImportStream.h"

#include <unistd.h>

namespace AccessModule {

Fallible<const Table *> table()
{
    return Modules::load<Table>(QStringLiteral("tarnwick-access"));
}

int readInChild(qint64 parent, const char *path, const char *onlyTable)
{
    const Fallible<const Table *> module = table();
    if (module)
        return (*module)->read(parent, path, onlyTable);
    ImportStream::Writer out(STDOUT_FILENO);
    out.begin();
    out.failure(module.outcome.text);
    return 1;
}

} // namespace AccessModule
