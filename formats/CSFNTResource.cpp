/*
 * Builds one sfnt font out of several bitmap fonts: each bitmap font supplies the pictures of one
 * pixel size, and simple drawn shapes supply the outlines. The calls go in a fixed order: ReadFont
 * or CreateFont, then PrepareBitmapTables, AddStrike for each bitmap font, BuildFont and
 * WriteFont. BuildFont groups the glyphs of all strikes into slots by character value or name,
 * gives each slot one glyph id, and derives the width, metric and naming tables from the result.
 * The slots, the width rows and the id counter are members shared by the helper methods, so those
 * work only inside that sequence. A failure while preparing or building ends up in mError, and
 * WriteFont then returns no bytes.
 */
#include "formats/CSFNTResource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/StatusViewer.h"
#include "formats/CTTReader.h"
#include "sfnt/DeviceTables.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/ebdtTABLE.h"
#include "sfnt/eblcTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

namespace
{
constexpr int32_t kStrProcessingGlyphs = 50394;
constexpr int32_t kStrMakingOutlines = 50419;

// Shared by the whole process. The constructor of CSFNTResource copies it, so a change through
// SetTTExportOptions reaches objects made later and leaves existing ones as they are.
STTExportOptions gOptions;

// Both helpers throw a plain int32_t, not a std::exception. PrepareBitmapTables and BuildFont
// catch everything and turn it into mError = -1, but AddStrike has no handler of its own, so its
// caller sees the throw.
[[noreturn]] void ThrowNil() { throw static_cast<int32_t>(FourCC("nilP")); }
[[noreturn]] void ThrowAsrt() { throw static_cast<int32_t>(FourCC("asrt")); }

int32_t R(double x) { return RoundHalfDownToInt(x); }

// Saturates instead of wrapping, so an ascent of 200 is stored as 127 and not as -56.
int8_t Clamp8(int32_t v) { return static_cast<int8_t>(std::clamp(v, -128, 127)); }
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Returns the table already stored under the id when it has type T, and otherwise makes a new one
// and hands it to the font. Callers can therefore use it both to create a table and to fetch one
// that was read, and must expect old contents in the result. The tag is used just for the generic
// TTF_TABLE.
template <class T> T* CreateTable(TTF& font, int id, uint32_t tag = 0)
{
    if (auto* t = dynamic_cast<T*>(font.GetTableById(id)))
        return t;
    T* t = nullptr;
    if constexpr (std::is_same_v<T, TTF_TABLE>)
        t = new T(tag, &font, 0, 0, 0);
    else
        t = new T(&font, 0, 0, 0);
    font.AddTable(id, t);
    t->SetModified();
    return t;
}

// The standard name of a value (uni0041, u1F600 beyond U+FFFF).
std::string StandardName(uint32_t value)
{
    // The name table wins when there is one; the formatted name is the fallback. Sixteen bytes
    // hold the longest result, since a 32-bit value has at most eight hex digits.
    if (const CNameTable* table = CNameTable::Global())
        return table->GetGlyphName(value);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, value < 0x10000 ? "uni%.4X" : "u%.5X", value);
    return buffer;
}

// Drops blanks, control characters and DEL, so "My Font" becomes "MyFont". The cast to unsigned
// keeps bytes above 127, which would compare as negative where char is signed.
std::string StripNameChars(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) > 32 && c != 127)
            out += c;
    return out;
}
} // namespace

void SetTTExportOptions(const STTExportOptions& options) { gOptions = options; }
const STTExportOptions& GetTTExportOptions() { return gOptions; }

CSFNTResource::CSFNTResource() : mOptions(gOptions) {}
CSFNTResource::~CSFNTResource() = default;

// Translates the shape option into the flag that PrepareBitmapTables adds to mMode and that
// BuildPlaceholders draws from: 0x20 gives a small dot, 0x10 a hollow box, and 0 a contour without
// area.
int32_t CSFNTResource::ShapeCode() const
{
    switch (mOptions.shape)
    {
    case 2: return 0x20;
    case 3: return 0x10;
    default: return 0;
    }
}

// A stored value of 0 counts as missing, so the search goes on from 'head' to 'bhed' and then to
// 2048. Callers can scale by the result without testing it.
uint16_t CSFNTResource::UnitsPerEm() const
{
    if (headTABLE* h = mFont->GetHead(); h && h->unitsPerEm)
        return h->unitsPerEm;
    if (bhedTABLE* b = mFont->GetBhed(); b && b->unitsPerEm)
        return b->unitsPerEm;
    return 2048;
}

// Copies the bytes into a member before the reader is built over them, so the caller's buffer is
// not needed afterwards. mFont gets a bare pointer to mInput, which therefore has to live as long
// as the font may still read from it.
int32_t CSFNTResource::ReadFont(const uint8_t* bytes, size_t size)
{
    mInputBytes.assign(bytes, bytes + size);
    mInput = std::make_unique<TTF_FILE_RAM>(static_cast<const void*>(mInputBytes.data()),
                                            static_cast<int64_t>(mInputBytes.size()));
    mFont = std::make_unique<TTF>(0);
    if (!mInput->IsOk() || mInputBytes.empty())
        return mError = kTTErrShortRead;
    mFont->SetInput(mInput.get());
    mFont->ReadFont();
    // A range error is tolerated and the font is used as far as it was read. A font without a
    // single table is refused below even when the reader reported nothing.
    mError = mFont->GetError() == kTTErrRange ? 0 : mFont->GetError();
    if (!mError && mFont->GetChildCount() == 0)
        mError = kTTErrShortRead;
    return mError;
}

bool CSFNTResource::ReadFontInfo(SFontNamingInfo& naming, CStyleInfo& style) const
{
    if (!mFont || mFont->GetChildCount() == 0)
        return false;
    // Takes the larger of the two counts, so a table that is absent or reports too few glyphs does
    // not hide the others.
    const uint32_t count = std::max<uint32_t>(mFont->GetMaxpGlyphCount(), mFont->GetGlyphCount());
    TTReadNamingAndStyle(*mFont, count, mOpenTypeForm, true, naming, style);
    return true;
}

// Starts from an empty font. There are no glyphs to append to and no glyph order to follow, so
// both options are switched off in this object's copy, which also guarantees that
// PrepareBitmapTables builds the character maps.
int32_t CSFNTResource::CreateFont()
{
    mFont = std::make_unique<TTF>(0);
    mError = mFont->GetError();
    mOptions.appendToExisting = false;
    mOptions.exportByGlyphOrder = false;
    // BuildPost fills in the italic angle, the underline and the pitch just when the font has no
    // 'post' table, so a default one left here would keep its own values.
    mFont->RemoveTable(kTTIdpost);
    return mError;
}

// Resets what an earlier export left in the object and creates the bitmap data and location
// tables. It needs mFont from ReadFont or CreateFont and must run before AddStrike, which looks up
// the data table made here.
void CSFNTResource::PrepareBitmapTables(uint32_t mode, const SFontNamingInfo& naming)
{
    mMode = mode | static_cast<uint32_t>(ShapeCode());
    mOpenTypeForm = true;
    mNames.clear();
    mStrikes.clear();
    mCodes.clear();
    mAverageWidths.clear();
    mPresentWide.clear();
    mWideMap.clear();
    // -1 means that no strike has decided the pitch yet; FixedPitch then falls back to the style.
    mFixedPitch = -1;
    try
    {
        CreateTable<ebdtTABLE>(*mFont, kTTIdEBDT);
        CreateTable<eblcTABLE>(*mFont, kTTIdEBLC);
        // When glyphs are exported by their order no maps are built and both pointers stay null,
        // which SetMapEntry and BuildWideMap test for.
        mUnicode = mMac = nullptr;
        if (!mOptions.exportByGlyphOrder)
            BuildCharacterMaps(naming);
    }
    catch (...)
    {
        mError = -1;
    }
}

