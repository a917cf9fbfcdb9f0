/*
 * Turns typed values, texts and blocks into byte runs and back through the virtual PutBytes and
 * GetBytes; the base versions move nothing and fail, so a subclass supplies the real ones. Typed
 * writers go through WriteBlock, which notes a failure in the sticky error and lets later writes
 * go on, while typed readers go through ReadBlock, which throws. The 32-bit lengths of texts and
 * pointer blocks are checked against GetRemaining before use, so a subclass must report its length
 * and position truthfully.
 */
#include "core/LStream.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryHandle.h"

LStream::LStream(const LStream& other) : mPosition(other.mPosition), mLength(other.mLength) {}

LStream::~LStream() = default;

// The sticky write error is not copied: the target keeps its own.
void LStream::CopyState(const LStream& other)
{
    mPosition = other.mPosition;
    mLength = other.mLength;
    mSwap = other.mSwap;
}

int32_t LStream::ResolvePosition(int64_t position, int64_t length, int32_t offset, int16_t origin)
{
    // Worked out in 64 bits so that the sum cannot wrap before the clamp. With length 100,
    // kFromEnd and offset 10 give 90, while offset -5 gives 105 and is pulled back to 100. An
    // unknown origin keeps the current position.
    int64_t p = position;
    switch (origin) {
    case kFromStart: p = offset; break;
    case kFromEnd: p = length - offset; break;
    case kFromMarker: p = position + offset; break;
    default: break;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(p, 0, std::max<int64_t>(length, 0)));
}

void LStream::SetPosition(int32_t offset, int16_t origin)
{
    mPosition = ResolvePosition(mPosition, mLength, offset, origin);
}

int32_t LStream::GetPosition() const { return mPosition; }

void LStream::SetLength(int32_t length)
{
    mLength = std::max<int32_t>(length, 0);
    // A shorter length drags the position back, which keeps it within 0..length.
    if (mPosition > mLength)
        mPosition = mLength;
}

int32_t LStream::GetLength() const { return mLength; }

int16_t LStream::PutBytes(const void*, int32_t& count)
{
    count = 0;
    NoteWriteError(kErrWrite);
    return kErrWrite;
}

int16_t LStream::GetBytes(void*, int32_t& count)
{
    count = 0;
    return kErrRead;
}

int32_t LStream::ReadAvailable(void* buffer, int32_t count)
{
    GetBytes(buffer, count);
    return count;
}

int64_t LStream::GetRemaining() const
{
    int64_t r = int64_t(GetLength()) - int64_t(GetPosition());
    return r > 0 ? r : 0;
}

int16_t LStream::WriteBlock(const void* buffer, int32_t count)
{
    // A count of 0 does not reach PutBytes, which is what lets WriteCString pass a null text here.
    if (count <= 0)
        return 0;
    int32_t n = count;
    int16_t err = PutBytes(buffer, n);
    if (err == 0 && n != count)
        err = kErrWrite;
    // An override may have noted the error already; noting it twice is harmless because the first
    // one stays.
    NoteWriteError(err);
    return err;
}

int32_t LStream::PutBytesCount(const void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    int32_t n = count;
    int16_t err = PutBytes(buffer, n);
    if (err == 0 && n != count)
        err = kErrWrite;
    NoteWriteError(err);
    return n;
}

void LStream::ReadBlock(void* buffer, int32_t count)
{
    if (count <= 0)
        return;
    int32_t n = count;
    int16_t err = GetBytes(buffer, n);
    if (err != 0)
        throw static_cast<int16_t>(err);
    if (n != count)
        ThrowReadError();
}

int32_t LStream::PeekBytes(void* buffer, int32_t count)
{
    int32_t at = GetPosition();
    int32_t n = ReadAvailable(buffer, count);
    SetPosition(at, kFromStart);
    return n;
}

// ---- typed writers

int16_t LStream::WriteInt8(int8_t value) { return WriteBlock(&value, 1); }

int16_t LStream::WriteUInt8(uint8_t value) { return WriteBlock(&value, 1); }

int16_t LStream::WriteInt16(int16_t value)
{
    uint16_t v = static_cast<uint16_t>(value);
    uint8_t b[2];
    if (mSwap) {
        b[0] = uint8_t(v >> 8);
        b[1] = uint8_t(v);
    } else {
        b[0] = uint8_t(v);
        b[1] = uint8_t(v >> 8);
    }
    return WriteBlock(b, 2);
}

int16_t LStream::WriteInt32(int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) {
        uint8_t byte = uint8_t(v >> (8 * i));
        // 0x01020304 goes out as 04 03 02 01, or as 01 02 03 04 with the swap flag. Shifting makes
        // this independent of the machine's own byte order.
        b[mSwap ? 3 - i : i] = byte;
    }
    return WriteBlock(b, 4);
}

