#pragma once

#include "data/base/Outcome.h"

#include <QList>
#include <QString>

#include <optional>

// The room types as the windows and the tool read them, through the data store.
namespace RoomTypes {

struct RoomType
{
    qint16 id = 0;
    QString name;
    qint16 capacity = 0; // 限住人数
};

// Every type, by 类型编号.
Fallible<QList<RoomType>> list();
// The type of the id, or of the name (exactly as stored); none when there is none.
Fallible<std::optional<RoomType>> withId(qint16 id);
Fallible<std::optional<RoomType>> named(const QString &name);

} // namespace RoomTypes
