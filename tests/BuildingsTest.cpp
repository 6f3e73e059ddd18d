// The buildings' register and rooms in buildings: a name once, bad input refused with a clear
// message and nothing written, a building that holds rooms kept, an administrator's to delete;
// a room's number once in its building; rooms put into a building; the reads by building and
// floor. On each engine, and through a desk's role on a server that keeps the rights.

#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/RightsServer.h"
#include "support/TestDatabase.h"

#include "data/base/Session.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/OccupancyReport.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/Rooms.h"
#include "data/dormitory/Students.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"

#include <gtest/gtest.h>

using namespace DBCtrl;

namespace {

// Adds nothing to EngineTest but a name of its own, under which the TEST_P cases below are run
// once for each engine.
class BuildingRegister : public EngineTest
{
};

// Null columns are read as '-', so a note that was never given looks different from one stored as
// empty text. Rows come back joined by '|': 2号楼, for women and with no note, reads "2|2号楼|女|-".
const QString buildings = QStringLiteral(
    "select 楼栋标识, 楼栋名称, coalesce(楼栋性别, '-'), coalesce(备注, '-') from 楼栋 "
    "order by 楼栋标识");
// 0 stands for no building or no floor. The whole table is read, so comparing it before and after
// a call shows a change to any room's number, building or floor.
const QString rooms = QStringLiteral("select 房间标识, 房间编号, coalesce(楼栋标识, 0), "
                                     "coalesce(楼层, 0) from 房间信息 order by 房间标识");
// Read in the order written. An addition has no old value and a deletion no new one, and both show
// as '-'; a value logged as empty text stays empty.
const QString entries = QStringLiteral("select 操作, 对象, 记录, coalesce(原值, '-'), "
                                       "coalesce(新值, '-') from 操作记录 order by 编号");

} // namespace

RUN_ON_EACH_ENGINE(BuildingRegister);

