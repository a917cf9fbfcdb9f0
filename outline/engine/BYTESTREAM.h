#pragma once
// The outline engine's in-memory byte buffer. Integers use the Type 1
// charstring number encoding, so small values take one byte; bytes 0 to 31
// never begin a number and serve records as type bytes.
#include <cstdint>


struct BYTESTREAM
{
    uint8_t* start = nullptr;   // first byte of the buffer, null when none
    uint8_t* current = nullptr; // next byte to read or write
    int32_t size = 0;           // valid bytes when reading, capacity when writing
    int32_t growable = 0;       // non-zero: writes enlarge the buffer
    int32_t owns = 0;           // non-zero: the destructor frees the buffer

    BYTESTREAM() = default;
    BYTESTREAM(const BYTESTREAM&) = delete;
    BYTESTREAM& operator=(const BYTESTREAM&) = delete;
    ~BYTESTREAM();

    BYTESTREAM& InitAlloc(int32_t n);
    uint8_t* Allocate(int32_t n);
    void Attach(const void* buffer, int32_t n);
    void Detach();
    void FreeBuffer();

    void Reserve(int32_t n);
    void ReserveTotal(int32_t n);

    void PutByte(int32_t b);
    void PutBytes(const void* source, int32_t n);
    void PutInt(int32_t v);
    void PutString(const char* text);

    uint8_t GetByte();
    void GetBytes(void* destination, int32_t n);
    int32_t GetInt();
    // GetInt of a number that lies whole before the end; false (nothing
    // read) when the end comes first.
    bool GetWholeInt(int32_t& value);
    void GetString(char* buffer, int32_t n);

    void Rewind() { current = start; }
    int32_t Tell() const;
    int32_t IsPastEnd() const { return Tell() > size ? 1 : 0; }

    // Bytes that remain to be read before the end of the data (0 at or past it).
    int32_t Remaining() const;
    // Moves the position by n bytes without reading them.
    void Skip(int32_t n);

private:
    void DropBuffer();
    void SetPosition(int64_t pos);
    bool GrowTo(int64_t capacity);
};
