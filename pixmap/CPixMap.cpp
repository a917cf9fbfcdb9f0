/*
 * Stores pixel images of 1 to 32 bits per pixel and moves rows, columns and single pixels between
 * packed storage and 32-bit colours. A header holds bounds, row stride, depth, colour table and
 * the data pointer, and an ownership flag decides whether the destructor frees the pixels.
 * Single-pixel methods take coordinates in the map's own bounds, while the row and column methods
 * count from 0 at its top left corner. Writing colours at 2 to 8 bits goes through a cached
 * inverse colour table. The alpha channel class reuses this machinery as an 8-bit map that starts
 * out zero.
 */
#include "pixmap/CPixMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/Errors.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CInvColorTable.h"
#include "pixmap/PixMapInternal.h"

using namespace pixmap_internal;

namespace {

// Each thread has its own setting, so changing it affects the strides computed on that thread
// alone.
thread_local int tRowAlignmentCode = 1;

bool IsValidDepth(int depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}

const uint8_t* PopCountTable()
{
    // The table is built once, on the first call, and initialisation of a function-local static is
    // thread-safe. The vector lives until the program ends, so the returned pointer stays valid.
    static const auto table = [] {
        std::vector<uint8_t> t(256);
        for (int i = 0; i < 256; ++i) {
            int n = 0;
            for (int b = i; b; b >>= 1)
                n += b & 1;
            t[size_t(i)] = static_cast<uint8_t>(n);
        }
        return t;
    }();
    return table.data();
}

} // namespace

// Ends in std::bad_alloc instead of a null result, so callers use the pointer unchecked. The
// memory is uninitialised and must be released with FreePixelMemory.
uint8_t* AllocPixelMemory(size_t bytes)
{
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

void FreePixelMemory(void* memory) { std::free(memory); }

// Returns the previous code so that a caller can restore it later. A code outside 0 to 4 leaves
// the setting alone, which also makes such a call a plain query.
int SetRowAlignmentCode(int code)
{
    int old = tRowAlignmentCode;
    if (code >= 0 && code <= 4)
        tRowAlignmentCode = code;
    return old;
}

int GetRowAlignmentCode() { return tRowAlignmentCode; }

// Rounds the row's bits up to a multiple of 8 << code, so codes 0 to 4 align rows to 1, 2, 4, 8 or
// 16 bytes. With code 1, a row 5 pixels wide at depth 8 has 40 bits, becomes 48, and gives 6
// bytes. A negative width or depth counts as 0.
uint16_t DefaultRowBytesFor(int32_t width, int depth)
{
    uint64_t bits = uint64_t(std::max<int32_t>(width, 0)) * uint64_t(std::max(depth, 0));
    uint64_t alignBits = 8ull << tRowAlignmentCode;
    bits = (bits + alignBits - 1) / alignBits * alignBits;
    uint64_t bytes = bits / 8;
    // The stride has to stay below 0x8000, because callers store it in a 16-bit field together
    // with kRowBytesFlag.
    if (bytes >= 0x8000)
        ThrowAssert();
    return static_cast<uint16_t>(bytes);
}

// Fills by byte count and knows nothing of rows, so padding is overwritten too. At depths up to 8
// white is index 0, hence the plain zero fill.
void FillWithWhite(uint32_t byteCount, int depth, void* memory)
{
    if (!memory)
        ThrowAssert();
    if (depth == 16) {
        if (byteCount > 1)
            std::memset(memory, 0xFF, byteCount);
    } else if (depth == 32) {
        if (byteCount > 3) {
            uint8_t* p = static_cast<uint8_t*>(memory);
            const uint32_t w = kTransparentWhite;
            // Whole 4-byte pixels are written; up to three bytes left over at the end keep their
            // old contents.
            for (uint32_t i = 0; i + 4 <= byteCount; i += 4)
                std::memcpy(p + i, &w, 4);
        }
    } else {
        std::memset(memory, 0, byteCount);
    }
}

// Both ends are included, so span + 1 bits are examined, with the leftmost pixel in a byte's
// highest bit. For first 3 and span 10 the last bit is 13: bits 3 to 7 are tested singly, no whole
// byte fits, and bits 8 to 13 come from the masked tail, 11 bits in total.
int CountBitsInRange(const uint8_t* row, int32_t first, int32_t span)
{
    const uint8_t* pop = PopCountTable();
    int32_t count = 0;
    int32_t bit = first, last = first + span; // inclusive
    while (bit <= last && (bit & 7)) {
        count += (row[bit >> 3] >> (7 - (bit & 7))) & 1;
        ++bit;
    }
    while (bit + 7 <= last) {
        count += pop[row[bit >> 3]];
        bit += 8;
    }
    if (bit <= last) {
        int keep = last - bit + 1;
        // Keeps the top keep bits of the last byte. With keep 6, 0xFF00 >> 6 is 0x3FC, and its low
        // byte 0xFC selects the six leftmost pixels.
        count += pop[row[bit >> 3] & static_cast<uint8_t>(0xFF00 >> keep)];
    }
    return count;
}

// XORs the source into the target and returns the OR of the results. Zero therefore means that
// both buffers held the same bytes. Apart from zero or non-zero the value says little, since the
// words and the trailing bytes are folded together.
int32_t XorBuffers(int32_t length, const void* source, void* target)
{
    const uint8_t* s = static_cast<const uint8_t*>(source);
    uint8_t* t = static_cast<uint8_t*>(target);
    uint32_t acc = 0;
    int32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint32_t a, b;
        // Going through memcpy allows buffers of any alignment.
        std::memcpy(&a, s + i, 4);
        std::memcpy(&b, t + i, 4);
        b ^= a;
        std::memcpy(t + i, &b, 4);
        acc |= b;
    }
    for (; i < length; ++i) {
        t[i] ^= s[i];
        acc |= t[i];
    }
    return static_cast<int32_t>(acc);
}

// ---- construction ----