// One building goes through its whole life here, so the register must end exactly as seeded while
// the log keeps all three steps.
TEST_P(BuildingRegister, ABuildingIsAddedChangedAndDeletedEachChangeLogged)
{
    TestDatabase db(buildingsSeed());
    NoticeRecorder notices;
    // The spaces around the name are deliberate: the lookup that follows and the log entry both
    // expect plain "4号楼", so the name must be trimmed before it is stored.
    ASSERT_TRUE(
        AddBuilding(QStringLiteral("  4号楼 "), QStringLiteral("女"), QStringLiteral("新楼")));
    // Two layers to check: the outer value says whether the read succeeded, the inner one whether
    // a building of that name exists. Both must hold before the id can be used for the edit and
    // the deletion.
    const Fallible<std::optional<Buildings::Building>> added =
        Buildings::named(QStringLiteral("4号楼"));
    ASSERT_TRUE(added && *added);
    EXPECT_EQ((*added)->sex, QStringLiteral("女"));
    EXPECT_EQ((*added)->rooms, 0);
    // An empty sex means no limit, which the log writes as 不限. The note is passed empty as well
    // and so is cleared: an edit replaces all three fields rather than keeping those left out.
    ASSERT_TRUE(EditBuilding((*added)->id, QStringLiteral("四号楼"), QString(), QString()));
    ASSERT_TRUE(DelBuilding((*added)->id));
    EXPECT_EQ(db.rows(buildings), (QStringList{"1|1号楼|男|东区", "2|2号楼|女|-", "3|学苑楼|-|-"}));
    // The entry of an edit is filed under the new name, 四号楼, with the old name only in its old
    // value. The deletion keeps the building's last state as its old value, the only trace of it
    // left.
    EXPECT_EQ(db.rows(entries),
              (QStringList{"添加|楼栋|4号楼|-|楼栋名称: 4号楼; 性别: 女; 备注: 新楼",
                           "修改|楼栋|四号楼|楼栋名称: 4号楼; 性别: 女; 备注: 新楼|楼栋名称: "
                           "四号楼; 性别: 不限; 备注: ",
                           "删除|楼栋|四号楼|楼栋名称: 四号楼; 性别: 不限; 备注: |-"}));
    const Fallible<QList<Buildings::Building>> listed = Buildings::list();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 3);
    EXPECT_EQ(listed->at(0).name, QStringLiteral("1号楼"));
    EXPECT_EQ(listed->at(0).rooms, 3);
    EXPECT_EQ(listed->at(0).note, QStringLiteral("东区"));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(BuildingRegister, BadInputIsToldClearlyAndNothingIsWritten)
{
    TestDatabase db(buildingsSeed());
    // Register and log are compared together, since a refused call must not leave a log entry
    // either.
    const QStringList before = db.rows(buildings) + db.rows(entries);
    const struct
    {
        const char *what;
        // The length cases sit one past the limit: 21 characters against 20 for a name, 201
        // against 200 for a note. Each row has a single fault, so the expected text can come from
        // one rule only.
        QString name, sex, note;
        Outcome::Kind kind;
        QString text;
    } cases[] = {
        {"empty", QStringLiteral("   "), QString(), QString(), Outcome::Kind::Invalid,
         QStringLiteral("请输入楼栋名称!")},
        {"too long", QString(21, QChar(u'楼')), QString(), QString(), Outcome::Kind::Invalid,
         QStringLiteral("楼栋名称不能超过 20 个字!")},
        {"taken", QStringLiteral("2号楼"), QString(), QString(), Outcome::Kind::Taken,
         QStringLiteral("楼栋[2号楼]已存在,请换一个名称!")},
        {"digits only", QStringLiteral("3"), QString(), QString(), Outcome::Kind::Invalid,
         QStringLiteral("楼栋名称不能只有数字(例如写成“3号楼”)!")},
        {"the rooms of none", QStringLiteral("未分楼栋"), QString(), QString(),
         Outcome::Kind::Invalid,
         QStringLiteral("“未分楼栋”表示不属于任何楼栋的房间,不能用作楼栋名称!")},
        {"a line break", QStringLiteral("5号\n楼"), QString(), QString(), Outcome::Kind::Invalid,
         QStringLiteral("楼栋名称不能含有换行或控制字符!")},
        {"a sex that is none", QStringLiteral("5号楼"), QStringLiteral("混合"), QString(),
         Outcome::Kind::Invalid, QStringLiteral("楼栋的性别只能是“男”或“女”,或不限!")},
        {"a note too long", QStringLiteral("5号楼"), QString(), QString(201, QChar(u'注')),
         Outcome::Kind::Invalid, QStringLiteral("备注不能超过 200 个字!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = AddBuilding(c.name, c.sex, c.note);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.text, c.text);
        // The same of an edit, but for the building's own name.
        if (c.name != QLatin1String("2号楼"))
            EXPECT_EQ(EditBuilding(BuildingId(3), c.name, c.sex, c.note).text, c.text);
        // Checked inside the loop, after both the addition and the edit, so a write is pinned to
        // the case named in the trace.
        EXPECT_EQ(db.rows(buildings) + db.rows(entries), before);
    }
    // An edit may not take a name held by another building: 学苑楼 (3) cannot become 2号楼.
    EXPECT_EQ(EditBuilding(BuildingId(3), QStringLiteral("2号楼"), QString(), QString()).kind,
              Outcome::Kind::Taken);
    // One sex, where rooms of the other are: 1号楼 has rooms for men.
    const Outcome women = EditBuilding(BuildingId(1), QStringLiteral("1号楼"), QStringLiteral("女"),
                                       QStringLiteral("东区"));
    // All three rooms of 1号楼 are for men, hence the 3 in the message. Name and note are passed as
    // they stand, so only the sex can be the cause.
    EXPECT_EQ(women.kind, Outcome::Kind::Refused);
    EXPECT_EQ(women.text, QStringLiteral("楼栋[1号楼]有 3 个不是供女生使用的房间,不能设为女生楼!"));
    // An id that no building has is Gone, not Invalid: the input is well formed, but there is
    // nothing left to edit.
    EXPECT_EQ(EditBuilding(BuildingId(99), QStringLiteral("九号楼"), QString(), QString()).kind,
              Outcome::Kind::Gone);
    EXPECT_EQ(db.rows(buildings) + db.rows(entries), before);
}

TEST_P(BuildingRegister, ABuildingWithRoomsIsKeptAndOnlyAnAdministratorDeletesOne)
{
    TestDatabase db(buildingsSeed());
    const QStringList before = db.rows(buildings);
    // The rooms are what stops this deletion; it is tried before the session is turned into a
    // clerk's, so the role plays no part in it.
    const Outcome held = DelBuilding(BuildingId(1));
    EXPECT_EQ(held.kind, Outcome::Kind::Refused);
    EXPECT_EQ(held.text, QStringLiteral("楼栋[1号楼]中还有 3 个房间,不能删除!请先删除这些房间,"
                                        "或把它们移到别的楼栋。"));
    // It gets id 4, the next after the three seeded, and is addressed by that below. Having no
    // rooms, it can only be kept because of the clerk's role.
    ASSERT_TRUE(AddBuilding(QStringLiteral("空楼"), QString(), QString()));
    // The role is set in the session and, by the two inserts, in the database's own tables, so
    // both sides see the same clerk.
    Session::setUser(QStringLiteral("小王"));
    Session::setRole(Session::Role::Clerk);
    db.exec(QStringLiteral("insert into \"Users\" values ('小王', 'x')"));
    db.exec(QStringLiteral("insert into 用户角色 values ('小王', '值班员')"));
    NoticeRecorder notices;
    const Outcome clerk = DelBuilding(BuildingId(4));
    EXPECT_EQ(clerk.kind, Outcome::Kind::Refused);
    // The recorder was made after the earlier refusal, so this must be the only notice, and it
    // comes from the clerk's attempt.
    EXPECT_EQ(notices.texts(), QStringList{QStringLiteral("只有管理员才能删除楼栋。")});
    // A clerk adds and changes them, as rooms.
    EXPECT_TRUE(EditBuilding(BuildingId(4), QStringLiteral("新楼"), QString(), QString()));
    // Three seeded and the one added make 4: the refused deletion removed nothing, and the edit
    // added no second row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 楼栋")), QStringLiteral("4"));
}

TEST_P(BuildingRegister, ARoomsNumberIsOnceInItsBuildingAndRoomsMoveIntoOne)
{
    TestDatabase db(buildingsSeed());
    // 101 is in 1号楼, 2号楼 and 学苑楼; once more in 学苑楼 it is taken, in none it is new.
    EXPECT_EQ(AddRoomInfo(101, 1, QStringLiteral("男"), true, {BuildingId(3), 1}).kind,
              Outcome::Kind::Taken);
    // With no place passed the room belongs to no building, where 101 is still unused. It becomes
    // room 7, after the six seeded.
    ASSERT_TRUE(AddRoomInfo(101, 1, QStringLiteral("男"), true));
    // No floor was passed, yet 1 is expected. The floor is read without coalesce on purpose: a
    // null would make the whole joined text null and fail the comparison.
    EXPECT_EQ(db.scalar(QStringLiteral("select coalesce(楼栋标识, 0) || '|' || 楼层 from 房间信息 "
                                       "where 房间标识 = 7")),
              QStringLiteral("0|1"));
    // A building of one sex takes rooms of that sex only.
    const Outcome women =
        AddRoomInfo(401, 1, QStringLiteral("女"), true, {BuildingId(1), std::nullopt});
    EXPECT_EQ(women.kind, Outcome::Kind::Refused);
    EXPECT_EQ(women.text, QStringLiteral("楼栋[1号楼]是男生楼,不能有供女生使用的房间!"));
    // The sex would not suit 1号楼, but here the building itself does not exist, which is told as
    // Gone.
    EXPECT_EQ(AddRoomInfo(401, 1, QStringLiteral("女"), true, {BuildingId(9), std::nullopt}).kind,
              Outcome::Kind::Gone);

    // 301 and the new 101 into 学苑楼: its 101 is there already.
    const RoomId single = roomNamed(QStringLiteral("301")), room7(7);
    const QStringList before = db.rows(rooms);
    // All or nothing: 301 has no clash in 学苑楼 and could move, but it must stay where it is because
    // 101 cannot go along.
    const Outcome clash = PutRoomsInBuilding({single, room7}, BuildingId(3));
    EXPECT_EQ(clash.kind, Outcome::Kind::Taken);
    EXPECT_EQ(clash.text,
              QStringLiteral("这个楼栋已有编号相同的房间:学苑楼 101,没有移动任何房间!"));
    EXPECT_EQ(db.rows(rooms), before);
    ASSERT_TRUE(PutRoomsInBuilding({single}, BuildingId(3)));
    EXPECT_EQ(db.scalar(QStringLiteral("select 楼栋标识 from 房间信息 where 房间标识 = %1")
                            .arg(single.value())),
              QStringLiteral("3"));
    // 赵六's stay goes on in the room as it is named now; the log names the room so.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select coalesce(楼栋名称, '-') from 住宿记录 where 学号 = 4 "
                                 "and 迁出日期 is null")),
        QStringLiteral("学苑楼"));
    // The newest entry about a room. It is filed under the name after the move, 学苑楼 301, while the
    // old place appears only as 未分楼栋 in the old value.
    EXPECT_EQ(db.scalar(QStringLiteral("select 记录 || '|' || 原值 || '|' || 新值 from 操作记录 "
                                       "where 对象 = '房间' order by 编号 desc limit 1")),
              QStringLiteral("学苑楼 301|楼栋: 未分楼栋|楼栋: 学苑楼"));
    // And a room's place through its editor: floor and building.
    ASSERT_TRUE(EditRoomInfo(single, 5, QStringLiteral("男"), true, {BuildingId(1), 3}));
    // Type, sex and floor were passed too, but the entry names the building alone.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select 原值 || '|' || 新值 from 操作记录 order by 编号 desc "
                                 "limit 1")),
        QStringLiteral("楼栋: 学苑楼|楼栋: 1号楼"));
}

