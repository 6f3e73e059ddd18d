/*
 * Loads the reports module by name, the built-in one unless setModuleName gave another, and
 * returns its function table. A failed load shows the reason and gives null.
 */
#include "ReportsModule.h"

#include "MessageBox.h"

namespace ReportsModule {

namespace {

QString &moduleName()
{
    static QString name;
    return name;
}

} // namespace

void setModuleName(const QString &name)
{
    moduleName() = name;
}

const Table *table()
{
    const QString name = moduleName().isEmpty() ? QStringLiteral("tarnwick-reports") : moduleName();
    const Fallible<const Table *> loaded = Modules::load<Table>(name);
    if (!loaded)
        msgBox(QStringLiteral("无法使用入住情况统计、打印和导出功能:\r\n") + loaded.outcome.text);
    return loaded ? *loaded : nullptr;
}

} // namespace ReportsModule
