/*
 * Serves reads from a byte vector held through a shared pointer, which keeps the bytes alive as
 * long as the stream; a null pointer gives an empty stream.
 */
#include "core/CSharedBytesStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

CSharedBytesStream::CSharedBytesStream(std::shared_ptr<const std::vector<uint8_t>> bytes) : mBytes(std::move(bytes))
{
    mLength = mBytes ? static_cast<int32_t>(std::min<size_t>(mBytes->size(), INT32_MAX)) : 0;
}

void CSharedBytesStream::SetLength(int32_t)
{
    NoteWriteError(kErrWrite);
}

int16_t CSharedBytesStream::PutBytes(const void*, int32_t& count)
{
    count = 0;
    NoteWriteError(kErrWrite);
    return kErrWrite;
}

int16_t CSharedBytesStream::GetBytes(void* buffer, int32_t& count)
{
    int16_t result = 0;
    if (count < 0)
        count = 0;
    // The sum is taken in 64 bits so it cannot overflow. With length 10, position 8 and count 5,
    // count becomes 2 and those bytes come with kErrRead.
    if (int64_t(mPosition) + count > mLength)
    {
        count = std::max(mLength - mPosition, 0);
        result = kErrRead;
    }
    if (count > 0)
    {
        std::memcpy(buffer, mBytes->data() + mPosition, static_cast<size_t>(count));
        mPosition += count;
    }
    return result;
}
