/*
 * Runs the tarnwick-db tool on throwaway databases and checks its exit code, its messages and what
 * it leaves on disk or on a server. A test hands runTool the arguments and the bytes for standard
 * input, then looks at the result by another way: SQL on the file, raw bytes, directory listings
 * or the program's own open. Files live in a temporary directory of the test that makes them. The
 * server tests skip themselves when testServer gives no address, and switch TestDatabase to
 * PostgreSQL just while they construct their databases. Exit code 0 means done, 1 a refusal or a
 * fault found, 2 a wrong command line.
 */
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Password.h"
#include "data/engine/Engine.h"
#include "data/files/DatabaseFile.h"
#include "data/store/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Every row of a query on the file, cells joined by '|'.
QStringList rows(const QString &path, const char *sql)
{
    // Table and column names are Chinese, so the narrow literals are decoded as UTF-8 before they
    // reach SQLite.
    return fileRows(path, QString::fromUtf8(sql));
}

// Hidden and System widen the listing to dot files and to sockets or pipes, so a stray file of
// those kinds shows too. Sorting by name gives a list that can be compared with a literal one.
QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// The new file is examined from four sides: its rows, its raw bytes, an open through Connection as
// the program does it, and the tool's own check.
TEST(TarnwickDb, InitMakesAnOpenableDatabaseWithAHashedFirstUser)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    // The line break ends the password and is not part of it: the hash below has to verify against
    // "Pa55 word" with its inner space and without the newline.
    const ToolRun run = runTool({QStringLiteral("init"), file, QStringLiteral("--user"),
                                 QStringLiteral("管理员"), QStringLiteral("--password-stdin")},
                                "Pa55 word\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QStringList users = rows(file, "select Name, Password from Users");
    ASSERT_EQ(users.size(), 1);
    // With a start and no end, section() returns everything after the first '|', so a hash that
    // held a '|' itself would still come back whole.
    const QString stored = users.first().section(QLatin1Char('|'), 1);
    EXPECT_TRUE(users.first().startsWith(QStringLiteral("管理员|")));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("Pa55 word")));
    // Searching the bytes instead of the table also finds a password left in a page that no row
    // refers to any more.
    EXPECT_FALSE(fileBytes(file).contains("Pa55 word"));
    // An empty table answers count(*) with one row "0", so this shows both that the table exists
    // and that nothing was put in it.
    for (const char *table : {"select count(*) from 房间类型", "select count(*) from 房间信息",
                              "select count(*) from 学生信息"})
        EXPECT_EQ(rows(file, table), QStringList{"0"});

    Connection connection;
    connection.setConnectionString(QStringLiteral("Data Source=") + file);
    EXPECT_TRUE(connection.open()) << connection.lastError().description.toStdString();

    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("数据库完好")));
    // Listed after the tool has run twice and while the connection above is still in scope, so a
    // journal or temporary file left by any of them would appear beside db.mdb.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"db.mdb"})
        << "no temporary file left";
}

// Two paths serve all cases: one that exists and must keep its content, one that does not and must
// not come into being.
TEST(TarnwickDb, NeverOverwritesAFileAndNeverTakesAPasswordItCannotAsk)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("db.mdb"));
    {
        // The inner block matters: the QFile destructor closes the file and so flushes "precious"
        // to disk before the tool looks at it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString fresh = dir.filePath(QStringLiteral("new.mdb"));
    // Code 1 is for a command that was understood but refused, such as an existing target or an
    // empty password line; code 2 is for a command line that is wrong in itself, such as a
    // password given as an argument or an unknown command.
    const struct
    {
        QStringList args;
        QByteArray input;
        QString file;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("init"), existing, QStringLiteral("--password-stdin")},
         "pw\n",
         existing,
         1},
        {{QStringLiteral("demo"), existing}, {}, existing, 1},
        // No terminal and no --password-stdin: nothing to read a password from.
        {{QStringLiteral("init"), fresh}, "pw\npw\n", fresh, 1},
        {{QStringLiteral("init"), fresh, QStringLiteral("--password-stdin")}, "\n", fresh, 1},
        {{QStringLiteral("init"), fresh, QStringLiteral("pw")}, {}, fresh, 2},
        {{QStringLiteral("frobnicate"), fresh}, {}, fresh, 2},
    };
    for (const auto &c : cases) {
        const ToolRun run = runTool(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    // Looking once after the loop is enough, since a file written or made by any one of the runs
    // would still be there.
    EXPECT_EQ(fileBytes(existing), QByteArray("precious"));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"db.mdb"});
}

