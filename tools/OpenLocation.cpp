#include "OpenLocation.h"

#include "data/engine/Engine.h"

#include "ToolOutput.h"

#include "data/files/DatabaseLocation.h"
#include "data/store/Connection.h"

std::shared_ptr<Engine> openLocation(const QString &location)
{
    EngineError error;
    std::shared_ptr<Engine> db = openDatabase(location, &error);
    if (!db)
        err(QStringLiteral("无法打开数据库 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
    return db;
}

std::shared_ptr<Engine> openForWriting(const QString &location)
{
    EngineError error;
    std::shared_ptr<Engine> db = openDatabase(location, &error, OpenFor::Writing);
    if (!db)
        err(QStringLiteral("%1 不是可用的 Tarnwick 数据库: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
    return db;
}

void readingOnce(Engine &db)
{
    if (db.dialect() == Engine::Dialect::Sqlite)
        db.execute(QStringLiteral("pragma cache_size = -2000"), {}, nullptr, nullptr);
}
