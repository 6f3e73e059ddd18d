/*
 * Loads the door cards' module by its name when asked.
 */
#include "CardsModule.h"

namespace CardsModule {

Fallible<const Table *> table()
{
    return Modules::load<Table>(QStringLiteral("tarnwick-cards"));
}

} // namespace CardsModule
