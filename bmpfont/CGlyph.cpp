/*
 * Creates and destroys glyphs on the heap or in a shared arena, and keeps their names, Unicode
 * values, metrics and outline. A bitmap is set in a fixed order: the box and row length first,
 * then memory of the resulting size, then the bits. Changes spread outwards through two channels:
 * Unicode edits invalidate the index the glyph is attached to, while metric and outline edits are
 * reported to the owning list. Metric changes also drop the glyph's cached reduced drawing. The
 * key functions turn a glyph into a text reference and read such a reference back.
 */
#include "bmpfont/CGlyph.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyphBatch.h"
#include "bmpfont/CGlyphsList.h"
#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/GlyphDetail.h"
#include "bmpfont/GlyphNames.h"
#include "core/CBlockArena.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "core/Rounding.h"
#include "core/TextUtilities.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

namespace
{
// Rows of a few bytes each, as glyph bitmaps mostly are, copied without a
// library call per row.
template <uint32_t N>
void CopyRowsOf(const uint8_t* from, uint32_t fromStep, uint8_t* to, uint32_t toStep, uint32_t rows)
{
    for (uint32_t i = 0; i < rows; ++i, from += fromStep, to += toStep)
        std::memcpy(to, from, N);
}
} // namespace

void CopyRows(const uint8_t* from, uint32_t fromStep, uint8_t* to, uint32_t toStep, uint32_t bytes, uint32_t rows)
{
    switch (bytes)
    {
    case 0: return;
    case 1: CopyRowsOf<1>(from, fromStep, to, toStep, rows); return;
    case 2: CopyRowsOf<2>(from, fromStep, to, toStep, rows); return;
    case 3: CopyRowsOf<3>(from, fromStep, to, toStep, rows); return;
    case 4: CopyRowsOf<4>(from, fromStep, to, toStep, rows); return;
    default:
        // The offsets are computed in size_t, so a large bitmap does not wrap the 32-bit product
        // of row number and step.
        for (uint32_t i = 0; i < rows; ++i)
            std::memcpy(to + static_cast<size_t>(i) * toStep, from + static_cast<size_t>(i) * fromStep, bytes);
    }
}

// Adds the alignment less one bit, then cuts down to whole units. A row of 9 bits takes 2, 2, 4, 8
// or 16 bytes for codes 0 to 4. An unknown code answers 0, which SetBitmapRows turns into a glyph
// without bitmap bytes.
uint32_t GlyphRowBytes(uint32_t bits)
{
    switch (GetRowAlignmentCode())
    {
    case 0: return (bits + 7) / 8;
    case 1: return ((bits + 15) / 8) & ~1u;
    case 2: return ((bits + 31) / 8) & ~3u;
    case 3: return ((bits + 63) / 8) & ~7u;
    case 4: return ((bits + 127) / 8) & ~15u;
    default: return 0;
    }
}

// ---------------------------------------------------------------- construction

CGlyph::CGlyph() = default;

CGlyph::CGlyph(uint16_t depth) : mDepth(depth) {}

CGlyph::CGlyph(const char* name)
{
    SetNameWithUnicodes(name);
}

CGlyph::CGlyph(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes, uint32_t byteCount,
               int32_t layout, CBlockArena* bitmapArena)
{
    SetBitmapRows(box, depth, rowBytes, bytes, byteCount, layout, bitmapArena);
}

uint32_t CGlyph::SetBitmapBox(const SGlyphBox& box, uint16_t depth, uint32_t rowBytes)
{
    // Checked before anything is released or changed, so a refused row length leaves the glyph as
    // it was. The limit also keeps the size returned below 2^31 for the largest 16-bit height.
    if (rowBytes > 0x7FFF)
        ThrowAssert();
    ReleaseBitmapMemory();
    // The size stays 0 until new memory is attached, so HasBitmap answers false for an empty box.
    mBitmapSize = 0;
    mWidth = static_cast<uint16_t>(box.width);
    mHeight = static_cast<uint16_t>(box.height);
    mXOffset = box.xOffset;
    mYOffset = box.yOffset;
    mDepth = depth;
    mRowBytes = static_cast<uint16_t>(rowBytes);
    return static_cast<uint32_t>(mRowBytes) * mHeight;
}

void CGlyph::TakeBatchBitmap(uint32_t size, CGlyphBatch& batch)
{
    mBitmap = static_cast<uint8_t*>(batch.TakeBytes(size, 8));
    // Records that the bytes belong to the arena and not to the glyph. The flag has to change
    // together with mBitmap whenever the memory is replaced.
    mBitmapInArena = true;
    mBitmapSize = size;
}

