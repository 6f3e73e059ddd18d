#pragma once

#include "data/base/EngineError.h"

#include <QString>

#include <memory>

class Engine;

// Where a database is: a file path, or a PostgreSQL server given as a libpq connection string
// or URI ("postgresql://host/db", "host=... dbname=...", "service=NAME").
namespace DatabaseLocation {

bool isServer(const QString &location);
// Why the location cannot be used as it is written (a password in it: those belong in libpq's
// password file); empty when it can.
QString problem(const QString &location);
// The location as it may be shown or printed: a password written into it is masked.
QString displayed(const QString &location);
// Opens the database at the location, a file for reading and writing (never creating it).
std::shared_ptr<Engine> open(const QString &location, EngineError *error);

// The program's database as the office set it: the --database option, else the
// TARNWICK_DATABASE environment variable, else the "database" key of the settings file.
// Empty when none is set.
QString configured();
void setFromCommandLine(const QString &location);

} // namespace DatabaseLocation
