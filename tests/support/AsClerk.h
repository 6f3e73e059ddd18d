#pragma once

#include "data/base/Session.h"

// Logged in as the clerk 小王 while it lives, as admin, the administrator, again after.
struct AsClerk
{
    AsClerk()
    {
        Session::setUser(QStringLiteral("小王"));
        Session::setRole(Session::Role::Clerk);
    }
    ~AsClerk()
    {
        Session::setUser(QStringLiteral("admin"));
        Session::setRole(Session::Role::Administrator);
    }
    AsClerk(const AsClerk &) = delete;
    AsClerk &operator=(const AsClerk &) = delete;
};
