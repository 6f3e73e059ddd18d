// What a Tarnwick database is: one validation, which the program's open and the tool's check
// both use. Each case is a database made by the tool and then changed behind its back.

#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/engine/Engine.h"
#include "data/files/DatabaseFile.h"
#include "data/schema/Schema.h"
#include "data/store/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Databases are built by createDatabase or the tool's demo command, or copied from a stored file,
// altered with raw SQL through execOnFile, and then put to openDatabase and to the tool's check
// command, whose verdicts are compared. A refusal shows as a null engine with an error of kind
// NotOurs; check answers with an exit code and with text in its output. The first test runs a
// table of alterations, each on its own copy of one good file; the later ones take sound files,
// files with bytes in text columns, and names with SQL in them. The insert prefix here needs a
// tuple of six values in the order of its columns.
const QString student =
    QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values ");

} // namespace

// Opening and check's exit code are two separate answers. A wrong structure is refused and exits
// 1; rows that do not fit together, such as a student in room 999, still open but exit 1; extra
// tables, columns or indexes and a missing index open and exit 0. No case is refused with exit 0.
TEST(Schema, TheProgramOpensExactlyWhatCheckAccepts)
{
    // The directory goes with its files when the test ends. Its whole listing is compared below,
    // so a case must not put any further file into it.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mdb"));
    // Built once and never altered: each case changes a copy, so no case sees what an earlier one
    // did.
    const Outcome made = createDatabase(good, standardSeed());
    ASSERT_TRUE(made) << made.text.toStdString();

    // The numbers in the expected texts follow from the seed. Its three students are all moved
    // into room 301, whose type allows 1, which gives 3 against 1; an age of 40000 is beyond
    // 32767, the largest 16-bit value.
    const struct
    {
        const char *name;
        QString change;
        // Text in 年龄 stands on both sides. Student 7's 'abc', in the table as the tool made it,
        // still opens. In the rebuilt table the column's CHECK is written without the space after
        // the word, the usual spelling stands only inside an SQL comment, and student 3's 'abc'
        // makes the file refused.
        bool opens;
        QString says; // in the refusal, or among check's notes and problems
        // Exit 0 goes with findings that are mere notes, exit 1 with a refusal or with a problem
        // in the rows.
        int checkExit;
    } cases[] = {
        {"a trigger that wipes the users",
         QStringLiteral(
             "create trigger wipe after insert on 学生信息 begin delete from Users; end"),
         false, QStringLiteral("触发器 wipe (学生信息)"), 1},
        {"a trigger that copies passwords",
         QStringLiteral("create table stolen (p); create trigger copy before update on Users "
                        "begin insert into stolen values (new.Password); end"),
         false, QStringLiteral("触发器 copy (Users)"), 1},
        {"a view", QStringLiteral("create view everyone as select * from Users"), false,
         QStringLiteral("视图 everyone"), 1},
        {"a table without its checks",
         QStringLiteral("drop table 房间类型; create table 房间类型 (类型编号 INTEGER NOT NULL "
                        "PRIMARY KEY, 类型名称 TEXT NOT NULL, 限住人数 INTEGER NOT NULL)"),
         false, QStringLiteral("列 房间类型.类型编号 的定义不对: 缺少取值检查"), 1},
        {"a table without its key",
         QStringLiteral("drop table Users; create table Users (Name TEXT, Password TEXT NOT NULL)"),
         false, QStringLiteral("列 Users.Name 的定义不对: 缺少 NOT NULL"), 1},
        {"a column missing", QStringLiteral("alter table 学生信息 drop column 班级"), false,
         QStringLiteral("缺少列 学生信息.班级"), 1},
        // The columns' own checks keep out what does not fit: only with them turned off can
        // it get in, and opening takes the checks at their word. check reads every row and
        // names such values; the file is still one of ours.
        {"text in a number column, its check turned off",
         QStringLiteral("pragma ignore_check_constraints = 1; ") + student +
             QStringLiteral("(7, '赵', '男', 101, 'abc', 'd')"),
         true, QStringLiteral("学生信息.年龄 不是 16 位整数 (学号 7),是在表的取值检查关闭时写入的"),
         1},
        {"a number beyond 16 bits, its check turned off",
         QStringLiteral("pragma ignore_check_constraints = 1; ") + student +
             QStringLiteral("(8, '钱', '男', 101, 40000, 'd')"),
         true, QStringLiteral("学生信息.年龄 不是 16 位整数 (学号 8)"), 1},
        {"a flag that is neither yes nor no, its check turned off",
         QStringLiteral("pragma ignore_check_constraints = 1; update 房间信息 set 可否入住 = 2 "
                        "where 房间编号 = 102"),
         true, QStringLiteral("房间信息.可否入住 不是是/否值 (房间编号 102)"), 1},
        {"bytes in a text column, its check turned off",
         QStringLiteral("pragma ignore_check_constraints = 1; update 学生信息 set 姓名 = x'00ff' "
                        "where 学号 = 2"),
         true, QStringLiteral("学生信息.姓名 不是文本 (学号 2)"), 1},
        // Without its check a column's values are looked at when the file is opened.
        {"a number column without its check, holding text",
         QStringLiteral(
             "create table s2 (学号 INTEGER NOT NULL PRIMARY KEY CHECK (typeof(学号) = "
             "'integer' AND 学号 BETWEEN -32768 AND 32767), 姓名 TEXT NOT NULL, 性别 "
             "TEXT NOT NULL, 房间编号 INTEGER NOT NULL CHECK (typeof(房间编号) = "
             "'integer' AND 房间编号 BETWEEN -32768 AND 32767), 年龄 INTEGER NOT NULL "
             "CHECK(typeof(年龄) = 'integer' AND 年龄 BETWEEN -32768 AND 32767) /* , "
             "年龄 INTEGER NOT NULL CHECK (typeof(年龄) = 'integer' AND 年龄 BETWEEN "
             "-32768 AND 32767) */, 电话 TEXT, 班级 TEXT, 日期 TEXT NOT NULL, 房间标识 INTEGER "
             "CHECK (typeof(房间标识) IN ('integer', 'null')), 床位 INTEGER CHECK (床位 IS NULL "
             "OR (typeof(床位) = 'integer' AND 床位 BETWEEN -32768 AND 32767))); "
             "pragma ignore_check_constraints = 1; insert into s2 select * from 学生信息; "
             "update s2 set 年龄 = 'abc' where 学号 = 3; drop table 学生信息; alter "
             "table s2 rename to 学生信息; create index 学生信息_房间编号 on 学生信息 "
             "(房间编号); create unique index 学生信息_房间标识_床位 on 学生信息 (房间标识, 床位)"),
         false, QStringLiteral("学生信息.年龄 不是 16 位整数 (学号 3)"), 1},
        {"an extra table", QStringLiteral("create table notes (x)"), true,
         QStringLiteral("多出表 notes"), 0},
        {"an extra index", QStringLiteral("create index 学生信息_姓名 on 学生信息 (姓名)"), true,
         QStringLiteral("多出索引 学生信息_姓名 (学生信息: 姓名)"), 0},
        {"an extra column", QStringLiteral("alter table 学生信息 add column 备注 TEXT"), true,
         QStringLiteral("表 学生信息 多出列 备注"), 0},
        {"an index missing", QStringLiteral("drop index 学生信息_房间编号"), true,
         QStringLiteral("缺少索引 学生信息_房间编号"), 0},
        {"a student whose room does not exist",
         student + QStringLiteral("(9, '孙', '男', 999, 0, 'd')"), true,
         QStringLiteral("学生 (学号 9) 的房间 999 在 房间信息 中不存在"), 1},
        {"a room whose type does not exist",
         QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values "
                        "(401, 9, 1, '女')"),
         true, QStringLiteral("房间 (房间编号 401) 的房间类型 9 在 房间类型 中不存在"), 1},
        {"a room holding more than its type allows",
         QStringLiteral("update 学生信息 set 房间编号 = 301, 房间标识 = (select 房间标识 from "
                        "房间信息 where 房间编号 = 301)"),
         true, QStringLiteral("房间 (房间编号 301) 住有 3 名学生,超过限住人数 1"), 1},
        {"two types of one name", QStringLiteral("update 房间类型 set 类型名称 = '四人间'"), true,
         QStringLiteral("房间类型 (类型编号 2) 的类型名称 四人间 与别的类型重复"), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same name for each case keeps the expected directory listing the same on each pass.
        const QString file = dir.filePath(QStringLiteral("case.mdb"));
        // QFile::copy does not overwrite an existing file, so the last case's copy has to go
        // first. On the first pass there is none, which is why the result is not looked at.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(good, file));
        // A change that failed to run would leave a good file, and the expectations below would
        // then speak of the wrong database.
        ASSERT_TRUE(execOnFile(file, c.change));

        EngineError error;
        // The returned pointer is a temporary that ends with this statement, so the test holds no
        // engine while the file's bytes are read and the tool runs on it.
        const bool opened = openDatabase(file, &error) != nullptr;
        EXPECT_EQ(opened, c.opens) << error.message().toStdString();
        // The text is looked for in the error just for a refusal. Where the file opens there is no
        // error to read, and the same text is expected from check alone.
        if (!c.opens) {
            EXPECT_EQ(error.kind, EngineError::Kind::NotOurs);
            EXPECT_TRUE(error.description.contains(c.says)) << error.description.toStdString();
        }

        // Taken after the program's open, so the comparison below holds check alone to leaving the
        // file as it was.
        const QByteArray before = fileBytes(file);
        const ToolRun check = runTool({QStringLiteral("check"), file});
        EXPECT_EQ(check.exitCode, c.checkExit) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains(c.says)) << check.out.toStdString();
        // Both sides are truth values: the heading must be there when the file is refused and
        // absent when it opens. The student in room 999 makes check exit 1, yet the file must not
        // be called foreign.
        EXPECT_EQ(check.out.contains(QStringLiteral("文件不是 Tarnwick 数据库")), !c.opens);
        EXPECT_EQ(fileBytes(file), before);
        // Hidden files are listed too, so a journal or any other file left beside the database
        // fails the case. QDir sorts by name, which puts case.mdb before good.mdb.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("case.mdb"), QStringLiteral("good.mdb")}));
    }
}

