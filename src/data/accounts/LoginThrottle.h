#pragma once

#include "data/base/EngineError.h"

#include <QString>

class Engine;

// Wrong passwords in a row for one name, counted in the database so that every desk sees
// them: from the fifth on, the name waits before its next try, 30 seconds and twice as long
// after each further wrong one, at most a quarter of an hour. Names nobody has count too, so
// that the wait tells nothing about which names exist.
namespace LoginThrottle {

inline constexpr int triesBeforeWaiting = 5;
// How long the name waits after that many wrong passwords in a row.
int waitAfter(int failures);

// How many seconds the name must still wait before it may try again; 0 when it may now.
bool secondsToWait(Engine &db, const QString &name, int *seconds, EngineError *error);
// One more wrong password for the name.
bool failed(Engine &db, const QString &name, EngineError *error);
// The count starts again: after a login, or once the name has a new password.
bool forget(Engine &db, const QString &name, EngineError *error);

} // namespace LoginThrottle
