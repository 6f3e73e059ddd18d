/*
 * Turns a location into an engine that has passed two checks: it opened for the stated purpose,
 * and ownersOnly accepts its connection. The two reading entries share openToRead and differ only
 * in that purpose, while the writing entry runs the same steps with its own message. A failure of
 * either check gives null with the reason already printed, so a caller only tests the pointer.
 */
#include "OpenLocation.h"

#include "data/engine/Engine.h"

#include "ToolOutput.h"

#include "data/files/DatabaseLocation.h"
#include "data/schema/ServerCode.h"
#include "data/store/Connection.h"

namespace {

std::shared_ptr<Engine> openToRead(const QString &location, OpenFor purpose)
{
    EngineError error;
    std::shared_ptr<Engine> db = openDatabase(location, &error, purpose);
    if (!db)
        err(QStringLiteral("无法打开数据库 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
    // ownersOnly takes a reference, so the null test has to come first.
    return db && ownersOnly(*db, location) ? db : nullptr;
}

} // namespace

std::shared_ptr<Engine> openLocation(const QString &location)
{
    return openToRead(location, OpenFor::Reading);
}

std::shared_ptr<Engine> openForReadingOnce(const QString &location)
{
    return openToRead(location, OpenFor::ReadingOnce);
}

std::shared_ptr<Engine> openForWriting(const QString &location)
{
    EngineError error;
    std::shared_ptr<Engine> db = openDatabase(location, &error, OpenFor::Writing);
    if (!db)
        err(QStringLiteral("%1 不是可用的 Tarnwick 数据库: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
    return db && ownersOnly(*db, location) ? db : nullptr;
}

bool ownersOnly(Engine &db, const QString &location)
{
    bool desk = false;
    EngineError error;
    // The return value says whether the rights could be read, and desk carries the answer; a
    // failed read refuses the connection too.
    if (!ServerCode::mustLogIn(db, &desk, &error)) {
        err(QStringLiteral("无法读取数据库 %1 的权限: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return false;
    }
    if (desk)
        err(QStringLiteral("数据库 %1 的权限由服务器掌管,这个连接的角色只能在 Tarnwick 中用账户登录"
                           "之后使用:tarnwick-db 要以数据库所有者的身份连接。")
                .arg(DatabaseLocation::displayed(location)));
    return !desk;
}
