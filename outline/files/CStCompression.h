#pragma once
// The template file's byte-frequency mask packer with XOR delta coding, and a
// run-length packer of the PackBits kind.
#include <cstddef>
#include <cstdint>
#include <vector>

class CStCompression
{
public:
    // Packed form: the most frequent byte M, a mask of one bit per byte
    // (set where the byte differs from M), then the differing bytes.
    static std::vector<uint8_t> Pack(const uint8_t* data, size_t n);
    // Unpacks n bytes; false when the packed bytes run out first.
    static bool Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t n);
    static void DeltaEncode(uint8_t* data, size_t n);
    static void DeltaDecode(uint8_t* data, size_t n);
};

class CRLECompression
{
public:
    static std::vector<uint8_t> Pack(const uint8_t* data, size_t n);
    // Unpacks into out (capacity size); size becomes the bytes written.
    // -1 when the output would exceed the capacity, else 0.
    static int32_t Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t& size);
};
