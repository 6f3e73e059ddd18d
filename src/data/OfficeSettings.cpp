#include "OfficeSettings.h"

#include "Engine.h"
#include "Recordset.h"

namespace OfficeSettings {

std::optional<QString> value(Engine &db, const QString &key, EngineError *error)
{
    Recordset rows;
    if (!db.execute(QStringLiteral("select 值 from 办公室设置 where 设置项 = ?"), {key}, &rows,
                    error) ||
        rows.recordCount() == 0)
        return std::nullopt;
    return rows.field(0).toString();
}

bool setValue(Engine &db, const QString &key, const QString &value, EngineError *error)
{
    // One statement on both engines: the row is made or replaced as a whole.
    return db.execute(
        QStringLiteral("insert into 办公室设置 (设置项, 值) values (?, ?) on conflict "
                       "(设置项) do update set 值 = excluded.值"),
        {key, value}, nullptr, error);
}

} // namespace OfficeSettings
