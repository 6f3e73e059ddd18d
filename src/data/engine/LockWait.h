#pragma once

// One user action waits for a database that another program holds at most once: after one
// wait has run out, every further statement of the same action fails at once, until the next
// action begins. The window layer begins an action at each click and key press; a command of
// the database tool is one action.
namespace LockWait {
void beginAction();
bool waitedOut();
void markWaitedOut();
} // namespace LockWait
