#pragma once

#include <QString>

// The directory that holds the program, where db.mdb lives.
QString programDirectory();
// Tests point the program at a directory of their own; an empty text restores the real one.
void setProgramDirectory(const QString &directory);

// Whether the program runs installed: from the bin directory of a system prefix (/usr,
// /usr/local), or from any existing directory that the user cannot write. Run from a
// directory of one's own (a build tree, an unpacked copy), it is not.
bool isInstalledProgram();
// The user's data directory of the program: the program's QStandardPaths::AppDataLocation
// (organization and application both "Tarnwick"), also for a process that runs under
// another name, such as the tool or a test.
QString userDataDirectory();

// The program's database: the location the office set (DatabaseLocation::configured); or
// else, run from a directory of its own, db.mdb in the program's directory, and installed,
// db.mdb in the user's data directory. For the file beside the program, the data store adds
// a separator only when the directory does not end in one; the data controls always add one.
enum class Separator { WhenMissing, Always };
QString programDatabase(Separator rule);

// Whether an installed program has no database at all: nothing configured, and no db.mdb in
// the user's data directory. The program then offers to make or bring one in.
bool programHasNoDatabase();
