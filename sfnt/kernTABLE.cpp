/*
 * Reads, edits and writes pair kerning. Read recognises two header layouts, turns horizontal
 * format 0 subtables into child objects with their pairs, and steps over the others by their
 * length. The edit methods change those children and mark the table edited. Write sorts the pairs
 * and works out lengths, counts and search fields afresh, so the pair vector is the real content
 * and nPairs a mirror that the edit methods keep in step.
 */
#include "sfnt/kernTABLE.h"

#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

#include <algorithm>
#include <new>
#include <vector>

TTkernSubtable::TTkernSubtable(uint16_t v, uint16_t len, uint16_t cov, uint16_t apple)
    : version(v), length(len), appleLayout(apple), coverage(cov)
{
    // The two layouts place the same facts in different bits. Apple has the format in the low byte
    // and sets the top bit for vertical; Microsoft has the format in the high byte and sets bit 0
    // for horizontal. So coverage 0x0001 is horizontal format 0 in the Microsoft layout but
    // horizontal format 1 in the Apple one.
    if (apple) {
        format = static_cast<int8_t>(cov & 0xFF);
        horizontal = (cov & 0x8000) ? 0 : 1;
    } else {
        format = static_cast<int8_t>(cov >> 8);
        horizontal = (cov & 0x0001) ? 1 : 0;
    }
}

// Returns null when the object cannot be allocated. The copy points to the same owner but is not
// entered among the owner's children; that is left to the caller.
TTObject* TTkernSubtable::Clone() const
{
    auto* s = new (std::nothrow) TTkernSubtable(version, length, coverage, appleLayout);
    if (!s)
        return nullptr;
    s->CopyFrom(*this);
    s->owner = owner;
    return s;
}

void TTkernSubtable::CopyFrom(const TTObject& other)
{
    auto* o = dynamic_cast<const TTkernSubtable*>(&other);
    if (o == this)
        return;
    // An object of another type still passes on its base part; only the kerning fields are left as
    // they were.
    CopyBase(other);
    if (!o)
        return;
    version = o->version;
    length = o->length;
    nPairs = o->nPairs;
    pairs = o->pairs;
    appleLayout = o->appleLayout;
    format = o->format;
    horizontal = o->horizontal;
    coverage = o->coverage;
    searchRange = o->searchRange;
    entrySelector = o->entrySelector;
    rangeShift = o->rangeShift;
}

// Scans linearly because pairs are sorted only at Write, and returns the first of any duplicates.
// The pointer leads into the vector, so adding or removing pairs can invalidate it.
TTKernPair* TTkernSubtable::FindPair(uint16_t left, uint16_t right)
{
    for (auto& p : pairs)
        if (p.left == left && p.right == right)
            return &p;
    return nullptr;
}

void TTkernSubtable::SortPairs()
{
    if (pairs.size() > 1)
        std::stable_sort(pairs.begin(), pairs.end(), [](const TTKernPair& a, const TTKernPair& b) {
            // Orders by left glyph, then right, the order a binary search over the pairs relies
            // on. The stable sort keeps duplicates in sequence, so FindPair still meets the same
            // one first.
            return a.left != b.left ? a.left < b.left : a.right < b.right;
        });
}

void kernTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    // Version 0 belongs to the Microsoft layout, the one Write produces.
    version = 0;
}

TTkernSubtable* kernTABLE::AddSubtable(uint16_t v, uint16_t len, uint16_t cov, uint16_t apple)
{
    auto* s = new (std::nothrow) TTkernSubtable(v, len, cov, apple);
    // Callers only need to test for null and stop, since the error is already recorded here.
    if (!s) {
        error = kTTErrMemory;
        return nullptr;
    }
    AddChild(s);
    state = kTTStateEdited;
    return s;
}

// The index only chooses where an existing pair is looked for. When that subtable is absent or
// lacks the pair, a new pair goes to subtable 0, which is created if the table has none.
void kernTABLE::SetPair(int32_t index, uint16_t left, uint16_t right, int16_t value)
{
    state = kTTStateEdited;
    if (TTkernSubtable* s = GetSubtable(index))
        if (TTKernPair* p = s->FindPair(left, right)) {
            p->value = value;
            return;
        }
    TTkernSubtable* first = GetSubtable(0);
    if (!first)
        first = AddSubtable(0, 0, 0, 0);
    if (!first)
        return;
    first->pairs.push_back({left, right, value});
    first->nPairs = static_cast<uint16_t>(first->pairs.size());
    // Keeps the low flag byte, clears the format byte and sets the horizontal bit, so 0x0200
    // becomes 0x0001. Write tests format but stores coverage, so the two must agree.
    first->coverage = static_cast<uint16_t>((first->coverage & 0x00FF) | 0x0001);
    first->format = 0;
    first->horizontal = 1;
    first->appleLayout = 0;
}

