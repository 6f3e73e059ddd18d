// The tool interrupted: by a signal it can catch, by SIGKILL, which it cannot, its reading
// child left behind by a killed import, and a backup killed half-way; and a desk killed in the
// middle of a move. The tool or the desk is stopped at a known point by the hold points
// library (support/HoldPoints.c), loaded with LD_PRELOAD.

#include "support/Desk.h"
#include "support/EngineTest.h"
#include "support/ToolRun.h"

#include "data/files/Backups.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The old-format file the import runs read; its path is fixed at build time through TEST_DATA_DIR.
const QString sample = QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb");

// Hidden files have to be listed, because the temporary names begin with a dot and a leftover
// would otherwise go unseen. Sorting by name lets a test compare the whole list: ".db.mdb..."
// comes before "db.mdb". Subdirectories are left out.
QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The child keeps the environment of the test and gets three variables on top: the library to
// preload, the point to stop at and the file to report in.
QProcessEnvironment heldAt(const QString &point, const QString &markerFile)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HOLD_POINTS_LIBRARY));
    environment.insert(QStringLiteral("TARNWICK_TEST_HOLD"), point);
    environment.insert(QStringLiteral("TARNWICK_TEST_MARKER"), markerFile);
    return environment;
}

// Waits until the process that was started got to the hold point; its pid then, else 0.
qint64 waitForHold(QProcess &process, const QString &point, const QString &markerFile)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        // The marker holds the point and the pid, as in "link 4242". An empty file splits into one
        // empty word, so it fails the size check and the loop asks again.
        const QList<QByteArray> words = fileBytes(markerFile).trimmed().split(' ');
        if (words.size() == 2 && words.first() == point.toUtf8())
            return words.last().toLongLong();
        if (process.state() == QProcess::NotRunning)
            return 0;
        QThread::msleep(5);
    }
    // Twenty seconds went by without the marker. Zero is free to mean failure, since no held
    // process can have it as its pid.
    return 0;
}

// The tool, stopped where the hold point says, with the pid of the process that got there.
struct HeldTool
{
    // The process started directly. Its pid differs from heldPid when a child of the tool is the
    // one held, so the tests send their signals to processId(). Destroying the QProcess kills it
    // if it still runs, so a failed assertion does not leave a held tool behind.
    QProcess process;
    qint64 heldPid = 0;
};

// The input is written and its channel closed before the wait, so a run that reads a password from
// standard input gets it, and the end of input, and can go on to the hold point. False means the
// point was not reached.
bool startHeld(HeldTool &tool, const QStringList &args, const QString &point,
               const QString &markerFile, const QByteArray &input = QByteArray())
{
    startTool(tool.process, args, heldAt(point, markerFile));
    tool.process.write(input);
    tool.process.waitForBytesWritten(5000);
    tool.process.closeWriteChannel();
    tool.heldPid = waitForHold(tool.process, point, markerFile);
    return tool.heldPid != 0;
}

// Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists by that
// measure, hence the second look at its state.
bool processGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    // Ended, and only not yet reaped by whoever adopted it.
    const QByteArray status = fileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // The line reads like "4242 (name) Z 1 ...". The name may itself hold spaces or brackets, so
    // the state is found from the last closing bracket: two characters on, past the space. If the
    // text is empty, close is -1 and the answer is false; a caller that polls asks again.
    const qsizetype close = status.lastIndexOf(')');
    return close > 0 && status.mid(close + 2, 1) == "Z";
}

// One run of the tool that creates a database file; name serves only the failure trace.
struct Making
{
    const char *name;
    QStringList args; // the target last
    QByteArray input;
};

// The three commands that make a database. Only init needs input: the password line that
// --password-stdin reads.
QList<Making> makings(const QString &target)
{
    return {
        {"init", {QStringLiteral("init"), target, QStringLiteral("--password-stdin")}, "pw\n"},
        {"demo", {QStringLiteral("demo"), target}, {}},
        {"import", {QStringLiteral("import"), sample, target}, {}},
    };
}

} // namespace

TEST(Interruption, ACaughtSignalRemovesWhatTheRunWasMakingAndExits128PlusTheSignal)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // Shared by the three runs for one signal. Each must leave it empty, or the file count of
        // the next one is wrong.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("db.mdb"));
        for (const Making &making : makings(target)) {
            SCOPED_TRACE(
                QStringLiteral("%1, signal %2").arg(making.name).arg(signal).toStdString());
            // The marker lives outside the directory under test, so it is not counted there, and
            // is new for each run, so an earlier run's pid cannot be taken for this one's.
            QTemporaryDir markers;
            HeldTool tool;
            ASSERT_TRUE(startHeld(tool, making.args, QStringLiteral("link"),
                                  markers.filePath(QStringLiteral("marker")), making.input));
            EXPECT_EQ(filesIn(dir.path()).size(), 1)
                << "the finished file, under its temporary name";
            ::kill(pid_t(tool.process.processId()), signal);
            ASSERT_TRUE(tool.process.waitForFinished(10000));
            // QProcess reports CrashExit for a process that a signal ended, so this shows that the
            // tool caught the signal and exited by itself.
            EXPECT_EQ(tool.process.exitStatus(), QProcess::NormalExit);
            // SIGHUP is 1, SIGINT 2 and SIGTERM 15, giving 129, 130 and 143.
            EXPECT_EQ(tool.process.exitCode(), 128 + signal);
            EXPECT_EQ(filesIn(dir.path()), QStringList()) << "neither the file nor a temporary one";
        }
    }
}