TEST_P(BuildingRegister, RoomsAndStudentsAreReadByBuildingAndFloorAndByName)
{
    TestDatabase db(buildingsSeed());
    Rooms::Filter filter;
    filter.buildings = {BuildingId(1)};
    const Fallible<Rows<Rooms::Room>> first = Rooms::list(filter);
    ASSERT_TRUE(first);
    QStringList names;
    for (const Rooms::Room &room : first->toList())
        names.append(room.name() + QLatin1Char('/') + QString::number(room.floor.value_or(0)));
    EXPECT_EQ(names, (QStringList{"1号楼 101/1", "1号楼 102/1", "1号楼 201/2"}));
    // The building stays in the filter and the floor narrows it further, leaving 201 of the three
    // rooms.
    filter.floor = 2;
    EXPECT_EQ(Rooms::list(filter)->size(), 1);
    // Every room: those of no building first, then building by building.
    names.clear();
    for (const Rooms::Room &room : Rooms::list()->toList())
        names.append(room.name());
    EXPECT_EQ(names, (QStringList{"301", "1号楼 101", "1号楼 102", "1号楼 201", "2号楼 101",
                                  "学苑楼 101"}));
    // Each floor is listed once, though 101 and 102 share the first.
    EXPECT_EQ(*Rooms::floors({BuildingId(1)}), (QList<qint16>{1, 2}));
    // The proposal follows the building's highest number and does not fill gaps: 101, 102 and 201
    // give 202, not 103. 学苑楼 has only 101 and gives 102.
    EXPECT_EQ(*Rooms::proposedNumber(BuildingId(1)), std::optional<qint16>(202));
    EXPECT_EQ(*Rooms::proposedNumber(BuildingId(3)), std::optional<qint16>(102));

    const struct
    {
        QString typed;
        QString found; // the room's name, or the refusal's text
    } named[] = {
        {QStringLiteral("2号楼 101"), QStringLiteral("2号楼 101")},
        {QStringLiteral("学苑楼101室"), QStringLiteral("学苑楼 101")},
        {QStringLiteral("201"), QStringLiteral("1号楼 201")},
        {QStringLiteral("301号"), QStringLiteral("301")},
        {QStringLiteral("101"),
         QStringLiteral("有 3 个房间的编号是 101(1号楼 101、2号楼 101、学苑楼 101),请写明楼栋,"
                        "例如“1号楼 101”!")},
        {QStringLiteral("9号楼 101"), QStringLiteral("没有楼栋[9号楼]!")},
        {QStringLiteral("1号楼 999"), QStringLiteral("房间[1号楼 999]不存在!")},
        {QStringLiteral("1号楼 99999"),
         QStringLiteral("房间编号[99999]不在 -32768 到 32767 之间!")},
        {QStringLiteral("一号楼"),
         QStringLiteral("[一号楼]不是房间,应写成房间编号或“楼栋 房间编号”(例如“3号楼 512”)!")},
    };
    // A bare number is enough while one room has it, as 201 and 301 do. 101 is in three buildings,
    // so the answer is a refusal that lists them instead of a guess.
    for (const auto &n : named) {
        const Fallible<Rooms::Room> room = Rooms::named(n.typed);
        EXPECT_EQ(room ? room->name() : room.outcome.text, n.found) << n.typed.toStdString();
    }

    Students::Filter of;
    // A default BuildingId stands for the rooms of no building, so 赵六 in 301 is included while
    // student 3, in 2号楼, is left out.
    of.buildings = {BuildingId(1), BuildingId()};
    QStringList living;
    // The bed is optional and is read here without a check, so this relies on each student listed
    // having one in the seed.
    for (const Students::Student &s : Students::living(of)->toList())
        living.append(QStringLiteral("%1 %2 %3").arg(s.number).arg(s.roomName()).arg(*s.bed));
    EXPECT_EQ(living, (QStringList{"1 1号楼 101 1", "2 1号楼 101 3", "4 301 1"}));
}

