/*
 * Reads, writes and recomputes the TrueType tables that describe a font as a whole: header,
 * metrics headers and metrics, limits and glyph places. The glyph list of glyf is the state they
 * share. On reading, maxp creates the glyphs, loca gives each its byte range, and hmtx and vmtx
 * fill in advances and bearings; loca also needs the offset format from head, and the metrics need
 * the long-entry counts from hhea and vhea, so those come first. On writing, loca sets the format
 * in head and the metrics tables refresh their headers, so header values are settled only after
 * that.
 */
#include "sfnt/headTABLE.h"

#include "sfnt/DeviceTables.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/glyfTABLE.h"

#include <algorithm>
#include <chrono>

namespace {

// Holds the one override shared by SfntClock::Now and SfntClock::Set. As a function-local static
// it is built on first use, so it is ready even for a caller that runs during static
// initialisation. Empty means the system clock.
std::optional<int64_t>& FixedClock()
{
    static std::optional<int64_t> fixed;
    return fixed;
}

// The high half goes first, the same order in which headTABLE::Read takes the two halves.
void WriteDate(TTF_TABLE* t, const SfntDate& d)
{
    t->WriteU32(d.high);
    t->WriteU32(d.low);
}

// Accepts a null font and gives null for a missing or empty glyf as well, so callers need one
// test. A result that is not null also proves that the font pointer is valid.
glyfTABLE* LiveGlyf(TTF* font)
{
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    return g && !g->IsEmpty() ? g : nullptr;
}

// How many glyphs the loca of the file can place: one offset each and one
// more for the end of the last (short offsets without a head read yet).
// 0 when a glyf of the file has no loca at all: none of its glyphs has a
// place. -1 when the font holds no loca of the file, which bounds nothing.
int64_t LocaCapacity(TTF* font)
{
    TTF_TABLE* loca = font ? font->GetTableById(kTTIdloca) : nullptr;
    if (!loca) {
        TTF_TABLE* glyf = font ? font->GetTableById(kTTIdglyf) : nullptr;
        return glyf && glyf->GetState() == kTTStateEmpty && glyf->FindInput() ? 0 : -1;
    }
    // A loca changed in memory no longer tells how many offsets the file holds, so it must not
    // limit the count.
    if (loca->GetState() == kTTStateModified || loca->GetState() == kTTStateEdited)
        return -1;
    TTF_FILE* in = loca->FindInput();
    if (!in)
        return -1;
    // The stated table length can run past the end of the file, so only bytes that are there
    // count; an offset beyond the end gives 0 instead of a negative size.
    const int64_t inFile = std::max<int64_t>(0, in->Size() - static_cast<int64_t>(loca->GetFileOffset()));
    const int64_t bytes = std::min<int64_t>(loca->GetFileLength(), inFile);
    headTABLE* head = font->GetHead();
    // Until head is loaded the entry size is unknown. Two bytes gives the larger capacity, so the
    // guess can't cut off glyphs that a short-format font really has.
    const int64_t entry = head && head->GetState() == kTTStateLoaded && head->indexToLocFormat != 0 ? 4 : 2;
    // Ten bytes of short offsets are 5 entries and place 4 glyphs. A loca too small for one entry
    // would come to -1, which callers take as no limit, so it is raised to 0.
    return std::max<int64_t>(0, bytes / entry - 1);
}

} // namespace

