// tarnwick-db passwd FILE USER [--password-stdin]

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "PasswordInput.h"
#include "ToolOutput.h"

#include "data/accounts/UserAccounts.h"
#include "data/engine/Engine.h"

// Changes the password of an existing account and creates none; each failure ends with status 1
// after a message.
int runPasswd(const Invocation &invocation)
{
    const QString path = invocation.operands.at(0);
    const QString user = invocation.operands.at(1);
    const std::shared_ptr<Engine> db = openForWriting(path);
    if (!db)
        return 1;
    EngineError error;
    // The login takes the first account of that name, so that is the one to change.
    std::optional<UserAccounts::Account> account = UserAccounts::find(*db, user, &error);
    // Tested before the account, since an empty result alone would not tell a failed read from an
    // unknown user.
    if (error) {
        err(error.message());
        return 1;
    }
    if (!account) {
        err(QStringLiteral("%1 中没有用户 %2。").arg(path, user));
        return 1;
    }
    // Asked for only once the database is open and the user found, so a mistyped name fails before
    // anybody types a password.
    const std::optional<QString> password =
        readNewPassword(invocation.has(QStringLiteral("--password-stdin")));
    if (!password)
        return 1;
    if (!UserAccounts::setPassword(*db, &*account, *password, &error)) {
        err(QStringLiteral("无法保存口令: %1").arg(error.message()));
        return 1;
    }
    out(QStringLiteral("已为用户 %1 设置新口令。").arg(user));
    return 0;
}
