// Versions of the schema: upgrading keeps every stored byte, a newer database is never
// written, and every way a database comes into being gives the newest version.

#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/files/Backups.h"
#include "data/files/DatabaseFile.h"
#include "data/files/ProgramDirectory.h"
#include "data/schema/Schema.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Databases are brought back to the first version's form, or copied from a stored file of it, and
// then run through the tool and the program's DBCtrl, with dumps and digests compared before and
// after. Dumps cover just the tables of version 1, so they can be compared across an upgrade that
// adds tables; a digest covers the whole file, for when nothing may change. The server tests
// switch TestDatabase to Postgres while they make one and skip where testServer gives nothing.
// Tests that set the program directory close the connection and set it back.
const QString firstDemo = QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb");

// Every row of the first version's tables, each value as an SQL literal: the same text
// means the same bytes.
QStringList fileDump(const QString &path)
{
    QStringList dump;
    // The tables of version 1, not today's: an upgrade adds tables, and with those in the dump no
    // comparison across it could hold.
    for (const Schema::Table &table : Schema::tablesAt(1)) {
        QStringList values;
        // SQLite's quote() keeps the type visible: the number 1 gives 1, the text gives '1', a
        // blob gives X'31' and a null gives NULL. A plain select would let some of these look
        // alike.
        for (const QString &column : table.columnNames())
            values.append(QStringLiteral("quote(%1)").arg(quoteIdentifier(column)));
        // The name marks where a table's rows begin, so a row that moved to another table changes
        // the dump, and a table without rows still has its line.
        dump.append(table.name);
        // Without an order SQLite may give the rows in any sequence; by rowid the same rows make
        // the same list.
        dump += fileRows(path,
                         QStringLiteral("select %1 from %2 order by rowid")
                             .arg(values.join(QStringLiteral(", ")), quoteIdentifier(table.name)));
    }
    return dump;
}

// The counterpart of fileDump for Postgres. A dump from one is not comparable with a dump from the
// other, since the rows are written differently.
QStringList serverDump(const TestDatabase &db)
{
    QStringList dump;
    for (const Schema::Table &table : Schema::tablesAt(1)) {
        dump.append(table.name);
        // The cast turns the whole row into one text, every column included, so a column added to
        // an old table would show too. Postgres promises no order of its own, hence the sorting by
        // that same text.
        dump += db.rows(QStringLiteral("select t::text from %1 t order by t::text")
                            .arg(quoteIdentifier(table.name)));
    }
    return dump;
}

// For files only: SQLite keeps this number in the file's header, while a server has
// Schema::versionTable for it. An empty answer gives 0, which is also what a new SQLite file
// holds.
int fileVersion(const QString &path)
{
    return fileRows(path, QStringLiteral("pragma user_version")).value(0).toInt();
}

// Stricter than fileDump: the header and the later tables count as well, so a changed user_version
// alone gives another digest.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// What takes a database of today back to the first version's tables.
QString dropLaterTables()
{
    QString sql;
    for (const Schema::Table &table : Schema::tables()) {
        // A table carries the version it came with, so a table added in a later version is dropped
        // here without a change to this function.
        if (table.since > Schema::firstVersion)
            sql += QStringLiteral("drop table %1;").arg(quoteIdentifier(table.name));
    }
    // Each drop ends in a semicolon. A file's caller can append another statement directly; a
    // server's caller splits at the semicolons and skips the empty part after the last one.
    return sql;
}

// A database as the first version made it: the tables of today less what came later.
QString firstVersionFile(const QTemporaryDir &dir, const QStringList &seed = standardSeed())
{
    // The tests that go through DBCtrl set just the directory, so the file has to have the name
    // that the program looks for there.
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    QString error;
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and this
    // function has to return one.
    EXPECT_TRUE(createDatabase(file, seed, &error)) << error.toStdString();
    // Dropping the tables is not enough: the file would still give the newest version as its own
    // while lacking that version's tables.
    EXPECT_TRUE(execOnFile(file, dropLaterTables() + QStringLiteral("pragma user_version = 1")));
    return file;
}

} // namespace

