/*
 * Keeps the listener's side of its links to broadcasters: the list that attaching and detaching
 * maintain, and the teardown that undoes each link.
 */
#include "core/LListener.h"

#include "core/LBroadcaster.h"

LListener::LListener(const LListener& other) : mListening(other.mListening) {}

LListener& LListener::operator=(const LListener& other)
{
    mListening = other.mListening;
    return *this;
}

LListener::~LListener()
{
    mListening = 0;
    while (mBroadcasters.GetCount() > 0) {
        // Positions count from 1, and IndexOf answers 0 for a missing entry. Taking the entry out
        // on each pass is what ends the loop.
        LBroadcaster* broadcaster = mBroadcasters[1];
        broadcaster->DetachListener(this);
        mBroadcasters.Remove(broadcaster); // in case it was not listed there
    }
}

void LListener::AddBroadcaster(LBroadcaster* broadcaster) { mBroadcasters.Append(broadcaster); }

void LListener::RemoveBroadcaster(LBroadcaster* broadcaster) { mBroadcasters.Remove(broadcaster); }

bool LListener::IsAttachedTo(const LBroadcaster* broadcaster) const
{
    return mBroadcasters.IndexOf(const_cast<LBroadcaster*>(broadcaster)) != 0;
}
