#include "data/dormitory/Repairs.h"

#include "data/store/DBCtrl.h"

namespace Repairs {

namespace {

using Registers::Column;
using Shown = Registers::Column::Shown;

// Open ones first (0), each part by the time it was reported.
const QString openFirst =
    QStringLiteral("case when b.状态 in ('待处理', '处理中') then 0 else 1 end");

} // namespace

QString stateText(State state)
{
    switch (state) {
    case State::InHand:
        return QStringLiteral("处理中");
    case State::Done:
        return QStringLiteral("已完成");
    case State::Cancelled:
        return QStringLiteral("已取消");
    case State::Waiting:
        break;
    }
    return QStringLiteral("待处理");
}

std::optional<State> stateNamed(const QString &text)
{
    for (const State state : {State::Waiting, State::InHand, State::Done, State::Cancelled}) {
        if (stateText(state) == text)
            return state;
    }
    return std::nullopt;
}

bool canMove(State from, State to)
{
    switch (to) {
    case State::InHand:
        return from == State::Waiting;
    case State::Done:
        return from == State::InHand;
    case State::Cancelled:
        return isOpen(from);
    case State::Waiting:
        break;
    }
    return false;
}

Repair Repair::read(const Recordset &rows, int row)
{
    const auto cell = [&](const QString &field) { return cellOf(rows, row, field); };
    Repair r;
    r.id = cell(idField).toInt();
    r.room = RoomId(cell(roomField).toInt());
    r.roomNo = qint16(cell(roomNoField).toInt());
    r.building = cell(buildingField).toString();
    r.bed = Registers::optionalNumber(cell(bedField));
    r.kind = cell(kindField).toString();
    r.description = cell(descriptionField).toString();
    r.reporter = cell(reporterField).toString();
    r.student = Registers::optionalNumber(cell(studentField));
    r.reported = Registers::timeOf(cell(reportedField));
    r.state = stateNamed(cell(stateField).toString()).value_or(State::Waiting);
    r.finishedBy = cell(finishedByField).toString();
    r.finished = Registers::timeOf(cell(finishedField));
    r.cost = Money::fen(cell(costField).toInt());
    r.clerk = cell(clerkField).toString();
    return r;
}

const QList<Column> &columns()
{
    static const QList<Column> all = {
        {QStringLiteral("编号"), idField, Shown::AsStored, true},
        {QStringLiteral("楼栋"), buildingField, Shown::Building},
        {QStringLiteral("房间"), roomNoField, Shown::AsStored, true},
        {QStringLiteral("床号"), bedField, Shown::AsStored, true},
        {QStringLiteral("报修类别"), kindField},
        {QStringLiteral("报修内容"), descriptionField},
        {QStringLiteral("报修人"), reporterField},
        {QStringLiteral("报修时间"), reportedField, Shown::Time},
        {QStringLiteral("状态"), stateField},
        {QStringLiteral("完成人"), finishedByField},
        {QStringLiteral("完成时间"), finishedField, Shown::Time},
        {QStringLiteral("费用"), costField, Shown::Money, true},
        {QStringLiteral("登记人"), clerkField},
    };
    return all;
}

QList<Column> shownColumns(const Recordset &rows)
{
    return Registers::shownColumns(columns(), rows);
}

Registers::Query select(const Filter &filter)
{
    Registers::Query query;
    QString &sql = query.sql;
    sql =
        QStringLiteral("select b.报修编号, b.房间标识, b.房间编号, %1 as 楼栋, b.床号, b.报修类别, "
                       "b.报修内容, b.报修人, b.学号, b.报修时间, b.状态, b.完成人, b.完成时间, "
                       "b.费用, b.登记人 from 报修 b left join 房间信息 r on r.房间标识 = "
                       "b.房间标识 where 1 = 1")
            .arg(Registers::buildingOf(QStringLiteral("r")));
    if (!filter.building.isEmpty()) {
        sql += QStringLiteral(" and %1 = ?").arg(Registers::buildingOf(QStringLiteral("r")));
        query.params.append(filter.building);
    }
    if (filter.room) {
        sql += QStringLiteral(" and b.房间标识 = ?");
        query.params.append(filter.room);
    }
    sql += Registers::momentIn(QStringLiteral("b.报修时间"), filter.period, &query.params);
    if (filter.state) {
        sql += QStringLiteral(" and b.状态 = ?");
        query.params.append(stateText(*filter.state));
    }
    if (filter.id) {
        sql += QStringLiteral(" and b.报修编号 = ?");
        query.params.append(Value::integer(filter.id));
    }
    if (filter.openOnly)
        sql += QStringLiteral(" and b.状态 in ('待处理', '处理中')");
    if (!filter.kind.isEmpty()) {
        sql += QStringLiteral(" and b.报修类别 = ?");
        query.params.append(filter.kind);
    }
    sql += QStringLiteral(" order by %1, b.报修时间, b.报修编号").arg(openFirst);
    return query;
}

Fallible<Rows<Repair>> list(const Filter &filter)
{
    const Registers::Query query = select(filter);
    if (!DBCtrl::ExecuteSQL(query.sql, query.params))
        return DBCtrl::failure();
    return Rows<Repair>(DBCtrl::Rs);
}

Fallible<Rows<Repair>> ofRoom(RoomId room)
{
    Filter filter;
    filter.room = room;
    return list(filter);
}

Fallible<std::optional<Repair>> withId(qint64 id)
{
    Filter filter;
    filter.id = id;
    const Fallible<Rows<Repair>> found = list(filter);
    if (!found)
        return found.outcome;
    return found->isEmpty() ? std::nullopt : std::optional(found->at(0));
}

} // namespace Repairs
