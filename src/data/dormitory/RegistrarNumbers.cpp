/*
 * Writes, reads and deletes the rows of 学生学籍号 through DBCtrl, and each function that runs
 * statements returns false as soon as one fails. Reads take their rows from the shared DBCtrl::Rs
 * right after their statement. The deletes by room and by type find their students through 学生信息,
 * so they must run while those students' rows still exist. No function here calls looksLikeOne, so
 * a caller that needs the check makes it first.
 */
#include "data/dormitory/RegistrarNumbers.h"

#include "data/store/DBCtrl.h"

namespace RegistrarNumbers {

bool looksLikeOne(const QString &text)
{
    if (text.size() < 10 || text.size() > 12)
        return false;
    for (const QChar c : text) {
        // Compared with ASCII 0 to 9, since QChar::isDigit would also accept digits of other
        // scripts, such as full-width ones.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool keep(qint16 stuNo, const QString &number)
{
    // One statement on both engines: a number kept before is replaced.
    return DBCtrl::ExecuteSQL(QStringLiteral("insert into 学生学籍号 (学号, 学籍号) values (%1, ?) "
                                             "on conflict (学号) do update set 学籍号 = "
                                             "excluded.学籍号")
                                  .arg(stuNo),
                              {number});
}

// A plain insert without a conflict clause, unlike keep(). When a later part fails, the earlier
// ones have already run, so undoing them is up to the caller's transaction. An empty list runs
// nothing and succeeds.
bool keepNew(const QList<QPair<qint16, QString>> &numbers)
{
    // 1200 numbers go as parts of 500, 500 and 200, with two values bound for each number.
    constexpr qsizetype perStatement = 500;
    for (qsizetype from = 0; from < numbers.size(); from += perStatement) {
        const QList<QPair<qint16, QString>> part = numbers.mid(from, perStatement);
        QList<Value> params, students;
        for (const auto &[stuNo, number] : part) {
            params << stuNo << number;
            students.append(stuNo);
        }
        // The loop only runs with at least one number left, so the repeat count is never negative:
        // three numbers give one pair and two repeats, for six values.
        if (!DBCtrl::ExecuteSQL(QStringLiteral("insert into 学生学籍号 (学号, 学籍号) values ") +
                                    QStringLiteral("(?, ?)") +
                                    QStringLiteral(", (?, ?)").repeated(part.size() - 1),
                                params))
            return false;
        // The stays they moved in with, opened before the numbers were kept, keep them too.
        if (!DBCtrl::ExecuteSQL(QStringLiteral("update 住宿记录 set 学籍号 = (select g.学籍号 from "
                                               "学生学籍号 g where g.学号 = 住宿记录.学号) where "
                                               "迁出日期 is null and 学号 in (%1)")
                                    .arg(DBCtrl::placesFor(students.size())),
                                students))
            return false;
    }
    return true;
}

bool forget(qint16 stuNo)
{
    return DBCtrl::ExecuteSQL(QStringLiteral("delete from 学生学籍号 where 学号=?"), {stuNo});
}

bool forgetRoom(RoomId room)
{
    return DBCtrl::ExecuteSQL(QStringLiteral("delete from 学生学籍号 where 学号 in (select 学号 "
                                             "from 学生信息 where 房间标识=?)"),
                              {room});
}

bool forgetType(qint16 typeId)
{
    // Asked of each kept number (most students have none), not of every student of the type.
    return DBCtrl::ExecuteSQL(
        QStringLiteral(
            "delete from 学生学籍号 where exists (select 1 from 学生信息 s join 房间信息 "
            "r on r.房间标识 = s.房间标识 where s.学号 = 学生学籍号.学号 and "
            "r.房间类型=?)"),
        {typeId});
}

bool anyKept(bool *any)
{
    // The inner limit stops at the first row instead of counting the table, and the outer count
    // gives a row, 0 or 1, even when the table is empty.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select count(*) from (select 1 from 学生学籍号 limit 1) "
                           "kept")))
        return false;
    *any = DBCtrl::Rs.field(0).toInt() > 0;
    return true;
}

bool all(QHash<qint16, QString> *numbers)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 学号, 学籍号 from 学生学籍号")))
        return false;
    // Cleared only once the read has succeeded, so a failure leaves the caller's map as it was.
    numbers->clear();
    // A reference to the shared result, not a copy: no other statement may run inside the loop.
    const Recordset &rows = DBCtrl::Rs;
    for (int r = 0; r < rows.recordCount(); ++r)
        numbers->insert(qint16(rows.value(r, 0).toInt()), rows.value(r, 1).toString());
    return true;
}

} // namespace RegistrarNumbers
