/*
 * Turns an encoding, a code page or a Unicode range into a row of glyph references, and answers
 * questions about the glyphs in such a row. The three list mappings share one shape: clear the row
 * and the bit set of used glyphs, add one reference per position whether or not a glyph was found,
 * and return how many positions hit a glyph. The font methods pick the mapping by ENC_MODE. The
 * table keeps the resulting row with its default glyph and code range, and Build must run before
 * its lookups and measurements.
 */
#include "bmpfont/CEncodedGlyphsTable.h"

#include <algorithm>
#include <climits>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"
#include "core/Errors.h"
#include "outline/font/ENCODING.h"

// ---------------------------------------------------------------- glyph-list mappings

namespace
{
// The bit set gets one bit per glyph of the list and starts clear, so that bits from an earlier
// mapping into the same set do not count as used.
void StartMapping(const CGlyphsList& list, GlyphIndexesArrayEx& refs, BitSet& used, int32_t reserve)
{
    refs.RemoveAll();
    refs.Reserve(reserve);
    used.Resize(list.GetCount(), true);
    used.ClearAll();
}

// Adds the reference even when it names no glyph, so that an index in refs stays equal to the code
// or position being mapped. The result is 1 or 0 for the callers to sum: a glyph mapped at two
// codes counts twice but sets one bit.
int32_t AddReference(GlyphIndexesArrayEx& refs, BitSet& used, GlyphIndexEx r)
{
    refs.Add(r);
    if (r.glyph >= 0 && r.glyph < used.GetSize())
    {
        used.SetBit(r.glyph);
        return 1;
    }
    return 0;
}
} // namespace

int32_t CGlyphsList::MapCodePage(const CCodePage* codePage, GlyphIndexesArrayEx& refs, BitSet& used,
                                 bool assignNames)
{
    // Has to come before the loop, which finds glyphs by their Unicode values alone.
    if (assignNames)
        AssignUnicodesFromNames();
    StartMapping(*this, refs, used, 256);
    int32_t found = 0;
    for (int32_t code = 0; code < 256; ++code)
    {
        // Without a page each code asks for 0xFFFF, so the row still gets its 256 entries.
        uint16_t u = codePage ? CodePageToUnicode(codePage, code) : 0xFFFF;
        found += AddReference(refs, used, FindByUnicode(u));
    }
    return found;
}

int32_t CGlyphsList::MapEncoding(const CEncoding* encoding, const ENCODING* own, GlyphIndexesArrayEx& refs,
                                 BitSet& used, bool limit, bool byUnicode)
{
    // The font's own encoding steps in when no named one is given or the named one holds no names.
    // With neither, n is 0 and the row stays empty.
    bool useOwn = (!encoding || !EncodingHasNames(encoding)) && own;
    int32_t n = useOwn ? 256 : (encoding ? EncodingSize(encoding) : 0);
    if (limit)
        n = std::min(n, 256);
    StartMapping(*this, refs, used, n);
    int32_t found = 0;
    for (int32_t pos = 0; pos < n; ++pos)
    {
        const char* name = useOwn ? own->GetName(pos) : EncodingGlyphName(encoding, pos);
        GlyphIndexEx r;
        if (name && *name)
        {
            r = FindByName(name);
            // A name missing from the list gets a second try through its Unicode value, which can
            // find a glyph kept under another name for the same character.
            if (r.glyph < 0 && byUnicode)
            {
                uint32_t u = UnicodeOfGlyphName(name, false);
                if (u < 0xFFFF)
                    r = FindByUnicode(static_cast<uint16_t>(u));
            }
        }
        found += AddReference(refs, used, r);
    }
    return found;
}

int32_t CGlyphsList::MapUnicodeRange(const CUnicodeRange* range, GlyphIndexesArrayEx& refs, BitSet& used,
                                     bool limit, bool assignNames)
{
    if (assignNames)
        AssignUnicodesFromNames();
    int32_t first = 0, last = -1;
    FontUnicodeRangeBounds(range, first, last);
    // Both bounds belong to the range, so 0x20 to 0x7E gives 95 positions. The sum is done in 64
    // bits because the difference of two 32-bit bounds may not fit in 32.
    int64_t n = static_cast<int64_t>(last) - first + 1;
    if (n < 0)
        n = 0;
    if (limit)
        n = std::min<int64_t>(n, 256);
    // Only the reservation stops at 65536; the loop still adds an entry for each of the n
    // positions.
    StartMapping(*this, refs, used, static_cast<int32_t>(std::min<int64_t>(n, 65536)));
    int32_t found = 0;
    for (int64_t i = 0; i < n; ++i)
    {
        int64_t u = first + i;
        // A value outside 0 to 0xFFFE gets an empty reference instead of being skipped, so that
        // entry i keeps standing for first + i.
        found += AddReference(refs, used, u >= 0 && u < 0xFFFF ? FindByUnicode(static_cast<uint16_t>(u)) : GlyphIndexEx{});
    }
    return found;
}

// ---------------------------------------------------------------- font lookups