// The demo data is random or not as the tool likes: the test holds it to ranges and rules, not to
// fixed rows, so the data can be changed as long as these keep.
TEST(TarnwickDb, DemoHoldsARealisticDormitoryAndPrintsThePasswordOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const ToolRun run = runTool({QStringLiteral("demo"), file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The group takes the characters after "口令 " up to the next white space, so the printed
    // password must contain none, and the two spaces before 口令 belong to the expected wording.
    const QRegularExpressionMatch login =
        QRegularExpression(QStringLiteral("用户名 admin  口令 (\\S+)")).match(run.out);
    // Stops here when nothing matched, because captured(1) would be empty and an empty text is
    // found in any file, which would make the byte search below fail for the wrong reason.
    ASSERT_TRUE(login.hasMatch()) << run.out.toStdString();
    const QString password = login.captured(1);
    EXPECT_GE(password.size(), 12);

    const QStringList users = rows(file, "select Name, Password from Users");
    ASSERT_EQ(users.size(), 1);
    EXPECT_TRUE(verifyPassword(users.first().section(QLatin1Char('|'), 1), password));
    EXPECT_FALSE(fileBytes(file).contains(password.toUtf8()));

    // toInt() gives 0 for anything that is not a number, which then fails the lower bounds below.
    const int types = rows(file, "select count(*) from 房间类型").first().toInt();
    const int rooms = rows(file, "select count(*) from 房间信息").first().toInt();
    const int students = rows(file, "select count(*) from 学生信息").first().toInt();
    EXPECT_GE(types, 3);
    EXPECT_GE(rooms, 25);
    EXPECT_LE(rooms, 40);
    EXPECT_GE(students, 80);
    EXPECT_LE(students, 130);
    // SQLite sorts by the UTF-8 bytes, which puts 女 (U+5973) before 男 (U+7537). A null or a third
    // value would add a row and fail the comparison.
    EXPECT_EQ(rows(file, "select distinct 使用性别 from 房间信息 order by 1"),
              (QStringList{"女", "男"}));
    // Both optional columns must occur empty, so that the demo shows how a missing value looks,
    // yet more than half of the students need a class: with 96 students, 96 / 2 = 48, so at least
    // 49.
    EXPECT_GT(rows(file, "select count(*) from 学生信息 where 电话 is null").first().toInt(), 0);
    EXPECT_GT(rows(file, "select count(*) from 学生信息 where 班级 is null").first().toInt(), 0);
    EXPECT_GT(rows(file, "select count(*) from 学生信息 where 班级 is not null").first().toInt(),
              students / 2);
    // An inner join drops students whose room does not exist, so they are not counted here; the
    // check run at the end of the test is what would report them.
    EXPECT_EQ(rows(file, "select count(*) from 学生信息 s join 房间信息 r on s.房间编号 = "
                         "r.房间编号 where s.性别 <> r.使用性别"),
              QStringList{"0"})
        << "every student lives in a room for their sex";
    // The inner query yields one row for each overfull room. A room has one type, so max() merely
    // picks that type's limit inside the group. Counting from outside turns "no such room" into
    // the row "0" instead of an empty result.
    EXPECT_EQ(rows(file, "select count(*) from (select r.房间编号 from 房间信息 r join 房间类型 t "
                         "on r.房间类型 = t.类型编号 join 学生信息 s on s.房间编号 = r.房间编号 "
                         "group by r.房间编号 having count(*) > max(t.限住人数))"),
              QStringList{"0"})
        << "no room over its capacity";
    EXPECT_EQ(runTool({QStringLiteral("check"), file}).exitCode, 0);
}

// The first run gives no --user, and the later passwd for "admin" works on the account that init
// made by itself.
TEST(TarnwickDb, PasswdReplacesTheFirstMatchingUsersPassword)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("init"), file, QStringLiteral("--password-stdin")}, "first\n")
                  .exitCode,
              0);
    // A Windows line end must go as a whole: if just the "\n" were cut, the hash would be that of
    // "second\r" and the check against "second" would fail.
    const ToolRun run = runTool({QStringLiteral("passwd"), file, QStringLiteral("admin"),
                                 QStringLiteral("--password-stdin")},
                                "second\r\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString stored = rows(file, "select Password from Users").first();
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("second")));
    EXPECT_FALSE(verifyPassword(stored, QStringLiteral("first")));

    // A name that is not there has to be repeated in the message, and the stored text is compared
    // in full to show that no other user's password was replaced instead.
    const ToolRun unknown = runTool({QStringLiteral("passwd"), file, QStringLiteral("nobody"),
                                     QStringLiteral("--password-stdin")},
                                    "x\n");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("nobody")));
    EXPECT_EQ(rows(file, "select Password from Users").first(), stored);

    // The sample is in the old format, which passwd does not take; other tests here read the same
    // file through import.
    const ToolRun foreign =
        runTool({QStringLiteral("passwd"), QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"),
                 QStringLiteral("admin"), QStringLiteral("--password-stdin")},
                "x\n");
    EXPECT_EQ(foreign.exitCode, 1);
}

