#include "AccessModule.h"

#include "ImportStream.h"

#include <unistd.h>

namespace AccessModule {

const Table *table(QString *why)
{
    return reinterpret_cast<const Table *>(Modules::load(QStringLiteral("tarnwick-access"), why));
}

int readInChild(qint64 parent, const char *path, const char *onlyTable)
{
    QString why;
    if (const Table *module = table(&why))
        return module->read(parent, path, onlyTable);
    ImportStream::Writer out(STDOUT_FILENO);
    out.begin();
    out.failure(why);
    return 1;
}

} // namespace AccessModule