// On a server that keeps the rights, a desk's role as a clerk adds and changes buildings but
// cannot delete one; the server logs each change.
TEST(BuildingsOnAServer, ADesksRoleAsAClerkIsRefusedDeletingABuildingAndTheServerLogsTheRest)
{
    QString why;
    // Without a server to test on, the case is skipped with the reason given, not failed.
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    RightsServer server(buildingsSeed());
    ASSERT_TRUE(server.ready());
    // The statements below go straight through this connection and not through AddBuilding or
    // DelBuilding, so the refusal and the log entries have to come from the server itself.
    const std::shared_ptr<Engine> clerk =
        server.desk(RightsServer::clerk, RightsServer::clerkPassword);
    ASSERT_TRUE(clerk);
    EngineError error;
    Recordset none;
    EXPECT_TRUE(clerk->execute(QStringLiteral("insert into 楼栋 (楼栋名称) values ('新楼')"), {},
                               &none, &error))
        << error.message().toStdString();
    EXPECT_TRUE(clerk->execute(QStringLiteral("update 楼栋 set 备注 = '北区' where 楼栋名称 = "
                                              "'新楼'"),
                               {}, &none, &error))
        << error.message().toStdString();
    EXPECT_FALSE(clerk->execute(QStringLiteral("delete from 楼栋 where 楼栋名称 = '新楼'"), {},
                                &none, &error));
    // The same sentence the program shows a clerk. It is searched for within the description,
    // which may hold more than that sentence.
    EXPECT_TRUE(error.description.contains(QStringLiteral("只有管理员才能删除楼栋。")))
        << error.message().toStdString();
    // A room moved into another building, and a student into another bed of the same room.
    EXPECT_TRUE(clerk->execute(QStringLiteral("update 房间信息 set 楼栋标识 = 3 where 房间编号 = "
                                              "301"),
                               {}, &none, &error))
        << error.message().toStdString();
    EXPECT_TRUE(clerk->execute(QStringLiteral("update 学生信息 set 床位 = 2 where 学号 = 1"), {},
                               &none, &error))
        << error.message().toStdString();
    // Four entries for four accepted statements, in the order made; the refused deletion leaves
    // none. An update logs only the field it changed, an insert all of them.
    EXPECT_EQ(
        server.db().rows(QStringLiteral("select 用户, 操作, 对象, 记录, coalesce(原值, '-'), "
                                        "coalesce(新值, '-') from 操作记录 where 用户 = '小王' "
                                        "order by 序号")),
        (QStringList{"小王|添加|楼栋|新楼|-|楼栋名称: 新楼; 性别: 不限; 备注: ",
                     "小王|修改|楼栋|新楼|备注: |备注: 北区",
                     "小王|修改|房间|学苑楼 301|楼栋: 未分楼栋|楼栋: 学苑楼",
                     "小王|修改|学生|1|床位: 1|床位: 2"}));
}

