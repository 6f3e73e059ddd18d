// tarnwick-db passwd FILE USER [--password-stdin]

#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"
#include "ToolOutput.h"

#include "data/Connection.h"
#include "data/DatabaseLocation.h"
#include "data/Engine.h"
#include "data/Password.h"

int runPasswd(const Invocation &invocation)
{
    const QString path = invocation.operands.at(0);
    const QString user = invocation.operands.at(1);
    EngineError error;
    std::shared_ptr<Engine> db = openDatabase(path, &error, OpenFor::Writing);
    if (!db) {
        err(QStringLiteral("%1 不是可用的 Tarnwick 数据库: %2")
                .arg(DatabaseLocation::displayed(path), error.message()));
        return 1;
    }
    // The login takes the first row of that name, so that is the row to change.
    const QString locator = db->rowLocator();
    Recordset users;
    if (!db->execute(QStringLiteral("select %1 from \"Users\" where \"Name\"=? order by %1 limit 1")
                         .arg(locator),
                     {user}, &users, &error)) {
        err(error.message());
        return 1;
    }
    if (users.recordCount() == 0) {
        err(QStringLiteral("%1 中没有用户 %2。").arg(path, user));
        return 1;
    }
    const std::optional<QString> password =
        readNewPassword(invocation.has(QStringLiteral("--password-stdin")));
    if (!password)
        return 1;
    if (!db->execute(QStringLiteral("update \"Users\" set \"Password\"=? where %1=?").arg(locator),
                     {hashPassword(*password), users.field(0)}, nullptr, &error)) {
        err(QStringLiteral("无法保存口令: %1").arg(error.message()));
        return 1;
    }
    out(QStringLiteral("已为用户 %1 设置新口令。").arg(user));
    return 0;
}
