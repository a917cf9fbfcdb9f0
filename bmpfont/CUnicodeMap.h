/*
 * Keeps one bit per value in a heap block of 2048 32-bit words, cleared on construction; testing
 * and setting work out the same word and bit.
 */
#pragma once
// A set of the 65536 16-bit Unicode values, one bit each.
#include <cstdint>
#include <cstring>
#include <memory>


class CUnicodeMap
{
public:
    CUnicodeMap() : mWords(new uint32_t[kWords]) { Clear(); }
    CUnicodeMap(const CUnicodeMap&) = delete;
    CUnicodeMap& operator=(const CUnicodeMap&) = delete;
    virtual ~CUnicodeMap() = default;

    bool Test(uint32_t u) const
    {
        // Wider values wrap: 0x10041 addresses the bit of 0x41.
        u &= 0xFFFF;
        return (mWords[u / 32] >> (u % 32)) & 1u;
    }
    void Set(uint32_t u)
    {
        u &= 0xFFFF;
        mWords[u / 32] |= 1u << (u % 32);
    }
    void Clear() { std::memset(mWords.get(), 0, kWords * sizeof(uint32_t)); }

private:
    static constexpr uint32_t kWords = 65536 / 32;
    std::unique_ptr<uint32_t[]> mWords;
};