// The report: each building's totals (the rooms of none as 未分楼栋), its free beds by type and
// sex, and the whole; a room fuller than its type named by its building and number.
TEST_P(BuildingRegister, TheReportGivesEachBuildingItsTotalsAndFreeBedsByTypeAndSex)
{
    TestDatabase db(buildingsSeed());
    // 301 has one bed, already 赵六's, so this student is one too many; the 200.0 and the single
    // issue below depend on it.
    ASSERT_TRUE(AddStuInfo(40, QStringLiteral("加床"), QStringLiteral("男"),
                           roomNamed(QStringLiteral("301")), 18, QString(), QString(),
                           QStringLiteral("2026/9/1")));
    OccupancyReport report;
    // The tables are read only after compute has succeeded, since that is what fills the report.
    ASSERT_TRUE(report.compute());
    ASSERT_TRUE(report.hasBuildings());
    // The last three figures are students, free beds and percentage taken: 2 of 14 beds in 1号楼
    // gives 12 free and 14.3. An overfull room counts as 0 free, not -1, so the total is 12 + 3 +
    // 4 + 0 = 19 and not 23 - 5 = 18.
    EXPECT_EQ(report.buildingTable().rows,
              (QList<QStringList>{{"1号楼", "3", "3", "14", "0", "2", "12", "14.3"},
                                  {"2号楼", "1", "1", "4", "0", "1", "3", "25.0"},
                                  {"学苑楼", "1", "1", "4", "0", "0", "4", "0.0"},
                                  {"未分楼栋", "1", "1", "1", "0", "2", "0", "200.0"},
                                  {"合计", "6", "6", "23", "0", "5", "19", "21.7"}}));
    const TextTable bySex = report.buildingTypeSexTable();
    EXPECT_EQ(bySex.headers, (QStringList{"楼栋", "类型名称", "限住人数", "性别", "房间数",
                                          "床位数", "已住人数", "空床位数"}));
    // A type the building has gets a row for each sex, even with no rooms. Two four-bed rooms give
    // 8 beds, less 2 students leaves 6 free; with the six-bed room that makes the building's 14
    // beds and 12 free.
    EXPECT_EQ(bySex.rows.mid(0, 4),
              (QList<QStringList>{{"1号楼", "四人间", "4", "男", "2", "8", "2", "6"},
                                  {"1号楼", "四人间", "4", "女", "0", "0", "0", "0"},
                                  {"1号楼", "六人间", "6", "男", "1", "6", "0", "6"},
                                  {"1号楼", "六人间", "6", "女", "0", "0", "0", "0"}}));
    // The whole must agree with the last row of the table by building: 6 rooms, 23 beds, 5
    // students, 19 free.
    EXPECT_EQ(bySex.rows.last(), (QStringList{"合计", "", "", "", "6", "23", "5", "19"}));
    const TextTable issues = report.issueTable();
    EXPECT_EQ(issues.headers.at(1), QStringLiteral("房间"));
    ASSERT_EQ(issues.rows.size(), 1);
    // Only the first two cells are compared: the kind of issue and the room, which is plain "301"
    // because it belongs to no building.
    EXPECT_EQ(issues.rows.first().mid(0, 2), (QStringList{"超员的房间", "301"}));
}
