/*
 * Reads, edits and writes the cmap table, which maps character codes to glyph ids. The table's
 * children are subtables, and a subtable's children are the platform and encoding pairs it serves,
 * so one mapping can answer to several pairs. Formats 0, 2, 4 and 6 are expanded into a flat glyph
 * map on reading and encoded afresh on writing; format 12 stays a list of groups, and other
 * formats stay raw bytes. Read creates a subtable per pair and fills it through ReadSubtable.
 * Write lays out the records, lets WriteSubtable append each body and note its offset, then goes
 * back to fill the offsets in.
 */
#include "sfnt/cmapTABLE.h"

#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/TTReference.h"

#include <algorithm>
#include <new>

// ---------------------------------------------------------------- records
TTcmapTable::TTcmapTable(uint16_t p, uint16_t e)
    : referenceIndex(FindPlatformEncoding(p, e)), platformID(p), encodingID(e)
{
}

TTObject* TTcmapTable::Clone() const
{
    auto* r = new (std::nothrow) TTcmapTable(platformID, encodingID);
    if (!r)
        return nullptr;
    r->CopyFrom(*this);
    r->owner = owner;
    return r;
}

void TTcmapTable::CopyFrom(const TTObject& other)
{
    auto* o = dynamic_cast<const TTcmapTable*>(&other);
    // The base part is copied even when the other object is of another type; the fields below need
    // a matching one.
    CopyBase(other);
    if (o) {
        referenceIndex = o->referenceIndex;
        platformID = o->platformID;
        encodingID = o->encodingID;
        recordWord = 0;
    }
}

// ---------------------------------------------------------------- subtables
TTcmapSubtable::TTcmapSubtable(uint16_t f) { SetFormat(f); }

// Drops the old contents before allocating, so it also serves to empty a subtable. Format 0 gets
// 256 map entries, formats 2, 4 and 6 get 65536, and the rest get none because their data lives in
// groups or rawBody. When memory runs out, entryCount stays 0, error is set and the result is
// false.
bool TTcmapSubtable::SetFormat(uint16_t f)
{
    format = f;
    map.clear();
    groups.clear();
    rawBody.clear();
    entryCount = 0;
    uint32_t n = f == 0 ? 256 : (f == 2 || f == 4 || f == 6) ? 65536 : 0;
    if (f == 2)
        std::fill(std::begin(usedHighBytes), std::end(usedHighBytes), false);
    try {
        map.Reset(n);
    } catch (const std::bad_alloc&) {
        error = kTTErrMemory;
        return false;
    }
    entryCount = n;
    return true;
}

TTObject* TTcmapSubtable::Clone() const
{
    // Format 0 is a small starting point; CopyFrom replaces the format and the map.
    auto* s = new (std::nothrow) TTcmapSubtable(0);
    if (!s)
        return nullptr;
    s->CopyFrom(*this);
    s->owner = owner;
    return s;
}

void TTcmapSubtable::CopyFrom(const TTObject& other)
{
    auto* o = dynamic_cast<const TTcmapSubtable*>(&other);
    // Copying onto itself must stop before any member is touched.
    if (o == this)
        return;
    CopyBase(other);
    if (!o)
        return;
    format = o->format;
    length = o->length;
    language = o->language;
    offset = o->offset;
    entryCount = o->entryCount;
    try {
        groups = o->groups;
        map = o->map;
        rawBody = o->rawBody;
    } catch (const std::bad_alloc&) {
        error = kTTErrMemory;
    }
    std::copy(std::begin(o->usedHighBytes), std::end(o->usedHighBytes), std::begin(usedHighBytes));
}

// Returns a writable slot. A code outside the map gets the scratch member, reset to 0 on each such
// call, so writing through it changes no mapping.
uint16_t& TTcmapSubtable::GetGlyphRef(uint32_t code)
{
    if (format == 12 || code >= map.size()) {
        scratch = 0;
        return scratch;
    }
    return map.Ref(code);
}

uint16_t TTcmapSubtable::GetGlyph(uint32_t code) const { return code < map.size() ? map[code] : 0; }

// Format 12 is answered from its groups, where the first group holding the code wins. With a group
// from 0x1F600 to 0x1F64F starting at glyph 500, code 0x1F602 gives 502. A code without a mapping
// gives 0.
uint32_t TTcmapSubtable::Lookup(uint32_t code) const
{
    if (format != 12)
        return GetGlyph(code);
    for (const auto& g : groups)
        if (code >= g.startCharCode && code <= g.endCharCode)
            return g.startGlyphID + (code - g.startCharCode);
    return 0;
}