void CGlyph::SetBitmapRows(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                           uint32_t byteCount, int32_t layout, CBlockArena* bitmapArena)
{
    // A row length of 0 asks for the current row alignment. The width goes through uint16_t first,
    // the same conversion SetBitmapBox stores, so the row length and the stored width agree even
    // for values above 32767.
    const uint32_t size = SetBitmapBox(
        box, depth, rowBytes ? rowBytes : GlyphRowBytes(static_cast<uint32_t>(depth) * static_cast<uint16_t>(box.width)));
    if (size)
    {
        AllocateBitmap(size, false, bitmapArena); // LoadBits clears what the bytes do not cover
        LoadBits(bytes, byteCount, layout);
    }
    // A glyph under construction has neither owner nor cache, so bulk loading skips the call.
    if (mOwner || mRenderCache)
        MarkMetricsChanged();
}

// Differs from the overload above only in where the memory comes from. The batch must be the one
// that made this glyph, because the glyph's own reference is what keeps the arena alive for these
// bytes.
void CGlyph::SetBitmapRows(const SGlyphBox& box, uint16_t depth, uint16_t rowBytes, const uint8_t* bytes,
                           uint32_t byteCount, int32_t layout, CGlyphBatch& batch)
{
    const uint32_t size = SetBitmapBox(
        box, depth, rowBytes ? rowBytes : GlyphRowBytes(static_cast<uint32_t>(depth) * static_cast<uint16_t>(box.width)));
    if (size)
    {
        TakeBatchBitmap(size, batch); // LoadBits clears what the bytes do not cover
        LoadBits(bytes, byteCount, layout);
    }
    if (mOwner || mRenderCache)
        MarkMetricsChanged();
}

CGlyph::CGlyph(LStream& stream)
{
    Read(stream);
}

CGlyph::CGlyph(LStream& stream, CPixMap& work)
{
    try
    {
        ReadWithPixMap(stream, work);
    }
    catch (...)
    {
        // The destructor does not run for a glyph that was never made.
        ReleaseBitmapMemory();
        mBitmap = nullptr;
        FreeRenderCache();
        delete mOutline;
        mOutline = nullptr;
        throw;
    }
}

// A null source gives an empty glyph. Name, Unicode values and code are copied here, and CopyFrom
// is left to bring over the rest under the two flags.
CGlyph::CGlyph(const CGlyph* source, CPixMap* sourceWork, CPixMap* targetWork, bool copyOutline, bool skipBitmap)
{
    if (source)
    {
        SetName(source->mName);
        mUnicodes.Assign(source->mUnicodes);
        mCode = source->mCode;
        CopyFrom(source, sourceWork, targetWork, copyOutline, skipBitmap);
    }
}

// Each glyph is preceded by a header naming its arena (null on the heap).
namespace
{
// At least the strictest fundamental alignment, so the glyph behind the header is aligned as well
// as the block itself. With 8-byte pointers and 16-byte alignment the header takes 16 bytes, and
// the pointer uses the first 8.
constexpr std::size_t kGlyphHeader = alignof(std::max_align_t) > sizeof(void*) ? alignof(std::max_align_t)
                                                                                 : sizeof(void*);

// Valid only for a glyph made by one of the operators new below. A glyph on the stack or inside
// another object has no header in front of it.
CBlockArena*& HeaderArena(void* glyph)
{
    return *reinterpret_cast<CBlockArena**>(static_cast<uint8_t*>(glyph) - kGlyphHeader);
}
} // namespace

void* CGlyph::operator new(std::size_t size)
{
    void* block = std::malloc(size + kGlyphHeader);
    if (!block)
        throw std::bad_alloc();
    void* glyph = static_cast<uint8_t*>(block) + kGlyphHeader;
    HeaderArena(glyph) = nullptr;
    return glyph;
}

void* CGlyph::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    void* block = std::malloc(size + kGlyphHeader);
    // Returning null from this form makes the new expression skip the constructor and yield null.
    if (!block)
        return nullptr;
    void* glyph = static_cast<uint8_t*>(block) + kGlyphHeader;
    HeaderArena(glyph) = nullptr;
    return glyph;
}

