#pragma once
// The receiving side of change notification. Every listener class implements
// ListenToMessage; attachment is made from the broadcaster's side.
#include <cstdint>

#include "core/TArray.h"

class LBroadcaster;

class LListener
{
public:
    LListener() = default;
    LListener(const LListener& other);            // no broadcasters; copies the flag
    LListener& operator=(const LListener& other); // keeps its links; copies the flag
    // Stops listening and detaches from every broadcaster.
    virtual ~LListener();

    virtual void ListenToMessage(int32_t message, void* parameter) = 0;

    // The mirror list, kept by LBroadcaster::AttachListener and DetachListener.
    void AddBroadcaster(LBroadcaster* broadcaster);
    void RemoveBroadcaster(LBroadcaster* broadcaster);
    bool IsAttachedTo(const LBroadcaster* broadcaster) const;

    bool IsListening() const { return mListening != 0; }
    void StartListening() { mListening = 1; }
    void StopListening() { mListening = 0; }
    int32_t CountBroadcasters() const { return mBroadcasters.GetCount(); }

private:
    TArray<LBroadcaster*> mBroadcasters;
    int32_t mListening = 1;
};

// Turns a listener's listening off for a scope (when it was on) and turns it
// back on at the end.
class StListeningStopper
{
public:
    explicit StListeningStopper(LListener* listener)
        : mListener(listener && listener->IsListening() ? listener : nullptr)
    {
        if (mListener)
            mListener->StopListening();
    }
    ~StListeningStopper()
    {
        if (mListener)
            mListener->StartListening();
    }
    StListeningStopper(const StListeningStopper&) = delete;
    StListeningStopper& operator=(const StListeningStopper&) = delete;

private:
    LListener* mListener;
};
