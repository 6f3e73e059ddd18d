/*
 * Gets the export module's function table; the cast relies on Modules::Header being Table's first
 * member.
 */
#include "ExportModule.h"

namespace ExportModule {

const Table *table(QString *why)
{
    return reinterpret_cast<const Table *>(Modules::load(QStringLiteral("tarnwick-export"), why));
}

} // namespace ExportModule