// Seconds since 1970. A value given to SfntClock::Set wins over the system clock, which makes the
// dates written to a font repeatable.
int64_t SfntClock::Now()
{
    if (FixedClock())
        return *FixedClock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Passing std::nullopt hands control back to the system clock.
void SfntClock::Set(std::optional<int64_t> fixedSeconds) { FixedClock() = fixedSeconds; }

uint32_t GetMacEpochOffset() { return kMacEpochOffset; }

// Turns a font date into seconds since 1970; dates before then come out negative. An all-zero date
// counts as not set and gives 0, the same result as 1970 itself, so callers that must tell them
// apart have to test IsZero first.
int64_t SfntDateToTime(const SfntDate& date)
{
    if (date.IsZero())
        return 0;
    // The full 64-bit value counts from 1904.
    uint64_t v = (static_cast<uint64_t>(date.high) << 32) | date.low;
    // Wraps instead of overflowing for dates near the 64-bit limit.
    return static_cast<int64_t>(v - static_cast<uint64_t>(kMacEpochOffset));
}

void SetSfntDateNow(SfntDate& date)
{
    int64_t v = SfntClock::Now() + kMacEpochOffset;
    // A fixed clock set before the font epoch would give a negative count, which would turn into a
    // huge date once cast to unsigned.
    if (v < 0)
        v = 0;
    date.high = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
    date.low = static_cast<uint32_t>(static_cast<uint64_t>(v));
}

// A hint outside -2 to 2 gives an empty string, not null, so the result can be used without a
// test.
const char* GetDirectionHintName(int hint)
{
    switch (hint) {
    case -2: return "Right to left and neutrals";
    case -1: return "Right to left only";
    case 0: return "Mixed";
    case 1: return "Left to right only";
    case 2: return "Left to right and neutrals";
    default: return "";
    }
}

// ---------------------------------------------------------------- head
void headTABLE::Read()
{
    if (!BeginRead())
        return;
    // Without its units per em nothing of the font can be measured; the
    // fields after them that a short table lacks keep a new table's values.
    if (!Need(20))
        return;
    // The 20 bytes required above are four 32-bit fields and two 16-bit ones, ending with
    // unitsPerEm. The defaults must go in before the reader runs, or they would overwrite what it
    // read.
    StartFromDefaults();
    TTFieldReader f(*this);
    f(version)(fontRevision)(checkSumAdjustment)(magicNumber)(flags)(unitsPerEm)(created.high)(created.low)(
        modified.high)(modified.low)(xMin)(yMin)(xMax)(yMax)(macStyle)(lowestRecPPEM)(fontDirectionHint);
    // Measured before the field is taken, because reading it uses up the bytes. Once the defaults
    // are in, a stored format can't be told from a default one by its value, and locaTABLE::Read
    // must not decode offsets by a format the file never gave.
    const bool heldFormat = TableRemaining() >= 2;
    f(indexToLocFormat)(glyphDataFormat);
    locaFormatHeld = heldFormat;
}

void headTABLE::Write()
{
    if (!BeginWrite())
        return;
    WriteU32(version);
    WriteU32(fontRevision);
    // The file checksum that this field adjusts is taken with the field at zero, so zero is
    // written here and the real value can only be worked out once the other tables are done.
    checkSumAdjustment = 0;
    WriteU32(0);
    WriteU32(magicNumber);
    WriteU16(flags);
    WriteU16(unitsPerEm);
    // Each write stamps the current time, so two writes of the same font differ unless
    // SfntClock::Set has fixed the clock. The creation date is left alone.
    SetSfntDateNow(modified);
    WriteDate(this, created);
    WriteDate(this, modified);
    WriteS16(xMin);
    WriteS16(yMin);
    WriteS16(xMax);
    WriteS16(yMax);
    WriteU16(macStyle);
    WriteU16(lowestRecPPEM);
    WriteS16(fontDirectionHint);
    WriteS16(indexToLocFormat);
    WriteS16(glyphDataFormat);
}

// Drops what the table held and fills in the values of a new one. The offset format is
// provisional, since locaTABLE::Write picks it from the size of the glyph data, and the box stays
// empty until UpdateBounds runs.
void headTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0x00010000;
    fontRevision = 0;
    checkSumAdjustment = 0;
    magicNumber = 0x5F0F3CF5;
    flags = 0;
    unitsPerEm = 2048;
    created = modified = SfntDate{};
    xMin = yMin = xMax = yMax = 0;
    macStyle = 0;
    lowestRecPPEM = 9;
    fontDirectionHint = 2;
    indexToLocFormat = 1;
    glyphDataFormat = 0;
}

