#pragma once

#include <QtGlobal>

// The hidden command line of the reading child: tarnwick-db <flag> PARENT FILE [TABLE]. The
// import runs the tool again this way, so that whatever a damaged file does to libmdb happens
// in a process of its own: once for the list of tables, then once for each table it brings
// over, so that a table that crashes libmdb loses that table only.
inline constexpr char accessReaderFlag[] = "--read-access-file";

// Reads the Access file and writes to standard output, as an ImportStream, its tables without
// rows, or, when a table is named, that table with its rows. Ends with the parent process.
// Returns the exit status (0 when the stream is complete).
int runAccessReader(qint64 parent, const char *path, const char *table);
