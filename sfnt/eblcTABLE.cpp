/*
 * Copies, reads and writes the tables that say where embedded bitmaps lie: an eblcTABLE holds a
 * TTbitmapSizeTable child per strike, and that holds IndexSubTableArray children for ranges of
 * glyph ids. Read follows offsets from the size record to the array of ranges and on to the
 * subtables, and seeks back after a jump. It rejects overlapping ranges and repeated strikes, then
 * sorts the strikes. Write lays the data out afresh and works out the offsets from SubtableSize,
 * so that method and the bytes Write emits must agree for each format.
 */
#include "sfnt/eblcTABLE.h"

#include <algorithm>
#include <new>

TTObject* IndexSubTableArray::Clone() const
{
    auto* s = new (std::nothrow) IndexSubTableArray;
    if (!s)
        return nullptr;
    s->CopyFrom(*this);
    s->owner = owner;
    return s;
}

// An object of another type gives just its base part, and the subtable fields stay as they were.
void IndexSubTableArray::CopyFrom(const TTObject& other)
{
    auto* o = dynamic_cast<const IndexSubTableArray*>(&other);
    if (o == this)
        return;
    CopyBase(other);
    if (!o)
        return;
    firstGlyphIndex = o->firstGlyphIndex;
    lastGlyphIndex = o->lastGlyphIndex;
    additionalOffsetToIndexSubtable = o->additionalOffsetToIndexSubtable;
    indexFormat = o->indexFormat;
    imageFormat = o->imageFormat;
    imageDataOffset = o->imageDataOffset;
    offsets = o->offsets;
    imageSize = o->imageSize;
    std::copy(std::begin(o->bigMetrics), std::end(o->bigMetrics), std::begin(bigMetrics));
    glyphCount = o->glyphCount;
    pairs = o->pairs;
    glyphIds = o->glyphIds;
}

// Write places subtables by this number before their bytes exist, so each case must count what
// Write emits, padding included. Formats 3 and 5 round an odd number of 16-bit items up to an even
// one. In format 3, 4 glyphs have 5 offsets and take (4 + 2) & ~1 = 6 items, 20 bytes in all; 3
// glyphs have 4 offsets and take 5 & ~1 = 4 items, 16 bytes.
uint32_t IndexSubTableArray::SubtableSize() const
{
    switch (indexFormat) {
    case 1: return 8 + 4 * (glyphCount + 1);
    case 2: return 20;
    case 3: return 8 + 2 * ((glyphCount + 2) & ~1u);
    case 4: return 16 + 4 * glyphCount;
    case 5: return 24 + 2 * ((glyphCount + 1) & ~1u);
    default: return 8;
    }
}

void eblcTABLE::SetModified()
{
    TTF_TABLE::SetModified();
    version = 0x00020000;
}