bool TTcmapSubtable::IsEmpty() const
{
    return map.AllZero();
}

// Treats first to last as half open and closes the gap it leaves. With first 10 and last 13, glyph
// 9 stays, 10 to 12 become 0, 13 becomes 10 and 20 becomes 17. First must not be greater than
// last.
void TTcmapSubtable::RemapGlyphsAfterRemoval(uint16_t first, uint16_t last)
{
    if (format == 12)
        return;
    map.Transform([first, last](uint16_t g) -> uint16_t {
        if (g >= first && g < last)
            return 0;
        if (g >= last)
            return static_cast<uint16_t>(g - (last - first));
        return g;
    });
}

// Does not look for the pair among the existing records; GetOrCreateSubtable does that search
// before it calls here.
TTcmapTable* TTcmapSubtable::AddEncodingRecord(uint16_t p, uint16_t e)
{
    auto* r = new (std::nothrow) TTcmapTable(p, e);
    if (!r) {
        error = kTTErrMemory;
        return nullptr;
    }
    AddChild(r);
    state = kTTStateEdited;
    return r;
}

bool TTcmapSubtable::HasRecord(uint16_t p, uint16_t e) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (TTcmapTable* r = GetRecord(i); r && r->platformID == p && r->encodingID == e)
            return true;
    return false;
}

// ---------------------------------------------------------------- table
TTObject* cmapTABLE::Clone() const
{
    return CloneTable(*this);
}

void cmapTABLE::CopyFrom(const TTObject& other)
{
    if (auto* o = CopyTableBase<cmapTABLE>(other))
        version = o->version;
}

void cmapTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0;
}

TTcmapSubtable* cmapTABLE::FindSubtable(uint16_t p, uint16_t e) const
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (TTcmapSubtable* s = GetSubtable(i); s && s->HasRecord(p, e))
            return s;
    return nullptr;
}

// An existing subtable is returned only if it already has the wanted format. It is never
// converted: a different format gives null without setting error, so callers must tell that case
// from running out of memory.
TTcmapSubtable* cmapTABLE::GetOrCreateSubtable(uint16_t p, uint16_t e, uint16_t format)
{
    if (TTcmapSubtable* s = FindSubtable(p, e))
        return s->GetFormat() == format ? s : nullptr;
    state = kTTStateEdited;
    auto* s = new (std::nothrow) TTcmapSubtable(format);
    // The constructor cannot return SetFormat's failure, so a map that could not be allocated
    // shows up through GetError.
    if (!s || s->GetError()) {
        delete s;
        error = kTTErrMemory;
        return nullptr;
    }
    AddChild(s);
    s->AddEncodingRecord(p, e);
    return s;
}

// Accepts an existing subtable in whatever format it has. A new one takes its format from the
// reference table, or format 6 for a pair not listed there. While reading, this format is
// provisional, as ReadSubtable sets the one found in the file.
TTcmapSubtable* cmapTABLE::GetSubtableForRecord(uint16_t p, uint16_t e)
{
    if (TTcmapSubtable* s = FindSubtable(p, e))
        return s;
    int ref = FindPlatformEncoding(p, e);
    uint16_t format = ref >= 0 ? GetPlatformEncodingEntry(ref)->format : 6;
    return GetOrCreateSubtable(p, e, format);
}

// Makes the pair p, e share the subtable already serving ep, ee, so later edits through either
// pair reach the same mapping. Returns null and changes nothing if ep, ee has no subtable.
TTcmapSubtable* cmapTABLE::AddEncodingRecordTo(uint16_t p, uint16_t e, uint16_t ep, uint16_t ee)
{
    TTcmapSubtable* s = FindSubtable(ep, ee);
    if (s) {
        s->AddEncodingRecord(p, e);
        state = kTTStateEdited;
    }
    return s;
}

uint16_t& cmapTABLE::GetGlyphRef(uint32_t code, uint16_t p, uint16_t e)
{
    TTcmapSubtable* s = FindSubtable(p, e);
    // As in the subtable's own GetGlyphRef, a missing target yields a throwaway slot, so callers
    // need no null test.
    if (!s) {
        scratch = 0;
        return scratch;
    }
    return s->GetGlyphRef(code);
}

void cmapTABLE::RemoveGlyphs(uint16_t first, uint16_t last)
{
    state = kTTStateEdited;
    // Runs from the last child down, because removing one shifts the indices of those after it.
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        TTcmapSubtable* s = GetSubtable(i);
        if (!s)
            continue;
        s->RemapGlyphsAfterRemoval(first, last);
        // Format 12 and raw subtables keep their data outside the map, so an empty map says
        // nothing about them and they are kept.
        if (s->GetFormat() != 12 && s->rawBody.empty() && s->IsEmpty())
            RemoveChild(i);
    }
}

