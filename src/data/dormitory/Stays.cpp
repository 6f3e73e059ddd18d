#include "data/dormitory/Stays.h"

#include "data/base/Clock.h"
#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace Stays {

namespace {

std::vector<End> &endings()
{
    static std::vector<End> living;
    return living;
}

bool kept = true;
// Set while a type's rooms go, their stays closed already.
bool typeClosed = false;

End reason(End own)
{
    return endings().empty() ? own : endings().front();
}

QString today()
{
    return isoText(Clock::today());
}

Value recorder()
{
    const QString user = Session::user();
    return user.isEmpty() ? Value() : Value(user);
}

// The statements bind their numbers, so that each keeps one text, prepared once a connection.

// SQL: the name of the building of the room a row of the alias names by its identity; Null for
// none.
QString buildingOfRoom(const QString &row)
{
    return QStringLiteral(
               "(select b.楼栋名称 from 房间信息 r join 楼栋 b on b.楼栋标识 = r.楼栋标识 "
               "where r.房间标识 = %1.房间标识)")
        .arg(row);
}

// A stay opened from the student's row as it is now, with the start and its recorder bound
// first, then what the residence binds. The room's type by its name: the room may be gone when
// the stay is read. A stay of its own residence (a move-in) names none. The students are those
// of 学生信息, or of the rows a statement's data-modifying part returned.
QString openFromStudents(const QString &where, const QString &start = QStringLiteral("?"),
                         const QString &residence = QStringLiteral("null"),
                         const QString &students = QStringLiteral("学生信息"))
{
    return QStringLiteral(
               "insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, 房间编号, 房间标识, 类型名称, "
               "入住日期, 入住登记人, 学籍号, 住宿编号, 楼栋名称, 床位) select s.学号, s.姓名, "
               "s.性别, s.班级, s.电话, s.房间编号, s.房间标识, (select t.类型名称 from 房间信息 r "
               "join 房间类型 t on t.类型编号 = r.房间类型 where r.房间标识 = s.房间标识), %1, ?, "
               "(select g.学籍号 from 学生学籍号 g where g.学号 = s.学号), %2, %3, s.床位 from "
               "%4 s where ")
               .arg(start, residence, buildingOfRoom(QStringLiteral("s")), students) +
           where;
}

// The balance of a student's residence goes with the student: a later student of the number
// starts a residence, and an account, of their own.
const QString balanceGone = QStringLiteral("delete from 住宿费余额 where 学号 ");

// A stay lasts while it has no move-out date. Asked as coalesce(), which no index answers:
// the student's or the room's index finds the few stays, not that of every stay that lasts.
const QString noOpenStay =
    QStringLiteral(" and not exists (select 1 from 住宿记录 o where o.学号 = s.学号 and "
                   "coalesce(o.迁出日期, '') = '')");

const QString closeOpen =
    QStringLiteral("update 住宿记录 set 迁出日期 = ?, 结束方式 = ?, 迁出登记人 "
                   "= ? where coalesce(迁出日期, '') = '' and ");

bool written(bool ok)
{
    if (ok)
        DBCtrl::noteChange({DBCtrl::Table::Stays, {}});
    return ok;
}

} // namespace

QString endText(End end)
{
    switch (end) {
    case End::MovedOut:
        return QStringLiteral("迁出");
    case End::ChangedRoom:
        return QStringLiteral("调换房间");
    case End::RoomDeleted:
        return QStringLiteral("删除房间");
    case End::TypeDeleted:
        return QStringLiteral("删除类型");
    case End::BatchMoveOut:
        break;
    }
    return QStringLiteral("批量迁出");
}

Ending::Ending(End end)
{
    endings().push_back(end);
}

Ending::~Ending()
{
    endings().pop_back();
}

void setKept(bool on)
{
    kept = on;
}

namespace {

// Opens the stays of the new students the condition picks, from the move-in date given (today
// when it cannot be read).
// A stay's start and its recorder, as bound first.
QList<Value> opening(const QString &inDate)
{
    const QDate given = readDate(inDate);
    return {given.isValid() ? isoText(given) : today(), recorder()};
}

// Each begins a residence of their own: a balance another student of the number left (one a
// desk wrote while another moved that student out) is none of theirs.
bool openFrom(const QString &inDate, const QString &students, const QList<Value> &bound)
{
    if (!kept)
        return true;
    return written(DBCtrl::ExecuteSQL(openFromStudents(QStringLiteral("s.学号 ") + students +
                                                       QStringLiteral(" order by s.学号")),
                                      opening(inDate) + bound) &&
                   DBCtrl::ExecuteSQL(balanceGone + students, bound));
}

} // namespace

bool keeping()
{
    return kept;
}

QString movedInWith(const QString &insertReturning)
{
    return QStringLiteral("with added as (%1), gone as (%2in (select 学号 from added)) ")
               .arg(insertReturning, balanceGone) +
           openFromStudents(QStringLiteral("true"), QStringLiteral("?"), QStringLiteral("null"),
                            QStringLiteral("added")) +
           QStringLiteral(" returning 学号");
}

QList<Value> movedInValues(const QString &inDate)
{
    return opening(inDate);
}

