/*
 * Starts child processes for tests, chiefly the database tool, and collects their output, and
 * reads and writes whole files.
 */
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <QFile>

void startTool(QProcess &process, const QStringList &args, const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNWICK_DB_TOOL), args);
    EXPECT_TRUE(process.waitForStarted());
}

ToolRun runTool(const QStringList &args, const QByteArray &input,
                const QProcessEnvironment &environment)
{
    QProcess process;
    startTool(process, args, environment);
    process.write(input);
    // Closing the channel sends end of file once the input is written; without it a tool that
    // reads to the end would wait until the 60-second limit.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QProcessEnvironment withLocale(const QString &locale)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other LC_ variables and LANG, and LANGUAGE is set too because gettext
    // prefers it for messages; insert() replaces values inherited from the system.
    for (const char *name : {"LANG", "LC_ALL", "LC_TIME", "LANGUAGE"})
        environment.insert(QString::fromLatin1(name), locale);
    return environment;
}

QString outputOf(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
