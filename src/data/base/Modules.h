#pragma once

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

// The module's table, loading the module the first time; null, with what is wrong in why,
// when the module is missing, cannot be loaded, or was built for another version.
const Header *load(const QString &name, QString *why);

// Where modules are looked for, in order.
QStringList directories();

} // namespace Modules