// Sets the font box to the union of the glyph boxes, widened on each side by the margin of the
// font. With xMin of -50 and 20, xMax of 600 and 700 and a margin of 10, the box runs from -60 to
// 710. It uses the boxes the glyphs hold now, so those must be up to date. Without live glyphs
// nothing changes, not even the dates.
void headTABLE::UpdateBounds()
{
    TTF* font = GetFont();
    glyfTABLE* g = LiveGlyf(font);
    if (!g)
        return;
    state = kTTStateEdited;
    SetSfntDateNow(modified);
    // Only a missing creation date is filled in; one read from a file survives.
    if (created.IsZero())
        created = modified;
    int32_t x0 = 0x7FFF, y0 = 0x7FFF, x1 = 0, y1 = 0;
    bool any = false;
    for (int32_t i = 0; i < g->GetChildCount(); ++i) {
        TTGLYPH* gl = g->GetGlyph(i);
        // A blank glyph has no outline, and its box of zeros would drag the font box to the
        // origin: an xMin of 50 would become 0.
        if (!gl || gl->GetKind() == kGlyphEmpty)
            continue;
        any = true;
        x0 = std::min<int32_t>(x0, gl->xMin);
        y0 = std::min<int32_t>(y0, gl->yMin);
        x1 = std::max<int32_t>(x1, gl->xMax);
        y1 = std::max<int32_t>(y1, gl->yMax);
    }
    if (!any) // no outline at all: an empty box, not the start values
        x0 = y0 = x1 = y1 = 0;
    int32_t m = font->GetBoundsMargin();
    xMin = static_cast<int16_t>(x0 - m);
    yMin = static_cast<int16_t>(y0 - m);
    xMax = static_cast<int16_t>(x1 + m);
    yMax = static_cast<int16_t>(y1 + m);
}

// ---------------------------------------------------------------- hhea / vhea
void hheaTABLE::Read()
{
    if (!BeginRead())
        return;
    // No minimum length is asked for here, unlike in head and maxp.
    StartFromDefaults();
    TTFieldReader f(*this);
    f(version)(ascender)(descender)(lineGap)(advanceWidthMax)(minLeftSideBearing)(minRightSideBearing)(xMaxExtent)(
        caretSlopeRise)(caretSlopeRun)(caretOffset);
    // The reserved words are kept as read, so that Write gives them back unchanged.
    for (int16_t& r : reserved)
        f(r);
    f(metricDataFormat)(numberOfHMetrics);
}

// Writes the fields as they stand. The totals are refreshed by UpdateMetrics, which
// hmtxTABLE::Write calls, so glyph changes show up here only if that has run before;
// vheaTABLE::Write refreshes its own.
void hheaTABLE::Write()
{
    if (!BeginWrite())
        return;
    if (!LiveGlyf(GetFont()))
        return;
    WriteU32(version);
    WriteS16(ascender);
    WriteS16(descender);
    WriteS16(lineGap);
    WriteU16(advanceWidthMax);
    WriteS16(minLeftSideBearing);
    WriteS16(minRightSideBearing);
    WriteS16(xMaxExtent);
    WriteS16(caretSlopeRise);
    WriteS16(caretSlopeRun);
    WriteS16(caretOffset);
    for (int16_t r : reserved)
        WriteS16(r);
    WriteS16(metricDataFormat);
    WriteU16(numberOfHMetrics);
}

// Derives the line metrics from the units per em of head, or 2048 without a head. For 2048 that
// gives an ascender of 1536, a descender of -348 and a line gap of 61. For 65535 the ascender
// would be 49151 and stops at 32767.
void hheaTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    TTF* font = GetFont();
    headTABLE* head = font ? font->GetHead() : nullptr;
    int32_t upem = head ? head->unitsPerEm : 2048;
    version = 0x00010000;
    // Truncated toward zero; a units per em read from a file can make a
    // value beyond 16 bits, which stops at the nearest end.
    auto scaled = [upem](double k) { return static_cast<int16_t>(std::clamp(upem * k, -32768.0, 32767.0)); };
    ascender = scaled(0.75);
    descender = scaled(-0.17);
    lineGap = scaled(0.03);
    advanceWidthMax = 0;
    minLeftSideBearing = minRightSideBearing = xMaxExtent = 0;
    // A rise of 1 with a run of 0 is an upright caret.
    caretSlopeRise = 1;
    caretSlopeRun = caretOffset = 0;
    std::fill(std::begin(reserved), std::end(reserved), 0);
    metricDataFormat = 0;
    numberOfHMetrics = 0;
}

