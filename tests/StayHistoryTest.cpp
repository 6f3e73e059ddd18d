// The stays as they are listed and counted: the filters of the window and the tool, what bad
// input is told, the stays' buildings and beds, and the moves of a period, on both engines.

#include "support/EngineTest.h"
#include "support/StayFixture.h"
#include "support/TestDatabase.h"

#include "data/dormitory/StayHistory.h"
#include "data/dormitory/StayMoves.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh database seeded with historySeed(), or none when the base class skips.
// Tests turn typed text into a filter with typed(), hand it to found(), and compare short keys
// such as "1@2020/9/1". found() opens its own engine on the database's path for every call, so
// tests share nothing but the stored rows.
class StayLists : public EngineTest
{
protected:
    // The stays a filter finds, by the student number and move-in date of each, and what the
    // user is told.
    QStringList found(const StayHistory::Filter &filter, QString *message = nullptr)
    {
        EngineError error;
        std::shared_ptr<Engine> engine = DatabaseLocation::open(db->path(), &error);
        EXPECT_TRUE(engine) << error.message().toStdString();
        // Declared outside the callback because find() returns a pointer to it, which is still
        // read after the last query has run. Every query that find() asks for fills this same
        // Recordset.
        Recordset rows;
        QString said;
        const Recordset *stays = StayHistory::find(
            filter,
            [&](const StayHistory::Query &query) {
                // A null pointer tells find() that the query failed; the reason stays in error and
                // is printed by the expectation below.
                return engine->execute(query.sql, query.params, &rows, &error) ? &rows : nullptr;
            },
            &said);
        EXPECT_TRUE(stays) << error.message().toStdString();
        if (message)
            *message = said;
        QStringList keys;
        // The expectation above records a failure but does not return, so a null result has to be
        // guarded here.
        for (int row = 0; stays && row < stays->recordCount(); ++row) {
            const QStringList cells = StayHistory::rowTexts(*stays, row);
            // Cell 7 is the move-in date only while neither a building nor a bed is shown, as with
            // historySeed(). In the layout of withBuildings the same index is the bed and the date
            // is at 9.
            keys.append(cells.at(0) + QLatin1Char('@') + cells.at(7));
        }
        return keys;
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so it is asked for here; db
        // then stays null and no database is made.
        if (!IsSkipped())
            db = std::make_unique<TestDatabase>(historySeed());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(). This also runs after a skip, when resetting the
        // null pointer does nothing.
        db.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<TestDatabase> db;
};

// Builds the filter through readFilter(), so the cases below also exercise the trimming and
// parsing of what a user types. A refused input fails the test with the sentence the user would
// have read.
StayHistory::Filter typed(const QString &student, const QString &name, const QString &className,
                          const QString &room, const QString &from, const QString &to)
{
    StayHistory::Filter filter;
    QString message;
    EXPECT_TRUE(
        StayHistory::readFilter(student, name, className, room, from, to, &filter, &message))
        << message.toStdString();
    return filter;
}

} // namespace

RUN_ON_EACH_ENGINE(StayLists);