// Each case is a copy of one good database with a single thing altered, so the finding can be put
// down to that alteration.
TEST(TarnwickDb, CheckReportsWhatIsWrongWithoutChangingTheFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("init"), good, QStringLiteral("--password-stdin")}, "pw\n")
                  .exitCode,
              0);
    // Copies the good file under a new name, alters the copy with the SQL and returns its path.
    // The good file itself stays as it was, as it is also the first case of the table.
    auto variant = [&](const QString &name, const char *sql) {
        const QString path = dir.filePath(name);
        QFile::copy(good, path);
        execOnFile(path, QString::fromUtf8(sql));
        return path;
    };
    const QString noUsersTable = variant(QStringLiteral("a.mdb"), "drop table Users");
    // A readable password is mentioned but is no fault: the expected exit code for this file is 0.
    const QString plain = variant(QStringLiteral("b.mdb"), "update Users set Password = 'pw'");
    // The new database has no rooms at all, so room 9 of student 1 leads nowhere.
    const QString orphan =
        variant(QStringLiteral("c.mdb"), "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                                         "日期) values (1, 'a', '男', 9, 0, 'd')");
    const QString nobody = variant(QStringLiteral("d.mdb"), "delete from Users");
    // A room whose sex was changed with a student of the other sex in it.
    const QString mixed =
        variant(QStringLiteral("e.mdb"),
                "insert into 房间类型 values (1, '四人间', 4); insert into 房间信息 (房间编号, "
                "房间类型, 可否入住, 使用性别) values (101, 1, 1, '女'); insert into 学生信息 "
                "(学号, 姓名, 性别, 房间编号, 房间标识, 年龄, 日期) values (1, 'a', '男', 101, 1, "
                "0, 'd')");
    // A name written by another program, longer than any window shows.
    const QString longName =
        variant(QStringLiteral("f.mdb"),
                "insert into 房间类型 values (1, '四人间', 4); insert into 房间信息 (房间编号, "
                "房间类型, 可否入住, 使用性别) values (101, 1, 1, '男'); insert into 学生信息 "
                "(学号, 姓名, 性别, 房间编号, 房间标识, 年龄, 日期) values (7, printf('%.*c', "
                "5000, 'x'), '男', 101, 1, 0, 'd')");

    // The text in says is looked for in both output streams joined, so the table does not fix
    // whether a finding goes to standard output or to standard error.
    const struct
    {
        QString file;
        int exitCode;
        QString says;
    } cases[] = {
        {good, 0, QStringLiteral("数据库完好")},
        {noUsersTable, 1, QStringLiteral("缺少表 Users")},
        {plain, 0, QStringLiteral("明文")},
        {orphan, 1, QStringLiteral("学生 (学号 1) 的房间 9 在 房间信息 中不存在")},
        {nobody, 1, QStringLiteral("没有人能登录")},
        {mixed, 1, QStringLiteral("房间 (房间编号 101) 的使用性别为女,住有 1 名性别不是女的学生")},
        {longName, 0,
         QStringLiteral(
             "注意: 学生信息 (学号 7) 的 姓名 有 5000 个字符,比窗口能显示的长:列表中只显示"
             "前 500 个,提示中前 4000 个")},
        {QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"), 1,
         QStringLiteral("不是 Tarnwick 数据库")},
        {dir.filePath(QStringLiteral("missing.mdb")), 1, QStringLiteral("找不到文件")},
    };
    for (const auto &c : cases) {
        // Read right before the run and again after it: check has to leave even a faulty database
        // as it found it, byte for byte.
        const QByteArray before = fileBytes(c.file);
        const ToolRun run = runTool({QStringLiteral("check"), c.file});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.file.toStdString() << run.out.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(c.says))
            << c.file.toStdString() << ": " << (run.out + run.err).toStdString();
        EXPECT_EQ(fileBytes(c.file), before);
    }
}

