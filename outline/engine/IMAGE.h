#pragma once
// The outline engine's 1-bit bitmap: rows padded to 16 bits, the most
// significant bit of a byte is its leftmost pixel, row 0 is the top row.
#include <cstdint>

struct BYTESTREAM;


class IMAGE
{
public:
    int32_t owns = 0;     // 1 when the image frees its data
    int32_t width = 0;    // pixels
    int32_t height = 0;   // rows
    int32_t rowBytes = 0; // ((width + 15) / 16) * 2
    int32_t size = 0;     // rowBytes * height
    uint8_t* data = nullptr;

    IMAGE() { Reset(); }
    IMAGE(const IMAGE&) = delete;
    IMAGE& operator=(const IMAGE&) = delete;
    virtual ~IMAGE();

    virtual void Reset();
    virtual void Free();
    virtual int32_t SetSize(int32_t w, int32_t h);
    virtual void Attach(int32_t w, int32_t h, uint8_t* buffer, int32_t ownsFlag);
    virtual uint8_t* Allocate(int32_t w, int32_t h);
    virtual void CopyTo(IMAGE& target) const;
    virtual void MoveTo(IMAGE& target);
    virtual int32_t GetPixel(int32_t x, int32_t y) const;
    virtual void SetPixel(int32_t x, int32_t y, int32_t on);

    void ResetNonVirtual() { Reset(); }
    bool IsEmpty() const { return width == 0 || height == 0 || data == nullptr; }
    IMAGE& CopyInto(const IMAGE& source);
    void Fill(int32_t on);
    void Invert();
    void GetContentBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    void FillSpan(int32_t x1, int32_t y, int32_t x2, int32_t on);

    // Stream form: width, height and packed size as integers, then the
    // PackBits bytes. Write returns 1; Read returns 1, or 0 for a malformed
    // form (the image is then left empty).
    int32_t Write(BYTESTREAM& stream) const;
    int32_t Read(BYTESTREAM& stream);

    // Bytes per row of an image of that width.
    static int32_t RowBytesFor(int32_t w) { return ((w + 15) / 16) * 2; }
};

// Raster operations of BlitImage.
constexpr uint32_t kBlitCopy = 0xCC0020;
constexpr uint32_t kBlitXor = 0x660046;
constexpr uint32_t kBlitAnd = 0x8800C6;
constexpr uint32_t kBlitOr = 0xEE0086;

// Combines a rectangle of the source into the destination, clipped to both.
void BlitImage(IMAGE* destination, int32_t dx, int32_t dy, int32_t w, int32_t h, const IMAGE* source, int32_t sx,
               int32_t sy, uint32_t rop);
