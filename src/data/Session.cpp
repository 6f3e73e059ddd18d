/*
 * Keeps one name for the whole process, empty until setUser first replaces it.
 */
#include "Session.h"

namespace Session {

namespace {

QString &current()
{
    static QString name;
    return name;
}

} // namespace

void setUser(const QString &name)
{
    current() = name;
}

QString user()
{
    return current();
}

} // namespace Session