// Prepares the Unicode and Mac subtables that SetMapEntry later fills. For an existing font the
// old mappings are first saved in mPresentMap and mPresentWide, because BuildFont needs them to
// give pictures to glyphs that already exist.
void CSFNTResource::BuildCharacterMaps(const SFontNamingInfo& naming)
{
    cmapTABLE* cmap = mFont->GetCmap();
    if (!cmap || !naming.codePage)
        ThrowNil();
    // Indexed by character value; 0 means that no existing glyph holds the value, so a mapping to
    // glyph 0 cannot be told from none.
    mPresentMap.assign(0x10000, 0);
    if (mMode & kModeKeep)
    {
        const uint32_t count = std::max<uint32_t>(mFont->GetGlyphCount(), mFont->GetMaxpGlyphCount());
        int32_t codePage = -1;
        auto lists = TTBuildUnicodeLists(*mFont, count, codePage);
        // glyph 0 keeps its first value only; the others every value
        for (uint32_t g = 0; g < count; ++g)
            for (uint16_t u : lists[g])
                if (!mPresentMap[u])
                    mPresentMap[u] = static_cast<int32_t>(g);
        for (const auto& [value, glyph] : TTWideMappings(*mFont))
            if (glyph < count)
                mPresentWide.emplace(value, glyph);
        // Must come after both lists were read, since it discards the subtables they were read
        // from. The saved mappings are written back below, and the wide ones through BuildWideMap.
        cmap->Clear();
        cmap->SetState(kTTStateEdited);
    }
    // Windows platform, with encoding 0 for symbol fonts and 1 for Unicode, in format 4, which
    // covers values up to U+FFFF.
    mUnicode = cmap->GetOrCreateSubtable(3, naming.IsSymbolCharset() ? 0 : 1, 4);
    if (!mUnicode)
        ThrowNil();
    for (uint32_t u = 0; u < 0x10000; ++u)
        if (mPresentMap[u])
            mUnicode->GetGlyphRef(u) = static_cast<uint16_t>(mPresentMap[u]);
    mMac = cmap->GetOrCreateSubtable(1, 0, 0);
    if (!mMac)
        ThrowNil();
    // 0xFFFF marks a byte code that has no Unicode value. The loop below replaces it where the
    // code page knows one, and later readers of mMacTable test for it.
    std::fill(std::begin(mMacTable), std::end(mMacTable), 0xFFFF);
    const uint32_t n = std::min<uint32_t>(256, static_cast<uint32_t>(std::max<size_t>(mMac->map.size(), 256)));
    for (uint32_t c = 0; c < n; ++c)
    {
        mMacTable[c] = naming.codePage->CodeToUnicode(static_cast<int32_t>(c));
        if (mMacTable[c] != 0xFFFF)
            mMac->GetGlyphRef(c) = mUnicode->GetGlyph(mMacTable[c]);
    }
}

// Registers one bitmap font and makes sure that a strike for its pixel size and depth exists. The
// font is kept as a pointer, so it must stay alive until BuildFont has returned. mStrikes, mCodes
// and mAverageWidths grow together and share one index.
void CSFNTResource::AddStrike(CBmpFont* font)
{
    if (!font)
        ThrowNil();
    mStrikes.push_back(font);
    mCodes.emplace_back(*font);
    // The advances themselves, not a stored average that an edit may have
    // left behind: one advance for all glyphs makes the strike fixed pitch.
    int32_t common = -1;
    bool same = true;
    for (int32_t i = 0; i < font->GetGlyphCount() && same; ++i)
        if (const CGlyph* g = font->GetGlyph(i))
        {
            if (common < 0)
                common = g->GetAdvance();
            same = g->GetAdvance() == common;
        }
    // A font without glyphs leaves common at -1 and does not count as fixed pitch.
    same = same && common >= 0;
    // One strike with differing advances sets this to 0, and later strikes cannot raise it again.
    // Strikes of 7 and 9 pixels still give 1, because each is compared with itself.
    mFixedPitch = (mFixedPitch != 0 && same) ? 1 : 0;
    const int32_t computed = font->ComputeAverageWidth();
    // Stored in tenths of a pixel: a common advance of 8 becomes 80. The font's stored average is
    // the last resort, used when the computed one is 0.
    mAverageWidths.push_back(same ? common * 10 : computed != 0 ? computed : font->GetAverageWidth());
    auto* data = dynamic_cast<ebdtTABLE*>(mFont->GetTableById(kTTIdEBDT));
    if (!data)
        ThrowNil();
    const int32_t ppem = font->GetDimensions().GetPixelSize(false);
    const uint16_t depth = font->GetDepth() ? font->GetDepth() : 1;
    // The strike keeps its size in a byte, and the other depths have no bitmap format. The check
    // also lets BuildFont rely on sizes from 1 to 255.
    if (ppem <= 0 || ppem > 255 || (depth != 1 && depth != 2 && depth != 4 && depth != 8))
        ThrowAsrt();
    if (!data->FindStrike(static_cast<uint8_t>(ppem), static_cast<uint8_t>(depth)))
    {
        auto* strike = new TTBitmapTable;
        strike->ppem = static_cast<uint8_t>(ppem);
        strike->bitDepth = static_cast<uint8_t>(depth);
        data->AddChild(strike);
        // BuildEBSC compares a strike just with its neighbour to skip a repeated size, so strikes
        // of one size have to stand next to each other.
        data->SortStrikes();
    }
}

// Stores the picture of one glyph in the strike of the given font and notes its advance in the
// width row of that size. BuildFont must have set mMinPpem and sized mWidths and mPresent first. A
// null glyph gives an empty image that has blankAdvance as its width.
void CSFNTResource::AddImage(int32_t fontIndex, const CGlyph* glyph, uint16_t id, int32_t blankAdvance)
{
    CBmpFont* font = mStrikes[static_cast<size_t>(fontIndex)];
    const int32_t ppem = font->GetDimensions().GetPixelSize(false);
    const uint16_t depth = font->GetDepth() ? font->GetDepth() : 1;
    auto* data = dynamic_cast<ebdtTABLE*>(mFont->GetTableById(kTTIdEBDT));
    TTBitmapTable* strike = data ? data->FindStrike(static_cast<uint8_t>(ppem), static_cast<uint8_t>(depth)) : nullptr;
    if (!strike)
        ThrowAsrt();
    auto img = std::make_unique<TTBitglyphTable>();
    img->glyphID = id;
    img->depthCode = strike->DepthCode();
    int32_t advance = blankAdvance;
    if (glyph)
    {
        // the glyph records of the data table hold bytes
        if (glyph->GetWidth() > 255 || glyph->GetHeight() > 255 || glyph->GetAdvance() < 0 ||
            glyph->GetAdvance() > 255 || glyph->GetXOffset() < -128 || glyph->GetXOffset() > 127 ||
            glyph->GetTop() < -128 || glyph->GetTop() > 127)
            ThrowAsrt();
        img->width = glyph->GetWidth();
        img->height = glyph->GetHeight();
        img->bearingX = glyph->GetXOffset();
        img->bottom = glyph->GetYOffset();
        advance = glyph->GetAdvance();
        img->rowBytes = TTBitglyphTable::RowBytes(img->width, img->depthCode);
        // A glyph without ink, such as a space, still gets a record with its advance but no bitmap
        // bytes.
        if (img->width && img->height)
        {
            img->bitmap.assign(static_cast<size_t>(img->rowBytes) * img->height, 0);
            glyph->CopyBitsTo(img->bitmap.data(), img->rowBytes);
        }
    }
    // For a real glyph the range was checked above, so the clamp matters just for blankAdvance.
    img->advance = static_cast<uint16_t>(std::clamp(advance, 0, 255));
    strike->AddChild(img.release());
    // Rows start at the smallest size: with strikes from 12 to 16, size 14 is row 2. A stored 0
    // also means "no width known", and FillWidths replaces it from another size.
    auto& record = mWidths[static_cast<size_t>(ppem - mMinPpem)];
    if (id < record.size())
        record[id] = static_cast<uint8_t>(std::clamp(advance, 0, 255));
    if (id < mPresent.size())
        mPresent[id] = true;
}

// Decides which of two glyphs of font f keeps a character value and returns its glyph index. With
// no holder yet, or with a value beyond the 16 bits that ValueToCode takes, the candidate gets it.
int32_t CSFNTResource::Holder(size_t f, uint32_t value, int32_t held, int32_t candidate) const
{
    if (held < 0 || value > 0xFFFF)
        return candidate;
    // Two codes of one set can give one value (Big5): the value goes to the
    // glyph of the code the set gives back for it; the other glyph is kept
    // among the unencoded ones.
    const CXFontCodes& codes = mCodes[f];
    // Example: if glyph 5 holds the value and has the code returned here while candidate 9 has
    // another code, 5 stays. When both or neither have that code, the later glyph wins.
    const int64_t own = codes.ValueToCode(static_cast<uint16_t>(value));
    if (own >= 0)
    {
        const CBmpFont* font = mStrikes[f];
        const bool heldOwn = codes.CodeOf(*font->GetGlyph(held)) == own;
        const bool candidateOwn = codes.CodeOf(*font->GetGlyph(candidate)) == own;
        if (heldOwn != candidateOwn)
            return heldOwn ? held : candidate;
    }
    return candidate;
}

