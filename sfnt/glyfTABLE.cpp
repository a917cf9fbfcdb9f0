/*
 * Decodes, edits, flattens and writes glyph outlines, kept as TTGLYPH children of a glyfTABLE. The
 * table's Read walks children whose dataOffset and dataLength are already set, and decodes each
 * outline or, in lazy mode, takes the 10-byte header and leaves the rest to TTGLYPH::Load.
 * TTGLYPH::Read hands the bytes to the simple or the composite decoder. The loaded flag says that
 * the arrays are filled, and resident makes Load leave the glyph as it is. Flatten places
 * components recursively and also serves the bounds of composites. The table's Write records the
 * new offset and length of the glyphs it writes.
 */
#include "sfnt/glyfTABLE.h"

#include "core/SlotPool.h"

#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/headTABLE.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstring>
#include <new>

uint16_t TTGLYPH::TargetUnitsPerEm = 1000;

namespace {

// Bounded big-endian reader over one glyph's bytes.
struct Cursor {
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
    // Once set it stays set, and later reads give 0 without moving on. A caller can thus read a
    // group of fields and check once at the end.
    bool fail = false;
    // The pos <= n test matters when pos was set past the end, as for a composite of fewer than 10
    // bytes: n - pos would wrap to a huge number.
    bool Has(size_t k) const { return !fail && n - pos >= k && pos <= n; }
    uint8_t U8()
    {
        if (!Has(1)) {
            fail = true;
            return 0;
        }
        return p[pos++];
    }
    uint16_t U16()
    {
        if (!Has(2)) {
            fail = true;
            return 0;
        }
        uint16_t v = static_cast<uint16_t>((p[pos] << 8) | p[pos + 1]);
        pos += 2;
        return v;
    }
    int16_t S16() { return static_cast<int16_t>(U16()); }
};

void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

bool FitsByte(int16_t v, bool isSigned)
{
    return isSigned ? (v >= -128 && v <= 127) : (v >= 0 && v <= 255);
}

// The bytes one coordinate takes: one for a short delta, none for a repeated
// coordinate, else two.
constexpr size_t CoordinateBytes(uint32_t flags, uint32_t shortBit, uint32_t sameBit)
{
    // Worked out without branches: the short bit gives 1 whatever the same bit says, the same bit
    // alone gives 0, and neither gives 1 << 1 = 2.
    const size_t isShort = (flags & shortBit) != 0, same = (flags & sameBit) != 0;
    return isShort | ((1 - isShort) & (1 - same)) << 1;
}

// The coordinates of one axis from `at`, each a delta from the one before:
// a byte (its sign in the "same" bit) when the short bit is set, none when
// only the "same" bit is, else two. The bytes are known to be there.
inline const uint8_t* ReadCoordinates(const uint8_t* at, TTPoint* points, uint32_t count, uint32_t shortBit,
                                      uint32_t sameBit, int16_t TTPoint::*axis)
{
    // The running value has 32 bits and is cut to 16 when stored, so a step too wide for a signed
    // 16-bit delta still lands right. WriteSimple stores the step from -30000 to 30000 as 60000,
    // 0xEA60. It reads back as -5536, the sum is -35536, and in 16 bits that is 30000.
    int32_t v = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t f = points[i].flags;
        if (f & shortBit) {
            const int32_t d = *at++;
            v += (f & sameBit) ? d : -d;
        } else if (!(f & sameBit)) {
            v += static_cast<int16_t>((at[0] << 8) | at[1]);
            at += 2;
        }
        points[i].*axis = static_cast<int16_t>(v);
    }
    return at;
}

} // namespace

// ---------------------------------------------------------------- TTGLYPH
PM_SLOT_POOL_OPERATORS(TTGLYPH)

TTGLYPH::TTGLYPH() { name.SetIndex(1); }

// A kind outside 0 to 2 becomes 0. The advances start as the size of the box: x from 50 to 650
// gives an advance width of 600.
TTGLYPH::TTGLYPH(int32_t kind_, int16_t x0, int16_t y0, int16_t x1, int16_t y1)
    : xMin(x0), yMin(y0), xMax(x1), yMax(y1), kind(kind_ >= 0 && kind_ <= 2 ? kind_ : 0)
{
    name.SetIndex(1);
    advanceWidth = static_cast<uint16_t>(x1 - x0);
    advanceHeight = static_cast<uint16_t>(y1 - y0);
}

glyfTABLE* TTGLYPH::GetTable() const { return ObjectAs<glyfTABLE>(owner); }

// Copies field by field, so a field added to the class must be added here too, or Clone and
// CopyFrom lose it.
void TTGLYPH::CopyGlyph(const TTGLYPH& o)
{
    CopyBase(o);
    resident = o.resident;
    loaded = o.loaded;
    headerRead = o.headerRead;
    kind = o.kind;
    dataOffset = o.dataOffset;
    dataLength = o.dataLength;
    glyphIndex = o.glyphIndex;
    name = o.name;
    unitsPerEm = o.unitsPerEm;
    advanceWidth = o.advanceWidth;
    leftSideBearing = o.leftSideBearing;
    advanceHeight = o.advanceHeight;
    topSideBearing = o.topSideBearing;
    ltshYPel = o.ltshYPel;
    xMin = o.xMin;
    yMin = o.yMin;
    xMax = o.xMax;
    yMax = o.yMax;
    numberOfContours = o.numberOfContours;
    contourEnds = o.contourEnds;
    pointCount = o.pointCount;
    points = o.points;
    instructionLength = o.instructionLength;
    instructions = o.instructions;
    componentCount = o.componentCount;
    components = o.components;
    input = o.input;
    output = o.output;
}

TTObject* TTGLYPH::Clone() const
{
    auto* g = new (std::nothrow) TTGLYPH;
    if (!g)
        return nullptr;
    // The outline is decoded first, so that the copy of a lazy glyph holds its arrays. Load
    // changes the source glyph, hence the cast. Its result is not looked at here; after a failure
    // the copy takes what the source holds.
    const_cast<TTGLYPH*>(this)->Load();
    g->CopyGlyph(*this);
    g->owner = owner;
    return g;
}

void TTGLYPH::CopyFrom(const TTObject& other)
{
    auto* o = dynamic_cast<const TTGLYPH*>(&other);
    if (!o) {
        TTObject::CopyFrom(other);
        return;
    }
    if (o == this)
        return;
    const_cast<TTGLYPH*>(o)->Load();
    // The glyph stays with its own table, whatever the copy does to owner.
    TTObject* keep = owner;
    CopyGlyph(*o);
    owner = keep;
}

