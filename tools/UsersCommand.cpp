// tarnwick-db users LOCATION: every user name with its role.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/accounts/UserAccounts.h"
#include "data/engine/Engine.h"
#include "data/files/DatabaseLocation.h"

int runUsers(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const std::shared_ptr<Engine> db = openLocation(location);
    if (!db)
        return 1;
    EngineError error;
    QList<UserAccounts::Account> accounts;
    if (!UserAccounts::readAll(*db, &accounts, &error)) {
        err(QStringLiteral("无法读取 %1: %2")
                .arg(DatabaseLocation::displayed(location), error.message()));
        return 1;
    }
    TextTable table;
    table.headers = {QStringLiteral("用户名"), QStringLiteral("角色")};
    QStringList seen;
    for (const UserAccounts::Account &account : std::as_const(accounts)) {
        // A later row of a name (in a database not yet upgraded) is no account of its own.
        if (seen.contains(account.name))
            continue;
        seen.append(account.name);
        const QString role = Session::roleName(account.role);
        table.rows.append({account.name, role.isEmpty() ? QStringLiteral("(无)") : role});
    }
    printAligned(QStringLiteral("%1 的用户").arg(DatabaseLocation::displayed(location)), table);
    return 0;
}