// Sorts the glyphs of all strikes into slots, where a slot is one future glyph with an entry for
// each font, -1 where the font lacks it. Characters get a slot by value, so the same letter in
// three sizes ends up under one glyph id. Glyphs without a value go to mExtraSlots.
void CSFNTResource::CollectSlots(uint16_t defaultChar)
{
    mUnicodeSlots.clear();
    mUnicodeSlots.resize(0x10000);
    mExtraSlots.clear();
    mWideSlots.clear();
    const size_t nf = mStrikes.size();
    mNotdef.assign(nf, -1);
    // Finds or makes the slot of a value. Values up to U+FFFF index a vector of fixed size; larger
    // ones live in a map, where an empty glyph list reveals a slot that was just created.
    auto slotOf = [&](uint32_t u) -> SSlot& {
        if (u > 0xFFFF)
        {
            SSlot& wide = mWideSlots[u];
            if (wide.glyphs.empty())
            {
                wide.unicode = static_cast<int32_t>(u);
                wide.glyphs.assign(nf, -1);
            }
            return wide;
        }
        auto& slot = mUnicodeSlots[u];
        if (!slot)
        {
            slot = std::make_unique<SSlot>();
            slot->unicode = static_cast<int32_t>(u);
            slot->glyphs.assign(nf, -1);
        }
        return *slot;
    };
    std::vector<std::vector<int32_t>> unencoded(nf);
    for (size_t f = 0; f < nf; ++f)
    {
        const CBmpFont* font = mStrikes[f];
        const int32_t count = font->GetGlyphCount();
        for (int32_t j = 0; j < count; ++j)
        {
            const CGlyph* g = font->GetGlyph(j);
            if (!g)
                continue;
            // The font's own missing-glyph picture becomes glyph 0.
            if (mNotdef[f] < 0 && g->GetRawName() && std::strcmp(g->GetRawName(), ".notdef") == 0)
                mNotdef[f] = j;
            const SUnicodeList& list = g->GetUnicodes();
            // A glyph may carry several values and is then entered in the slot of each. Holder
            // settles the case where another glyph of the same font already sits there.
            for (int32_t k = 0; k < list.GetCount(); ++k)
            {
                SSlot& slot = slotOf(list.GetAt(k));
                slot.glyphs[f] = Holder(f, static_cast<uint32_t>(slot.unicode), slot.glyphs[f], j);
            }
            // A value beyond U+FFFF can also come from the glyph's code in the font's character
            // set. Here a later glyph simply replaces an earlier one.
            const uint32_t wide = mCodes[f].WideValueOf(*g);
            if (wide != CXFontCodes::kNone)
            {
                SSlot& slot = slotOf(wide);
                slot.glyphs[f] = j;
            }
        }
        // In an existing font glyph 0 takes the default character's glyph
        // when the font has one.
        if ((mMode & kModeKeep) && mUnicodeSlots[defaultChar] && mUnicodeSlots[defaultChar]->glyphs[f] >= 0)
            mNotdef[f] = -1;
        // Every glyph that holds no value (and is not the .notdef) is kept
        // as an unencoded one.
        std::vector<bool> held(static_cast<size_t>(count), false);
        // The marks are taken from the finished slots and not set during the loop above, because a
        // glyph that held a value for a while may have been displaced by a later one. It then
        // shows up here as unheld and is kept as an unencoded glyph.
        if (mNotdef[f] >= 0)
            held[static_cast<size_t>(mNotdef[f])] = true;
        for (const auto& slot : mUnicodeSlots)
            if (slot && slot->glyphs[f] >= 0)
                held[static_cast<size_t>(slot->glyphs[f])] = true;
        for (const auto& [value, slot] : mWideSlots)
            if (slot.glyphs[f] >= 0)
                held[static_cast<size_t>(slot.glyphs[f])] = true;
        for (int32_t j = 0; j < count; ++j)
            if (!held[static_cast<size_t>(j)] && font->GetGlyph(j))
                unencoded[f].push_back(j);
    }
    // named unencoded glyphs share a slot by name; the rest go to numbered slots
    std::map<std::string, size_t> named;
    for (size_t f = 0; f < nf; ++f)
        for (int32_t j : unencoded[f])
            if (const char* n = mStrikes[f]->GetGlyph(j)->GetRawName(); n && *n)
                named.emplace(n, 0);
    // The map is sorted, so the slots of named glyphs come in name order, whatever order the fonts
    // list them in.
    size_t k = 0;
    for (auto& [name, index] : named)
        index = k++;
    mExtraSlots.assign(named.size(), SSlot{-1, std::vector<int32_t>(nf, -1)});
    std::vector<SSlot> unnamed;
    for (size_t f = 0; f < nf; ++f)
    {
        // Counts the numbered slots this font has used. The first unnamed glyph of every font
        // shares the first such slot, the second the second, and so on. With 3 unnamed glyphs in
        // one font and 2 in another there are three slots, the last with -1 for the second font.
        size_t next = 0;
        for (int32_t j : unencoded[f])
        {
            const char* n = mStrikes[f]->GetGlyph(j)->GetRawName();
            if (n && *n)
            {
                SSlot& s = mExtraSlots[named[n]];
                // A name occurring twice in one font can fill the named slot once; the second
                // glyph falls through to the numbered slots, so none is lost.
                if (s.glyphs[f] < 0)
                {
                    s.glyphs[f] = j;
                    continue;
                }
            }
            if (next == unnamed.size())
                unnamed.push_back(SSlot{-1, std::vector<int32_t>(nf, -1)});
            unnamed[next++].glyphs[f] = j;
        }
    }
    for (auto& s : unnamed)
        mExtraSlots.push_back(std::move(s));
}

// Points a character value at a glyph id and removes the slot of that value, which is how the
// loops in BuildFont avoid giving a value two glyphs. A reference to that slot is dead after the
// call.
void CSFNTResource::SetMapEntry(uint32_t unicode, uint16_t id)
{
    // Wide values are collected here and written by BuildWideMap, since neither of the two
    // subtables below can hold them.
    if (unicode > 0xFFFF)
    {
        mWideMap[unicode] = id;
        mWideSlots.erase(unicode);
        return;
    }
    if (mUnicode)
        mUnicode->GetGlyphRef(unicode) = id;
    if (unicode != 0xFFFF && !mUnicodeSlots.empty())
        mUnicodeSlots[unicode].reset();
    // The byte-coded Mac subtable can store ids below 256 and no others. All codes are searched
    // because several may translate to the same value.
    if (mMac && id < 256 && mMac->map.size() <= 256)
        for (uint32_t c = 0; c < 256; ++c)
            if (mMacTable[c] == unicode)
                mMac->GetGlyphRef(c) = id;
}

// Gives the slot the next free id and stores its pictures for every font that has the glyph. The
// name comes from the first such font, even when it is empty there, and the names of the others
// are not consulted.
uint16_t CSFNTResource::AssignSlot(SSlot& slot)
{
    const uint16_t id = mNextId++;
    std::string name;
    bool named = false;
    for (size_t f = 0; f < slot.glyphs.size(); ++f)
        if (slot.glyphs[f] >= 0)
        {
            const CGlyph* g = mStrikes[f]->GetGlyph(slot.glyphs[f]);
            if (!named)
            {
                const char* n = g->GetRawName();
                name = n ? n : "";
                named = true;
            }
            AddImage(static_cast<int32_t>(f), g, id, 0);
        }
    // Only glyph 0 is the .notdef.
    if (name == ".notdef")
        name.clear();
    if (mNames.size() <= id)
        mNames.resize(static_cast<size_t>(id) + 1);
    mNames[id] = name;
    if (slot.unicode >= 0)
    {
        if (mValueOfId.size() <= id)
            mValueOfId.resize(static_cast<size_t>(id) + 1, kNoValue);
        mValueOfId[id] = static_cast<uint32_t>(slot.unicode);
        // Must stay the last use of the slot: the call destroys it when it is the one held in
        // mUnicodeSlots.
        SetMapEntry(static_cast<uint32_t>(slot.unicode), id);
    }
    return id;
}

void CSFNTResource::NameUnnamedGlyphs()
{
    // In a 'post' that names glyphs an empty name reads as ".notdef": a glyph
    // without a name of its own takes the standard name of its value, or
    // one made of its id.
    bool any = false;
    for (const std::string& n : mNames)
        any = any || !n.empty();
    if (!any)
        return;
    // Glyph 0 is left out because its name is set elsewhere. An unnamed id 12 without a value
    // becomes "glyph12"; with the value U+0041 it gets that value's standard name.
    for (size_t id = 1; id < mNames.size(); ++id)
    {
        if (!mNames[id].empty())
            continue;
        const uint32_t value = id < mValueOfId.size() ? mValueOfId[id] : kNoValue;
        if (value != kNoValue)
            mNames[id] = StandardName(value);
        else
            mNames[id] = "glyph" + std::to_string(id);
    }
}

