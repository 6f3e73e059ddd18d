#pragma once

#include <QString>

// The directory that holds the program, where db.mdb lives.
QString programDirectory();
// Tests point the program at a directory of their own; an empty text restores the real one.
void setProgramDirectory(const QString &directory);

// The program's database: the location the office set (DatabaseLocation::configured), or
// else db.mdb in the program's directory. For the file beside the program, the data store
// adds a separator only when the directory does not end in one; the data controls always add
// one.
enum class Separator { WhenMissing, Always };
QString programDatabase(Separator rule);