// The old content is looked for in two places: in the upgraded file, and in the backup, which must
// still be of version 1. Then a second upgrade has to leave everything alone.
TEST(SchemaVersion, UpgradingAFileOfTheFirstVersionKeepsEveryByteAndBacksItUpFirst)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(QFile::copy(firstDemo, file));
    // The copy takes over the stored file's permissions, and an upgrade has to be able to write.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(fileVersion(file), 1);
    const QStringList before = fileDump(file);
    // Two empty dumps would be equal as well. More than 100 entries, table names and rows
    // together, show that there is something to keep.
    ASSERT_GT(before.size(), 100);

    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), file});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    // The number comes from Schema::newestVersion(), so the expectation holds when a version is
    // added.
    EXPECT_TRUE(
        upgrade.out.contains(QStringLiteral("从版本 1 升级到版本 %1").arg(Schema::newestVersion())))
        << upgrade.out.toStdString();
    EXPECT_EQ(fileVersion(file), Schema::newestVersion());
    EXPECT_EQ(fileDump(file), before);
    const QList<Backups::Backup> backups = Backups::list(file);
    // An ASSERT, since first() on an empty list is not allowed.
    ASSERT_EQ(backups.size(), 1);
    // Version 1 and the old rows in the backup show that it was made before the upgrade and not
    // from its result.
    EXPECT_EQ(fileVersion(backups.first().path), 1);
    EXPECT_EQ(fileDump(backups.first().path), before);
    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("版本: %1").arg(Schema::newestVersion())))
        << check.out.toStdString();

    // The second upgrade is measured against this. It has to exit 0, say that there is nothing to
    // do, leave these bytes as they are and make no second backup.
    const QByteArray upgraded = digest(file);
    const ToolRun again = runTool({QStringLiteral("upgrade"), file});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.contains(QStringLiteral("不需要升级"))) << again.out.toStdString();
    EXPECT_EQ(digest(file), upgraded);
    EXPECT_EQ(Backups::list(file).size(), 1);
}

// Two tool processes upgrade one server together. Both must exit 0, but just one may report an
// upgrade; the other finds the work done.
TEST(SchemaVersion, TwoDesksStartingAtOnceUpgradeAServerOnceAndKeepEveryRow)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Values that a careless copy would alter: both ends of the 16-bit range, a byte order mark
    // (65279 is U+FEFF), both kinds of quote, blanks at the ends of a name, a character beyond 16
    // bits, and an empty text, a blank and a null in the phone column.
    QStringList seed = standardSeed();
    seed.append(QStringLiteral(
        "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期) values "
        "(-32768, chr(65279) || '王''\"x', '男', 102, 32767, '', NULL, '30 Aug 2023'), "
        "(32767, '  𠀀  ', '女', 201, 0, ' ', '一班', '2026/12/22')"));
    // The choice of engine is kept on the class and not in an object. It is set back right after
    // the server database is made, so that what other tests make is not put on the server.
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server(seed);
    TestDatabase::useEngine(TestEngine::Sqlite);
    // What the first version left on a server: no version table, none of the later tables.
    server.dropServerCode();
    // The drops are sent one at a time. The list ends in a semicolon, and without SkipEmptyParts
    // the last statement would be empty.
    for (const QString &drop : dropLaterTables().split(u';', Qt::SkipEmptyParts))
        server.exec(drop);
    server.exec(QStringLiteral("drop table ") + quoteIdentifier(Schema::versionTable));
    const QStringList before = serverDump(server);
    // Makes sure that the server now counts as old, with the settings table of version 2 still to
    // come. Otherwise neither desk would have anything to upgrade.
    ASSERT_TRUE(runTool({QStringLiteral("check"), server.path()})
                    .out.contains(QStringLiteral("版本 2: 办公室设置表")));

    QProcess desks[2];
    // Both are started before either is waited for; waiting inside this loop would run them one
    // after the other and leave nothing to compete over.
    for (QProcess &desk : desks)
        startTool(desk, {QStringLiteral("upgrade"), server.path()});
    int upgradedBy = 0;
    for (QProcess &desk : desks) {
        // At most 30 seconds for each desk. If the two blocked each other, the test would end here
        // instead of hanging.
        ASSERT_TRUE(desk.waitForFinished(30000));
        EXPECT_EQ(desk.exitCode(), 0) << desk.readAllStandardError().toStdString();
        // The truth value counts as 0 or 1, so the sum is the number of desks that reported an
        // upgrade.
        upgradedBy +=
            QString::fromUtf8(desk.readAllStandardOutput()).contains(QStringLiteral("升级到版本"));
    }
    EXPECT_EQ(upgradedBy, 1);
    // One row with the newest number: a second upgrade that added its own row would make the list
    // longer.
    EXPECT_EQ(server.rows(QStringLiteral("select * from ") + quoteIdentifier(Schema::versionTable)),
              QStringList{QString::number(Schema::newestVersion())});
    EXPECT_EQ(serverDump(server), before);
    EXPECT_EQ(runTool({QStringLiteral("check"), server.path()}).exitCode, 0);
}

