/*
 * Loads small font tables into memory, resets or edits them, and writes them back. Each Read
 * begins with BeginRead, sizes its buffers through Alloc and returns early when the data runs
 * short, so a table can be left partly filled. Each Write begins with BeginWrite, and the tables
 * with ranges, records or groups take their counts from the vectors at that point. Two tables lean
 * on the rest of the font: hdmx keeps one width per glyph of the font, and LTSH has no array of
 * its own but stores its values in the glyphs of glyf.
 */
#include "sfnt/DeviceTables.h"

#include "sfnt/TTF.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

uint16_t FontGlyphCount(const TTF_TABLE* t)
{
    // A table outside a font counts as having 0 glyphs, which gives hdmx records without widths.
    TTF* f = t->GetFont();
    return f ? f->GetGlyphCount() : 0;
}

} // namespace

// ---------------------------------------------------------------- cvt
void cvtTABLE::Read()
{
    if (!BeginRead())
        return;
    // Counts 16-bit values, so an odd last byte is dropped: length 7 gives rawLength 3, and 6
    // bytes are read and later written.
    rawLength = length / 2;
    if (length == 0)
        return;
    if (!Need(length) || !Alloc(rawData, length))
        return;
    ReadBytes(rawData.data(), rawLength * 2); // big-endian bytes kept as in the file
}

void cvtTABLE::Write()
{
    if (!BeginWrite())
        return;
    // rawLength is set before the buffer is filled, so after a failed Read it can exceed what
    // rawData holds; the smaller of the two is written.
    WriteBytes(rawData.data(), std::min<uint32_t>(rawLength * 2, static_cast<uint32_t>(rawData.size())));
}

int16_t cvtTABLE::GetValue(uint32_t i) const
{
    // Both bytes of the value must lie in the buffer; an index past the end reads as 0.
    if (i >= rawLength || 2 * i + 1 >= rawData.size())
        return 0;
    // The high byte comes first: bytes FF 38 give 0xFF38, which is -200 as a signed value.
    return static_cast<int16_t>((rawData[2 * i] << 8) | rawData[2 * i + 1]);
}

// ---------------------------------------------------------------- fpgm / prep
void fpgmTABLE::Read()
{
    if (!BeginRead())
        return;
    // Counted in bytes, where cvt counts 16-bit values.
    rawLength = length;
    if (length == 0)
        return;
    if (!Need(length) || !Alloc(rawData, length))
        return;
    ReadBytes(rawData.data(), length);
}

void fpgmTABLE::Write()
{
    if (!BeginWrite())
        return;
    WriteBytes(rawData.data(), std::min<uint32_t>(rawLength, static_cast<uint32_t>(rawData.size())));
}

// ---------------------------------------------------------------- gasp
TTObject* gaspTABLE::Clone() const
{
    return CloneTable(*this);
}

void gaspTABLE::CopyFrom(const TTObject& other)
{
    auto* o = CopyTableBase<gaspTABLE>(other);
    // Without a source table from CopyTableBase this table's own fields stay as they were.
    if (!o)
        return;
    version = o->version;
    numRanges = o->numRanges;
    ranges = o->ranges;
}

void gaspTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0;
    numRanges = 0;
    ranges.clear();
}

void gaspTABLE::Read()
{
    if (!BeginRead())
        return;
    // The ranges the table holds.
    version = numRanges = 0;
    ranges.clear();
    TTFieldReader f(*this);
    f(version)(numRanges);
    // A range takes 4 bytes, so a stored count of 10 with 12 bytes left comes down to 3.
    numRanges = static_cast<uint16_t>(HeldItems(numRanges, 4));
    if (!numRanges)
        return;
    if (!Alloc(ranges, numRanges))
        return;
    for (auto& r : ranges) {
        r.rangeMaxPPEM = ReadU16();
        r.rangeGaspBehavior = ReadU16();
    }
}

void gaspTABLE::Write()
{
    if (!BeginWrite())
        return;
    numRanges = static_cast<uint16_t>(ranges.size());
    WriteU16(version);
    WriteU16(numRanges);
    for (const auto& r : ranges) {
        WriteU16(r.rangeMaxPPEM);
        WriteU16(r.rangeGaspBehavior);
    }
}

// ---------------------------------------------------------------- hdmx
TTObject* hdmxTABLE::Clone() const
{
    return CloneTable(*this);
}

