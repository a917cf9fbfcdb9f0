/*
 * Stores, draws, measures and streams a 1-bit bitmap whose buffer may be owned or borrowed. The
 * size fields and the buffer belong together: SetSize computes the fields, Allocate and Attach
 * pair them with a buffer, and Free or Reset clears both. The pixel and fill methods rely on
 * rowBytes and size for their addressing. Content is measured as 0 bits, and 1 is also what
 * GetPixel answers outside the image. Write and Read pass the pixels through PACKEDIMAGE, while
 * BlitImage combines two images after clipping.
 */
#include "outline/engine/IMAGE.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Errors.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/PACKEDIMAGE.h"


IMAGE::~IMAGE()
{
    // The destructor cannot call the derived slots; it frees through its own.
    if (owns && data != nullptr)
        std::free(data);
    data = nullptr;
}

// Forgets the buffer without freeing it, which MoveTo needs once the buffer has been handed over.
// Use Free while the image still owns its data.
void IMAGE::Reset()
{
    width = height = rowBytes = size = 0;
    data = nullptr;
    owns = 0;
}

void IMAGE::Free()
{
    // A borrowed buffer, with owns 0, is merely forgotten and stays with its owner.
    if (owns && data != nullptr)
        std::free(data);
    Reset();
}

int32_t IMAGE::SetSize(int32_t w, int32_t h)
{
    if (w < 0 || h < 0)
        ThrowArrayGrow();
    // Width 17 gives 32 / 16 * 2 = 4 bytes per row. The arithmetic is 64-bit so that large sizes
    // reach the limit check instead of overflowing.
    int64_t rb = (static_cast<int64_t>(w) + 15) / 16 * 2;
    int64_t total = rb * h;
    if (total > INT32_MAX)
        ThrowArrayGrow(); // no image of that size can be held
    // The fields change only after both checks, so a refused size leaves them as they were. The
    // buffer is not touched; the caller must supply one that matches.
    width = w;
    height = h;
    rowBytes = static_cast<int32_t>(rb);
    size = static_cast<int32_t>(total);
    return size;
}

void IMAGE::Attach(int32_t w, int32_t h, uint8_t* buffer, int32_t ownsFlag)
{
    // The old buffer goes first, so a null buffer leaves an empty image. If SetSize throws, the
    // new buffer has not been taken over yet.
    Free();
    if (buffer != nullptr) {
        SetSize(w, h);
        data = buffer;
        owns = ownsFlag;
    }
}

// The buffer has at least one byte even for a zero size, so null can only mean a failed
// allocation. The previous content is gone even when this throws.
uint8_t* IMAGE::Allocate(int32_t w, int32_t h)
{
    Free();
    try {
        SetSize(w, h);
    } catch (...) {
        Reset();
        throw;
    }
    // Cleared, so that no byte of an image is ever undefined.
    data = static_cast<uint8_t*>(std::calloc(size > 0 ? static_cast<size_t>(size) : 1, 1));
    if (data == nullptr) {
        Reset();
        ThrowArrayGrow();
    }
    owns = 1;
    return data;
}

void IMAGE::CopyTo(IMAGE& target) const
{
    // Freeing the target would destroy the source if both were the same image.
    if (&target == this)
        return;
    target.Free();
    target.Allocate(width, height);
    if (data != nullptr && size > 0)
        std::memcpy(target.data, data, static_cast<size_t>(size));
}

void IMAGE::MoveTo(IMAGE& target)
{
    if (&target == this)
        return;
    target.Free();
    target.data = data;
    target.width = width;
    target.height = height;
    target.rowBytes = rowBytes;
    target.size = size;
    target.owns = owns;
    // The target now holds the buffer and its owns flag; Reset keeps this image from freeing the
    // same memory.
    Reset();
}

