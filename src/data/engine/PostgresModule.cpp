/*
 * Forwards the open to the function in the loaded module's table; when loading fails, passes the
 * loader's text on and returns null.
 */
#include "data/engine/PostgresModule.h"

#include "data/engine/Engine.h"

namespace PostgresModule {

std::shared_ptr<Engine> open(const QString &location, EngineError *error)
{
    const Fallible<const Table *> table =
        Modules::load<Table>(QStringLiteral("tarnwick-postgresql"));
    if (!table) {
        *error = EngineError(1, table.outcome.text, EngineError::Kind::CantOpen);
        return nullptr;
    }
    return (*table)->open(location, error);
}

} // namespace PostgresModule