void hdmxTABLE::CopyFrom(const TTObject& other)
{
    auto* o = CopyTableBase<hdmxTABLE>(other);
    if (!o)
        return;
    version = o->version;
    numRecords = o->numRecords;
    sizeDeviceRecord = o->sizeDeviceRecord;
    records = o->records;
}

void hdmxTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0;
    numRecords = 0;
    sizeDeviceRecord = 0;
    records.clear();
}

void hdmxTABLE::Read()
{
    // Emptied before BeginRead, so that a read that fails at any later check leaves no old records
    // behind.
    numRecords = 0;
    records.clear();
    if (!BeginRead())
        return;
    uint16_t g = FontGlyphCount(this);
    if (!Need(8))
        return;
    version = ReadU16();
    if (version > 256)
        return;
    int16_t n = ReadS16();
    // A negative count must stop here, because the casts to unsigned types below would turn it
    // into a huge one.
    if (n < 0 || n > 2048)
        return;
    sizeDeviceRecord = ReadU32();
    // A size is refused only when it exceeds both limits: with 100 glyphs 200 passes and 201 does
    // not, while with 10 glyphs anything up to 64 passes.
    if (sizeDeviceRecord > 64 && sizeDeviceRecord > 2u * g)
        return;
    // Records too small for the font's glyphs are not read; of the others,
    // those the table holds.
    if (sizeDeviceRecord < 2u + g)
        n = 0;
    n = static_cast<int16_t>(HeldItems(static_cast<uint64_t>(n), sizeDeviceRecord));
    if (!Alloc(records, static_cast<size_t>(n)))
        return;
    numRecords = n;
    for (auto& r : records) {
        int64_t p = InTell();
        r.pixelSize = ReadU8();
        r.maxWidth = ReadU8();
        if (!Alloc(r.widths, g))
            return;
        ReadBytes(r.widths.data(), g);
        // Steps from the record's start, not from the last width, to skip the padding: with 5
        // glyphs and a size of 8, 7 bytes are used and 1 is passed over.
        InSeek(p + sizeDeviceRecord);
    }
}

void hdmxTABLE::Write()
{
    if (!BeginWrite())
        return;
    uint32_t g = FontGlyphCount(this);
    // Two bytes plus g widths, rounded up to a multiple of 4: 5 or 6 glyphs give 8, 7 give 12. The
    // padding written below is therefore 0 to 3 bytes and the subtraction cannot wrap.
    sizeDeviceRecord = (g + 5) & ~3u;
    numRecords = static_cast<int16_t>(records.size());
    WriteU16(version);
    WriteS16(numRecords);
    WriteU32(sizeDeviceRecord);
    for (auto& r : records) {
        // Fits each record to the font's present glyph count: missing widths become 0, and entries
        // left over after RemoveGlyphs are cut off.
        r.widths.resize(g, 0);
        WriteU8(r.pixelSize);
        WriteU8(r.maxWidth);
        WriteBytes(r.widths.data(), g);
        WriteZeros(sizeDeviceRecord - g - 2);
    }
}

void hdmxTABLE::AddGlyph(const TTGLYPH* glyph)
{
    // Set directly, since this class's SetModified would clear the records that are to be
    // extended.
    state = kTTStateEdited;
    TTF* font = GetFont();
    headTABLE* head = font ? font->GetHead() : nullptr;
    uint32_t upem = head ? head->unitsPerEm : 0;
    uint16_t g = FontGlyphCount(this);
    for (auto& r : records) {
        uint8_t w = r.maxWidth;
        // The advance is scaled to the record's pixel size and the fraction dropped: 12 * 1000 /
        // 2048 gives 5. Without a glyph or units per em the record's maxWidth is used.
        if (glyph && upem) // no units per em: no width to scale to
            w = static_cast<uint8_t>(static_cast<uint32_t>(r.pixelSize) * glyph->advanceWidth / upem);
        // The font's count must already include the new glyph, whose width then lands at index g -
        // 1.
        r.widths.resize(g ? g - 1u : 0u, 0);
        r.widths.push_back(w);
    }
}

