/*
 * Reaches the spreadsheet module through its table of functions and writes templates with it.
 */
#include "SheetsModule.h"

namespace SheetsModule {

const Table *table(QString *why)
{
    // The cast relies on header being the first member of Table, since the module hands out that
    // member's address.
    return reinterpret_cast<const Table *>(Modules::load(QStringLiteral("tarnwick-sheets"), why));
}

} // namespace SheetsModule

namespace Spreadsheet {

bool writeTemplate(const QString &path, const QString &sheetName,
                   const QList<TemplateColumn> &columns, QString *error)
{
    const SheetsModule::Table *module = SheetsModule::table(error);
    return module && module->writeTemplate(path, sheetName, columns, error);
}

} // namespace Spreadsheet
