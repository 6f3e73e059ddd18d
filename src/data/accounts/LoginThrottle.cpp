#include "data/accounts/LoginThrottle.h"

#include "data/accounts/AuditLog.h"
#include "data/base/Clock.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"

#include <QDateTime>

namespace LoginThrottle {

int waitAfter(int failures)
{
    constexpr int first = 30, longest = 15 * 60;
    if (failures < triesBeforeWaiting)
        return 0;
    const int doublings = failures - triesBeforeWaiting;
    return doublings >= 5 ? longest : qMin(longest, first << doublings);
}

bool secondsToWait(Engine &db, const QString &name, int *seconds, EngineError *error)
{
    *seconds = 0;
    Recordset rows;
    if (!db.execute(QStringLiteral("select 次数, 最后失败 from 登录失败 where 用户名=?"), {name},
                    &rows, error))
        return false;
    if (rows.recordCount() == 0)
        return true;
    const int wait = waitAfter(int(rows.field(0).toInt()));
    const QDateTime last = QDateTime::fromString(rows.field(1).toString(), Qt::ISODate);
    if (wait == 0 || !last.isValid())
        return true;
    // Never longer than the wait itself, whatever the clock of the desk that failed said.
    const qint64 left = Clock::nowUtc().msecsTo(last.addSecs(wait));
    *seconds = left > 0 ? int(qMin<qint64>((left + 999) / 1000, wait)) : 0;
    return true;
}

bool failed(Engine &db, const QString &name, EngineError *error)
{
    // One statement, so that two desks failing at once both count.
    return db.execute(
        QStringLiteral("insert into 登录失败 (用户名, 次数, 最后失败) values (?, 1, ?) "
                       "on conflict (用户名) do update set 次数 = case when "
                       "登录失败.次数 < 10000 then 登录失败.次数 + 1 else 登录失败.次数 "
                       "end, 最后失败 = excluded.最后失败"),
        {name, AuditLog::now()}, nullptr, error);
}

bool forget(Engine &db, const QString &name, EngineError *error)
{
    return db.execute(QStringLiteral("delete from 登录失败 where 用户名=?"), {name}, nullptr,
                      error);
}

} // namespace LoginThrottle
