#include "OpenLocation.h"

#include "ToolOutput.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"

std::shared_ptr<Engine> openLocation(const QString &location)
{
    EngineError error;
    std::shared_ptr<Engine> db = openDatabase(location, &error);
    if (!db)
        err(QStringLiteral("无法打开数据库 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
    return db;
}
