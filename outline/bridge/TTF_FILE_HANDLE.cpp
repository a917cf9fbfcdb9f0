/*
 * Serves a byte stream from a growable memory handle, with one position shared by reads and
 * writes. Reads stop at the length written so far, while seeks are bounded by the capacity, and a
 * write past the capacity grows the handle first. The status becomes -1 when there is no handle or
 * it would grow too large, and 1 when a read yields nothing.
 */
#include "outline/bridge/TTF_FILE_HANDLE.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryHandle.h"

namespace {
// Largest capacity the stream grows to (the handle's size is 32-bit; positions
// stay below 2 GB).
constexpr uint64_t kMaxCapacity = 0x7FFFFFFF;
}

TTF_FILE_HANDLE::TTF_FILE_HANDLE(MemoryHandle* handle, bool owns)
    : mHandle(handle), mOwns(owns ? 1 : 0)
{
    if (!mHandle) {
        status = -1;
        return;
    }
    mCapacity = mLength = mHandle->size;
}

TTF_FILE_HANDLE::TTF_FILE_HANDLE(uint32_t size)
{
    // An allocation that throws ends as a failed stream, just as a null handle does.
    try {
        mHandle = AllocMemoryHandle(size);
    } catch (...) {
        mHandle = nullptr;
    }
    if (!mHandle) {
        status = -1;
        return;
    }
    mOwns = 1;
    mCapacity = size;
}

TTF_FILE_HANDLE::~TTF_FILE_HANDLE() { Release(); }

void TTF_FILE_HANDLE::Release()
{
    if (mHandle && mOwns)
        DisposeMemoryHandle(mHandle);
    mHandle = nullptr;
    mOwns = 0;
}

int64_t TTF_FILE_HANDLE::Write(const void* buffer, int64_t count)
{
    if (!mHandle)
        return 0;
    if (count <= 0)
        return 0;
    // The position never exceeds the capacity, so growing by at least `count` covers the end: at
    // capacity 100 and position 90, 20 bytes need 110 and the handle grows to 4196.
    uint64_t end = uint64_t{mPosition} + static_cast<uint64_t>(count);
    if (end > mCapacity) {
        uint64_t grown = uint64_t{mCapacity} + std::max<uint64_t>(static_cast<uint64_t>(count), 4096);
        if (grown > kMaxCapacity) {
            status = -1;
            return 0;
        }
        // The capacity changes only after the resize, so a throw leaves the stream's fields as
        // they were.
        SetMemoryHandleSize(mHandle, static_cast<uint32_t>(grown)); // throws on failure
        mCapacity = static_cast<uint32_t>(grown);
    }
    std::memcpy(mHandle->Bytes() + mPosition, buffer, static_cast<size_t>(count));
    mPosition = static_cast<uint32_t>(end);
    mLength = std::max(mLength, mPosition);
    return count;
}

int64_t TTF_FILE_HANDLE::Read(void* buffer, int64_t count)
{
    if (!mHandle)
        return 0;
    // A seek may have left the position past the length, and then nothing is available.
    int64_t available = mLength > mPosition ? int64_t{mLength} - mPosition : 0;
    int64_t n = std::clamp<int64_t>(count, 0, available);
    if (n > 0) {
        std::memcpy(buffer, mHandle->Bytes() + mPosition, static_cast<size_t>(n));
        mPosition += static_cast<uint32_t>(n);
    }
    if (n == 0)
        status = 1;
    return n;
}

int64_t TTF_FILE_HANDLE::Seek(int64_t offset, int origin)
{
    if (!mHandle)
        return 0;
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t{mPosition} + offset; break;
    // Counts back from the last byte of the capacity, not of the length: capacity 100 and offset 0
    // give 99.
    case 2: target = int64_t{mCapacity} - 1 - offset; break;
    default: return mPosition;
    }
    int64_t last = mCapacity ? int64_t{mCapacity} - 1 : 0;
    mPosition = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, last));
    return mPosition;
}

int64_t TTF_FILE_HANDLE::Tell() { return mHandle ? mPosition : 0; }

int64_t TTF_FILE_HANDLE::Size() { return mHandle ? mLength : 0; }
