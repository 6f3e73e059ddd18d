// tarnwick-db init FILE [--user NAME] [--password-stdin]

#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"
#include "ToolOutput.h"

#include "data/files/DatabaseFile.h"

int runInit(const Invocation &invocation)
{
    const QString path = invocation.operands.at(0);
    const QString user = invocation.value(QStringLiteral("--user"), QStringLiteral("admin"));
    reportStaleTemporaries(removeStaleTemporaries(path));
    const QString taken = targetProblem(path);
    if (!taken.isEmpty()) {
        err(taken);
        return 1;
    }
    const std::optional<QString> password =
        readNewPassword(invocation.has(QStringLiteral("--password-stdin")));
    if (!password)
        return 1;
    QString error;
    const bool ok = createDatabase(
        path, [&](Engine &db, EngineError *e) { return addFirstUser(db, user, *password, e); },
        &error);
    if (!ok) {
        err(error);
        return 1;
    }
    out(QStringLiteral("已建立数据库 %1,用户 %2。").arg(path, user));
    return 0;
}