// Runs only when a constructor throws after the nothrow new, so the block is known to be from
// malloc and the header need not be read.
void CGlyph::operator delete(void* p, const std::nothrow_t&) noexcept
{
    if (p)
        std::free(static_cast<uint8_t*>(p) - kGlyphHeader);
}

void* CGlyph::operator new(std::size_t size, CBlockArena& arena)
{
    void* glyph = static_cast<uint8_t*>(arena.Allocate(size + kGlyphHeader)) + kGlyphHeader;
    HeaderArena(glyph) = &arena;
    // Taken after the allocation, so an exception from Allocate leaves the reference count
    // unchanged.
    arena.Retain();
    return glyph;
}

// Lets a maker take many references at once and hand them out without a Retain per glyph. With
// spare at 0 the plain form takes a new reference. If the constructor then throws, the matching
// delete raises spare to 1, so that reference passes to the maker and is not lost.
void* CGlyph::operator new(std::size_t size, CBlockArena& arena, int64_t& spare)
{
    if (spare <= 0)
        return operator new(size, arena);
    void* glyph = static_cast<uint8_t*>(arena.Allocate(size + kGlyphHeader)) + kGlyphHeader;
    HeaderArena(glyph) = &arena;
    --spare;
    return glyph;
}

void* CGlyph::operator new(std::size_t size, CGlyphBatch& batch)
{
    void* glyph =
        static_cast<uint8_t*>(batch.TakeBytes(size + kGlyphHeader, alignof(std::max_align_t))) + kGlyphHeader;
    // Follows TakeBytes so that a failed allocation uses up none of the batch's references.
    batch.TakeGlyphReference();
    HeaderArena(glyph) = &batch.GetArena();
    return glyph;
}

void CGlyph::operator delete(void* p, CGlyphBatch& batch)
{
    // A constructor failed: the reference goes back to the batch.
    CBlockArena::Discard(static_cast<uint8_t*>(p) - kGlyphHeader, kGlyphHeader);
    batch.ReturnGlyphReference();
}

void CGlyph::operator delete(void* p, CBlockArena& arena, int64_t& spare)
{
    // A constructor failed: the reference goes back to the maker.
    (void)arena;
    CBlockArena::Discard(static_cast<uint8_t*>(p) - kGlyphHeader, kGlyphHeader);
    ++spare;
}

void CGlyph::operator delete(void* p, std::size_t size)
{
    if (!p)
        return;
    // Read before Discard, which is handed the header bytes along with the glyph.
    CBlockArena* arena = HeaderArena(p);
    void* block = static_cast<uint8_t*>(p) - kGlyphHeader;
    if (!arena)
    {
        std::free(block);
        return;
    }
    CBlockArena::Discard(block, size + kGlyphHeader);
    // Must come last: this may be the final reference, and the arena holds the block itself. The
    // destructor has already run, so a bitmap in the same arena was given up while the arena was
    // still alive.
    arena->Release();
}

void CGlyph::operator delete(void* p, CBlockArena& arena)
{
    // A constructor failed: the reference taken for the glyph goes.
    CBlockArena::Discard(static_cast<uint8_t*>(p) - kGlyphHeader, kGlyphHeader);
    arena.Release();
}

CBlockArena* CGlyph::GetArena() const
{
    return HeaderArena(const_cast<CGlyph*>(this));
}

// The owner is told only if an outline goes away, and it must still exist at that point. A list
// being destroyed therefore has to delete its glyphs, or clear their owner, before it is gone.
CGlyph::~CGlyph()
{
    ReleaseBitmapMemory();
    mBitmap = nullptr;
    FreeRenderCache();
    if (mOutline)
    {
        delete mOutline;
        mOutline = nullptr;
        MarkOutlinesChanged();
    }
}

// ---------------------------------------------------------------- owner marks

void CGlyph::SetOwner(CGlyphsList* owner)
{
    mOwner = owner;
}

// The cached drawing goes even when there is no owner, since it was made from the old box and
// bitmap.
void CGlyph::MarkMetricsChanged()
{
    FreeRenderCache();
    if (mOwner)
        mOwner->MarkMetricsChanged();
}

// Leaves the render cache alone, as that holds a reduced bitmap and not the outline.
void CGlyph::MarkOutlinesChanged()
{
    if (mOwner)
        mOwner->MarkOutlinesChanged();
}

void CGlyph::FreeRenderCache()
{
    // Most glyphs never drew reduced: nothing to free.
    if (!mRenderCache)
        return;
    std::free(mRenderCache);
    mRenderCache = nullptr;
    mRenderCacheRect = SGlyphRect{};
}

