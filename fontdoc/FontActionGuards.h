#pragma once
// Scope guards of a font action's run: the target's busy flag and the main
// window's wait cursor, cleared however the run ends.
#include "core/AppServices.h"
#include "fontdoc/CFontActionTarget.h"

class StActionBusy
{
public:
    StActionBusy(CFontActionTarget& target, bool locks) : mTarget(target), mLocks(locks)
    {
        if (mLocks)
            mTarget.SetBusy();
    }
    ~StActionBusy()
    {
        if (mLocks)
            mTarget.ClearBusy();
    }
    StActionBusy(const StActionBusy&) = delete;
    StActionBusy& operator=(const StActionBusy&) = delete;

private:
    CFontActionTarget& mTarget;
    bool mLocks;
};

class StActionWaitCursor
{
public:
    StActionWaitCursor() { SendProgressMessage(kProgressBeginWait, 0); }
    ~StActionWaitCursor() { SendProgressMessage(kProgressEndWait, 0); }
    StActionWaitCursor(const StActionWaitCursor&) = delete;
    StActionWaitCursor& operator=(const StActionWaitCursor&) = delete;
};