namespace {

// A Unix socket bound at the path, for as long as the object lives.
class BoundSocket
{
public:
    explicit BoundSocket(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The braces zero the whole address. At most sizeof sun_path - 1 bytes are copied into it,
        // so a zero byte always ends the name.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(),
                    size_t(qMin<qsizetype>(name.size(), sizeof address.sun_path - 1)));
        // bind() is what creates the file at the path. EXPECT is used because the fatal ASSERT
        // macros return from the function and cannot be used in a constructor.
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    }
    // Closing the descriptor does not remove the socket's file; the temporary directory takes it
    // away when it is deleted.
    ~BoundSocket() { ::close(m_fd); }

private:
    int m_fd;
};

} // namespace

// Opening a FIFO for reading blocks until someone opens it for writing, so a tool that simply
// opened its argument would hang here. The kind of file has to be found out before the open.
TEST(TarnwickDb, APathThatIsNoRegularFileIsRefusedAtOnceSayingWhatItIs)
{
    QTemporaryDir dir;
    const QString directory = dir.filePath(QStringLiteral("dir.mdb"));
    ASSERT_TRUE(QDir().mkdir(directory));
    const QString fifo = dir.filePath(QStringLiteral("fifo.mdb"));
    // Mode 0600 lets the owner read and write, so a refusal cannot come from missing permissions.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socket = dir.filePath(QStringLiteral("socket.mdb"));
    // Declared after dir and therefore destroyed before it, so the socket is closed by the time
    // its directory is removed.
    BoundSocket bound(socket);
    const struct
    {
        QString path;
        QString says;
    } paths[] = {
        {directory, QStringLiteral("是一个目录")},
        {fifo, QStringLiteral("是一个命名管道 (FIFO)")},
        {socket, QStringLiteral("是一个套接字")},
        {QStringLiteral("/dev/null"), QStringLiteral("是一个设备文件")},
    };
    const QString target = dir.filePath(QStringLiteral("new.mdb"));
    for (const auto &p : paths) {
        // The path is tried as the source of three commands. The same input goes to all of them,
        // so passwd cannot fail for want of a password.
        for (const QStringList &args :
             {QStringList{QStringLiteral("check"), p.path},
              QStringList{QStringLiteral("passwd"), p.path, QStringLiteral("admin"),
                          QStringLiteral("--password-stdin")},
              QStringList{QStringLiteral("import"), p.path, target}}) {
            // Names the command in the report of any failure inside this round of the loop.
            SCOPED_TRACE(args.join(' ').toStdString());
            QElapsedTimer timer;
            timer.start();
            const ToolRun run = runTool(args, "pw\n");
            // The limit of 5000 ms includes starting the tool; it is there to tell an answer from
            // a wait, not to measure speed.
            EXPECT_LT(timer.elapsed(), 5000) << "answered at once";
            EXPECT_EQ(run.exitCode, 1);
            // The message must join path and kind, as in "…/fifo.mdb 是一个命名管道 (FIFO)", so that the
            // user sees which argument was meant.
            EXPECT_TRUE(run.err.contains(p.path + QStringLiteral(" ") + p.says))
                << run.err.toStdString();
        }
    }
    // The refused imports must not have made their target either, not even as an empty file.
    EXPECT_FALSE(QFile::exists(target));
}

