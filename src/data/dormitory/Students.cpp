/*
 * Reads the living students out of 学生信息, as a filtered list or one by number, and tells which
 * student numbers have been used. Both reads share one column list and one reader,
 * Student::read(), which finds cells by column name, so that a list may add columns of its own.
 * The statements run through the data store's shared result set, and nothing here writes.
 */
#include "data/dormitory/Students.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/dormitory/Rooms.h"
#include "data/store/DBCtrl.h"

namespace Students {

namespace {

using DBCtrl::Rs;

// The caller has to name 学生信息 `s`. The building comes from a subquery rather than a join, so a
// student without a known room or building keeps their row, with Null as 楼栋.
const QString columns = QStringLiteral(
    "s.学号, s.姓名, s.性别, s.年龄, s.电话, s.班级, s.日期, s.房间编号, s.房间标识, s.床位, "
    "(select b.楼栋名称 from 房间信息 r join 楼栋 b on b.楼栋标识 = r.楼栋标识 where r.房间标识 = "
    "s.房间标识) as 楼栋");

// Stands after "from" as a table of its own, named 用过的学号. The union gives a number once, even for
// a student who lives here and has several stays.
const QString everUsed =
    QStringLiteral("(select 学号 from 学生信息 union select 学号 from 住宿记录) 用过的学号");

} // namespace

Student Student::read(const Recordset &rows, int row)
{
    Student s;
    s.number = qint16(cellOf(rows, row, numberColumn).toInt());
    s.name = cellOf(rows, row, nameColumn).toString();
    s.sex = cellOf(rows, row, sexColumn).toString();
    s.age = qint16(cellOf(rows, row, ageColumn).toInt());
    s.phone = cellOf(rows, row, phoneColumn).toString();
    s.className = cellOf(rows, row, classColumn).toString();
    s.inDate = cellOf(rows, row, inDateColumn).toString();
    s.roomNo = qint16(cellOf(rows, row, roomNoColumn).toInt());
    s.room = RoomId(cellOf(rows, row, roomColumn).toInt());
    s.registrar = cellOf(rows, row, registrarColumn).toString();
    // Null is kept apart from a number: no bed is an empty optional, not bed 0.
    const Value bed = cellOf(rows, row, bedColumn);
    if (!bed.isNull())
        s.bed = qint16(bed.toInt());
    s.buildingName = cellOf(rows, row, buildingColumn).toString();
    // No account leaves the balance empty, which differs from an account that owes 0 fen.
    const Value balance = cellOf(rows, row, balanceColumn);
    if (!balance.isNull())
        s.balance = Money::fen(balance.toInt());
    return s;
}

QString Student::roomName() const
{
    // The leading :: reaches the free function; without it the name would find this method, which
    // takes no arguments.
    return ::roomName(buildingName, roomNo);
}

Fallible<Rows<Student>> living(const Filter &filter)
{
    // Each with the registrar's number, where the student has one; while none has, without.
    bool any = false;
    // Asked before the list's own statement, because both go through the shared result set.
    if (!RegistrarNumbers::anyKept(&any))
        return DBCtrl::failure();
    QString sql = QStringLiteral("select ") + columns;
    if (any)
        sql += QStringLiteral(", g.学籍号");
    if (filter.withBalances)
        sql += QStringLiteral(", b.余额");
    sql += QStringLiteral(" from 学生信息 s");
    if (any)
        sql += QStringLiteral(" left join 学生学籍号 g on g.学号 = s.学号");
    // Kept by 学号 for the living students: one look-up a row by the list's own key.
    if (filter.withBalances)
        sql += QStringLiteral(" left join 住宿费余额 b on b.学号 = s.学号");
    // Values are bound by position, so each is appended at the moment its "?" joins the text. With
    // a type name and a room, the name comes first, since the join stands before the conditions.
    QList<Value> params;
    if (!filter.typeName.isEmpty()) {
        sql += QStringLiteral(" join 房间信息 r on r.房间标识 = s.房间标识 join 房间类型 t on "
                              "t.类型编号 = r.房间类型 and t.类型名称 = ?");
        params.append(filter.typeName);
    }
    // True for every row; it lets each filter below begin with "and", whichever of them are set.
    sql += QStringLiteral(" where 1 = 1");
    if (filter.room) {
        sql += QStringLiteral(" and s.房间标识 = ?");
        params.append(filter.room);
    }
    if (filter.notIn) {
        // Without coalesce, a student whose room is Null would compare as unknown and drop out; as
        // 0 they count as being outside the given room.
        sql += QStringLiteral(" and coalesce(s.房间标识, 0) <> ?");
        params.append(filter.notIn);
    }
    // A student of a room not known is in no building of the register.
    if (!filter.buildings.isEmpty())
        sql += QStringLiteral(" and exists (select 1 from 房间信息 r where r.房间标识 = s.房间标识 "
                              "and %1)")
                   .arg(Rooms::inBuildings(QStringLiteral("r"), filter.buildings, &params));
    // Listed by student number, as a file keeps them: a server keeps its rows in no order.
    if (!DBCtrl::ExecuteSQL(sql + QStringLiteral(" order by s.学号"), params))
        return DBCtrl::failure();
    return Rows<Student>(Rs);
}

Fallible<std::optional<Student>> withNumber(qint16 number)
{
    // The registrar's number is a subquery here, so the column is there even when Null, and
    // anyKept() need not be asked.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select ") + columns +
                QStringLiteral(", (select g.学籍号 from 学生学籍号 g where g.学号 = "
                               "s.学号) as 学籍号 from 学生信息 s where s.学号 = ?"),
            {number}))
        return DBCtrl::failure();
    // No such student is a successful answer holding an empty optional; failure is kept for a
    // statement that did not run.
    if (Rs.recordCount() == 0)
        return std::optional<Student>();
    return std::optional(Student::read(Rs, 0));
}

Fallible<QSet<qint16>> numbersEverUsed()
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 学号 from ") + everUsed))
        return DBCtrl::failure();
    QSet<qint16> numbers;
    numbers.reserve(Rs.recordCount());
    for (int r = 0; r < Rs.recordCount(); ++r)
        numbers.insert(qint16(Rs.value(r, 0).toInt()));
    return numbers;
}

Fallible<qint64> lowestUnusedNumber()
{
    // The result is a qint64 because 32768, the answer when all numbers are used, does not fit the
    // qint16 of a 学号. Callers have to check for it before narrowing.
    return DBCtrl::LowestFreeNumber(everUsed, numberColumn, 1);
}

} // namespace Students
