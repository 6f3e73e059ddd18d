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

QString Value::toString() const
{
    switch (m_type) {
    case Type::Integer:
        return QString::number(m_int);
    case Type::Boolean:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Text:
        return m_text;
    case Type::Null:
        break;
    }
    return QString();
}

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
