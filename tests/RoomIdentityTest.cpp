// Rooms known by an identity of their own: the upgrade that gives it (a table rebuilt on a file,
// altered on a server) keeps every row and byte, and the program and the tool work on what it
// made.

#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Session.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/StudentMoves.h"
#include "data/engine/Engine.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/schema/Schema.h"
#include "data/store/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int before = Schema::registrarNumberVersion; // the last release's version
// The upgrade from it goes through the server's rights and then the rooms' identities.
static_assert(Schema::serverRightsVersion == before + 1);
static_assert(Schema::roomIdentityVersion == before + 2);

// What refers to a room by its identity that does not name the room of its number.
const QString misLinked = QStringLiteral(
    "select (select count(*) from 学生信息 s where s.房间标识 is null or not exists (select 1 from "
    "房间信息 r where r.房间标识 = s.房间标识 and r.房间编号 = s.房间编号)) || '|' || (select "
    "count(*) from 住宿记录 y where exists (select 1 from 房间信息 r where r.房间编号 = "
    "y.房间编号) "
    "and not exists (select 1 from 房间信息 r where r.房间标识 = y.房间标识 and r.房间编号 = "
    "y.房间编号)) || '|' || (select count(*) from 操作记录 e where e.对象 = '房间' and exists "
    "(select 1 from 房间信息 r where cast(r.房间编号 as text) = e.记录) and not exists (select 1 "
    "from 房间信息 r where r.房间标识 = e.房间标识 and cast(r.房间编号 as text) = e.记录))");

// The rooms' identities, numbered as the rooms were, from 1.
bool identitiesInNumberOrder(const QStringList &rooms)
{
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        if (rooms.at(i).section(u'|', 1) != QString::number(i + 1))
            return false;
    }
    return !rooms.isEmpty();
}

const QString roomsByNumber =
    QStringLiteral("select 房间编号, 房间标识 from 房间信息 order by 房间编号");

// The program works on the database: two rooms added, a student moved into each, both swapped,
// one moved out, the rooms deleted, each through the record operations.
void workOn(const QString &location)
{
    const QString previous = DatabaseLocation::configured();
    DatabaseLocation::setFromCommandLine(location);
    Session::setUser(QStringLiteral("admin"));
    Session::setRole(Session::Role::Administrator);
    ASSERT_TRUE(DBCtrl::AddRoomInfo(998, 1, QStringLiteral("男"), true));
    ASSERT_TRUE(DBCtrl::AddRoomInfo(999, 1, QStringLiteral("男"), true));
    const RoomId one = roomNo(998), other = roomNo(999);
    ASSERT_TRUE(one && other && one != other);
    ASSERT_TRUE(DBCtrl::AddStuInfo(32000, QStringLiteral("新生"), QStringLiteral("男"), one, 18, {},
                                   {}, QStringLiteral("2027/9/1")));
    ASSERT_TRUE(DBCtrl::AddStuInfo(32001, QStringLiteral("又一个"), QStringLiteral("男"), other, 18,
                                   {}, {}, QStringLiteral("2027/9/1")));
    ASSERT_TRUE(DBCtrl::EditStuInfo(32001, QStringLiteral("又一位"), QStringLiteral("男"), other,
                                    18, {}, {}));
    ASSERT_TRUE(StudentMoves::swapRooms(32000, 32001));
    ASSERT_TRUE(DBCtrl::DelStuInfo(32001));
    ASSERT_TRUE(DBCtrl::DelRoomInfo(one));
    ASSERT_TRUE(DBCtrl::DelRoomInfo(other));
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(previous);
}

// Whether a statement is refused as a second row of a key: straight on the database.
bool refusedAsTaken(const QString &location, const QString &sql)
{
    EngineError error;
    const std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
    return db && !db->execute(sql, {}, nullptr, &error) &&
           error.kind == EngineError::Kind::Conflict;
}

} // namespace

