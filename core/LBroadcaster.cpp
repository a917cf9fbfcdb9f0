#include "core/LBroadcaster.h"

#include "core/LListener.h"

LBroadcaster::LBroadcaster(const LBroadcaster& other) : mBroadcasting(other.mBroadcasting) {}

LBroadcaster& LBroadcaster::operator=(const LBroadcaster& other)
{
    mBroadcasting = other.mBroadcasting;
    return *this;
}

LBroadcaster::~LBroadcaster()
{
    Deliver(kMsgBroadcasterDied, this);
    TArrayIterator<LListener*> it(mListeners);
    LListener* listener;
    while (it.Next(listener))
        listener->RemoveBroadcaster(this);
}

void LBroadcaster::AttachListener(LListener* listener)
{
    if (!listener || mListeners.IndexOf(listener) != 0)
        return;
    mListeners.Append(listener);
    listener->AddBroadcaster(this);
}

void LBroadcaster::DetachListener(LListener* listener)
{
    if (!listener)
        return;
    mListeners.Remove(listener);
    listener->RemoveBroadcaster(this);
}

bool LBroadcaster::IsListenedBy(const LListener* listener) const
{
    return mListeners.IndexOf(const_cast<LListener*>(listener)) != 0;
}

void LBroadcaster::SendToListeners(int32_t message, void* parameter)
{
    if (mBroadcasting)
        Deliver(message, parameter);
}

void LBroadcaster::Deliver(int32_t message, void* parameter)
{
    // The iterator is registered with the list, so it follows insertions and
    // removals, and stops when the list (this broadcaster) is destroyed.
    TArrayIterator<LListener*> it(mListeners);
    LListener* listener;
    while (it.Next(listener))
        if (listener->IsListening())
            listener->ListenToMessage(message, parameter);
}
