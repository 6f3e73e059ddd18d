// The upgrade to buildings, floors and beds: on the files of earlier releases and on a server,
// every row and byte stays; the rooms are in no building with the floor their number reads as;
// every student gets a bed in the order they moved in, and a room fuller than its type allows
// keeps everyone.

#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/engine/Engine.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The rooms whose floor is not what their number reads as, those in a building, the students
// of a known room without a bed, and the beds that are not 1, 2, ... in each room in the order
// the students moved in (their open stay's start, unknown last), then by 学号.
const QString misplaced = QStringLiteral(
    "select (select count(*) from 房间信息 where coalesce(楼层, -1) <> case when 房间编号 "
    "between 100 and 9999 then 房间编号 / 100 else -1 end) || '|' || (select count(*) from "
    "房间信息 where 楼栋标识 is not null) || '|' || (select count(*) from 学生信息 where 房间标识 "
    "is not null and 床位 is null) || '|' || (select count(*) from (select s.床位, row_number() "
    "over (partition by s.房间标识 order by case when o.入住日期 is null then 1 else 0 end, "
    "o.入住日期, s.学号) as n from 学生信息 s left join 住宿记录 o on o.学号 = s.学号 and "
    "o.迁出日期 is null where s.房间标识 is not null) b where b.床位 <> b.n)");

// The open stays whose bed is not their student's.
const QString staysOffBed = QStringLiteral(
    "select count(*) from 住宿记录 y join 学生信息 s on s.学号 = y.学号 where y.迁出日期 is "
    "null and coalesce(y.床位, 0) <> coalesce(s.床位, 0)");

// Whether a statement is refused as a second row of a key: straight on the database.
bool refusedAsTaken(const QString &location, const QString &sql)
{
    EngineError error;
    const std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
    return db && !db->execute(sql, {}, nullptr, &error) &&
           error.kind == EngineError::Kind::Conflict;
}

// What the rules of buildings and beds make of new rows, straight on the database: a second
// room of a number in no building and a second student in a bed are refused; the same number
// in two buildings is two rooms.
void expectTheRulesHold(const QString &location)
{
    EXPECT_TRUE(refusedAsTaken(location, QStringLiteral("insert into 房间信息 (房间编号, 房间类型, "
                                                        "可否入住, 使用性别) values (101, 1, true, "
                                                        "'男')")));
    EXPECT_TRUE(refusedAsTaken(
        location, QStringLiteral("update 学生信息 set 床位 = 1 where 学号 = (select max(学号) "
                                 "from 学生信息 where 床位 = 2)")));
    EngineError error;
    const std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
    ASSERT_TRUE(db);
    for (const QString &sql :
         {QStringLiteral("insert into 楼栋 (楼栋名称) values ('甲楼'), ('乙楼')"),
          QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别, 楼栋标识) "
                         "select 101, 1, true, '男', 楼栋标识 from 楼栋")})
        EXPECT_TRUE(db->execute(sql, {}, nullptr, &error)) << error.message().toStdString();
    EXPECT_TRUE(refusedAsTaken(location, QStringLiteral("insert into 房间信息 (房间编号, 房间类型, "
                                                        "可否入住, 使用性别, 楼栋标识) select 101, "
                                                        "1, true, '男', min(楼栋标识) from 楼栋")));
    EXPECT_TRUE(refusedAsTaken(location, QStringLiteral("insert into 楼栋 (楼栋名称) values "
                                                        "('甲楼')")));
}

} // namespace

TEST(BuildingsUpgrade, TheReleasesFilesKeepEveryRowAndByteAndGetFloorsAndBeds)
{
    const struct
    {
        const char *file;
        int version;
    } files[] = {{TEST_DATA_DIR "/demo-made-by-v5.mdb", Schema::registrarNumberVersion},
                 {TEST_DATA_DIR "/demo-made-by-1.0.mdb", Schema::firstVersion}};
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.mdb"));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(f.file), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const QStringList was = dumpAt(file, f.version);
        ASSERT_GT(was.size(), 100);

        const ToolRun upgrade = runTool({QStringLiteral("upgrade"), file});
        ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
        EXPECT_EQ(dumpAt(file, f.version), was) << "every row and byte as it was stored";
        const QList<Backups::Backup> backups = Backups::list(file);
        ASSERT_EQ(backups.size(), 1);
        EXPECT_EQ(dumpAt(backups.first().path, f.version), was);

        EXPECT_EQ(fileRows(file, misplaced), QStringList{"0|0|0|0"});
        EXPECT_EQ(fileRows(file, staysOffBed), QStringList{"0"});
        EXPECT_EQ(fileRows(file, QStringLiteral("select 楼层 from 房间信息 where 房间编号 = 305")),
                  QStringList{"3"});
        const ToolRun check = runTool({QStringLiteral("check"), file});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_FALSE(check.out.contains(QStringLiteral("注意")) ||
                     check.out.contains(QStringLiteral("错误")))
            << check.out.toStdString();
        expectTheRulesHold(file);
    }
}

