#pragma once

#include "data/base/EngineError.h"
#include "data/base/Modules.h"

#include <QString>

#include <memory>

class Engine;

// The PostgreSQL engine, with libpq, is the module tarnwick-postgresql: loaded when a server
// location is first opened, so that a desk on a file never loads libpq and what it brings.
namespace PostgresModule {

struct Table
{
    Modules::Header header;
    std::shared_ptr<Engine> (*open)(const QString &location, EngineError *error);
};

// Connects as PostgresEngine::open does; a module that cannot be loaded is an open failure
// that says why.
std::shared_ptr<Engine> open(const QString &location, EngineError *error);

} // namespace PostgresModule
