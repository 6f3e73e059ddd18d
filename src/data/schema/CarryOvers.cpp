#include "data/schema/CarryOvers.h"

#include "data/base/RoomNames.h"
#include "data/base/Text.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Schema {

bool openStaysForEveryStudent(Engine &db, EngineError *error)
{
    Recordset students;
    // The type by the room's number, read once for each student also where rooms of several
    // buildings share the number (a new dormitory's).
    if (!db.execute(QStringLiteral("select s.学号, s.姓名, s.性别, s.班级, s.电话, s.房间编号, "
                                   "(select min(t.类型名称) from 房间信息 r join 房间类型 t on "
                                   "t.类型编号 = r.房间类型 where r.房间编号 = s.房间编号), s.日期 "
                                   "from 学生信息 s where not exists (select 1 from 住宿记录 o "
                                   "where o.学号 = s.学号 and o.迁出日期 is null)"),
                    {}, &students, error))
        return false;
    // Numbered as they began: those of unknown start first, then by date and number.
    struct Opened
    {
        QString start;
        qint64 studentNo;
        int row;
    };
    std::vector<Opened> order;
    order.reserve(size_t(students.recordCount()));
    for (int row = 0; row < students.recordCount(); ++row) {
        const QDate start = readDate(students.value(row, 7).toString());
        order.push_back({start.isValid() ? isoDateText(start) : QString(),
                         students.value(row, 0).toInt(), row});
    }
    std::sort(order.begin(), order.end(), [](const Opened &a, const Opened &b) {
        return a.start != b.start ? a.start < b.start : a.studentNo < b.studentNo;
    });
    // Many rows a statement: a server answers each statement over the network.
    constexpr size_t perStatement = 200;
    const QString columns = QStringLiteral("insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, "
                                           "房间编号, 类型名称, 入住日期) values ");
    for (size_t first = 0; first < order.size(); first += perStatement) {
        const size_t last = std::min(order.size(), first + perStatement);
        QStringList rows;
        QList<Value> values;
        for (size_t i = first; i < last; ++i) {
            rows.append(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int column = 0; column < 7; ++column)
                values.append(students.value(order[i].row, column));
            values.append(order[i].start.isEmpty() ? Value() : Value(order[i].start));
        }
        if (!db.execute(columns + rows.join(QStringLiteral(", ")), values, nullptr, error))
            return false;
    }
    return true;
}

bool carryOverAccounts(Engine &db, EngineError *error)
{
    // "Later" as the login reads them: in the table's own order.
    const QString later =
        QStringLiteral("exists (select 1 from \"Users\" f where f.\"Name\" = \"Users\".\"Name\" "
                       "and f.%1 < \"Users\".%1)")
            .arg(db.rowLocator());
    return db.execute(QStringLiteral("insert into 重名用户 (\"Name\", \"Password\") select "
                                     "\"Name\", \"Password\" from \"Users\" where %1 order by %2")
                          .arg(later, db.rowLocator()),
                      {}, nullptr, error) &&
           db.execute(QStringLiteral("delete from \"Users\" where ") + later, {}, nullptr, error) &&
           db.execute(QStringLiteral("insert into 用户角色 (用户名, 角色) select \"Name\", ? from "
                                     "\"Users\""),
                      {QStringLiteral("管理员")}, nullptr, error);
}

bool giveBeds(Engine &db, EngineError *error)
{
    // One statement (SQLite's and PostgreSQL's update ... from): the new beds come after every
    // bed taken, so that no row meets another's bed on the way.
    return db.execute(
        QStringLiteral(
            "update 学生信息 set 床位 = b.床位 from (select s.学号 as 学号, coalesce((select "
            "max(u.床位) from 学生信息 u where u.房间标识 = s.房间标识), 0) + row_number() over "
            "(partition by s.房间标识 order by case when d.入住日期 is null then 1 else 0 end, "
            "d.入住日期, s.学号) as 床位 from 学生信息 s left join (select o.学号 as 学号, "
            "min(o.入住日期) as 入住日期 from 住宿记录 o where o.迁出日期 is null group by o.学号) "
            "d on d.学号 = s.学号 where s.房间标识 is not null and s.床位 is null) b where "
            "学生信息.学号 = b.学号"),
        {}, nullptr, error);
}

bool carryOverBuildings(Engine &db, EngineError *error)
{
    // On a server the floors and beds are written under the code of the version before (whose
    // log tells none of them), a stay's dates as they were written; then the server takes the
    // code that keeps the buildings and beds.
    const bool server = db.dialect() == Engine::Dialect::Postgres;
    return (!server || ServerCode::dropDateChecks(db, error)) &&
           db.execute(QStringLiteral("update 房间信息 set 楼层 = ") +
                          floorOfNumberSql(QStringLiteral("房间编号")),
                      {}, nullptr, error) &&
           giveBeds(db, error) &&
           db.execute(QStringLiteral("update 住宿记录 set 床位 = (select s.床位 from 学生信息 s "
                                     "where s.学号 = 住宿记录.学号 and s.房间标识 = "
                                     "住宿记录.房间标识) where 迁出日期 is null"),
                      {}, nullptr, error) &&
           (!server || ServerCode::install(db, buildingsVersion, error));
}

bool linkStaysOfResidences(Engine &db, EngineError *error)
{
    Recordset stays;
    if (!db.execute(QStringLiteral("select 记录编号, 学号, 入住日期, 迁出日期, 结束方式 from "
                                   "住宿记录 order by 学号, 记录编号"),
                    {}, &stays, error))
        return false;
    // The text a change of room ends a stay with (Stays::endText).
    const QString changedRoom = QStringLiteral("调换房间");
    QList<QPair<qint64, qint64>> linked; // a stay, its residence
    qint64 residence = 0;
    for (int row = 0; row < stays.recordCount(); ++row) {
        const qint64 stay = stays.value(row, 0).toInt();
        const bool continues = row > 0 && stays.value(row - 1, 1) == stays.value(row, 1) &&
                               stays.value(row - 1, 4).toString() == changedRoom &&
                               !stays.value(row, 2).isNull() &&
                               stays.value(row - 1, 3) == stays.value(row, 2);
        if (!continues) {
            residence = stay;
            continue;
        }
        linked.append({stay, residence});
    }
    constexpr qsizetype perStatement = 200;
    for (qsizetype first = 0; first < linked.size(); first += perStatement) {
        QStringList cases, keys;
        for (const auto &[stay, of] : linked.mid(first, perStatement)) {
            cases.append(QStringLiteral("when %1 then %2").arg(stay).arg(of));
            keys.append(QString::number(stay));
        }
        if (!db.execute(QStringLiteral("update 住宿记录 set 住宿编号 = case 记录编号 %1 end where "
                                       "记录编号 in (%2)")
                            .arg(cases.join(QLatin1Char(' ')), keys.join(QLatin1Char(','))),
                        {}, nullptr, error))
            return false;
    }
    return true;
}

} // namespace Schema