CPixMap::CPixMap() = default;

// Takes the header as it stands, without checks. When ownsData is set, the destructor passes the
// data pointer to std::free, so it has to come from AllocPixelMemory or malloc.
CPixMap::CPixMap(const PixMapHeader& header, bool ownsData) : fHeader(header), fOwnsData(ownsData ? 1 : 0) {}

CPixMap::CPixMap(const PixRect& bounds, int depth, PixColorTable* table, uint16_t rowBytes, const void* pixels,
                 bool copy)
{
    Init(bounds, depth, rowBytes, table, pixels, copy);
}

// Either takes over the caller's buffer or converts it. Adoption needs depth 32, a non-empty
// rectangle and a non-null buffer, and the caller's pointer is set to null to show that ownership
// has moved. Otherwise the map allocates its own pixels, converts the colours into them, and the
// caller keeps the buffer.
CPixMap::CPixMap(const PixRect& bounds, int depth, PixColorTable* table, uint32_t** pixelsInOut, bool adopt)
{
    if (depth == 32 && adopt && pixelsInOut && *pixelsInOut && !bounds.IsEmpty()) {
        // The buffer's rows are exactly width colours long.
        if (int64_t(bounds.Width()) * 4 > 0x7FFF)
            ThrowAssert();
        Init(bounds, depth, static_cast<uint16_t>(bounds.Width() * 4), table, *pixelsInOut, false);
        // Init has just marked the pixels as borrowed, so ownership can be claimed only after it
        // returns.
        fOwnsData = 1;
        *pixelsInOut = nullptr;
        return;
    }
    Init(bounds, depth, 0, table, nullptr, false);
    if (pixelsInOut && *pixelsInOut && !IsEmpty())
        WriteRowsRGB(0, 0, Width(), Height(), *pixelsInOut);
}

// Without copyPixels the new map shares the source's pixels and does not own them, so the source's
// buffer must outlive it. With copyPixels it gets its own buffer at the default stride, which may
// differ from the source's.
CPixMap::CPixMap(const CPixMap& source, bool copyPixels)
{
    fIsAlpha = source.fIsAlpha;
    fIsAlpha2 = source.fIsAlpha2;
    fInvTable = source.fInvTable;
    fInvTableFor = source.fInvTableFor;
    fHeader = source.fHeader;
    fOwnsData = 0;
    if (!copyPixels)
        return;
    if (source.IsEmpty()) {
        fHeader.data = nullptr;
        fHeader.bounds = PixRect{};
        fHeader.rowBytes = 0;
    } else {
        // This reads the width and depth from the header copied above, so that copy has to come
        // first.
        uint16_t rb = DefaultRowBytes();
        fHeader.rowBytes = rb | kRowBytesFlag;
        fHeader.data = AllocPixelMemory(size_t(rb) * size_t(Height()));
        fOwnsData = 1;
        CopyPixelsFrom(source, 0, 0);
    }
    int depth = Depth();
    if (depth >= 2 && depth <= 8 && !IsAlphaChannel() && fHeader.colorTable) {
        for (int kind : {0, 1}) {
            PixColorTable* std = GetStandardColorTable(depth, kind);
            // A private table with the same contents as a standard one is replaced by the standard
            // pointer. HasSameColorModel compares tables by address, so this lets such maps match.
            if (std && std != fHeader.colorTable && CompareColorTables(std, fHeader.colorTable) == 0) {
                fHeader.colorTable = std;
                break;
            }
        }
    }
}

CPixMap::CPixMap(const CPixMap& source, const CPixMap* mask, bool useMaskBounds)
{
    // The alpha flags are copied before Init runs, because Init erases the new pixels and the
    // erase value depends on IsAlphaChannel.
    fIsAlpha = source.fIsAlpha;
    fIsAlpha2 = source.fIsAlpha2;
    fInvTable = source.fInvTable;
    fInvTableFor = source.fInvTableFor;
    PixRect b = (mask && useMaskBounds) ? mask->Bounds() : source.Bounds();
    int depth = source.Depth();
    Init(b, depth, 0, (depth >= 2 && depth <= 8) ? source.ColorTable() : nullptr, nullptr, false);
    // Init has already erased the new pixels to white, so whatever the blit leaves untouched stays
    // white.
    if (!IsEmpty())
        BlitRect(source, PixPoint{b.left, b.top}, b, mask, kTransferCopy);
}

CPixMap::CPixMap(const CPixMap& source, const PixRect* rect, bool useRect)
{
    fIsAlpha = source.fIsAlpha;
    fIsAlpha2 = source.fIsAlpha2;
    PixRect b = (rect && useRect) ? *rect : source.Bounds();
    b.Normalize();
    Init(b, source.Depth(), 0, source.ColorTable(), nullptr, false);
    if (!IsEmpty())
        BlitRect(source, PixPoint{b.left, b.top}, b, nullptr, kTransferCopy);
}

CPixMap::~CPixMap()
{
    if (fOwnsData && fHeader.data)
        FreePixelMemory(fHeader.data);
}

// ---- header and memory ----

void CPixMap::SetDepthFields(int depth, PixColorTable* table)
{
    // Depths 16 and 32 hold colours directly in three components of 5 or 8 bits; lower depths hold
    // one component that is an index. Callers may correct single fields afterwards, as Init and
    // InitAlpha do with planeBytes.
    bool direct = depth > 8;
    fHeader.version = 0;
    fHeader.packType = 0;
    fHeader.packSize = depth;
    fHeader.hRes = 0x00480000;
    fHeader.vRes = 0x00480000;
    fHeader.pixelType = direct ? 16 : 0;
    fHeader.pixelSize = static_cast<uint16_t>(depth);
    fHeader.cmpCount = direct ? 3 : 1;
    fHeader.cmpSize = static_cast<uint16_t>(depth == 16 ? 5 : (depth == 32 ? 8 : depth));
    fHeader.planeBytes = direct ? 32 : 0;
    fHeader.colorTable = table;
    fHeader.reserved = 0;
}

