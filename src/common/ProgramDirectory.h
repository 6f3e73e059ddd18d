#pragma once

#include <QString>

// The directory that holds the program, where db.mdb lives.
QString programDirectory();
// Tests point the program at a directory of their own; an empty text restores the real one.
void setProgramDirectory(const QString &directory);