// Recomputes the totals from the glyphs. With an advance of 600, a left bearing of 50 and a box
// from 0 to 500, a glyph has an extent of 550 and a right bearing of 50.
void hheaTABLE::UpdateMetrics()
{
    state = kTTStateEdited;
    advanceWidthMax = 0;
    int16_t minL = 0x7FFF, minR = 0x7FFF, maxExt = 0;
    bool any = false;
    TTF* font = GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    int32_t n = g ? g->GetChildCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
        TTGLYPH* gl = g->GetGlyph(i);
        if (!gl)
            continue;
        // Taken before the test for blank glyphs: a space has an advance that counts, but no
        // outline whose bearings could.
        if (gl->advanceWidth > advanceWidthMax)
            advanceWidthMax = gl->advanceWidth;
        if (gl->GetKind() == kGlyphEmpty)
            continue;
        any = true;
        minL = std::min(minL, gl->leftSideBearing);
        minR = std::min(minR, gl->RightSideBearing());
        maxExt = std::max(maxExt, gl->XExtent());
    }
    // Without an outline the minima would still hold their start value of 0x7FFF.
    if (!any)
        minL = minR = 0;
    minLeftSideBearing = minL;
    minRightSideBearing = minR;
    xMaxExtent = maxExt;
    // Each glyph gets a long entry, so hmtx ends without bare bearings; vhea shortens its count
    // instead.
    numberOfHMetrics = static_cast<uint16_t>(n);
}

void vheaTABLE::Read()
{
    if (!BeginRead())
        return;
    StartFromDefaults();
    TTFieldReader f(*this);
    f(version)(vertTypoAscender)(vertTypoDescender)(vertTypoLineGap)(advanceHeightMax)(minTopSideBearing)(
        minBottomSideBearing)(yMaxExtent)(caretSlopeRise)(caretSlopeRun)(caretOffset);
    for (int16_t& r : reserved)
        f(r);
    f(metricDataFormat)(numOfLongVerMetrics);
}

void vheaTABLE::Write()
{
    if (!BeginWrite())
        return;
    if (!LiveGlyf(GetFont()))
        return;
    // Must come before the first field, since it can change the version as well as the totals and
    // the count.
    UpdateMetrics();
    WriteU32(version);
    WriteS16(vertTypoAscender);
    WriteS16(vertTypoDescender);
    WriteS16(vertTypoLineGap);
    WriteU16(advanceHeightMax);
    WriteS16(minTopSideBearing);
    WriteS16(minBottomSideBearing);
    WriteS16(yMaxExtent);
    WriteS16(caretSlopeRise);
    WriteS16(caretSlopeRun);
    WriteS16(caretOffset);
    for (int16_t r : reserved)
        WriteS16(r);
    WriteS16(metricDataFormat);
    WriteU16(numOfLongVerMetrics);
}

void vheaTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0x00010000;
    vertTypoAscender = vertTypoDescender = vertTypoLineGap = 0;
    advanceHeightMax = 0;
    minTopSideBearing = minBottomSideBearing = yMaxExtent = caretSlopeRise = caretSlopeRun = caretOffset = 0;
    std::fill(std::begin(reserved), std::end(reserved), 0);
    metricDataFormat = 0;
    numOfLongVerMetrics = 0;
}

