/*
 * Finds the database by trying the configured location first and then db.mdb in the program's
 * directory, which an override held in a function-local static can replace. The configured
 * location is returned as it is, whatever separator rule was asked for.
 */
#include "ProgramDirectory.h"

#include "DatabaseLocation.h"

#include <QCoreApplication>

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
    return QCoreApplication::applicationDirPath();
}

void setProgramDirectory(const QString &directory)
{
    overrideDirectory() = directory;
}

QString programDatabase(Separator rule)
{
    const QString configured = DatabaseLocation::configured();
    if (!configured.isEmpty())
        return configured;
    QString path = programDirectory();
    if (rule == Separator::Always || !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QStringLiteral("db.mdb");
}