// Leaves an empty outline with default metrics. Setting resident and clearing the data offset and
// length cut the tie to the file, so Load does nothing from then on.
void TTGLYPH::SetModified()
{
    TTStreamed::SetModified();
    unitsPerEm = 2048;
    resident = 1;
    loaded = 0;
    dataOffset = dataLength = 0;
    glyphIndex = 0;
    advanceWidth = advanceHeight = 0;
    leftSideBearing = topSideBearing = 0;
    ltshYPel = 1;
    numberOfContours = 0;
    contourEnds.clear();
    pointCount = 0;
    points.clear();
    instructionLength = 0;
    instructions.clear();
    componentCount = 0;
    components.clear();
    name.SetIndex(1);
}

void TTGLYPH::SetName(const char* text)
{
    name.SetName(text ? text : "");
    state = kTTStateEdited;
}

void TTGLYPH::SetPostIndex(int16_t index)
{
    name.SetIndex(index);
    state = kTTStateEdited;
}

void TTGLYPH::SetPostNameBytes(const uint8_t* bytes, uint32_t length)
{
    name.SetNameBytes(bytes, length);
    state = kTTStateEdited;
}

void TTGLYPH::SetInstructions(const uint8_t* bytes, uint16_t count)
{
    instructions.assign(bytes, bytes + count);
    instructionLength = count;
    state = kTTStateEdited;
}

// Gives 2048 when there is no font or no head table to ask.
uint16_t glyfTABLE::HeadUnitsPerEm() const
{
    TTF* font = GetFont();
    headTABLE* h = font ? font->GetHead() : nullptr;
    return h ? h->unitsPerEm : 2048;
}

int32_t TTGLYPH::Load()
{
    // Having nothing to read is no error, so 0 comes back. A caller that wants the file's bytes
    // decoded must first clear resident and give the glyph a kind other than empty, as
    // glyfTABLE::Read does.
    if (loaded || kind == kGlyphEmpty || dataLength == 0 || resident)
        return 0;
    glyfTABLE* table = GetTable();
    TTF_FILE* in = FindInput();
    if (!table || !in || in->GetStatus() < 0) {
        error = kTTErrNoStream;
        return error;
    }
    // dataOffset counts from the start of the table, not of the file.
    int64_t target = static_cast<int64_t>(table->GetFileOffset()) + dataOffset;
    if (in->Seek(target, 0) != target) {
        error = kTTErrShortRead;
        return error;
    }
    ReadFrom(in);
    // This has to follow the read, because TTGLYPH::Read sets the value to 0, and GetPoints
    // refuses a glyph that still has 0.
    unitsPerEm = table->HeadUnitsPerEm();
    return error;
}

// The glyph's bytes from the current input position, bounded by its table:
// in place when the input holds them in memory, else in a buffer kept per
// thread up to a size that holds any usual glyph (a larger one goes into
// `own`). Null with the error set when they can't be read.
const uint8_t* TTGLYPH::ReadBytes(std::vector<uint8_t>& own)
{
    TTF_FILE* in = FindInput();
    if (!in || in->GetStatus() < 0) {
        error = kTTErrNoStream;
        return nullptr;
    }
    uint64_t avail = dataLength;
    if (glyfTABLE* t = GetTable()) {
        // A glyph whose length runs past the end of the table or of the file fails as a whole; no
        // part of it is read.
        int64_t end = std::min<int64_t>(t->TableEnd(), in->Size());
        int64_t left = end - in->Tell();
        if (left < 0 || static_cast<uint64_t>(left) < avail) {
            error = kTTErrShortRead;
            return nullptr;
        }
    }
    // Null stands for failure, so zero bytes need a real address to return.
    static const uint8_t kNone = 0;
    if (avail == 0)
        return &kNone;
    if (const uint8_t* inPlace = in->ReadInPlace(static_cast<int64_t>(avail)))
        return inPlace;
    // The kept buffer serves the glyphs read on this thread, so the pointer returned holds just
    // until the next ReadBytes, and callers must decode or copy before that. A larger glyph goes
    // into the caller's vector, so that its memory is not held for the life of the thread.
    constexpr uint64_t kKeptBytes = 262144;
    thread_local std::vector<uint8_t> kept;
    std::vector<uint8_t>& bytes = avail <= kKeptBytes ? kept : own;
    try {
        bytes.resize(avail);
    } catch (...) {
        error = kTTErrMemory;
        return nullptr;
    }
    if (in->Read(bytes.data(), static_cast<int64_t>(avail)) != static_cast<int64_t>(avail)) {
        error = kTTErrShortRead;
        return nullptr;
    }
    return bytes.data();
}