TEST(TarnwickDb, NoCommandLeavesAFileBesideTheDatabase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("init"), file, QStringLiteral("--password-stdin")}, "pw\n")
                  .exitCode,
              0);
    const QString wal = dir.filePath(QStringLiteral("wal.mdb"));
    ASSERT_TRUE(QFile::copy(file, wal));
    // WAL mode is stored in the database file, so later connections use it too and create -wal and
    // -shm files next to it while they are open. This makes the second file the harder case.
    ASSERT_TRUE(execOnFile(wal, QStringLiteral("pragma journal_mode = wal")));
    // Shows that the setup has cleaned up after itself; otherwise a leftover found below could not
    // be blamed on the tool.
    ASSERT_EQ(filesIn(dir.path()),
              (QStringList{QStringLiteral("db.mdb"), QStringLiteral("wal.mdb")}));

    // import stands last because it is the one run that rightly adds a file.
    const QList<QStringList> runs = {
        {QStringLiteral("check"), file},
        {QStringLiteral("check"), wal},
        {QStringLiteral("passwd"), file, QStringLiteral("admin"),
         QStringLiteral("--password-stdin")},
        {QStringLiteral("passwd"), wal, QStringLiteral("admin"),
         QStringLiteral("--password-stdin")},
        {QStringLiteral("import"), QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"),
         dir.filePath(QStringLiteral("new.mdb"))},
    };
    QStringList expected = filesIn(dir.path());
    for (const QStringList &args : runs) {
        const ToolRun run = runTool(args, "pw2\n");
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << run.err.toStdString();
        // After the import the new database is expected as well, placed between db and wal because
        // filesIn sorts by name.
        if (args.first() == QLatin1String("import"))
            expected = QStringList{QStringLiteral("db.mdb"), QStringLiteral("new.mdb"),
                                   QStringLiteral("wal.mdb")};
        EXPECT_EQ(filesIn(dir.path()), expected) << args.join(' ').toStdString();
    }
}

