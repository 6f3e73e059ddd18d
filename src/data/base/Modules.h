#pragma once

#include "data/base/Outcome.h"

#include <QString>
#include <QStringList>

// What needs libraries that a desk may never use is built as modules and loaded on first use:
// the PostgreSQL engine (libpq), and the report window with printing and the spreadsheet
// exports (Qt Charts, Qt Print Support, libxlsxwriter). Starting the program loads none of
// them. A module is a shared object in libexec/tarnwick beside the program's bin directory when
// installed, or in libexec/tarnwick below the program's own directory in the build tree. Each
// exports tarnwickModule(), which returns its table of functions, headed by the version it
// was built for.
namespace Modules {

struct Header
{
    const char *version;
};

// The module's table, loading the module the first time; a failure saying what is wrong when
// the module is missing, cannot be loaded, or was built for another version.
Fallible<const Header *> loadHeader(const QString &name);
// The same as the module's own table, which starts with its header.
template <class Table> Fallible<const Table *> load(const QString &name)
{
    const Fallible<const Header *> header = loadHeader(name);
    return {header.outcome, reinterpret_cast<const Table *>(*header)};
}

// Where modules are looked for, in order.
QStringList directories();

} // namespace Modules