TEST_P(StayLists, EachFilterFindsTheStaysOfItsStudentRoomNameClassOrTime)
{
    // One key per stay in the seed. Student 1 has two, the second begun by a change of room, and
    // the 不详 in c is how an unknown move-in date is shown.
    const QString a = QStringLiteral("1@2020/9/1"), b = QStringLiteral("1@2021/1/31"),
                  c = QStringLiteral("2@不详"), d = QStringLiteral("3@2025/11/1"),
                  e = QStringLiteral("4@2024/2/1"), f = QStringLiteral("5@2026/2/1");
    // Both days of a range count: on 2021/1/31 student 1 is found in the room left and in the room
    // entered, while f, begun 2026/2/1, misses a range ending 2026-01-31. An unknown start counts
    // as earlier than any range, so c is found even in 2019. "50%" and "o'brien" both find e, so
    // part of a name is enough.
    const struct
    {
        const char *what;
        QStringList typed; // student, name, class, room, from, to
        QStringList stays;
    } cases[] = {
        {"everything", {"", "", "", "", "", ""}, {a, b, c, d, e, f}},
        {"one student", {" 1 ", "", "", "", "", ""}, {a, b}},
        {"one room", {"", "", "", "301", "", ""}, {c, d, f}},
        // who lived in 301 between 2025/9/1 and 2026/1/31: one whose start is unknown and who
        // left after the start, one who came before the end
        {"a room in a term", {"", "", "", "301", "2025/9/1", "2026-01-31"}, {c, d}},
        {"the day of a change of room", {"", "", "", "", "2021/1/31", "2021/1/31"}, {a, b, c}},
        {"from a day on", {"", "", "", "", "2025/12/1", ""}, {d, f}},
        {"up to a day", {"", "", "", "", "", "2020/12/31"}, {a, c}},
        {"a name", {"", "张", "", "", "", ""}, {a, b}},
        {"a % in a name is a %", {"", "50%", "", "", "", ""}, {e}},
        {"an _ too", {"", "Brie_", "", "", "", ""}, {}},
        {"letters of either case", {"", "o'brien", "", "", "", ""}, {e}},
        {"a class", {"", "", "2301", "", "", ""}, {e}},
        {"a student in a time", {"1", "", "", "", "2021/3/1", "2021/12/31"}, {b}},
        {"a time with nobody", {"", "", "", "", "2019/1/1", "2019/12/31"}, {c}},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.what);
        const QStringList &t = cs.typed;
        // Lists are compared in order, so this checks the order of the stays as well as which ones
        // are found.
        EXPECT_EQ(found(typed(t[0], t[1], t[2], t[3], t[4], t[5])), cs.stays);
    }
}

TEST_P(StayLists, ATimeRangeFindsTheSameStaysFromEitherEndOfTheHistory)
{
    // Runs the queries of select() directly, because the second argument, the date that decides
    // which way the history is searched, has to be set by the test.
    EngineError error;
    std::shared_ptr<Engine> engine = DatabaseLocation::open(db->path(), &error);
    ASSERT_TRUE(engine);
    const QList<std::pair<QString, QString>> ranges = {
        {"2021/1/31", "2021/1/31"},  {"2020/1/1", "2021/2/1"},   {"2024/3/1", "2025/10/1"},
        {"2025/10/1", "2025/10/31"}, {"2026/1/1", "2026/12/31"},
    };
    for (const auto &[from, to] : ranges) {
        SCOPED_TRACE((from + QLatin1Char('-') + to).toStdString());
        const StayHistory::Filter filter = typed({}, {}, {}, {}, from, to);
        // The middle of the history long ago (from the end of the move-out dates), and now
        // (from the start, by the move-in dates).
        QStringList seen[2];
        // With 1900 as the middle every range lies in the later half. The current date puts a
        // range that is already past in the earlier half, so the same filter is answered by the
        // other form of the query.
        const QDate middles[2] = {QDate(1900, 1, 1), QDate::currentDate()};
        for (int i = 0; i < 2; ++i) {
            const StayHistory::Query query = StayHistory::select(filter, middles[i]);
            Recordset rows;
            ASSERT_TRUE(engine->execute(query.sql, query.params, &rows, &error))
                << error.message().toStdString();
            // Record numbers identify the stays exactly, and comparing them as lists requires both
            // forms to return the same order too.
            seen[i] = rows.columnTexts(QStringLiteral("记录编号"));
        }
        EXPECT_EQ(seen[0], seen[1]);
        // Two empty lists would be equal as well, so each range must find at least one stay for
        // the comparison to mean anything.
        EXPECT_FALSE(seen[0].isEmpty());
    }
}

