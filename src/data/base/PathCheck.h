#pragma once

#include "data/base/Outcome.h"

#include <QByteArrayView>
#include <QString>

// What keeps a file path from being used as it is written, found before anything is tried:
//  - a name that came from bytes that are no valid UTF-8 (it reads with "�" in it, and
//    written back it would name another file);
//  - a name longer than the system allows, counting the bytes the program adds to it beside
//    the file (`added`: a temporary file's or a backup's name, SQLite's journal);
//  - a path longer than the system allows.
// Invalid, saying so, when there is one.
Outcome usablePath(const QString &path, int added = 0);
// The same for a path that should name a database file, and that something is there which
// can be read: Invalid for nothing there, a directory, a FIFO, a socket or a device.
Outcome usableFile(const QString &path);

// What the program adds to a database file's name beside it: ".NAME.PID.RANDOM.tmp-journal"
// while it is written, and a backup's "-YYYY-MM-DD-HHMMSS-NN" in the backups folder.
inline constexpr int addedBesideDatabase = 64;

// Whether bytes (an argument, an environment variable) are valid UTF-8 text.
bool isUtf8Text(QByteArrayView bytes);
// The message for an argument or setting that is not.
QString notUtf8Text(QByteArrayView bytes);