TEST(Interruption, AfterSigkillTheNextRunRemovesTheStaleTemporaryFileAndSaysSo)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("db.mdb"));
    // A temporary file of a process that still runs (this one) is someone's work in progress.
    const QString living = dir.filePath(QStringLiteral(".db.mdb.%1.0badf00d.tmp").arg(::getpid()));
    ASSERT_TRUE(writeFileBytes(living, "busy"));
    for (const Making &making : makings(target)) {
        SCOPED_TRACE(making.name);
        QTemporaryDir markers;
        HeldTool tool;
        ASSERT_TRUE(startHeld(tool, making.args, QStringLiteral("link"),
                              markers.filePath(QStringLiteral("marker")), making.input));
        ::kill(pid_t(tool.process.processId()), SIGKILL);
        // This also reaps the killed tool, so its pid is no longer held by a zombie when the next
        // run starts.
        ASSERT_TRUE(tool.process.waitForFinished(10000));
        const QStringList left = filesIn(dir.path());
        // The living process's file and the one the killed run left.
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();

        const ToolRun next = runTool(making.args, making.input);
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_TRUE(next.err.contains(QStringLiteral("已删除一次中断的运行留下的临时文件")))
            << next.err.toStdString();
        // The killed run's file is gone and the new database is in place, while the file carrying
        // this test's own pid has survived.
        EXPECT_EQ(filesIn(dir.path()),
                  (QStringList{QFileInfo(living).fileName(), QStringLiteral("db.mdb")}));
        // The next command must find no target, as the first one did; the living file stays for
        // all three.
        QFile::remove(target);
    }
}

TEST(Interruption, TheReadingChildEndsWithAKilledImport)
{
    QTemporaryDir dir;
    QTemporaryDir markers;
    HeldTool tool;
    ASSERT_TRUE(
        startHeld(tool, {QStringLiteral("import"), sample, dir.filePath(QStringLiteral("db.mdb"))},
                  QStringLiteral("reader"), markers.filePath(QStringLiteral("marker"))));
    ASSERT_NE(tool.heldPid, tool.process.processId()) << "held in the child";
    // Without this, a child that had ended before the kill would let the last check pass for
    // nothing.
    EXPECT_FALSE(processGone(tool.heldPid));
    ::kill(pid_t(tool.process.processId()), SIGKILL);
    ASSERT_TRUE(tool.process.waitForFinished(10000));
    // The reader is not a child of this test, so it cannot be waited for, only polled, for up to
    // five seconds.
    QElapsedTimer waited;
    waited.start();
    while (!processGone(tool.heldPid) && waited.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(processGone(tool.heldPid)) << "the reader outlived its import";
    // Stopped while reading, the import leaves not even a temporary file, unlike a run killed at
    // "link".
    EXPECT_EQ(filesIn(dir.path()), QStringList());
}

TEST(Interruption, ABackupKilledLeavesTheDatabaseAsItWasAndNoBackupThatLooksComplete)
{
    // Held as it starts copying pages, and with every page copied but the file not yet in
    // place.
    for (const QString point : {QStringLiteral("backup"), QStringLiteral("link")}) {
        SCOPED_TRACE(point.toStdString());
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("db.mdb"));
        ASSERT_EQ(runTool({QStringLiteral("demo"), database}).exitCode, 0);
        // Kept whole, so that the comparison after the kill is byte for byte.
        const QByteArray before = fileBytes(database);
        const QString folder = Backups::folderOf(database);

        QTemporaryDir markers;
        HeldTool tool;
        ASSERT_TRUE(startHeld(tool, {QStringLiteral("backup"), database}, point,
                              markers.filePath(QStringLiteral("marker"))));
        ::kill(pid_t(tool.process.processId()), SIGKILL);
        ASSERT_TRUE(tool.process.waitForFinished(10000));

        EXPECT_EQ(fileBytes(database), before);
        EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("db.mdb")})
            << "no journal or other file beside the database";
        // The unfinished copy is in the folder, as the next lines show, yet it must not be offered
        // as a backup.
        EXPECT_TRUE(Backups::list(database).isEmpty());
        const QStringList left = filesIn(folder);
        // An empty list would make the loop below pass without checking a name.
        ASSERT_FALSE(left.isEmpty()) << "the killed run's unfinished copy";
        for (const QString &name : left)
            EXPECT_TRUE(name.startsWith(QLatin1Char('.')) && name.contains(QStringLiteral(".tmp")))
                << name.toStdString() << ": only a hidden temporary name";

        const ToolRun next = runTool({QStringLiteral("backup"), database});
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_TRUE(next.err.contains(QStringLiteral("已删除一次中断的运行留下的临时文件")))
            << next.err.toStdString();
        const QList<Backups::Backup> made = Backups::list(database);
        ASSERT_EQ(made.size(), 1);
        // The new backup is the sole file in the folder, so the killed run's copy has been
        // removed.
        EXPECT_EQ(filesIn(folder), QStringList{QFileInfo(made.first().path).fileName()});
        EXPECT_EQ(runTool({QStringLiteral("check"), made.first().path}).exitCode, 0);
    }
}

