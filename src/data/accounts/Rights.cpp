/*
 * Decides whether the session's account may do something, by its role. Both forms of check first
 * read the role afresh where the database keeps it and store it in Session, which allows then
 * reads.
 */
#include "data/accounts/Rights.h"

#include "data/base/Session.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

namespace Rights {

bool allows(Right)
{
    // The right is not looked at: each one needs an administrator.
    return Session::role() == Session::Role::Administrator;
}

namespace {

const QString roleNow = QStringLiteral("select 角色 from 用户角色 where 用户名 = ?");

// The role as the rows read say it: none for an account that is no longer there.
void follow(const Recordset &rows)
{
    // Changes the session itself, so later calls of allows follow the role just read.
    Session::setRole(rows.recordCount() == 0 ? Session::Role::None
                                             : Session::roleNamed(rows.field(0).toString()));
}

} // namespace

Outcome check(Right right)
{
    if (Session::roleKeptByDatabase()) {
        Recordset rows;
        // A failed read ends the check before the right is judged, and the session keeps its
        // earlier role.
        if (!DBCtrl::select(roleNow, {Session::user()}, &rows))
            return DBCtrl::failure();
        follow(rows);
    }
    if (allows(right))
        return Outcome::done();
    return DBCtrl::tell(Outcome::of(Outcome::Kind::Refused, whyNot(right)));
}

Outcome check(Engine &db, Right right)
{
    if (Session::roleKeptByDatabase()) {
        Recordset rows;
        EngineError error;
        // Runs on the caller's engine, so it sees what that engine's open transaction has changed.
        if (!db.execute(roleNow, {Session::user()}, &rows, &error))
            return Outcome::failed(
                DBCtrl::statementFailedTextFor(programDatabase(Separator::WhenMissing), error),
                error);
        follow(rows);
    }
    if (allows(right))
        return Outcome::done();
    return Outcome::of(Outcome::Kind::Refused, whyNot(right));
}

} // namespace Rights
