/*
 * Runs one select over the room types, whole or narrowed by one condition, and turns the rows left
 * in DBCtrl::Rs into RoomType values.
 */
#include "data/dormitory/RoomTypes.h"

#include "data/store/DBCtrl.h"

namespace RoomTypes {

namespace {

using DBCtrl::Rs;

// read() takes these columns by position, so their order and its indices must change together.
const QString columns = QStringLiteral("select 类型编号, 类型名称, 限住人数 from 房间类型");

QList<RoomType> read()
{
    QList<RoomType> types;
    for (int row = 0; row < Rs.recordCount(); ++row)
        types.append({qint16(Rs.value(row, 0).toInt()), Rs.value(row, 1).toString(),
                      qint16(Rs.value(row, 2).toInt())});
    return types;
}

// The condition holds exactly one ?, bound to value. No match is a success holding nullopt, apart
// from a failed query.
Fallible<std::optional<RoomType>> first(const QString &where, const Value &value)
{
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" where ") + where, {value}))
        return DBCtrl::failure();
    const QList<RoomType> found = read();
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

} // namespace

Fallible<QList<RoomType>> list()
{
    if (!DBCtrl::ExecuteSQL(columns + QStringLiteral(" order by 类型编号")))
        return DBCtrl::failure();
    return read();
}

Fallible<std::optional<RoomType>> withId(qint16 id)
{
    return first(QStringLiteral("类型编号 = ?"), id);
}

Fallible<std::optional<RoomType>> named(const QString &name)
{
    return first(QStringLiteral("类型名称 = ?"), name);
}

} // namespace RoomTypes
