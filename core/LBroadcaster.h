#pragma once
// Change notification: a broadcaster sends 32-bit message codes with one
// pointer-sized parameter to its listeners, in the order they were attached.
// Links are kept on both sides so that whichever dies first unlinks itself.
#include <cstdint>

#include "core/TArray.h"

class LListener;

// Sent by a broadcaster being destroyed, with itself as the parameter.
constexpr int32_t kMsgBroadcasterDied = 202;

class LBroadcaster
{
public:
    LBroadcaster() = default;
    LBroadcaster(const LBroadcaster& other);            // no listeners; copies the flag
    LBroadcaster& operator=(const LBroadcaster& other); // keeps its listeners; copies the flag
    // Announces its destruction (message 202) to every listening listener,
    // whether broadcasting is on or not, then unlinks them.
    virtual ~LBroadcaster();

    // Appends the listener unless it is already attached.
    void AttachListener(LListener* listener);
    void DetachListener(LListener* listener);
    bool IsListenedBy(const LListener* listener) const;

    // Delivers the message to every listening listener. The list may change
    // during delivery: listeners attached by a handler receive this message
    // too, detached ones that were not reached yet do not, and the walk ends
    // when the broadcaster itself is destroyed by a handler.
    void SendToListeners(int32_t message, void* parameter);

    void StartBroadcasting() { mBroadcasting = true; }
    void StopBroadcasting() { mBroadcasting = false; }
    bool IsBroadcasting() const { return mBroadcasting; }
    int32_t CountListeners() const { return mListeners.GetCount(); }

private:
    void Deliver(int32_t message, void* parameter);

    TArray<LListener*> mListeners;
    bool mBroadcasting = true;
};
