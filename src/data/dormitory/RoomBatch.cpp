#include "data/dormitory/RoomBatch.h"

#include "data/dormitory/RecordOperations.h"
#include "data/store/DBCtrl.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>

namespace RoomBatch {

namespace {
using DBCtrl::Rs;
} // namespace

Fallible<QList<Range>> readRanges(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,,、;;\\s]+"));
    static const QRegularExpression range(QStringLiteral("^(\\d+)(?:\\s*[-~~—–]\\s*(\\d+))?$"));
    QList<Range> ranges;
    // A dash with spaces around it belongs to its range.
    QString joined = text.trimmed();
    joined.replace(QRegularExpression(QStringLiteral("\\s*([-~~—–])\\s*")), QStringLiteral("\\1"));
    for (const QString &part : joined.split(separators, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = range.match(part);
        if (!match.hasMatch())
            return Outcome::of(Outcome::Kind::Refused,
                               QStringLiteral("[%1]不是房间编号的范围(例如 101-130)").arg(part));
        bool fromOk = false, toOk = true;
        const qint64 from = match.captured(1).toLongLong(&fromOk);
        const qint64 to = match.captured(2).isEmpty() ? from : match.captured(2).toLongLong(&toOk);
        const qint64 most = std::numeric_limits<int>::max();
        if (!fromOk || !toOk || from > most || to > most)
            return Outcome::of(Outcome::Kind::Refused,
                               QStringLiteral("[%1]中的房间编号太大").arg(part));
        if (from > to)
            return Outcome::of(Outcome::Kind::Refused,
                               QStringLiteral("范围[%1]的起始编号大于结束编号").arg(part));
        ranges.append({int(from), int(to)});
    }
    if (ranges.isEmpty())
        return Outcome::of(Outcome::Kind::Refused, QStringLiteral("请输入房间编号的范围(例如 "
                                                                  "101-130, 201-230)"));
    return ranges;
}

Fallible<Plan> preview(const Request &request)
{
    Plan plan;
    qint64 count = 0;
    for (const Range &r : request.ranges)
        count += qint64(r.to) - r.from + 1;
    if (count == 0)
        plan.requestProblem = QStringLiteral("没有要添加的房间");
    else if (count > mostRooms)
        plan.requestProblem =
            QStringLiteral("一次最多添加 %1 个房间(这些范围有 %2 个)").arg(mostRooms).arg(count);
    if (request.sex != QStringLiteral("男") && request.sex != QStringLiteral("女"))
        plan.requestProblem = QStringLiteral("使用性别必须是男或女");
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型 where 类型编号=?"),
                            {request.type}))
        return DBCtrl::failure();
    if (Rs.field(0).toInt() == 0)
        plan.requestProblem = QStringLiteral("没有这种房间类型");
    if (!plan.requestProblem.isEmpty())
        return plan;
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息")))
        return DBCtrl::failure();
    QSet<int> taken;
    for (int r = 0; r < Rs.recordCount(); ++r)
        taken.insert(int(Rs.value(r, 0).toInt()));
    QSet<int> seen;
    for (const Range &r : request.ranges) {
        for (int number = r.from; number <= r.to; ++number) {
            Entry entry{number, QString()};
            if (number > std::numeric_limits<qint16>::max())
                entry.problem = QStringLiteral("房间编号必须是-32768到32767之间的整数");
            else if (taken.contains(number))
                entry.problem = QStringLiteral("房间编号已存在");
            else if (seen.contains(number))
                entry.problem = QStringLiteral("房间编号重复");
            seen.insert(number);
            if (!entry.problem.isEmpty())
                ++plan.problems;
            plan.rooms.append(entry);
        }
    }
    return plan;
}

Fallible<int> add(const Request &request)
{
    int added = 0;
    Outcome outcome = DBCtrl::inOneTransaction([&] {
        added = 0;
        const Fallible<Plan> plan = preview(request);
        if (!plan)
            return plan.outcome;
        if (!plan->requestProblem.isEmpty())
            return Outcome::of(Outcome::Kind::Refused, plan->requestProblem);
        for (const Entry &entry : plan->rooms) {
            if (!entry.problem.isEmpty())
                return Outcome::of(
                    Outcome::Kind::Refused,
                    QStringLiteral("房间[%1]:%2").arg(entry.number).arg(entry.problem));
        }
        for (const Entry &entry : plan->rooms) {
            const Outcome one =
                DBCtrl::AddRoomInfo(qint16(entry.number), request.type, request.sex, request.open);
            if (one.is(Outcome::Kind::Taken))
                return Outcome::of(Outcome::Kind::Refused,
                                   QStringLiteral("房间[%1]:房间编号已存在").arg(entry.number));
            if (!one)
                return one;
            ++added;
        }
        return Outcome::done();
    });
    return {std::move(outcome), outcome ? added : 0};
}

} // namespace RoomBatch
