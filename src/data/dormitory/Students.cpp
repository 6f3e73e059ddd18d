#include "data/dormitory/Students.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/Rooms.h"
#include "data/store/DBCtrl.h"

namespace Students {

namespace {

using DBCtrl::Rs;

const QString ownColumns = QStringLiteral(
    "s.学号, s.姓名, s.性别, s.年龄, s.电话, s.班级, s.日期, s.房间编号, s.房间标识, s.床位");
// Each student with the building of the room (r), joined once for the whole read: a
// subquery of each row would open and close its cursors row after row.
const QString columns = ownColumns + QStringLiteral(", bd.楼栋名称 as 楼栋");
const QString withRooms = QStringLiteral(
    " from 学生信息 s left join 房间信息 r on r.房间标识 = s.房间标识 left join 楼栋 bd "
    "on bd.楼栋标识 = r.楼栋标识");

// What a list of students need not join because nobody has it: no registrar's number kept, no
// building made (so no room is in one), no account with a balance. One statement for the three,
// a round trip on a server.
struct Kept
{
    bool registrar = false;
    bool buildings = false;
    bool balances = false;
};
bool kept(Kept *kept)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral(
            "select (select count(*) from (select 1 from 学生学籍号 limit 1) g), (select count(*) "
            "from (select 1 from 楼栋 limit 1) b), (select count(*) from (select 1 from 住宿费余额 "
            "limit 1) f)")))
        return false;
    kept->registrar = Rs.value(0, 0).toInt() > 0;
    kept->buildings = Rs.value(0, 1).toInt() > 0;
    kept->balances = Rs.value(0, 2).toInt() > 0;
    return true;
}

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
    const Value bed = cellOf(rows, row, bedColumn);
    if (!bed.isNull())
        s.bed = qint16(bed.toInt());
    s.buildingName = cellOf(rows, row, buildingColumn).toString();
    const Value balance = cellOf(rows, row, balanceColumn);
    if (!balance.isNull())
        s.balance = Money::fen(balance.toInt());
    return s;
}

QString Student::roomName() const
{
    return ::roomName(buildingName, roomNo);
}

Fallible<Rows<Student>> living(const Filter &filter)
{
    // Each with the registrar's number, where the student has one; while none has, without.
    // The building and the balance likewise: while nobody has one, the list has no such column.
    Kept any;
    if (!kept(&any))
        return DBCtrl::failure();
    // The rooms are joined where a filter asks for their type or building.
    const bool rooms = any.buildings || !filter.typeName.isEmpty() || !filter.buildings.isEmpty();
    const bool balances = filter.withBalances && any.balances;
    QString sql = QStringLiteral("select ") + ownColumns;
    if (any.buildings)
        sql += QStringLiteral(", bd.楼栋名称 as 楼栋");
    if (any.registrar)
        sql += QStringLiteral(", g.学籍号");
    if (balances)
        sql += QStringLiteral(", b.余额");
    sql += rooms ? withRooms : QStringLiteral(" from 学生信息 s");
    if (any.registrar)
        sql += QStringLiteral(" left join 学生学籍号 g on g.学号 = s.学号");
    // Kept by 学号 for the living students: one look-up a row by the list's own key.
    if (balances)
        sql += QStringLiteral(" left join 住宿费余额 b on b.学号 = s.学号");
    QList<Value> params;
    if (!filter.typeName.isEmpty()) {
        sql += QStringLiteral(" join 房间类型 t on t.类型编号 = r.房间类型 and t.类型名称 = ?");
        params.append(filter.typeName);
    }
    sql += QStringLiteral(" where 1 = 1");
    if (filter.room) {
        sql += QStringLiteral(" and s.房间标识 = ?");
        params.append(filter.room);
    }
    if (filter.notIn) {
        sql += QStringLiteral(" and coalesce(s.房间标识, 0) <> ?");
        params.append(filter.notIn);
    }
    // A student of a room not known is in no building of the register.
    if (!filter.buildings.isEmpty())
        sql += QStringLiteral(" and r.房间标识 is not null and %1")
                   .arg(Rooms::inBuildings(QStringLiteral("r"), filter.buildings, &params));
    // Listed by student number, as a file keeps them: a server keeps its rows in no order.
    if (!DBCtrl::ExecuteSQL(sql + QStringLiteral(" order by s.学号"), params))
        return DBCtrl::failure();
    return Rows<Student>(Rs);
}

Fallible<std::optional<Student>> withNumber(qint16 number)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select ") + columns +
                QStringLiteral(", (select g.学籍号 from 学生学籍号 g where g.学号 = "
                               "s.学号) as 学籍号") +
                withRooms + QStringLiteral(" where s.学号 = ?"),
            {number}))
        return DBCtrl::failure();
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
    return DBCtrl::LowestFreeNumber(everUsed, numberColumn, 1);
}

} // namespace Students