// A real crash is not needed: the database and its journal are copied while a large transaction is
// still open, and the copies are what a crash would leave.
TEST(TarnwickDb, CheckTellsOfAnInterruptedChangeAndChecksWhatRollingItBackLeaves)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_EQ(runTool({QStringLiteral("demo"), original}).exitCode, 0);

    // The files as a crash in the middle of a large change leaves them: changed pages already
    // written to the database, the journal holding what they were.
    QTemporaryDir crashed;
    const QString file = crashed.filePath(QStringLiteral("db.mdb"));
    {
        // The raw SQLite interface keeps the transaction open across the file copies below.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(original).constData(), &db,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // With room for just 2 pages in the cache, SQLite has to write changed pages to the
        // database before any commit. The 3000 rows with names of 500 digits come to some 1.5
        // million characters, far more than the cache holds.
        ASSERT_EQ(sqlite3_exec(db,
                               "pragma cache_size = 2; begin; "
                               "with recursive n(i) as (select 1 union all select i + 1 from n "
                               "where i < 3000) insert into 学生信息 (学号, 姓名, 性别, 房间编号, "
                               "年龄, 日期) select i, printf('%0500d', i), '男', 101, 0, 'd' "
                               "from n; update Users set Password = 'changed'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        // Both files have to be copied before the rollback, which restores the original and does
        // away with its journal. No connection holds a lock on the copies, so SQLite takes the
        // copied journal as one to be rolled back.
        ASSERT_TRUE(QFile::copy(original, file));
        ASSERT_TRUE(
            QFile::copy(original + QStringLiteral("-journal"), file + QStringLiteral("-journal")));
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    }
    const QByteArray before = fileBytes(file);
    const QByteArray journal = fileBytes(file + QStringLiteral("-journal"));
    // Without a journal there would be no interrupted change to find, and the rest would prove
    // nothing.
    ASSERT_FALSE(journal.isEmpty());

    const ToolRun check = runTool({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("文件有一次中断的修改")))
        << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("这次修改会被撤销"))) << check.out.toStdString();
    // The demo has 96 students. The 3000 inserted ones were never committed, so a count that
    // included any of them would mean that check read the half-written state.
    EXPECT_TRUE(check.out.contains(QStringLiteral("学生信息: 96 行"))) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("数据库完好")));
    // An ordinary open for writing would restore the pages and delete the journal; check has to
    // reach its result with both files left as they are.
    EXPECT_EQ(fileBytes(file), before) << "check changes nothing";
    EXPECT_EQ(fileBytes(file + QStringLiteral("-journal")), journal);

    // The program's write-open rolls it back.
    EngineError error;
    std::shared_ptr<Engine> db = openDatabase(file, &error);
    ASSERT_NE(db, nullptr) << error.message().toStdString();
    // This local hides the helper function rows() for the remainder of the test.
    Recordset rows;
    ASSERT_TRUE(db->execute(QStringLiteral("select count(*) from 学生信息"), {}, &rows, &error));
    EXPECT_EQ(rows.field(0).toInt(), 96);
    db.reset();
    // The missing journal shows that the rollback was really carried out in the file and not just
    // allowed for while reading, as check does.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
}

// The data goes from file to server to a second file, and the two files are then compared by SQL,
// so a loss in either direction shows.
TEST(TarnwickDb, CopyBringsADatabaseOntoAServerAndBackRowForRow)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    QStringList seed = standardSeed();
    // Texts as they come: byte-order marks, quotes, spaces, characters outside the BMP; Null
    // and empty text told apart; the 16-bit limits; an orphan that check would name.
    seed.append(QStringLiteral(
        "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期) values "
        "(-32768, char(65279) || '王''\"x', '男', 999, 32767, '', NULL, '30 Aug 2023'), "
        "(32767, '  𠀀  ', '女', 201, 0, ' ', '一班', '2026/12/22')"));
    ASSERT_TRUE(createDatabase(file, seed));
    // The engine setting applies to TestDatabase objects constructed after it, so it is switched
    // for one declaration and then set back.
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server; // an empty schema of its own, whose tables the copy makes
    TestDatabase::useEngine(TestEngine::Sqlite);
    const QString location = server.path();
    // The schema's tables, made empty for the test, go first: copy makes its own.
    server.dropTables();

    const ToolRun there = runTool({QStringLiteral("copy"), file, location});
    ASSERT_EQ(there.exitCode, 0) << there.err.toStdString();
    // Three students from the standard seed and the two added above make 5.
    EXPECT_TRUE(there.out.contains(QStringLiteral("学生信息: 5 行"))) << there.out.toStdString();
    // The same copy again finds the tables of the first one and must refuse, so data on a server
    // is not overwritten or mixed.
    const ToolRun again = runTool({QStringLiteral("copy"), file, location});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("已有 Tarnwick 的表")))
        << again.err.toStdString();

    const QString back = dir.filePath(QStringLiteral("back.mdb"));
    const ToolRun home = runTool({QStringLiteral("copy"), location, back});
    ASSERT_EQ(home.exitCode, 0) << home.err.toStdString();
    // hex() makes spaces and invisible characters count in the comparison, and quote() writes NULL
    // and '' differently. The rowid of Users is compared too, so the accounts must keep their
    // numbers and not merely their content.
    for (const char *sql :
         {"select 学号, hex(姓名), hex(性别), 房间编号, 年龄, quote(电话), quote(班级), hex(日期) "
          "from 学生信息 order by 学号",
          "select * from 房间信息 order by 房间编号", "select * from 房间类型 order by 类型编号",
          "select rowid, hex(Name), hex(Password) from Users order by rowid"})
        EXPECT_EQ(rows(back, sql), rows(file, sql)) << sql;
    EXPECT_EQ(runTool({QStringLiteral("check"), location}).exitCode, 1) << "the orphan is named";
    // The old format is for import; copy refuses it as a source.
    EXPECT_EQ(
        runTool({QStringLiteral("copy"), QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"),
                 dir.filePath(QStringLiteral("x.mdb"))})
            .exitCode,
        1);
}