// Works on bytes alone and touches no glyph. The 10-byte header is skipped, and the caller passes
// in its contour count. After an error, out may be partly filled and must not be used.
// Instructions are not copied: instructionsAt is their position in p, of use only while those
// bytes last.
int32_t DecodeSimpleGlyph(const uint8_t* p, size_t n, int16_t contours, TTSimpleOutline& out)
{
    if (contours < 0 || contours > 16000)
        return kTTErrRange;
    const size_t endCount = static_cast<size_t>(contours);
    size_t pos = 10;
    // n < pos is tested first because n - pos is unsigned. Two contours need 10 + 4 + 2 = 16
    // bytes: the header, two contour ends and the instruction length.
    if (n < pos || n - pos < 2 * endCount + 2)
        return kTTErrShortRead;
    const auto u16 = [p](size_t at) { return static_cast<uint16_t>((p[at] << 8) | p[at + 1]); };
    out.contourEnds.resize(endCount);
    for (size_t i = 0; i < endCount; ++i, pos += 2) {
        out.contourEnds[i] = u16(pos);
        // An end may repeat the one before but may not go down.
        if (i > 0 && out.contourEnds[i] < out.contourEnds[i - 1])
            return kTTErrRange;
    }
    // An end is the index of a contour's last point, so the count is one more than the last end.
    // In 32 bits an end of 65535 gives 65536, which the next test rejects, and not 0.
    const uint32_t count = endCount == 0 ? 0 : static_cast<uint32_t>(out.contourEnds.back()) + 1;
    if (count > 0x7FFF) // the point count is a signed 16-bit number
        return kTTErrRange;
    out.instructionLength = u16(pos);
    pos += 2;
    if (n - pos < out.instructionLength)
        return kTTErrShortRead;
    out.instructionsAt = pos;
    pos += out.instructionLength;
    // Flags, with the bytes their coordinates take, so that the coordinates
    // are known to be there before they are read.
    out.points.resize(count);
    TTPoint* points = out.points.data();
    // The bytes of both coordinates of a point, by its flags.
    static constexpr std::array<uint8_t, 256> kPointBytes = [] {
        // Built at compile time for the 256 flag bytes, so the loop below needs one lookup for a
        // whole run.
        std::array<uint8_t, 256> bytes{};
        for (uint32_t f = 0; f < 256; ++f)
            bytes[f] = static_cast<uint8_t>(CoordinateBytes(f, kXShort, kXSame) + CoordinateBytes(f, kYShort, kYSame));
        return bytes;
    }();
    size_t coordinateBytes = 0;
    const uint8_t* at = p + pos;
    const uint8_t* const limit = p + n;
    for (TTPoint *point = points, *const end = points + count; point < end;) {
        if (at >= limit)
            return kTTErrShortRead;
        const uint8_t f = *at++;
        uint32_t run = 1;
        if (f & kRepeat) {
            if (at >= limit)
                return kTTErrShortRead;
            // The repeat count is cut to the points left, so that a run can't write past the
            // array. With 5 points left and a count of 9, run becomes 1 + min(9, 4) = 5.
            run += std::min<uint32_t>(*at++, static_cast<uint32_t>(end - point - 1));
        }
        coordinateBytes += run * kPointBytes[f];
        // WriteSimple marks the points of a run the same way, so the flags look alike after a read
        // and after a write.
        for (uint32_t k = 1; k < run; ++k)
            (point++)->flags = f;
        // The last point of a run keeps no repeat bit.
        (point++)->flags = f & ~static_cast<uint32_t>(kRepeat);
    }
    pos = static_cast<size_t>(at - p);
    // This one check covers both axes. ReadCoordinates tests nothing itself and relies on it.
    if (n - pos < coordinateBytes)
        return kTTErrShortRead;
    // The x bytes of the whole glyph come before its first y byte, so the y pass starts where the
    // x pass stopped.
    const uint8_t* ys = ReadCoordinates(p + pos, points, count, kXShort, kXSame, &TTPoint::x);
    ReadCoordinates(ys, points, count, kYShort, kYSame, &TTPoint::y);
    return kTTErrNone;
}

int32_t DecodeCompositeGlyph(const uint8_t* p, size_t n, std::vector<TTComponent>& out, size_t& instructionsAt,
                             uint16_t& instructionLength)
{
    out.clear();
    instructionsAt = 0;
    instructionLength = 0;
    Cursor c{p, n};
    c.pos = 10;
    uint32_t flags = 0;
    do {
        TTComponent k;
        flags = c.U16();
        k.flags = flags;
        k.glyphIndex = c.U16();
        if (flags & kArgsAreWords) {
            k.argument1 = c.S16();
            k.argument2 = c.S16();
        } else {
            // A byte reads in two ways: 0xFE is -2 as an offset but 254 as a point number.
            uint8_t a = c.U8(), b = c.U8();
            if (flags & kArgsAreXY) {
                k.argument1 = static_cast<int8_t>(a);
                k.argument2 = static_cast<int8_t>(b);
            } else {
                k.argument1 = a;
                k.argument2 = b;
            }
        }
        // The transform forms exclude one another. Should more than one bit be set, the first one
        // tested decides how many bytes are read, and WriteComposite tests them in the same order.
        if (flags & kHaveScale) {
            k.scale = c.S16();
        } else if (flags & kHaveXYScale) {
            k.xscale = c.S16();
            k.yscale = c.S16();
        } else if (flags & kHaveTwoByTwo) {
            k.xscale = c.S16();
            k.scale01 = c.S16();
            k.scale10 = c.S16();
            k.yscale = c.S16();
        }
        // A component cut off by the end of the data is not kept, but the whole ones before it
        // stay in out. TTGLYPH::Read and ReadComponents clear them on an error.
        if (c.fail)
            break;
        out.push_back(k);
    } while (flags & kMoreComponents);
    if (c.fail || out.empty())
        return kTTErrShortRead;
    // Instructions follow the last component, so its flag decides. If the length itself can't be
    // read, the cursor has failed and Has is false even for a length of 0.
    if (out.back().flags & kHaveInstructions) {
        const uint16_t length = c.U16();
        if (!c.Has(length))
            return kTTErrShortRead;
        instructionsAt = c.pos;
        instructionLength = length;
    }
    return kTTErrNone;
}

// The bytes of a glyph of the kind from its file with their header checked,
// the glyph left as it is; null with `result` set when they can't be read.
const uint8_t* TTGLYPH::ReadFileBytes(std::vector<uint8_t>& own, int32_t wanted, int32_t& result, int16_t& contours)
{
    glyfTABLE* table = GetTable();
    TTF_FILE* in = FindInput();
    result = kTTErrNone;
    if (kind != wanted || dataLength == 0)
        result = kTTErrRange;
    else if (!table || !in || in->GetStatus() < 0)
        result = kTTErrNoStream;
    if (result != kTTErrNone)
        return nullptr;
    const int64_t target = static_cast<int64_t>(table->GetFileOffset()) + dataOffset;
    if (in->Seek(target, 0) != target) {
        result = kTTErrShortRead;
        return nullptr;
    }
    // ReadBytes reports through the glyph's error. Saving and restoring it keeps a failed look at
    // the file from marking the glyph.
    const int32_t saved = error;
    const uint8_t* bytes = ReadBytes(own);
    result = error;
    error = saved;
    if (!bytes)
        return nullptr;
    Cursor c{bytes, dataLength};
    contours = c.S16();
    const int16_t x0 = c.S16(), y0 = c.S16(), x1 = c.S16(), y1 = c.S16();
    // The sign of the contour count must agree with the kind asked for: negative for a composite,
    // zero or more for a simple glyph.
    if (c.fail)
        result = kTTErrShortRead;
    else if (x1 < x0 || y1 < y0 || (contours < 0) != (wanted == kGlyphComposite))
        result = kTTErrRange;
    return result == kTTErrNone ? bytes : nullptr;
}

// Decodes from the file even when the glyph is loaded, so changes made in memory don't show in the
// result. The vector own must live as long as bytes, which may point into it.
int32_t TTGLYPH::ReadSimpleOutline(TTSimpleOutline& out)
{
    std::vector<uint8_t> own;
    int32_t result = kTTErrNone;
    int16_t contours = 0;
    const uint8_t* bytes = ReadFileBytes(own, kGlyphSimple, result, contours);
    return bytes ? DecodeSimpleGlyph(bytes, dataLength, contours, out) : result;
}