// Commands that would write and commands that merely read are all held to the same answer: exit 1
// with the words of newerVersionText. The digests then show that neither file changed.
TEST(SchemaVersion, ANewerDatabaseIsNeverWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    QString error;
    ASSERT_TRUE(createDatabase(file, standardSeed(), &error)) << error.toStdString();
    const int newer = Schema::newestVersion() + 1;
    // Nothing but the number is changed. The tables are those of today, so a refusal can come from
    // the version alone.
    ASSERT_TRUE(execOnFile(file, QStringLiteral("pragma user_version = %1").arg(newer)));
    const QByteArray bytes = digest(file);
    const QString words = Schema::newerVersionText(newer);

    const QString elsewhere = dir.filePath(QStringLiteral("copy.mdb"));
    // A sound database as the target of restore, whose first argument is the newer file: it must
    // not be overwritten by a file that is then refused.
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    ASSERT_TRUE(createDatabase(other, standardSeed(), &error));
    const QByteArray otherBytes = digest(other);
    const QList<QStringList> commands = {
        {QStringLiteral("upgrade"), file},
        {QStringLiteral("passwd"), file, QStringLiteral("admin"),
         QStringLiteral("--password-stdin")},
        {QStringLiteral("report"), file},
        {QStringLiteral("export"), file, QStringLiteral("students"),
         dir.filePath(QStringLiteral("s.csv"))},
        {QStringLiteral("copy"), file, elsewhere},
        {QStringLiteral("restore"), file, other},
        {QStringLiteral("check"), file},
    };
    for (const QStringList &command : commands) {
        // The two lines answer passwd, which is told to read its password from standard input.
        // With the input there, passwd cannot fail merely for want of a password.
        const ToolRun run = runTool(command, "new\nnew\n");
        EXPECT_EQ(run.exitCode, 1) << command.join(u' ').toStdString();
        // Both streams are searched together, so it does not matter which of them a command uses
        // for the message.
        EXPECT_TRUE((run.err + run.out).contains(words))
            << command.join(u' ').toStdString() << ": " << (run.err + run.out).toStdString();
    }
    EXPECT_EQ(digest(file), bytes);
    EXPECT_EQ(digest(other), otherBytes);
    // copy has to refuse before it creates its target, not leave an empty or half-made file
    // behind.
    EXPECT_FALSE(QFile::exists(elsewhere));

    // The program says so at its first statement, and changes nothing either.
    setProgramDirectory(dir.path());
    // Has to exist before the statement runs, since the notice comes while the connection is being
    // opened.
    NoticeRecorder notices;
    EXPECT_FALSE(DBCtrl::ExecuteSQL(QStringLiteral("select * from 学生信息")));
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_EQ(notices.notices[0].kind, DBCtrl::Notice::ConnectFailed);
    // The whole text is compared here, not a part of it: the program shows the same sentence as
    // the tool.
    EXPECT_EQ(notices.notices[0].text, words);
    // The connection is closed before the file is read again, and the directory is set back so
    // that later tests do not work on this one.
    DBCtrl::CloseConn();
    setProgramDirectory(QString());
    EXPECT_EQ(digest(file), bytes);
}