// Both files must open and pass check with exit 0. The old one may carry a single note, and its
// date must still read as the text 30 Aug 2023 afterwards, not as a date put into another form.
TEST(Schema, FilesMadeNowAndByTheFirstVersionAreSound)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("demo"), fresh}).exitCode, 0);
    const QString old = dir.filePath(QStringLiteral("old.mdb"));
    // A copy is used so that the stored file remains the same for the other tests that start from
    // it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb"), old));
    for (const QString &file : {fresh, old}) {
        EngineError error;
        EXPECT_NE(openDatabase(file, &error), nullptr) << error.message().toStdString();
        const ToolRun check = runTool({QStringLiteral("check"), file});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        // The only note on the first version's file is the upgrade that its first write-open
        // will make.
        EXPECT_EQ(check.out.count(QStringLiteral("注意")), file == old ? 1 : 0)
            << check.out.toStdString();
        // Exit 0 also goes with notes, so the sentence that calls the database sound is looked for
        // as well.
        EXPECT_TRUE(check.out.contains(QStringLiteral("数据库完好")));
    }
    // What the first version stored stays as it was written.
    EXPECT_EQ(fileRows(old, QStringLiteral("select 日期 from 学生信息 where 学号 = 23001")),
              QStringList{QStringLiteral("30 Aug 2023")});
}

