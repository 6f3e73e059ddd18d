#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <unistd.h>

// Files written under a temporary name beside their target and moved into place when
// complete. The name holds the process that writes it, ".NAME.PID.RANDOM.tmp", so that what
// a killed process left can be told from what a running one is writing. Header-only, so that
// the export library shares it without linking the data library.
namespace TemporaryFiles {

inline QString nameBeside(const QFileInfo &target)
{
    return target.absolutePath() +
           QStringLiteral("/.%1.%2.%3.tmp")
               .arg(target.fileName())
               .arg(::getpid())
               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

// Removes the temporary files in a directory, for targets whose name matches the pattern,
// whose process no longer runs; returns their paths. A journal SQLite kept beside one goes
// with it.
inline QStringList removeStaleIn(const QString &directory, const QString &targetPattern)
{
    const QRegularExpression pattern(
        QStringLiteral("^\\.(?:%1)\\.(?<pid>\\d+)\\.[0-9a-f]{8}\\.tmp(-journal)?$")
            .arg(targetPattern));
    QStringList removed;
    const QDir folder(directory);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const pid_t pid = pid_t(match.captured(QStringLiteral("pid")).toLongLong());
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue; // its maker still runs
        if (QFile::remove(folder.filePath(name)))
            removed.append(folder.filePath(name));
    }
    return removed;
}

} // namespace TemporaryFiles
