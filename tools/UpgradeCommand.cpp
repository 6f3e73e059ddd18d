// tarnwick-db upgrade LOCATION: brings a database up to the newest version, the way an office
// upgrades its server before the desks get the new program.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/engine/Engine.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/SchemaUpgrade.h"

int runUpgrade(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    // Opened as it is: the upgrade below is the command's whole work.
    const std::shared_ptr<Engine> db = openLocation(location);
    if (!db)
        return 1;
    const Fallible<SchemaUpgrade::Upgrade> upgraded =
        SchemaUpgrade::toNewest(*db, [&location] { return Backups::beforeUpgrade(location); });
    if (!done(upgraded.outcome))
        return 1;
    const SchemaUpgrade::Upgrade &upgrade = *upgraded;
    const QString shown = DatabaseLocation::displayed(location);
    if (!upgrade.upgraded()) {
        out(QStringLiteral("数据库 %1 已是最新版本(版本 %2),不需要升级。")
                .arg(shown)
                .arg(upgrade.to));
        return 0;
    }
    out(QStringLiteral("已将数据库 %1 从版本 %2 升级到版本 %3。")
            .arg(shown)
            .arg(upgrade.from)
            .arg(upgrade.to));
    if (!upgrade.backup.isEmpty())
        out(QStringLiteral("升级之前的数据库已备份为 %1。").arg(upgrade.backup));
    return 0;
}
