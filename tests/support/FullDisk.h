#pragma once

// A full disk, as SQLite meets it: while one lives, every write SQLite makes to any file (a
// database, its journal, a backup) fails the way a write to a full disk does. Files opened
// before it lives are opened through it too: the data store's connection is closed, so that
// its next statement opens the database afresh.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};
