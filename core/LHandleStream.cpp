#include "core/LHandleStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

LHandleStream::LHandleStream(MemoryHandle* handle) : mHandle(handle)
{
    mLength = handle ? static_cast<int32_t>(std::min<uint32_t>(handle->size, INT32_MAX)) : 0;
}

LHandleStream::LHandleStream(const LHandleStream& other) : LStream(other), mHandle(other.mHandle)
{
    DuplicateMemoryHandle(&mHandle);
}

LHandleStream& LHandleStream::operator=(const LHandleStream& other)
{
    if (&other == this)
        return *this;
    MemoryHandle* copy = other.mHandle;
    DuplicateMemoryHandle(&copy);
    DisposeMemoryHandle(mHandle);
    mHandle = copy;
    CopyState(other);
    return *this;
}

LHandleStream::~LHandleStream() { DisposeMemoryHandle(mHandle); }

void LHandleStream::SetLength(int32_t length)
{
    if (length < 0)
        length = 0;
    if (!mHandle)
        mHandle = AllocMemoryHandle(static_cast<uint32_t>(length));
    else
        SetMemoryHandleSize(mHandle, static_cast<uint32_t>(length));
    LStream::SetLength(length);
}

namespace {

// A handle that grows by small writes gets room for twice its size (at most
// 1 MB more than the write needs; the handle adds its own slack beyond), so
// that writing n bytes a few at a time reallocates a logarithmic number of
// times rather than once per write. Its size stays what it was; a handle
// that cannot get the room is left as it is.
void ReserveForWrite(MemoryHandle* handle, int64_t end)
{
    if (!handle || end <= int64_t(handle->capacity))
        return;
    const uint32_t size = handle->size;
    const int64_t room = std::min<int64_t>({std::max<int64_t>(end, 2 * int64_t(size)), end + 0x100000, INT32_MAX});
    try {
        SetMemoryHandleSize(handle, static_cast<uint32_t>(room));
    } catch (...) {
        return;
    }
    SetMemoryHandleSize(handle, size);
}

} // namespace

int16_t LHandleStream::PutBytes(const void* buffer, int32_t& count)
{
    int16_t result = 0;
    if (count < 0)
        count = 0;
    int64_t end = int64_t(mPosition) + count;
    if (end > mLength) {
        try {
            if (end > INT32_MAX)
                ThrowMemoryError();
            ReserveForWrite(mHandle, end);
            SetLength(static_cast<int32_t>(end));
        } catch (...) {
            count = mLength - mPosition;
            result = 1;
        }
    }
    if (count > 0) {
        std::memcpy(mHandle->Bytes() + mPosition, buffer, static_cast<size_t>(count));
        mPosition += count;
    }
    NoteWriteError(result);
    return result;
}

int16_t LHandleStream::GetBytes(void* buffer, int32_t& count)
{
    int16_t result = 0;
    if (count < 0)
        count = 0;
    if (int64_t(mPosition) + count > mLength) {
        count = mLength - mPosition;
        result = kErrRead;
    }
    if (mHandle && count > 0) {
        std::memcpy(buffer, mHandle->Bytes() + mPosition, static_cast<size_t>(count));
        mPosition += count;
    }
    return result;
}

void LHandleStream::SetDataHandle(MemoryHandle* handle)
{
    if (handle != mHandle)
        DisposeMemoryHandle(mHandle);
    mHandle = handle;
    mLength = handle ? static_cast<int32_t>(std::min<uint32_t>(handle->size, INT32_MAX)) : 0;
    mPosition = 0;
}

MemoryHandle* LHandleStream::DetachDataHandle()
{
    MemoryHandle* h = mHandle;
    mHandle = nullptr;
    mLength = 0;
    mPosition = 0;
    return h;
}