TEST(RoomIdentity, TheLastReleasesFileKeepsEveryRowAndByteAndItsRoomsAndWhatNamesThemLinked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-v5.mdb"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(fileRows(file, QStringLiteral("pragma user_version")), QStringList{"5"});
    const QStringList was = dumpAt(file, before);
    ASSERT_GT(was.size(), 200);

    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), file});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_TRUE(
        upgrade.out.contains(QStringLiteral("从版本 5 升级到版本 %1").arg(Schema::newestVersion())))
        << upgrade.out.toStdString();
    EXPECT_EQ(dumpAt(file, before), was) << "every row and byte of the last release";
    const QList<Backups::Backup> backups = Backups::list(file);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(fileRows(backups.first().path, QStringLiteral("pragma user_version")),
              QStringList{"5"});
    EXPECT_EQ(dumpAt(backups.first().path, before), was);

    EXPECT_TRUE(identitiesInNumberOrder(fileRows(file, roomsByNumber)));
    EXPECT_EQ(fileRows(file, misLinked), QStringList{"0|0|0"})
        << "students, stays and the log's rooms by identity";
    EXPECT_EQ(
        fileRows(file, QStringLiteral("select count(*) from 住宿记录 where 房间标识 is null")),
        QStringList{"0"});
    // The number stays the room's own: no second room of it.
    EXPECT_TRUE(
        refusedAsTaken(file, QStringLiteral("insert into 房间信息 (房间编号, 房间类型, "
                                            "可否入住, 使用性别) values (101, 1, 1, '男')")));

    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("版本: %1").arg(Schema::newestVersion())))
        << check.out.toStdString();
    EXPECT_FALSE(check.out.contains(QStringLiteral("注意")) ||
                 check.out.contains(QStringLiteral("错误")))
        << check.out.toStdString();

    // The program and the tool work on it.
    workOn(file);
    EXPECT_EQ(fileRows(file, misLinked), QStringList{"0|0|0"});
    for (const QStringList &command :
         {QStringList{QStringLiteral("check"), file}, QStringList{QStringLiteral("report"), file},
          QStringList{QStringLiteral("history"), file, QStringLiteral("--room"),
                      QStringLiteral("101")},
          QStringList{QStringLiteral("export"), file, QStringLiteral("students"),
                      dir.filePath(QStringLiteral("学生.csv"))}}) {
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.exitCode, 0)
            << command.join(u' ').toStdString() << run.out.toStdString() << run.err.toStdString();
    }
}

TEST(RoomIdentity, AFileOfTheFirstReleaseGetsItsIdentitiesToo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList was = dumpAt(file, Schema::firstVersion);
    ASSERT_EQ(runTool({QStringLiteral("upgrade"), file}).exitCode, 0);
    EXPECT_EQ(dumpAt(file, Schema::firstVersion), was);
    EXPECT_TRUE(identitiesInNumberOrder(fileRows(file, roomsByNumber)));
    EXPECT_EQ(fileRows(file, misLinked), QStringList{"0|0|0"});
    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    workOn(file);
    const ToolRun again = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
}

// What another program added to the rooms' table (a column, an index) and a value written while
// the table's checks were off come through the rebuild as they were.
TEST(RoomIdentity, TheRebuildKeepsWhatAnotherProgramAddedAndWhatItWrote)
{
    TestDatabase db(standardSeed());
    db.backTo(before);
    ASSERT_TRUE(execOnFile(db.path(),
                           QStringLiteral("alter table 房间信息 add column 备注 TEXT DEFAULT '无'; "
                                          "update 房间信息 set 备注 = '朝南' where 房间编号 = 101; "
                                          "create index 房间信息_备注 on 房间信息 (备注); "
                                          "pragma ignore_check_constraints = 1; update 房间信息 "
                                          "set 可否入住 = 2 where 房间编号 = 301")));
    const QStringList was = dumpAt(db.path(), before);
    const QString notes = QStringLiteral("select 房间编号, 备注 from 房间信息 order by 房间编号");
    const QStringList noted = fileRows(db.path(), notes);
    ASSERT_EQ(noted.size(), 4);

    ASSERT_EQ(runTool({QStringLiteral("upgrade"), db.path()}).exitCode, 0);
    EXPECT_EQ(dumpAt(db.path(), before), was);
    EXPECT_EQ(fileRows(db.path(), notes), noted);
    EXPECT_EQ(fileRows(db.path(), QStringLiteral("select sql from sqlite_master where name = "
                                                 "'房间信息_备注'")),
              QStringList{QStringLiteral("CREATE INDEX 房间信息_备注 on 房间信息 (备注)")});
    EXPECT_TRUE(identitiesInNumberOrder(fileRows(db.path(), roomsByNumber)));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_TRUE(check.out.contains(QStringLiteral("房间信息.可否入住 不是是/否值 (房间编号 301)")))
        << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("表 房间信息 多出列 备注")));
}

