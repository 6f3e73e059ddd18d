/*
 * Reads and writes single settings with two statements, either on an engine the caller passes,
 * which reports through an error pointer, or through DBCtrl, which tells failures itself and
 * learns of each successful write.
 */
#include "data/store/OfficeSettings.h"

#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

namespace OfficeSettings {

namespace {
const QString valueSql = QStringLiteral("select 值 from 办公室设置 where 设置项 = ?");
// One statement on both engines: the row is made or replaced as a whole.
const QString setSql = QStringLiteral("insert into 办公室设置 (设置项, 值) values (?, ?) on "
                                      "conflict (设置项) do update set 值 = excluded.值");
} // namespace

std::optional<QString> value(Engine &db, const QString &key, EngineError *error)
{
    Recordset rows;
    // A failed statement and a missing row both give nullopt; a row holding an empty text still
    // counts as set.
    if (!db.execute(valueSql, {key}, &rows, error) || rows.recordCount() == 0)
        return std::nullopt;
    return rows.field(0).toString();
}

bool setValue(Engine &db, const QString &key, const QString &value, EngineError *error)
{
    return db.execute(setSql, {key, value}, nullptr, error);
}

std::optional<QString> value(const QString &key)
{
    // This query replaces DBCtrl::Rs, so rows the caller still reads from there must be copied
    // first.
    if (!DBCtrl::ExecuteSQL(valueSql, {key}) || DBCtrl::Rs.recordCount() == 0)
        return std::nullopt;
    return DBCtrl::Rs.field(0).toString();
}

bool setValue(const QString &key, const QString &value)
{
    if (!DBCtrl::ExecuteSQL(setSql, {key, value}))
        return false;
    DBCtrl::noteChange({DBCtrl::Table::Settings, {}});
    return true;
}

} // namespace OfficeSettings
