#pragma once
// The byte stream under every binary format: a position, a length, a byte-swap
// flag and two primitives (put bytes, get bytes) with typed helpers on top.
//
// Integers are little-endian unless the swap flag is set; doubles, single bytes
// and raw blocks are never swapped. Read helpers throw the stream's error as an
// int16_t (kErrRead, -19, for a read past the end or a short read). Write
// helpers return their error (kErrWrite -20, kErrNoFileOpen -28, 1 for a memory
// stream that cannot grow) and also record the first one in a sticky write
// error, so that a writer can check once at the end (GetWriteError).
#include <cstdint>
#include <string>

#include "core/Errors.h"

struct MemoryHandle;

class LStream
{
public:
    // Origins of SetPosition.
    static constexpr int16_t kFromStart = 1;
    static constexpr int16_t kFromEnd = 2;    // position = length - offset
    static constexpr int16_t kFromMarker = 3; // relative to the current position

    LStream() = default;
    LStream(const LStream& other); // position and length; swap flag off
    LStream& operator=(const LStream& other) = default;
    virtual ~LStream();

    // Copies position, length and swap flag.
    void CopyState(const LStream& other);

    virtual void SetPosition(int32_t offset, int16_t origin = kFromStart);
    virtual int32_t GetPosition() const;
    virtual void SetLength(int32_t length);
    virtual int32_t GetLength() const;
    // Writes up to count bytes at the position; count receives the bytes written.
    virtual int16_t PutBytes(const void* buffer, int32_t& count);
    // Reads up to count bytes at the position; count receives the bytes read.
    virtual int16_t GetBytes(void* buffer, int32_t& count);
    // GetBytes, answering the count read and ignoring the error.
    virtual int32_t ReadAvailable(void* buffer, int32_t count);

    void SetSwapBytes(bool swap) { mSwap = swap ? 1 : 0; }
    bool GetSwapBytes() const { return mSwap != 0; }

    // Bytes between the position and the end (0 when the position is past it).
    int64_t GetRemaining() const;

    // Sticky write error: the first failure of any write since the last clear.
    int16_t GetWriteError() const { return mWriteError; }
    void ClearWriteError() { mWriteError = 0; }

    // ---- block operations
    // PutBytes with the count; a short write counts as kErrWrite.
    int16_t WriteBlock(const void* buffer, int32_t count);
    // PutBytes; answers the count written.
    int32_t PutBytesCount(const void* buffer, int32_t count);
    // GetBytes; throws the error, or kErrRead when fewer bytes came than asked.
    void ReadBlock(void* buffer, int32_t count);
    // Reads, then restores the position; answers the count read.
    int32_t PeekBytes(void* buffer, int32_t count);

    // ---- typed writers (answer the write error)
    int16_t WriteInt8(int8_t value);
    int16_t WriteUInt8(uint8_t value);
    int16_t WriteInt16(int16_t value);
    int16_t WriteUInt16(uint16_t value) { return WriteInt16(static_cast<int16_t>(value)); }
    int16_t WriteInt32(int32_t value);
    int16_t WriteUInt32(uint32_t value) { return WriteInt32(static_cast<int32_t>(value)); }
    int16_t WriteLong(int32_t value) { return WriteInt32(value); }
    int16_t WriteFloat64(double value); // memory order, never swapped

    // ---- typed readers (throw)
    void ReadInt8(int8_t& value);
    void ReadUInt8(uint8_t& value);
    void ReadInt16(int16_t& value);
    void ReadInt16(uint16_t& value);
    void ReadUInt16(uint16_t& value) { ReadInt16(value); }
    void ReadInt32(int32_t& value);
    void ReadInt32(uint32_t& value);
    void ReadUInt32(uint32_t& value) { ReadInt32(value); }
    void ReadLong(int32_t& value) { ReadInt32(value); }
    void ReadLong(uint32_t& value) { ReadInt32(value); }
    void ReadFloat64(double& value);

    // ---- strings and blocks
    // 32-bit length n, then n bytes without terminator; answers n + 4.
    int32_t WriteCString(const char* text);
    int32_t WriteCString(const std::string& text);
    // Reads a WriteCString text into a buffer of bufferSize bytes and stores the
    // terminating zero; answers n + 4. A length that passes the end of the stream
    // or does not fit the buffer (n + 1 > bufferSize) throws kErrRead.
    int32_t ReadCString(char* buffer, uint32_t bufferSize);
    // The same into a string (the length is checked against the stream).
    int32_t ReadCString(std::string& text);
    // Length byte and that many bytes; answers length + 1.
    int32_t WritePString(const unsigned char* counted);
    // Reads a counted text; the buffer must hold 256 bytes. Answers length + 1.
    int32_t ReadPString(unsigned char* buffer);
    // A null block writes the length -1, any other the length 0; answers 4.
    int32_t WritePointerBlock(const void* block);
    // Reads a 32-bit length: -1 gives null; otherwise a malloc'd block of that
    // many bytes read from the stream (the caller frees it with free()).
    // A length that passes the end throws kErrRead before anything is allocated.
    int32_t ReadPointerBlock(void*& block, uint32_t* size = nullptr);
    // A null handle writes the length -1, any other the length 0; answers 4.
    int32_t WriteMemoryHandle(const MemoryHandle* handle);
    // Reads the 32-bit length and gives back no handle; answers 4.
    int32_t ReadMemoryHandle(MemoryHandle*& handle);

protected:
    // Records a write failure in the sticky error (first one wins).
    void NoteWriteError(int16_t error)
    {
        if (error != 0 && mWriteError == 0)
            mWriteError = error;
    }
    // The base rule of SetPosition on the fields, clamped into 0..length.
    static int32_t ResolvePosition(int64_t position, int64_t length, int32_t offset, int16_t origin);

    int32_t mPosition = 0;
    int32_t mLength = 0;
    int32_t mSwap = 0;
    int16_t mWriteError = 0;
};
