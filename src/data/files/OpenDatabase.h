#pragma once

#include "data/base/EngineError.h"

#include <QString>

#include <memory>

class Engine;

// What a database is opened for. Writing upgrades a database of an older version first; a
// database of a newer version than this program knows is refused either way, so that it is
// never written. ReadingOnce is a short run that reads each page once (an export, a listing):
// a file's connection then keeps a small page cache, so that its memory stays flat however
// many rows it reads, and the whole run is one read transaction.
enum class OpenFor { Reading, ReadingOnce, Writing };
// Opens the database at a location and makes sure it is one of ours.
std::shared_ptr<Engine> openDatabase(const QString &location, EngineError *error,
                                     OpenFor purpose = OpenFor::Reading);
