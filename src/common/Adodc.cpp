#include "Adodc.h"

bool Adodc::refresh()
{
    m_recordset.close();
    m_error.clear();
    // A fresh connection each time: the file may have been put right, or replaced, meanwhile.
    m_connection = std::make_unique<Connection>();
    m_connection->setConnectionString(connectionString);
    m_connection->setConnectionTimeout(connectionTimeout);
    m_connection->setCursorLocation(cursorLocation);
    if (!m_connection->open() || !m_connection->openTable(recordSource, &m_recordset)) {
        m_error = m_connection->lastError();
        m_connection.reset();
        m_recordset.close();
        return false;
    }
    return true;
}