// Recomputes the totals and finds how few long entries vmtx needs. Glyphs at the end that share
// one advance height can do with bare bearings, because a reader repeats the last advance it saw.
void vheaTABLE::UpdateMetrics()
{
    state = kTTStateEdited;
    // 1.0 and 1.1 share this layout; anything else is not a valid version.
    if (version != 0x00010000 && version != 0x00011000)
        version = 0x00010000;
    advanceHeightMax = 0;
    int16_t minT = 0x7FFF, minB = 0x7FFF, maxExt = 0;
    TTF* font = GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    int32_t n = g ? g->GetChildCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
        TTGLYPH* gl = g->GetGlyph(i);
        if (!gl)
            continue;
        advanceHeightMax = std::max(advanceHeightMax, gl->advanceHeight);
        minT = std::min(minT, gl->topSideBearing);
        minB = std::min(minB, gl->BottomSideBearing());
        maxExt = std::max(maxExt, gl->YExtent());
    }
    if (n == 0)
        minT = minB = 0;
    minTopSideBearing = minT;
    minBottomSideBearing = minB;
    yMaxExtent = maxExt;
    // This also covers a font without a glyf, as n is then 0; past this point g is not null.
    if (n == 0) {
        numOfLongVerMetrics = 0;
        return;
    }
    // Walks back over the closing run of equal advances. For heights 1000, 900, 1000, 1000, 1000
    // the count falls from 5 to 3: glyph 2 carries the shared 1000 and glyphs 3 and 4 store only a
    // bearing. It stops at 1, as at least one entry must hold the advance.
    uint16_t last = g->GetGlyph(n - 1) ? g->GetGlyph(n - 1)->advanceHeight : 0;
    int32_t k = n;
    while (k > 1) {
        TTGLYPH* prev = g->GetGlyph(k - 2);
        if (!prev || prev->advanceHeight != last)
            break;
        --k;
    }
    numOfLongVerMetrics = static_cast<uint16_t>(k);
}

// ---------------------------------------------------------------- maxp
void maxpTABLE::Read()
{
    if (!BeginRead())
        return;
    // Version 0.5 holds only the glyph count, without which nothing can be
    // read; of the version 1.0 fields, a short table holds its first ones.
    if (!Need(6))
        return;
    // The 6 bytes required above are the 32-bit version and the 16-bit count.
    StartFromDefaults();
    TTFieldReader f(*this);
    f(version)(numGlyphs);
    // The list follows the order of the fields in the table and must stay the same as the one in
    // Write.
    if (version != 0x00005000)
        for (uint16_t* p : {&maxPoints, &maxContours, &maxCompositePoints, &maxCompositeContours, &maxZones,
                            &maxTwilightPoints, &maxStorage, &maxFunctionDefs, &maxInstructionDefs,
                            &maxStackElements, &maxSizeOfInstructions, &maxComponentElements, &maxComponentDepth})
            f(*p);
    if (error)
        return;
    TTF* font = GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    // A glyf that is already loaded keeps its glyphs; replacing them would lose their outlines.
    if (g && g->GetState() != kTTStateLoaded) {
        // Every glyph needs its place in the file's loca: of a count beyond
        // what it holds, one glyph more than it can place is made, so that
        // loca's read still runs out and fails as before (glyf's, when there
        // is no loca), without building thousands of glyphs first.
        int64_t count = numGlyphs;
        // With a loca that can place 4 glyphs and a count of 60000, 5 glyphs are made. They need 6
        // offsets where the file has 5, so locaTABLE::Read reports a short read. A negative
        // capacity leaves the count as it is.
        if (const int64_t capacity = LocaCapacity(font); capacity >= 0)
            count = std::min<int64_t>(count, capacity + 1);
        // Glyphs from an earlier read go first, because the position in the child list is the
        // glyph index by which loca and the metrics find each glyph.
        g->Clear();
        for (int64_t i = 0; i < count; ++i) {
            // Running out of memory becomes an error of this table instead of an exception; the
            // glyphs added so far stay in glyf.
            auto* gl = new (std::nothrow) TTGLYPH;
            if (!gl) {
                error = kTTErrMemory;
                return;
            }
            g->AddChild(gl);
            if (g->GetError()) {
                error = g->GetError();
                return;
            }
        }
        // With no loca to place them, glyf is read even when empty, and fails.
        if (count > 0 && !font->GetTableById(kTTIdloca))
            g->SetReadFlag(false);
    }
}

