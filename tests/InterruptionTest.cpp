// The tool interrupted: by a signal it can catch, by SIGKILL, which it cannot, and its reading
// child left behind by a killed import. The tool is stopped at a known point by the hold
// points library (support/HoldPoints.c), loaded with LD_PRELOAD.

#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QString sample = QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb");

QStringList filesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The tool, stopped where the hold point says, with the pid of the process that got there.
struct HeldTool
{
    QProcess process;
    qint64 heldPid = 0;
};

bool startHeld(HeldTool &tool, const QStringList &args, const QString &point,
               const QString &markerFile, const QByteArray &input = QByteArray())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(HOLD_POINTS_LIBRARY));
    environment.insert(QStringLiteral("TARNWICK_TEST_HOLD"), point);
    environment.insert(QStringLiteral("TARNWICK_TEST_MARKER"), markerFile);
    startTool(tool.process, args, environment);
    tool.process.write(input);
    tool.process.waitForBytesWritten(5000);
    tool.process.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        const QList<QByteArray> words = fileBytes(markerFile).trimmed().split(' ');
        if (words.size() == 2 && words.first() == point.toUtf8()) {
            tool.heldPid = words.last().toLongLong();
            return true;
        }
        if (tool.process.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(5);
    }
    return false;
}

bool processGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    // Ended, and only not yet reaped by whoever adopted it.
    const QByteArray status = fileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = status.lastIndexOf(')');
    return close > 0 && status.mid(close + 2, 1) == "Z";
}

struct Making
{
    const char *name;
    QStringList args; // the target last
    QByteArray input;
};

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
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("db.mdb"));
        for (const Making &making : makings(target)) {
            SCOPED_TRACE(
                QStringLiteral("%1, signal %2").arg(making.name).arg(signal).toStdString());
            QTemporaryDir markers;
            HeldTool tool;
            ASSERT_TRUE(startHeld(tool, making.args, QStringLiteral("link"),
                                  markers.filePath(QStringLiteral("marker")), making.input));
            EXPECT_EQ(filesIn(dir.path()).size(), 1)
                << "the finished file, under its temporary name";
            ::kill(pid_t(tool.process.processId()), signal);
            ASSERT_TRUE(tool.process.waitForFinished(10000));
            EXPECT_EQ(tool.process.exitStatus(), QProcess::NormalExit);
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
        ASSERT_TRUE(tool.process.waitForFinished(10000));
        const QStringList left = filesIn(dir.path());
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();

        const ToolRun next = runTool(making.args, making.input);
        EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_TRUE(next.err.contains(QStringLiteral("已删除一次中断的运行留下的临时文件")))
            << next.err.toStdString();
        EXPECT_EQ(filesIn(dir.path()),
                  (QStringList{QFileInfo(living).fileName(), QStringLiteral("db.mdb")}));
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
    EXPECT_FALSE(processGone(tool.heldPid));
    ::kill(pid_t(tool.process.processId()), SIGKILL);
    ASSERT_TRUE(tool.process.waitForFinished(10000));
    QElapsedTimer waited;
    waited.start();
    while (!processGone(tool.heldPid) && waited.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(processGone(tool.heldPid)) << "the reader outlived its import";
    EXPECT_EQ(filesIn(dir.path()), QStringList());
}
