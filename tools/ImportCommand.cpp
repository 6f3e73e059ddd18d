// tarnwick-db import OLD NEW [--allow-partial]: brings the tables of an Access file of the
// old program into a new Tarnwick database.

#include "AccessReader.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ImportPlan.h"
#include "ImportStream.h"
#include "ToolOutput.h"

#include "data/base/PathCheck.h"
#include "data/files/DatabaseFile.h"
#include "data/schema/Schema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

namespace {

// Reading a dormitory's file takes a second or two; a child still at it after this is stuck.
constexpr int readerSeconds = 120;
// Far more than the largest file of 16-bit keys can hold.
constexpr qsizetype streamLimit = qsizetype(1) << 30;

// The last line libmdb or the child printed, as a hint after a failure.
QString lastLine(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    const QString line = QString::fromUtf8(lines.isEmpty() ? QByteArray() : lines.last()).trimmed();
    return line.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(line.left(200));
}

// Runs the tool again as the reading child and takes its stream: the list of tables, or one
// table with its rows. Whatever goes wrong there, a crash, a hang, a cut or garbled stream,
// ends here as a message and nothing else.
bool readInChild(const QString &path, const QString &table, SourceFile *file, QString *why)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    QStringList arguments{QString::fromLatin1(accessReaderFlag),
                          QString::number(QCoreApplication::applicationPid()), path};
    if (!table.isEmpty())
        arguments.append(table);
    child.setArguments(arguments);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted()) {
        *why = QStringLiteral("无法启动读取进程: %1").arg(child.errorString());
        return false;
    }
    QByteArray stream;
    const QDeadlineTimer deadline{std::chrono::seconds(readerSeconds)};
    bool stopped = false;
    while (child.state() != QProcess::NotRunning) {
        if (deadline.hasExpired() || stream.size() > streamLimit) {
            child.kill();
            child.waitForFinished();
            stopped = true;
            break;
        }
        const int wait = int(qMin<qint64>(deadline.remainingTime(), 1000));
        if (!child.waitForReadyRead(wait) && child.state() != QProcess::NotRunning)
            child.waitForFinished(wait);
        stream += child.readAllStandardOutput();
    }
    stream += child.readAllStandardOutput();
    const QString hint = lastLine(child.readAllStandardError());

    if (stopped) {
        *why = deadline.hasExpired()
                   ? QStringLiteral("读取超过 %1 秒仍未结束,已停止。").arg(readerSeconds)
                   : QStringLiteral("读取结果大得不合理,已停止。");
        return false;
    }
    QString message;
    const ImportStream::Outcome outcome = ImportStream::parse(stream, file, &message);
    if (child.exitStatus() == QProcess::CrashExit) {
        *why = QStringLiteral("读取时出错中止,文件可能已损坏。") + hint;
        return false;
    }
    if (outcome == ImportStream::Outcome::ReaderFailed) {
        *why = message;
        return false;
    }
    if (outcome == ImportStream::Outcome::Malformed || child.exitCode() != 0) {
        *why = QStringLiteral("读取结果不完整(%1),文件可能已损坏。")
                   .arg(outcome == ImportStream::Outcome::Malformed
                            ? message
                            : QStringLiteral("退出状态 %1").arg(child.exitCode())) +
               hint;
        return false;
    }
    return true;
}

// With --progress, how far the import is, as "progress DONE/ALL" lines on standard error: the
// list of tables, each table of ours, and the writing.
class Progress
{
public:
    explicit Progress(bool shown) : m_shown(shown) { step(0); }
    void step(int done)
    {
        if (m_shown)
            err(QStringLiteral("progress %1/%2").arg(done).arg(steps()));
    }
    static int steps() { return int(Schema::tablesAt(accessVersion).size()) + 2; }

private:
    bool m_shown;
};

// The whole file: its list of tables, then the rows of each table of ours, each table read by
// a child of its own. A table whose child fails is marked unreadable, and the rest comes.
bool readFile(const QString &path, SourceFile *file, QString *why, Progress &progress)
{
    if (!readInChild(path, QString(), file, why))
        return false;
    int done = 1;
    progress.step(done);
    for (SourceTable &table : file->tables) {
        if (!Schema::table(table.name, accessVersion))
            continue;
        progress.step(qMin(++done, Progress::steps() - 1));
        SourceFile one;
        QString failure;
        if (readInChild(path, table.name, &one, &failure) && one.tables.size() == 1 &&
            one.tables.first().name == table.name)
            table = one.tables.first();
        else
            table.unreadable = failure.isEmpty() ? QStringLiteral("读取结果不对") : failure;
    }
    return true;
}

} // namespace

int runImport(const Invocation &invocation)
{
    const QString source = invocation.operands.at(0);
    const QString target = invocation.operands.at(1);
    const bool allowPartial = invocation.has(QStringLiteral("--allow-partial"));
    reportStaleTemporaries(removeStaleTemporaries(target));
    if (!done(freeTarget(target)) || !done(usableFile(source)))
        return 1;
    SourceFile file;
    QString why;
    Progress progress(invocation.has(QStringLiteral("--progress")));
    if (!readFile(source, &file, &why, progress)) {
        err(QStringLiteral("无法读取 %1: %2").arg(source, why));
        return 1;
    }
    const ImportPlan plan = planImport(file);
    auto report = [&](const QString &heading) {
        out(heading);
        for (const ImportTable &table : plan.tables)
            out(QStringLiteral("  %1: %2 行").arg(table.name).arg(table.rows.size()));
        if (!plan.leftOut.isEmpty()) {
            out(QStringLiteral("未导入的内容:"));
            for (const QString &item : plan.leftOut)
                out(QStringLiteral("  ") + item);
        }
    };
    if (!plan.failure.isEmpty()) {
        if (!plan.leftOut.isEmpty())
            out(QStringLiteral("未导入的内容:"));
        for (const QString &item : plan.leftOut)
            out(QStringLiteral("  ") + item);
        err(QStringLiteral("无法导入 %1: %2").arg(source, plan.failure));
        return 1;
    }
    if (!plan.leftOut.isEmpty() && !allowPartial) {
        report(QStringLiteral("%1 中可以导入的行:").arg(source));
        err(QStringLiteral("有 %1 项无法导入,没有建立 %2。只导入其余内容时,加 --allow-partial "
                           "再运行一次。")
                .arg(plan.leftOut.size())
                .arg(target));
        return 1;
    }
    if (!done(createDatabase(
            target, [&](Engine &db, EngineError *e) { return writeImport(db, plan, e); },
            accessVersion)))
        return 1;
    progress.step(Progress::steps());
    report(
        QStringLiteral("已将 %1 导入为新数据库 %2,口令改为 Argon2id 散列,各用户仍用原来的口令登录:")
            .arg(source, target));
    return 0;
}