// Fills the format 0 subtable of pair 1, 0 with the source's glyphs for codes 0 to 255. The result
// is the source subtable, not the one filled, and null means that the source is missing or the
// target could not be had in format 0.
TTcmapSubtable* cmapTABLE::MakeMacRomanFrom(uint16_t p, uint16_t e)
{
    TTcmapSubtable* src = FindSubtable(p, e);
    if (!src)
        return nullptr;
    TTcmapSubtable* mac = GetOrCreateSubtable(1, 0, 0);
    // When the source is itself the target there is nothing to copy, and that counts as success.
    if (!mac || mac == src)
        return mac ? src : nullptr;
    for (uint32_t i = 0; i < 256; ++i)
        mac->GetGlyphRef(i) = src->GetGlyph(i);
    return src;
}

// Same contract as the overload above, but codes[i] names the source code whose glyph goes to byte
// i. If codes[128] is 0x00C4, byte 128 gets the source's glyph for 0x00C4.
TTcmapSubtable* cmapTABLE::MakeMacRomanFrom(uint16_t p, uint16_t e, const uint16_t codes[256])
{
    TTcmapSubtable* src = FindSubtable(p, e);
    if (!src)
        return nullptr;
    TTcmapSubtable* mac = GetOrCreateSubtable(1, 0, 0);
    if (!mac || mac == src)
        return mac ? src : nullptr;
    for (uint32_t i = 0; i < 256; ++i)
        mac->GetGlyphRef(i) = src->GetGlyph(codes[i]);
    return src;
}

void cmapTABLE::Read()
{
    if (!BeginRead())
        return;
    int64_t start = InTell();
    if (!Need(4))
        return;
    version = ReadU16();
    uint16_t numTables = ReadU16();
    // A count of 0 or above 256 ends reading without an error and leaves no subtables behind.
    if (numTables == 0 || numTables > 256)
        return;
    if (!Need(8ull * numTables))
        return;
    for (uint16_t i = 0; i < numTables; ++i) {
        uint16_t p = ReadU16();
        uint16_t e = ReadU16();
        uint32_t off = ReadU32();
        if (error)
            return;
        if (off > fileLength) {
            error = kTTErrShortRead;
            return;
        }
        // The search goes by pair, not by offset. Two different pairs pointing at the same offset
        // are thus read into two separate subtables.
        TTcmapSubtable* sub = FindSubtable(p, e);
        if (sub) // a pair listed twice: the first record wins
            continue;
        sub = GetSubtableForRecord(p, e);
        if (!sub)
            return;
        sub->offset = off;
        // The records lie in one run while the bodies lie elsewhere, so the position is saved here
        // and restored before the next record is read.
        int64_t pos = InTell();
        InSeek(start + off);
        ReadSubtable(sub, start + off);
        InSeek(pos);
        if (error)
            return;
    }
}