int32_t TTGLYPH::ReadComponents(std::vector<TTComponent>& out)
{
    out.clear();
    std::vector<uint8_t> own;
    int32_t result = kTTErrNone;
    int16_t contours = 0;
    const uint8_t* bytes = ReadFileBytes(own, kGlyphComposite, result, contours);
    size_t instructionsAt = 0;
    uint16_t length = 0;
    if (bytes)
        result = DecodeCompositeGlyph(bytes, dataLength, out, instructionsAt, length);
    if (result != kTTErrNone)
        out.clear();
    return result;
}

// Gives the stored kind when it is settled, else looks at the first two bytes in the file. The
// answer is not stored in the glyph, and -1 means that it couldn't be found out.
int32_t TTGLYPH::ReadKind()
{
    if (resident || loaded || headerRead || kind == kGlyphEmpty || dataLength == 0)
        return kind;
    glyfTABLE* table = GetTable();
    TTF_FILE* in = FindInput();
    if (!table || !in || in->GetStatus() < 0 || dataLength < 10)
        return -1;
    const int64_t target = static_cast<int64_t>(table->GetFileOffset()) + dataOffset;
    uint8_t contours[2];
    if (in->Seek(target, 0) != target || in->Read(contours, 2) != 2)
        return -1;
    // The count is big-endian, so the top bit of its first byte is its sign.
    return (contours[0] & 0x80) ? kGlyphComposite : kGlyphSimple;
}

// Decodes from the current input position; Load does the seek. loaded is set at the very end, so
// after a failure the glyph still counts as unloaded and a later Load tries again.
void TTGLYPH::Read()
{
    state = kTTStateLoaded;
    error = kTTErrNone;
    std::vector<uint8_t> own;
    const uint8_t* bytes = ReadBytes(own);
    if (!bytes)
        return;
    Cursor c{bytes, dataLength};
    numberOfContours = c.S16();
    kind = numberOfContours < 0 ? kGlyphComposite : kGlyphSimple;
    xMin = c.S16();
    yMin = c.S16();
    xMax = c.S16();
    yMax = c.S16();
    if (c.fail) {
        error = kTTErrShortRead;
        return;
    }
    // A box of zero width or height is accepted, a reversed one is not.
    if (xMax < xMin || yMax < yMin) {
        error = kTTErrRange;
        return;
    }
    unitsPerEm = 0;
    pointCount = 0;
    componentCount = 0;
    points.clear();
    contourEnds.clear();
    instructions.clear();
    instructionLength = 0;
    components.clear();
    if (kind == kGlyphSimple) {
        // The cleared vectors are lent to the decoder and taken back, so that memory they still
        // hold can be used again.
        TTSimpleOutline outline;
        outline.contourEnds = std::move(contourEnds);
        outline.points = std::move(points);
        error = DecodeSimpleGlyph(bytes, dataLength, numberOfContours, outline);
        if (error != kTTErrNone) {
            // Arrays decoded before the error are not kept.
            contourEnds.clear();
            points.clear();
            return;
        }
        contourEnds = std::move(outline.contourEnds);
        points = std::move(outline.points);
        instructionLength = outline.instructionLength;
        instructions.assign(bytes + outline.instructionsAt, bytes + outline.instructionsAt + outline.instructionLength);
        pointCount = static_cast<int16_t>(points.size());
    } else {
        size_t instructionsAt = 0;
        error = DecodeCompositeGlyph(bytes, dataLength, components, instructionsAt, instructionLength);
        if (error != kTTErrNone) {
            components.clear();
            instructionLength = 0;
            return;
        }
        // Without instructions both numbers are 0 and the range is empty.
        instructions.assign(bytes + instructionsAt, bytes + instructionsAt + instructionLength);
        componentCount = static_cast<uint16_t>(components.size());
    }
    loaded = 1;
}

// Drops the arrays but keeps the counts, the box and the kind, so these can still be asked for.
// Load can fetch the outline again unless the glyph is resident. clear alone would keep the
// vectors' memory, hence shrink_to_fit.
void TTGLYPH::FreeOutline()
{
    if (!loaded)
        return;
    points.clear();
    points.shrink_to_fit();
    contourEnds.clear();
    contourEnds.shrink_to_fit();
    instructions.clear();
    instructions.shrink_to_fit();
    components.clear();
    loaded = 0;
}

