/*
 * Builds a PostgreSQL test database, runs the tool's server-setup on it to give it a desk role,
 * and opens or logs in connections as that role. Without a test server the constructor returns
 * early, leaving no database, so ready() must be checked before db(), deskLocation(), desk() or
 * logInProgram(). Destruction removes the database first and then the role.
 */
#include "RightsServer.h"

#include "ToolRun.h"

#include "data/accounts/UserAccounts.h"
#include "data/base/Password.h"
#include "data/base/Session.h"
#include "data/engine/Engine.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/ServerCode.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

RightsServer::RightsServer(const QStringList &seed)
{
    if (testServer().isEmpty())
        return;
    static int made = 0;
    // Roles belong to the whole server, so the process id and a counter keep test runs and objects
    // apart: the second one made by process 4242 is desk_4242_2.
    m_role = QStringLiteral("desk_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    const TestEngine before = TestDatabase::engine();
    TestDatabase::useEngine(TestEngine::Postgres);
    m_db = std::make_unique<TestDatabase>(
        seed +
        QStringList{QStringLiteral("update \"Users\" set \"Password\" = '%1' where "
                                   "\"Name\" = 'admin'")
                        .arg(hashPassword(QStringLiteral("admin"))),
                    QStringLiteral("insert into 用户角色 values ('%1', '值班员')").arg(clerk),
                    QStringLiteral("insert into \"Users\" values ('%1', '%2')")
                        .arg(clerk, hashPassword(clerkPassword))});
    // The engine choice is shared by all test databases, so it is put back as soon as this one is
    // made.
    TestDatabase::useEngine(before);
    const ToolRun setup =
        runTool({QStringLiteral("server-setup"), m_db->path(), QStringLiteral("--desk-role"),
                 m_role, QStringLiteral("--no-password")});
    EXPECT_EQ(setup.exitCode, 0) << setup.err.toStdString() << setup.out.toStdString();
    m_ready = setup.exitCode == 0;
}

QStringList RightsServer::accountsSeed()
{
    // Built at the first call and kept, so later calls return the same hashes.
    static const QStringList seed{
        QStringLiteral("update \"Users\" set \"Password\" = '%1' where \"Name\" = 'admin'")
            .arg(hashPassword(QStringLiteral("admin"))),
        QStringLiteral("insert into 用户角色 values ('%1', '值班员')").arg(clerk),
        QStringLiteral("insert into \"Users\" values ('%1', '%2')")
            .arg(clerk, hashPassword(clerkPassword))};
    return seed;
}

void RightsServer::logInProgram(const QString &account, const QString &password) const
{
    DBCtrl::CloseConn();
    // The user is cleared before the new login and set only once that is Done, so a failed
    // assertion leaves no user. An assertion ends only this method: the calling test runs on
    // unless it checks for the failure.
    Session::setUser(QString());
    DatabaseLocation::setFromCommandLine(deskLocation());
    EngineError error;
    const std::shared_ptr<Engine> db = openDatabase(deskLocation(), &error);
    ASSERT_TRUE(db) << error.message().toStdString();
    const UserAccounts::LogIn login = UserAccounts::logIn(*db, {}, account, password);
    ASSERT_EQ(login.kind, UserAccounts::LogIn::Kind::Done) << account.toStdString();
    Session::setUser(account);
    Session::setRole(login.account.role);
    Session::setLoginProof(login.serverProof);
}

RightsServer::~RightsServer()
{
    if (!m_db)
        return;
    // Must come before the role is dropped: DROP OWNED reaches only the connected database and
    // shared objects, and PostgreSQL refuses to drop a role that still has rights in another
    // database.
    m_db.reset();
    // A role is the whole server's: it goes with what it was granted.
    EngineError error;
    if (std::shared_ptr<Engine> server = DatabaseLocation::open(testServer(), &error)) {
        server->execute(QStringLiteral("drop owned by %1").arg(quoteIdentifier(m_role)), {},
                        nullptr, &error);
        server->execute(QStringLiteral("drop role if exists %1").arg(quoteIdentifier(m_role)), {},
                        nullptr, &error);
    }
}

QString RightsServer::deskLocation() const
{
    return m_db->path() + QStringLiteral(" user=") + m_role;
}

std::shared_ptr<Engine> RightsServer::desk(const QString &account, const QString &password) const
{
    EngineError error;
    std::shared_ptr<Engine> engine = DatabaseLocation::open(deskLocation(), &error);
    EXPECT_TRUE(engine) << error.message().toStdString();
    // Without an account the caller gets the bare connection of the role, not logged in; after a
    // failed open it gets null.
    if (!engine || account.isEmpty())
        return engine;
    QString salt;
    ServerCode::Login login;
    // The account's salt is fetched first, because the password must be hashed with it before
    // logIn can send the hash. If fetching fails, logIn is not tried and error tells of the salt.
    EXPECT_TRUE(ServerCode::saltOf(*engine, account, &salt, &error) &&
                ServerCode::logIn(*engine, account, hashWithSaltOf(salt, password), &login, &error))
        << error.message().toStdString();
    EXPECT_EQ(login.kind, ServerCode::Login::Kind::Done) << account.toStdString();
    return engine;
}
