// Beds: every move-in, intake, change of room and swap gives a bed, the lowest free unless one
// is chosen; a chosen bed is within the room's capacity and nobody else's; the stays and the
// log follow; a type's capacity does not go below a bed taken. On each engine.

#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"

#include "data/dormitory/Beds.h"
#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/StudentMoves.h"

#include <gtest/gtest.h>

using namespace DBCtrl;

namespace {

class BedsOfRooms : public EngineTest
{
};

// Who is in which bed of a room: "学号|床位", by bed.
QStringList bedsOf(const TestDatabase &db, qint64 room)
{
    return db.rows(QStringLiteral("select 学号, 床位 from 学生信息 where 房间标识 = %1 order by "
                                  "床位, 学号")
                       .arg(room));
}

const QString everyone =
    QStringLiteral("select 学号, 房间标识, coalesce(床位, 0) from 学生信息 order by 学号");

Outcome moveIn(qint16 number, const QString &room, std::optional<qint16> bed = std::nullopt,
               const QString &sex = QStringLiteral("男"))
{
    return AddStuInfo(number, QStringLiteral("新生%1").arg(number), sex, roomNamed(room), 18,
                      QString(), QStringLiteral("一班"), QStringLiteral("2026/9/1"),
                      MoveInRules::Consent::NotAsked, bed);
}

} // namespace

RUN_ON_EACH_ENGINE(BedsOfRooms);

