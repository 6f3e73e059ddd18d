/*
 * Turns a field value into the number, flag or text a caller asks for without reporting failure:
 * what does not convert reads as 0 or false. Integers and booleans share m_int; m_text is a Text
 * value's content or, for those two, a text form made on first use.
 */
#include "data/engine/Value.h"

qint64 Value::toInt() const
{
    switch (m_type) {
    case Type::Integer:
    case Type::Boolean:
        return m_int;
    case Type::Text:
        return m_text.toLongLong();
    case Type::Null:
        break;
    }
    return 0;
}

bool Value::toBool() const
{
    switch (m_type) {
    case Type::Integer:
    case Type::Boolean:
        return m_int != 0;
    case Type::Text:
        return m_text == QLatin1String("True");
    case Type::Null:
        break;
    }
    return false;
}

void Value::otherText() const
{
    switch (m_type) {
    case Type::Integer:
        // A null string means the form is not made yet; later calls reuse it.
        if (m_text.isNull())
            m_text = QString::number(m_int);
        break;
    case Type::Boolean:
        if (m_text.isNull())
            m_text = m_int ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case Type::Text:
    case Type::Null:
        break;
    }
}

// Types must match first: Integer 1 does not equal Boolean true. The kept text form takes no part.
bool Value::operator==(const Value &other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Null:
        return true;
    case Type::Text:
        return m_text == other.m_text;
    case Type::Integer:
    case Type::Boolean:
        return m_int == other.m_int;
    }
    return false;
}
