#pragma once

#include <QString>

// The text that tells the data store which database to open, in the form the program has
// always used: "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=...;Persist Security Info=False".
namespace ConnectionString {

// The string for a database location. A location holding what would end or change a value
// (a ';', a quote, spaces at its ends) is quoted, so that it reads back exactly.
QString forLocation(const QString &location);
// The value of a key, letter case of the key aside, unquoted; empty when there is none.
QString value(const QString &connectionString, const QString &key);
inline QString dataSource(const QString &connectionString)
{
    return value(connectionString, QStringLiteral("Data Source"));
}

} // namespace ConnectionString
