/*
 * Keeps a bitmap font: a glyph list with the naming, style, format, dimensions, colour table and
 * threshold that belong to it. Work on glyph pixels goes through a scratch CPixMap to which
 * SetupPixMap gives the font's depth and colours, so depth and table must match the stored pixels
 * at that moment. The colour table is owned only while mCustomTable is set. Edits to the glyph
 * list go on to the document, when there is one, after the list has changed. WriteProperties and
 * ParseProperty are the two halves of the text form, and the measuring methods derive metrics from
 * named glyphs, with estimates from the size where glyphs are lacking.
 */
#include "bmpfont/CBmpFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bmpfont/CFontDimensions.h"
#include "bmpfont/ColorTableArray.h"
#include "bmpfont/FontStreamFormat.h"
#include "bmpfont/GlyphNames.h"
#include "bmpfont/XlfdCharset.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "core/Rounding.h"
#include "core/TextUtilities.h"
#include "pixmap/CPixMap.h"

namespace
{
// Held in a function so that the string is built at first use and can be set even while other
// globals are still being initialised.
std::string& EncodingVectorOption()
{
    static std::string name;
    return name;
}
} // namespace

// Null is stored as an empty name, which the constructor turns back into null for the naming.
void SetFontEncodingVectorOption(const char* codePageName)
{
    EncodingVectorOption() = codePageName ? codePageName : "";
}

const std::string& FontEncodingVectorOption() { return EncodingVectorOption(); }

namespace
{
int32_t gGenerateEncoding = 0;
} // namespace

void SetFontGenerateEncodingOption(int32_t value)
{
    gGenerateEncoding = value;
}

int32_t FontGenerateEncodingOption()
{
    return gGenerateEncoding;
}

// Without a font the answer is 0, the same as for a key the font does not know.
int32_t CBmpFontPropertyParser::ParseProperty(const char* key, const char* value)
{
    return mFont ? mFont->ParseProperty(key, value) : 0;
}

// ---------------------------------------------------------------- construction

CBmpFont::CBmpFont()
    : mDimensions(new CFontDimensions(this)), mProperties(new CBmpFontPropertyParser(this))
{
    // The option is read here only, so changing it later affects fonts made afterwards and not
    // those that exist.
    mNaming.SetCodePageByName(EncodingVectorOption().empty() ? nullptr : EncodingVectorOption().c_str(), false);
}

// The fields are read in the order the stream holds them, so no read may be moved. Because the
// default constructor has finished first, an exception thrown here still runs the destructor.
CBmpFont::CBmpFont(LStream& stream) : CBmpFont()
{
    std::string header = GetString(stream);
    if (header != kFontStreamHeader)
        throw static_cast<int16_t>(kErrHeaderMismatch);
    modified = 0;
    mDocument = nullptr;
    mNaming.Read(stream);
    mStyle.Read(stream);
    mFormat.Read(stream);
    mDimensions->Read(stream);
    id = 0;
    // The depth has to be known before the table, as both the stored and the standard table are
    // chosen by it.
    mDepth = GetU16(stream);
    // The 16 bits are taken as signed: 0xFFFF becomes -1, and no standard table is looked up for
    // it.
    mColorTableIndex = static_cast<int16_t>(GetU16(stream));
    mCustomTable = GetU8(stream) ? 1 : 0;
    if (mCustomTable)
        mColorTable = ReadColorTableRecord(stream, mDepth);
    else if (mColorTableIndex > 0)
        mColorTable = StandardColorTable(mDepth, mColorTableIndex);
    mGlyphs.Read(stream);
    mThreshold.mode = GetU8(stream);
    mThreshold.level = GetU8(stream);
    mThreshold.color[0] = GetU8(stream);
    mThreshold.color[1] = GetU8(stream);
    mThreshold.color[2] = GetU8(stream);
}

CBmpFont::CBmpFont(const CBmpFont& other) : CBmpFont()
{
    Copy(other, false);
}

// Takes only the depth and colours of the pixmap; the font starts without glyphs.
CBmpFont::CBmpFont(const CPixMap& pixmap) : CBmpFont()
{
    mDepth = static_cast<uint16_t>(pixmap.Depth());
    // Only depths 2 to 8 carry a colour table here; the others get index 1 and no lookup.
    if (mDepth <= 1 || mDepth > 8)
    {
        mColorTableIndex = 1;
        return;
    }
    // A table equal to a standard one is kept as an index, so it is written as one number and not
    // entry by entry.
    int32_t index = FindStandardColorTableIndex(mDepth, pixmap.ColorTable());
    if (index > 0)
    {
        mColorTableIndex = static_cast<int16_t>(index);
        mColorTable = StandardColorTable(mDepth, index);
        return;
    }
    // Otherwise the colours are copied into a table of the font's own, and the pixmap keeps its
    // table.
    PixColorTable* source = pixmap.ColorTable();
    int32_t n = source ? ColorTableCount(source) : 0;
    CColorTable* table = NewFontColorTable("", mDepth, n);
    PixColorTable* entries = FontColorTableEntries(table);
    for (int32_t i = 0; i < n && entries; ++i)
    {
        uint8_t r, g, b;
        ColorTableEntryAt(source, i, r, g, b);
        SetColorTableEntryRGB(entries, i, r, g, b);
    }
    mColorTable = table;
    mCustomTable = 1;
    mColorTableIndex = 0;
}

CBmpFont::~CBmpFont()
{
    DeleteCustomTable();
}

