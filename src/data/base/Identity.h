#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <compare>

// A row's identity as the database numbers it (a Serial key): what other rows refer to it by.
// It never changes and is never another row's; none (0) is no row. Each kind of row has a type
// of its own, so that a room's identity is never taken for a building's.
template <class Of> class Identity
{
public:
    constexpr Identity() = default;
    constexpr explicit Identity(qint64 value) : m_value(value) {}

    constexpr qint64 value() const { return m_value; }
    constexpr bool isValid() const { return m_value > 0; }
    constexpr explicit operator bool() const { return isValid(); }

    friend constexpr auto operator<=>(Identity, Identity) = default;

private:
    qint64 m_value = 0;
};

template <class Of> inline size_t qHash(Identity<Of> id, size_t seed = 0)
{
    return ::qHash(id.value(), seed);
}
