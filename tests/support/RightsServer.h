#pragma once

#include "TestDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>

class Engine;

// A database on the test server whose rights the server keeps, set up as an office would
// (tarnwick-db server-setup), with a desk's role of its own: the seed's accounts plus the
// clerk 小王 (password "值班") and admin's password "admin", stored as hashes. The test server
// trusts every role, so a desk connects with user= and no password.
class RightsServer
{
public:
    explicit RightsServer(const QStringList &seed = standardSeed());
    ~RightsServer();
    RightsServer(const RightsServer &) = delete;
    RightsServer &operator=(const RightsServer &) = delete;

    // Whether it could be made (a test skips without a test server).
    bool ready() const { return m_ready; }
    TestDatabase &db() { return *m_db; }
    // Where a desk connects: the database as the desk's role.
    QString deskLocation() const;
    QString role() const { return m_role; }

    // A connection as the desk's role, logged in with the account's password when one is
    // given (the login must succeed).
    std::shared_ptr<Engine> desk(const QString &account = QString(),
                                 const QString &password = QString()) const;

    static inline const QString clerk = QStringLiteral("小王");
    static inline const QString clerkPassword = QStringLiteral("值班");
    // What makes the accounts above, after a seed that has admin: for a file to compare with.
    static QStringList accountsSeed();
    // Logs the program in through a desk's connection, as its login window would: the
    // session is the account's, and the data store's connections log in with it.
    void logInProgram(const QString &account, const QString &password) const;

private:
    std::unique_ptr<TestDatabase> m_db;
    QString m_role;
    bool m_ready = false;
};
