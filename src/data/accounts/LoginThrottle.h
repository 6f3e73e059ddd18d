#pragma once

#include "data/base/EngineError.h"
#include "data/base/LoginWaits.h"

#include <QString>

class Engine;

// Wrong passwords in a row for one name, counted in the database so that every desk sees
// them: from the fifth on, the name waits before its next try, 30 seconds and twice as long
// after each further wrong one, at most a quarter of an hour. Names nobody has count too, so
// that the wait tells nothing about which names exist.
namespace LoginThrottle {

// The wait is counted by the database's clock on a server. A file has only the desk's: one
// earlier than the name's last wrong password (set back, or another desk's running ahead)
// cannot tell how long ago that was, and lets the name try only once it is right again. The
// count itself goes only with a right password, never with time.
struct Wait
{
    int seconds = 0;          // how long the name must still wait; 0 when it may try now
    bool clockBehind = false; // a file's desk clock is earlier than the last wrong password
    QString lastFailure;      // as stored (UTC, ISO 8601), for saying so
};
bool check(Engine &db, const QString &name, Wait *wait, EngineError *error);
// How many seconds the name must still wait before it may try again; 0 when it may now.
bool secondsToWait(Engine &db, const QString &name, int *seconds, EngineError *error);
// One more wrong password for the name; its time never goes back. How many in a row it has
// now goes into failures, when given.
bool failed(Engine &db, const QString &name, EngineError *error, int *failures = nullptr);
// The count starts again: after a login, or once the name has a new password.
bool forget(Engine &db, const QString &name, EngineError *error);

} // namespace LoginThrottle
