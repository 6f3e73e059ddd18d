// tarnwick-db userdel LOCATION NAME: a user removed, never the last administrator.

#include "CommandLine.h"
#include "Commands.h"
#include "OpenLocation.h"
#include "ToolOutput.h"

#include "data/accounts/UserAccounts.h"
#include "data/engine/Engine.h"

int runUserdel(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString name = invocation.operands.at(1);
    const std::shared_ptr<Engine> db = openForWriting(location);
    if (!db)
        return 1;
    if (!done(UserAccounts::removeAccount(*db, name)))
        return 1;
    out(QStringLiteral("已删除用户 %1。").arg(name));
    return 0;
}
