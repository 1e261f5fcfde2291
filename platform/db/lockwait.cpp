#include "platform/db/lockwait.h"

#include <utility>

namespace ado {

namespace {

LockWaitHook &hook()
{
    static LockWaitHook installed;
    return installed;
}

thread_local bool inside = false;

} // namespace

LockWaitHook setLockWaitHook(LockWaitHook next)
{
    LockWaitHook previous = std::move(hook());
    hook() = std::move(next);
    return previous;
}

bool runLockWaitHook()
{
    if (inside || !hook())
        return true;
    inside = true;
    struct Out
    {
        ~Out() { inside = false; }
    } out;
    return hook()();
}

bool insideLockWaitHook()
{
    return inside;
}

} // namespace ado