// Only a custom table is freed; a standard one is merely let go. The index is left as it was, so
// callers set it themselves.
void CBmpFont::DeleteCustomTable()
{
    if (mCustomTable)
        DeleteFontColorTable(const_cast<CColorTable*>(mColorTable));
    mColorTable = nullptr;
    mCustomTable = 0;
}

void CBmpFont::Copy(const CBmpFont& source, bool withoutIdentity)
{
    // Without this check the custom table would be freed below and then copied from freed memory.
    if (&source == this)
        return;
    if (!withoutIdentity)
    {
        id = source.id;
        modified = source.modified;
        mDocument = source.mDocument;
    }
    mComments = source.mComments;
    mProperties.CopyLines(source.mProperties);
    // Must run while mCustomTable still describes the old table; once the flag is overwritten, it
    // no longer tells whether that table is to be freed.
    DeleteCustomTable();
    mColorTableIndex = source.mColorTableIndex;
    // A custom table is duplicated, so that each font frees its own; a standard table is shared by
    // pointer.
    if (source.mCustomTable)
    {
        mColorTable = source.mColorTable ? CopyFontColorTable(source.mColorTable) : nullptr;
        mCustomTable = 1;
    }
    else
        mColorTable = source.mColorTable;
    mDepth = source.mDepth;
    mNaming = source.mNaming;
    mStyle = source.mStyle;
    mFormat = source.mFormat;
    mDimensions->Assign(*source.mDimensions);
    mThreshold = source.mThreshold;
    mGlyphs.Copy(source.mGlyphs);
}

// Packs the colour as 0xRRGGBB: the bytes 0x12, 0x34, 0x56 give 0x123456.
uint32_t CBmpFont::GetThresholdColor() const
{
    return (static_cast<uint32_t>(mThreshold.color[0]) << 16) | (static_cast<uint32_t>(mThreshold.color[1]) << 8) |
           mThreshold.color[2];
}

// The reverse of GetThresholdColor; bits above the lower 24 are dropped.
void CBmpFont::SetThresholdColor(uint32_t rgb)
{
    mThreshold.color[0] = static_cast<uint8_t>(rgb >> 16);
    mThreshold.color[1] = static_cast<uint8_t>(rgb >> 8);
    mThreshold.color[2] = static_cast<uint8_t>(rgb);
}

// ---------------------------------------------------------------- membership

int32_t CBmpFont::AppendGlyph(CGlyph* glyph)
{
    modified = 1;
    return mGlyphs.Append(glyph);
}

int32_t CBmpFont::InsertGlyph(int32_t number, CGlyph* glyph)
{
    modified = 1;
    // Only a number from 0 to count - 1 inserts and tells the document. Any other, count itself
    // included, appends without a notification from here.
    if (number >= 0 && number < mGlyphs.GetCount())
    {
        int32_t n = mGlyphs.InsertAt(number, glyph);
        if (mDocument)
            mDocument->NotifyGlyphInserted(n);
        return n;
    }
    return mGlyphs.Append(glyph);
}

void CBmpFont::AddEmptyGlyphs(int32_t n)
{
    // Set before the count is checked, so a call with n of 0 also marks the font as modified.
    modified = 1;
    if (n <= 0)
        return;
    // Room is reserved in advance only for fewer than 65536 new glyphs; beyond that the list grows
    // as glyphs arrive.
    if (n < 65536)
        mGlyphs.Reserve(mGlyphs.GetCount() + n);
    for (int32_t i = 0; i < n; ++i)
        mGlyphs.Append(new CGlyph());
}

// The glyph is taken out of the list and handed to the caller undeleted. The document hears of it
// only if there was a glyph at that number.
CGlyph* CBmpFont::DetachGlyph(int32_t number)
{
    CGlyph* g = mGlyphs.RemoveAt(number);
    if (g && mDocument)
        mDocument->NotifyGlyphDeleted(number);
    return g;
}

// The removed glyphs come back with their original numbers, highest first. Inserting them again
// from the last entry to the first restores the old order.
int32_t CBmpFont::DetachGlyphs(const GlyphIndexesArray& selection, std::vector<SDetachedGlyph>& removed)
{
    GlyphIndexesArray sorted(selection.Data(), selection.GetCount());
    sorted.SortUnique();
    removed.clear();
    removed.reserve(static_cast<size_t>(sorted.GetCount()));
    // Goes from the highest number down so that a removal does not shift the ones still to come.
    // For 2 and 5, taking 2 first would move the old glyph 6 to number 5, and the wrong one would
    // go.
    for (int32_t i = sorted.GetCount() - 1; i >= 0; --i)
    {
        int32_t n = sorted[i];
        if (n == -1)
            continue;
        CGlyph* g = mGlyphs.RemoveAt(n);
        if (g)
            removed.push_back({n, g});
    }
    // The document gets the whole sorted selection, including numbers that removed nothing.
    if (mDocument)
        mDocument->NotifyGlyphsDeleted(sorted);
    return static_cast<int32_t>(removed.size());
}

void CBmpFont::DeleteGlyphs(const GlyphIndexesArray& selection)
{
    // Works on a sorted copy without duplicates, so the caller's selection stays untouched and no
    // number is deleted twice.
    GlyphIndexesArray sorted(selection.Data(), selection.GetCount());
    sorted.SortUnique();
    mGlyphs.DeleteGlyphs(sorted);
    if (mDocument)
        mDocument->NotifyGlyphsDeleted(sorted);
}