uint16_t CBmpFont::CodeToUnicode(int32_t code) const
{
    // Mode 0 reads the style's own encoding, mode 1 the named encoding and mode 2 the code page;
    // other modes answer DEFAULT_CHAR.
    switch (mNaming.ENC_MODE)
    {
    case 0:
    {
        const ENCODING* own = mStyle.GetEncoding();
        const char* name = own ? own->GetName(code) : nullptr;
        // A missing encoding and a null name both answer DEFAULT_CHAR here, while a name without a
        // value below 0xFFFF answers 0xFFFF.
        if (!name)
            return mNaming.DEFAULT_CHAR;
        uint32_t u = UnicodeOfGlyphName(name, true);
        return u < 0xFFFF ? static_cast<uint16_t>(u) : 0xFFFF;
    }
    case 1:
    {
        if (!mNaming.namedEncoding)
            return mNaming.DEFAULT_CHAR;
        // An encoding that is set but has nothing at this code answers 0xFFFF, unlike an encoding
        // that is not set.
        if (code < 0 || code >= EncodingSize(mNaming.namedEncoding))
            return 0xFFFF;
        const char* name = EncodingGlyphName(mNaming.namedEncoding, code);
        if (!name || !*name)
            return 0xFFFF;
        uint32_t u = UnicodeOfGlyphName(name, true);
        return u < 0xFFFF ? static_cast<uint16_t>(u) : 0xFFFF;
    }
    case 2:
        if (code >= 0 && code <= 255 && mNaming.codePage)
            return CodePageToUnicode(mNaming.codePage, code);
        return mNaming.DEFAULT_CHAR;
    default:
        return mNaming.DEFAULT_CHAR;
    }
}

// Follows the same modes as CodeToUnicode, but a code without a name ends as an empty string and
// DEFAULT_CHAR plays no part.
std::string CBmpFont::CodeToGlyphName(int32_t code) const
{
    switch (mNaming.ENC_MODE)
    {
    case 0:
    {
        const ENCODING* own = mStyle.GetEncoding();
        const char* name = own ? own->GetName(code) : nullptr;
        return name ? name : "";
    }
    case 1:
    {
        if (!mNaming.namedEncoding || code < 0 || code >= EncodingSize(mNaming.namedEncoding))
            return "";
        const char* name = EncodingGlyphName(mNaming.namedEncoding, code);
        return name ? name : "";
    }
    case 2:
    {
        if (code < 0 || code > 255 || !mNaming.codePage)
            return "";
        uint16_t u = CodePageToUnicode(mNaming.codePage, code);
        // A code page holds values, not names, so the name is looked up from the value once both
        // marks of an undefined code are ruled out.
        return u == 0xFFFF || IsUndefinedCodeValue(mNaming.codePage, u) ? "" : StandardGlyphName(u);
    }
    default:
        return "";
    }
}

int32_t CBmpFont::MapCodePageToGlyphs(const CCodePage* page, GlyphIndexesArrayEx& entries, BitSet& used,
                                      bool assignNames)
{
    return mGlyphs.MapCodePage(page ? page : mNaming.codePage, entries, used, assignNames);
}

int32_t CBmpFont::MapEncodingToGlyphs(const CEncoding* encoding, GlyphIndexesArrayEx& entries, BitSet& used,
                                      bool limit, bool byUnicode)
{
    return mGlyphs.MapEncoding(encoding, mStyle.GetEncoding(), entries, used, limit, byUnicode);
}

int32_t CBmpFont::MapUnicodeRangeToGlyphs(const CUnicodeRange* range, GlyphIndexesArrayEx& entries, BitSet& used,
                                          bool limit, bool assignNames)
{
    return mGlyphs.MapUnicodeRange(range, entries, used, limit, assignNames);
}

// Mode 0 passes a fixed limit, as the own encoding is read over 256 positions anyway. The
// code-page case does not assign Unicode values from names first, so the values the glyphs already
// have decide.
int32_t CBmpFont::MapOwnEncodingToGlyphs(GlyphIndexesArrayEx& entries, BitSet& used, bool limit, bool byUnicode)
{
    switch (mNaming.ENC_MODE)
    {
    case 0: return mGlyphs.MapEncoding(nullptr, mStyle.GetEncoding(), entries, used, true, byUnicode);
    case 1: return MapEncodingToGlyphs(mNaming.namedEncoding, entries, used, limit, byUnicode);
    default: return MapCodePageToGlyphs(nullptr, entries, used, false);
    }
}

// ---------------------------------------------------------------- the table

CEncodedGlyphsTable::CEncodedGlyphsTable() : mUsed(new BitSet(65536)) {}

CEncodedGlyphsTable::~CEncodedGlyphsTable() = default;

void CEncodedGlyphsTable::RequireFont() const
{
    if (!mFont)
        ThrowNilPointer();
}