// Writes the 32-bit subtable from the finished Unicode map and mWideMap. It has to run after all
// ids are assigned, as later changes to either would not reach it.
void CSFNTResource::BuildWideMap()
{
    // The values beyond U+FFFF need a subtable of 32-bit codes, which then
    // holds every value of the Unicode subtable as well.
    if (mWideMap.empty() || !mUnicode)
        return;
    cmapTABLE* cmap = mFont->GetCmap();
    if (!cmap)
        ThrowNil();
    TTcmapSubtable* full = cmap->GetOrCreateSubtable(3, 10, 12);
    if (!full)
        ThrowNil();
    full->groups.clear();
    auto add = [&](uint32_t code, uint32_t glyph) {
        if (!full->groups.empty())
        {
            TTcmapGroup& last = full->groups.back();
            // Extends the last group when both code and glyph go on without a gap. Codes 0x41 to
            // 0x43 with glyphs 5 to 7 make one group starting at glyph 5, while 0x44 with glyph 20
            // starts a new one.
            if (last.endCharCode + 1 == code && last.startGlyphID + (code - last.startCharCode) == glyph)
            {
                last.endCharCode = code;
                return;
            }
        }
        full->groups.push_back(TTcmapGroup{code, code, glyph});
    };
    // Groups must be in ascending order of codes, so the values up to U+FFFF are added before the
    // wide ones.
    const uint32_t n = std::min<uint32_t>(0x10000, static_cast<uint32_t>(mUnicode->map.size()));
    for (uint32_t u = 0; u < n; ++u)
        if (const uint16_t g = mUnicode->map[u])
            add(u, g);
    for (const auto& [u, g] : mWideMap)
        add(u, g);
    full->entryCount = static_cast<uint32_t>(full->groups.size());
    cmap->SetState(kTTStateEdited);
}

// Does the whole export: collects slots, fixes the glyph count, assigns ids while storing
// pictures, and then derives the remaining tables. The count is computed before any id is given
// out because the width rows are sized by it. Every exception ends as mError = -1.
void CSFNTResource::BuildFont(const SFontNamingInfo& naming, const CStyleInfo& style, StatusViewer* viewer)
{
    try
    {
        if (mStrikes.empty() || !mFont)
            ThrowAsrt();
        const bool keep = (mMode & kModeKeep) != 0;
        const bool byOrder = mOptions.exportByGlyphOrder;
        // Glyphs that were in the font already keep their ids and outlines; new ids start at this
        // number.
        const uint32_t existing = keep && mFont->GetGlyf() ? static_cast<uint32_t>(mFont->GetGlyphCount()) : 0;
        // Appending means that pictures go just to glyphs the font already has. The count then
        // stays at existing, and characters it does not map get no glyph.
        const bool append = mOptions.appendToExisting && existing > 0;
        mNames.clear();
        const uint16_t d = naming.DEFAULT_CHAR;
        if (!byOrder)
            CollectSlots(d);

        // the glyph count
        uint32_t total = 0;
        // In glyph order the index in the bitmap font is the id, so the longest font decides the
        // count. When appending, glyphs past the existing ones are dropped.
        if (byOrder)
        {
            for (CBmpFont* f : mStrikes)
                total = std::max<uint32_t>(total, static_cast<uint32_t>(f->GetGlyphCount()));
            total = append ? existing : std::max(total, existing);
        }
        else if (!keep)
        {
            // For a new font, 95 slots by value, none beyond U+FFFF and 3 extra ones give 99
            // glyphs with ids 0 to 98, the added one being glyph 0.
            uint32_t used = 0;
            for (auto& s : mUnicodeSlots)
                used += s ? 1 : 0;
            // A .notdef of its own: the default character keeps its code.
            total = used + static_cast<uint32_t>(mWideSlots.size() + mExtraSlots.size()) + 1;
        }
        else
        {
            total = existing;
            if (!append)
            {
                // Counts just the values no existing glyph holds. The default character is skipped
                // because glyph 0 takes it over. The conditions must match those of the assignment
                // further down, or the check of mNextId fails.
                for (uint32_t u = 0; u < 0x10000; ++u)
                    if (mUnicodeSlots[u] && !mPresentMap[u] && u != d)
                        ++total;
                for (const auto& [u, slot] : mWideSlots)
                    if (!mPresentWide.count(u))
                        ++total;
                total += static_cast<uint32_t>(mExtraSlots.size());
            }
        }
        // Glyph counts are stored in 16 bits.
        if (total == 0 || total > 0xFFFF)
            ThrowAsrt();
        if (viewer)
            viewer->Restart(0, static_cast<int32_t>(total), kStrProcessingGlyphs);

        // width tables
        mMinPpem = 255;
        mMaxPpem = 0;
        for (CBmpFont* f : mStrikes)
        {
            mMinPpem = std::min<int32_t>(mMinPpem, f->GetDimensions().GetPixelSize(false));
            mMaxPpem = std::max<int32_t>(mMaxPpem, f->GetDimensions().GetPixelSize(false));
        }
        // One row for every size between the smallest and the largest strike, with or without a
        // strike: sizes 12 and 16 give five rows.
        const size_t span = static_cast<size_t>(mMaxPpem - mMinPpem + 1);
        mWidths.assign(span, std::vector<uint8_t>(total, 0));
        mMaxWidths.assign(span, 0);
        mStrikeOfPpem.assign(span, 0);
        // Entries are strike indexes plus one, so that 0 can mean "no strike at this size". Going
        // backwards lets the first of several fonts of the same size win.
        for (size_t i = mStrikes.size(); i-- > 0;)
        {
            const int32_t p = mStrikes[i]->GetDimensions().GetPixelSize(false) - mMinPpem;
            mStrikeOfPpem[static_cast<size_t>(p)] = static_cast<int32_t>(i) + 1;
            mMaxWidths[static_cast<size_t>(p)] =
                static_cast<uint8_t>(std::clamp(mStrikes[i]->GetMaxAdvance(true), 0, 255));
        }
        mPresent.assign(total, false);
        mValueOfId.assign(total, kNoValue);
        mNextId = 0;
        // The old character map was cleared in BuildCharacterMaps, so the existing wide mappings
        // are put back here for BuildWideMap.
        if (keep)
            for (const auto& [u, g] : mPresentWide)
                mWideMap[u] = static_cast<uint16_t>(g);

        // glyph ids
        if (byOrder)
        {
            for (size_t f = 0; f < mStrikes.size(); ++f)
            {
                const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(mStrikes[f]->GetGlyphCount()), total);
                for (uint32_t j = 0; j < n; ++j)
                    AddImage(static_cast<int32_t>(f), mStrikes[f]->GetGlyph(static_cast<int32_t>(j)),
                             static_cast<uint16_t>(j), 0);
            }
            mNextId = static_cast<uint16_t>(total);
        }
        else
        {
            // glyph 0: in an existing font every font's default glyph; else
            // the font's own .notdef, or a blank one; in a new font the
            // default character keeps a glyph and a code of its own
            SSlot* def = keep ? mUnicodeSlots[d].get() : nullptr;
            for (size_t f = 0; f < mStrikes.size(); ++f)
            {
                // The order of choice is the glyph of the default character, then the font's own
                // .notdef, then a blank image as wide as the average, which is held in tenths.
                const int32_t j = def && def->glyphs[f] >= 0 ? def->glyphs[f] : mNotdef[f];
                AddImage(static_cast<int32_t>(f), j >= 0 ? mStrikes[f]->GetGlyph(j) : nullptr, 0,
                         mAverageWidths[f] / 10);
            }
            mNames.assign(1, ".notdef");
            mNextId = 1;
            // This frees the slot of the default character that def points to, so it must follow
            // the loop above and def must not be used any more.
            if (keep)
                SetMapEntry(d, 0);
            if (keep)
            {
                // Turns the saved mappings around, from value-to-glyph into a list of values for
                // each existing glyph.
                std::vector<std::vector<uint32_t>> valuesOf(existing);
                for (uint32_t u = 0; u < 0x10000; ++u)
                    if (mPresentMap[u] > 0 && static_cast<uint32_t>(mPresentMap[u]) < existing)
                        valuesOf[static_cast<size_t>(mPresentMap[u])].push_back(u);
                for (const auto& [u, g] : mPresentWide)
                    if (g > 0 && g < existing)
                        valuesOf[g].push_back(u);
                // Puts pictures into existing glyphs. For a glyph that holds U+0020 and U+00A0,
                // the first value with a slot supplies the images, and the slots of both are
                // removed. Otherwise the second value would get a new glyph further down.
                for (uint32_t g = 1; g < existing; ++g)
                {
                    bool done = false;
                    for (uint32_t u : valuesOf[g])
                    {
                        auto wide = mWideSlots.find(u);
                        SSlot* slot = u <= 0xFFFF ? mUnicodeSlots[u].get()
                                                  : wide != mWideSlots.end() ? &wide->second : nullptr;
                        if (!done && slot)
                        {
                            for (size_t f = 0; f < mStrikes.size(); ++f)
                                if (slot->glyphs[f] >= 0)
                                    AddImage(static_cast<int32_t>(f), mStrikes[f]->GetGlyph(slot->glyphs[f]),
                                             static_cast<uint16_t>(g), 0);
                            done = true;
                        }
                        if (u <= 0xFFFF)
                            mUnicodeSlots[u].reset();
                        else if (wide != mWideSlots.end())
                            mWideSlots.erase(wide);
                    }
                    if (viewer)
                        viewer->Step();
                }
                // Reads the names of the existing glyphs before BuildPost empties the name list.
                mNames.resize(existing);
                for (uint32_t g = 0; g < existing; ++g)
                    if (TTGLYPH* tg = mFont->GetGlyph(static_cast<int32_t>(g)))
                        mNames[g] = tg->GetName();
                mNextId = static_cast<uint16_t>(existing);
            }
            if (!append)
            {
                mNames.resize(mNextId);
                // The characters of the code page come first, so that in a new font they get low
                // ids, which the byte-coded Mac subtable can hold. Each assignment removes its
                // slot, so the following loop meets just the remaining values, in ascending order.
                for (uint32_t c = 0; c < 256; ++c)
                    if (mMacTable[c] != 0xFFFF && mUnicodeSlots[mMacTable[c]])
                        AssignSlot(*mUnicodeSlots[mMacTable[c]]);
                for (uint32_t u = 0; u < 0x10000; ++u)
                    if (mUnicodeSlots[u])
                        AssignSlot(*mUnicodeSlots[u]);
                // The slot is moved out before use because AssignSlot erases its map entry through
                // SetMapEntry. One entry disappears in each round either way, which ends the loop.
                while (!mWideSlots.empty())
                {
                    SSlot wide = std::move(mWideSlots.begin()->second);
                    if (mPresentWide.count(static_cast<uint32_t>(wide.unicode)))
                        mWideSlots.erase(mWideSlots.begin()); // an existing glyph holds it
                    else
                        AssignSlot(wide);
                }
                for (SSlot& s : mExtraSlots)
                    AssignSlot(s);
            }
            NameUnnamedGlyphs();
            BuildWideMap();
        }
        // All tables below are sized by total. If the count made in advance and the ids given out
        // disagree, some glyph would lack a width or an outline, so the export stops here.
        if (mNextId != total)
            ThrowAsrt();

        // The order of these steps matters. The widths must be complete before BuildPlaceholders
        // takes the advances from them, and BuildPost clears the old names and picks the version
        // before glyphs with names are added.
        FillWidths(FixedPitch(style), total);
        CreateTable<maxpTABLE>(*mFont, kTTIdmaxp)->numGlyphs = static_cast<uint16_t>(total);
        BuildGasp();
        // The largest strike has the finest pixel grid, so line heights and the underline are
        // scaled from it. Of equal sizes the first one is taken.
        const CBmpFont* reference = mStrikes.front();
        for (CBmpFont* f : mStrikes)
            if (f->GetDimensions().GetPixelSize(false) > reference->GetDimensions().GetPixelSize(false))
                reference = f;
        BuildPost(style, *reference);
        BuildPlaceholders(existing, total, *reference);
        StoreWidths(total);
        if (!byOrder)
            UpdateMetrics(*reference);
        auto* data = dynamic_cast<ebdtTABLE*>(mFont->GetTableById(kTTIdEBDT));
        // Images were added in the order of assignment, and by font within that, so they are
        // sorted once all are in.
        for (int32_t s = 0; s < data->GetChildCount(); ++s)
        {
            data->GetStrike(s)->SortGlyphs();
            data->GetStrike(s)->TrimEmptySlots();
        }
        data->SetState(kTTStateEdited);
        // Has to precede BuildEBSC, which copies the line metrics of the strikes into its own
        // records.
        SetLineMetrics();
        BuildEBSC();
        mFont->GetMaxp()->UpdateLimits();
        if (mFont->GetHhea())
            mFont->GetHhea()->UpdateMetrics();
        WriteNamesAndStyle(naming, style);
    }
    catch (...)
    {
        mError = -1;
    }
    // Done on success and failure alike; slots hold glyph indexes that have a meaning just during
    // this call.
    mUnicodeSlots.clear();
    mExtraSlots.clear();
    mWideSlots.clear();
}

