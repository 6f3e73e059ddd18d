#pragma once

#include <QString>

#include <memory>

class Engine;

// Opens the database a command names (a file or a server) and makes sure it is one of ours;
// when it cannot, says why on standard error, the location's password masked, and returns null.
std::shared_ptr<Engine> openLocation(const QString &location);
// The same for a command that writes: an older database is upgraded first.
std::shared_ptr<Engine> openForWriting(const QString &location);
// The same for a command that reads each page once, row by row (an export, a listing): a
// file's connection keeps the engine's small page cache instead of the data store's large
// one, so that its memory stays flat however many rows it reads, and reads in one transaction.
std::shared_ptr<Engine> openForReadingOnce(const QString &location);
// Whether the tool may work on the database through this connection: not through a desk's
// role where the server keeps the rights (it would see no row). Says why when not.
bool ownersOnly(Engine &db, const QString &location);
