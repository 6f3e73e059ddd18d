// The entry of the module tarnwick-postgresql: the PostgreSQL engine, built with libpq.

#include "data/engine/PostgresEngine.h"
#include "data/engine/PostgresModule.h"

namespace {

std::shared_ptr<Engine> openServer(const QString &location, EngineError *error)
{
    return PostgresEngine::open(location, error);
}

const PostgresModule::Table table = {{TARNWICK_VERSION}, &openServer};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