// The same file is opened twice, first with the backup prevented and then with the way clear. In
// the first round the statement fails, there is one notice and the file keeps its bytes.
TEST(SchemaVersion, TheProgramUpgradesWhatItOpensUnlessTheBackupCannotBeMade)
{
    QTemporaryDir dir;
    const QString file = firstVersionFile(dir);
    const QStringList before = fileDump(file);
    // A file where the backups folder would go: no backup, so no upgrade and no work.
    QFile blocker(dir.filePath(QStringLiteral("backups")));
    // Opening for writing creates the file, and it stays after close(). A folder cannot be made
    // where a file of that name already stands.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray bytes = digest(file);
    setProgramDirectory(dir.path());
    {
        // The recorder lives in a block of its own, so the second round starts with an empty list.
        NoticeRecorder notices;
        EXPECT_FALSE(DBCtrl::ExecuteSQL(QStringLiteral("select * from 学生信息")));
        ASSERT_EQ(notices.notices.size(), 1);
        EXPECT_TRUE(notices.notices[0].text.contains(QStringLiteral("升级之前的备份没有做成")))
            << notices.notices[0].text.toStdString();
        // The notice has to name what stands in the way, so that a user can find it.
        EXPECT_TRUE(notices.notices[0].text.contains(QStringLiteral("backups")));
    }
    // With the connection closed, the next statement has to open the file again, and that is where
    // the upgrade gets its second chance.
    DBCtrl::CloseConn();
    EXPECT_EQ(digest(file), bytes);

    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    {
        NoticeRecorder notices;
        // 办公室设置 comes with version 2, so this select can succeed only after the upgrade.
        EXPECT_TRUE(DBCtrl::ExecuteSQL(QStringLiteral("select * from 办公室设置")));
        EXPECT_TRUE(notices.notices.isEmpty());
    }
    DBCtrl::CloseConn();
    setProgramDirectory(QString());
    EXPECT_EQ(fileVersion(file), Schema::newestVersion());
    EXPECT_EQ(fileDump(file), before);
    // One backup in all: the failed first round must not have left one.
    ASSERT_EQ(Backups::list(file).size(), 1);
    EXPECT_EQ(fileVersion(Backups::list(file).first().path), 1);
}

// An older version is no fault: check exits 0 and lists what an upgrade would add. The digest and
// the empty list of backups show that it did not upgrade the file itself.
TEST(SchemaVersion, CheckSaysWhatAnUpgradeWouldAddAndChangesNothing)
{
    QTemporaryDir dir;
    const QString file = firstVersionFile(dir);
    const QByteArray bytes = digest(file);
    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("数据库是版本 1")));
    EXPECT_TRUE(check.out.contains(QStringLiteral("版本 2: 办公室设置表")))
        << check.out.toStdString();
    EXPECT_EQ(digest(file), bytes);
    EXPECT_TRUE(Backups::list(file).isEmpty());
}

