#pragma once
// A scoped lock on an array.
#include "core/LArray.h"

class LArrayLocker
{
public:
    explicit LArrayLocker(LArray& array) : mArray(&array) { mArray->Lock(); }
    ~LArrayLocker() { Unlock(); }
    LArrayLocker(const LArrayLocker&) = delete;
    LArrayLocker& operator=(const LArrayLocker&) = delete;

    // Releases the lock early; the destructor then does nothing.
    void Unlock()
    {
        if (mArray) {
            mArray->Unlock();
            mArray = nullptr;
        }
    }

private:
    LArray* mArray;
};
