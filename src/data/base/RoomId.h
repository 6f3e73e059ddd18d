#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QtGlobal>

#include <compare>

// A room's identity (房间标识): what students, stays and the log refer to a room by. Its number
// is what a user reads and types; the identity never changes and is never another room's,
// also once numbers are per building. None is no room.
class RoomId
{
public:
    constexpr RoomId() = default;
    constexpr explicit RoomId(qint64 value) : m_value(value) {}

    constexpr qint64 value() const { return m_value; }
    constexpr bool isValid() const { return m_value > 0; }
    constexpr explicit operator bool() const { return isValid(); }

    friend constexpr auto operator<=>(RoomId, RoomId) = default;

private:
    qint64 m_value = 0;
};

inline size_t qHash(RoomId id, size_t seed = 0)
{
    return ::qHash(id.value(), seed);
}

Q_DECLARE_METATYPE(RoomId)
