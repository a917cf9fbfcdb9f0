#pragma once
// A stream over a MemoryHandle that grows as it is written. The stream owns its
// handle (null until the first write or length change).
#include "core/LStream.h"
#include "core/MemoryHandle.h"

class LHandleStream : public LStream
{
public:
    LHandleStream() = default;
    // Adopts the handle: length = its size, position 0.
    explicit LHandleStream(MemoryHandle* handle);
    LHandleStream(const LHandleStream& other);            // duplicates the handle
    LHandleStream& operator=(const LHandleStream& other); // duplicates, disposes own
    ~LHandleStream() override;

    void SetLength(int32_t length) override;
    int16_t PutBytes(const void* buffer, int32_t& count) override;
    int16_t GetBytes(void* buffer, int32_t& count) override;

    MemoryHandle* GetDataHandle() const { return mHandle; }
    // Disposes the current handle and adopts this one (null allowed).
    void SetDataHandle(MemoryHandle* handle);
    // Hands the handle to the caller and leaves the stream empty.
    MemoryHandle* DetachDataHandle();

private:
    MemoryHandle* mHandle = nullptr;
};