// ---------------------------------------------------------------- names and Unicode values

bool CGlyph::AddUnicode(uint32_t value)
{
    // Values beyond the 16-bit range are never folded onto others.
    if (value >= 0xFFFF)
        return false;
    // The value is at most 0xFFFE here, so the cast loses nothing. When Add refuses it, the list
    // is unchanged and the index stays valid.
    if (!mUnicodes.Add(static_cast<uint16_t>(value)))
        return false;
    InvalidateUnicodeIndex();
    return true;
}

bool CGlyph::RemoveUnicode(uint16_t value)
{
    if (!mUnicodes.Remove(value))
        return false;
    InvalidateUnicodeIndex();
    return true;
}

// The new value is added even if the old one was absent. Passing 0xFFFF as the new value only
// removes the old one, because AddUnicode rejects it.
void CGlyph::ReplaceUnicode(uint16_t oldValue, uint16_t newValue)
{
    RemoveUnicode(oldValue);
    AddUnicode(newValue);
}

void CGlyph::ClearUnicodes()
{
    if (mUnicodes.ClearAll())
        InvalidateUnicodeIndex();
}

void CGlyph::ClearNameAndUnicodes()
{
    ClearName();
    ClearUnicodes();
    mCode = -1;
}

void CGlyph::SetUnicodes(const SUnicodeList& list)
{
    // Compared first so that setting an equal list does not force the index to be rebuilt.
    if (mUnicodes.Differs(list))
    {
        mUnicodes.Assign(list);
        InvalidateUnicodeIndex();
    }
}

void CGlyph::SetUnicodesFromText(const char* text)
{
    SUnicodeList list;
    list.Parse(text ? text : "");
    SetUnicodes(list);
}

// Takes ".uniXXXX" suffixes off the end, last one first. "A.uni0041.uni0391" adds 0x0391, then
// 0x0041, and leaves the name "A". Values the glyph already has are kept, and a text made only of
// suffixes leaves the present name alone.
void CGlyph::SetNameWithUnicodes(const char* text)
{
    std::string rest(text ? text : "");
    for (;;)
    {
        size_t dot = rest.rfind('.');
        if (dot == std::string::npos)
            break;
        std::string tail = rest.substr(dot + 1);
        // At least four characters guarantee one digit after "uni". The prefix matches in either
        // case, and any other suffix, such as ".alt", ends the loop and stays part of the name.
        if (tail.size() < 4 || (tail[0] != 'u' && tail[0] != 'U') || (tail[1] != 'n' && tail[1] != 'N') ||
            (tail[2] != 'i' && tail[2] != 'I'))
            break;
        // The rest must be a hexadecimal number of the 16-bit range.
        uint32_t v = 0;
        bool ok = tail.size() > 3;
        for (size_t i = 3; i < tail.size() && ok; ++i)
        {
            int d = HexDigit(tail[i]);
            // Testing v before the multiplication bounds it by 0xFFFFF, so a long run of digits
            // cannot overflow. Leading zeros are accepted.
            if (d < 0 || v > 0xFFFF)
                ok = false;
            else
                v = v * 16 + static_cast<uint32_t>(d);
        }
        if (!ok || v >= 0xFFFF)
            break;
        AddUnicode(v);
        // The suffix is removed even when AddUnicode reports that the value was not added.
        rest.resize(dot);
    }
    if (!rest.empty())
        SetName(rest.c_str());
}

std::string CGlyph::GetNameWithUnicodes() const
{
    std::string s(mName ? mName : "");
    char buf[16];
    for (int32_t i = 0, n = GetUnicodeCount(); i < n; ++i)
    {
        std::snprintf(buf, sizeof buf, ".uni%.4X", GetUnicodeAt(i));
        s += buf;
    }
    return s;
}

std::string CGlyph::GetName() const
{
    if (mName && *mName)
        return mName;
    if (HasUnicode())
        return StandardGlyphName(GetFirstUnicode());
    return {};
}

std::string CGlyph::GetDisplayName(int32_t glyphNumber) const
{
    std::string s = GetName();
    if (s.empty())
        s = "Glyph_" + std::to_string(glyphNumber);
    return s;
}

std::string CGlyph::GetUnicodesText() const
{
    int32_t n = GetUnicodeCount();
    if (n == 0)
        return {};
    std::vector<char> buf(static_cast<size_t>(n) * 5 + 9 + 16);
    mUnicodes.Format(buf.data(), static_cast<int32_t>(buf.size()));
    return buf.data();
}

