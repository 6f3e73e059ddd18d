/*
 * Loads the reports module on demand and hands out its function table, telling the user when that
 * fails.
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
    QString why;
    const QString name = moduleName().isEmpty() ? QStringLiteral("tarnwick-reports") : moduleName();
    // The cast holds only while header is the first member of Table: the module returns the
    // header's address, which is then the table's too.
    const auto *loaded = reinterpret_cast<const Table *>(Modules::load(name, &why));
    if (!loaded)
        msgBox(QStringLiteral("无法使用入住情况统计、打印和导出功能:\r\n") + why);
    return loaded;
}

} // namespace ReportsModule