int32_t CEncodedGlyphsTable::Build(CBmpFont& font, bool limit, bool byUnicode, bool addDefault, bool defaultByNone)
{
    // The table does not own the font, which must outlive later calls on the table.
    mFont = &font;
    mDefaultGlyph = -1;
    mDefaultSlot = 0;
    mMappedCount = font.MapOwnEncodingToGlyphs(mEntries, *mUsed, limit, byUnicode);
    // Taken before the default glyph is added: the codes are entries 0 to n - 1, and the default
    // entry sits at index n, outside the search for the first and last code.
    int32_t n = mEntries.GetCount();
    if (addDefault)
    {
        uint16_t u = defaultByNone ? 0xFFFF : font.GetNaming().DEFAULT_CHAR;
        // Must follow the mapping, because the search is given the set of glyphs that the codes
        // already use.
        GlyphIndexEx r = font.GetGlyphs().FindByUnicodeOrFree(u, mUsed.get());
        mDefaultGlyph = r.glyph;
        mDefaultSlot = static_cast<int16_t>(r.slot);
        if (r.glyph >= 0)
        {
            mEntries.Add(r);
            // FindGlyph looks at the bit set first and would miss the default entry without this
            // bit.
            if (r.glyph < mUsed->GetSize())
                mUsed->SetBit(r.glyph);
        }
    }
    // Glyphs at codes 32 to 126 alone give 32 and 126; when no code has a glyph both stay -1.
    mFirstCode = mLastCode = -1;
    for (int32_t i = 0; i < n; ++i)
        if (mEntries[i].glyph >= 0)
        {
            if (mFirstCode < 0)
                mFirstCode = i;
            mLastCode = i;
        }
    if (mLastCode > 255)
        mLastCode = 255;
    return 255;
}

int32_t CEncodedGlyphsTable::GetGlyphIndex(int32_t i) const
{
    RequireFont();
    if (i < 0 || i >= mEntries.GetCount())
        return -1;
    return mEntries[i].glyph;
}

int32_t CEncodedGlyphsTable::FindGlyph(int32_t glyph) const
{
    RequireFont();
    // The bit set rules out an unused glyph without a search. For a glyph at several codes the
    // loop below answers the lowest one.
    if (glyph < 0 || glyph >= mUsed->GetSize() || !mUsed->TestBit(glyph))
        return -1;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i].glyph == glyph)
            return i;
    return -1;
}

int32_t CEncodedGlyphsTable::GetMaxAdvance() const
{
    RequireFont();
    int32_t m = 0;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i)
        if (const CGlyph* g = mFont->GetGlyph(mEntries[i].glyph))
            m = std::max<int32_t>(m, g->GetAdvance());
    return m;
}

// Sums over entries, not distinct glyphs: a glyph 10 wide at three codes adds 30.
int32_t CEncodedGlyphsTable::GetTotalWidth() const
{
    RequireFont();
    int32_t s = 0;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i)
        if (const CGlyph* g = mFont->GetGlyph(mEntries[i].glyph))
            s += g->GetWidth();
    return s;
}

int32_t CEncodedGlyphsTable::GetTotalAdvance() const
{
    RequireFont();
    int32_t s = 0;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i)
        if (const CGlyph* g = mFont->GetGlyph(mEntries[i].glyph))
            s += g->GetAdvance();
    return s;
}

// The minimum starts at 0, so offsets 2 and 5 give 0, while -3 and 2 give -3.
int32_t CEncodedGlyphsTable::GetMinXOffset() const
{
    RequireFont();
    int32_t m = 0;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i)
        if (const CGlyph* g = mFont->GetGlyph(mEntries[i].glyph))
            m = std::min<int32_t>(m, g->GetXOffset());
    return m;
}

int32_t CEncodedGlyphsTable::GetBounds(SFontBounds& box) const
{
    RequireFont();
    box = SFontBounds{};
    bool any = false;
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int32_t i = 0; i < mEntries.GetCount(); ++i)
    {
        CGlyph* g = mFont->GetGlyph(mEntries[i].glyph);
        if (!g || mEntries[i].glyph == 0x7FFFFFFF || g->DropEmptyBitmap())
            continue;
        int32_t x0 = g->GetXOffset(), x1 = x0 + g->GetWidth();
        int32_t y0 = g->GetYOffset(), y1 = y0 + g->GetHeight();
        // The first glyph sets the edges outright, since starting from zeros would stretch the box
        // to the origin. Glyphs spanning x 2 to 10 and 5 to 14 give an offset of 2 and a width of
        // 12.
        if (!any)
        {
            xmin = x0, xmax = x1, ymin = y0, ymax = y1;
            any = true;
            continue;
        }
        xmin = std::min(xmin, x0);
        xmax = std::max(xmax, x1);
        ymin = std::min(ymin, y0);
        ymax = std::max(ymax, y1);
    }
    if (!any)
        return 0;
    box.width = static_cast<int16_t>(xmax - xmin);
    box.height = static_cast<int16_t>(ymax - ymin);
    box.xOffset = static_cast<int16_t>(xmin);
    box.yOffset = static_cast<int16_t>(ymin);
    return xmax - xmin;
}