// Drops characters instead of replacing them, so "a.alt" gives "aalt". Different glyphs can
// therefore end up with the same file name, and callers that need unique names must see to that
// themselves.
std::string CGlyph::GetFileName(bool keepEmpty) const
{
    std::string name = GetName();
    std::string out;
    for (char c : name)
        if (!std::strchr("/\\:*?\"><|'.,", c))
            out.push_back(c);
    if (name.empty() && !keepEmpty)
        out = "-";
    return out;
}

// A Unicode value wins over the name: U+0041 gives "U0041" whatever the glyph is called. Without a
// value, the name "a.alt" gives "Na%2Ealt". ParseGlyphKey reads both forms and answers 0 for
// "XUnknown".
std::string CGlyph::GetKey() const
{
    char buf[16];
    if (HasUnicode())
    {
        std::snprintf(buf, sizeof buf, "U%.4X", GetFirstUnicode());
        return buf;
    }
    if (mName && *mName)
        return "N" + EscapeGlyphName(mName, false);
    return "XUnknown";
}

void CGlyph::SetUnicodeIndex(SUnicodeIndex* index)
{
    mIndex = index;
    // Called after the assignment, so it acts on the new index, which does not yet reflect this
    // glyph's values.
    InvalidateUnicodeIndex();
}

void CGlyph::DetachUnicodeIndex(SUnicodeIndex* index)
{
    // An index that is going away must not cut off a glyph that has since been attached to another
    // one.
    if (mIndex == index)
        mIndex = nullptr;
}

std::string EscapeGlyphName(const char* text, bool decode)
{
    std::string out;
    if (!text)
        return out;
    static const char kHex[] = "0123456789ABCDEF";
    if (!decode)
    {
        // Read as unsigned so that bytes above 127 give table positions 0 to 15. Such bytes are
        // escaped one by one, and the explicit ranges keep the result independent of the locale.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        {
            unsigned char c = *p;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                out.push_back(static_cast<char>(c));
            else
            {
                out.push_back('%');
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            }
        }
        return out;
    }
    for (const char* p = text; *p; ++p)
    {
        if (*p != '%')
        {
            out.push_back(*p);
            continue;
        }
        int v = 0;
        int digits = 0;
        while (digits < 2 && p[1] && HexDigit(p[1]) >= 0)
        {
            v = v * 16 + HexDigit(p[1]);
            ++p;
            ++digits;
        }
        // A single digit counts as the high one: "%4" before a character that is not hexadecimal
        // becomes 0x40.
        if (digits == 1)
            v <<= 4;
        out.push_back(static_cast<char>(v));
    }
    return out;
}