int16_t LStream::WriteFloat64(double value)
{
    uint8_t b[8];
    std::memcpy(b, &value, 8);
    return WriteBlock(b, 8);
}

// ---- typed readers

void LStream::ReadInt8(int8_t& value) { ReadBlock(&value, 1); }

void LStream::ReadUInt8(uint8_t& value) { ReadBlock(&value, 1); }

void LStream::ReadInt16(uint16_t& value)
{
    uint8_t b[2];
    ReadBlock(b, 2);
    value = mSwap ? uint16_t((b[0] << 8) | b[1]) : uint16_t((b[1] << 8) | b[0]);
}

void LStream::ReadInt16(int16_t& value)
{
    uint16_t v;
    ReadInt16(v);
    value = static_cast<int16_t>(v);
}

void LStream::ReadInt32(uint32_t& value)
{
    uint8_t b[4];
    ReadBlock(b, 4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(b[mSwap ? 3 - i : i]) << (8 * i);
    value = v;
}

void LStream::ReadInt32(int32_t& value)
{
    uint32_t v;
    ReadInt32(v);
    value = static_cast<int32_t>(v);
}

void LStream::ReadFloat64(double& value)
{
    uint8_t b[8];
    ReadBlock(b, 8);
    std::memcpy(&value, b, 8);
}

// ---- strings and blocks

int32_t LStream::WriteCString(const char* text)
{
    size_t n = text ? std::strlen(text) : 0;
    // The limit keeps n + 4 within int32_t: 0x7FFFFFFB + 4 is 0x7FFFFFFF. The answer counts the
    // bytes meant to be written, so a failed write shows only in the sticky error.
    if (n > 0x7FFFFFFB) {
        NoteWriteError(kErrWrite);
        return 0;
    }
    WriteInt32(static_cast<int32_t>(n));
    WriteBlock(text, static_cast<int32_t>(n));
    return static_cast<int32_t>(n) + 4;
}

int32_t LStream::WriteCString(const std::string& text)
{
    if (text.size() > 0x7FFFFFFB) {
        NoteWriteError(kErrWrite);
        return 0;
    }
    int32_t n = static_cast<int32_t>(text.size());
    WriteInt32(n);
    WriteBlock(text.data(), n);
    return n + 4;
}

int32_t LStream::ReadCString(char* buffer, uint32_t bufferSize)
{
    uint32_t n;
    ReadInt32(n);
    // The first test also keeps n within int32_t for the cast below. A 5-byte text needs a
    // bufferSize of at least 6, for the added zero.
    if (n > GetRemaining() || uint64_t(n) + 1 > bufferSize)
        ThrowReadError();
    ReadBlock(buffer, static_cast<int32_t>(n));
    buffer[n] = 0;
    return static_cast<int32_t>(n) + 4;
}

int32_t LStream::ReadCString(std::string& text)
{
    uint32_t n;
    ReadInt32(n);
    if (n > GetRemaining())
        ThrowReadError();
    // Reading into a local string first leaves text unchanged if ReadBlock throws.
    std::string s(n, '\0');
    ReadBlock(s.data(), static_cast<int32_t>(n));
    text = std::move(s);
    return static_cast<int32_t>(n) + 4;
}

int32_t LStream::WritePString(const unsigned char* counted)
{
    if (!counted) {
        WriteUInt8(0);
        return 1;
    }
    // The count byte and its text go out in one run of at most 256 bytes.
    WriteBlock(counted, counted[0] + 1);
    return counted[0] + 1;
}

int32_t LStream::ReadPString(unsigned char* buffer)
{
    uint8_t n;
    ReadUInt8(n);
    buffer[0] = n;
    ReadBlock(buffer + 1, n);
    return n + 1;
}

int32_t LStream::WritePointerBlock(const void* block)
{
    WriteInt32(block ? 0 : -1);
    return 4;
}

int32_t LStream::ReadPointerBlock(void*& block, uint32_t* size)
{
    int32_t n;
    ReadInt32(n);
    if (n == -1) {
        block = nullptr;
        if (size)
            *size = 0;
        return 4;
    }
    if (n < 0 || n > GetRemaining())
        ThrowReadError();
    // The holder frees the block if ReadBlock throws; otherwise Release hands it to the caller. A
    // length of 0 still gives a non-null block, which keeps an empty block apart from the null of
    // length -1.
    StMemoryBuffer buffer(static_cast<uint32_t>(n), true, false);
    ReadBlock(buffer.Get(), n);
    block = buffer.Release();
    if (size)
        *size = static_cast<uint32_t>(n);
    return n + 4;
}

int32_t LStream::WriteMemoryHandle(const MemoryHandle* handle)
{
    WriteInt32(handle ? 0 : -1);
    return 4;
}

int32_t LStream::ReadMemoryHandle(MemoryHandle*& handle)
{
    int32_t n;
    ReadInt32(n);
    handle = nullptr;
    return 4;
}