// Expects the stream to stand at the absolute position passed as at, where the format word is.
// Each branch settles the format with SetFormat before it stores data, since that call clears the
// subtable.
void cmapTABLE::ReadSubtable(TTcmapSubtable* sub, int64_t at)
{
    if (!Need(2))
        return;
    uint16_t format = ReadU16();
    if (format >= 8) {
        // Formats with a 32-bit length: kept whole as bytes, except format 12.
        uint32_t len = 0;
        // Format 14 has its 32-bit length right after the format word; the others here have a
        // 16-bit reserved word in between.
        if (format == 14) {
            if (!Need(4))
                return;
            len = ReadU32();
        } else {
            if (!Need(6))
                return;
            ReadU16();
            len = ReadU32();
        }
        int64_t subEnd = at + len;
        if (len < 8 || subEnd > TableEnd()) {
            error = kTTErrShortRead;
            return;
        }
        if (format == 12) {
            if (!sub->SetFormat(12)) {
                error = kTTErrMemory;
                return;
            }
            sub->length = len;
            if (!Need(8))
                return;
            // Only the low 16 bits of the language are kept, and WriteSubtable writes the high
            // half as 0.
            sub->language = static_cast<uint16_t>(ReadU32());
            uint32_t n = ReadU32();
            if (n > (len - 16) / 12 || !Need(12ull * n)) {
                error = kTTErrShortRead;
                return;
            }
            if (!Alloc(sub->groups, n))
                return;
            for (auto& g : sub->groups) {
                g.startCharCode = ReadU32();
                g.endCharCode = ReadU32();
                g.startGlyphID = ReadU32();
            }
            sub->entryCount = n;
            return;
        }
        sub->SetFormat(format);
        sub->length = len;
        if (!Alloc(sub->rawBody, len))
            return;
        // Goes back to the format word so that rawBody includes the header and can be written out
        // as it stands.
        InSeek(at);
        ReadBytes(sub->rawBody.data(), len);
        return;
    }
    if (!Need(4))
        return;
    uint16_t len = ReadU16();
    uint16_t language = ReadU16();
    int64_t subEnd = at + len;
    // Format, length and language already take 6 bytes, so a smaller length cannot be right.
    if (len < 6 || subEnd > TableEnd()) {
        error = kTTErrShortRead;
        return;
    }
    if (format != 0 && format != 2 && format != 4 && format != 6) {
        // Another 16-bit format: kept as bytes and written back unchanged.
        sub->SetFormat(format);
        sub->length = len;
        if (!Alloc(sub->rawBody, len))
            return;
        InSeek(at);
        ReadBytes(sub->rawBody.data(), len);
        return;
    }
    if (!sub->SetFormat(format)) {
        error = kTTErrMemory;
        return;
    }
    sub->length = len;
    sub->language = language;
    auto& map = sub->map;
    // Reads one glyph id at a position inside the subtable; 0 outside it.
    auto glyphAt = [&](int64_t pos, bool* ok) -> uint16_t {
        // Only ever clears the flag, so callers set it to true before each call. The check covers
        // both bytes of the glyph id and is made before the stream moves.
        if (pos < at || pos + 2 > subEnd) {
            *ok = false;
            return 0;
        }
        InSeek(pos);
        return ReadU16();
    };
    switch (format) {
    case 0: {
        if (subEnd - InTell() < 256) {
            error = kTTErrShortRead;
            return;
        }
        uint8_t b[256];
        if (!ReadBytes(b, 256))
            return;
        for (int i = 0; i < 256; ++i)
            map.Set(static_cast<size_t>(i), b[i]);
        break;
    }
    case 2: {
        if (subEnd - InTell() < 512) {
            error = kTTErrShortRead;
            return;
        }
        uint16_t keys[256];
        ReadItems(keys, 2, 256);
        if (error)
            return;
        int64_t headers = InTell();
        uint32_t maxHeader = 0;
        // A key is 8 times a subheader index, so the largest key tells how many subheaders must be
        // present. A largest key of 24 means index 3, hence 4 subheaders or 32 bytes.
        for (uint16_t k : keys)
            maxHeader = std::max<uint32_t>(maxHeader, k / 8u);
        if (headers + 8 * (static_cast<int64_t>(maxHeader) + 1) > subEnd) {
            error = kTTErrShortRead;
            return;
        }
        for (int hi = 0; hi < 256; ++hi) {
            // Row 0 is let through even with key 0, as it carries the single-byte codes.
            if (hi != 0 && keys[hi] == 0)
                continue; // a single-byte code, mapped through subheader 0
            int64_t sh = headers + 8 * (keys[hi] / 8);
            InSeek(sh);
            uint16_t firstCode = ReadU16();
            uint16_t count = ReadU16();
            int16_t delta = ReadS16();
            // The range offset counts from its own position, so that is noted before the field is
            // read.
            int64_t p = InTell();
            uint16_t rangeOffset = ReadU16();
            if (error)
                return;
            // Keeps the low byte within 255, so a row cannot spill into the codes of the next high
            // byte.
            if (static_cast<uint32_t>(firstCode) + count > 256) {
                error = kTTErrShortRead;
                return;
            }
            for (uint32_t j = 0; j < count; ++j) {
                bool ok = true;
                uint16_t g = glyphAt(p + rangeOffset + 2 * static_cast<int64_t>(j), &ok);
                if (!ok) {
                    error = kTTErrShortRead;
                    return;
                }
                // Glyph 0 means no glyph and must stay 0; the delta applies to real ids only and
                // wraps at 65536.
                if (g)
                    g = static_cast<uint16_t>(g + delta);
                uint32_t code = (static_cast<uint32_t>(hi) * 256 + firstCode + j) & 0xFFFF;
                map.Set(code, g);
            }
        }
        // A lead byte is in use when one of its codes maps to a glyph.
        for (int hi = 1; hi < 256; ++hi)
            sub->usedHighBytes[hi] = map.PageUsed(static_cast<size_t>(hi));
        break;
    }
    case 4: {
        if (subEnd - InTell() < 8) {
            error = kTTErrShortRead;
            return;
        }
        uint16_t segX2 = ReadU16();
        // The next three words are search helpers derived from the segment count. They are skipped
        // here and computed again on writing.
        ReadU16();
        ReadU16();
        ReadU16();
        uint32_t segCount = segX2 / 2u;
        int64_t arrays = InTell();
        // Each segment has one word in each of four arrays, 8 bytes in all, and one padding word
        // follows the end codes. Three segments thus need 26 bytes.
        if (arrays + 8ll * segCount + 2 > subEnd) {
            error = kTTErrShortRead;
            return;
        }
        std::vector<uint16_t> endCode(segCount), startCode(segCount), idDelta(segCount);
        if (segCount) {
            ReadItems(endCode.data(), 2, segCount);
            ReadU16();
            ReadItems(startCode.data(), 2, segCount);
            ReadItems(idDelta.data(), 2, segCount);
        }
        if (error)
            return;
        int64_t rangeOffsets = InTell();
        // Overlapping segments could expand the same codes again and again.
        uint64_t expanded = 0;
        for (uint32_t s = 0; s < segCount; ++s) {
            // The segment ending at 0xFFFF closes the list and is not expanded; WriteSubtable
            // appends its own.
            if (endCode[s] == 0xFFFF)
                break;
            if (startCode[s] <= endCode[s])
                expanded += endCode[s] - startCode[s] + 1u;
            // Segments that do not overlap cover at most 65536 codes between them, so only
            // overlapping ones can pass this limit of 262144.
            if (expanded > 4u * 65536u) {
                error = kTTErrShortRead;
                return;
            }
            int64_t p = rangeOffsets + 2 * static_cast<int64_t>(s);
            InSeek(p);
            uint16_t ro = ReadU16();
            if (error)
                return;
            if (ro == 0xFFFF || startCode[s] > endCode[s])
                continue;
            for (uint32_t c = startCode[s]; c <= endCode[s]; ++c) {
                if (ro == 0) {
                    // Without a range offset the glyph is code plus delta modulo 65536. Code 65
                    // with delta 65474 gives 65539, which wraps to glyph 3.
                    map.Set(c, static_cast<uint16_t>(c + idDelta[s]));
                    continue;
                }
                bool ok = true;
                // The offset counts from this segment's own range offset word. With an offset of
                // 4, the second code of the segment reads its glyph at p + 6.
                uint16_t g = glyphAt(p + ro + 2 * static_cast<int64_t>(c - startCode[s]), &ok);
                if (!ok) {
                    error = kTTErrShortRead;
                    return;
                }
                map.Set(c, g ? static_cast<uint16_t>(g + idDelta[s]) : 0);
            }
        }
        break;
    }
    case 6: {
        if (subEnd - InTell() < 4) {
            error = kTTErrShortRead;
            return;
        }
        uint16_t first = ReadU16();
        uint16_t count = ReadU16();
        if (InTell() + 2ll * count > subEnd) {
            error = kTTErrShortRead;
            return;
        }
        std::vector<uint16_t> ids(count);
        if (count)
            ReadItems(ids.data(), 2, count);
        // Stops at the end of the 16-bit code space: first 0xFFFE with count 5 stores two glyphs.
        for (uint32_t j = 0; j < count && first + j <= 0xFFFF; ++j)
            map.Set(first + j, ids[j]);
        break;
    }
    default: break;
    }
}

