#pragma once

#include <QString>

// Who works with the data now: the name the program's user logged in with, or, for the tool,
// the account of the system that runs it. What is recorded of a change names them.
namespace Session {

void setUser(const QString &name);
// The name of whoever works now; empty before a login.
QString user();

} // namespace Session
