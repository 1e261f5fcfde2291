#pragma once

#include <functional>

// While a statement of the embedded engine waits for the write lock another
// program (another workstation) holds on the database, the waiting thread
// calls this hook between its tries, at most every kLockWaitHookMs; the
// windows' layer installs one that lets the windows paint meanwhile. The
// hook answers false to end the wait at once: the statement then fails as
// timed out. The wait's own limit (the connection's command time-out) stays
// as it was.
//
// A statement waiting inside the engine holds its connection: while the
// hook runs, every call into a database from this thread (a statement, a
// transaction, a schema read) is refused at once with kErrTimeout, and a
// close of the waiting connection is done once its statement has ended.
namespace ado {

constexpr int kLockWaitHookMs = 40;

using LockWaitHook = std::function<bool()>;
// Installs `hook` (none: the wait only sleeps); returns the previous one.
LockWaitHook setLockWaitHook(LockWaitHook hook);

// Runs the installed hook on behalf of a waiting statement; true when the
// wait goes on. A call from inside the hook (a statement of an event the
// hook handles, waiting in turn) only sleeps.
bool runLockWaitHook();
// This thread is inside the hook.
bool insideLockWaitHook();

} // namespace ado