namespace {

// A run of codes that becomes one format 4 segment. With delta set, the glyphs rise in step with
// the codes and need no glyph array. The prefix is the length of a rising run at the start that is
// too short to split off by itself, 2 or 3 codes, and is 0 otherwise.
struct Segment {
    uint32_t start;
    uint32_t length;
    bool delta;
    uint32_t prefix;
};

// Leading run from `from` within a segment: glyphs rising by one; after a zero only zeros.
uint32_t LeadingRun(const CmapGlyphMap& m, uint32_t from, uint32_t len)
{
    uint32_t run = 1;
    while (run < len) {
        uint16_t prev = m[from + run - 1], cur = m[from + run];
        if (prev == 0 ? cur != 0 : cur != static_cast<uint16_t>(prev + 1))
            break;
        ++run;
    }
    return run;
}

uint32_t TrailingRun(const CmapGlyphMap& m, uint32_t start, uint32_t len, uint32_t limit)
{
    // Counts back from the last code while the glyphs rise by one. Glyphs 9, 4, 5, 6 give 3. The
    // limit keeps the run from reaching into a prefix already found.
    uint32_t last = start + len - 1;
    uint32_t run = 1;
    while (run < limit && run < len) {
        uint16_t cur = m[last - run + 1], prev = m[last - run];
        if (cur != static_cast<uint16_t>(prev + 1) || prev == 0)
            break;
        ++run;
    }
    return run;
}

// Splits the mapped codes into segments, trading segment count against glyph array size. A segment
// costs 8 bytes and an array entry 2, so splitting a rising run off one end pays its way from 4
// glyphs on. Cutting one out of the middle can add two segments, 16 bytes, so it takes 8 glyphs.
// The result is in ascending code order, as the passes split segments in place.
std::vector<Segment> BuildSegments(const CmapGlyphMap& m)
{
    std::vector<Segment> segs;
    for (uint32_t c = 0; c < 0xFFFF;) { // 0xFFFF is the final segment's
        if (!m[c]) {
            ++c;
            continue;
        }
        uint32_t s = c;
        while (c < 0xFFFF && m[c])
            ++c;
        segs.push_back({s, c - s, false, 0});
    }
    // Prefixes
    for (size_t i = 0; i < segs.size(); ++i) {
        Segment& s = segs[i];
        if (s.delta)
            continue;
        if (s.length == 1) {
            // A single code can be reached with a delta alone.
            s.delta = true;
            continue;
        }
        uint32_t run = LeadingRun(m, s.start, s.length);
        if (run == s.length) {
            s.delta = true;
        } else if (run >= 4) {
            Segment head{s.start, run, true, 0};
            // The remainder is adjusted before the insert, because inserting may move the elements
            // and leave s dangling. It then sits at i + 1, where the next round examines it.
            s.start += run;
            s.length -= run;
            segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(i), head);
            // examine the rest next
        } else if (run >= 2) {
            s.prefix = run;
        }
    }
    // Suffixes
    for (size_t k = segs.size(); k-- > 0;) {
        Segment& s = segs[k];
        if (s.delta || s.length <= 1)
            continue;
        uint32_t run = TrailingRun(m, s.start, s.length, s.length - s.prefix);
        if (run == s.length) {
            // Prefix and tail together make up the segment, so two delta segments replace it and
            // its array goes away. Glyphs 5, 6, 20, 21 have prefix 2 and tail 2 and split that
            // way.
            s.delta = true;
        } else if (s.prefix + run == s.length && s.length >= 4) {
            Segment tail{s.start + s.prefix, run, true, 0};
            s.length = s.prefix;
            s.delta = true;
            segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(k) + 1, tail);
        } else if (run >= 4) {
            Segment tail{s.start + s.length - run, run, true, 0};
            s.length -= run;
            segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(k) + 1, tail);
        }
    }
    // Inner runs
    for (size_t i = 0; i < segs.size(); ++i) {
        // A copy, since the erase and insert below move the elements.
        Segment s = segs[i];
        if (s.delta)
            continue;
        uint32_t end = s.start + s.length;
        for (uint32_t pos = s.start; end - pos > 8;) {
            uint32_t run = LeadingRun(m, pos, end - pos);
            if (run >= 8 && m[pos]) {
                Segment before{s.start, pos - s.start, false, 0};
                Segment mid{pos, run, true, 0};
                Segment after{pos + run, end - pos - run, false, 0};
                std::vector<Segment> repl;
                if (before.length)
                    repl.push_back(before);
                repl.push_back(mid);
                if (after.length)
                    repl.push_back(after);
                segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(i));
                segs.insert(segs.begin() + static_cast<std::ptrdiff_t>(i), repl.begin(), repl.end());
                // Combined with the loop's own increment, this lands on the part after the run, if
                // there is one, so that it is searched for more runs; otherwise on the next
                // segment.
                i += repl.size() - (after.length ? 2 : 1);
                break;
            }
            pos += run;
        }
    }
    // Trimming
    std::vector<Segment> out;
    for (Segment s : segs) {
        // A code outside the segments already yields glyph 0, so zeros at either end need no room.
        while (s.length && !m[s.start]) {
            ++s.start;
            --s.length;
        }
        while (s.length && !m[s.start + s.length - 1])
            --s.length;
        if (s.length)
            out.push_back(s);
    }
    return out;
}

