// The entry of the module tarnwick-access: the reader of old Access files, built with libmdb.

#include "AccessModule.h"
#include "AccessReader.h"

namespace {

const AccessModule::Table table = {{TARNWICK_VERSION}, &runAccessReader};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
