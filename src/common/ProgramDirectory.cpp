/*
 * Gives the program's directory, unless setProgramDirectory() has put another in its place.
 */
#include "ProgramDirectory.h"

#include <QCoreApplication>

namespace {
QString &overrideDirectory()
{
    // A local static is constructed at its first use, whichever caller comes first.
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