void TTGLYPH::WriteSimple()
{
    std::vector<uint8_t> b;
    // Five bytes a point is the worst case: a flag byte and two bytes for each coordinate.
    b.reserve(10 + contourEnds.size() * 2 + instructions.size() + points.size() * 5);
    Put16(b, static_cast<uint16_t>(numberOfContours));
    Put16(b, static_cast<uint16_t>(xMin));
    Put16(b, static_cast<uint16_t>(yMin));
    Put16(b, static_cast<uint16_t>(xMax));
    Put16(b, static_cast<uint16_t>(yMax));
    for (uint16_t e : contourEnds)
        Put16(b, e);
    instructionLength = static_cast<uint16_t>(instructions.size());
    Put16(b, instructionLength);
    b.insert(b.end(), instructions.begin(), instructions.end());
    // Flags from the coordinate deltas.
    int32_t px = 0, py = 0;
    // Deltas run from the point before, the first from 0, 0. A step of 1 to 255 either way takes
    // one byte, with the same bit set for a positive one; a larger step takes two bytes and a step
    // of 0 takes none. Going from x 100 to 130 and again 130, the steps 30 and 0 cost one byte and
    // no byte.
    for (auto& p : points) {
        uint32_t f = p.flags & kOnCurve;
        int32_t dx = p.x - px, dy = p.y - py;
        if (dx == 0)
            f |= kXSame;
        else if (dx > -256 && dx < 256)
            f |= kXShort | (dx > 0 ? uint32_t{kXSame} : 0u);
        if (dy == 0)
            f |= kYSame;
        else if (dy > -256 && dy < 256)
            f |= kYShort | (dy > 0 ? uint32_t{kYSame} : 0u);
        // The new flags are stored in the point because the coordinate passes below choose their
        // byte widths by them. Bits above the low 8 are kept.
        p.flags = (p.flags & ~0xFFu) | f;
        px = p.x;
        py = p.y;
    }
    // Runs of equal flags, at most 255 repeats a run.
    const uint32_t mask = kOnCurve | kXShort | kYShort | kXSame | kYSame;
    for (size_t i = 0; i < points.size();) {
        uint32_t f = points[i].flags & mask;
        size_t run = 1;
        // A run is one point and at most 255 repeats. 300 points with equal flags become runs of
        // 256 and 44, at two bytes each.
        while (i + run < points.size() && (points[i + run].flags & mask) == f && run < 256)
            ++run;
        for (size_t k = i; k < i + run; ++k)
            points[k].flags = (points[k].flags & ~0xFFu) | f | (k + 1 < i + run ? uint32_t{kRepeat} : 0u);
        if (run > 1) {
            b.push_back(static_cast<uint8_t>(f | kRepeat));
            b.push_back(static_cast<uint8_t>(run - 1));
        } else {
            b.push_back(static_cast<uint8_t>(f));
        }
        i += run;
    }
    // All x deltas go out before the first y delta, so each axis needs its own pass, starting
    // again from 0.
    px = py = 0;
    for (const auto& p : points) {
        int32_t d = p.x - px;
        // A short delta is written as its size without the sign: -30 gives the byte 30, and the
        // same bit, left clear above, makes it negative.
        if (p.flags & kXShort)
            b.push_back(static_cast<uint8_t>(d < 0 ? -d : d));
        else if (!(p.flags & kXSame))
            Put16(b, static_cast<uint16_t>(d));
        px = p.x;
    }
    for (const auto& p : points) {
        int32_t d = p.y - py;
        if (p.flags & kYShort)
            b.push_back(static_cast<uint8_t>(d < 0 ? -d : d));
        else if (!(p.flags & kYSame))
            Put16(b, static_cast<uint16_t>(d));
        py = p.y;
    }
    TTF_FILE* out = FindOutput();
    if (out->Write(b.data(), static_cast<int64_t>(b.size())) != static_cast<int64_t>(b.size()))
        error = kTTErrNoStream;
}

void TTGLYPH::WriteComposite()
{
    std::vector<uint8_t> b;
    numberOfContours = -1;
    Put16(b, 0xFFFF);
    Put16(b, static_cast<uint16_t>(xMin));
    Put16(b, static_cast<uint16_t>(yMin));
    Put16(b, static_cast<uint16_t>(xMax));
    Put16(b, static_cast<uint16_t>(yMax));
    instructionLength = static_cast<uint16_t>(instructions.size());
    for (size_t i = 0; i < components.size(); ++i) {
        TTComponent& k = components[i];
        bool last = i + 1 == components.size();
        // Keep the transform, offset and metric bits; drop the reserved ones.
        uint32_t f = k.flags & (0x00FFu | kUseMyMetrics | kOverlapCompound | kScaledOffset | kUnscaledOffset);
        // These two bits depend on a component's place in the list, so they are worked out afresh
        // in case components were added or removed.
        f &= ~static_cast<uint32_t>(kMoreComponents | kHaveInstructions);
        if (!last)
            f |= kMoreComponents;
        if (last && instructionLength)
            f |= kHaveInstructions;
        // Arguments are widened to words when a byte can't hold them, but never narrowed. An
        // offset of 200 needs words, as a signed byte ends at 127, while 200 as a point number
        // still fits.
        if (!(f & kArgsAreWords) &&
            (!FitsByte(k.argument1, f & kArgsAreXY) || !FitsByte(k.argument2, f & kArgsAreXY)))
            f |= kArgsAreWords;
        // Stored back because the instruction test after the loop reads the flags of the last
        // component.
        k.flags = f;
        Put16(b, static_cast<uint16_t>(f));
        Put16(b, k.glyphIndex);
        if (f & kArgsAreWords) {
            Put16(b, static_cast<uint16_t>(k.argument1));
            Put16(b, static_cast<uint16_t>(k.argument2));
        } else {
            b.push_back(static_cast<uint8_t>(k.argument1));
            b.push_back(static_cast<uint8_t>(k.argument2));
        }
        if (f & kHaveScale) {
            Put16(b, static_cast<uint16_t>(k.scale));
        } else if (f & kHaveXYScale) {
            Put16(b, static_cast<uint16_t>(k.xscale));
            Put16(b, static_cast<uint16_t>(k.yscale));
        } else if (f & kHaveTwoByTwo) {
            Put16(b, static_cast<uint16_t>(k.xscale));
            Put16(b, static_cast<uint16_t>(k.scale01));
            Put16(b, static_cast<uint16_t>(k.scale10));
            Put16(b, static_cast<uint16_t>(k.yscale));
        }
    }
    if (!components.empty() && (components.back().flags & kHaveInstructions)) {
        Put16(b, instructionLength);
        b.insert(b.end(), instructions.begin(), instructions.end());
    }
    TTF_FILE* out = FindOutput();
    if (out->Write(b.data(), static_cast<int64_t>(b.size())) != static_cast<int64_t>(b.size()))
        error = kTTErrNoStream;
}

void TTGLYPH::Write()
{
    TTF_FILE* out = FindOutput();
    if (!out || out->GetStatus() < 0) {
        error = kTTErrNoStream;
        return;
    }
    // A glyph whose outline is still in the file is decoded first. If that fails, its error stands
    // and nothing is written.
    if (!resident && !loaded && kind != kGlyphEmpty)
        if (Load())
            return;
    if (kind == kGlyphEmpty)
        return;
    if (kind == kGlyphComposite && components.empty())
        return; // nothing to write: treated as empty
    if (kind == kGlyphComposite)
        WriteComposite();
    else
        WriteSimple();
    static const uint8_t zeros[4] = {};
    // Pads the output position to a multiple of 4. At 1022 it is (4 - 2) % 4 = 2 bytes; at 1024
    // the outer % 4 turns 4 into 0.
    int64_t pad = (4 - out->Tell() % 4) % 4;
    if (pad && out->Write(zeros, pad) != pad)
        error = kTTErrNoStream;
}

// Returns the number of contours. It is unchanged when count is not positive or the points would
// exceed 32767, the most that the signed 16-bit pointCount can hold. Otherwise the glyph becomes a
// simple, edited one.
int32_t TTGLYPH::AddContour(const TTPoint* pts, int32_t count)
{
    if (count <= 0 || points.size() + static_cast<size_t>(count) > 0x7FFF)
        return numberOfContours;
    points.insert(points.end(), pts, pts + count);
    contourEnds.push_back(static_cast<uint16_t>(points.size() - 1));
    numberOfContours = static_cast<int16_t>(contourEnds.size());
    pointCount = static_cast<int16_t>(points.size());
    kind = kGlyphSimple;
    loaded = 1;
    state = kTTStateEdited;
    return numberOfContours;
}