// Appends big-endian and keeps just the low 16 bits. Callers with 32-bit values rely on that when
// they pass v >> 16 and then v.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

} // namespace

// Builds the body in memory first, so a subtable that breaks a size limit is refused before any of
// its bytes go out. Sets offset, relative to the table start, and length; Write needs the offset
// for its records.
bool cmapTABLE::WriteSubtable(TTcmapSubtable* sub, int64_t cmapStart)
{
    int64_t at = OutTell();
    sub->offset = static_cast<uint32_t>(at - cmapStart);
    std::vector<uint8_t> b;
    const auto& m = sub->map;
    switch (sub->format) {
    case 0:
        Put16(b, 0);
        // Placeholder for the length, filled in once the body is complete.
        Put16(b, 0);
        Put16(b, sub->language);
        for (uint32_t i = 0; i < 256; ++i)
            b.push_back(static_cast<uint8_t>(i < m.size() ? m[i] : 0));
        break;
    case 2: {
        // Subheader 0 serves the single-byte codes; each used high byte gets its own.
        std::vector<int> used;
        for (int h = 1; h < 256; ++h)
            if (sub->usedHighBytes[h])
                used.push_back(h);
        uint32_t u = static_cast<uint32_t>(used.size()) + 1;
        Put16(b, 2);
        Put16(b, 0);
        Put16(b, sub->language);
        std::vector<uint16_t> keys(256, 0);
        // Index 0 belongs to the single-byte codes, so used high bytes count from 1. With 0x81 and
        // 0x82 in use, their keys are 8 and 16.
        for (size_t n = 0; n < used.size(); ++n)
            keys[static_cast<size_t>(used[n])] = static_cast<uint16_t>(8 * (n + 1));
        for (uint16_t k : keys)
            Put16(b, k);
        for (uint32_t n = 0; n < u; ++n) {
            Put16(b, 0);
            Put16(b, 256);
            Put16(b, 0);
            // Distance from this field to row n: the field's own 2 bytes, the subheaders still to
            // come and 512 bytes for each earlier row. With 3 subheaders, number 1 gets 8 + 512 +
            // 2 = 522. An offset too big for 16 bits occurs just in subtables that the length
            // check below refuses.
            Put16(b, 8 * (u - n - 1) + 512 * n + 2);
        }
        auto row = [&](uint32_t h) {
            for (uint32_t k = 0; k < 256; ++k) {
                uint16_t g = m[h * 256 + k];
                Put16(b, g == 0xFFFF ? 0 : g);
            }
        };
        row(0);
        // The rows must follow in subheader order, as the range offsets above assume.
        for (int h : used)
            row(static_cast<uint32_t>(h));
        break;
    }
    case 4: {
        std::vector<Segment> segs = BuildSegments(m);
        // One more than the segments built, for the closing segment at 0xFFFF.
        uint32_t segCount = static_cast<uint32_t>(segs.size()) + 1;
        uint16_t sr, es, rs;
        TTSearchFields(segCount, 2, &sr, &es, &rs);
        Put16(b, 4);
        Put16(b, 0);
        Put16(b, sub->language);
        Put16(b, segCount * 2);
        Put16(b, sr);
        Put16(b, es);
        Put16(b, rs);
        for (const auto& s : segs)
            Put16(b, s.start + s.length - 1);
        Put16(b, 0xFFFF);
        Put16(b, 0);
        for (const auto& s : segs)
            Put16(b, s.start);
        Put16(b, 0xFFFF);
        for (const auto& s : segs)
            Put16(b, s.delta ? static_cast<uint16_t>(m[s.start] - s.start) : 0);
        // Delta 1 takes code 0xFFFF to 0x10000, which wraps to glyph 0.
        Put16(b, 1);
        uint32_t glyphBytes = 0;
        for (uint32_t i = 0; i < segs.size(); ++i) {
            if (segs[i].delta) {
                Put16(b, 0);
            } else {
                // The words from this one to the end of the offset array, plus the glyphs of
                // earlier array segments. With 3 segments and no glyphs yet, segment 1 gets 2 * 2
                // = 4.
                uint32_t ro = 2 * (segCount - i) + glyphBytes;
                if (ro > 0xFFFF) {
                    error = kTTErrRange;
                    return false;
                }
                Put16(b, ro);
                glyphBytes += 2 * segs[i].length;
            }
        }
        Put16(b, 0);
        // Same order as the offsets were computed in; changing one loop means changing the other.
        for (const auto& s : segs)
            if (!s.delta)
                for (uint32_t c = s.start; c < s.start + s.length; ++c)
                    Put16(b, m[c]);
        break;
    }
    case 6: {
        uint32_t first = 0xFFFF, last = 0;
        for (uint32_t c = 0; c < m.size(); ++c)
            if (m[c]) {
                first = std::min(first, c);
                last = c;
            }
        // With no glyph mapped, a single entry of glyph 0 at code 0xFFFF is written.
        if (last < first)
            last = first;
        // Glyphs at codes 32 and 126 alone give 95 entries, with zeros for the codes between.
        uint32_t count = first == 0xFFFF && (m.empty() || !m[0xFFFF]) ? 1 : last - first + 1;
        Put16(b, 6);
        Put16(b, 0);
        Put16(b, sub->language);
        Put16(b, first);
        Put16(b, count);
        for (uint32_t c = first; c < first + count; ++c)
            Put16(b, c < m.size() ? m[c] : 0);
        break;
    }
    case 12: {
        // The header takes 16 bytes and a group 12, so two groups make 40.
        uint64_t len = 16 + 12ull * sub->groups.size();
        if (len > 0xFFFFFFFFull) {
            error = kTTErrRange;
            return false;
        }
        Put16(b, 12);
        Put16(b, 0);
        Put16(b, static_cast<uint32_t>(len >> 16));
        Put16(b, static_cast<uint32_t>(len));
        Put16(b, 0);
        Put16(b, sub->language);
        Put16(b, static_cast<uint32_t>(sub->groups.size() >> 16));
        Put16(b, static_cast<uint32_t>(sub->groups.size()));
        for (const auto& g : sub->groups)
            for (uint32_t v : {g.startCharCode, g.endCharCode, g.startGlyphID}) {
                Put16(b, v >> 16);
                Put16(b, v);
            }
        break;
    }
    default:
        // Raw bytes already hold their own header and length. Without them, just the format word
        // goes out.
        if (!sub->rawBody.empty())
            b = sub->rawBody;
        else
            Put16(b, sub->format);
        break;
    }
    // These four have a 16-bit length at bytes 2 and 3. Format 12 wrote its 32-bit length above.
    if (sub->format == 0 || sub->format == 2 || sub->format == 4 || sub->format == 6) {
        // 16-bit length: a subtable that does not fit is refused.
        if (b.size() > 0xFFFF) {
            error = kTTErrRange;
            return false;
        }
        b[2] = static_cast<uint8_t>(b.size() >> 8);
        b[3] = static_cast<uint8_t>(b.size());
    }
    sub->length = static_cast<uint32_t>(b.size());
    WriteBytes(b.data(), static_cast<uint32_t>(b.size()));
    int64_t end = OutTell();
    // Aligns the next subtable to 4 bytes from the table start. A body ending at 282 gets 2 zeros;
    // they are not counted in length.
    uint32_t pad = static_cast<uint32_t>((4 - ((end - cmapStart) % 4)) % 4);
    WriteZeros(pad);
    return error == 0;
}

