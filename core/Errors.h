#pragma once
// Error values thrown and returned across the program. Internal failures are
// thrown as plain integers; catch sites test the type they expect.
#include <cstdint>


// A four-character code read as a big-endian number: FourCC("asrt") == 0x61737274.
constexpr int32_t FourCC(const char (&s)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(s[3])));
}

constexpr int32_t kErrAssert = FourCC("asrt");   // a failed internal check
constexpr int32_t kErrNilPointer = FourCC("nilP"); // a null allocation
constexpr int16_t kErrRead = -19;                // stream read, seek or length query failed
constexpr int16_t kErrWrite = -20;               // stream write failed
constexpr int16_t kErrNoFileOpen = -28;          // write to a stream without an open file
constexpr int16_t kErrHeaderMismatch = -50;      // a stream header that does not match
constexpr int16_t kErrAbandoned = -128;          // the user abandoned the operation
constexpr int16_t kErrPngMemory = -108;          // PNG status: memory
constexpr int32_t kErrArrayGrow = 2005;          // an ARRAY that cannot grow
constexpr int32_t kErrMemory = 0;                // exhausted memory in handles and buffers

// Throw helpers, so that every site throws the same type for the same failure.
[[noreturn]] inline void ThrowAssert() { throw static_cast<int32_t>(kErrAssert); }
[[noreturn]] inline void ThrowNilPointer() { throw static_cast<int32_t>(kErrNilPointer); }
[[noreturn]] inline void ThrowReadError() { throw static_cast<int16_t>(kErrRead); }
[[noreturn]] inline void ThrowMemoryError() { throw static_cast<int32_t>(kErrMemory); }
[[noreturn]] inline void ThrowArrayGrow() { throw static_cast<int32_t>(kErrArrayGrow); }

inline void Assert(bool condition)
{
    if (!condition)
        ThrowAssert();
}