bool movedIn(qint16 studentNo, const QString &inDate)
{
    return openFrom(inDate, QStringLiteral("= ?"), {Value(studentNo)});
}

bool movedIn(const QList<Value> &studentNumbers, const QString &inDate)
{
    return openFrom(inDate, QStringLiteral("in (%1)").arg(DBCtrl::placesFor(studentNumbers.size())),
                    studentNumbers);
}

bool edited(qint16 studentNo)
{
    if (!kept)
        return true;
    const Value no(studentNo);
    return written(
        DBCtrl::ExecuteSQL(closeOpen + QStringLiteral("学号 = ? and coalesce(房间标识, 0) <> "
                                                      "coalesce((select 房间标识 from 学生信息 "
                                                      "where 学号 = ?), 0)"),
                           {today(), endText(reason(End::ChangedRoom)), recorder(), no, no}) &&
        // The next stay begins today where one ended today, in the residence of the stay the
        // change ended; a student whom the history did not know (written behind the program's
        // back) lives in a stay of unknown start.
        DBCtrl::ExecuteSQL(
            openFromStudents(
                QStringLiteral("s.学号 = ?") + noOpenStay,
                QStringLiteral("case when exists (select 1 from 住宿记录 "
                               "c where c.学号 = s.学号 and c.迁出日期 "
                               "= ?) then ? end"),
                QStringLiteral("(select coalesce(c.住宿编号, c.记录编号) from 住宿记录 "
                               "c where c.学号 = s.学号 and c.迁出日期 = ? and "
                               "c.结束方式 = ? order by c.记录编号 desc limit 1)")),
            {today(), today(), recorder(), today(), endText(reason(End::ChangedRoom)), no}) &&
        // A move within the room (another bed) is the same stay, in the bed it has now.
        DBCtrl::ExecuteSQL(
            QStringLiteral("update 住宿记录 set (姓名, 性别, 班级, 电话, 床位) = "
                           "(select 姓名, 性别, 班级, 电话, 床位 from 学生信息 where "
                           "学号 = ?) where 学号 = ? and coalesce(迁出日期, '') = '' "
                           "and exists (select 1 from 学生信息 where 学号 = ?)"),
            {no, no, no}));
}

namespace {

// Closes today the stays of the students living in the rooms that `inRooms` names (a condition
// on a room's identity with one bound value: "= ?"), and those left in these rooms whose
// students are gone already; first a stay of unknown start for any of those students whom the
// history does not know (written behind the program's back). Each is found by its own index.
bool closeRooms(const QString &inRooms, const Value &key, End own)
{
    const QList<Value> closing{today(), endText(reason(own)), recorder(), key};
    return written(
        // Nobody recorded the move-in of such a stay.
        DBCtrl::ExecuteSQL(openFromStudents(QStringLiteral("s.房间标识 ") + inRooms + noOpenStay),
                           {Value(), Value(), key}) &&
        DBCtrl::ExecuteSQL(closeOpen + QStringLiteral("房间标识 ") + inRooms, closing) &&
        DBCtrl::ExecuteSQL(closeOpen + QStringLiteral("学号 in (select 学号 from 学生信息 where "
                                                      "房间标识 %1)")
                                           .arg(inRooms),
                           closing) &&
        DBCtrl::ExecuteSQL(
            balanceGone +
                QStringLiteral("in (select 学号 from 学生信息 where 房间标识 %1)").arg(inRooms),
            {key}));
}

} // namespace

bool leavingRoom(RoomId room)
{
    if (!kept || typeClosed)
        return true;
    return closeRooms(QStringLiteral("= ?"), room, End::MovedOut);
}

bool leaving(qint16 studentNo)
{
    if (!kept)
        return true;
    const Value no(studentNo);
    return written(DBCtrl::ExecuteSQL(openFromStudents(QStringLiteral("s.学号 = ?") + noOpenStay),
                                      {Value(), Value(), no}) &&
                   DBCtrl::ExecuteSQL(closeOpen + QStringLiteral("学号 = ?"),
                                      {today(), endText(reason(End::MovedOut)), recorder(), no}) &&
                   DBCtrl::ExecuteSQL(balanceGone + QStringLiteral("= ?"), {no}));
}

bool roomsRenamed(const QString &inRooms, const QList<Value> &params)
{
    if (!kept)
        return true;
    return written(DBCtrl::ExecuteSQL(QStringLiteral("update 住宿记录 set 楼栋名称 = ") +
                                          buildingOfRoom(QStringLiteral("住宿记录")) +
                                          QStringLiteral(" where coalesce(迁出日期, '') = '' and "
                                                         "房间标识 ") +
                                          inRooms,
                                      params));
}

LeavingType::LeavingType(qint16 typeId) : m_ok(true)
{
    if (!kept)
        return;
    m_ok = closeRooms(QStringLiteral("in (select 房间标识 from 房间信息 where 房间类型 = ?)"),
                      Value(typeId), End::RoomDeleted);
    typeClosed = m_ok;
}

LeavingType::~LeavingType()
{
    typeClosed = false;
}

QString shownDate(const QString &iso)
{
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    return date.isValid() ? shortDateText(date) : iso;
}

} // namespace Stays