// Sets up the header, then copies the given pixels, borrows them, or allocates a white buffer when
// pixels is null. A rowBytes of 0 selects the default stride. Pixels held before the call are not
// released, so it is meant for a map that owns none.
void CPixMap::Init(const PixRect& bounds, int depth, uint16_t rowBytes, PixColorTable* table, const void* pixels,
                   bool copy)
{
    if (!IsValidDepth(depth))
        ThrowAssert();
    SetDepthFields(depth, depth <= 8 ? table : nullptr);
    // Replaces the 32 that SetDepthFields stores for both direct depths, so it must follow that
    // call.
    fHeader.planeBytes = depth == 16 ? 16 : (depth == 32 ? 32 : 0);
    fForeColor = kOpaqueBlack;
    fBackColor = kTransparentWhite;
    if (bounds.IsEmpty()) {
        fHeader.bounds = PixRect{};
        fHeader.data = nullptr;
        fHeader.rowBytes = 0;
        fOwnsData = 0;
        return;
    }
    uint16_t minimum = DefaultRowBytesFor(bounds.Width(), depth);
    if (rowBytes > 0x7FFF)
        ThrowAssert();
    // Rows narrower than the width would run into the next row or off the end.
    if (rowBytes != 0 && uint64_t(rowBytes) * 8 < uint64_t(bounds.Width()) * uint64_t(depth))
        ThrowAssert();
    fHeader.bounds = bounds;
    uint16_t rb = rowBytes ? rowBytes : minimum;
    fHeader.rowBytes = rb | kRowBytesFlag;
    size_t size = size_t(rb) * size_t(bounds.Height());
    if (pixels && copy) {
        fHeader.data = AllocPixelMemory(size);
        // Reads rowBytes times height bytes from the caller. If rowBytes was 0, the caller's rows
        // must already have the default stride for the current alignment code.
        std::memcpy(fHeader.data, pixels, size);
        fOwnsData = 1;
    } else if (pixels) {
        fHeader.data = static_cast<uint8_t*>(const_cast<void*>(pixels));
        fOwnsData = 0;
    } else {
        fHeader.data = AllocPixelMemory(size);
        fOwnsData = 1;
        EraseToWhite();
    }
}

// Swaps in new pixels and bounds while depth and colour table stay as they are. The previous
// buffer is not freed here, so a map that owns one has to be cleared or detached first.
void CPixMap::SetData(void* pixels, uint16_t rowBytes, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      bool owns)
{
    if (pixels) {
        fHeader.data = static_cast<uint8_t*>(pixels);
        fHeader.rowBytes = rowBytes;
        fHeader.bounds = PixRect{left, top, right, bottom};
        fOwnsData = owns ? 1 : 0;
    } else {
        fHeader.data = nullptr;
        fHeader.rowBytes = 0;
        fHeader.bounds = PixRect{};
        fOwnsData = 0;
    }
}

// Hands the pixels to the caller, who becomes responsible for freeing them. The header keeps its
// pointer and bounds, so the map still reads and writes the same memory and must not be used for
// that once the new owner has freed it.
void CPixMap::DetachData(uint8_t*& pixels, uint16_t& rowBytes, uint32_t& byteSize)
{
    if (!fHeader.data) {
        pixels = nullptr;
        rowBytes = 0;
        byteSize = 0;
        return;
    }
    pixels = fHeader.data;
    rowBytes = RowBytes();
    byteSize = uint32_t(std::max(Height(), 0)) * rowBytes;
    fOwnsData = 0;
}

// Releases owned pixels and empties the bounds. Depth, colour table and alpha flags survive, so
// the map keeps its colour model.
void CPixMap::Clear()
{
    if (fOwnsData && fHeader.data)
        FreePixelMemory(fHeader.data);
    fHeader.data = nullptr;
    fHeader.bounds = PixRect{};
    fOwnsData = 0;
}

void CPixMap::EraseToWhite()
{
    if (fHeader.data && !fHeader.bounds.IsEmpty()) {
        // An alpha channel is filled as if it had depth 8, which gives zeros instead of white
        // colour values. The byte count covers whole rows, padding included.
        FillWithWhite(uint32_t(Height()) * RowBytes(), IsAlphaChannel() ? 8 : Depth(), fHeader.data);
        if (IsAlphaChannel() && Depth() > 8)
            std::memset(fHeader.data, 0, size_t(Height()) * RowBytes());
    }
}

// Gives the raw pixel value for white at this depth, which ReadRowRGB uses as the fill outside the
// map for alpha and 32-bit maps.
uint32_t CPixMap::WhiteValue() const
{
    int d = Depth();
    if (d <= 8)
        return 0;
    if (IsAlphaChannel())
        return 0;
    return d == 16 ? 0x7FFFu : kTransparentWhite;
}

uint16_t CPixMap::DefaultRowBytes() const { return DefaultRowBytesFor(Width(), Depth()); }

// With the same colour model the canvas is resized to the source's bounds and the colour table is
// left alone. Otherwise the old pixels are freed and the source's header is taken over with a new
// buffer at the default stride. Both paths then copy the pixels and reset the fore and back
// colours.
void CPixMap::Assign(const CPixMap& source)
{
    if (&source == this)
        return;
    if (HasSameColorModel(source) && fIsAlpha == source.fIsAlpha) {
        const PixRect& b = source.Bounds();
        ResizeCanvas(b.left, b.top, b.right, b.bottom, 0, 0);
    } else {
        Clear();
        fIsAlpha = source.fIsAlpha;
        fIsAlpha2 = source.fIsAlpha2;
        fInvTable = source.fInvTable;
        fInvTableFor = source.fInvTableFor;
        fHeader = source.fHeader;
        // The header copied above still points at the source's pixels. The map must not count as
        // owner until its own buffer exists, or a failed allocation would lead the destructor to
        // free the source's memory.
        fOwnsData = 0;
        if (!source.IsEmpty()) {
            uint16_t rb = DefaultRowBytes();
            fHeader.rowBytes = rb | kRowBytesFlag;
            fHeader.data = AllocPixelMemory(size_t(rb) * size_t(Height()));
            fOwnsData = 1;
        } else {
            fHeader.data = nullptr;
            fHeader.bounds = PixRect{};
        }
    }
    if (!IsEmpty())
        CopyPixelsFrom(source, 0, 0);
    ResetColors();
}