TEST_P(StayLists, BadInputIsToldInOneSentenceAndFindsNothing)
{
    // A number out of range gets the same sentence as text that is no number: 40000 exceeds 32767
    // and is told just like "abc". In the last case both dates are valid and only their order is
    // refused.
    const struct
    {
        QStringList typed; // student, room, from, to
        QString message;
    } cases[] = {
        {{"abc", "", "", ""}, "学号[abc]不是 -32768 到 32767 之间的整数!"},
        {{"40000", "", "", ""}, "学号[40000]不是 -32768 到 32767 之间的整数!"},
        {{"", "3o1", "", ""}, "房间编号[3o1]不是 -32768 到 32767 之间的整数!"},
        {{"", "", "2025/13/1", ""}, "[2025/13/1]不是有效的日期!"},
        {{"", "", "", "3/5/2025"}, "[3/5/2025]不是有效的日期!"},
        {{"", "", "2025/9/1", "2024/1/1"}, "结束日期[2024/1/1]早于开始日期[2025/9/1]!"},
    };
    for (const auto &c : cases) {
        StayHistory::Filter filter;
        QString message;
        // Name and class are left empty since no text in them is tested as wrong. The message
        // quotes the input as typed, which is how the user can tell which field is meant.
        EXPECT_FALSE(StayHistory::readFilter(c.typed[0], {}, {}, c.typed[1], c.typed[2], c.typed[3],
                                             &filter, &message));
        EXPECT_EQ(message, c.message);
    }

    // A student or room that never existed, neither now nor in a stay, is told; one that did
    // finds nothing in a time it was not there, without a word.
    const struct
    {
        QStringList typed; // student, room, from
        QString message;
    } unknown[] = {
        {{"99", "", ""}, "学号为[99]的学生不存在,也没有住宿记录!"},
        {{"", "999", ""}, "房间编号为[999]的房间不存在,也没有住宿记录!"},
        {{"1", "", "2030/1/1"}, ""},
        {{"", "102", "2030/1/1"}, ""},
        {{"", "201", "2030/1/1"}, ""},
    };
    for (const auto &u : unknown) {
        // found() replaces this with what find() said, so an expected empty message shows that
        // find() said nothing, not that the variable was never written.
        QString message = QStringLiteral("untouched");
        // found() also expects a non-null result, so an unknown student or room is an empty list
        // with a message and not a failed query.
        EXPECT_EQ(found(typed(u.typed[0], {}, {}, u.typed[1], u.typed[2], {}), &message),
                  QStringList());
        EXPECT_EQ(message, u.message);
    }
}