bool TTGLYPH::FlattenOutline(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEnds)
{
    outPoints.clear();
    outEnds.clear();
    // One budget is shared by the whole recursion, so components that fan out widely come to an
    // end even at a small depth.
    uint32_t budget = kMaxComponentVisits;
    return Flatten(outPoints, outEnds, 0, budget);
}

namespace {

// The outline decoded from a simple glyph's bytes, null when they are
// damaged. The components of composites repeat (a base letter under each of
// its accents): the last few decoded are kept per thread with their bytes,
// and bytes equal to kept ones take their outline.
const TTSimpleOutline* DecodedComponent(const uint8_t* bytes, size_t size, int16_t contours)
{
    struct Kept
    {
        std::vector<uint8_t> bytes;
        TTSimpleOutline outline;
    };
    constexpr size_t kKept = 16;
    thread_local std::array<Kept, kKept> kept;
    // The slot to overwrite next, going round the 16 in turn. An outline returned from a slot
    // holds until the slot is used again, so callers copy from it at once.
    thread_local size_t next = 0;
    for (Kept& k : kept)
        if (k.bytes.size() == size && size > 0 && std::memcmp(k.bytes.data(), bytes, size) == 0)
            return &k.outline;
    Kept& k = kept[next];
    next = (next + 1) % kKept;
    // The key is cleared before decoding and set after success. A failed decode spoils the outline
    // in the slot, and the old bytes must not find it. The empty key can't match, since size has
    // to be above 0.
    k.bytes.clear();
    if (DecodeSimpleGlyph(bytes, size, contours, k.outline) != kTTErrNone)
        return nullptr;
    k.bytes.assign(bytes, bytes + size);
    return &k.outline;
}

// Appends an outline's points, and its contour ends moved by `base`.
void AppendOutline(std::vector<TTPoint>& points, std::vector<uint16_t>& ends, const std::vector<TTPoint>& from,
                   const std::vector<uint16_t>& fromEnds, size_t base)
{
    points.insert(points.end(), from.begin(), from.end());
    for (uint16_t e : fromEnds)
        ends.push_back(static_cast<uint16_t>(e + base));
}

} // namespace

// Appends the outline, components placed, to the arrays (ends index the
// whole array); false, with nothing appended, when it can't be read.
bool TTGLYPH::Flatten(std::vector<TTPoint>& outPoints, std::vector<uint16_t>& outEnds, int depth, uint32_t& budget)
{
    // Two limits end the recursion when components lead back to a glyph above them: the depth of
    // nesting and the number of visits.
    if (depth > kMaxComponentDepth || budget == 0)
        return false;
    --budget;
    const size_t start = outPoints.size();
    // Tells whether this call is the one that loads the glyph and so has to free it. When
    // components lead back to a glyph still being walked, the inner visit finds it loaded and
    // leaves it, as the outer loop is still going through its components.
    const bool wasLoaded = loaded || resident;
    if (!wasLoaded && kind == kGlyphSimple) {
        // Read straight from the file, the glyph left unloaded.
        std::vector<uint8_t> own;
        int32_t result = kTTErrNone;
        int16_t contours = 0;
        const uint8_t* bytes = ReadFileBytes(own, kGlyphSimple, result, contours);
        const TTSimpleOutline* outline = bytes ? DecodedComponent(bytes, dataLength, contours) : nullptr;
        if (!outline)
            return false;
        AppendOutline(outPoints, outEnds, outline->points, outline->contourEnds, start);
        return true;
    }
    if (!wasLoaded && kind != kGlyphEmpty && Load())
        return false;
    if (kind == kGlyphSimple) {
        AppendOutline(outPoints, outEnds, points, contourEnds, start);
    } else if (kind == kGlyphComposite) {
        glyfTABLE* table = GetTable();
        for (const TTComponent& k : components) {
            if (!table)
                break;
            TTGLYPH* g = table->GetGlyph(k.glyphIndex);
            // A component that is absent, refers to this glyph or can't be read is left out, and
            // the rest of the composite is still built.
            if (!g || g == this)
                continue;
            // The component's points and ends go after this glyph's so far.
            const size_t base = outPoints.size(), endBase = outEnds.size();
            if (!g->Flatten(outPoints, outEnds, depth + 1, budget))
                continue;
            TTPoint* cp = outPoints.data() + base;
            const size_t cpCount = outPoints.size() - base;
            for (size_t i = 0; i < cpCount; ++i) {
                TTPoint& p = cp[i];
                int32_t x = p.x, y = p.y;
                // Scales have 14 fraction bits, so 16384 is 1.0. x = 300 with a scale of 8192
                // gives 2457600 >> 14 = 150. The shift rounds down: -3 with that scale gives -2.
                if (k.flags & kHaveScale) {
                    x = (x * k.scale) >> 14;
                    y = (y * k.scale) >> 14;
                }
                if (k.flags & (kHaveXYScale | kHaveTwoByTwo)) {
                    // Both sums need the old x and y, so the new values wait in nx and ny.
                    int32_t nx = ((x * k.xscale) >> 14) + ((y * k.scale10) >> 14);
                    int32_t ny = ((y * k.yscale) >> 14) + ((x * k.scale01) >> 14);
                    x = nx;
                    y = ny;
                }
                p.x = static_cast<int16_t>(x);
                p.y = static_cast<int16_t>(y);
            }
            int32_t ox = 0, oy = 0;
            const size_t own = base - start; // this glyph's points before the component
            if (k.flags & kArgsAreXY) {
                ox = k.argument1;
                oy = k.argument2;
            } else if ((k.argument1 || k.argument2) && own > 0 && static_cast<uint16_t>(k.argument1) < own &&
                       static_cast<uint16_t>(k.argument2) < cpCount) {
                // The offset is found by matching points: argument1 counts in this glyph's points
                // so far, argument2 in the component's points after scaling. The shift brings the
                // second onto the first; with (100, 50) and (20, 10) it is (80, 40).
                const TTPoint& matched = outPoints[start + static_cast<uint16_t>(k.argument1)];
                ox = matched.x - cp[static_cast<uint16_t>(k.argument2)].x;
                oy = matched.y - cp[static_cast<uint16_t>(k.argument2)].y;
            }
            for (size_t i = 0; i < cpCount; ++i) {
                cp[i].x = static_cast<int16_t>(cp[i].x + ox);
                cp[i].y = static_cast<int16_t>(cp[i].y + oy);
            }
            if (k.flags & (kHaveScale | kHaveXYScale | kHaveTwoByTwo)) {
                int32_t det = ((k.yscale * k.xscale) >> 14) - ((k.scale01 * k.scale10) >> 14);
                if (det & 0x8000) {
                    size_t s = 0;
                    for (size_t c = endBase; c < outEnds.size(); ++c) {
                        // The component's own end, counted from its first point.
                        const size_t e = static_cast<uint16_t>(outEnds[c] - base);
                        // An end outside the component, or below the start of its contour, stops
                        // the reversal before it could touch other points.
                        if (e + 1 > cpCount || e < s)
                            break;
                        // Reversing within a contour turns its direction round and leaves the
                        // contour ends valid. With ends 3 and 7, points 0 to 3 are reversed, then
                        // points 4 to 7.
                        std::reverse(cp + s, cp + e + 1);
                        s = e + 1;
                    }
                }
            }
            // Contour ends have 16 bits. A component that takes the glyph past 65535 points is
            // removed again with its ends, and the components after it are not tried.
            if (outPoints.size() - start > 0xFFFF) {
                outPoints.resize(base);
                outEnds.resize(endBase);
                break;
            }
        }
    }
    if (!wasLoaded)
        FreeOutline();
    return true;
}