void maxpTABLE::Write()
{
    if (!BeginWrite())
        return;
    WriteU32(version);
    // Only a count of zero is filled in from glyf. A count that is already set is written as it
    // is, so code that adds or removes glyphs has to update it.
    if (numGlyphs == 0) {
        TTF* font = GetFont();
        glyfTABLE* g = font ? font->GetGlyf() : nullptr;
        numGlyphs = g ? static_cast<uint16_t>(g->GetChildCount()) : 0;
    }
    WriteU16(numGlyphs);
    // Version 0.5 ends after the glyph count.
    if (version == 0x00005000)
        return;
    for (uint16_t v : {maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones, maxTwilightPoints,
                       maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements, maxSizeOfInstructions,
                       maxComponentElements, maxComponentDepth})
        WriteU16(v);
}

void maxpTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0x00010000;
    numGlyphs = maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
    // One zone, as a new table has no twilight points.
    maxZones = 1;
    maxTwilightPoints = maxStorage = maxFunctionDefs = maxInstructionDefs = maxStackElements = 0;
    maxSizeOfInstructions = maxComponentElements = maxComponentDepth = 0;
}

// Recomputes the limits that follow from the glyphs and programs. Zones, storage, function
// definitions and stack depth can't be read off the glyphs, so they keep their values, as does
// numGlyphs.
void maxpTABLE::UpdateLimits()
{
    TTF* font = GetFont();
    glyfTABLE* g = LiveGlyf(font);
    if (!g)
        return;
    state = kTTStateEdited;
    maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
    maxSizeOfInstructions = maxComponentElements = maxComponentDepth = 0;
    // The instruction limit starts from the larger of the two font programs, and the glyphs below
    // can only raise it.
    if (fpgmTABLE* f = font->GetFpgm())
        maxSizeOfInstructions = static_cast<uint16_t>(std::min<uint32_t>(f->GetRawLength(), 0xFFFF));
    if (prepTABLE* p = font->GetPrep())
        maxSizeOfInstructions = std::max<uint16_t>(maxSizeOfInstructions,
                                                   static_cast<uint16_t>(std::min<uint32_t>(p->GetRawLength(), 0xFFFF)));
    // Caps the value before narrowing it: 70000 becomes 65535, where a plain cast would wrap to
    // 4464 and understate the limit.
    auto raise = [](uint16_t& field, uint32_t v) { field = static_cast<uint16_t>(std::max<uint32_t>(field, std::min<uint32_t>(v, 0xFFFF))); };
    for (int32_t i = 0; i < g->GetChildCount(); ++i) {
        TTGLYPH* gl = g->GetGlyph(i);
        if (!gl)
            continue;
        if (gl->GetKind() == kGlyphSimple) {
            // A negative count is raised to 0 first, since -1 cast to unsigned would read as
            // 65535.
            raise(maxContours, static_cast<uint16_t>(std::max<int16_t>(0, gl->numberOfContours)));
            raise(maxPoints, static_cast<uint16_t>(std::max<int16_t>(0, gl->GetPointCount())));
            raise(maxSizeOfInstructions, gl->instructionLength);
        } else if (gl->GetKind() == kGlyphComposite) {
            auto idx = static_cast<uint16_t>(i);
            // The totals of a composite depend on the glyphs it refers to, so glyf works them out
            // by index. Only its direct components count as elements; nesting shows in the depth.
            raise(maxComponentDepth, g->GetComponentDepth(idx));
            raise(maxCompositePoints, g->GetPointCount(idx));
            raise(maxCompositeContours, g->GetContourCount(idx));
            raise(maxSizeOfInstructions, g->GetInstructionSize(idx));
            raise(maxComponentElements, gl->GetComponentCount());
        }
    }
}

