#include "data/schema/CarryOvers.h"

#include "data/base/Text.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace Schema {

bool openStaysForEveryStudent(Engine &db, EngineError *error)
{
    Recordset students;
    if (!db.execute(QStringLiteral("select s.学号, s.姓名, s.性别, s.班级, s.电话, s.房间编号, "
                                   "t.类型名称, s.日期 from 学生信息 s left join 房间信息 r on "
                                   "r.房间编号 = s.房间编号 left join 房间类型 t on t.类型编号 = "
                                   "r.房间类型 where not exists (select 1 from 住宿记录 o where "
                                   "o.学号 = s.学号 and o.迁出日期 is null)"),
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
