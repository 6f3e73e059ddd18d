#pragma once

#include <QString>

// How many students live in a room, as SQL: a student lives in the room that its row's
// 房间标识 names. The typed reads (Occupancy) and a server's own code count so.
namespace Occupancy {

// The number of students living in the room of the statement's row `room` (a correlated
// subquery on its 房间标识), the student of the given 学号 expression not counted.
inline QString countIn(const QString &room, const QString &leavingOut = QString())
{
    QString sql =
        QStringLiteral("(select count(*) from 学生信息 o where o.房间标识 = %1.房间标识").arg(room);
    if (!leavingOut.isEmpty())
        sql += QStringLiteral(" and o.学号 <> ") + leavingOut;
    return sql + QLatin1Char(')');
}

} // namespace Occupancy