// Takes the pair out of every subtable, duplicates included. A subtable left without pairs stays
// in the table.
void kernTABLE::RemovePair(uint16_t left, uint16_t right)
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (TTkernSubtable* s = GetSubtable(i)) {
            auto& v = s->pairs;
            v.erase(std::remove_if(v.begin(), v.end(),
                                   [&](const TTKernPair& p) { return p.left == left && p.right == right; }),
                    v.end());
            s->nPairs = static_cast<uint16_t>(v.size());
        }
    state = kTTStateEdited;
}

void kernTABLE::RemoveGlyphPairs(uint16_t glyph) { RemoveGlyphPairs(glyph, static_cast<uint16_t>(glyph + 1)); }

// The range is half open and a pair goes if either side lies in it: first 10 and limit 12 remove
// (10, 50) and (50, 11) but keep (12, 50).
void kernTABLE::RemoveGlyphPairs(uint16_t first, uint16_t limit)
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
        if (TTkernSubtable* s = GetSubtable(i)) {
            auto& v = s->pairs;
            v.erase(std::remove_if(v.begin(), v.end(),
                                   [&](const TTKernPair& p) {
                                       return (p.left >= first && p.left < limit) ||
                                              (p.right >= first && p.right < limit);
                                   }),
                    v.end());
            s->nPairs = static_cast<uint16_t>(v.size());
        }
    state = kTTStateEdited;
}

void kernTABLE::Read()
{
    if (!BeginRead())
        return;
    Clear();
    // The subtables the table holds: one too short for its header holds none.
    if (TableRemaining() < 4)
        return;
    version = ReadU16();
    uint16_t second = ReadU16();
    // In the Microsoft layout this word is the subtable count; in the Apple one it is the low half
    // of a 32-bit version 1.0, hence zero, and a 32-bit count follows. A four-byte Microsoft table
    // with no subtables also lands here and leaves at the next check with no children.
    bool apple = second == 0;
    uint32_t nTables = second;
    if (apple) {
        if (TableRemaining() < 4)
            return;
        nTables = ReadU32();
    }
    int64_t end = std::min<int64_t>(TableEnd(), InTell() + TableRemaining());
    for (uint32_t t = 0; t < nTables; ++t) {
        int64_t start = InTell();
        // Apple headers have a 32-bit length, the coverage and one more word; Microsoft headers
        // have version, length and coverage of 16 bits each.
        uint32_t headerSize = apple ? 8 : 6;
        if (start + headerSize > end)
            break; // no room for another header: the count overstated it
        uint16_t subVersion = version;
        uint32_t len = 0;
        uint16_t coverage = 0;
        if (apple) {
            len = ReadU32();
            coverage = ReadU16();
            ReadU16();
        } else {
            subVersion = ReadU16();
            len = ReadU16();
            coverage = ReadU16();
        }
        if (error)
            return;
        // A temporary object decodes the coverage bits, so that a child is added only for a
        // subtable that will be kept.
        TTkernSubtable probe(subVersion, static_cast<uint16_t>(len), coverage, apple ? 1 : 0);
        int64_t next = start + len;
        if (probe.horizontal && probe.format == 0) {
            if (start + headerSize + 8 > end)
                break; // the table ends inside the subtable's header
            TTkernSubtable* s = AddSubtable(subVersion, static_cast<uint16_t>(len), coverage, apple ? 1 : 0);
            if (!s)
                return;
            s->nPairs = ReadU16();
            s->searchRange = ReadU16();
            s->entrySelector = ReadU16();
            s->rangeShift = ReadU16();
            int64_t pairsAt = InTell();
            // The 16-bit length wraps for large subtables: trust the pair count,
            // bounded by the table's end.
            uint64_t fit = static_cast<uint64_t>(end - pairsAt) / 6;
            uint64_t full = headerSize + 8 + 6ull * s->nPairs;
            // With 11,000 pairs the full size is 14 + 66,000 = 66,014, which a 16-bit field stores
            // as 478. A stored length equal to the low 16 bits of the full size is therefore taken
            // as wrapped. Apple lengths have 32 bits and need no such test.
            bool wrapped = !apple && full > len && (full & 0xFFFF) == len;
            // Any other length also limits the pairs: 50 bytes leave (50 - 14) / 6 = 6, so a count
            // of 8 is cut to 6.
            if (!wrapped)
                fit = std::min<uint64_t>(fit, len >= headerSize + 8 ? (len - headerSize - 8) / 6 : 0);
            if (s->nPairs > fit)
                s->nPairs = static_cast<uint16_t>(fit);
            if (!Alloc(s->pairs, s->nPairs))
                return;
            TTF_FILE* in = FindInput();
            const uint32_t words = 3u * s->nPairs;
            std::vector<uint16_t> read;
            const bool whole = in && in->GetStatus() >= 0 && in->Size() - InTell() >= 2 * int64_t{words};
            try {
                // Running out of memory for this buffer is no error: it stays empty, its size
                // differs from words, and the pairs are read one by one instead.
                read.resize(whole ? words : 0);
            } catch (const std::bad_alloc&) {
            }
            if (whole && read.size() == words && ReadItems(read.data(), 2, words) == words) {
                // Pairs the file holds whole, read at once.
                for (size_t i = 0; i < s->pairs.size(); ++i)
                    s->pairs[i] = TTKernPair{read[3 * i], read[3 * i + 1], static_cast<int16_t>(read[3 * i + 2])};
            } else {
                for (auto& p : s->pairs) {
                    p.left = ReadU16();
                    p.right = ReadU16();
                    p.value = ReadS16();
                }
            }
            if (error)
                return;
            // The stored length would land inside the pairs, so the next subtable is found from
            // the pair count.
            if (wrapped)
                next = pairsAt + 6ll * s->nPairs;
        }
        // A skipped subtable must at least cover its own header. A horizontal format 0 one has
        // been kept by now and goes on to the check below instead.
        if (len < headerSize && !(probe.horizontal && probe.format == 0)) {
            error = kTTErrShortRead;
            return;
        }
        // A length that does not move past the subtable's start would read
        // the same subtable again, as many times as the count says.
        if (next > end || next <= start)
            break;
        InSeek(next);
    }
}