// ---------------------------------------------------------------- hmtx / vmtx
namespace {

// Where a metrics table finds its header, the header's count of long
// entries, and the glyph fields its pairs fill.
template <class Header>
struct MetricsLayout {
    // Pointers to members let one reader and one writer serve both directions; kHorizontal and
    // kVertical pick the fields.
    Header* (TTF::*header)() const;
    uint16_t Header::*longCount;
    uint16_t TTGLYPH::*advance;
    int16_t TTGLYPH::*bearing;
};

constexpr MetricsLayout<hheaTABLE> kHorizontal{&TTF::GetHhea, &hheaTABLE::numberOfHMetrics, &TTGLYPH::advanceWidth,
                                               &TTGLYPH::leftSideBearing};
constexpr MetricsLayout<vheaTABLE> kVertical{&TTF::GetVhea, &vheaTABLE::numOfLongVerMetrics, &TTGLYPH::advanceHeight,
                                             &TTGLYPH::topSideBearing};

// Long entries (advance, bearing) for the first longCount glyphs, then bare
// bearings that repeat the last advance.
template <class Header>
void ReadMetrics(TTF_TABLE& t, const MetricsLayout<Header>& m)
{
    TTF* font = t.GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    Header* h = font ? (font->*m.header)() : nullptr;
    // Tested before BeginRead, so a font without glyphs or without the header leaves this table
    // unread and sets no error.
    if (!g || !h || g->IsEmpty() || h->IsEmpty())
        return;
    if (!t.BeginRead())
        return;
    // The records are read at once; the table ending early stops them with
    // the error of a short read.
    const int32_t count = g->GetChildCount();
    // The header may claim more long entries than there are glyphs; only as many as there are
    // glyphs get read.
    const int32_t longCount = std::min<int32_t>(h->*m.longCount, count);
    // A long entry takes 4 bytes and a bare bearing 2, so 5 glyphs with 3 long entries need 4 * 3
    // + 2 * 2 = 16 bytes.
    const std::vector<uint8_t> bytes = t.ReadAhead(4 * uint64_t(std::max(0, longCount)) + 2 * uint64_t(count - std::max(0, longCount)));
    if (t.GetError())
        return;
    size_t at = 0;
    uint16_t advance = 0;
    for (int32_t i = 0; i < count; ++i) {
        TTGLYPH* gl = g->GetGlyph(i);
        // Each step is checked before its bytes are used, so at never passes the size and the
        // unsigned subtraction can't wrap. Glyphs before the break keep what they were given.
        if (bytes.size() - at < (i < h->*m.longCount ? 4u : 2u)) {
            t.SetError(kTTErrShortRead);
            return;
        }
        // Past the long entries advance keeps its last value, which is how the shared advance
        // reaches the remaining glyphs. With no long entry at all it stays 0.
        if (i < h->*m.longCount) {
            advance = static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
            at += 2;
        }
        const auto bearing = static_cast<int16_t>((bytes[at] << 8) | bytes[at + 1]);
        at += 2;
        // The bytes are used up even when there is no glyph, so that later records stay in line.
        if (gl) {
            gl->*m.advance = advance;
            gl->*m.bearing = bearing;
        }
    }
}

// Mirrors ReadMetrics: pairs for the first glyphs, then bare bearings.
template <class Header>
void WriteMetrics(TTF_TABLE& t, const MetricsLayout<Header>& m)
{
    TTF* font = t.GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    Header* h = font ? (font->*m.header)() : nullptr;
    if (!g || !h || g->IsEmpty() || h->IsEmpty())
        return;
    if (!t.BeginWrite())
        return;
    // Must run before the loop, which takes from the header the count of long entries that this
    // call sets. The header then matches the metrics written here.
    h->UpdateMetrics();
    for (int32_t i = 0; i < g->GetChildCount(); ++i) {
        TTGLYPH* gl = g->GetGlyph(i);
        // A missing glyph still gets its zeros, as an entry is found by its position alone.
        if (i < h->*m.longCount)
            t.WriteU16(gl ? gl->*m.advance : 0);
        t.WriteS16(gl ? gl->*m.bearing : 0);
    }
}

} // namespace

void hmtxTABLE::Read()
{
    ReadMetrics(*this, kHorizontal);
}

void hmtxTABLE::Write()
{
    WriteMetrics(*this, kHorizontal);
}

void vmtxTABLE::Read()
{
    ReadMetrics(*this, kVertical);
}

void vmtxTABLE::Write()
{
    WriteMetrics(*this, kVertical);
}