// Turns a composite into a simple glyph in place. It returns this in each case; if flattening
// fails the glyph stays composite, so callers who care must look at the kind. Marking it resident
// keeps Load from fetching the composite again.
TTGLYPH* TTGLYPH::DecodeOutline()
{
    if (kind != kGlyphComposite)
        return this;
    std::vector<TTPoint> p;
    std::vector<uint16_t> e;
    if (!FlattenOutline(p, e))
        return this;
    points = std::move(p);
    contourEnds = std::move(e);
    numberOfContours = static_cast<int16_t>(contourEnds.size());
    pointCount = static_cast<int16_t>(std::min<size_t>(points.size(), 0x7FFF));
    components.clear();
    componentCount = 0;
    kind = kGlyphSimple;
    resident = 1;
    loaded = 1;
    return this;
}

// All or nothing: a buffer smaller than pointCount gets no points, and 0 comes back. The outline
// is not loaded here, so that has to be done before.
int32_t TTGLYPH::GetPoints(TTPoint* out, int32_t capacity)
{
    if (kind != kGlyphSimple || unitsPerEm == 0 || pointCount > capacity || !out)
        return 0;
    for (int32_t i = 0; i < pointCount && static_cast<size_t>(i) < points.size(); ++i) {
        const TTPoint p = ScalePoint(points[static_cast<size_t>(i)]);
        out[i].x = p.x;
        out[i].y = p.y;
        // The caller's flag bits above the low 8 are kept.
        out[i].flags = (out[i].flags & ~0xFFu) | p.flags;
    }
    return pointCount;
}

// Takes in all points, those off the curve included, and flattens a composite to get them. A
// simple glyph is not loaded here, so its points must be in memory.
void TTGLYPH::ComputeBounds()
{
    std::vector<TTPoint> flat;
    const std::vector<TTPoint>* src = &points;
    if (kind == kGlyphComposite) {
        std::vector<uint16_t> ends;
        FlattenOutline(flat, ends);
        src = &flat;
    }
    int32_t x0 = 0x7FFF, y0 = 0x7FFF, x1 = -32767, y1 = -32767;
    for (const auto& p : *src) {
        x0 = std::min<int32_t>(x0, p.x);
        y0 = std::min<int32_t>(y0, p.y);
        x1 = std::max<int32_t>(x1, p.x);
        y1 = std::max<int32_t>(y1, p.y);
    }
    // With no points the start values would remain, a box with its minimum above its maximum,
    // which TTGLYPH::Read rejects.
    if (src->empty())
        x0 = y0 = x1 = y1 = 0;
    xMin = static_cast<int16_t>(x0);
    yMin = static_cast<int16_t>(y0);
    xMax = static_cast<int16_t>(x1);
    yMax = static_cast<int16_t>(y1);
}

// ---------------------------------------------------------------- glyfTABLE
TTObject* glyfTABLE::Clone() const
{
    return CloneTable(*this);
}

void glyfTABLE::CopyFrom(const TTObject& other)
{
    auto* o = dynamic_cast<const glyfTABLE*>(&other);
    if (!o || o == this) {
        if (!o)
            TTObject::CopyFrom(other);
        return;
    }
    CopyBase(*o);
    CopyTableFields(*o);
}

// Takes over the glyph: it is deleted when the index is out of range, and the glyph it replaces is
// deleted too, so pointers to either are dead afterwards. Don't pass the glyph already in that
// slot, as it is deleted first. Null is allowed and leaves an empty slot, which Read and Write
// skip.
void glyfTABLE::SetGlyph(TTGLYPH* glyph, uint16_t index)
{
    if (index >= GetChildCount()) {
        delete glyph;
        return;
    }
    delete children[index];
    children[index] = glyph;
    if (glyph)
        glyph->SetOwner(this);
    state = kTTStateEdited;
}

void glyfTABLE::AddGlyph(TTGLYPH* glyph)
{
    // The number of children before adding is the slot the glyph will get.
    glyph->glyphIndex = static_cast<uint16_t>(GetChildCount());
    AddChild(glyph);
    state = kTTStateEdited;
}