TEST_P(BedsOfRooms, AMoveInGetsTheLowestFreeBedUnlessOneIsChosenAndItsStayKeepsIt)
{
    TestDatabase db(buildingsSeed());
    NoticeRecorder notices;
    // 1号楼 101 (room 1) has 张三 in bed 1 and 李四 in bed 3.
    ASSERT_TRUE(moveIn(10, QStringLiteral("1号楼 101")));
    ASSERT_TRUE(moveIn(11, QStringLiteral("1号楼 101")));
    EXPECT_EQ(bedsOf(db, 1), (QStringList{"1|1", "10|2", "2|3", "11|4"}));
    EXPECT_EQ(db.rows(QStringLiteral("select 学号, 床位, 楼栋名称 from 住宿记录 where 学号 >= 10 "
                                     "order by 学号")),
              (QStringList{"10|2|1号楼", "11|4|1号楼"}));
    // A bed chosen: in 1号楼 102, the third.
    ASSERT_TRUE(moveIn(12, QStringLiteral("1号楼 102"), 3));
    EXPECT_EQ(bedsOf(db, 2), QStringList{"12|3"});
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(BedsOfRooms, ABedOutsideTheCapacityOrTakenIsRefusedAndNothingIsWritten)
{
    TestDatabase db(buildingsSeed());
    const QStringList before = db.rows(everyone);
    const QString stays = QStringLiteral("select count(*) from 住宿记录");
    const QString staysBefore = db.scalar(stays);
    const struct
    {
        const char *what;
        std::optional<qint16> bed;
        Outcome::Kind kind;
        QString text;
    } cases[] = {
        {"past the capacity", 5, Outcome::Kind::Invalid,
         QStringLiteral("床位[5]不在房间[1号楼 101]的 1 到 4 号床之间!")},
        {"none of the room's", 0, Outcome::Kind::Invalid,
         QStringLiteral("床位[0]不在房间[1号楼 101]的 1 到 4 号床之间!")},
        {"negative", -1, Outcome::Kind::Invalid,
         QStringLiteral("床位[-1]不在房间[1号楼 101]的 1 到 4 号床之间!")},
        {"another student's", 3, Outcome::Kind::Refused,
         QStringLiteral("房间[1号楼 101]的3号床已有学生(李四),请选择别的床位!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome moved = moveIn(20, QStringLiteral("1号楼 101"), c.bed);
        EXPECT_EQ(moved.kind, c.kind);
        EXPECT_EQ(moved.text, c.text);
        EXPECT_FALSE(moved.told);
        // An edit into a taken bed of its own room, and a change of room into one.
        const Outcome edited = EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"),
                                           roomNamed(QStringLiteral("1号楼 101")), 19, QString(),
                                           QString(), MoveInRules::Consent::NotAsked, c.bed);
        EXPECT_EQ(edited.kind, c.kind);
        const Outcome changed = StudentMoves::changeRoom(2, roomNamed(QStringLiteral("1号楼 101")),
                                                         MoveInRules::Consent::NotAsked, c.bed);
        if (c.kind == Outcome::Kind::Invalid)
            EXPECT_EQ(changed.kind, c.kind);
        EXPECT_EQ(db.rows(everyone), before);
        EXPECT_EQ(db.scalar(stays), staysBefore);
    }
}

// The office's rule by default lets a student into a full room as it always did: the student
// gets the bed after the room's last (an extra bed), which check names; a refusing rule keeps
// the student out.
TEST_P(BedsOfRooms, AFullRoomGivesTheBedAfterItsLastWhereTheRuleLetsTheStudentIn)
{
    TestDatabase db(buildingsSeed());
    // 301 is a single room with 赵六 in its bed.
    ASSERT_TRUE(moveIn(30, QStringLiteral("301")));
    EXPECT_EQ(bedsOf(db, 5), (QStringList{"4|1", "30|2"}));
    ASSERT_TRUE(MoveInRules::setRule(MoveInRules::Rule::Refuse));
    const Outcome refused = moveIn(31, QStringLiteral("301"));
    EXPECT_EQ(refused.kind, Outcome::Kind::Refused);
    EXPECT_TRUE(refused.text.startsWith(QStringLiteral("房间[301]已住满")))
        << refused.text.toStdString();
    EXPECT_EQ(bedsOf(db, 5), (QStringList{"4|1", "30|2"}));
}

TEST_P(BedsOfRooms, AnEditKeepsTheBedOrTakesAFreeOneAndAMoveGetsTheLowestFreeOfTheNewRoom)
{
    TestDatabase db(buildingsSeed());
    const RoomId room101 = roomNamed(QStringLiteral("1号楼 101"));
    // Kept: another field changed.
    ASSERT_TRUE(EditStuInfo(2, QStringLiteral("李四"), QStringLiteral("男"), room101, 21, QString(),
                            QString()));
    EXPECT_EQ(bedsOf(db, 1), (QStringList{"1|1", "2|3"}));
    // Another bed of the room: the stay goes on in it, and the log tells the bed.
    ASSERT_TRUE(EditStuInfo(2, QStringLiteral("李四"), QStringLiteral("男"), room101, 21, QString(),
                            QString(), MoveInRules::Consent::NotAsked, 2));
    EXPECT_EQ(bedsOf(db, 1), (QStringList{"1|1", "2|2"}));
    EXPECT_EQ(db.rows(QStringLiteral("select 床位, 迁出日期 is null from 住宿记录 where 学号 = 2")),
              QStringList{"2|1"});
    EXPECT_EQ(db.scalar(QStringLiteral("select 原值 || ' -> ' || 新值 from 操作记录 order by 编号 "
                                       "desc limit 1")),
              QStringLiteral("床位: 3 -> 床位: 2"));
    // Another room: the lowest bed free there; the stay ends and the next records the bed.
    ASSERT_TRUE(StudentMoves::changeRoom(2, roomNamed(QStringLiteral("学苑楼 101"))));
    EXPECT_EQ(bedsOf(db, 6), QStringList{"2|1"});
    EXPECT_EQ(db.rows(QStringLiteral("select 房间编号, 楼栋名称, 床位 from 住宿记录 where 学号 = 2 "
                                     "and 迁出日期 is null")),
              QStringList{"101|学苑楼|1"});
    EXPECT_EQ(db.scalar(QStringLiteral("select 原值 || ' -> ' || 新值 from 操作记录 order by 编号 "
                                       "desc limit 1")),
              QStringLiteral("房间: 1号楼 101 -> 房间: 学苑楼 101"));
}

TEST_P(BedsOfRooms, ASwapExchangesRoomsAndBedsAndTheLogSeesEachMoveWhole)
{
    TestDatabase db(buildingsSeed());
    ASSERT_TRUE(moveIn(10, QStringLiteral("学苑楼 101"), 4));
    // Two of one room swap their beds.
    ASSERT_TRUE(StudentMoves::swapRooms(1, 2));
    EXPECT_EQ(bedsOf(db, 1), (QStringList{"2|1", "1|3"}));
    EXPECT_EQ(db.rows(QStringLiteral("select 记录, 原值, 新值 from 操作记录 where 操作 = '修改' "
                                     "order by 编号")),
              (QStringList{"2|床位: 3|床位: 1", "1|床位: 1|床位: 3"}));
    // Two of two rooms: each into the other's room and bed.
    ASSERT_TRUE(StudentMoves::swapRooms(1, 10));
    EXPECT_EQ(bedsOf(db, 1), (QStringList{"2|1", "10|3"}));
    EXPECT_EQ(bedsOf(db, 6), QStringList{"1|4"});
}

TEST_P(BedsOfRooms, ABatchGivesEachStudentABedThoseBeforeItCounted)
{
    TestDatabase db(buildingsSeed());
    const RoomId room101 = roomNamed(QStringLiteral("1号楼 101"));
    const RoomId room102 = roomNamed(QStringLiteral("1号楼 102"));
    QList<NewStudent> students;
    for (qint16 no = 40; no < 44; ++no)
        students.append({no, QStringLiteral("批%1").arg(no), QStringLiteral("男"),
                         no < 42 ? room101 : room102, 18, QString(), QString(),
                         QStringLiteral("2026/9/1"),
                         no == 43 ? std::optional<qint16>(4) : std::nullopt});
    ASSERT_TRUE(AddStudents(students));
    EXPECT_EQ(bedsOf(db, 1), (QStringList{"1|1", "40|2", "2|3", "41|4"}));
    EXPECT_EQ(bedsOf(db, 2), (QStringList{"42|1", "43|4"}));
}

TEST_P(BedsOfRooms, ACapacityDoesNotGoBelowABedTakenOtherChangesOfCapacityAsBefore)
{
    TestDatabase db(buildingsSeed());
    // 四人间: 李四 sleeps in bed 3 of 1号楼 101.
    const Outcome refused = EditRoomClass(1, QStringLiteral("四人间"), 2);
    EXPECT_EQ(refused.kind, Outcome::Kind::Refused);
    EXPECT_EQ(refused.text, QStringLiteral("限住人数不能改为 2:房间 1号楼 101(3号床) 有学生住在 2 "
                                           "号以后的床位上。请先给这些学生调换床位。"));
    EXPECT_EQ(db.scalar(QStringLiteral("select 限住人数 from 房间类型 where 类型编号 = 1")),
              QStringLiteral("4"));
    EXPECT_TRUE(EditRoomClass(1, QStringLiteral("四人间"), 3));
    EXPECT_TRUE(EditRoomClass(1, QStringLiteral("四人间"), 6));
    // A room given a smaller type likewise; with its beds within it, as before.
    const Outcome smaller =
        EditRoomInfo(roomNamed(QStringLiteral("1号楼 101")), 5, QStringLiteral("男"), true);
    EXPECT_EQ(smaller.kind, Outcome::Kind::Refused);
    EXPECT_EQ(smaller.text, QStringLiteral("房间[1号楼 101]有学生住在3号床,不能改为限住 1 人的"
                                           "房间类型!请先给这个学生调换床位。"));
    EXPECT_TRUE(
        EditRoomInfo(roomNamed(QStringLiteral("学苑楼 101")), 5, QStringLiteral("男"), true));
}

TEST_P(BedsOfRooms, TheBedsOfARoomSayWhoIsInWhichAndWhichAreFree)
{
    TestDatabase db(buildingsSeed());
    ASSERT_TRUE(moveIn(30, QStringLiteral("301")));
    const Fallible<std::optional<Beds::RoomBeds>> of =
        Beds::of(roomNamed(QStringLiteral("1号楼 101")));
    ASSERT_TRUE(of && *of);
    const Beds::RoomBeds &room = **of;
    EXPECT_EQ(room.room.name(), QStringLiteral("1号楼 101"));
    ASSERT_EQ(room.beds.size(), 4);
    EXPECT_EQ(room.beds[0].occupant->name, QStringLiteral("张三"));
    EXPECT_EQ(room.beds[0].occupant->className, QStringLiteral("计算机2301班"));
    EXPECT_FALSE(room.beds[1].occupant);
    EXPECT_EQ(room.beds[2].occupant->number, 2);
    EXPECT_EQ(room.free(), (QList<qint16>{2, 4}));
    EXPECT_EQ(*Beds::freeFor(roomNamed(QStringLiteral("1号楼 101")), 2), (QList<qint16>{2, 3, 4}));
    // Every room of the buildings asked for, in the list's order; an extra bed past the
    // capacity.
    Rooms::Filter filter;
    filter.buildings = {BuildingId(), BuildingId(2)};
    const Fallible<QList<Beds::RoomBeds>> rooms = Beds::ofRooms(filter);
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->size(), 2);
    EXPECT_EQ(rooms->at(0).room.name(), QStringLiteral("301"));
    ASSERT_EQ(rooms->at(0).beds.size(), 2);
    EXPECT_TRUE(rooms->at(0).beds[1].pastCapacity);
    EXPECT_EQ(rooms->at(0).beds[1].occupant->number, 30);
    EXPECT_EQ(rooms->at(1).room.name(), QStringLiteral("2号楼 101"));
    EXPECT_EQ(rooms->at(1).beds[0].occupant->name, QStringLiteral("王芳"));
}