int32_t IMAGE::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || data == nullptr)
        return 1;
    // Pixel 10 of a row lies in byte 1 under the mask 0x80 >> 2 = 0x20.
    return (data[static_cast<int64_t>(y) * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0 ? 1 : 0;
}

void IMAGE::SetPixel(int32_t x, int32_t y, int32_t on)
{
    if (x < 0 || y < 0 || x >= width || y >= height || data == nullptr)
        return;
    uint8_t& b = data[static_cast<int64_t>(y) * rowBytes + x / 8];
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    if (on)
        b |= mask;
    else
        b &= static_cast<uint8_t>(~mask);
}

IMAGE& IMAGE::CopyInto(const IMAGE& source)
{
    source.CopyTo(*this);
    return *this;
}

// Works on whole bytes, so the padding at the row ends changes too.
void IMAGE::Fill(int32_t on)
{
    if (data != nullptr)
        std::memset(data, on ? 0xFF : 0x00, static_cast<size_t>(size));
}

void IMAGE::Invert()
{
    if (data == nullptr)
        return;
    for (int32_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(~data[i]);
}

// Finds the smallest box around the 0 bits, with inclusive edges. If there are none, the starting
// values remain and right is less than left.
void IMAGE::GetContentBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    left = top = 32767;
    right = bottom = -32767;
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    int32_t counted = (width + 7) / 8;
    // Width 10 counts 2 bytes and gives 0xFF >> 2 = 0x3F, which forces the six unused bits to 1 so
    // that they never count as content.
    uint8_t lastMask = static_cast<uint8_t>(width % 8 == 0 ? 0 : 0xFF >> (width % 8)); // padding bits
    uint8_t* acc = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(counted)));
    if (acc == nullptr)
        ThrowArrayGrow();
    std::memset(acc, 0xFF, static_cast<size_t>(counted));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = data + static_cast<int64_t>(y) * rowBytes;
        bool ink = false;
        for (int32_t i = 0; i < counted; ++i) {
            uint8_t b = row[i];
            if (i == counted - 1)
                b |= lastMask;
            // A bit stays 1 only if that column is 1 in every row, so a single pass over the rows
            // also prepares the column search below.
            acc[i] &= b;
            if (b != 0xFF)
                ink = true;
        }
        if (ink) {
            if (top == 32767)
                top = y;
            bottom = y;
        }
    }
    for (int32_t x = 0; x < width; ++x) {
        if ((acc[x / 8] & (0x80 >> (x % 8))) == 0) {
            if (left == 32767)
                left = x;
            right = x;
        }
    }
    std::free(acc);
}

void IMAGE::FillSpan(int32_t x1, int32_t y, int32_t x2, int32_t on)
{
    if (y < 0 || y >= height || data == nullptr || width <= 0)
        return;
    int32_t s = std::max(0, std::min(x1, width - 1));
    int32_t e = std::max(0, std::min(x2, width - 1));
    if (s > e)
        return;
    uint8_t* row = data + static_cast<int64_t>(y) * rowBytes;
    int32_t sb = s / 8, eb = e / 8;
    // Both ends are inclusive. Pixels 3 to 12 use 0x1F in the first byte and 0xF8 in the second; 2
    // to 5 share a byte, so the masks intersect: 0x3F & 0xFC = 0x3C.
    uint8_t first = static_cast<uint8_t>(0xFF >> (s % 8));
    uint8_t last = static_cast<uint8_t>(0xFF << (7 - e % 8));
    auto apply = [on](uint8_t& b, uint8_t mask) {
        if (on)
            b |= mask;
        else
            b &= static_cast<uint8_t>(~mask);
    };
    if (sb == eb) {
        apply(row[sb], static_cast<uint8_t>(first & last));
        return;
    }
    apply(row[sb], first);
    if (eb - sb > 1)
        std::memset(row + sb + 1, on ? 0xFF : 0x00, static_cast<size_t>(eb - sb - 1));
    apply(row[eb], last);
}

int32_t IMAGE::Write(BYTESTREAM& stream) const
{
    PACKEDIMAGE packed(*this);
    stream.PutInt(width);
    stream.PutInt(height);
    stream.PutInt(packed.size);
    if (packed.size > 0)
        stream.PutBytes(packed.data, packed.size);
    return 1;
}