// The advances found by AddStrike decide; the style is asked when no strike was added.
bool CSFNTResource::FixedPitch(const CStyleInfo& style) const
{
    return mFixedPitch < 0 ? style.IsFixedPitch() : mFixedPitch == 1;
}

// Completes the width rows: first the gaps at sizes with a strike, then the sizes between two
// strikes. Afterwards each size from the smallest to the largest strike has a row for 'hdmx'.
void CSFNTResource::FillWidths(bool fixedPitch, uint32_t count)
{
    CreateTable<ltshTABLE>(*mFont, kTTIdLTSH);
    auto W = [&](int32_t p) -> std::vector<uint8_t>& { return mWidths[static_cast<size_t>(p - mMinPpem)]; };
    // the scaled width of a glyph at ppem p from the nearest record that has one
    auto scaled = [&](uint32_t g, int32_t p) -> uint8_t {
        // Looks at the same and larger sizes first. A width of 10 at size 20 gives 10 * 10 / 20 =
        // 5 at size 10. The result cannot exceed a byte here, since p is at most q.
        for (int32_t q = p; q <= mMaxPpem; ++q)
            if (W(q)[g])
                return static_cast<uint8_t>(W(q)[g] * p / q);
        // Scaling up can leave the byte range: 200 at size 100 would be 300 at size 150 and is cut
        // to 255.
        for (int32_t q = p - 1; q >= mMinPpem; --q)
            if (W(q)[g])
                return static_cast<uint8_t>(std::min(255, W(q)[g] * p / q));
        return 0;
    };
    auto fill = [&](int32_t p, int32_t from) {
        // In a fixed pitch font the whole row gets the strike's average, also for glyphs that font
        // lacks. An average of 84 tenths becomes 8 pixels. Otherwise just the zero entries are
        // filled and real advances stay.
        const int32_t strike = mStrikeOfPpem[static_cast<size_t>(p - mMinPpem)];
        if (fixedPitch && strike > 0)
        {
            const uint8_t w = static_cast<uint8_t>(
                std::clamp(R(mAverageWidths[static_cast<size_t>(strike - 1)] / 10.0), 0, 255));
            std::fill(W(p).begin(), W(p).end(), w);
            return;
        }
        for (uint32_t g = 0; g < count; ++g)
            if (!W(p)[g])
                W(p)[g] = scaled(g, from);
    };
    // Works downwards from the largest size, because each step interpolates from the finished row
    // above.
    fill(mMaxPpem, mMaxPpem);
    for (int32_t b = mMaxPpem; b > mMinPpem;)
    {
        int32_t d = b - 1;
        // Finds the next smaller size with a strike. The smallest size has one by definition, so
        // the search ends there at the latest.
        while (d > mMinPpem && !mStrikeOfPpem[static_cast<size_t>(d - mMinPpem)])
            --d;
        fill(d, b);
        if (b - d > 1)
        {
            const size_t n = static_cast<size_t>(count) + 1;
            // The extra round past the last glyph interpolates the maximum widths in the same way.
            // With width 6 at size 12 and 10 at size 16 the step is 1, giving 7, 8 and 9 for sizes
            // 13 to 15.
            for (size_t g = 0; g < n; ++g)
            {
                const double wd = g < count ? W(d)[g] : mMaxWidths[static_cast<size_t>(d - mMinPpem)];
                const double wb = g < count ? W(b)[g] : mMaxWidths[static_cast<size_t>(b - mMinPpem)];
                const double step = (wb - wd) / (b - d);
                double run = wd;
                for (int32_t q = d + 1; q < b; ++q)
                {
                    run += step;
                    const uint8_t v = static_cast<uint8_t>(std::clamp(R(run), 0, 255));
                    if (g < count)
                        W(q)[g] = v;
                    else
                        mMaxWidths[static_cast<size_t>(q - mMinPpem)] = v;
                }
            }
        }
        b = d;
    }
}

// Writes the rows to 'hdmx'. Records of an existing font outside the range of the strikes are
// kept, and those inside it are replaced.
void CSFNTResource::StoreWidths(uint32_t count)
{
    auto W = [&](int32_t p) -> std::vector<uint8_t>& { return mWidths[static_cast<size_t>(p - mMinPpem)]; };
    hdmxTABLE* hdmx = mFont->GetHdmx();
    std::vector<TTDeviceRecord> kept;
    if (hdmx)
    {
        for (auto& r : hdmx->records)
            if (r.pixelSize < mMinPpem || r.pixelSize > mMaxPpem)
            {
                // Every record needs one width for each glyph, so old ones grow to the new count;
                // the added glyphs get 0.
                r.widths.resize(count, 0);
                kept.push_back(r);
            }
    }
    else
        hdmx = CreateTable<hdmxTABLE>(*mFont, kTTIdhdmx);
    hdmx->records.clear();
    for (int32_t p = mMinPpem; p <= mMaxPpem; ++p)
    {
        TTDeviceRecord r;
        r.pixelSize = static_cast<uint8_t>(p);
        r.maxWidth = mMaxWidths[static_cast<size_t>(p - mMinPpem)];
        r.widths = W(p);
        // The maximum may come from interpolation or from the font, so it is raised to cover each
        // width actually stored.
        for (uint8_t w : r.widths)
            r.maxWidth = std::max(r.maxWidth, w);
        hdmx->records.push_back(std::move(r));
    }
    for (auto& r : kept)
        hdmx->records.push_back(std::move(r));
    // Kept records were added at the end but can be smaller than the smallest strike, so sorting
    // by size is needed.
    std::stable_sort(hdmx->records.begin(), hdmx->records.end(),
                     [](const TTDeviceRecord& a, const TTDeviceRecord& b) { return a.pixelSize < b.pixelSize; });
    hdmx->numRecords = static_cast<int16_t>(hdmx->records.size());
    hdmx->SetState(kTTStateEdited);
}

