/*
 * Runs make-sheets.py in a child process to write the named spreadsheet files into a directory,
 * and returns the path built from the first name.
 */
#include "SheetFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

QString makeSheets(const QString &directory, const QStringList &names)
{
    QProcess python;
    // Debian's interpreter, for which openpyxl and xlwt are installed.
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(MAKE_SHEETS_SCRIPT), directory} + names);
    // A failed run is recorded without ending the test, and the path comes back all the same.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0)
        ADD_FAILURE() << "make-sheets.py: " << python.readAllStandardError().toStdString()
                      << python.errorString().toStdString();
    return QDir(directory).filePath(names.value(0));
}
