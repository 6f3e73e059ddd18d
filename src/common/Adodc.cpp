#include "Adodc.h"

bool Adodc::refresh()
{
    close();
    m_error.clear();
    // A fresh connection each time: the file may have been put right, or replaced, meanwhile.
    m_connection = std::make_unique<Connection>();
    m_connection->setConnectionString(connectionString);
    m_connection->setConnectionTimeout(connectionTimeout);
    if (recordSource != QLatin1String("Users")) {
        m_error = EngineError(21, QStringLiteral("The data control reads only Users."));
    } else if (!m_connection->open()) {
        m_error = m_connection->lastError();
    } else if (Engine *db = m_connection->engine();
               !UserAccounts::readAll(*db, &m_accounts, &m_error)) {
    } else {
        return true;
    }
    close();
    return false;
}

void Adodc::close()
{
    m_accounts.clear();
    m_connection.reset();
}