int32_t IMAGE::Read(BYTESTREAM& stream)
{
    int32_t w = stream.GetInt();
    int32_t h = stream.GetInt();
    int32_t packedSize = stream.GetInt();
    Free();
    if (w < 0 || h < 0 || packedSize < 0 || packedSize > stream.Remaining())
        return 0;
    // Two packed bytes expand to at most 129 image bytes: a larger image
    // cannot come from a packed form of this size.
    int64_t bytes = (static_cast<int64_t>(w) + 15) / 16 * 2 * h;
    // Ten packed bytes allow (5 + 1) * 129 = 774 image bytes. Checking before anything is
    // allocated keeps a short stream from demanding a huge buffer.
    if (bytes > (static_cast<int64_t>(packedSize) / 2 + 1) * 129)
        return 0;
    PACKEDIMAGE packed;
    // The address of the packed bytes must be taken before Skip moves the stream on.
    packed.AttachPacked(w, h, packedSize > 0 ? stream.current : nullptr, packedSize);
    stream.Skip(packedSize);
    if (packed.data != nullptr)
        packed.Unpack(*this);
    else if (w > 0 && h > 0)
        Allocate(w, h); // an image without packed bytes reads as clear
    return 1;
}

void BlitImage(IMAGE* destination, int32_t dx, int32_t dy, int32_t w, int32_t h, const IMAGE* source, int32_t sx,
               int32_t sy, uint32_t rop)
{
    if (destination == nullptr || source == nullptr || destination->data == nullptr || source->data == nullptr)
        return;
    if (rop != kBlitCopy && rop != kBlitXor && rop != kBlitAnd && rop != kBlitOr)
        return;
    int64_t DX = dx, DY = dy, W = w, H = h, SX = sx, SY = sy;
    // A negative origin shifts the other image's origin and shortens the rectangle: sx -3, dx 10
    // and w 20 become 0, 13 and 17.
    if (SX < 0) { DX -= SX; W += SX; SX = 0; }
    if (SY < 0) { DY -= SY; H += SY; SY = 0; }
    if (DX < 0) { SX -= DX; W += DX; DX = 0; }
    if (DY < 0) { SY -= DY; H += DY; DY = 0; }
    W = std::min({W, static_cast<int64_t>(source->width) - SX, static_cast<int64_t>(destination->width) - DX});
    H = std::min({H, static_cast<int64_t>(source->height) - SY, static_cast<int64_t>(destination->height) - DY});
    if (W <= 0 || H <= 0)
        return;
    auto combine = [rop](uint8_t d, uint8_t src) -> uint8_t {
        switch (rop) {
        case kBlitXor: return static_cast<uint8_t>(d ^ src);
        case kBlitAnd: return static_cast<uint8_t>(d & src);
        case kBlitOr: return static_cast<uint8_t>(d | src);
        default: return src;
        }
    };
    if (DX % 8 == 0 && SX % 8 == 0) {
        // Byte-aligned rectangles combine whole bytes; the last partial byte
        // of a row goes through a mask of its leftmost bits.
        int64_t whole = W / 8;
        // For W 11, one whole byte is followed by 3 pixels under the mask 0xE0; the other five
        // bits of that destination byte are kept.
        uint8_t tailMask = static_cast<uint8_t>(0xFF << (8 - W % 8));
        for (int64_t j = 0; j < H; ++j) {
            const uint8_t* srow = source->data + (SY + j) * source->rowBytes + SX / 8;
            uint8_t* drow = destination->data + (DY + j) * destination->rowBytes + DX / 8;
            for (int64_t i = 0; i < whole; ++i)
                drow[i] = combine(drow[i], srow[i]);
            if (W % 8 != 0) {
                uint8_t r = combine(drow[whole], srow[whole]);
                drow[whole] = static_cast<uint8_t>((drow[whole] & ~tailMask) | (r & tailMask));
            }
        }
        return;
    }
    // If either side starts inside a byte, the pixels are combined one by one.
    for (int64_t j = 0; j < H; ++j) {
        for (int64_t i = 0; i < W; ++i) {
            int32_t s = source->GetPixel(static_cast<int32_t>(SX + i), static_cast<int32_t>(SY + j));
            int32_t d = destination->GetPixel(static_cast<int32_t>(DX + i), static_cast<int32_t>(DY + j));
            int32_t r = s;
            if (rop == kBlitXor)
                r = d ^ s;
            else if (rop == kBlitAnd)
                r = d & s;
            else if (rop == kBlitOr)
                r = d | s;
            destination->SetPixel(static_cast<int32_t>(DX + i), static_cast<int32_t>(DY + j), r);
        }
    }
}
