/*
 * Builds the statements that read repair requests from 报修, turns their rows into Repair values and
 * holds the rules for moving between states. A Filter goes through selecting(), which gathers the
 * SQL and its values side by side; select() leaves the sorting to the engine, while list() reads
 * by number and sorts in memory. Both orders have to agree, so a change to one belongs in the
 * other too. The database holds a state as the text of stateText(), and the SQL here repeats 待处理
 * and 处理中 as literals, so these change together.
 */
#include "data/dormitory/Repairs.h"

#include "data/store/DBCtrl.h"

#include <algorithm>
#include <vector>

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
    // Waiting leaves the switch for the return below. With no default label, a compiler can warn
    // when a new state is not handled here.
    case State::Waiting:
        break;
    }
    return QStringLiteral("待处理");
}

// Compares with stateText() so that both directions share one set of texts. The match is exact,
// and a new state must be added to this list as well to be found.
std::optional<State> stateNamed(const QString &text)
{
    for (const State state : {State::Waiting, State::InHand, State::Done, State::Cancelled}) {
        if (stateText(state) == text)
            return state;
    }
    return std::nullopt;
}

// Decided by the target state. Waiting to Done is refused, as a request has to be InHand first;
// nothing goes back to Waiting, nothing leaves Done or Cancelled, and no state moves to itself.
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
    // Fields are looked up by name because the snapshots differ: rows of list() come without 房间标识,
    // 费用 and the others that only entryFields adds.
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
    // A text that names no state is read as Waiting.
    r.state = stateNamed(cell(stateField).toString()).value_or(State::Waiting);
    r.finishedBy = cell(finishedByField).toString();
    r.finished = Registers::timeOf(cell(finishedField));
    // The cost is stored in whole fen: 1250 is 12.50 yuan.
    r.cost = Money::fen(cell(costField).toInt());
    r.clerk = cell(clerkField).toString();
    return r;
}

const QList<Column> &columns()
{
    // Each field named here must also be selected by listFields under the same name; the building
    // gets its name from the alias 楼栋.
    static const QList<Column> all = {
        {QStringLiteral("编号"), idField, Shown::AsStored, true},
        {QStringLiteral("楼栋"), buildingField, Shown::Building},
        {QStringLiteral("房间"), roomNoField, Shown::AsStored, true},
        {QStringLiteral("报修类别"), kindField},
        {QStringLiteral("报修内容"), descriptionField},
        {QStringLiteral("报修人"), reporterField},
        {QStringLiteral("报修时间"), reportedField, Shown::Time},
        {QStringLiteral("状态"), stateField},
    };
    return all;
}

QList<Column> shownColumns(const Recordset &rows)
{
    return Registers::shownColumns(columns(), rows);
}

namespace {

// What a list reads of each request, and what the entry's own read adds (its dialog's).
const QString listFields =
    QStringLiteral("b.报修编号, %1 as 楼栋, b.房间编号, b.报修类别, b.报修内容, b.报修人, "
                   "b.报修时间, b.状态")
        .arg(Registers::listBuilding);
// Built from listFields, so it must stay below it: constants of one source file are initialised
// from top to bottom.
const QString entryFields =
    listFields +
    QStringLiteral(", b.完成时间, b.床号, b.完成人, b.费用, b.房间标识, b.学号, b.登记人");

// The statement without its order.
Registers::Query selecting(const QString &fields, const Filter &filter)
{
    Registers::Query query;
    QString &sql = query.sql;
    // The left join keeps a request whose room has no row in 房间信息. The condition 1 = 1 lets each
    // part that follows start with "and", whichever of them are present.
    sql = QStringLiteral("select %1 from 报修 b left join 房间信息 r on r.房间标识 = b.房间标识%2 "
                         "where 1 = 1")
              .arg(fields, Registers::joinBuilding(QStringLiteral("r")));
    // Values are matched to the question marks by position, so each condition appends its value in
    // the same step as its text. State Done with kind 水电 adds two conditions and the values 已完成,
    // 水电, in that order.
    sql += Registers::inPlace(Registers::listBuilding, QStringLiteral("b.房间标识"),
                              filter.buildings, filter.room, &query.params);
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
    return query;
}

// Open ones first, each part by the time reported, then by number: the order of select(),
// applied to rows read by number. Requests are mostly entered in the order they are reported,
// so each part is most often in order already and costs one pass: a wide snapshot sorts much
// faster here than in the engine.
Recordset openFirstOldestFirst(const Recordset &rows)
{
    const int state = rows.fieldIndex(stateField);
    const int reported = rows.fieldIndex(reportedField);
    // Converted once, so that each row is compared by its bytes without building a QString for it.
    const QByteArray waiting = stateText(State::Waiting).toUtf8();
    const QByteArray inHand = stateText(State::InHand).toUtf8();
    const size_t count = size_t(rows.recordCount());
    std::vector<char> open(count);
    for (size_t row = 0; row < count; ++row) {
        const QByteArrayView now = rows.textBytes(int(row), state);
        open[row] = now == waiting || now == inHand;
    }
    std::vector<int> order;
    order.reserve(count);
    // Two passes over the rows, open ones and then the rest, append to the same list; `first`
    // marks where the current part begins, so that sorting it leaves the part before alone.
    for (const char part : {char(1), char(0)}) {
        const auto first = std::ptrdiff_t(order.size());
        bool sorted = true;
        QByteArrayView before;
        for (size_t row = 0; row < count; ++row) {
            if (open[row] != part)
                continue;
            const QByteArrayView at = rows.textBytes(int(row), reported);
            // `before` starts empty, and no text is less than that, so the first row passes. Equal
            // times count as in order. With 09:00, 11:00, 10:00 the third row clears the flag.
            sorted = sorted && !(at < before);
            before = at;
            order.push_back(int(row));
        }
        // The sort must be stable: rows arrive by number, and equal times have to stay that way.
        // Comparing bytes is enough because stored moments share one ISO form in UTC, where text
        // order is time order.
        if (!sorted)
            std::stable_sort(order.begin() + first, order.end(), [&](int a, int b) {
                return rows.textBytes(a, reported) < rows.textBytes(b, reported);
            });
    }
    return rows.reordered(order);
}

} // namespace

Registers::Query select(const Filter &filter)
{
    Registers::Query query = selecting(listFields, filter);
    // The whole order is in the SQL, as the caller runs this statement itself and
    // openFirstOldestFirst() is not applied to its rows.
    query.sql += QStringLiteral(" order by %1, b.报修时间, b.报修编号").arg(openFirst);
    return query;
}

Fallible<Rows<Repair>> list(const Filter &filter)
{
    Registers::Query query = selecting(listFields, filter);
    // Not the final order, but the one openFirstOldestFirst() relies on for requests reported at
    // the same time.
    query.sql += QStringLiteral(" order by b.报修编号");
    const Fallible<Recordset> rows = Registers::read(query);
    if (!rows)
        return rows.outcome;
    return Rows<Repair>(openFirstOldestFirst(*rows));
}

// Only the room is set, so finished and cancelled requests are listed too.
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
    // Needs no order, since the number picks out the request. A number without a request is a
    // success holding no value, apart from a read that failed.
    const Registers::Query query = selecting(entryFields, filter);
    return Registers::firstOf<Repair>(query);
}

} // namespace Repairs