void CBmpFont::ClearGlyphs()
{
    mGlyphs.Clear();
}

void CBmpFont::ReorderGlyphs(const GlyphIndexesArray& order)
{
    mGlyphs.Reorder(order);
    if (mDocument)
        mDocument->NotifyGlyphOrderChanged(order);
}

void CBmpFont::AppendGlyphsFrom(const CBmpFont& source, bool replace)
{
    if (replace)
        mGlyphs.Clear();
    // Taken after the clearing above, this marks where the appended glyphs begin; those already in
    // the font keep their codes below.
    const int32_t first = GetGlyphCount();
    // Two work maps are needed because the fonts may differ in depth and colour table.
    CPixMap sourceWork, targetWork;
    source.SetupPixMap(sourceWork);
    SetupPixMap(targetWork);
    source.mGlyphs.AppendTo(mGlyphs, &sourceWork, &targetWork);
    // A code is one of its font's character set: it does not go into a font of another.
    if (!SameXCharsetNames(source.mFormat, mFormat))
        for (int32_t i = first; i < GetGlyphCount(); ++i)
            if (CGlyph* g = GetGlyph(i))
                g->SetCode(-1);
    // Both maps are emptied before their destructors run, so that neither ends while still set to
    // glyph pixels.
    sourceWork.SetData(nullptr, 0, 0, 0, 0, 0, false);
    targetWork.SetData(nullptr, 0, 0, 0, 0, 0, false);
}

// ---------------------------------------------------------------- lookups

GlyphIndexEx CBmpFont::FindGlyphByName(const char* name, bool byUnicodeToo) const
{
    // The name itself is tried first; its Unicode value is used only if that fails and the caller
    // allows it.
    GlyphIndexEx r = mGlyphs.FindByName(name);
    if (r.glyph < 0 && byUnicodeToo && name)
    {
        uint32_t u = UnicodeOfGlyphName(name, false);
        // Values from 0xFFFF up are refused, since the lookup takes 16 bits: 0x1F600 would be cut
        // to 0xF600 and find some other glyph.
        if (u < 0xFFFF)
            r = mGlyphs.FindByUnicode(static_cast<uint16_t>(u));
    }
    return r;
}

// Differs from FindGlyphByName in returning the glyph itself and in the flag given to the Unicode
// lookup.
CGlyph* CBmpFont::GetGlyphByName(const char* name, bool byUnicodeToo) const
{
    GlyphIndexEx r = mGlyphs.FindByName(name);
    if (r.glyph < 0 && byUnicodeToo && name)
    {
        uint32_t u = UnicodeOfGlyphName(name, true);
        if (u < 0xFFFF)
            r = mGlyphs.FindByUnicode(static_cast<uint16_t>(u));
    }
    return GetGlyph(r.glyph);
}

GlyphIndexEx CBmpFont::FindFirstDrawableGlyph() const
{
    // The document's current glyph takes precedence and is returned even if it has no bitmap; only
    // the search below asks for one.
    if (mDocument)
    {
        GlyphIndexEx current = mDocument->GetCurrentGlyph();
        if (GetGlyph(current.glyph) && current.glyph != 0x7FFFFFFF)
            return current;
    }
    for (int32_t i = 0; i < GetGlyphCount(); ++i)
        if (GetGlyph(i)->HasBitmap())
            return {i, 0};
    // With no bitmap in the whole font, the default index is returned.
    return {};
}

int32_t CBmpFont::UnicodeToCode(uint16_t value) const
{
    // Without a code page the result is 0, so callers cannot tell this case from a real code 0.
    if (!mNaming.codePage)
        return 0;
    return mNaming.UnicodeToCode(value);
}

// ---------------------------------------------------------------- colour

PixColorTable* CBmpFont::GetPixColorTable() const
{
    return mColorTable ? FontColorTableEntries(mColorTable) : nullptr;
}

void CBmpFont::SetupPixMap(CPixMap& pixmap) const
{
    // A depth of 0 is treated as 1, and colours are passed only for depths 2 to 8, even if the
    // font holds a table at another depth.
    pixmap.SetDepthFields(mDepth ? mDepth : 1, (mDepth >= 2 && mDepth <= 8) ? GetPixColorTable() : nullptr);
}

// The table is looked up for the current depth, so mDepth must be set before this call.
void CBmpFont::SetStandardColorTable(int32_t index)
{
    DeleteCustomTable();
    mColorTableIndex = static_cast<int16_t>(index);
    mColorTable = StandardColorTable(mDepth, index);
}

// The font becomes the owner of the table. It must not be the custom table already held, because
// that one is freed first.
void CBmpFont::SetCustomColorTable(CColorTable* table)
{
    DeleteCustomTable();
    mColorTable = table;
    mColorTableIndex = 0;
    mCustomTable = 1;
}

// n is the highest index, not the number of entries. At depth 4 the limit is 16, so 0 to 15 are
// accepted and 15 makes a table of 16 entries; 16 throws.
void CBmpFont::CreateCustomColorTable(int32_t n)
{
    // One entry per value of the depth at most.
    int32_t limit = (mDepth >= 1 && mDepth <= 8) ? (1 << mDepth) : 256;
    if (n < 0 || n + 1 > limit)
        ThrowAssert();
    SetCustomColorTable(NewFontColorTable("Custom", mDepth, n + 1));
}

