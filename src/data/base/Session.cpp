/*
 * Holds one login's name, role and proof for the whole process, in a single object that the
 * getters and setters share. At a login setUser has to come before setLoginProof, because it
 * clears the proof.
 */
#include "data/base/Session.h"

namespace Session {

namespace {

struct Current
{
    QString name;
    Role role = Role::None;
    QString proof;
    bool keptByDatabase = false;
};

Current &current()
{
    static Current now;
    return now;
}

} // namespace

void setUser(const QString &name)
{
    // A proof belongs to one account, so a new name must not keep the last one's.
    current().name = name;
    current().proof.clear();
}

QString user()
{
    return current().name;
}

void setRole(Role role)
{
    current().role = role;
}

Role role()
{
    return current().role;
}

void setLoginProof(const QString &proof)
{
    current().proof = proof;
}

QString loginProof()
{
    return current().proof;
}

void setRoleKeptByDatabase(bool kept)
{
    current().keptByDatabase = kept;
}

bool roleKeptByDatabase()
{
    return current().keptByDatabase;
}

QString roleName(Role role)
{
    switch (role) {
    case Role::Administrator:
        return QStringLiteral("管理员");
    case Role::Clerk:
        return QStringLiteral("值班员");
    case Role::None:
        break;
    }
    return QString();
}

Role roleNamed(const QString &name)
{
    // Comparing with roleName keeps both directions on the same words; unknown text ends as
    // Role::None.
    for (const Role role : {Role::Administrator, Role::Clerk}) {
        if (name == roleName(role))
            return role;
    }
    return Role::None;
}

} // namespace Session