// The first half shows that a blob in a text column makes the old file refused, although the same
// file unaltered opens in the test above. The second half shows that a new file rejects such a
// value when it is written.
TEST(Schema, TextsOfFilesMadeBeforeTheirChecksAreLookedAtWhenOpened)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb"), old));
    // QFile::copy carries the permissions over, so a read-only stored file gives a read-only copy.
    // The update below needs the owner's write permission.
    QFile(old).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // This succeeds without turning any check off, so the old table itself lets the blob in. TEXT
    // affinity in SQLite does not convert blobs: x'01' stays one.
    ASSERT_TRUE(
        execOnFile(old, QStringLiteral("update 学生信息 set 班级 = x'01' where 学号 = 23001")));

    EngineError error;
    EXPECT_EQ(openDatabase(old, &error), nullptr);
    EXPECT_EQ(error.kind, EngineError::Kind::NotOurs);
    EXPECT_TRUE(error.description.contains(QStringLiteral("学生信息.班级 不是文本 (学号 23001)")))
        << error.description.toStdString();
    // The tool has to give the same verdict as the open above: exit 1, and the heading for a file
    // that is not a database of this program.
    const ToolRun check = runTool({QStringLiteral("check"), old});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("文件不是 Tarnwick 数据库")))
        << check.out.toStdString();

    // A file made now keeps bytes out of its text columns by itself.
    const QString fresh = dir.filePath(QStringLiteral("fresh.mdb"));
    const Outcome made = createDatabase(fresh, standardSeed());
    ASSERT_TRUE(made) << made.text.toStdString();
    // An update that matches no row succeeds without reaching a CHECK, so the rows have to be
    // there for the refusals below to mean anything.
    EXPECT_EQ(fileRows(fresh, QStringLiteral("select count(*) from 学生信息")),
              QStringList{QStringLiteral("3")});
    EngineError refused;
    // Kept open over the loop, so the changes go through the program's own engine and not through
    // execOnFile.
    std::shared_ptr<Engine> db = openDatabase(fresh, &refused);
    ASSERT_NE(db, nullptr) << refused.message().toStdString();
    // x'41' is the byte of the letter A and is still refused: what counts is that the value is a
    // blob, not whether its bytes could be read as text.
    for (const QString &change :
         {QStringLiteral("update 学生信息 set 姓名 = x'00ff' where 学号 = 2"),
          QStringLiteral("update 学生信息 set 电话 = x'00' where 学号 = 2"),
          QStringLiteral("update Users set Password = x'41'")}) {
        SCOPED_TRACE(change.toStdString());
        EngineError failed;
        EXPECT_FALSE(db->execute(change, {}, nullptr, &failed));
        // SQLite's own wording for a failed CHECK. It tells this refusal from another failure,
        // such as a mistake in the statement.
        EXPECT_TRUE(failed.description.contains(QStringLiteral("CHECK constraint failed")))
            << failed.description.toStdString();
    }
}

