#include "DataStoreLocation.h"

#include "OpenLocation.h"
#include "ToolOutput.h"
#include "data/dormitory/RoomTypes.h"

#include "data/engine/Engine.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"

bool useDataStore(const QString &location, DataStoreUse use)
{
    {
        // Checked as every command checks a database, with the same messages.
        const std::shared_ptr<Engine> db = openLocation(location);
        if (!db)
            return false;
        int version = 0;
        EngineError error;
        if (!Schema::storedVersion(*db, &version, &error)) {
            err(error.message());
            return false;
        }
        if (use == DataStoreUse::LookingOnly && version < Schema::newestVersion()) {
            err(QStringLiteral("数据库 %1 是版本 %2,--dry-run 不升级数据库;请先运行 "
                               "tarnwick-db upgrade %1。")
                    .arg(DatabaseLocation::displayed(location))
                    .arg(version));
            return false;
        }
    }
    DatabaseLocation::setFromCommandLine(location);
    DBCtrl::setNoticeHandler([](const Outcome &outcome) { err(outcome.message()); });
    // A first read, through the data store, tells whether it can be reached.
    return bool(RoomTypes::list());
}