namespace {

// Adds nothing to EngineTest; it gives the tests below a suite of their own.
class KilledMoves : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(KilledMoves);

// A desk killed with SIGKILL between a move's change and its stay (or the other way round):
// the next open finds neither, the stays as whole as the rest; the same move run to its end
// leaves both.
TEST_P(KilledMoves, AMoveKilledHalfWayLeavesNeitherTheChangeNorItsStay)
{
    const struct
    {
        const char *move;
        QString operation;
        QString heldAt; // the statement the desk is killed at, the move's other half done
    } cases[] = {
        {"a move-in", QStringLiteral("add-student:9:102"), QStringLiteral("insert into 住宿记录")},
        {"a move-out", QStringLiteral("move-out:1"), QStringLiteral("delete from 学生信息")},
        {"a change of room", QStringLiteral("change-room:1:102"),
         QStringLiteral("update 住宿记录 set 迁出日期")},
        {"a room deleted", QStringLiteral("delete-room:101"),
         QStringLiteral("delete from 房间信息")},
        {"a type deleted", QStringLiteral("delete-type:1"), QStringLiteral("delete from 房间类型")},
    };
    // Sums up the database in one line: students, rooms and types, stays. Multiplying student by
    // room ties the two together: student 1 going from room 101 to 102 adds 1. count(迁出日期) skips
    // nulls, so it counts the stays that have ended. Without coalesce, the sum over an empty table
    // would be null and turn the whole line into null.
    const QString everything = QStringLiteral(
        "select (select count(*) || ' ' || coalesce(sum(学号 * 房间编号), 0) from 学生信息) || ' "
        "| ' || (select count(*) from 房间信息) || ' ' || (select count(*) from 房间类型) || ' | ' "
        "|| (select count(*) || ' ' || count(迁出日期) || ' ' || coalesce(sum(房间编号), 0) from "
        "住宿记录)");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.move);
        // A fresh database for each case, since the one before ends with its move carried out.
        TestDatabase db(standardSeed());
        const QString before = db.scalar(everything);
        // Three students with a sum of 906; four rooms and three types; three stays, none ended,
        // whose room numbers add up to 403.
        ASSERT_EQ(before, QStringLiteral("3 906 | 4 3 | 3 0 403"));
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        const QString marker = dir.filePath(QStringLiteral("marker"));
        QProcess desk;
        QProcessEnvironment environment = heldAt(QStringLiteral("statement"), marker);
        // The "statement" point also needs the text of the statement to stop at.
        environment.insert(QStringLiteral("TARNWICK_TEST_STATEMENT"), c.heldAt);
        desk.setProcessEnvironment(environment);
        ASSERT_TRUE(startDesk(desk, db.path(), go, {c.operation}));
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_NE(waitForHold(desk, QStringLiteral("statement"), marker), 0)
            << desk.readAllStandardError().toStdString();
        ::kill(pid_t(desk.processId()), SIGKILL);
        ASSERT_TRUE(desk.waitForFinished(10000));

        // Opened as the program opens it, which rolls an interrupted change back.
        ASSERT_TRUE(DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 住宿记录")));
        // Closed before the comparison, so that db.scalar reads after the program's own connection
        // has gone.
        DBCtrl::CloseConn();
        EXPECT_EQ(db.scalar(everything), before);

        QProcess whole;
        // The second desk must not find the go file of the first; it is created again once this
        // desk has started.
        QFile::remove(go);
        ASSERT_TRUE(startDesk(whole, db.path(), go, {c.operation}));
        QFile(go).open(QIODevice::WriteOnly);
        ASSERT_TRUE(whole.waitForFinished(20000));
        EXPECT_EQ(whole.readAllStandardOutput().trimmed(), "true");
        const QString after = db.scalar(everything);
        // Shows that the summary does notice this move, which gives the equality after the kill
        // its meaning.
        EXPECT_NE(after, before);
        // Every student living has exactly one stay that lasts, in the room they live in.
        EXPECT_EQ(db.scalar(QStringLiteral(
                      "select count(*) from 学生信息 s where (select count(*) from 住宿记录 t "
                      "where t.学号 = s.学号 and t.迁出日期 is null and t.房间编号 = s.房间编号) "
                      "<> 1")),
                  QStringLiteral("0"));
        // The other direction: no lasting stay belongs to a student who is no longer there, as a
        // move-out that left its stay open would cause.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿记录 t where t.迁出日期 is "
                                           "null and not exists (select 1 from 学生信息 s where "
                                           "s.学号 = t.学号)")),
                  QStringLiteral("0"));
    }
}