TEST(TarnwickDb, EveryCommandTakesAServerWhereItTakesAFile)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Three empty schemas of the test database, one for each command that makes a database.
    TestDatabase::useEngine(TestEngine::Postgres);
    // Separate databases are needed because a command that makes a database refuses one that
    // already has the program's tables.
    TestDatabase forInit, forDemo, forImport;
    TestDatabase::useEngine(TestEngine::Sqlite);
    for (const TestDatabase *db : {&forInit, &forDemo, &forImport})
        db->dropTables();
    const ToolRun init = runTool({QStringLiteral("init"), forInit.path(), QStringLiteral("--user"),
                                  QStringLiteral("舍监"), QStringLiteral("--password-stdin")},
                                 "pw\n");
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    // The names are in double quotes because PostgreSQL folds unquoted ones to lower case and
    // would look for a table users.
    EXPECT_TRUE(isPasswordHash(forInit.scalar(QStringLiteral("select \"Password\" from \"Users\" "
                                                             "where \"Name\" = '舍监'"))));
    const ToolRun demo = runTool({QStringLiteral("demo"), forDemo.path()});
    EXPECT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    EXPECT_GE(forDemo.scalar(QStringLiteral("select count(*) from 学生信息")).toInt(), 80);
    const ToolRun imported =
        runTool({QStringLiteral("import"), QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"),
                 forImport.path()});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(forImport.scalar(QStringLiteral("select count(*) from 学生信息")),
              QStringLiteral("3"));

    const ToolRun passwd = runTool({QStringLiteral("passwd"), forDemo.path(),
                                    QStringLiteral("admin"), QStringLiteral("--password-stdin")},
                                   "新口令\n");
    EXPECT_EQ(passwd.exitCode, 0) << passwd.err.toStdString();
    // No where clause is needed, as the demo has a single user. The password is Chinese, so the
    // bytes on standard input must be read as UTF-8 for it to verify.
    EXPECT_TRUE(verifyPassword(forDemo.scalar(QStringLiteral("select \"Password\" from \"Users\"")),
                               QStringLiteral("新口令")));
    // This loop has to run before the view is created below, since from then on check refuses
    // forDemo.
    for (const TestDatabase *db : {&forInit, &forDemo, &forImport}) {
        const ToolRun check = runTool({QStringLiteral("check"), db->path()});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains(QStringLiteral("数据库完好")));
    }
    // What the server holds besides is named, and code of others there refuses the database.
    forDemo.exec(QStringLiteral("create view everyone as select \"Name\" from \"Users\""));
    const ToolRun withView = runTool({QStringLiteral("check"), forDemo.path()});
    EXPECT_EQ(withView.exitCode, 1);
    EXPECT_TRUE(withView.out.contains(QStringLiteral("视图 everyone")))
        << withView.out.toStdString();
    // A database that holds our tables is never made again.
    const ToolRun again = runTool({QStringLiteral("demo"), forInit.path()});
    // These tables were made by init and the refused command is demo, so what counts is that they
    // exist, not which command made them.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("已有 Tarnwick 的表")))
        << again.err.toStdString();
}