// The check names a file's tables and indexes in the statements that read their columns: a
// name with quotes and SQL in it is read as the name it is and changes nothing.
TEST(Schema, NamesWithQuotesInAFileAreReadAsNames)
{
    // The names are made to break a statement that pastes them between plain quotes and a closing
    // parenthesis. The x would end the name, the drop would run as a statement of its own, and the
    // two dashes would comment out the rest.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quoted.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("demo"), file}).exitCode, 0);
    // Inside a quoted SQL name two quotes stand for one, so the table is really called x"); drop
    // table 学生信息; -- and the index i"); drop table 房间信息; -- with a different table as its target.
    // If one of them ran, it would show which name had been pasted.
    ASSERT_TRUE(execOnFile(
        file, QStringLiteral("create table \"x\"\"); drop table 学生信息; --\" (a integer "
                             "primary key, b text not null); create unique index \"i\"\"); "
                             "drop table 房间信息; --\" on \"x\"\"); drop table 学生信息; "
                             "--\"(b)")));
    // With no row in the answer, value(0) is an empty string and toInt() makes 0 of it.
    const int students =
        fileRows(file, QStringLiteral("select count(*) from 学生信息")).value(0).toInt();
    // With no students at the start, the comparison at the end would hold whatever had happened to
    // the rows.
    ASSERT_GT(students, 0);

    EngineError error;
    EXPECT_NE(openDatabase(file, &error), nullptr) << error.message().toStdString();
    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // The name is expected with its single quote, as it is stored and not as it was written in
    // SQL.
    EXPECT_TRUE(check.out.contains(QStringLiteral("多出表 x\"); drop table 学生信息; --")))
        << check.out.toStdString();
    // The index comes first, then its table and column in parentheses, so both odd names have to
    // come through in one line.
    EXPECT_TRUE(check.out.contains(QStringLiteral(
        "多出唯一索引 i\"); drop table 房间信息; -- (x\"); drop table 学生信息; --: b)")))
        << check.out.toStdString();
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from 学生信息")).value(0).toInt(),
              students);
    // The index's name carries the drop of 房间信息, so that table is looked up by itself. Asking
    // sqlite_schema gives a count even when the table is gone.
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from sqlite_schema where name = "
                                            "'房间信息'")),
              QStringList{QStringLiteral("1")});
}
