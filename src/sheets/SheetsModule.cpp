/*
 * Gets the table of the module tarnwick-sheets on demand and hands template writing to it; when
 * loading fails, that outcome goes back unchanged and nothing is written.
 */
#include "SheetsModule.h"

namespace SheetsModule {

Fallible<const Table *> table()
{
    return Modules::load<Table>(QStringLiteral("tarnwick-sheets"));
}

} // namespace SheetsModule

namespace Spreadsheet {

Outcome writeTemplate(const QString &path, const QString &sheetName,
                      const QList<TemplateColumn> &columns)
{
    const Fallible<const SheetsModule::Table *> module = SheetsModule::table();
    if (!module)
        return module.outcome;
    return (*module)->writeTemplate(path, sheetName, columns);
}

} // namespace Spreadsheet