// Records at which sizes glyphs are drawn in gray. An existing table is changed just when one of
// the strikes is grayscale; a new font gets a single range for all sizes.
void CSFNTResource::BuildGasp()
{
    int32_t lo = mMinPpem, hi = mMaxPpem;
    // Widens the range to the sizes that BuildEBSC can serve by scaling. The upper limit stops
    // below 0xFFFF, which is the end mark of the last range.
    if (mOptions.minEBSCBounds > 0 && mOptions.minEBSCBounds < lo)
        lo = mOptions.minEBSCBounds;
    if (mOptions.maxEBSCBounds > hi)
        hi = std::min(mOptions.maxEBSCBounds, 0xFFFE);
    bool gray = false;
    for (CBmpFont* f : mStrikes)
        gray = gray || f->IsGrayscale();
    gaspTABLE* gasp = dynamic_cast<gaspTABLE*>(mFont->GetTableById(kTTIdgasp));
    if (!(mMode & kModeKeep))
    {
        if (gasp)
            mFont->RemoveTable(kTTIdgasp);
        gasp = CreateTable<gaspTABLE>(*mFont, kTTIdgasp);
        gasp->ranges.assign(1, TTGaspRange{0xFFFF, static_cast<uint16_t>(gray ? 2 : 0)});
    }
    else
    {
        gasp = CreateTable<gaspTABLE>(*mFont, kTTIdgasp);
        if (gasp->ranges.empty())
            gasp->ranges.assign(1, TTGaspRange{0xFFFF, static_cast<uint16_t>(gray ? 3 : 0)});
        else if (gray)
        {
            // Merges by spreading the ranges over single sizes, setting the gray bit and joining
            // equal neighbours again. Ranges {8,2}, {16,1}, {0xFFFF,3} with gray from 12 to 14
            // become {8,2}, {11,1}, {14,3}, {16,1}, {0xFFFF,3}.
            auto ranges = gasp->ranges;
            uint16_t e = 3;
            if (ranges.back().rangeMaxPPEM == 0xFFFF)
            {
                // The closing range is taken off and its behavior remembered, so the array need
                // not run up to 0xFFFF. It is added again at the end.
                e = ranges.back().rangeGaspBehavior;
                ranges.pop_back();
            }
            int32_t top = hi;
            for (auto& r : ranges)
                top = std::max<int32_t>(top, r.rangeMaxPPEM);
            std::vector<uint16_t> per(static_cast<size_t>(top) + 1, e);
            int32_t start = 0;
            for (auto& r : ranges)
            {
                for (int32_t p = start; p <= r.rangeMaxPPEM; ++p)
                    per[static_cast<size_t>(p)] = r.rangeGaspBehavior;
                start = std::max<int32_t>(start, r.rangeMaxPPEM + 1);
            }
            for (int32_t p = lo; p <= hi; ++p)
                per[static_cast<size_t>(p)] |= 2;
            std::vector<TTGaspRange> out;
            for (int32_t p = 0; p <= top; ++p)
            {
                const bool last = p == top;
                if (!last && per[static_cast<size_t>(p + 1)] == per[static_cast<size_t>(p)])
                    continue;
                // A last run that behaves like the closing range is left out, as that range covers
                // it.
                if (!last || per[static_cast<size_t>(p)] != e)
                    out.push_back(TTGaspRange{static_cast<uint16_t>(p), per[static_cast<size_t>(p)]});
            }
            out.push_back(TTGaspRange{0xFFFF, e});
            gasp->ranges = out;
        }
    }
    gasp->numRanges = static_cast<uint16_t>(gasp->ranges.size());
    gasp->SetState(kTTStateEdited);
}

// An existing table keeps its angle, underline and pitch; just the names and the version are
// redone.
void CSFNTResource::BuildPost(const CStyleInfo& style, const CBmpFont& reference)
{
    postTABLE* post = mFont->GetPost();
    if (!post)
    {
        post = CreateTable<postTABLE>(*mFont, kTTIdpost);
        const CFontDimensions& dim = reference.GetDimensions();
        const int32_t ppem = dim.GetPixelSize(false);
        // Font units in one pixel: 2048 units at size 16 make 128, so an underline 2 pixels below
        // the baseline is stored as -256.
        const double scale = ppem > 0 ? static_cast<double>(UnitsPerEm()) / ppem : 0.0;
        // The angle is a 16.16 fixed-point number, with whole degrees in the upper half.
        post->italicAngle = static_cast<uint32_t>(dim.ITALIC_ANGLE) << 16;
        // the underline is given in pixels of the largest strike
        post->underlinePosition = Clamp16(R(dim.UNDERLINE_POSITION * scale));
        post->underlineThickness = Clamp16(R(dim.UNDERLINE_THICKNESS * scale));
        post->isFixedPitch = FixedPitch(style) ? 1 : 0;
    }
    post->GetNames().clear();
    bool any = false;
    for (auto& n : mNames)
        any = any || !n.empty();
    // Version 2.0 carries glyph names, version 3.0 has none.
    post->version = any ? 0x00020000 : 0x00030000;
    post->SetState(kTTStateEdited);
}

// Adds an outline glyph for each new id, with the advance the glyph has in the largest strike.
// AddGlyph takes no id, so the glyphs must be added in the order of their ids, starting right
// after the existing ones.
void CSFNTResource::BuildPlaceholders(uint32_t from, uint32_t to, const CBmpFont& reference)
{
    glyfTABLE* glyf = mFont->GetGlyf();
    if (!glyf)
        ThrowNil();
    const int32_t upm = UnitsPerEm();
    const int32_t p = mMaxPpem > 0 ? mMaxPpem : 1;
    int32_t ascent = R(static_cast<double>(reference.GetDimensions().FONT_ASCENT) * upm / p);
    if (ascent == 0)
        ascent = upm * 3 / 4;
    StatusViewer progress(0, static_cast<int32_t>(to - from), kStrMakingOutlines);
    const int32_t shape = ShapeCode();
    const bool names = !mNames.empty();
    for (uint32_t i = from; i < to; ++i)
    {
        const int32_t w = mWidths.empty() ? 0 : mWidths.back()[i];
        // For 2048 units, a width of 8 and size 16, A is 1024. The box is three quarters of that,
        // 768, and starts at 128, which centers it in the advance.
        const int32_t A = upm * w / p;
        const int32_t B = A * 3 / 4;
        const int32_t f = (A - B) / 2;
        TTGlyphValues v;
        v.advanceWidth = static_cast<uint16_t>(std::clamp(A, 0, 0xFFFF));
        // A glyph without width stays empty, except glyph 0, which gets its box in any case.
        const bool contours = w != 0 || i == 0;
        v.kind = contours ? kGlyphSimple : kGlyphEmpty;
        std::string name = names && i < mNames.size() ? mNames[i] : std::string();
        TTGLYPH* g = mFont->AddGlyph(name.c_str(), v);
        if (!g)
            ThrowNil();
        if (contours)
        {
            const int32_t s = i == 0 ? 0x10 : shape;
            auto P = [](int32_t x, int32_t y) { return TTPoint{1, Clamp16(x), Clamp16(y)}; };
            if (s == 0x10)
            {
                // The inner contour runs in the opposite direction and lies 20 units inside, so it
                // cuts a hole and leaves a frame.
                TTPoint outer[4] = {P(f, 0), P(f, ascent), P(f + B, ascent), P(f + B, 0)};
                TTPoint inner[4] = {P(f + 20, 20), P(f + B - 20, 20), P(f + B - 20, ascent - 20), P(f + 20, ascent - 20)};
                g->AddContour(outer, 4);
                g->AddContour(inner, 4);
            }
            else if (s == 0x20)
            {
                // The dot's side is a fifteenth of the em, centered in the advance and at half the
                // ascent.
                const int32_t dd = upm / 15;
                const int32_t x0 = (A - dd) / 2, y0 = ascent / 2 - dd / 2, y1 = ascent / 2 + dd / 2;
                TTPoint dot[4] = {P(x0, y0), P(x0, y1), P(x0 + dd, y1), P(x0 + dd, y0)};
                g->AddContour(dot, 4);
            }
            else
            {
                // Both points are at the origin, so the glyph has a contour but shows no ink.
                TTPoint space[2] = {P(0, 0), P(0, 0)};
                g->AddContour(space, 2);
            }
            // Needs the finished contours; the side bearing is then taken from the new left edge.
            g->ComputeBounds();
            g->leftSideBearing = g->xMin;
        }
        progress.Step();
    }
}