// Removes the widths from first up to, but not including, last.
void hdmxTABLE::RemoveGlyphs(uint16_t first, uint16_t last)
{
    state = kTTStateEdited;
    if (last <= first)
        return;
    for (auto& r : records) {
        auto& w = r.widths;
        if (last > w.size())
            continue;
        // Moves the tail down without shortening the vector: with 6 widths, first 2 and last 4,
        // entries 4 and 5 land at 2 and 3. Write or AddGlyph trims the rest later.
        std::copy(w.begin() + last, w.end(), w.begin() + first);
    }
}

// ---------------------------------------------------------------- LTSH
void ltshTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0;
}

void ltshTABLE::Read()
{
    if (!BeginRead())
        return;
    // The glyphs whose values the table holds; the others get 1.
    uint16_t numGlyphs = 0;
    version = 0;
    TTFieldReader f(*this);
    f(version)(numGlyphs);
    TTF* font = GetFont();
    glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
    // The values go into glyph objects, so glyf must have its glyphs before this table is read;
    // otherwise nothing is stored.
    uint16_t g = glyf ? static_cast<uint16_t>(glyf->GetChildCount()) : 0;
    const auto n = static_cast<uint16_t>(HeldItems(std::min(numGlyphs, g), 1));
    for (uint16_t i = 0; i < g; ++i) {
        TTGLYPH* gl = glyf->GetGlyph(i);
        // The byte is read even when the glyph is null, to keep the following values matched to
        // their glyphs.
        uint8_t v = i < n ? ReadU8() : 1;
        if (gl)
            gl->ltshYPel = v;
    }
}

void ltshTABLE::Write()
{
    TTF* font = GetFont();
    glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
    // BeginWrite comes last in the test, so no table is started when there are no glyphs to write.
    if (!glyf || glyf->IsEmpty() || !BeginWrite())
        return;
    uint16_t g = static_cast<uint16_t>(glyf->GetChildCount());
    WriteU16(version);
    WriteU16(g);
    for (uint16_t i = 0; i < g; ++i) {
        TTGLYPH* gl = glyf->GetGlyph(i);
        WriteU8(gl ? gl->ltshYPel : 1);
    }
}

// ---------------------------------------------------------------- PCLT
void pcltTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    TTF* font = GetFont();
    headTABLE* head = font ? font->GetHead() : nullptr;
    hheaTABLE* hhea = font ? font->GetHhea() : nullptr;
    // Without a head table 2048 units are assumed, giving a pitch of 1372 and an xHeight of 1024.
    int32_t u = head ? head->unitsPerEm : 2048;
    version = 0x00010000;
    fontNumber = 0;
    pitch = static_cast<uint16_t>(u * 0.67);
    xHeight = static_cast<uint16_t>(u / 2);
    style = 0;
    typeFamily = 0;
    capHeight = static_cast<uint16_t>(hhea ? hhea->ascender : 0);
    symbolSet = 926;
    std::memset(typeface, ' ', sizeof typeface);
    characterComplement[0] = 0xFE;
    std::memset(characterComplement + 1, 0xFF, 7);
    // Exactly 6 characters fill the field; no terminating zero is copied.
    std::memcpy(fileName, "   R00", 6);
    strokeWeight = widthType = 0;
    serifStyle = reserved = 0;
}

void pcltTABLE::Read()
{
    if (!BeginRead())
        return;
    // The fields a short table holds; the others keep a new table's values.
    StartFromDefaults();
    TTFieldReader f(*this);
    f(version)(fontNumber);
    for (uint16_t* p : {&pitch, &xHeight, &style, &typeFamily, &capHeight, &symbolSet})
        f(*p);
    f.Bytes(typeface, 16).Bytes(characterComplement, 8).Bytes(fileName, 6)(strokeWeight)(widthType)(serifStyle)(
        reserved);
}

void pcltTABLE::Write()
{
    if (!BeginWrite())
        return;
    WriteU32(version);
    WriteU32(fontNumber);
    // The order must match the list in Read, as the fields have no tags.
    for (uint16_t v : {pitch, xHeight, style, typeFamily, capHeight, symbolSet})
        WriteU16(v);
    WriteBytes(typeface, 16);
    WriteBytes(characterComplement, 8);
    WriteBytes(fileName, 6);
    WriteU8(static_cast<uint8_t>(strokeWeight));
    WriteU8(static_cast<uint8_t>(widthType));
    WriteU8(serifStyle);
    WriteU8(reserved);
}