void CBmpFont::SetCustomColorEntry(int32_t i, uint32_t rgb)
{
    // Standard tables are shared, so only a custom table may be changed.
    if (!mCustomTable || !mColorTable)
        ThrowAssert();
    PixColorTable* entries = FontColorTableEntries(mColorTable);
    if (!entries || i < 0 || i >= ColorTableCount(entries))
        ThrowAssert();
    SetColorTableEntryRGB(entries, i, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                          static_cast<uint8_t>(rgb));
}

// Expects the text with its opening quote: "3 3 ff 80 0" in quotes sets entry 3 to 0xFF8000. The
// second number is read but not used. Text that does not fit is ignored, whereas an index outside
// the table throws in SetCustomColorEntry.
void CBmpFont::ParseColorTableEntry(const char* text)
{
    int index = 0, second = 0;
    unsigned r = 0, g = 0, b = 0;
    std::string v = text ? text : "";
    if (!mCustomTable || !mColorTable)
        ThrowAssert();
    if (std::sscanf(v.c_str(), "\"%d %d %x %x %x\"", &index, &second, &r, &g, &b) == 5)
        SetCustomColorEntry(index, ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
}

// Gives the index twice and then the colour in hexadecimal without padding, such as 3 3 ff 80 0,
// the form the CT_ENTRY branch of ParseProperty reads.
std::string CBmpFont::FormatColorTableEntry(int32_t i) const
{
    if (!mCustomTable || !mColorTable)
        ThrowAssert();
    PixColorTable* entries = FontColorTableEntries(mColorTable);
    if (!entries || i < 0 || i >= ColorTableCount(entries))
        ThrowAssert();
    uint8_t r, g, b;
    ColorTableEntryAt(entries, i, r, g, b);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %d %x %x %x", i, i, r, g, b);
    return buf;
}

void CBmpFont::ChangeColorMode(uint16_t depth, int32_t tableIndex, CColorTable* customTable, bool dither,
                               uint32_t colourKey)
{
    // Uses the font's own threshold settings, passed on as a copy.
    const ThresholdSettings threshold = mThreshold;
    ChangeColorMode(depth, tableIndex, customTable, dither, colourKey, threshold);
}

void CBmpFont::ChangeColorMode(uint16_t depth, int32_t tableIndex, CColorTable* customTable, bool dither,
                               uint32_t colourKey, const ThresholdSettings& threshold)
{
    // An index below 1 selects customTable. With an index of 1 or more customTable is neither used
    // nor taken over, so it stays the caller's.
    const CColorTable* target = tableIndex < 1 ? customTable : StandardColorTable(depth, tableIndex);
    CPixMap work;
    SetupPixMap(work);
    // The glyphs are converted while mDepth and mColorTable still describe the old pixels;
    // changing either beforehand would make the old data be read wrongly.
    mGlyphs.ChangeDepth(depth, target, dither, colourKey, threshold, work);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    // Comes before the table is set, because SetStandardColorTable looks its table up by mDepth.
    mDepth = depth;
    if (tableIndex < 1)
        SetCustomColorTable(customTable);
    else
        SetStandardColorTable(tableIndex);
}

// Collects the colours of the glyphs, and of extra, into a new table that the caller owns. The
// font itself is not changed. Null means a depth outside 2 to 8 or that no colours came back.
CColorTable* CBmpFont::BuildColorTableForDepth(int32_t depth, int32_t quality, const RGBAColor& background,
                                               CColorQuantizator& collector, const CPixMap* extra) const
{
    if (depth < 2 || depth > 8)
        return nullptr;
    CPixMap work;
    SetupPixMap(work);
    PixColorTable* colours = mGlyphs.FeedColours(work, depth, quality, collector, extra, background);
    if (!colours)
        return nullptr;
    auto* table = new CColorTable();
    table->Init("Custom", static_cast<uint16_t>(depth), colours, false);
    return table;
}

// One bit counts as grey whatever the table; above 8 bits, or without a table, the answer is no.
bool CBmpFont::IsGrayscale() const
{
    if (mDepth == 1)
        return true;
    if (mDepth > 8 || !mColorTable)
        return false;
    return FontColorTableIsGray(mColorTable);
}

bool CBmpFont::HasVaryingAlpha() const
{
    // Only 32-bit pixels have an alpha channel to look at, so other depths are answered without
    // going through the glyphs.
    if (mDepth != 32)
        return false;
    CPixMap work;
    SetupPixMap(work);
    bool r = mGlyphs.HasVaryingAlpha(work);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    return r;
}

// ---------------------------------------------------------------- storage and drawing

void CBmpFont::StoreGlyphBitmap(CPixMap& source, int32_t originX, int32_t originY, int32_t glyphNumber,
                                int32_t rightEdge)
{
    CGlyph* g = GetGlyph(glyphNumber);
    if (!g || glyphNumber == 0x7FFFFFFF)
        return;
    CPixMap work;
    SetupPixMap(work);
    g->CopyBitmapFrom(work, source, originX, originY, nullptr, nullptr, false);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    // The advance is the distance from the origin to the right edge: origin 10 and edge 18 give 8.
    // It is set only when it differs from the present one.
    if (rightEdge - g->GetAdvance() - originX != 0)
        g->SetAdvance(*this, rightEdge - originX);
}

void CBmpFont::RenderGlyph(const CGlyph* glyph, int32_t dx, int32_t dy, CPixMap& target) const
{
    if (!glyph || !glyph->HasBitmap())
        return;
    CPixMap work;
    SetupPixMap(work);
    // The cast is needed because GetPixMap is not const.
    const_cast<CGlyph*>(glyph)->GetPixMap(work, false);
    PixRect r = work.Bounds();
    // The destination is the bitmap's own rectangle moved by dx and dy, so it keeps its size and
    // is not scaled. Copy mode replaces what the target held there.
    PixRect dest{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    target.BlitRect(work, PixPoint{r.left, r.top}, dest, nullptr, kTransferCopy);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
}

void CBmpFont::RenderGlyphAt(int32_t number, int32_t dx, int32_t dy, CPixMap& target) const
{
    RenderGlyph(GetGlyph(number), dx, dy, target);
}

// ---------------------------------------------------------------- properties

void CBmpFont::WriteProperties(CPropertiesList& list) const
{
    mNaming.WriteProperties(list);
    mStyle.WriteProperties(list);
    mFormat.WriteProperties(list);
    mDimensions->WriteProperties(list);
    mGlyphs.WriteKerningProperties(*this, list);
    // Up to depth 1 there is no colour table to describe.
    if (mDepth <= 1)
        return;
    if (!mCustomTable)
    {
        WriteIntProperty(list, "COLOR_TABLE", mColorTableIndex, true);
        return;
    }
    if (!mColorTable)
        ThrowAssert();
    PixColorTable* entries = FontColorTableEntries(mColorTable);
    int32_t n = entries ? ColorTableCount(entries) : 0;
    // Written for a table of one entry too: its CT_ENTRY line cannot be read
    // without it.
    WriteIntProperty(list, "CUSTOM_COLOR_TABLE", n - 1, false);
    // The entries follow the size line because ParseProperty throws on a CT_ENTRY that comes
    // before a custom table exists.
    for (int32_t i = 0; i < n; ++i)
        WriteStringProperty(list, "CT_ENTRY", FormatColorTableEntry(i).c_str());
}

// The result tells whether the key was recognised, not whether its value was used: a refused size
// or a malformed entry still gives 1.
int32_t CBmpFont::ParseProperty(const char* key, const char* value)
{
    if (!key)
        return 0;
    if (std::strcmp(key, "COLOR_TABLE") == 0)
    {
        // The index is resolved for the depth the font has now, so the depth must be in place
        // before this line is read.
        SetStandardColorTable(ParseIntValue(value));
        return 1;
    }
    if (std::strcmp(key, "CUSTOM_COLOR_TABLE") == 0)
    {
        // The table cannot hold more entries than the depth has values.
        int32_t n = ParseIntValue(value);
        int32_t limit = (mDepth >= 1 && mDepth <= 8) ? (1 << mDepth) : 256;
        // The value is the highest index. At depth 4, 15 is taken and 16 is skipped, which leaves
        // the former table in place; CreateCustomColorTable would throw on it.
        if (n >= 0 && n < limit)
            CreateCustomColorTable(n);
        return 1;
    }
    if (std::strcmp(key, "CT_ENTRY") == 0)
    {
        if (!mCustomTable || !mColorTable)
            ThrowAssert();
        int index = 0, second = 0;
        unsigned r = 0, g = 0, b = 0;
        std::string v = SetQuotedString(value);
        if (std::sscanf(v.c_str(), "%d %d %x %x %x", &index, &second, &r, &g, &b) == 5)
        {
            PixColorTable* entries = FontColorTableEntries(mColorTable);
            // An index outside the table is skipped here, before SetCustomColorEntry could throw
            // on it.
            if (entries && index >= 0 && index < ColorTableCount(entries))
                SetCustomColorEntry(index, ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
        }
        return 1;
    }
    // The parts are asked in turn, and the first to accept the key ends the search, so the order
    // decides if two parts know the same key.
    if (mNaming.ParseProperty(key, value) || mStyle.ParseProperty(key, value) || mFormat.ParseProperty(key, value) ||
        mDimensions->ParseProperty(key, value) || mGlyphs.ParseKerningProperty(key, value))
        return 1;
    return 0;
}

// ---------------------------------------------------------------- cell geometry

namespace
{
// Percentages of the pixel size; the descender is negative, below the baseline.
int32_t gFitAscender = 85;
int32_t gFitDescender = -25;
} // namespace

void SetFontCellOptions(int32_t fitAscender, int32_t fitDescender)
{
    gFitAscender = fitAscender;
    gFitDescender = fitDescender;
}

int32_t FontFitAscenderOption()
{
    return gFitAscender;
}

int32_t FontFitDescenderOption()
{
    return gFitDescender;
}

SCellGeometry CBmpFont::ComputeCellRect(const CGlyph* glyph, bool enlarge, int32_t minWidth, int32_t minHeight)
{
    // Example with bounds 8 wide, 12 high, offsets 0 and -3, pixel size 16 and options 85 and -25.
    // Ascent is the larger of 9 and 13, so 13. Descent is the larger of 3 and 4, then raised to
    // half the ascent, 6. Width is 16, and the cell is 16 by 19.
    SFontBounds b = mGlyphs.GetBounds();
    int32_t p = mDimensions->GetPixelSize(true);
    int32_t ascent = std::max<int32_t>(b.height + b.yOffset, gFitAscender * p / 100);
    int32_t descent = std::max<int32_t>(b.yOffset < 0 ? -b.yOffset : 0, -(gFitDescender * p / 100));
    descent = std::max(descent, ascent / 2);
    int32_t left = b.xOffset < 0 ? -b.xOffset : 0;
    int32_t width = std::max<int32_t>(b.width + b.xOffset, p);
    int32_t advance = 0;
    // A given glyph can only enlarge the cell, so one that reaches beyond the computed bounds
    // still fits.
    if (glyph)
    {
        advance = glyph->GetAdvance() > 0 ? glyph->GetAdvance() : 0;
        ascent = std::max<int32_t>(ascent, glyph->GetHeight() + glyph->GetYOffset());
        width = std::max(width, advance);
        left = std::max<int32_t>(left, glyph->GetXOffset() < 0 ? -glyph->GetXOffset() : 0);
        descent = std::max<int32_t>(descent, glyph->GetYOffset() < 0 ? -glyph->GetYOffset() : 0);
    }
    int32_t cellWidth = static_cast<int16_t>(width + left);
    int32_t cellHeight = static_cast<int16_t>(descent + ascent);
    // Enlarging adds half to every measure, turning 16 by 19 into 24 by 28; the minimum sizes are
    // not looked at in this case.
    if (enlarge)
    {
        cellWidth = cellWidth * 3 / 2;
        cellHeight = cellHeight * 3 / 2;
        ascent = ascent * 3 / 2;
        width = width * 3 / 2;
        left = left * 3 / 2;
    }
    else
    {
        if (cellHeight < minHeight)
        {
            // Two thirds of the missing height go above the baseline: from 19 to 40, 21 are
            // missing, so ascent grows by 14 and the last 7 fall below.
            ascent += 2 * ((minHeight - cellHeight) / 3);
            cellHeight = minHeight;
        }
        if (cellWidth < minWidth)
        {
            // A third of the missing width goes to the left of the origin, and the rest to its
            // right: from 16 to 40, left grows by 8 and width by 16.
            int32_t t = (minWidth - cellWidth) / 3;
            cellWidth = minWidth;
            width += 2 * t;
            left += t;
        }
    }
    SCellGeometry g;
    g.width = cellWidth;
    g.height = cellHeight;
    g.originX = left;
    g.originY = ascent;
    // A glyph narrower than the space is centred by its advance: advance 6 in width 16 with left 0
    // puts the origin at 5.
    if (glyph && advance < width && advance + left < width)
        g.originX = left + (width - advance - left) / 2;
    return g;
}

// ---------------------------------------------------------------- measurements

const CGlyph* CBmpFont::FindMeasureGlyph(const char* name) const
{
    // Falls back to the Unicode value of the name, so that a font whose glyphs are named otherwise
    // can still be measured.
    GlyphIndexEx r = mGlyphs.FindByName(name);
    if (r.glyph < 0)
    {
        uint32_t u = UnicodeOfGlyphName(name, true);
        if (u < 0xFFFF)
            r = mGlyphs.FindByUnicode(static_cast<uint16_t>(u));
    }
    return GetGlyph(r.glyph);
}

// Estimates a measure as a share of the pixel size: 0.7 at 20 pixels gives 14.
int32_t CBmpFont::FallbackFromPixelSize(double factor) const
{
    return RoundHalfDownToInt(factor * mDimensions->PIXEL_SIZE);
}

int32_t CBmpFont::MeasureTop(const char* const* names, int32_t count, double fallback) const
{
    // Tells glyphs that measure 0 from no glyphs at all; only the latter uses the fallback.
    bool any = false;
    int32_t best = 0;
    for (int32_t i = 0; i < count; ++i)
        if (const CGlyph* g = FindMeasureGlyph(names[i]))
        {
            any = true;
            // The top above the baseline is height plus vertical offset: 12 high at offset -3
            // reaches 9. Since best starts at 0, the result is not negative.
            best = std::max(best, g->GetHeight() + g->GetYOffset());
        }
    return any ? best : FallbackFromPixelSize(fallback);
}

int32_t CBmpFont::MeasureAscent() const
{
    static const char* const kNames[] = {"B", "D", "I", "J", "K"};
    return MeasureTop(kNames, 5, 0.7);
}

int32_t CBmpFont::MeasureDescent() const
{
    static const char* const kNames[] = {"g", "j", "p", "q"};
    bool any = false;
    int32_t best = 0;
    for (const char* n : kNames)
        if (const CGlyph* g = FindMeasureGlyph(n))
        {
            any = true;
            // The offset is negated so that depth below the baseline counts as positive: -4 gives
            // 4, and glyphs above the baseline leave 0.
            best = std::max<int32_t>(best, -g->GetYOffset());
        }
    return any ? best : FallbackFromPixelSize(0.3);
}

int32_t CBmpFont::MeasureXHeight() const
{
    static const char* const kNames[] = {"x", "y", "v", "w"};
    return MeasureTop(kNames, 4, 0.4);
}

int32_t CBmpFont::MeasureCapHeight() const
{
    static const char* const kNames[] = {"H", "I", "K", "L", "B", "E", "F"};
    return MeasureTop(kNames, 7, 0.6);
}

int32_t CBmpFont::MeasureSpaceWidth() const
{
    if (const CGlyph* g = FindMeasureGlyph("space"))
        return g->GetAdvance();
    if (const CGlyph* g = FindMeasureGlyph("visiblespace"))
        return g->GetAdvance();
    double points = mDimensions->pointSize;
    // A third of the size, roughly, turned from points into pixels: 12 points at 96 dots per inch
    // give 12 * 10 * 96 * 0.33 / 720 = 5.28, so 5.
    return RoundHalfDownToInt(points * 10.0 * mDimensions->RESOLUTION_X * 0.33 / 720.0);
}

namespace
{
// Looks up the 26 letters by name alone, without the Unicode fallback. Missing letters do not
// count in the average, which is cut to a whole number: 20 over 3 letters gives 6. Without any
// letter it is 0.
int32_t AverageLetterAdvance(const CBmpFont& font, char first)
{
    int64_t sum = 0;
    int32_t count = 0;
    for (char c = first; c < first + 26; ++c)
    {
        char name[2] = {c, 0};
        GlyphIndexEx r = font.GetGlyphs().FindByName(name);
        if (const CGlyph* g = font.GetGlyph(r.glyph))
        {
            sum += g->GetAdvance();
            ++count;
        }
    }
    return count ? static_cast<int32_t>(sum / count) : 0;
}
} // namespace

int32_t CBmpFont::MeasureCapitalWidth() const
{
    return AverageLetterAdvance(*this, 'A');
}

int32_t CBmpFont::MeasureLowercaseWidth() const
{
    return AverageLetterAdvance(*this, 'a');
}

// Gives a width only if the dollar sign and all ten digits exist and share one advance; one
// missing or different figure makes it 0.
int32_t CBmpFont::MeasureFigureWidth() const
{
    const CGlyph* dollar = FindMeasureGlyph("dollar");
    if (!dollar)
        return 0;
    static const char* const kDigits[] = {"zero", "one", "two", "three", "four",
                                          "five", "six", "seven", "eight", "nine"};
    for (const char* d : kDigits)
    {
        const CGlyph* g = FindMeasureGlyph(d);
        if (!g || g->GetAdvance() != dollar->GetAdvance())
            return 0;
    }
    return dollar->GetAdvance();
}

int32_t CBmpFont::GetAverageWidth() const
{
    // A stored width wins over a computed one, and 0 stands for unknown in both.
    if (mDimensions->AVERAGE_WIDTH != 0)
        return mDimensions->AVERAGE_WIDTH;
    int32_t computed = ComputeAverageWidth();
    if (computed != 0)
        return computed;
    // Half the pixel size in tenths of a pixel, so 16 pixels give 80.
    return mDimensions->GetPixelSize(true) * 10 / 2;
}

namespace
{
// Whether a glyph's picture holds any ink.
bool DrawsInk(const CGlyph& g)
{
    if (!g.HasBitmap())
        return false;
    uint32_t maximum = 0;
    for (int32_t y = 0; y < g.GetHeight(); ++y)
        for (int32_t x = 0; x < g.GetWidth(); ++x)
            if (g.GetInkLevel(x, y, maximum) != 0)
                return true;
    return false;
}
} // namespace

// Compares each glyph with the first one that counts. Glyphs with neither advance nor ink are
// passed over, but an inked glyph of advance 0 takes part. A font with nothing to compare agrees.
bool CBmpFont::AdvancesAgree() const
{
    const CGlyph* first = nullptr;
    for (int32_t i = 0; i < GetGlyphCount(); ++i)
    {
        const CGlyph* g = GetGlyph(i);
        if (!g || (g->GetAdvance() == 0 && !DrawsInk(*g)))
            continue;
        if (!first)
            first = g;
        else if (g->GetAdvance() != first->GetAdvance())
            return false;
    }
    return true;
}

// Returns true only if the style was changed, either by giving up the fixed pitch or by getting it
// back.
bool CBmpFont::ConformSpacingToAdvances()
{
    const bool agree = AdvancesAgree();
    if (mStyle.IsFixedPitch() && !agree)
    {
        // Saved before SetSpacing overwrites it, so that the exact former mark can be restored.
        mSpacingWhileAgreeing = mStyle.SPACING;
        mStyle.SetSpacing(false, false);
        return true;
    }
    // Advances that agree again (an undo) give the mark back.
    if (agree && mSpacingWhileAgreeing != 0 && mStyle.SPACING == 8)
    {
        mStyle.SPACING = mSpacingWhileAgreeing;
        mSpacingWhileAgreeing = 0;
        return true;
    }
    // Fixed pitch here means the advances agree, so a remembered mark is out of date and must not
    // come back later.
    if (mStyle.IsFixedPitch())
        mSpacingWhileAgreeing = 0;
    return false;
}

SGlyphRect CBmpFont::GetBoundsRect() const
{
    // The cast is needed because GetBounds is not const.
    SFontBounds b = const_cast<CGlyphsList&>(mGlyphs).GetBounds();
    SGlyphRect r;
    r.left = b.xOffset;
    // Turns offsets that count upwards into coordinates that count downwards from the baseline:
    // height 12 at offset -3 gives top -9 and bottom 3.
    r.top = -b.yOffset - b.height;
    r.right = b.xOffset + b.width;
    r.bottom = -b.yOffset;
    return r;
}

void CBmpFont::UpdateDimensionsFromBounds()
{
    SFontBounds b = mGlyphs.GetBounds();
    // Ascent and descent are both measured from the baseline: height 12 at offset -3 gives 9 and
    // 3. The average width is passed back unchanged.
    mDimensions->SetAscentDescent(static_cast<int16_t>(b.height + b.yOffset), static_cast<int16_t>(-b.yOffset),
                                  static_cast<int16_t>(mDimensions->AVERAGE_WIDTH));
}

void CBmpFont::RefreshFontInfo()
{
    // The order matters: the XLFD name is built last, from the dimensions, style and character set
    // that the earlier steps complete.
    mDimensions->FillSizeDefaults();
    mStyle.CompleteFromNaming(mNaming);
    mFormat.SetCharsetFromCodePage(mNaming);
    mFormat.BuildXlfdName(mNaming, mStyle, *mDimensions);
}

bool CBmpFont::Rescale(int32_t pointSize, int32_t resolutionX, int32_t resolutionY, int32_t method,
                          int32_t parameter)
{
    double fx = 1.0, fy = 1.0;
    // The factors compare the new size with the stored one, so they must be fetched before the
    // resolution and point size are overwritten.
    bool scale = mDimensions->GetRescaleFactors(static_cast<int16_t>(pointSize), static_cast<int16_t>(resolutionX),
                                                static_cast<int16_t>(resolutionY), fx, fy);
    if (scale)
    {
        CPixMap work;
        SetupPixMap(work);
        mGlyphs.Scale(fx, fy, method, parameter, work);
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    }
    // Size and resolution are stored even when no scaling is needed; the return value tells only
    // whether glyphs and metrics were scaled.
    mDimensions->SetResolution(static_cast<int16_t>(resolutionX), static_cast<int16_t>(resolutionY));
    mDimensions->SetPointSize(static_cast<int16_t>(pointSize), 0);
    if (scale)
        mDimensions->RescaleMetrics(fx, fy);
    return scale;
}

void CBmpFont::ShiftMetric(int32_t kind, int32_t amount)
{
    mGlyphs.GetBounds();
    switch (kind)
    {
    case 0:
        // Raises all glyphs while the line height stays the same: ascent 13 and descent 3 moved by
        // 2 become 15 and 1.
        mDimensions->FONT_ASCENT += amount;
        mDimensions->FONT_DESCENT -= amount;
        mGlyphs.ShiftYOffsets(amount);
        break;
    case 1: mDimensions->FONT_ASCENT += amount; break;
    case 2: mDimensions->FONT_DESCENT += amount; break;
    // Goes through the glyph list, unlike the plain metric changes around it, because advances
    // belong to the glyphs.
    case 3: mGlyphs.ShiftAdvances(*this, amount); break;
    case 4:
        if (amount != 0)
            for (int32_t i = 0; i < GetGlyphCount(); ++i)
                GetGlyph(i)->ShiftXOffset(*this, amount);
        break;
    case 5: mDimensions->CAP_HEIGHT += amount; break;
    case 6: mDimensions->X_HEIGHT += amount; break;
    default: break;
    }
}

// ---------------------------------------------------------------- fitting

namespace
{
// A positive result is a whole enlargement: 10 into 35 gives 3. A negative one is minus twice the
// ratio, cut to a whole number: 30 into 20 gives -3, for one and a half times too large. Empty
// sizes give 1.
int32_t FitFactor(int32_t cell, int32_t target)
{
    if (cell <= 0 || target <= 0)
        return 1;
    if (cell < target)
        return target / cell;
    if (cell == target)
        return 1;
    return -(2 * cell / target);
}
} // namespace

int32_t CBmpFont::FitCellInRect(const SGlyphRect& rect, bool fixed, int32_t largestFactor, int32_t& originX,
                                int32_t& originY)
{
    // Leaves a margin of one pixel on every side.
    SGlyphRect r{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    SFontBounds b = mGlyphs.GetBounds();
    int32_t ascent = mDimensions->FONT_ASCENT, descent = mDimensions->FONT_DESCENT;
    int32_t cellWidth = b.width, cellHeight = ascent + descent;
    int32_t rw = r.right - r.left, rh = r.bottom - r.top;
    int32_t fx = FitFactor(cellWidth, rw);
    int32_t factor;
    // The smaller factor wins, so that the cell fits in both directions. Without a usable height,
    // the width decides alone and may only reduce.
    if (cellHeight > 0 && rh > 0)
        factor = std::min(fx, FitFactor(cellHeight, rh));
    else
        factor = fx <= 0 ? fx : 1;
    if (fixed && factor > largestFactor)
        factor = largestFactor;
    originX = 0;
    originY = ascent;
    // When not fixed, a cell that could be enlarged is drawn at its own size and centred instead.
    // In a rectangle from 0 to 102 the inner width is 100, so an extent of 40 starts at 1 + 30 =
    // 31. One too large for its side starts at the inner edge.
    if (!fixed && factor > 1)
    {
        factor = 1;
        int32_t extent = b.width + b.xOffset;
        int32_t x = extent < rw ? r.left + (rw - extent) / 2 : r.left;
        int32_t y = cellHeight < rh ? r.top + (rh - cellHeight) / 2 : r.top;
        originX = x;
        originY = ascent + y;
    }
    return factor;
}

bool CBmpFont::AutoKernPair(CPixMap& work, int32_t left, int32_t right, const SAutoKernParams& params)
{
    CGlyph* l = GetGlyph(left);
    if (!l || left == 0x7FFFFFFF)
        return false;
    int32_t current = left == -1 ? 0 : mGlyphs.GetKerning(left, right);
    int32_t value = current;
    // The work map belongs to the caller, who can use the same one for many pairs; it is set up
    // anew for each.
    SetupPixMap(work);
    bool ok = l->FitKerning(work, *this, GetGlyph(right), params.targetDistance, params.keepThreshold,
                            params.allowPositive, params.minimum, current, value);
    // The pair is stored only when the fitted value differs, so true means that the kerning really
    // changed.
    if (ok && value != current)
    {
        mGlyphs.SetKerning(left, right, value);
        return true;
    }
    return false;
}