// Widens the metrics computed from the outlines so that they also cover the bitmaps. Pixel bounds
// of each strike are converted to font units at its own size and merged in mBounds; line heights
// come from the reference strike.
void CSFNTResource::UpdateMetrics(const CBmpFont& reference)
{
    const int32_t upm = UnitsPerEm();
    // strike bounds in font units
    bool first = true;
    int64_t averageSum = 0;
    for (CBmpFont* font : mStrikes)
    {
        const int32_t ppem = font->GetDimensions().GetPixelSize(false);
        if (ppem <= 0)
            continue;
        const double k = static_cast<double>(upm) / ppem;
        int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, lsb = 0, rsb = 0;
        bool any = false;
        for (int32_t j = 0; j < font->GetGlyphCount(); ++j)
        {
            const CGlyph* g = font->GetGlyph(j);
            if (!g || !g->GetWidth() || !g->GetHeight())
                continue;
            const int32_t x0 = g->GetXOffset(), y0 = g->GetYOffset();
            const int32_t x1 = x0 + g->GetWidth(), y1 = y0 + g->GetHeight();
            // The first glyph with ink sets all bounds, since starting from 0 would pull the
            // minima and maxima towards the origin.
            if (!any)
            {
                xMin = x0, yMin = y0, xMax = x1, yMax = y1, lsb = x0, rsb = g->GetRightSideBearing();
                any = true;
            }
            xMin = std::min(xMin, x0), yMin = std::min(yMin, y0), xMax = std::max(xMax, x1), yMax = std::max(yMax, y1);
            lsb = std::min(lsb, x0), rsb = std::min(rsb, g->GetRightSideBearing());
        }
        SBounds b{R(xMin * k), R(yMin * k), R(xMax * k), R(yMax * k), R(font->ComputeAverageWidth() * k / 10),
                  R(lsb * k), R(rsb * k)};
        averageSum += b.average;
        if (first)
            mBounds = b;
        else
        {
            mBounds.xMin = std::min(mBounds.xMin, b.xMin), mBounds.yMin = std::min(mBounds.yMin, b.yMin);
            mBounds.xMax = std::max(mBounds.xMax, b.xMax), mBounds.yMax = std::max(mBounds.yMax, b.yMax);
            mBounds.minLsb = std::min(mBounds.minLsb, b.minLsb), mBounds.minRsb = std::min(mBounds.minRsb, b.minRsb);
        }
        first = false;
    }
    mBounds.average = mStrikes.empty() ? 0 : static_cast<int32_t>(averageSum / static_cast<int64_t>(mStrikes.size()));

    const CFontDimensions& dim = reference.GetDimensions();
    const int32_t p = mMaxPpem > 0 ? mMaxPpem : 1;
    auto units = [&](int32_t v) { return R(static_cast<double>(v) * upm / p); };
    if (headTABLE* head = mFont->GetHead())
    {
        // The margin is cleared first so that UpdateBounds gives the plain outline bounds. The new
        // margin is the largest amount by which the bitmaps stick out on a side, or 0: an outline
        // edge at 0 and a bitmap edge at -64 give at least 64.
        mFont->SetBoundsMargin(0);
        head->UpdateBounds();
        const int32_t margin = std::max({0, head->xMin - mBounds.xMin, head->yMin - mBounds.yMin,
                                         mBounds.xMax - head->xMax, mBounds.yMax - head->yMax});
        mFont->SetBoundsMargin(margin);
        head->flags |= 0x18;
        head->xMin = Clamp16(std::min<int32_t>(head->xMin, mBounds.xMin));
        head->yMin = Clamp16(std::min<int32_t>(head->yMin, mBounds.yMin));
        head->xMax = Clamp16(std::max<int32_t>(head->xMax, mBounds.xMax));
        head->yMax = Clamp16(std::max<int32_t>(head->yMax, mBounds.yMax));
    }
    else if (bhedTABLE* bhed = mFont->GetBhed())
        bhed->UpdateBounds();
    else
        ThrowNil();
    if (hheaTABLE* hhea = mFont->GetHhea())
    {
        hhea->ascender = Clamp16(units(dim.FONT_ASCENT));
        hhea->descender = Clamp16(-units(dim.FONT_DESCENT));
        hhea->lineGap = Clamp16(units(dim.LEADING));
        hhea->UpdateMetrics();
        // Follows UpdateMetrics, which computes these fields from the outlines; the bitmaps may
        // lower them further.
        hhea->minLeftSideBearing = Clamp16(std::min<int32_t>(hhea->minLeftSideBearing, mBounds.minLsb));
        hhea->minRightSideBearing = Clamp16(std::min<int32_t>(hhea->minRightSideBearing, mBounds.minRsb));
    }
    if (OS2TABLE* os2 = mFont->GetOS2())
    {
        os2->UpdateMetrics();
        os2->UpdateUnicodeRanges(5);
        // The typographic descent is stored below the baseline as a negative number, the Windows
        // one as a positive distance. A descent of 3 pixels at size 16 with 2048 units gives -384
        // and 384.
        os2->sTypoAscender = Clamp16(units(dim.FONT_ASCENT));
        os2->sTypoDescender = Clamp16(-units(dim.FONT_DESCENT));
        os2->sTypoLineGap = Clamp16(units(dim.LEADING));
        os2->usWinAscent = static_cast<uint16_t>(std::clamp(units(dim.FONT_ASCENT), 0, 0xFFFF));
        os2->usWinDescent = static_cast<uint16_t>(std::clamp(units(dim.FONT_DESCENT), 0, 0xFFFF));
        os2->xAvgCharWidth = Clamp16(std::max<int32_t>(os2->xAvgCharWidth, mBounds.average));
    }
}

// Fills the line metrics of each strike from its bitmap font. The strike is looked up with the
// same size and depth rule as in AddStrike, where a depth of 0 counts as 1.
void CSFNTResource::SetLineMetrics()
{
    auto* data = dynamic_cast<ebdtTABLE*>(mFont->GetTableById(kTTIdEBDT));
    for (CBmpFont* font : mStrikes)
    {
        TTBitmapTable* strike = data->FindStrike(static_cast<uint8_t>(font->GetDimensions().GetPixelSize(false)),
                                                 static_cast<uint8_t>(font->GetDepth() ? font->GetDepth() : 1));
        if (!strike)
            ThrowAsrt();
        // All values start at 0, so a minimum is never positive: if each glyph starts at least one
        // pixel to the right, minOrigin still stays 0.
        int32_t widthMax = 0, minOrigin = 0, minAdvance = 0, maxBefore = 0, minAfter = 0;
        for (int32_t j = 0; j < font->GetGlyphCount(); ++j)
        {
            const CGlyph* g = font->GetGlyph(j);
            if (!g)
                continue;
            widthMax = std::max<int32_t>(widthMax, g->GetAdvance());
            minOrigin = std::min<int32_t>(minOrigin, g->GetXOffset());
            minAdvance = std::min<int32_t>(minAdvance, g->GetRightSideBearing());
            maxBefore = std::max<int32_t>(maxBefore, g->GetTop());
            minAfter = std::min<int32_t>(minAfter, g->GetYOffset());
        }
        // line metrics store the descent below the baseline as a negative number
        strike->ascender = Clamp8(font->GetDimensions().FONT_ASCENT);
        strike->descender = Clamp8(-font->GetDimensions().FONT_DESCENT);
        // The array follows the byte order of the line metrics record: ascender, descender,
        // maximum width, caret slope 1 to 0 for an upright caret, caret offset, then the four
        // extremes and two bytes of padding.
        const int8_t values[12] = {static_cast<int8_t>(strike->ascender), static_cast<int8_t>(strike->descender),
                                   static_cast<int8_t>(std::min(widthMax, 255)), 1, 0, 0, Clamp8(minOrigin),
                                   Clamp8(minAdvance), Clamp8(maxBefore), Clamp8(minAfter), 0, 0};
        for (int k = 0; k < 12; ++k)
            strike->hori[k] = static_cast<uint8_t>(values[k]);
        strike->hori[2] = static_cast<uint8_t>(std::min(widthMax, 255));
    }
}

