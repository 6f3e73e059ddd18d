// What goes on paper of the beds: a door card for each room, each bed with its student or 空,
// and a building's bed list floor by floor. On each engine.

#include "support/EngineTest.h"
#include "support/TestDatabase.h"

#include "data/dormitory/DoorCards.h"
#include "data/dormitory/Rooms.h"

#include <gtest/gtest.h>

namespace {

class DoorCardTexts : public EngineTest
{
};

QStringList linesOf(const DoorCards::Card &card)
{
    QStringList lines = {card.building + QLatin1Char('|') + card.room + QLatin1Char('|') +
                         card.type};
    for (const DoorCards::Line &line : card.beds)
        lines.append(QStringList{line.bed, line.name, line.className, line.numbers}.join(u'|'));
    return lines;
}

QStringList seed()
{
    return buildingsSeed() +
           QStringList{QStringLiteral("insert into 学生学籍号 values (1, '202400000001')")};
}

} // namespace

RUN_ON_EACH_ENGINE(DoorCardTexts);

TEST_P(DoorCardTexts, EachRoomsCardNamesEveryBedAndWhoIsInIt)
{
    TestDatabase db(seed());
    Rooms::Filter first;
    first.buildings = {BuildingId(1)};
    const Fallible<QList<DoorCards::Card>> cards = DoorCards::cards(first);
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->size(), 3);
    EXPECT_EQ(
        linesOf(cards->at(0)),
        (QStringList{"1号楼|101室|四人间", "1号床|张三|计算机2301班|学号 1 / 学籍号 202400000001",
                     "2号床|空||", "3号床|李四||学号 2", "4号床|空||"}));
    EXPECT_EQ(linesOf(cards->at(2)).size(), 1 + 6);
    EXPECT_TRUE(cards->at(0).beds.at(1).free);

    // The rooms chosen only; a room of no building has no building on its card.
    const Fallible<QList<DoorCards::Card>> chosen = DoorCards::cards({}, {RoomId(2), RoomId(5)});
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->size(), 2);
    EXPECT_EQ(linesOf(chosen->at(0)), (QStringList{"|301室|单人间", "1号床|赵六||学号 4"}));
    EXPECT_EQ(linesOf(chosen->at(1)).first(), QStringLiteral("1号楼|102室|四人间"));

    // A student living there without a bed number is on the card too, after the beds.
    db.exec(QStringLiteral("update 学生信息 set 床位 = null where 学号 = 2"));
    const Fallible<QList<DoorCards::Card>> again = DoorCards::cards(first, {RoomId(1)});
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 1);
    EXPECT_EQ(linesOf(again->at(0)).mid(3),
              (QStringList{"3号床|空||", "4号床|空||", "|李四||学号 2"}));
}

TEST_P(DoorCardTexts, ABuildingsBedListGoesFloorByFloor)
{
    TestDatabase db(seed());
    // A room of no floor comes after the floors.
    db.exec(QStringLiteral("update 房间信息 set 楼层 = null where 房间标识 = 1"));
    const Fallible<TextTable> list = DoorCards::bedList(BuildingId(1));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->headers,
              (QStringList{"楼层", "房间", "床位", "学号", "姓名", "性别", "班级", "学籍号"}));
    ASSERT_EQ(list->rows.size(), 4 + 6 + 4);
    EXPECT_EQ(list->rows.at(0), (QStringList{"1", "102", "1", "", "空", "", "", ""}));
    EXPECT_EQ(list->rows.at(4), (QStringList{"2", "201", "1", "", "空", "", "", ""}));
    EXPECT_EQ(list->rows.at(10),
              (QStringList{"", "101", "1", "1", "张三", "男", "计算机2301班", "202400000001"}));
    EXPECT_EQ(list->rows.at(12), (QStringList{"", "101", "3", "2", "李四", "男", "", ""}));
    EXPECT_TRUE(list->isNumberColumn(3));

    const Fallible<TextTable> none = DoorCards::bedList(BuildingId());
    ASSERT_TRUE(none);
    EXPECT_EQ(none->rows, (QList<QStringList>{{"3", "301", "1", "4", "赵六", "男", "", ""}}));
}