// Moves only the coordinate system. Pixels stay in place because RowPointer and the pixel methods
// subtract the bounds' top and left.
void CPixMap::Offset(int32_t dx, int32_t dy)
{
    fHeader.bounds.left += dx;
    fHeader.bounds.right += dx;
    fHeader.bounds.top += dy;
    fHeader.bounds.bottom += dy;
}

bool CPixMap::ContainsPoint(int32_t x, int32_t y) const
{
    const PixRect& b = fHeader.bounds;
    // Right and bottom lie outside: a map with left 0 and right 10 contains x from 0 to 9.
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// Takes y in the map's own coordinates and checks nothing, so callers make sure that the row
// exists.
uint8_t* CPixMap::RowPointer(int32_t y) const
{
    return fHeader.data + ptrdiff_t(y - fHeader.bounds.top) * RowBytes();
}

uint32_t CPixMap::MaxValue() const
{
    int d = Depth();
    // Shifting a 32-bit value by 32 is undefined in C++, so full depth is handled apart. Depth 4
    // gives 15.
    return d >= 32 ? 0xFFFFFFFFu : ((1u << d) - 1);
}

void CPixMap::ResetColors()
{
    fForeColor = kOpaqueBlack;
    fBackColor = kTransparentWhite;
}

// ---- pixels and colour model ----

uint32_t CPixMap::GetPixel(int32_t x, int32_t y) const
{
    int d = Depth();
    if (d > 8 && d != 16 && d != 32)
        return IsAlphaChannel() ? 0 : kTransparentWhite;
    // There is no bounds check on this path; GetPixelColor and PixelEquals test the point before
    // they come here.
    return GetRaw(RowPointer(y), x - fHeader.bounds.left, d);
}

void CPixMap::SetPixel(int32_t x, int32_t y, uint32_t value)
{
    int d = Depth();
    // White arrives as a colour marker, not an index, so it is turned into index 0 before
    // LimitValue sees it.
    if (d >= 2 && d <= 8 && value == kTransparentWhite)
        value = 0;
    PutRaw(RowPointer(y), x - fHeader.bounds.left, d, LimitValue(value, d));
}

void CPixMap::SetPixelClipped(int32_t x, int32_t y, uint32_t value)
{
    if (ContainsPoint(x, y))
        SetPixel(x, y, value);
}

void CPixMap::ColorOfValue(RGBAColor& out, uint32_t value) const
{
    if (IsAlphaChannel()) {
        out = value;
        return;
    }
    // The white marker is tested before the depth, so it comes back unchanged from indexed and
    // 16-bit maps too and is not taken for an index or a packed colour.
    if (value == kTransparentWhite) {
        out = kTransparentWhite;
        return;
    }
    switch (Depth()) {
    case 1: out = value ? kOpaqueBlack : kTransparentWhite; break;
    case 2: case 4: case 8: out = IndexColor(ColorTable(), value & 0xFF); break;
    case 16: out = Rgb555ToColor(static_cast<uint16_t>(value)); break;
    default: out = value; break;
    }
}

RGBAColor CPixMap::GetPixelColor(int32_t x, int32_t y) const
{
    // A point outside the map, or a map without pixels, reads as 0 in an alpha channel and as
    // transparent white elsewhere.
    if (!fHeader.data || !ContainsPoint(x, y))
        return IsAlphaChannel() ? RGBAColor(0) : RGBAColor(kTransparentWhite);
    uint32_t v = GetPixel(x, y);
    if (IsAlphaChannel())
        return v;
    RGBAColor c;
    switch (Depth()) {
    case 1: c = v ? kOpaqueBlack : kTransparentWhite; break;
    case 16: c = Rgb555ToColor(static_cast<uint16_t>(v)); break;
    case 32: c = v; break;
    default: c = IndexColor(ColorTable(), v); break;
    }
    return c;
}

// The order of the tests matters. Depth 32 stores the colour unchanged, then transparent white
// maps to the white value of the depth, then an alpha channel treats the colour as a number and
// caps it, so 300 becomes 255 at depth 8. What is left is converted by depth, and indexed depths
// without an inverse table give index 0.
uint32_t CPixMap::RawValueForColor(RGBAColor color, const CInvColorTable* inv) const
{
    int d = Depth();
    if (d == 32)
        return color.value;
    if (color.value == kTransparentWhite)
        return d > 8 ? 0x7FFFu : 0u;
    if (IsAlphaChannel())
        return std::min(color.value, MaxValue());
    switch (d) {
    case 1: return IsDarkColor(color) ? 1u : 0u;
    case 16: return color.ToRGB555();
    default: return inv ? std::min<uint32_t>(inv->IndexOf(color), MaxValue()) : 0u;
    }
}

uint32_t CPixMap::PixelValueForColor(RGBAColor color) const
{
    int d = Depth();
    // The inverse table is fetched just for the cases in which RawValueForColor would consult it,
    // which spares a look-up for white, alpha and direct depths.
    bool needsTable = d >= 2 && d <= 8 && !IsAlphaChannel() && color.value != kTransparentWhite;
    return RawValueForColor(color, needsTable ? InverseColorTable() : nullptr);
}

uint8_t CPixMap::GetColorIndex(RGBAColor color) const
{
    CInvColorTable* inv = InverseColorTable();
    return inv ? inv->IndexOf(color) : 0;
}

uint32_t CPixMap::InkValue() const
{
    if (IsAlphaChannel())
        return MaxValue();
    return PixelValueForColor(kOpaqueBlack);
}

// Caches the inverse table and the colour table it was made for. The address alone is not enough,
// since a table's contents can change in place, hence the extra Matches test. Const methods reach
// this too, so they may write the two cache fields.
CInvColorTable* CPixMap::InverseColorTable() const
{
    const PixColorTable* table = fHeader.colorTable;
    if (!table)
        return nullptr;
    if (fInvTable && fInvTableFor == table && fInvTable->Matches(table))
        return fInvTable;
    fInvTable = GetInverseColorTable(table);
    fInvTableFor = table;
    return fInvTable;
}

// Zeroes the bits and bytes to the right of the last pixel. For width 10 at depth 1 and a 2-byte
// stride, 10 bits are used, lastByte is 1 and keepBits is 2, so the mask 0xC0 keeps pixels 8 and 9
// and clears the other six bits.
void CPixMap::ClearRowPadding()
{
    int d = Depth();
    if ((d != 1 && d != 2 && d != 4) || IsEmpty())
        return;
    int32_t rb = RowBytes();
    int64_t usedBits = int64_t(d) * Width();
    int64_t p = int64_t(rb) * 8 - usedBits;
    if (p <= 0)
        return;
    int32_t lastByte = int32_t((usedBits - 1) / 8);
    int keepBits = int((usedBits - 1) % 8) + 1;
    uint8_t mask = static_cast<uint8_t>(0xFF00 >> keepBits);
    for (int32_t y = 0; y < Height(); ++y) {
        uint8_t* row = fHeader.data + size_t(y) * rb;
        row[lastByte] &= mask;
        if (lastByte + 1 < rb)
            std::memset(row + lastByte + 1, 0, size_t(rb - lastByte - 1));
    }
}

bool CPixMap::HasSameColorModel(const CPixMap& other) const
{
    if (Depth() != other.Depth())
        return false;
    if (IsAlphaChannel() && other.IsAlphaChannel())
        return true;
    if (Depth() > 8)
        return true;
    // Colour tables matter just for maps deeper than 1 bit that have one. They are compared by
    // address, so two separate tables with equal entries count as different models.
    auto counts = [](const CPixMap& p) { return p.Depth() > 1 && p.ColorTable() != nullptr; };
    if (!counts(*this) && !counts(other))
        return true;
    return ColorTable() == other.ColorTable();
}

bool CPixMap::HasGrayColorTable() const
{
    int d = Depth();
    if (d < 2 || d > 8 || !ColorTable())
        return false;
    CInvColorTable* inv = InverseColorTable();
    return inv && inv->IsAllGray();
}

bool CPixMap::HasStandardColorTable() const
{
    int d = Depth();
    // Maps whose pixels do not depend on a colour table count as standard.
    if (d == 1 || d > 8 || IsAlphaChannel())
        return true;
    PixColorTable* std = GetStandardColorTable(d, HasGrayColorTable() ? 1 : 0);
    return std && ColorTable() && CompareColorTables(std, ColorTable()) == 0;
}

PixColorTable* CPixMap::IndexedColorTable() const
{
    int d = Depth();
    return (d >= 2 && d <= 8) ? ColorTable() : nullptr;
}

void CPixMap::SwapRedBlue()
{
    if (Depth() != 32 || IsEmpty())
        return;
    for (int32_t y = 0; y < Height(); ++y) {
        uint8_t* row = fHeader.data + size_t(y) * RowBytes();
        for (int32_t x = 0; x < Width(); ++x)
            std::swap(row[4 * x], row[4 * x + 2]);
    }
}

// Sets the alpha byte of each pixel to 255. With onlyIfNoAlpha a single non-zero alpha byte leaves
// the whole map unchanged, so that existing transparency is not lost.
void CPixMap::MakeOpaque(bool onlyIfNoAlpha)
{
    if (Depth() != 32 || IsEmpty())
        return;
    if (onlyIfNoAlpha) {
        for (int32_t y = 0; y < Height(); ++y) {
            const uint8_t* row = fHeader.data + size_t(y) * RowBytes();
            for (int32_t x = 0; x < Width(); ++x)
                if (row[4 * x + 3] != 0)
                    return;
        }
    }
    for (int32_t y = 0; y < Height(); ++y) {
        uint8_t* row = fHeader.data + size_t(y) * RowBytes();
        for (int32_t x = 0; x < Width(); ++x)
            row[4 * x + 3] = 255;
    }
}

bool CPixMap::HasVaryingAlpha() const
{
    if (Depth() != 32 || IsEmpty())
        return false;
    uint8_t first = fHeader.data[3];
    for (int32_t y = 0; y < Height(); ++y) {
        const uint8_t* row = fHeader.data + size_t(y) * RowBytes();
        for (int32_t x = 0; x < Width(); ++x)
            if (row[4 * x + 3] != first)
                return true;
    }
    return false;
}

// Accepts pure black and pure white with alpha 0 or 255. Reading through ReadRowRGB lets one test
// serve all depths, and a map without rows gives true.
bool CPixMap::IsBlackAndWhite() const
{
    if (Depth() == 1)
        return true;
    std::vector<uint32_t> row(static_cast<size_t>(std::max(Width(), 0)));
    for (int32_t y = 0; y < Height(); ++y) {
        ReadRowRGB(0, y, Width(), row.data());
        for (uint32_t c : row) {
            uint32_t rgb = c & 0x00FFFFFF, a = c >> 24;
            if ((rgb != 0 && rgb != 0x00FFFFFF) || (a != 0 && a != 255))
                return false;
        }
    }
    return true;
}

// ---- rows ----

void CPixMap::ReadRowWithDefault(int32_t x, int32_t y, int32_t n, uint32_t* out, uint32_t fill) const
{
    if (n <= 0)
        return;
    int32_t w = Width();
    if (!fHeader.data || y < 0 || y >= Height()) {
        std::fill(out, out + n, fill);
        return;
    }
    const uint8_t* row = fHeader.data + size_t(y) * RowBytes();
    int d = Depth();
    // Splits the output into fill, pixels and fill. For x = -3, n = 10 and width 5, i0 is 3 and
    // end is 8: three fills, pixels 0 to 4, then two fills. The 64-bit arithmetic keeps extreme x
    // values from overflowing, and clamping end to at least i0 covers rows wholly outside.
    int32_t i0 = int32_t(std::clamp<int64_t>(-int64_t(x), 0, n));
    int32_t end = int32_t(std::clamp<int64_t>(int64_t(w) - x, i0, n));
    std::fill(out, out + i0, fill);
    int32_t i = i0;
    if (d == 1) {
        while (i < end) {
            int32_t c = x + i;
            // Eight pixels at once when the column starts a byte, the whole byte is wanted and its
            // bits are all equal.
            if ((c & 7) == 0 && i + 8 <= end && (row[c >> 3] == 0 || row[c >> 3] == 0xFF)) {
                uint32_t v = row[c >> 3] ? 1u : 0u;
                std::fill(out + i, out + i + 8, v);
                i += 8;
            } else {
                out[i] = GetRaw(row, c, 1);
                ++i;
            }
        }
    } else if (d == 32) {
        if (i < end)
            std::memcpy(out + i, row + 4 * size_t(x + i), size_t(end - i) * 4);
        i = std::max(i, end);
    } else {
        for (; i < end; ++i)
            out[i] = GetRaw(row, x + i, d);
    }
    for (; i < n; ++i)
        out[i] = fill;
}

void CPixMap::ReadColumnWithDefault(int32_t x, int32_t y, int32_t n, uint32_t* out, uint32_t fill) const
{
    bool colInside = fHeader.data && x >= 0 && x < Width();
    int d = Depth();
    for (int32_t i = 0; i < n; ++i) {
        int32_t r = y + i;
        if (colInside && r >= 0 && r < Height())
            out[i] = GetRaw(fHeader.data + size_t(r) * RowBytes(), x, d);
        else
            out[i] = fill;
    }
}

void CPixMap::ReadRowRGB(int32_t x, int32_t y, int32_t n, uint32_t* out) const
{
    if (n <= 0)
        return;
    int d = Depth();
    // Alpha and 32-bit values need no conversion and are passed on as stored.
    if (IsAlphaChannel() || d == 32 || (d != 1 && d != 2 && d != 4 && d != 8 && d != 16)) {
        ReadRowWithDefault(x, y, n, out, WhiteValue());
        return;
    }
    if (!fHeader.data || y < 0 || y >= Height()) {
        std::fill(out, out + n, kTransparentWhite);
        return;
    }
    const uint8_t* row = fHeader.data + size_t(y) * RowBytes();
    int32_t w = Width();
    const PixColorTable* table = ColorTable();
    // Below 64 pixels the entries are looked up one by one, since filling the table costs up to
    // 256 look-ups itself.
    if ((d == 2 || d == 4 || d == 8) && n >= 64) {
        // Long rows: colours of all indexes once, then a table look-up per pixel.
        uint32_t lut[256];
        for (uint32_t i = 0; i < (1u << d); ++i)
            lut[i] = IndexColor(table, i);
        int32_t i0 = int32_t(std::clamp<int64_t>(-int64_t(x), 0, n));
        int32_t i1 = int32_t(std::clamp<int64_t>(int64_t(w) - x, i0, n));
        std::fill(out, out + i0, kTransparentWhite);
        if (d == 8)
            for (int32_t i = i0; i < i1; ++i)
                out[i] = lut[row[x + i]];
        else
            for (int32_t i = i0; i < i1; ++i)
                out[i] = lut[GetRaw(row, x + i, d)];
        std::fill(out + i1, out + n, kTransparentWhite);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t c = x + i;
        if (c < 0 || c >= w) {
            out[i] = kTransparentWhite;
            continue;
        }
        if (d == 1) {
            // The c + 8 <= w test keeps padding bits in the last byte from being returned as
            // pixels.
            if ((c & 7) == 0 && i + 8 <= n && c + 8 <= w && (row[c >> 3] == 0 || row[c >> 3] == 0xFF)) {
                std::fill(out + i, out + i + 8, row[c >> 3] ? kOpaqueBlack : kTransparentWhite);
                // The loop's own increment supplies the eighth step.
                i += 7;
                continue;
            }
            out[i] = GetRaw(row, c, 1) ? kOpaqueBlack : kTransparentWhite;
        } else if (d == 16) {
            out[i] = Rgb555ToColor(static_cast<uint16_t>(GetRaw(row, c, 16)));
        } else {
            out[i] = IndexColor(table, GetRaw(row, c, d));
        }
    }
}

// The output is packed without gaps, so it must hold width times count values.
void CPixMap::ReadRows(int32_t x, int32_t y, int32_t width, int32_t count, uint32_t* out) const
{
    for (int32_t r = 0; r < count; ++r)
        ReadRowRGB(x, y + r, width, out + size_t(r) * size_t(width));
}

void CPixMap::ReadRowConverted(int32_t x, int32_t y, int32_t n, uint32_t* out) const
{
    ReadRowRGB(x, y, n, out);
    for (int32_t i = 0; i < n; ++i) {
        RGBAColor c(out[i]);
        c.FlattenOverWhite();
        out[i] = c.value;
    }
}

// Here x and n count bytes, not pixels. Bytes outside the row read as 0, and so do padding bytes
// past the last one that holds pixels: width 10 at depth 1 uses 2 bytes whatever the stride is.
void CPixMap::ReadRawRowBytes(int32_t x, int32_t y, int32_t n, uint8_t* out) const
{
    if (n <= 0)
        return;
    std::memset(out, 0, size_t(n));
    if (!fHeader.data || y < 0 || y >= Height())
        return;
    int64_t used = (int64_t(Width()) * Depth() + 7) / 8;
    const uint8_t* row = fHeader.data + size_t(y) * RowBytes();
    for (int32_t i = 0; i < n; ++i) {
        int64_t c = int64_t(x) + i;
        if (c >= 0 && c < used)
            out[i] = row[c];
    }
}

// Writes raw pixel values and silently drops those that fall outside the map.
void CPixMap::WriteRowValues(int32_t x, int32_t y, int32_t n, const uint32_t* values)
{
    if (!fHeader.data || y < 0 || y >= Height() || n <= 0)
        return;
    uint8_t* row = fHeader.data + size_t(y) * RowBytes();
    int d = Depth();
    int32_t w = Width();
    int32_t i0 = int32_t(std::clamp<int64_t>(-int64_t(x), 0, std::max(n, 0)));
    int32_t i1 = int32_t(std::min<int64_t>(n, int64_t(w) - x));
    if (d == 32) {
        // For a span wholly outside, i1 can be below i0, and the negative difference would turn
        // into a huge size_t.
        if (i1 > i0)
            std::memcpy(row + 4 * size_t(x + i0), values + i0, size_t(i1 - i0) * 4);
        return;
    }
    for (int32_t i = i0; i < i1; ++i)
        PutRaw(row, x + i, d, LimitValue(values[i], d));
}

void CPixMap::WriteColumnValues(int32_t x, int32_t y, int32_t n, const uint32_t* values)
{
    if (!fHeader.data || x < 0 || x >= Width())
        return;
    int d = Depth();
    for (int32_t i = 0; i < n; ++i) {
        int32_t r = y + i;
        if (r >= 0 && r < Height())
            PutRaw(fHeader.data + size_t(r) * RowBytes(), x, d, LimitValue(values[i], d));
    }
}

// The counterpart of ReadRowRGB: converts colours to the map's depth and clips to the row. The
// inverse table is fetched once per row, not per pixel, and without one indexed pixels become 0.
void CPixMap::WriteRowRGB(int32_t x, int32_t y, int32_t n, const uint32_t* colors)
{
    int d = Depth();
    if (IsAlphaChannel() || d == 32) {
        WriteRowValues(x, y, n, colors);
        return;
    }
    if (!fHeader.data || y < 0 || y >= Height() || n <= 0)
        return;
    uint8_t* row = fHeader.data + size_t(y) * RowBytes();
    int32_t i0 = int32_t(std::clamp<int64_t>(-int64_t(x), 0, std::max(n, 0)));
    int32_t i1 = int32_t(std::min<int64_t>(n, int64_t(Width()) - x));
    const CInvColorTable* inv = (d >= 2 && d <= 8) ? InverseColorTable() : nullptr;
    uint32_t maxV = MaxValue();
    for (int32_t i = i0; i < i1; ++i) {
        RGBAColor c(colors[i]);
        uint32_t v;
        switch (d) {
        case 1: v = IsDarkColor(c) ? 1u : 0u; break;
        case 16: v = c.ToRGB555(); break;
        // An inverse table gives an 8-bit index, which may not fit a shallower map, so depth 4
        // caps it at 15.
        default: v = inv ? std::min<uint32_t>(inv->IndexOf(c), maxV) : 0u; break;
        }
        PutRaw(row, x + i, d, v);
    }
}

void CPixMap::WriteRowsRGB(int32_t x, int32_t y, int32_t width, int32_t count, const uint32_t* colors)
{
    for (int32_t r = 0; r < count; ++r)
        WriteRowRGB(x, y + r, width, colors + size_t(r) * size_t(width));
}

// Takes one byte per pixel, an index or alpha value, whatever the packing of the map. Maps deeper
// than 8 bits are left untouched.
void CPixMap::WriteRowBytes(int32_t x, int32_t y, int32_t n, const uint8_t* bytes)
{
    int d = Depth();
    if (!fHeader.data || y < 0 || y >= Height() || n <= 0 || d > 8)
        return;
    uint8_t* row = fHeader.data + size_t(y) * RowBytes();
    int32_t i0 = int32_t(std::clamp<int64_t>(-int64_t(x), 0, std::max(n, 0)));
    int32_t i1 = int32_t(std::min<int64_t>(n, int64_t(Width()) - x));
    for (int32_t i = i0; i < i1; ++i)
        PutRaw(row, x + i, d, LimitValue(bytes[i], d));
}

void CPixMap::WriteRowsBytes(int32_t x, int32_t y, int32_t width, int32_t count, const uint8_t* bytes)
{
    for (int32_t r = 0; r < count; ++r)
        WriteRowBytes(x, y + r, width, bytes + size_t(r) * size_t(width));
}

// Copies packed bytes as they are, with x and n in bytes. Writing stops at the last byte that
// holds pixels, so later padding bytes are not changed.
void CPixMap::WriteRawRowBytes(int32_t x, int32_t y, int32_t n, const uint8_t* bytes)
{
    if (!fHeader.data || y < 0 || y >= Height() || n <= 0)
        return;
    int64_t used = (int64_t(Width()) * Depth() + 7) / 8;
    uint8_t* row = fHeader.data + size_t(y) * RowBytes();
    for (int32_t i = 0; i < n; ++i) {
        int64_t c = int64_t(x) + i;
        if (c >= 0 && c < used)
            row[c] = bytes[i];
    }
}

// The caller's buffer must hold stride times height bytes in this map's depth and packing. Equal
// strides allow one copy; wider source rows are cut off at this map's stride.
void CPixMap::SetRowsFrom(const void* rows, int32_t stride)
{
    if (IsEmpty() || !rows || stride <= 0)
        return;
    int32_t rb = RowBytes();
    if (stride == rb) {
        std::memcpy(fHeader.data, rows, size_t(rb) * size_t(Height()));
        return;
    }
    if (stride < rb)
        EraseToWhite();
    int32_t n = std::min(stride, rb);
    for (int32_t y = 0; y < Height(); ++y)
        std::memcpy(fHeader.data + size_t(y) * rb, static_cast<const uint8_t*>(rows) + size_t(y) * stride, size_t(n));
}

// ---- small pixel operations ----

void CPixMap::TogglePixel(int32_t x, int32_t y, uint32_t a, uint32_t b)
{
    if (!fHeader.data || !ContainsPoint(x, y))
        return;
    // A pixel equal to a becomes b, and a pixel with some other value becomes a, so repeated calls
    // alternate between the two.
    SetPixel(x, y, GetPixel(x, y) == a ? b : a);
}

bool CPixMap::PixelEquals(int32_t x, int32_t y, uint32_t v) const
{
    return fHeader.data && ContainsPoint(x, y) && GetPixel(x, y) == v;
}

void CPixMap::RaisePixel8(int32_t x, int32_t y, uint8_t v)
{
    if (Depth() != 8 || !fHeader.data || !ContainsPoint(x, y))
        return;
    uint8_t& p = RowPointer(y)[x - fHeader.bounds.left];
    // The pixel can only grow: raising 200 by a call with 90 leaves 200.
    p = std::max(p, v);
}

// ---- alpha channel ----

CAlphaChannel::CAlphaChannel(const PixRect& bounds, uint16_t rowBytes, const void* pixels, bool copy, bool invert)
{
    InitAlpha(bounds, rowBytes, pixels, copy, invert);
}

CAlphaChannel::CAlphaChannel(const CPixMap& pixmap, bool fill, bool fromIndexes)
{
    // The channel starts as zeros with the same bounds as the pixmap, and stays that way if fill
    // is false.
    InitAlpha(pixmap.Bounds(), 0, nullptr, false, false);
    if (!fill || IsEmpty())
        return;
    int32_t w = Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    std::vector<uint8_t> out(static_cast<size_t>(w));
    int sd = pixmap.Depth();
    for (int32_t y = 0; y < Height(); ++y) {
        int32_t sy = y + Bounds().top - pixmap.Bounds().top;
        int32_t sx = Bounds().left - pixmap.Bounds().left;
        // Indexes are stretched to the full 0 to 255 range, so at depth 2 the value 3 gives 3 *
        // 0x55 = 255, and at depth 4 the value 15 gives 15 * 0x11 = 255. Without fromIndexes the
        // alpha comes from the top byte of the colours, or from the values themselves if the
        // source is an alpha channel.
        if (sd <= 8 && fromIndexes) {
            pixmap.ReadRowWithDefault(sx, sy, w, row.data(), 0);
            for (int32_t i = 0; i < w; ++i) {
                uint32_t v = row[size_t(i)];
                switch (sd) {
                case 1: out[size_t(i)] = v ? 255 : 0; break;
                case 2: out[size_t(i)] = static_cast<uint8_t>(v * 0x55); break;
                case 4: out[size_t(i)] = static_cast<uint8_t>(v * 0x11); break;
                default: out[size_t(i)] = static_cast<uint8_t>(v); break;
                }
            }
        } else if (sd == 32) {
            pixmap.ReadRowWithDefault(sx, sy, w, row.data(), 0);
            for (int32_t i = 0; i < w; ++i)
                out[size_t(i)] = static_cast<uint8_t>(row[size_t(i)] >> 24);
        } else {
            pixmap.ReadRowRGB(sx, sy, w, row.data());
            for (int32_t i = 0; i < w; ++i) {
                uint32_t c = row[size_t(i)];
                if (pixmap.IsAlphaChannel())
                    out[size_t(i)] = static_cast<uint8_t>(std::min<uint32_t>(c, 255));
                else
                    out[size_t(i)] = static_cast<uint8_t>(c >> 24);
            }
        }
        // RowPointer expects map coordinates, while y counts from 0, so the top is added back.
        std::memcpy(RowPointer(Bounds().top + y), out.data(), size_t(w));
    }
}

CAlphaChannel::~CAlphaChannel() = default;

// Does for alpha channels what Init does for colour maps: copies, borrows or allocates, but with
// depth fixed at 8 and new pixels set to 0. The gray table is the one GetAlphaGrayTable returns,
// not a copy made here.
void CAlphaChannel::InitAlpha(const PixRect& bounds, uint16_t rowBytes, const void* pixels, bool copy, bool invert)
{
    SetAlphaFlags(true);
    SetDepthFields(8, const_cast<PixColorTable*>(GetAlphaGrayTable()));
    fHeader.cmpSize = 8;
    fHeader.planeBytes = 0;
    ResetColors();
    if (bounds.IsEmpty()) {
        fHeader.bounds = PixRect{};
        fHeader.data = nullptr;
        fHeader.rowBytes = 0;
        fOwnsData = 0;
        return;
    }
    // At one byte per pixel the stride in bytes must be at least the width, or rows would overlap.
    if (rowBytes > 0x7FFF || (rowBytes != 0 && rowBytes < bounds.Width()))
        ThrowAssert();
    uint16_t rb = rowBytes ? rowBytes : DefaultRowBytesFor(bounds.Width(), 8);
    fHeader.bounds = bounds;
    fHeader.rowBytes = rb | kRowBytesFlag;
    size_t size = size_t(rb) * size_t(bounds.Height());
    if (pixels) {
        if (copy) {
            fHeader.data = AllocPixelMemory(size);
            std::memcpy(fHeader.data, pixels, size);
            fOwnsData = 1;
        } else {
            fHeader.data = static_cast<uint8_t*>(const_cast<void*>(pixels));
            fOwnsData = 0;
        }
        // Works in place on whole rows, padding included. With copy false the caller's own buffer
        // is inverted, so it has to be writable. Without pixels the flag has no effect.
        if (invert)
            for (size_t i = 0; i < size; ++i)
                fHeader.data[i] = static_cast<uint8_t>(~fHeader.data[i]);
    } else {
        fHeader.data = AllocPixelMemory(size);
        std::memset(fHeader.data, 0, size);
        fOwnsData = 1;
    }
}
