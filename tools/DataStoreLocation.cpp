#include "DataStoreLocation.h"

#include "OpenLocation.h"
#include "ToolOutput.h"
#include "data/dormitory/RoomTypes.h"

#include "data/engine/Engine.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"

bool atNewestVersion(Engine &db, const QString &location)
{
    int version = 0;
    EngineError error;
    if (!Schema::storedVersion(db, &version, &error)) {
        err(error.message());
        return false;
    }
    if (version < Schema::newestVersion()) {
        // Said alike by every command that only looks, a --dry-run or not.
        err(QStringLiteral("数据库 %1 是版本 %2,只查看时不升级数据库;请先运行 "
                           "tarnwick-db upgrade %1。")
                .arg(DatabaseLocation::displayed(location))
                .arg(version));
        return false;
    }
    return true;
}

bool useDataStore(const QString &location, DataStoreUse use)
{
    {
        // Checked as every command checks a database, with the same messages.
        const std::shared_ptr<Engine> db = openLocation(location);
        if (!db)
            return false;
        if (use == DataStoreUse::LookingOnly && !atNewestVersion(*db, location))
            return false;
    }
    DatabaseLocation::setFromCommandLine(location);
    DBCtrl::setNoticeHandler([](const Outcome &outcome) { err(outcome.message()); });
    // A first read, through the data store, tells whether it can be reached.
    return bool(RoomTypes::list());
}