// Lists the sizes without a strike that are to be shown by scaling one. Such a size uses the next
// larger strike, or the largest one when it lies above all. A bound of 0 means none: the list then
// starts at the first strike or ends at the last.
void CSFNTResource::BuildEBSC()
{
    auto* ebsc = CreateTable<ebscTABLE>(*mFont, kTTIdEBSC);
    auto* data = dynamic_cast<ebdtTABLE*>(mFont->GetTableById(kTTIdEBDT));
    std::vector<const TTBitmapTable*> strikes;
    for (int32_t s = 0; s < data->GetChildCount(); ++s)
        if (strikes.empty() || strikes.back()->ppem != data->GetStrike(s)->ppem)
            strikes.push_back(data->GetStrike(s));
    const int32_t lo = mOptions.minEBSCBounds, hi = mOptions.maxEBSCBounds;
    // An existing font may bring its own entries, so a pair of size and strike that is already
    // present is not added again.
    auto has = [&](int32_t n, uint8_t sub) {
        for (int32_t i = 0; i < ebsc->GetChildCount(); ++i)
            if (ebsc->GetScale(i)->ppemY == n && ebsc->GetScale(i)->substitutePpemY == sub)
                return true;
        return false;
    };
    auto add = [&](int32_t n, const TTBitmapTable* sub) {
        if (n <= 0 || n > 255 || has(n, sub->ppem))
            return;
        auto* r = new TTbitmapScaleTable;
        std::memcpy(r->hori, sub->hori, 12);
        r->ppemX = r->ppemY = static_cast<uint8_t>(n);
        r->substitutePpemX = r->substitutePpemY = sub->ppem;
        ebsc->AddChild(r);
    };
    size_t i = 0;
    // Strikes below the lower bound are skipped, as no requested size would use them as its next
    // larger one.
    while (i < strikes.size() && lo && strikes[i]->ppem < lo)
        ++i;
    int32_t n = 0;
    if (i < strikes.size())
    {
        n = lo ? lo : strikes[i]->ppem;
        // With strikes 12 and 16 and bounds 10 to 20, sizes 10 and 11 use 12, and 13 to 15 use 16.
        // Reaching a strike's own size adds nothing and moves on to the next strike. The loop
        // after this one maps 17 to 20 to strike 16.
        while (i < strikes.size() && n <= 255)
        {
            if (hi && n > hi)
                break;
            if (n >= strikes[i]->ppem)
                ++i;
            else
                add(n, strikes[i]);
            ++n;
        }
        if (hi && n <= hi && !strikes.empty())
            for (; n <= hi && n <= 255; ++n)
                if (n != strikes.back()->ppem)
                    add(n, strikes.back());
    }
    if (ebsc->GetChildCount() == 0)
        mFont->RemoveTable(kTTIdEBSC);
    else
        ebsc->SetState(kTTStateEdited);
}

// Writes the texts and style values into 'name', 'OS/2' and 'head' or 'bhed'. Names go in as Mac
// Roman records first and are then copied to Windows records, so both platforms agree.
void CSFNTResource::WriteNamesAndStyle(const SFontNamingInfo& naming, const CStyleInfo& style)
{
    if (nameTABLE* name = mFont->GetName())
    {
        const std::string family = naming.FAMILY_NAME.empty() ? "Untitled" : naming.FAMILY_NAME;
        const std::string sub = style.ADD_STYLE_NAME.empty() ? "Regular" : style.ADD_STYLE_NAME;
        const std::string full = style.FACE_NAME.empty() ? family + sub : style.FACE_NAME;
        std::string ps;
        if (!style.FONT_NAME.empty())
            ps = StripNameChars(style.FONT_NAME);
        else
            for (char c : family)
                if (static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 127)
                    ps += c;
        // An empty text writes nothing, so a record the font already has stays as it is.
        auto put = [&](uint16_t id, const std::string& text) {
            if (!text.empty())
                name->AddOrReplaceRecord(TTNameRecord(1, 0, 0, id, text.c_str()));
        };
        put(1, family);
        put(2, sub);
        put(3, style.UNIQUE_FONT_ID.empty() ? std::string("KEROVIA30:TTEXPORT") : style.UNIQUE_FONT_ID);
        put(4, full);
        put(5, style.VERSION);
        put(6, ps);
        put(0, naming.COPYRIGHT);
        put(7, naming.TRADEMARK);
        put(9, naming.DESIGNER);
        put(10, naming.NOTICE);
        put(11, naming.VENDOR_URL);
        put(12, naming.DESIGNER_URL);
        const uint16_t enc = naming.IsSymbolCharset() ? 0 : 1;
        // The copies are collected before any is written, because adding records changes the list
        // being walked. The walk also takes in Mac records that came with an existing font.
        std::vector<std::pair<uint16_t, std::u16string>> copies;
        for (int32_t i = 0; i < name->GetChildCount(); ++i)
            if (const TTNameRecord* r = name->GetRecord(i); r && r->platformID == 1 && r->encodingID == 0)
                copies.emplace_back(r->nameID, TTNarrowToWide(r->Narrow(), 1));
        for (auto& [id, text] : copies)
            name->AddOrReplaceRecord(TTNameRecord(3, enc, 0x409, id, text));
        name->SetState(kTTStateEdited);
    }
    if (OS2TABLE* os2 = mFont->GetOS2())
    {
        // Four printable characters padded with spaces; "NONE" without a vendor.
        const std::string vendor = naming.VENDOR.empty() ? std::string("NONE") : naming.VENDOR;
        for (size_t i = 0; i < 4; ++i)
        {
            const unsigned char c = i < vendor.size() ? static_cast<unsigned char>(vendor[i]) : ' ';
            os2->achVendID[i] = c >= 32 && c <= 126 ? c : ' ';
        }
        os2->ulCodePageRange1 = style.codePageRanges.CP_RANGE_1;
        os2->ulCodePageRange2 = style.codePageRanges.CP_RANGE_2;
        // Symbol fonts claim no code pages.
        if (naming.IsSymbolCharset())
            os2->ulCodePageRange1 = os2->ulCodePageRange2 = 0;
        // The code page fields exist from version 1 on, so the version is raised when one is set.
        // Without them it is 0.
        os2->version = (os2->ulCodePageRange1 || os2->ulCodePageRange2) ? std::max<uint16_t>(os2->version, 1) : 0;
        const int32_t mac = style.MAC_FONT_STYLE;
        // Translates the Mac style bits: no style gives the regular bit 0x40, bold gives 0x20 and
        // italic 0x01, so a Mac style of 3 becomes 0x21.
        os2->fsSelection = mac == 0 ? 0x40 : static_cast<uint16_t>(((mac & 1) ? 0x20 : 0) | ((mac & 2) ? 0x01 : 0));
        // A relative weight of 70 is stored as 700, and below a relative setwidth of 50 as 5.
        os2->usWeightClass = static_cast<uint16_t>(std::clamp(style.GetRelativeWeight() * 10, 0, 1000));
        os2->usWidthClass = static_cast<uint16_t>(std::clamp(style.GetRelativeSetwidth() / 10, 0, 9));
        // An inherited "monospaced" mark is removed just when the strikes have shown differing
        // advances, not when the pitch is undecided.
        if (FixedPitch(style))
            os2->panose[3] = 9; // monospaced
        else if (mFixedPitch == 0 && os2->panose[3] == 9)
            os2->panose[3] = 0;
        // Bit 0 is reserved: only the embedding bits 1 to 3, 8 and 9 stay.
        os2->fsType &= 0x30E;
        os2->SetState(kTTStateEdited);
    }
    if (headTABLE* head = mFont->GetHead())
    {
        head->macStyle = static_cast<uint16_t>(style.MAC_FONT_STYLE);
        // The revision is a 16.16 number with the high version in the upper half; the mask keeps a
        // negative low part from spilling into it.
        head->fontRevision = (static_cast<uint32_t>(style.HI_VERSION) << 16) | (static_cast<uint32_t>(style.LO_VERSION) & 0xFFFF);
    }
    else if (bhedTABLE* bhed = mFont->GetBhed())
    {
        bhed->macStyle = static_cast<uint16_t>(style.MAC_FONT_STYLE);
        bhed->fontRevision = (static_cast<uint32_t>(style.HI_VERSION) << 16) | (static_cast<uint32_t>(style.LO_VERSION) & 0xFFFF);
    }
    else
        ThrowNil();
}

// Serializes the font into memory. The result is empty when an earlier step left an error or
// writing fails, and mError is then nonzero in either case.
std::vector<uint8_t> CSFNTResource::WriteFont()
{
    if (!mFont || mError)
    {
        if (!mError)
            mError = -1;
        return {};
    }
    TTF_FILE_RAM out(4096);
    mFont->SetOutput(&out);
    mFont->WriteFont();
    // The output object is local, so the font must let go of it before this method returns.
    mFont->SetOutput(nullptr);
    mError = mFont->GetError();
    if (mError || !out.IsOk())
    {
        if (!mError)
            mError = -1;
        return {};
    }
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.Size());
}