// A tool whose modules are not beside it (libexec/tarnwick) works on files and says which module
// is missing where it would need one: libpq's for a server, the spreadsheet writer's.
TEST(TarnwickDb, WithoutItsModulesTheToolSaysWhichOneIsMissing)
{
    QTemporaryDir dir;
    // The tool is copied into bin/ of an otherwise empty directory. Its modules would be in
    // libexec/tarnwick next to bin/, and that directory is never created.
    const QString tool = dir.filePath(QStringLiteral("bin/tarnwick-db"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    // QFile::copy takes over the permissions as well, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_DB_TOOL), tool));
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    const Outcome made = createDatabase(file, standardSeed());
    ASSERT_TRUE(made) << made.text.toStdString();
    // Starts the copied tool and waits up to 60 seconds for it. A crash becomes exit code -1,
    // which none of the expectations below accept.
    auto run = [&tool](const QStringList &args) {
        QProcess process;
        process.start(tool, args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                       QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
    };

    // A check of a file has to succeed without any module, so one may be loaded only when a
    // command needs it.
    const ToolRun check = run({QStringLiteral("check"), file});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    // The first case needs a server's module because its argument is a connection string, the
    // second because its output name ends in .xlsx.
    const struct
    {
        QStringList args;
        QString module;
    } cases[] = {
        {{QStringLiteral("check"), QStringLiteral("host=%1 dbname=tarnwick").arg(dir.path())},
         QStringLiteral("tarnwick-postgresql.so")},
        {{QStringLiteral("export"), file, QStringLiteral("students"),
          dir.filePath(QStringLiteral("学生.xlsx"))},
         QStringLiteral("tarnwick-export.so")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ToolRun refused = run(c.args);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("找不到 Tarnwick 的模块 ") + c.module))
            << refused.err.toStdString();
        // The directory that was searched must be named too, so that the user knows where the
        // module belongs.
        EXPECT_TRUE(refused.err.contains(dir.filePath(QStringLiteral("libexec/tarnwick"))))
            << refused.err.toStdString();
    }
    // The refusal has to come before the output file is created.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("学生.xlsx"))));
}

// A server that cannot be reached: what to do, in Chinese, then libpq's own words.
TEST(TarnwickDb, AServerThatCannotBeReachedIsToldWhatToDoBeforeLibpqsWords)
{
    // libpq takes a host that begins with '/' as the directory of a Unix socket. This one is
    // empty, so the connection fails without any network or server being involved.
    QTemporaryDir nowhere;
    const ToolRun run = runTool(
        {QStringLiteral("check"), QStringLiteral("host=%1 dbname=tarnwick").arg(nowhere.path())});
    EXPECT_EQ(run.exitCode, 1);
    const qsizetype advice = run.err.indexOf(QStringLiteral("连不上数据库服务器:请检查"));
    const qsizetype libpq = run.err.indexOf(QStringLiteral("libpq: "));
    // indexOf() gives -1 for a missing text. The first position must be at least 0 and each later
    // one greater than the one before, so the three comparisons prove that all parts are there and
    // in this order.
    EXPECT_GE(advice, 0) << run.err.toStdString();
    EXPECT_GT(libpq, advice) << run.err.toStdString();
    EXPECT_GT(run.err.indexOf(nowhere.path() + QStringLiteral("/.s.PGSQL")), libpq)
        << run.err.toStdString();
}