TEST_P(StayLists, TheMovesOfAPeriodPerMonthAndPerType)
{
    EngineError error;
    std::shared_ptr<Engine> engine = DatabaseLocation::open(db->path(), &error);
    ASSERT_TRUE(engine);
    StayMoves moves;
    // January to July gives seven month rows and a total; months without a move are listed with
    // zeros. The change of room on 2021/1/31 closes one stay and opens another but counts once, in
    // the last column.
    ASSERT_TRUE(moves.compute(QDate(2021, 1, 1), QDate(2021, 7, 31), *engine, &error))
        << error.message().toStdString();
    // The stay a change of room opened is no move-in.
    EXPECT_EQ(moves.monthTable().rows, (QList<QStringList>{{"2021年1月", "0", "0", "1"},
                                                           {"2021年2月", "0", "0", "0"},
                                                           {"2021年3月", "0", "0", "0"},
                                                           {"2021年4月", "0", "0", "0"},
                                                           {"2021年5月", "0", "0", "0"},
                                                           {"2021年6月", "0", "0", "0"},
                                                           {"2021年7月", "0", "1", "0"},
                                                           {"合计", "0", "1", "1"}}));
    // The first column holds the month or type name, so it alone is not marked as a number.
    EXPECT_EQ(moves.monthTable().numberColumns, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(moves.typeTable().numberColumns, (QList<bool>{false, true, true, true}));
    EXPECT_EQ(moves.monthTable().headers,
              (QStringList{"月份", "迁入人数", "迁出人数", "调换房间人数"}));

    // The same object computes a second period. The totals 3, 2, 0 show that nothing is carried
    // over from the first result, whose total had one change of room.
    ASSERT_TRUE(moves.compute(QDate(2024, 1, 15), QDate(2026, 12, 31), *engine, &error));
    const TextTable months = moves.monthTable();
    // The period starts on 15 January, yet that month still has its row: three years of twelve
    // months, then the total.
    ASSERT_EQ(months.rows.size(), 36 + 1);
    // Row 0 is January 2024, so row 1 is February 2024, row 5 is June 2024 and row 21 is 12 + 9,
    // October 2025.
    EXPECT_EQ(months.rows.at(1), (QStringList{"2024年2月", "1", "0", "0"}));
    EXPECT_EQ(months.rows.at(5), (QStringList{"2024年6月", "0", "1", "0"}));
    EXPECT_EQ(months.rows.at(21), (QStringList{"2025年10月", "0", "1", "0"}));
    // The three move-ins are the stays begun 2024/2/1, 2025/11/1 and 2026/2/1. The table per type
    // has to end in the same totals.
    EXPECT_EQ(months.rows.last(), (QStringList{"合计", "3", "2", "0"}));
    // Every type there is, by its number, then those there are no more.
    EXPECT_EQ(moves.typeTable().rows, (QList<QStringList>{{"四人间", "0", "0", "0"},
                                                          {"六人间", "1", "1", "0"},
                                                          {"单人间", "2", "0", "0"},
                                                          {"旧类型", "0", "1", "0"},
                                                          {"合计", "3", "2", "0"}}));
    // The text keeps the days asked for and does not widen them to whole months.
    EXPECT_EQ(moves.periodText(), QStringLiteral("2024/1/15 - 2026/12/31"));
}

namespace {

// Here the whole row matters, not just a key, so the tests run select() themselves and compare
// every shown cell. The database is passed in because the tests use different seeds and one of
// them sets its database back to an older schema.
class StaysInBuildings : public EngineTest
{
protected:
    // The stays a query finds, each as its row's cells joined by '|'.
    QStringList listed(const StayHistory::Query &query, const TestDatabase &in)
    {
        EngineError error;
        std::shared_ptr<Engine> engine = DatabaseLocation::open(in.path(), &error);
        EXPECT_TRUE(engine) << error.message().toStdString();
        Recordset rows;
        // The engine is tested again because the expectation before it does not stop the function
        // when opening failed.
        EXPECT_TRUE(engine && engine->execute(query.sql, query.params, &rows, &error))
            << error.message().toStdString();
        QStringList shown;
        // Which columns are shown depends on the rows found, so the header is part of the result
        // and becomes its first element. A list therefore has one more element than there are
        // stays.
        for (const StayHistory::Column &column : StayHistory::shownColumns(rows))
            shown.append(column.header);
        QStringList listed = {shown.join(QLatin1Char('|'))};
        for (int row = 0; row < rows.recordCount(); ++row)
            listed.append(StayHistory::rowTexts(rows, row).join(QLatin1Char('|')));
        return listed;
    }
    static StayHistory::Filter inBuildings(const QStringList &buildings)
    {
        StayHistory::Filter filter;
        filter.buildings = buildings;
        return filter;
    }
};

// The header when at least one stay found has a building and one has a bed. The rows below have a
// cell for each of these columns, empty where the stay has no value.
const QString withBuildings =
    QStringLiteral("学号|姓名|性别|班级|电话|楼栋|房间|床位|房间类型|入住日期|"
                   "迁出日期|结束方式|入住登记人|迁出登记人");
// A stay without a bed: the cell between 101 and 四人间 is empty. A room in no building shows 未分楼栋
// once the building column is there.
const QString before =
    QStringLiteral("9|钱七|男|||未分楼栋|101||四人间|2020/9/1|2021/6/30|迁出|甲|甲");
// Student 1's first stay ends 2025/3/1 by a change of room, and the one in now begins that same
// day.
const QString moved =
    QStringLiteral("1|张三|男|||1号楼|102|2|四人间|2024/9/1|2025/3/1|调换房间|甲|乙");
// An open stay: the move-out date, the way it ended and who recorded the end are all empty.
const QString woman = QStringLiteral("3|王芳|女|||2号楼|101|1|四人间|2024/9/2|||甲|");
const QString single = QStringLiteral("4|赵六|男|||未分楼栋|301|1|单人间|2024/9/2|||乙|");
const QString now = QStringLiteral("1|张三|男|||1号楼|101|1|四人间|2025/3/1|||乙|");
const QString last = QStringLiteral("2|李四|男|||1号楼|101|3|四人间|2024/9/1|||甲|");

} // namespace

RUN_ON_EACH_ENGINE(StaysInBuildings);

TEST_P(StaysInBuildings, EachStayShowsItsBuildingAndBedAndIsFoundByBuilding)
{
    // One database serves all the cases because they only read from it.
    const TestDatabase db(bedHistorySeed());
    // The order of the buildings in the filter does not matter; stays keep their own order. Room
    // 101 exists in more than one building, and with 2号楼 it finds woman alone. The name with
    // quotes must match no building, where text pasted into the statement would have matched all
    // of them.
    const struct
    {
        const char *what;
        QStringList buildings;
        std::optional<qint16> room;
        QStringList stays;
    } cases[] = {
        {"every stay", {}, {}, {before, moved, woman, single, now, last}},
        {"one building", {"1号楼"}, {}, {moved, now, last}},
        {"two", {"2号楼", "1号楼"}, {}, {moved, woman, now, last}},
        {"none's and one", {"未分楼栋", "2号楼"}, {}, {before, woman, single}},
        {"a room of a building", {"2号楼"}, 101, {woman}},
        {"a building nobody lived in", {"学苑楼"}, {}, {}},
        {"a name with a quote in it", {"1号楼' or '1' = '1"}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StayHistory::Filter filter = inBuildings(c.buildings);
        filter.roomNo = c.room;
        const QStringList found = listed(StayHistory::select(filter), db);
        // The columns depend on the rows, so the header is compared only where there are some.
        if (!c.stays.isEmpty())
            EXPECT_EQ(found.first(), withBuildings);
        EXPECT_EQ(found.mid(1), c.stays);
    }
    // Those of the rooms of none alone: no building to show.
    EXPECT_EQ(listed(StayHistory::select(inBuildings({"未分楼栋"})), db),
              (QStringList{QString(withBuildings).remove(QStringLiteral("楼栋|")),
                           QString(before).remove(QStringLiteral("未分楼栋|")),
                           QString(single).remove(QStringLiteral("未分楼栋|"))}));
}

TEST_P(StaysInBuildings, TheBuildingAndTheBedShowOnlyWhereAStayHasOne)
{
    const TestDatabase db(historySeed());
    const QStringList found = listed(StayHistory::select({}), db);
    // The header and the six stays of historySeed().
    ASSERT_EQ(found.size(), 7);
    EXPECT_EQ(found.first(),
              QStringLiteral("学号|姓名|性别|班级|电话|房间|房间类型|入住日期|迁出日期|"
                             "结束方式|入住登记人|迁出登记人"));

    // A database from before buildings, read as it is: its rooms were in none.
    db.backTo(Schema::buildingsVersion - 1);
    // select() has to be told the version of the database it will run on, so that it does not ask
    // for building columns that are not there yet. The expected lists were read above, before the
    // database was set back.
    const int older = Schema::buildingsVersion - 1;
    EXPECT_EQ(listed(StayHistory::select({}, {}, older), db), found);
    EXPECT_EQ(listed(StayHistory::select(inBuildings({"未分楼栋"}), {}, older), db), found);
    // Only the header is left: in a database without buildings a named building finds nothing,
    // whereas 未分楼栋 finds every stay.
    EXPECT_EQ(listed(StayHistory::select(inBuildings({"1号楼"}), {}, older), db).size(), 1);
}