// Three ways to a database that are not the upgrade command: copy and restore from a version 1
// file, and init. The source has to stay at version 1 byte for byte while the result is of the
// newest version with the same rows.
TEST(SchemaVersion, CopiesRestoresAndNewDatabasesAreOfTheNewestVersion)
{
    QTemporaryDir dir;
    const QString old = firstVersionFile(dir);
    const QStringList rows = fileDump(old);
    const QByteArray oldBytes = digest(old);

    const QString copied = dir.filePath(QStringLiteral("copied.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("copy"), old, copied}).exitCode, 0);
    // The upgrade has to happen in the copy; done in the source before copying, it would change
    // this digest.
    EXPECT_EQ(digest(old), oldBytes);
    EXPECT_EQ(fileVersion(copied), Schema::newestVersion());
    EXPECT_EQ(fileDump(copied), rows);

    // An older backup comes back upgraded; the backup itself stays as it was.
    QTemporaryDir other;
    // In a directory of its own, because the old file is called db.mdb as well.
    const QString current = other.filePath(QStringLiteral("db.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("demo"), current}).exitCode, 0);
    const ToolRun restore = runTool({QStringLiteral("restore"), old, current});
    ASSERT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(digest(old), oldBytes);
    EXPECT_EQ(fileVersion(current), Schema::newestVersion());
    // The target held the demo's rows before, so equal dumps show that they were replaced by those
    // of the backup.
    EXPECT_EQ(fileDump(current), rows);

    const QString made = dir.filePath(QStringLiteral("init.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("init"), made, QStringLiteral("--password-stdin")}, "pw\n")
                  .exitCode,
              0);
    EXPECT_EQ(fileVersion(made), Schema::newestVersion());
    EXPECT_EQ(runTool({QStringLiteral("check"), made}).exitCode, 0);
}

// The login has always taken the first row of a name: each name becomes that one account, the
// rows after it move aside as they were, and every user is an administrator.
TEST(SchemaVersion, UpgradingToAccountsMakesEachNameOneAdministratorAndKeepsEveryRow)
{
    // admin stands in three rows with different passwords and clerk in one, so it can be told
    // which row became the account. The insert names no columns and relies on the table's order of
    // name and password.
    const QString users = QStringLiteral(
        "insert into \"Users\" values ('admin', 'first'), ('clerk', 'c'), ('admin', 'second'), "
        "('admin', 'third')");
    // The columns of a row come joined by a bar. admin keeps the password of its first row.
    const QStringList accounts{"admin|first|管理员", "clerk|c|管理员"};
    const QStringList setAside{"admin|second", "admin|third"};
    // One query for both engines. The quotes matter on Postgres, which turns unquoted names into
    // lower case; the order by 1 puts admin before clerk, as in the expected list.
    const QString accountsQuery = QStringLiteral(
        "select u.\"Name\", u.\"Password\", r.角色 from \"Users\" u join 用户角色 r on r.用户名 = "
        "u.\"Name\" order by 1");
    // Sorted by password, since the names are all the same: second comes before third.
    const QString setAsideQuery =
        QStringLiteral("select \"Name\", \"Password\" from 重名用户 order by 2");

    QTemporaryDir dir;
    const QString file = firstVersionFile(dir, {users});
    ASSERT_EQ(runTool({QStringLiteral("upgrade"), file}).exitCode, 0);
    EXPECT_EQ(fileRows(file, accountsQuery), accounts);
    EXPECT_EQ(fileRows(file, setAsideQuery), setAside);
    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // Rows set aside are mentioned with their number, 2 here, but they are no problem: the exit
    // code above stays 0.
    EXPECT_TRUE(check.out.contains(QStringLiteral("重名用户 表中有 2 行")))
        << check.out.toStdString();

    // The same on a server, where a row's place is its own.
    QString why;
    // Skipped only at this point, so the half with the file has been tested even where there is no
    // server.
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server({users});
    TestDatabase::useEngine(TestEngine::Sqlite);
    server.dropServerCode();
    for (const QString &drop : dropLaterTables().split(u';', Qt::SkipEmptyParts))
        server.exec(drop);
    server.exec(QStringLiteral("drop table ") + quoteIdentifier(Schema::versionTable));
    ASSERT_EQ(runTool({QStringLiteral("upgrade"), server.path()}).exitCode, 0);
    // The same two lists as for the file: both engines have to pick the same row as the first.
    EXPECT_EQ(server.rows(accountsQuery), accounts);
    EXPECT_EQ(server.rows(setAsideQuery), setAside);
}

// Like the test before, but with the users that the stored file really holds, read from it and not
// written here.
TEST(SchemaVersion, TheUsersOfAFileMadeByTheFirstVersionBecomeAdministrators)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(QFile::copy(firstDemo, file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList names = fileRows(file, QStringLiteral("select \"Name\" from \"Users\""));
    // Without any names the comparison below would be between two empty lists.
    ASSERT_FALSE(names.isEmpty());
    ASSERT_EQ(runTool({QStringLiteral("upgrade"), file}).exitCode, 0);
    QStringList administrators;
    for (const QString &name : names)
        administrators.append(name + QStringLiteral("|管理员"));
    // Neither query has an order, so the roles are expected in the sequence in which the users
    // were read.
    EXPECT_EQ(fileRows(file, QStringLiteral("select 用户名, 角色 from 用户角色")), administrators);
    // The table for the log exists after the upgrade and is empty: the upgrade does not enter
    // itself in it.
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from 操作记录")),
              QStringList{QStringLiteral("0")});
}

// On the file, the new table is filled through the tool's intake command; on the server, a row is
// inserted directly and the foreign key is looked up in the catalogue.
TEST(SchemaVersion, TheRegistrarNumbersComeInATableOfTheirOwnOnAFileAndOnAServer)
{
    // The first version's demo file, upgraded, takes a batch of registrar's numbers.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(QFile::copy(firstDemo, file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList before = fileDump(file);
    ASSERT_EQ(runTool({QStringLiteral("upgrade"), file}).exitCode, 0);
    // Tells two things at once: the table is there, and the upgrade did not make up numbers for
    // the students already stored.
    EXPECT_EQ(fileRows(file, QStringLiteral("select count(*) from 学生学籍号")), QStringList{"0"});
    const QString sheet = dir.filePath(QStringLiteral("s.csv"));
    // A single student, with a number too long for the 16-bit 学号 column. The sheet has no column
    // for a room, and the command below is given --allocate.
    ASSERT_TRUE(
        writeFileBytes(sheet, QStringLiteral("学籍号,姓名,性别\n202601010001,甲,男\n").toUtf8()));
    const ToolRun intake =
        runTool({QStringLiteral("intake"), file, sheet, QStringLiteral("--allocate")});
    ASSERT_EQ(intake.exitCode, 0) << intake.err.toStdString() << intake.out.toStdString();
    EXPECT_EQ(fileRows(file, QStringLiteral("select 学籍号 from 学生学籍号")),
              QStringList{"202601010001"});
    EXPECT_EQ(runTool({QStringLiteral("check"), file}).exitCode, 0);
    // A dump has one entry for each row, so one new student makes it longer by exactly one. 学生学籍号
    // is not among the tables of version 1, and its row is not counted.
    EXPECT_EQ(fileDump(file).size(), before.size() + 1) << "one student more, nothing else";

    // On a server the numbers are held to their students.
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server(standardSeed());
    TestDatabase::useEngine(TestEngine::Sqlite);
    server.dropServerCode();
    for (const QString &drop : dropLaterTables().split(u';', Qt::SkipEmptyParts))
        server.exec(drop);
    server.exec(QStringLiteral("drop table ") + quoteIdentifier(Schema::versionTable));
    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), server.path()});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    // The row is for student 1: with the foreign key in force, Postgres takes it only if that
    // student exists.
    server.exec(QStringLiteral("insert into 学生学籍号 values (1, '202601010001')"));
    // In pg_constraint, contype f is a foreign key, conrelid the table that has it and confrelid
    // the table it points to. The cast to regclass gives a name instead of a number, and Postgres
    // puts quotes around it because it is not plain ASCII.
    EXPECT_EQ(server.scalar(QStringLiteral("select confrelid::regclass::text from pg_constraint "
                                           "where conrelid = '学生学籍号'::regclass and contype "
                                           "= 'f'")),
              QStringLiteral("\"学生信息\""));
    EXPECT_EQ(runTool({QStringLiteral("check"), server.path()}).exitCode, 0);
}
