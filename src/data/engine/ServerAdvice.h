#pragma once

#include <QString>

// What to do when a server cannot be connected to, in the program's words, for the texts
// libpq gives (they come in English): a password it found nowhere, a password it was refused,
// a server it could not reach, a database, user or service that is not there. Empty for a
// text it has no advice for.
namespace ServerAdvice {

QString forConnection(const QString &libpqText);

// The advice first, then libpq's own text, as the failure to connect is told.
QString connectionFailure(const QString &libpqText);

} // namespace ServerAdvice
