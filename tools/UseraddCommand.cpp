// tarnwick-db useradd LOCATION NAME [--role admin|clerk] [--password-stdin]: a new user.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "PasswordInput.h"
#include "ToolOutput.h"

#include "data/accounts/UserAccounts.h"
#include "data/engine/Engine.h"

int runUseradd(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString name = invocation.operands.at(1);
    const QString roleOption = invocation.value(QStringLiteral("--role"), QStringLiteral("clerk"));
    Session::Role role = Session::Role::None;
    if (roleOption == QLatin1String("admin"))
        role = Session::Role::Administrator;
    else if (roleOption == QLatin1String("clerk"))
        role = Session::Role::Clerk;
    if (role == Session::Role::None) {
        err(QStringLiteral("不认识的角色: %1(应为 admin 或 clerk)").arg(roleOption));
        return 2;
    }
    if (!done(UserAccounts::checkName(name)))
        return 1;
    const std::shared_ptr<Engine> db = openForWriting(location);
    if (!db)
        return 1;
    EngineError error;
    // A taken name is told before the password is asked for.
    if (UserAccounts::find(*db, name, &error) || error) {
        err(error ? error.message() : UserAccounts::nameTaken(name).text);
        return 1;
    }
    const std::optional<QString> password =
        readNewPassword(invocation.has(QStringLiteral("--password-stdin")));
    if (!password)
        return 1;
    const Outcome added = UserAccounts::addAccount(*db, name, role, *password);
    if (!done(added))
        return 1;
    out(QStringLiteral("已添加用户 %1(%2)。").arg(name, Session::roleName(role)));
    return 0;
}
