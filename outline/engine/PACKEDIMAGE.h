#pragma once
// The PackBits form of an IMAGE (repeats of up to 129 bytes).
#include <cstdint>

class IMAGE;


class PACKEDIMAGE
{
public:
    int32_t owns = 0;
    uint8_t* data = nullptr; // packed bytes
    int32_t width = 0;
    int32_t height = 0;
    int32_t size = 0;        // packed bytes

    PACKEDIMAGE() = default;
    explicit PACKEDIMAGE(const IMAGE& image) { Pack(image); }
    PACKEDIMAGE(const PACKEDIMAGE&) = delete;
    PACKEDIMAGE& operator=(const PACKEDIMAGE&) = delete;
    ~PACKEDIMAGE();

    virtual void AttachPacked(int32_t w, int32_t h, uint8_t* packed, int32_t packedSize);

    void Pack(const IMAGE& image);
    PACKEDIMAGE& Assign(const IMAGE& image)
    {
        Pack(image);
        return *this;
    }
    // Rebuilds the image; bytes that no packet reached are left 0.
    void Unpack(IMAGE& image) const;

    // Packs n raw bytes into out (cleared first); exposed for the image
    // stream form and tests.
    static void PackBytes(const uint8_t* in, int64_t n, uint8_t*& out, int32_t& outSize, int32_t& capacity);
};
