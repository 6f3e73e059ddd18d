#pragma once

#include "data/accounts/UserAccounts.h"
#include "data/store/Connection.h"

#include <QList>
#include <QString>

#include <memory>

// The data control of the login and change-password windows: a connection to the database
// and the accounts of its record source, Users, read afresh by every refresh.
class Adodc
{
public:
    int connectionTimeout = 15;
    QString connectionString;
    QString recordSource;

    // Opens, or reopens, the connection and reads every account.
    bool refresh();
    const QList<UserAccounts::Account> &accounts() const { return m_accounts; }
    // The open database, for writing an account back; null while closed.
    Engine *engine() const { return m_connection ? m_connection->engine() : nullptr; }
    // Drops the accounts read and the connection.
    void close();
    const EngineError &lastError() const { return m_error; }

private:
    std::unique_ptr<Connection> m_connection;
    QList<UserAccounts::Account> m_accounts;
    EngineError m_error;
};