void eblcTABLE::Read()
{
    if (!BeginRead())
        return;
    Clear();
    int64_t start = InTell();
    if (!Need(8))
        return;
    version = ReadU32();
    // The strikes whose size records the table holds; a count beyond them
    // is not trusted.
    const uint64_t numSizes = HeldItems(ReadU32(), 48);
    for (uint64_t s = 0; s < numSizes; ++s) {
        auto* rec = new (std::nothrow) TTbitmapSizeTable;
        if (!rec) {
            error = kTTErrMemory;
            return;
        }
        AddChildEdited(rec);
        rec->indexSubTableArrayOffset = ReadU32();
        rec->indexTablesSize = ReadU32();
        rec->numberOfIndexSubTables = ReadU32();
        // The record is read in two parts. Its first 12 bytes lead to the subtables, and this
        // position brings the reader back for the other 36.
        int64_t recordPos = InTell();
        uint64_t arrayAt = static_cast<uint64_t>(rec->indexSubTableArrayOffset);
        // The sum is taken in 64 bits, so a huge count can't wrap round and pass.
        if (arrayAt + 8ull * rec->numberOfIndexSubTables > fileLength) {
            error = kTTErrShortRead;
            return;
        }
        InSeek(start + static_cast<int64_t>(arrayAt));
        for (uint32_t k = 0; k < rec->numberOfIndexSubTables; ++k) {
            auto* sub = new (std::nothrow) IndexSubTableArray;
            if (!sub) {
                error = kTTErrMemory;
                return;
            }
            rec->AddChildEdited(sub);
            sub->firstGlyphIndex = ReadU16();
            sub->lastGlyphIndex = ReadU16();
            sub->additionalOffsetToIndexSubtable = ReadU32();
            if (error)
                return;
            // A reversed range must stop here, as the count below would turn into a huge unsigned
            // number.
            if (sub->lastGlyphIndex < sub->firstGlyphIndex) {
                error = kTTErrShortRead;
                return;
            }
            // Both ends belong to the range: 10 to 14 is 5 glyphs.
            sub->glyphCount = static_cast<uint32_t>(sub->lastGlyphIndex - sub->firstGlyphIndex) + 1;
            int64_t elementPos = InTell();
            // The offset counts from the start of the strike's subtable array, not from the start
            // of the table.
            uint64_t subAt = arrayAt + sub->additionalOffsetToIndexSubtable;
            if (subAt + 8 > fileLength) {
                error = kTTErrShortRead;
                return;
            }
            InSeek(start + static_cast<int64_t>(subAt));
            sub->indexFormat = ReadU16();
            sub->imageFormat = ReadU16();
            sub->imageDataOffset = ReadU32();
            uint32_t n = sub->glyphCount;
            switch (sub->indexFormat) {
            case 1:
                if (!Need(4ull * (n + 1)) || !Alloc(sub->offsets, n + 1))
                    return;
                ReadItems(sub->offsets.data(), 4, n + 1);
                break;
            case 2:
                if (!Need(12))
                    return;
                sub->imageSize = ReadU32();
                ReadBytes(sub->bigMetrics, 8);
                break;
            case 3: {
                if (!Need(2ull * (n + 1)) || !Alloc(sub->offsets, n + 1))
                    return;
                // Format 3 stores 16-bit offsets. They are widened into the 32-bit array that
                // format 1 uses, so both formats can be looked up alike.
                std::vector<uint16_t> o(n + 1);
                ReadItems(o.data(), 2, n + 1);
                std::copy(o.begin(), o.end(), sub->offsets.begin());
                break;
            }
            case 4: {
                if (!Need(4))
                    return;
                uint32_t g = ReadU32();
                // The count is widened to 64 bits before 1 is added; 0xFFFFFFFF + 1 would be 0 in
                // 32 bits and pass the test.
                if (!Need(4ull * (static_cast<uint64_t>(g) + 1)) || !Alloc(sub->pairs, static_cast<size_t>(g) + 1))
                    return;
                // From here on glyphCount is the stored number and no longer the width of the
                // glyph range; format 5 does the same.
                sub->glyphCount = g;
                for (auto& p : sub->pairs) {
                    p.glyphID = ReadU16();
                    p.offset = ReadU16();
                }
                break;
            }
            case 5: {
                if (!Need(16))
                    return;
                sub->imageSize = ReadU32();
                ReadBytes(sub->bigMetrics, 8);
                uint32_t g = ReadU32();
                if (!Need(2ull * g) || !Alloc(sub->glyphIds, g))
                    return;
                sub->glyphCount = g;
                if (g)
                    ReadItems(sub->glyphIds.data(), 2, g);
                break;
            }
            // Another format keeps its 8-byte header and nothing more, which is also what
            // SubtableSize counts and Write emits.
            default: break;
            }
            if (error)
                return;
            // Back to the array, so that the next turn reads the next 8-byte element and not the
            // bytes after this subtable.
            InSeek(elementPos);
        }
        // Glyph ranges of one strike must not overlap: each id is described once.
        std::vector<std::pair<uint16_t, uint16_t>> ranges;
        for (int32_t k = 0; k < rec->GetChildCount(); ++k)
            ranges.emplace_back(rec->GetSubtable(k)->firstGlyphIndex, rec->GetSubtable(k)->lastGlyphIndex);
        // Sorted by first id, it is enough to compare neighbours. Ranges 10 to 20 and 20 to 30
        // share id 20 and fail; 10 to 20 and 21 to 30 pass.
        std::sort(ranges.begin(), ranges.end());
        for (size_t k = 1; k < ranges.size(); ++k)
            if (ranges[k].first <= ranges[k - 1].second) {
                error = kTTErrShortRead;
                return;
            }
        InSeek(recordPos);
        rec->colorRef = ReadU32();
        ReadBytes(rec->hori, 12);
        ReadBytes(rec->vert, 12);
        rec->startGlyphIndex = ReadU16();
        rec->endGlyphIndex = ReadU16();
        rec->ppemX = ReadU8();
        rec->ppemY = ReadU8();
        rec->bitDepth = ReadU8();
        rec->flags = ReadS8();
        if (error)
            return;
        // The new record is the last child, so the loop stops before it. A strike is told apart by
        // ppemY and bitDepth; ppemX plays no part.
        for (int32_t k = 0; k + 1 < GetChildCount(); ++k) {
            auto* other = GetSizeTable(static_cast<uint16_t>(k));
            if (other->ppemY == rec->ppemY && other->bitDepth == rec->bitDepth) {
                error = kTTErrShortRead; // the same strike twice
                return;
            }
        }
    }
    // Repeated strikes were rejected above, so no two keys are equal. A strike of ppemY 12 at
    // depth 8 comes before one of 16 at depth 1.
    std::stable_sort(children.begin(), children.end(), [](TTObject* a, TTObject* b) {
        auto* x = static_cast<TTbitmapSizeTable*>(a);
        auto* y = static_cast<TTbitmapSizeTable*>(b);
        return x->ppemY != y->ppemY ? x->ppemY < y->ppemY : x->bitDepth < y->bitDepth;
    });
}