int32_t ParseGlyphKey(const char* key, std::string& name, uint32_t& value)
{
    if (!key)
        return 0;
    if (key[0] == 'N')
    {
        name = EscapeGlyphName(key + 1, true);
        return 2;
    }
    if (key[0] == 'U')
    {
        const char* p = key + 1;
        while (*p == ' ' || *p == '\t')
            ++p;
        // The prefix is skipped only if a digit follows, so "U0x41" gives 0x41.
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
            p += 2;
        if (HexDigit(*p) < 0)
            return 0;
        uint64_t v = 0;
        // Stops at the first other character and ignores what follows. The 64-bit sum cannot
        // overflow, since v is held to 0xFFFFFFFF after each digit. The result may exceed 16 bits,
        // so callers must check the range before narrowing it.
        for (; HexDigit(*p) >= 0; ++p)
            v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(HexDigit(*p)), 0xFFFFFFFFu);
        value = static_cast<uint32_t>(v);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- metrics

void CGlyph::SetAdvance(const CBmpFont& font, double pixels)
{
    // The advance is cut towards zero, 7.9 to 7 and -7.9 to -7, and limited to the 16-bit range.
    // The scalable width below is derived from the uncut pixels and so keeps the fraction.
    double t = std::trunc(pixels);
    mAdvance = static_cast<int16_t>(std::clamp(t, -32768.0, 32767.0));
    int32_t sw = font.GetDimensions().PixelsToScalable(pixels, true);
    mScalableWidth = static_cast<int16_t>(static_cast<uint16_t>(sw));
    MarkMetricsChanged();
}

void CGlyph::SetWidths(int16_t scalableWidth, int16_t advance)
{
    mScalableWidth = scalableWidth;
    mAdvance = advance;
    MarkMetricsChanged();
}

void CGlyph::SetXOffset(int16_t x)
{
    if (x == mXOffset)
        return;
    mXOffset = x;
    MarkMetricsChanged();
}

void CGlyph::SetYOffset(int16_t y)
{
    if (y == mYOffset)
        return;
    mYOffset = y;
    MarkMetricsChanged();
}

void CGlyph::ShiftYOffset(int32_t dy)
{
    mYOffset = static_cast<int16_t>(static_cast<uint16_t>(mYOffset + dy));
    MarkMetricsChanged();
}

void CGlyph::ShiftXOffset(const CBmpFont& font, int32_t dx)
{
    mXOffset = static_cast<int16_t>(static_cast<uint16_t>(mXOffset + dx));
    // Moving the advance by the same amount keeps the right side bearing. SetAdvance also does the
    // marking, and it derives the scalable width anew from the whole-pixel advance.
    if (dx != 0)
        SetAdvance(font, mAdvance + dx);
}

void CGlyph::ShiftAdvance(const CBmpFont& font, int32_t d)
{
    if (d != 0)
        SetAdvance(font, mAdvance + d);
}

double CGlyph::GetScalableWidthInPixels(const CFontDimensions& dimensions) const
{
    // A size that does not fit a signed 32-bit value is no size.
    double deci = static_cast<int32_t>(dimensions.POINT_SIZE) > 0 ? static_cast<int32_t>(dimensions.POINT_SIZE)
                                                                  : dimensions.PIXEL_SIZE * 10.0;
    // A scalable width of 500 at POINT_SIZE 120 and RESOLUTION_X 72 gives 500 * 8640 / 720000 = 6
    // pixels. Without a point size, a PIXEL_SIZE of 12 stands in as the same 120.
    return mScalableWidth * (deci * dimensions.RESOLUTION_X) / 720000.0;
}

// Changes the numbers only: bitmap bytes, row length and outline stay as they are, so the caller
// has to bring them into line. Offsets are cut towards zero, -4.5 to -4, while the sizes and
// widths are rounded.
void CGlyph::ScaleMetrics(double sx, double sy)
{
    mXOffset = static_cast<int16_t>(static_cast<int32_t>(mXOffset * sx));
    mYOffset = static_cast<int16_t>(static_cast<int32_t>(mYOffset * sy));
    mWidth = static_cast<uint16_t>(RoundHalfDownToInt(mWidth * sx));
    mHeight = static_cast<uint16_t>(RoundHalfDownToInt(mHeight * sy));
    mAdvance = static_cast<int16_t>(RoundHalfDownToInt(mAdvance * sx));
    mScalableWidth = static_cast<int16_t>(RoundHalfDownToInt(mScalableWidth * sx));
    MarkMetricsChanged();
}

// ---------------------------------------------------------------- outline

bool CGlyph::HasOutline() const
{
    // An outline object without points counts as none, so GetOutline can be non-null while this
    // answers false.
    return mOutline && mOutline->GetPointCount() > 0;
}

// The glyph keeps ownership. Nothing is marked here, so code that adds points has to call
// MarkOutlinesChanged afterwards.
COutlineContour* CGlyph::GetOrCreateOutline()
{
    if (!mOutline)
        mOutline = new COutlineContour();
    return mOutline;
}

// Takes ownership of the contour; null removes the outline. Passing the present outline deletes
// nothing and just reports an edit made in place.
void CGlyph::SetOutline(COutlineContour* contour)
{
    if (contour != mOutline)
        delete mOutline;
    mOutline = contour;
    MarkOutlinesChanged();
}

void CGlyph::SetOutlineFrom(const COutlineContour* contour)
{
    if (!mOutline && (!contour || contour->GetPointCount() == 0))
        return;
    // Copied before the old outline is deleted, so the source may be this glyph's own outline, and
    // a failed copy leaves the glyph unchanged.
    COutlineContour* copy = contour ? new COutlineContour(*contour) : nullptr;
    delete mOutline;
    mOutline = copy;
    MarkOutlinesChanged();
}

// The caller becomes the owner and must delete the result, which is null if there was no outline.
COutlineContour* CGlyph::DetachOutline()
{
    COutlineContour* o = mOutline;
    mOutline = nullptr;
    MarkOutlinesChanged();
    return o;
}

void CGlyph::DeleteOutline()
{
    if (!mOutline)
        return;
    delete mOutline;
    mOutline = nullptr;
    MarkOutlinesChanged();
}