// ---------------------------------------------------------------- loca
void locaTABLE::Read()
{
    TTF* font = GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    headTABLE* head = font ? font->GetHead() : nullptr;
    if (!g || !head)
        return;
    if (!BeginRead())
        return;
    // The places of the glyphs are about to change, so glyf has to be read after this.
    g->SetReadFlag(false);
    // The offsets are read at once; the table ending early stops them with
    // the error of a short read.
    // A header that ends before its offset format leaves the offsets unreadable.
    if (!head->HoldsLocaFormat()) {
        error = kTTErrShortRead;
        return;
    }
    // Any format other than 0 is taken as long.
    const bool shortFormat = head->indexToLocFormat == 0;
    const size_t entry = shortFormat ? 2 : 4;
    // One offset more than there are glyphs, since a glyph ends where the next one starts.
    const std::vector<uint8_t> bytes = ReadAhead(entry * (uint64_t(g->GetChildCount()) + 1));
    // Rounds down, so a cut-off last entry is not used.
    const size_t entries = bytes.size() / entry;
    // A short entry stores half the offset: bytes 01 2C are 300 and stand for byte 600. In the
    // long form each byte is widened before its shift, as shifting a large first byte by 24 would
    // overflow a signed int.
    auto offset = [&](size_t k) -> uint32_t {
        const uint8_t* b = bytes.data() + k * entry;
        if (shortFormat)
            return static_cast<uint32_t>((b[0] << 8) | b[1]) * 2;
        return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
               (static_cast<uint32_t>(b[2]) << 8) | b[3];
    };
    if (error || entries == 0) {
        error = error ? error : kTTErrShortRead;
        return;
    }
    uint32_t current = offset(0);
    for (int32_t i = 0; i < g->GetChildCount(); ++i) {
        // Glyphs before the missing offset keep the places they were given; the error tells the
        // caller that the rest have none from this table.
        if (size_t(i) + 1 >= entries) {
            error = kTTErrShortRead;
            return;
        }
        uint32_t following = offset(size_t(i) + 1);
        TTGLYPH* gl = g->GetGlyph(i);
        if (gl) {
            gl->dataOffset = current;
            // Offsets 0, 100, 100, 250 give lengths 100, 0 and 150; equal neighbours mean a blank
            // glyph. A falling offset gives 0, where the subtraction would wrap to a huge length.
            gl->dataLength = following > current ? following - current : 0;
        }
        // Once the offsets fall, the later ones are not used. The remaining glyphs keep the place
        // and length they had, and no error is set.
        if (following < current || (following == 0 && current != 0))
            break;
        current = following;
    }
}

// Writes the end of each glyph from its dataOffset and dataLength, so both must be final for all
// glyphs before this runs.
void locaTABLE::Write()
{
    TTF* font = GetFont();
    glyfTABLE* g = font ? font->GetGlyf() : nullptr;
    headTABLE* head = font ? font->GetHead() : nullptr;
    if (!g || !head)
        return;
    if (!BeginWrite())
        return;
    uint64_t last = 0;
    // Searches from the back for the last glyph with a place, whose end decides the format. The
    // sum is made in 64 bits so that it can't wrap.
    for (int32_t i = g->GetChildCount() - 1; i >= 0; --i) {
        TTGLYPH* gl = g->GetGlyph(i);
        uint64_t end = gl ? static_cast<uint64_t>(gl->dataOffset) + gl->dataLength : 0;
        if (end) {
            last = end;
            break;
        }
    }
    // The largest short entry, 65535, stands for byte 131070; an end at 131072 already needs the
    // long format.
    bool longFormat = last > 0x1FFFF;
    // This changes head, so head has to be written after loca or its format won't match the
    // offsets.
    head->indexToLocFormat = longFormat ? 1 : 0;
    // The first glyph starts at 0. After that each glyph adds only its end, which is the start of
    // the next, so n glyphs give n + 1 entries.
    if (longFormat)
        WriteU32(0);
    else
        WriteU16(0);
    for (int32_t i = 0; i < g->GetChildCount(); ++i) {
        TTGLYPH* gl = g->GetGlyph(i);
        uint32_t end = gl ? gl->dataOffset + gl->dataLength : 0;
        // Halving drops the lowest bit, so the short format relies on each glyph ending at an even
        // offset.
        if (longFormat)
            WriteU32(end);
        else
            WriteU16(static_cast<uint16_t>(end / 2));
    }
}