void glyfTABLE::Read()
{
    if (!BeginRead())
        return;
    TTF* font = GetFont();
    if (font && GetChildCount() > 0 && !font->GetTableById(kTTIdloca)) {
        // Glyphs without a loca have no place in the file.
        error = kTTErrShortRead;
        return;
    }
    // Compared with the whole value, as the option may be made of more than one bit.
    bool lazy = font && (font->GetCreationOption() & kTTLazyGlyphs) == kTTLazyGlyphs;
    uint16_t upem = HeadUnitsPerEm();
    TTF_FILE* in = FindInput();
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTGLYPH* g = GetGlyph(i);
        if (!g)
            continue;
        g->glyphIndex = static_cast<uint16_t>(i);
        g->SetInput(in);
        // No bytes means an empty glyph. Marked resident, it is left alone by Load.
        if (g->dataLength == 0) {
            g->SetKind(kGlyphEmpty);
            g->SetResident(true);
            continue;
        }
        // Added in 64 bits, so that a large offset can't wrap round and pass.
        if (static_cast<uint64_t>(g->dataOffset) + g->dataLength > fileLength) {
            error = kTTErrShortRead;
            return;
        }
        in->Seek(static_cast<int64_t>(fileOffset) + g->dataOffset, 0);
        // Lazy mode takes just the kind and the box from the header. headerRead lets ReadKind
        // answer from the stored kind without going to the file again.
        if (lazy) {
            g->SetResident(false);
            uint8_t header[10];
            if (!Need(10) || !ReadBytes(header, 10))
                return;
            const auto s16 = [&header](int at) { return static_cast<int16_t>((header[at] << 8) | header[at + 1]); };
            g->numberOfContours = s16(0);
            g->SetKind(g->numberOfContours < 0 ? kGlyphComposite : kGlyphSimple);
            g->xMin = s16(2);
            g->yMin = s16(4);
            g->xMax = s16(6);
            g->yMax = s16(8);
            g->unitsPerEm = upem;
            g->headerRead = true;
        } else {
            // Load returns at once for a resident or an empty glyph, so both marks are changed
            // first. The simple kind is a placeholder that TTGLYPH::Read replaces by the sign of
            // the contour count. Resident is set again afterwards, so that Write doesn't free the
            // outline.
            g->SetResident(false);
            g->SetKind(kGlyphSimple);
            g->Load();
            g->SetResident(true);
        }
        if (g->GetError()) {
            error = g->GetError();
            return;
        }
    }
}

void glyfTABLE::Write()
{
    if (!BeginWrite())
        return;
    TTF* font = GetFont();
    int64_t start = OutTell();
    int32_t count = GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        TTGLYPH* g = GetGlyph(i);
        if (!g)
            continue;
        // A resident outline may have been edited, so its box is worked out again. Other glyphs
        // are written with the box they have.
        if (g->IsResident())
            g->ComputeBounds();
        else if (!g->IsLoaded() && g->GetKind() != kGlyphEmpty && g->Load()) {
            error = g->GetError();
            return;
        }
        int64_t at = OutTell();
        g->WriteTo(FindOutput());
        if (g->GetError()) {
            error = g->GetError();
            return;
        }
        // Offsets count from the start of the table in the output. The length includes the padding
        // that TTGLYPH::Write adds, so the next glyph begins where this one ends.
        g->dataOffset = static_cast<uint32_t>(at - start);
        g->dataLength = static_cast<uint32_t>(OutTell() - at);
        // Freed as soon as it is written, so that the outlines of a lazy font don't pile up in
        // memory.
        if (!g->IsResident() && g->IsLoaded())
            g->FreeOutline();
        // The number passed goes on from count: with 200 glyphs and no empty slot the callback
        // gets 200, 250, 300 and 350. An answer other than 0 cancels the write.
        if (i % 50 == 0 && font && font->GetProgressCallback()) {
            if (font->GetProgressCallback()(1, count + i) != 0) {
                error = kTTErrCancelled;
                return;
            }
        }
    }
}

namespace {

// Sums a value over a composite's components, recursively, within a budget.
template <class Leaf, class Combine>
uint32_t Walk(const glyfTABLE& t, uint16_t index, int depth, uint32_t& budget, Leaf leaf, Combine combine,
              bool ownOfComposites = false)
{
    // An absent glyph, nesting that is too deep and a spent budget add 0 and raise no error, so
    // the total of a damaged font may be too small. The budget is passed by reference and shared
    // by all branches.
    TTGLYPH* g = t.GetGlyph(index);
    if (!g || depth > kMaxComponentDepth || budget == 0)
        return 0;
    --budget;
    if (g->GetKind() != kGlyphComposite)
        return leaf(*g);
    // A composite can start the sum with a value of its own: with 10 instruction bytes of its own
    // and components of 30 and 20, the total is 60. A component used twice counts twice.
    uint32_t acc = ownOfComposites ? leaf(*g) : 0;
    for (const auto& k : g->GetComponents())
        if (k.glyphIndex != index)
            acc = combine(acc, Walk(t, k.glyphIndex, depth + 1, budget, leaf, combine, ownOfComposites));
    return acc;
}

} // namespace

uint32_t glyfTABLE::GetPointCount(uint16_t index) const
{
    uint32_t budget = kMaxComponentVisits;
    return Walk(
        *this, index, 0, budget, [](const TTGLYPH& g) { return static_cast<uint32_t>(std::max<int16_t>(0, g.GetPointCount())); },
        [](uint32_t a, uint32_t b) { return a + b; });
}

uint32_t glyfTABLE::GetContourCount(uint16_t index) const
{
    // Negative counts are taken as 0, since the cast would turn -1 into a number above four
    // billion.
    uint32_t budget = kMaxComponentVisits;
    return Walk(
        *this, index, 0, budget, [](const TTGLYPH& g) { return static_cast<uint32_t>(std::max<int16_t>(0, g.numberOfContours)); },
        [](uint32_t a, uint32_t b) { return a + b; });
}

uint32_t glyfTABLE::GetInstructionSize(uint16_t index) const
{
    // Composites can carry instructions besides those of their components, hence the true at the
    // end of the call.
    uint32_t budget = kMaxComponentVisits;
    return Walk(
        *this, index, 0, budget, [](const TTGLYPH& x) { return static_cast<uint32_t>(x.instructionLength); },
        [](uint32_t a, uint32_t b) { return a + b; }, true);
}

uint32_t glyfTABLE::GetComponentDepth(uint16_t index) const
{
    uint32_t budget = kMaxComponentVisits;
    // leaves count 0; every composite level adds one
    std::function<uint32_t(uint16_t, int)> depthOf = [&](uint16_t i, int d) -> uint32_t {
        TTGLYPH* g = GetGlyph(i);
        if (!g || g->GetKind() != kGlyphComposite || d > kMaxComponentDepth || budget == 0)
            return 0;
        --budget;
        uint32_t deepest = 0;
        // A glyph that names itself is skipped; longer loops end at the depth limit or when the
        // shared budget is spent.
        for (const auto& k : g->GetComponents())
            if (k.glyphIndex != i)
                deepest = std::max(deepest, depthOf(k.glyphIndex, d + 1));
        // A letter built from two simple glyphs has depth 1, and a composite that uses this letter
        // has depth 2.
        return 1 + deepest;
    };
    return depthOf(index, 0);
}