// A room fuller than its type allows (the office's rule lets such move-ins through by
// default): nobody loses a place, those past the capacity get the beds after it, in the order
// they moved in, and check names the room and the beds.
TEST(BuildingsUpgrade, ARoomFullerThanItsTypeKeepsEveryoneInTheBedsAfterItsCapacity)
{
    TestDatabase db(standardSeed() +
                    QStringList{QStringLiteral(
                        "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values (7, "
                        "'甲', '男', 301, 0, '2025/9/3'), (8, '乙', '男', 301, 0, '不知何时'), "
                        "(9, '丙', '男', 301, 0, '2025/9/1'), (6, '丁', '男', 301, 0, '2025/9/3'), "
                        "(5, '戊', '男', 102, 0, '2026/3/1'), (4, '己', '男', 102, 0, "
                        "'2025/9/1')")});
    db.backTo(Schema::roomIdentityVersion);
    const QString everyone = QStringLiteral("select 学号 from 学生信息 order by 学号");
    const QStringList students = db.rows(everyone);

    ASSERT_EQ(runTool({QStringLiteral("upgrade"), db.path()}).exitCode, 0);
    EXPECT_EQ(db.rows(everyone), students);
    EXPECT_EQ(
        db.rows(QStringLiteral("select r.房间编号, s.床位, s.学号 from 学生信息 s join 房间信息 "
                               "r on r.房间标识 = s.房间标识 order by r.房间编号, s.床位")),
        (QStringList{"101|1|1", "101|2|2", "102|1|4", "102|2|5", "201|1|3", "301|1|9", "301|2|6",
                     "301|3|7", "301|4|8"}));
    EXPECT_EQ(db.rows(misplaced), QStringList{"0|0|0|0"});
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    for (const QString &said : {QStringLiteral("房间 (房间编号 301) 住有 4 名学生,超过限住人数 1"),
                                QStringLiteral("学生 (学号 6) 的床位 2 超出房间 301 的限住人数 1"),
                                QStringLiteral("学生 (学号 8) 的床位 4 超出房间 301 的限住人数 1")})
        EXPECT_TRUE(check.out.contains(said)) << check.out.toStdString();
}

// On a server the tables are altered in place, every row kept, and the server holds every desk
// to the new rules.
TEST(BuildingsUpgrade, AServerOfTheVersionBeforeKeepsEveryRowAndHoldsTheRules)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server(standardSeed() +
                        QStringList{QStringLiteral(
                            "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values "
                            "(7, '甲', '男', 101, 0, '2023/9/1'), (8, '乙', '男', 101, 0, "
                            "'2023/9/1')")});
    TestDatabase::useEngine(TestEngine::Sqlite);
    server.backTo(Schema::roomIdentityVersion);
    server.exec(QStringLiteral("grant select on 学生信息 to public"));
    const QString dump = QStringLiteral(
        "select (select string_agg(row(房间标识, 房间编号, 房间类型, 可否入住, 使用性别)::text, "
        "';' "
        "order by 房间标识) from 房间信息) || '#' || (select string_agg(row(学号, 姓名, 性别, "
        "房间编号, 房间标识, 年龄, 电话, 班级, 日期)::text, ';' order by 学号) from 学生信息) || "
        "'#' "
        "|| (select string_agg(row(记录编号, 学号, 房间编号, 房间标识, 入住日期, 迁出日期)::text, "
        "';' order by 记录编号) from 住宿记录)");
    const QString was = server.scalar(dump);
    ASSERT_FALSE(was.isEmpty());

    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), server.path()});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(server.scalar(dump), was);
    EXPECT_EQ(server.rows(misplaced), QStringList{"0|0|0|0"});
    EXPECT_EQ(server.rows(staysOffBed), QStringList{"0"});
    EXPECT_EQ(server.rows(QStringLiteral("select 学号, 床位 from 学生信息 where 房间编号 = 101 "
                                         "order by 床位")),
              (QStringList{"7|1", "8|2", "1|3", "2|4"}));
    EXPECT_EQ(server.scalar(QStringLiteral("select has_table_privilege('public', '学生信息', "
                                           "'select')")),
              QStringLiteral("1"));
    // A room's building is one of the register's.
    EXPECT_FALSE(
        runTool({QStringLiteral("check"), server.path()}).out.contains(QStringLiteral("错误")));
    EngineError error;
    const std::shared_ptr<Engine> db = DatabaseLocation::open(server.path(), &error);
    ASSERT_TRUE(db);
    EXPECT_FALSE(
        db->execute(QStringLiteral("update 房间信息 set 楼栋标识 = 999"), {}, nullptr, &error));
    expectTheRulesHold(server.path());
    const ToolRun check = runTool({QStringLiteral("check"), server.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}
