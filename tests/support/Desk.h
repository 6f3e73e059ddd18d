#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Another desk of the office: the test program started again with this flag connects the
// data store to a location, waits until a file appears, then runs operations and prints each
// result ("true"/"false", and any notice the window layer would have shown) on a line.
inline constexpr char deskFlag[] = "--desk";

int runDesk(const QStringList &arguments);

// Starts a desk; it is connected and waiting when this returns true.
bool startDesk(QProcess &desk, const QString &location, const QString &goFile,
               const QStringList &operations);