// Check and the program take exactly the version's tables: a file that says it is of the
// newest version but has the rooms of the last release is refused, and changes nothing.
TEST(RoomIdentity, AFileThatSaysItHasRoomIdentitiesButHasNoneIsRefused)
{
    TestDatabase db(standardSeed());
    db.backTo(before);
    ASSERT_TRUE(execOnFile(
        db.path(), QStringLiteral("pragma user_version = %1").arg(Schema::roomIdentityVersion)));
    const QByteArray bytes = fileBytes(db.path());
    EngineError error;
    EXPECT_EQ(openDatabase(db.path(), &error, OpenFor::Writing), nullptr);
    EXPECT_TRUE(error.description.contains(QStringLiteral("缺少列 房间信息.房间标识")))
        << error.description.toStdString();
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("缺少唯一索引 房间信息_房间编号")))
        << check.out.toStdString();
    EXPECT_EQ(fileBytes(db.path()), bytes);
}

// On a server the table is altered in place, so that what the server holds of it stays: its
// rows, what the office granted on it, and every row that refers to it.
TEST(RoomIdentity, AServerOfTheLastReleaseIsAlteredInPlaceKeepingEveryRowAndGrant)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server(standardSeed() +
                        QStringList{QStringLiteral("insert into 房间信息 (房间编号, 房间类型, "
                                                   "可否入住, 使用性别) values (-32768, 1, false, "
                                                   "'女'), (32767, 2, true, '男')")});
    TestDatabase::useEngine(TestEngine::Sqlite);
    // A log with room entries, and a closed stay: through the program.
    ASSERT_TRUE(DBCtrl::EditRoomInfo(roomNo(102), 2, QStringLiteral("男"), true));
    ASSERT_TRUE(DBCtrl::EditStuInfo(2, QStringLiteral("李四"), QStringLiteral("男"), roomNo(102),
                                    20, {}, {}));
    DBCtrl::CloseConn();
    server.backTo(before);
    server.exec(QStringLiteral("grant select on 房间信息 to public"));
    const QString dump = QStringLiteral(
        "select (select string_agg(row(房间编号, 房间类型, 可否入住, 使用性别)::text, ';' order by "
        "房间编号) from 房间信息) || '#' || (select string_agg(row(学号, 姓名, 性别, 房间编号, "
        "年龄, "
        "电话, 班级, 日期)::text, ';' order by 学号) from 学生信息) || '#' || (select "
        "string_agg(row(记录编号, 学号, 房间编号, 入住日期, 迁出日期, 结束方式)::text, ';' order "
        "by 记录编号) from 住宿记录) || '#' || (select string_agg(row(编号, 对象, 记录, 原值, 新值)"
        "::text, ';' order by 编号) from 操作记录)");
    const QString was = server.scalar(dump);
    ASSERT_FALSE(was.isEmpty());

    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), server.path()});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(server.scalar(dump), was);
    EXPECT_TRUE(identitiesInNumberOrder(server.rows(roomsByNumber)));
    EXPECT_EQ(server.rows(misLinked), QStringList{"0|0|0"});
    EXPECT_EQ(
        server.scalar(QStringLiteral("select string_agg(a.attname, ',') from pg_index i join "
                                     "pg_attribute a on a.attrelid = i.indrelid and a.attnum "
                                     "= any (i.indkey) where i.indrelid = '房间信息'::regclass "
                                     "and i.indisprimary")),
        QStringLiteral("房间标识"));
    EXPECT_EQ(server.rows(QStringLiteral("select conname from pg_constraint where conrelid = "
                                         "'学生信息'::regclass and contype = 'f' order by 1")),
              QStringList{QStringLiteral("学生信息_房间标识_fkey")});
    EXPECT_TRUE(refusedAsTaken(server.path(), QStringLiteral("insert into 房间信息 (房间编号, "
                                                             "房间类型, 可否入住, 使用性别) values "
                                                             "(101, 1, true, '男')")));
    EXPECT_EQ(server.scalar(QStringLiteral("select has_table_privilege('public', '房间信息', "
                                           "'select')")),
              QStringLiteral("1"));
    const ToolRun check = runTool({QStringLiteral("check"), server.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_FALSE(check.out.contains(QStringLiteral("错误"))) << check.out.toStdString();
    // A new room is numbered after the others, and the program works on it.
    workOn(server.path());
    EXPECT_EQ(server.rows(misLinked), QStringList{"0|0|0"});
    const ToolRun again = runTool({QStringLiteral("check"), server.path()});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
}

// A server of the version before, its code as that version installed it, is ours; its upgrade
// makes the server keep the rule and the log by the rooms' identities, and a row that another
// program writes with a room's number alone lives in the room of that number.
TEST(RoomIdentity, AServerThatKeptTheRightsByNumberKeepsThemByIdentityAfterItsUpgrade)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server(standardSeed() + QStringList{QStringLiteral("insert into 办公室设置 values "
                                                                    "('入住检查', '拒绝')")});
    TestDatabase::useEngine(TestEngine::Sqlite);
    server.backTo(Schema::serverRightsVersion);
    const ToolRun before = runTool({QStringLiteral("check"), server.path()});
    EXPECT_EQ(before.exitCode, 0) << before.out.toStdString();
    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), server.path()});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(server.rows(misLinked), QStringList{"0|0|0"});
    const ToolRun check = runTool({QStringLiteral("check"), server.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();

    EngineError error;
    const std::shared_ptr<Engine> other = DatabaseLocation::open(server.path(), &error);
    ASSERT_TRUE(other) << error.message().toStdString();
    ASSERT_TRUE(
        other->execute(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                                      "日期) values (10, '新', '男', 102, 18, '2026/9/1')"),
                       {}, nullptr, &error))
        << error.message().toStdString();
    ASSERT_TRUE(other->execute(QStringLiteral("update 学生信息 set 房间标识 = (select 房间标识 "
                                              "from 房间信息 where 房间编号 = 102) where 学号 = 2"),
                               {}, nullptr, &error))
        << error.message().toStdString();
    EXPECT_EQ(server.rows(misLinked), QStringList{"0|0|0"}) << "number and identity alike";
    const struct
    {
        QString sql, refused;
    } refusals[] = {
        {QStringLiteral("update 学生信息 set 房间编号 = 301 where 学号 = 1"),
         QStringLiteral("房间[301]不能入住")},
        {QStringLiteral("update 学生信息 set 房间标识 = (select 房间标识 from 房间信息 where "
                        "房间编号 = 201) where 学号 = 1"),
         QStringLiteral("房间[201]供女生使用")},
    };
    for (const auto &r : refusals) {
        EXPECT_FALSE(other->execute(r.sql, {}, nullptr, &error)) << r.sql.toStdString();
        EXPECT_TRUE(error.description.contains(r.refused)) << error.message().toStdString();
    }
    EXPECT_EQ(
        server.rows(QStringLiteral("select 学号 || ':' || 房间编号 from 学生信息 order by 学号")),
        (QStringList{"1:101", "2:102", "3:201", "10:102"}));
}