// ---------------------------------------------------------------- VDMX
TTObject* vdmxTABLE::Clone() const
{
    return CloneTable(*this);
}

void vdmxTABLE::CopyFrom(const TTObject& other)
{
    auto* o = CopyTableBase<vdmxTABLE>(other);
    if (!o)
        return;
    version = o->version;
    numRecs = o->numRecs;
    numRatios = o->numRatios;
    ratios = o->ratios;
    groups = o->groups;
}

void vdmxTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = numRecs = numRatios = 0;
    ratios.clear();
    groups.clear();
}

void vdmxTABLE::Read()
{
    if (!BeginRead())
        return;
    // Group offsets count from here, the table's first byte.
    int64_t start = InTell();
    if (!Need(6))
        return;
    version = ReadU16();
    numRecs = ReadU16();
    numRatios = ReadU16();
    // Each ratio needs 4 bytes plus a 2-byte offset, and each group at least its 4-byte header;
    // the entries are checked group by group.
    if (!Need(6ull * numRatios + 4ull * numRecs) || !Alloc(ratios, numRatios) || !Alloc(groups, numRecs))
        return;
    for (auto& r : ratios) {
        r.bCharSet = ReadU8();
        r.xRatio = ReadU8();
        r.yStartRatio = ReadU8();
        r.yEndRatio = ReadU8();
        r.groupIndex = -1;
    }
    // The offsets form an array of their own after all the ratios, hence the second pass.
    for (auto& r : ratios)
        r.offset = ReadU16();
    for (uint16_t i = 0; i < numRecs; ++i) {
        int64_t p = InTell();
        // A ratio belongs to the group that starts at its offset; several ratios may share one
        // group.
        for (auto& r : ratios)
            if (start + r.offset == p)
                r.groupIndex = static_cast<int16_t>(i);
        TTVdmxGroup& g = groups[i];
        if (!Need(4))
            return;
        g.recs = ReadU16();
        g.startsz = ReadU8();
        g.endsz = ReadU8();
        if (!Need(6ull * g.recs) || !Alloc(g.entries, g.recs))
            return;
        for (auto& e : g.entries) {
            e.yPelHeight = ReadU16();
            e.yMax = ReadS16();
            e.yMin = ReadS16();
        }
    }
    // Drops ratios whose offset matched no group. The last ratio fills the gap and i stays put, so
    // that the moved one is tested too.
    for (size_t i = 0; i < ratios.size();) {
        if (ratios[i].groupIndex == -1) {
            ratios[i] = ratios.back();
            ratios.pop_back();
            continue;
        }
        ++i;
    }
    numRatios = static_cast<uint16_t>(ratios.size());
}

void vdmxTABLE::Write()
{
    if (!BeginWrite())
        return;
    numRatios = static_cast<uint16_t>(ratios.size());
    numRecs = static_cast<uint16_t>(groups.size());
    WriteU16(version);
    WriteU16(numRecs);
    WriteU16(numRatios);
    for (const auto& r : ratios) {
        WriteU8(r.bCharSet);
        WriteU8(r.xRatio);
        WriteU8(r.yStartRatio);
        WriteU8(r.yEndRatio);
    }
    std::vector<uint32_t> groupOffsets;
    // The first group follows the 6-byte header and 6 bytes per ratio: with 2 ratios it starts at
    // 18, and if it has 3 entries the next starts at 40.
    uint32_t at = 6 + 6u * numRatios;
    for (auto& g : groups) {
        g.recs = static_cast<uint16_t>(g.entries.size());
        groupOffsets.push_back(at);
        at += 4 + 6u * g.recs;
    }
    for (auto& r : ratios) {
        // A ratio without a valid group index keeps the offset it had.
        if (r.groupIndex >= 0 && static_cast<size_t>(r.groupIndex) < groupOffsets.size())
            r.offset = static_cast<uint16_t>(groupOffsets[static_cast<size_t>(r.groupIndex)]);
        WriteU16(r.offset);
    }
    // Must run in the same order as the loop that worked out the offsets.
    for (const auto& g : groups) {
        WriteU16(g.recs);
        WriteU8(g.startsz);
        WriteU8(g.endsz);
        for (const auto& e : g.entries) {
            WriteU16(e.yPelHeight);
            WriteS16(e.yMax);
            WriteS16(e.yMin);
        }
    }
}
