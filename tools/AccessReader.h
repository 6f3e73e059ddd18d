#pragma once

// The hidden command line of the reading child: tarnwick-db <flag> FILE. The import runs the
// tool again this way, so that whatever a damaged file does to libmdb happens in a process
// of its own.
inline constexpr char accessReaderFlag[] = "--read-access-file";

// Reads the Access file and writes its tables to standard output as an ImportStream;
// returns the exit status (0 when the stream is complete).
int runAccessReader(const char *path);
