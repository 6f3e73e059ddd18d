#include "data/files/ProgramDirectory.h"

#include "data/files/DatabaseLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {
QString &overrideDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

QString programDirectory()
{
    if (!overrideDirectory().isEmpty())
        return overrideDirectory();
    // The tool runs most commands without a core application.
    if (!QCoreApplication::instance())
        return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString &directory)
{
    overrideDirectory() = directory;
}

bool isInstalledProgram()
{
    const QFileInfo directory(programDirectory());
    if (!directory.isDir())
        return false;
    const QString path = directory.canonicalFilePath();
    // Root may write these, and they are still no place for a user's data.
    if (path == QLatin1String("/usr/bin") || path == QLatin1String("/usr/local/bin"))
        return true;
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

QString userDataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tarnwick/Tarnwick");
}

QString programDatabase(Separator rule)
{
    const QString configured = DatabaseLocation::configured();
    if (!configured.isEmpty())
        return configured;
    if (isInstalledProgram())
        return userDataDirectory() + QStringLiteral("/db.mdb");
    QString path = programDirectory();
    if (rule == Separator::Always || !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QStringLiteral("db.mdb");
}

bool programHasNoDatabase()
{
    if (!isInstalledProgram() || !DatabaseLocation::configured().isEmpty())
        return false;
    const QFileInfo file(userDataDirectory() + QStringLiteral("/db.mdb"));
    return !file.exists() && !file.isSymLink();
}
