/*
 * Turns libpq's English error text into advice in Chinese by searching it for known phrases. The
 * phrases are tried in order and the first match decides, so specific causes come before the
 * general one. connectionFailure puts that advice above the original text, or passes the text
 * through unchanged when nothing matched.
 */
#include "data/engine/ServerAdvice.h"

namespace ServerAdvice {

namespace {

const QString passwordFiles = QStringLiteral(
    "把口令写进 ~/.pgpass(一行:主机:端口:数据库:用户名:口令,文件只许本人读写,权限 0600),"
    "或用 pg_service.conf 中的服务(service=名称)连接,口令仍放在 ~/.pgpass 中");

} // namespace

QString forConnection(const QString &text)
{
    // Case is ignored because the system's own wording is capitalised: "Connection refused" must
    // match "connection refused".
    const auto says = [&text](const char *words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (says("no password supplied"))
        return QStringLiteral("服务器要求口令,但没有找到这个连接的口令:请") + passwordFiles +
               QStringLiteral("。");
    if (says("password authentication failed") || says("authentication failed"))
        return QStringLiteral("服务器不接受这个口令:请检查 ~/.pgpass 中这个连接那一行的口令"
                              "(或 PGPASSFILE 指向的文件)。");
    if (says("no pg_hba.conf entry"))
        return QStringLiteral("服务器不允许从这台电脑以这个用户连接:请服务器的管理员在 "
                              "pg_hba.conf 中允许。");
    if (says("definition of service") || says("service file"))
        return QStringLiteral("找不到这个服务:请在 ~/.pg_service.conf(或 PGSERVICEFILE 指向的文"
                              "件)中写好它的主机、端口和数据库。");
    // Both phrases are needed, since "does not exist" is also said of a role.
    if (says("database") && says("does not exist"))
        return QStringLiteral("服务器上没有这个数据库:请检查位置中的 dbname(或服务中的设置);"
                              "新的数据库先用 tarnwick-db init 或 copy 建立。");
    if (says("role") && says("does not exist"))
        return QStringLiteral("服务器上没有这个用户:请检查位置中的 user(或服务中的设置),"
                              "或请服务器的管理员建立这个用户。");
    // Must stay last: "connection to server at ... failed: FATAL: database "x" does not exist"
    // also contains "connection to server", and would be reported as an unreachable server.
    if (says("could not connect") || says("connection refused") ||
        says("could not translate host name") || says("timeout expired") ||
        says("no such file or directory") || says("connection to server"))
        return QStringLiteral("连不上数据库服务器:请检查位置(或 pg_service.conf 中这个服务)"
                              "的主机和端口,以及服务器是否在运行。");
    return QString();
}

QString connectionFailure(const QString &libpqText)
{
    const QString advice = forConnection(libpqText);
    return advice.isEmpty() ? libpqText : advice + QStringLiteral("\nlibpq: ") + libpqText;
}

} // namespace ServerAdvice
