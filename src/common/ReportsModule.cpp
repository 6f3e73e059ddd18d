#include "ReportsModule.h"

#include "MessageBox.h"

namespace ReportsModule {

const Table *table()
{
    QString why;
    const auto *loaded =
        reinterpret_cast<const Table *>(Modules::load(QStringLiteral("tarnwick-reports"), &why));
    if (!loaded)
        msgBox(QStringLiteral("无法使用入住情况统计、打印和导出功能:\r\n") + why);
    return loaded;
}

} // namespace ReportsModule
