// tarnwick-db demo FILE

#include "CommandLine.h"
#include "Commands.h"
#include "ToolOutput.h"
#include "data/dormitory/DemoData.h"

#include "data/base/Password.h"
#include "data/files/DatabaseFile.h"

#include <sodium.h>

namespace {

QString randomPassword()
{
    // No look-alike characters (0/O, 1/l/I), so that it can be typed from a printout.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // sodium_init gives 1 when the library is already initialised, so only a negative result is a
    // failure; the empty string tells runDemo of it.
    if (sodium_init() < 0)
        return QString();
    QString password;
    // The minus 1 leaves out the terminating NUL: 55 characters give indexes 0 to 54, and
    // randombytes_uniform picks among them without the bias a plain modulo would have.
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return password;
}

} // namespace

int runDemo(const Invocation &invocation)
{
    const QString path = invocation.operands.at(0);
    reportStaleTemporaries(removeStaleTemporaries(path));
    if (!done(freeTarget(path)))
        return 1;
    const QString password = randomPassword();
    if (password.isEmpty()) {
        err(QStringLiteral("无法初始化 libsodium。"));
        return 1;
    }
    const QString hash = hashPassword(password);
    // Only the hash goes into the database; the password itself is printed below, after creation
    // has succeeded.
    if (!done(createDatabase(
            path, [&](Engine &db, EngineError *e) { return fillDemoData(db, hash, e); })))
        return 1;
    out(QStringLiteral("已建立演示数据库 %1。").arg(path));
    out(QStringLiteral("登录: 用户名 admin  口令 %1").arg(password));
    out(QStringLiteral("(口令只显示这一次;忘记时用 tarnwick-db passwd %1 admin 重设。)").arg(path));
    return 0;
}
