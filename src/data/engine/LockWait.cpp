/*
 * Keeps one flag for the whole process, cleared as an action begins.
 */
#include "data/engine/LockWait.h"

namespace LockWait {

namespace {
bool waited = false;
}

void beginAction()
{
    waited = false;
}

bool waitedOut()
{
    return waited;
}

void markWaitedOut()
{
    waited = true;
}

} // namespace LockWait
