#pragma once

#include "data/base/Identity.h"

#include <QString>
#include <QtGlobal>

// One field value as the engine hands it out: typed as its column (16-bit integers, text,
// booleans) or Null. Also used for the values bound to a prepared statement.
class Value
{
public:
    enum class Type : quint8 { Null, Integer, Text, Boolean };

    Value() = default;
    Value(const QString &text) : m_type(Type::Text), m_text(text) {}
    Value(QString &&text) : m_type(Type::Text), m_text(std::move(text)) {}
    Value(qint16 number) : m_type(Type::Integer), m_int(number) {}
    Value(bool flag) : m_type(Type::Boolean), m_int(flag ? 1 : 0) {}
    // A row's identity (a room's, a building's) as the database keeps it; none is Null.
    template <class Of>
    Value(Identity<Of> id) : m_type(id ? Type::Integer : Type::Null), m_int(id.value())
    {
    }
    // Plain int and char* would silently pick bool or an ambiguous overload: name the type.
    Value(int) = delete;
    Value(const char *) = delete;

    static Value integer(qint64 number)
    {
        Value v;
        v.m_type = Type::Integer;
        v.m_int = number;
        return v;
    }
    static Value boolean(bool flag) { return Value(flag); }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    qint64 toInt() const;
    bool toBool() const;
    // Text form as the windows show it: decimal numbers, "True"/"False", empty for Null. Of a
    // value that lives on, the text it holds (a number's made once): reading a cell's text
    // then costs no count of its sharers up and down again, which is as much as making it.
    // Of a temporary one, the text itself.
    const QString &toString() const &
    {
        if (m_type != Type::Text)
            otherText();
        return m_text;
    }
    QString toString() &&
    {
        if (m_type != Type::Text)
            otherText();
        return std::move(m_text);
    }

    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

private:
    // The text form of a value that is not a text, kept in m_text, which it does not use.
    void otherText() const;

    Type m_type = Type::Null;
    qint64 m_int = 0;
    mutable QString m_text;
};
