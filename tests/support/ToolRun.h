#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One run of the database tool binary, as a user would start it.
struct ToolRun
{
    int exitCode = -1; // -1 when it did not end normally
    QString out, err;
};

ToolRun runTool(const QStringList &args, const QByteArray &input = QByteArray(),
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Starts the tool and leaves it running, its standard input open.
void startTool(QProcess &process, const QStringList &args,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// The environment of a shell whose locale is the given one.
QProcessEnvironment withLocale(const QString &locale);

// Standard output of another program run on a file (poppler's pdftotext, pdfinfo, ...); a
// failure to run it or a non-zero exit fails the test.
QString outputOf(const QString &program, const QStringList &args);

QByteArray fileBytes(const QString &path);
bool writeFileBytes(const QString &path, const QByteArray &bytes);
