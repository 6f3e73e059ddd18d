#pragma once

#include <QString>
#include <QStringList>

// Spreadsheet files made for a test by tests/support/make-sheets.py (see there for what
// each holds), written into the directory; returns the path of the first.
QString makeSheets(const QString &directory, const QStringList &names);