void kernTABLE::Write()
{
    if (!BeginWrite())
        return;
    WriteU16(version);
    WriteU16(static_cast<uint16_t>(GetChildCount()));
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TTkernSubtable* s = GetSubtable(i);
        if (!s)
            continue;
        WriteU16(s->version);
        // Other formats are written as a bare six-byte header, which keeps the subtable count in
        // the table header true. Read steps over such an entry by its length of 6.
        if (s->format != 0) {
            s->length = 6;
            WriteU16(s->length);
            WriteU16(s->coverage);
            continue;
        }
        if (s->pairs.size() > 0xFFFF) {
            error = kTTErrRange;
            return;
        }
        s->nPairs = static_cast<uint16_t>(s->pairs.size());
        // Beyond 10,920 pairs the 16-bit length wraps; readers go by the pair count.
        s->length = static_cast<uint16_t>(14 + 6u * s->nPairs);
        TTSearchFields(s->nPairs, 6, &s->searchRange, &s->entrySelector, &s->rangeShift);
        // The search fields are set by hand for so few pairs; one pair gives 6, 0 and 0.
        if (s->nPairs <= 1) {
            s->searchRange = 6;
            s->entrySelector = 0;
            s->rangeShift = static_cast<uint16_t>(6u * s->nPairs - 6u);
        }
        // Has to come before the pairs are copied out, because the search fields just set are
        // meant for a binary search.
        s->SortPairs();
        WriteU16(s->length);
        WriteU16(s->coverage);
        WriteU16(s->nPairs);
        WriteU16(s->searchRange);
        WriteU16(s->entrySelector);
        WriteU16(s->rangeShift);
        std::vector<uint8_t> b;
        b.reserve(s->pairs.size() * 6);
        // Gathers the pairs as big-endian bytes for a single write; a value of -40 becomes FF D8.
        for (const auto& p : s->pairs)
            for (uint16_t v : {p.left, p.right, static_cast<uint16_t>(p.value)}) {
                b.push_back(static_cast<uint8_t>(v >> 8));
                b.push_back(static_cast<uint8_t>(v));
            }
        WriteBytes(b.data(), static_cast<uint32_t>(b.size()));
    }
}