void eblcTABLE::Write()
{
    if (!BeginWrite())
        return;
    uint32_t numSizes = static_cast<uint32_t>(GetChildCount());
    WriteU32(version);
    WriteU32(numSizes);
    // The subtable arrays start after the 8-byte header and the 48-byte size records: with 2
    // strikes, at 8 + 96 = 104.
    uint32_t offsetNow = 8 + 48 * numSizes;
    for (uint32_t s = 0; s < numSizes; ++s) {
        TTbitmapSizeTable* rec = GetSizeTable(static_cast<uint16_t>(s));
        uint32_t size = 0;
        for (int32_t k = 0; k < rec->GetChildCount(); ++k)
            size += 8 + rec->GetSubtable(k)->SubtableSize();
        rec->indexSubTableArrayOffset = offsetNow;
        rec->indexTablesSize = size;
        WriteU32(offsetNow);
        WriteU32(size);
        WriteU32(static_cast<uint32_t>(rec->GetChildCount()));
        WriteU32(rec->colorRef);
        WriteBytes(rec->hori, 12);
        WriteBytes(rec->vert, 12);
        WriteU16(rec->startGlyphIndex);
        WriteU16(rec->endGlyphIndex);
        WriteU8(rec->ppemX);
        WriteU8(rec->ppemY);
        WriteU8(rec->bitDepth);
        WriteU8(static_cast<uint8_t>(rec->flags));
        offsetNow += size;
    }
    // This second pass must take the strikes in the order of the first, since the offsets already
    // written assume it.
    for (uint32_t s = 0; s < numSizes; ++s) {
        TTbitmapSizeTable* rec = GetSizeTable(static_cast<uint16_t>(s));
        // The first subtable follows the 8-byte elements, so with 3 subtables it lies at 24.
        uint32_t additional = 8 * static_cast<uint32_t>(rec->GetChildCount());
        for (int32_t k = 0; k < rec->GetChildCount(); ++k) {
            IndexSubTableArray* sub = rec->GetSubtable(k);
            sub->additionalOffsetToIndexSubtable = additional;
            WriteU16(sub->firstGlyphIndex);
            WriteU16(sub->lastGlyphIndex);
            WriteU32(additional);
            additional += sub->SubtableSize();
        }
        for (int32_t k = 0; k < rec->GetChildCount(); ++k) {
            IndexSubTableArray* sub = rec->GetSubtable(k);
            WriteU16(sub->indexFormat);
            WriteU16(sub->imageFormat);
            WriteU32(sub->imageDataOffset);
            uint32_t n = sub->glyphCount;
            switch (sub->indexFormat) {
            case 1:
                // Always n + 1 entries, with zeros for absent ones, because SubtableSize counted
                // by glyphCount and not by the vector's size.
                for (uint32_t i = 0; i <= n; ++i)
                    WriteU32(i < sub->offsets.size() ? sub->offsets[i] : 0);
                break;
            case 2:
                WriteU32(sub->imageSize);
                WriteBytes(sub->bigMetrics, 8);
                break;
            case 3:
                for (uint32_t i = 0; i <= n; ++i)
                    WriteU16(static_cast<uint16_t>(i < sub->offsets.size() ? sub->offsets[i] : 0));
                // An odd number of 16-bit offsets gets a zero item after it, already counted by
                // SubtableSize.
                if ((n + 1) % 2)
                    WriteU16(0);
                break;
            case 4:
                WriteU32(n);
                for (uint32_t i = 0; i <= n; ++i) {
                    TTGlyphOffsetPair p = i < sub->pairs.size() ? sub->pairs[i] : TTGlyphOffsetPair{};
                    WriteU16(p.glyphID);
                    WriteU16(p.offset);
                }
                break;
            case 5:
                WriteU32(sub->imageSize);
                WriteBytes(sub->bigMetrics, 8);
                WriteU32(n);
                for (uint32_t i = 0; i < n; ++i)
                    WriteU16(i < sub->glyphIds.size() ? sub->glyphIds[i] : 0);
                if (n % 2)
                    WriteU16(0);
                break;
            default: break;
            }
        }
    }
}
