// tarnwick-db init FILE [--user NAME] [--password-stdin]

#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"
#include "ToolOutput.h"

#include "data/accounts/UserAccounts.h"
#include "data/files/DatabaseFile.h"

// The path is checked before the password is read, so nobody types one for a target that cannot be
// used. The first user, admin unless --user names another, is added inside createDatabase's
// callback, so a failure there counts as a failure to create the database.
int runInit(const Invocation &invocation)
{
    const QString path = invocation.operands.at(0);
    const QString user = invocation.value(QStringLiteral("--user"), QStringLiteral("admin"));
    reportStaleTemporaries(removeStaleTemporaries(path));
    if (!done(freeTarget(path)))
        return 1;
    const std::optional<QString> password =
        readNewPassword(invocation.has(QStringLiteral("--password-stdin")));
    if (!password)
        return 1;
    if (!done(createDatabase(path, [&](Engine &db, EngineError *e) {
            return UserAccounts::add(db, user, *password, e);
        })))
        return 1;
    out(QStringLiteral("已建立数据库 %1,用户 %2。").arg(path, user));
    return 0;
}