// Writes the records twice: body offsets are known only after WriteSubtable has run, so the first
// pass mainly reserves the space. Subtables without a record get neither an entry nor a body,
// since no pair would lead to them.
void cmapTABLE::Write()
{
    if (!BeginWrite())
        return;
    int64_t start = OutTell();
    WriteU16(version);
    struct Rec {
        TTcmapSubtable* sub;
        TTcmapTable* rec;
    };
    std::vector<Rec> recs;
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTcmapSubtable* s = GetSubtable(i);
        if (!s)
            continue;
        for (int32_t j = 0; j < s->GetChildCount(); ++j)
            if (TTcmapTable* r = s->GetRecord(j))
                recs.push_back({s, r});
    }
    // The record count is a 16-bit field.
    if (recs.size() > 0xFFFF) {
        error = kTTErrRange;
        return;
    }
    // Encoding records go sorted by platform, then encoding.
    std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
        if (a.rec->platformID != b.rec->platformID)
            return a.rec->platformID < b.rec->platformID;
        return a.rec->encodingID < b.rec->encodingID;
    });
    WriteU16(static_cast<uint16_t>(recs.size()));
    for (const Rec& r : recs) {
        WriteU16(r.rec->platformID);
        WriteU16(r.rec->encodingID);
        WriteU32(r.sub->offset);
    }
    // Bodies go out in child order, whatever the order of the sorted records; the offsets link the
    // two.
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTcmapSubtable* s = GetSubtable(i);
        if (s && s->GetChildCount() > 0 && !WriteSubtable(s, start))
            return;
    }
    int64_t end = OutTell();
    // Skips the version and the count, 4 bytes, to overwrite the records with their final offsets.
    OutSeek(start + 4);
    for (const Rec& r : recs) {
        WriteU16(r.rec->platformID);
        WriteU16(r.rec->encodingID);
        WriteU32(r.sub->offset);
    }
    // Returns to the end of the table, so that what is written next does not land on the first
    // subtable.
    OutSeek(end);
}
