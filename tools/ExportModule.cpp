/*
 * Loads the tarnwick-export module and returns its typed function table.
 */
#include "ExportModule.h"

namespace ExportModule {

Fallible<const Table *> table()
{
    return Modules::load<Table>(QStringLiteral("tarnwick-export"));
}

} // namespace ExportModule
