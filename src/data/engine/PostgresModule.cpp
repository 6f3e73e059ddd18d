#include "data/engine/PostgresModule.h"

#include "data/engine/Engine.h"

namespace PostgresModule {

std::shared_ptr<Engine> open(const QString &location, EngineError *error)
{
    QString why;
    const auto *table =
        reinterpret_cast<const Table *>(Modules::load(QStringLiteral("tarnwick-postgresql"), &why));
    if (!table) {
        *error = EngineError(1, why, EngineError::Kind::CantOpen);
        return nullptr;
    }
    return table->open(location, error);
}

} // namespace PostgresModule
