#pragma once

#include <QString>

// Who works with the data now: the name the program's user logged in with, or, for the tool,
// the account of the system that runs it; and the role of that account. What is recorded of a
// change names them; what the data library lets them do follows the role.
namespace Session {

// What an account may do. An account without a role it knows has none of an administrator's
// rights.
enum class Role { None, Clerk, Administrator };

void setUser(const QString &name);
// The name of whoever works now; empty before a login.
QString user();

// As the database said at the login (the tool works as an administrator of the database).
void setRole(Role role);
Role role();
// Whether the database keeps the role: then every operation that needs a right reads it
// afresh there (an account removed or demoted at another desk loses the right at its next
// operation), and role() follows what it read. Off for the tool's fixed role.
void setRoleKeptByDatabase(bool kept);
bool roleKeptByDatabase();

// Where the server checks the accounts' passwords: the proof of the logged-in account's password
// that this desk's further connections log in with (held in memory only, like the password
// the login window read); empty otherwise.
void setLoginProof(const QString &proof);
QString loginProof();

// The role's name as stored and shown: 管理员, 值班员; empty for none.
QString roleName(Role role);
// The role of a stored or typed name; none for any other text.
Role roleNamed(const QString &name);

} // namespace Session
