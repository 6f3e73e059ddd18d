/*
 * Keeps one row for each name in 登录失败, with its count of wrong passwords and the time of the last,
 * and works out the wait from them. A login calls check before it looks at the password, then
 * failed after a wrong one or forget after a right one. Times are UTC texts, from the server's
 * clock on Postgres and from the desk's on a file.
 */
#include "data/accounts/LoginThrottle.h"

#include "data/accounts/AuditLog.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"

#include <QDateTime>

namespace LoginThrottle {

namespace {

// Now, as the stored times are written: by the server's clock on a server.
QString nowOf(const Engine &db)
{
    // Must agree with nowValue: the server's expression has no place to bind, the other text has
    // exactly one.
    return db.dialect() == Engine::Dialect::Postgres
               ? QStringLiteral(
                     "to_char(now() at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')")
               : QStringLiteral("?");
}

QList<Value> nowValue(const Engine &db)
{
    return db.dialect() == Engine::Dialect::Postgres ? QList<Value>()
                                                     : QList<Value>{AuditLog::now()};
}

} // namespace

bool check(Engine &db, const QString &name, Wait *wait, EngineError *error)
{
    *wait = Wait();
    Recordset rows;
    // The time is bound before the name because its place stands in the select list; in failed it
    // comes after.
    if (!db.execute(
            QStringLiteral("select 次数, 最后失败, %1 from 登录失败 where 用户名=?").arg(nowOf(db)),
            nowValue(db) << name, &rows, error))
        return false;
    if (rows.recordCount() == 0)
        return true;
    const int seconds = waitAfter(int(rows.field(0).toInt()));
    wait->lastFailure = rows.field(1).toString();
    const QDateTime last = QDateTime::fromString(wait->lastFailure, Qt::ISODate);
    const QDateTime now = QDateTime::fromString(rows.field(2).toString(), Qt::ISODate);
    // A stored time that cannot be read gives no wait.
    if (seconds == 0 || !last.isValid() || !now.isValid())
        return true;
    // The time passed is unknown here, so the full wait is reported and does not count down.
    if (now < last && db.dialect() == Engine::Dialect::Sqlite) {
        wait->clockBehind = true;
        wait->seconds = seconds;
        return true;
    }
    // Never longer than the wait itself, whatever a clock that wrote the time said.
    const qint64 left = now.msecsTo(last.addSecs(seconds));
    // Rounded up, so that a started second still counts. Last failure 10:00:00, wait 30, now
    // 10:00:12: 18000 ms are left, giving 18. A last failure 100 seconds ahead on a server would
    // give 130 and is cut to 30.
    wait->seconds = left > 0 ? int(qMin<qint64>((left + 999) / 1000, seconds)) : 0;
    return true;
}

bool secondsToWait(Engine &db, const QString &name, int *seconds, EngineError *error)
{
    Wait wait;
    // A failed read also leaves 0 seconds, so callers must look at the result first.
    const bool ok = check(db, name, &wait, error);
    *seconds = wait.seconds;
    return ok;
}

bool failed(Engine &db, const QString &name, EngineError *error, int *failures)
{
    // One statement, so that two desks failing at once both count. ISO times in UTC sort as
    // they follow each other.
    Recordset counted;
    // A new name starts at 1 and the count stops at 10000. The later of the two times is kept, so
    // a desk whose clock is behind cannot shorten the wait.
    if (!db.execute(
            QStringLiteral("insert into 登录失败 (用户名, 次数, 最后失败) values (?, 1, %1) "
                           "on conflict (用户名) do update set 次数 = case when "
                           "登录失败.次数 < 10000 then 登录失败.次数 + 1 else 登录失败.次数 "
                           "end, 最后失败 = case when excluded.最后失败 > 登录失败.最后失败 then "
                           "excluded.最后失败 else 登录失败.最后失败 end returning 次数")
                .arg(nowOf(db)),
            QList<Value>{name} << nowValue(db), &counted, error))
        return false;
    if (failures)
        *failures = counted.recordCount() > 0 ? int(counted.field(0).toInt()) : 0;
    return true;
}

bool forget(Engine &db, const QString &name, EngineError *error)
{
    // A name without a row is no error.
    return db.execute(QStringLiteral("delete from 登录失败 where 用户名=?"), {name}, nullptr,
                      error);
}

} // namespace LoginThrottle
