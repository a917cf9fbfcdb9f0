/*
 * Walks a 'kern' table subtable by subtable, keeps those that match as objects answering pair
 * queries, and expands the class-based ones into pair lookups of a layout. ConvertKerningToGPOS
 * reads a subtable's header, lets the branch for its format take in the body, calls
 * AttachPairLookup for formats 2 and 3 when there is a layout, then stores the table and seeks to
 * the next. Kept tables hold the values as read; the scale is applied to the lookups alone. Later
 * queries pick a table by key and search inside it.
 */
#include "outline/opentype/AATKerning.h"

#include <algorithm>

#include "outline/engine/Geometry.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"

namespace {

// A big-endian read that answers 0 past the end, so offsets built from file values can be passed
// in unchecked.
uint16_t Get16(const std::vector<uint8_t>& b, uint64_t at)
{
    return at + 2 <= b.size() ? uint16_t((b[at] << 8) | b[at + 1]) : 0;
}

using Classes = std::vector<OT_COVERAGE>;

// A pair lookup from the classes and a cell function, attached to "kern".
void AttachPairLookup(OT_DATA& layout, FONT* font, const Classes& left, const Classes& right, double scale,
                      const std::function<int32_t(uint32_t, uint32_t)>& cell, int32_t format, size_t table)
{
    (void)font;
    auto lookup = std::make_unique<OT_LOOKUP>();
    // Callers pass tables.size() before they store their subtable, so this is the index the
    // subtable is about to get.
    lookup->kernSubtable = static_cast<int32_t>(table);
    lookup->kind = OT_LOOKUP::kGPOS;
    // Type 2 is the pair adjustment lookup of GPOS.
    lookup->type = lookup->storedType = 2;
    lookup->tag = MakeTag("kern");
    lookup->used = 1;
    lookup->storedSubtables = 1;
    lookup->fontUnits = true;
    auto pairs = std::make_unique<OT_LSP_PAIR>();
    // 4 is the XAdvance bit of a GPOS value format, matching the one field the pairs below fill
    // in.
    pairs->firstFormat = 4;
    for (uint32_t i = 0; i < left.size(); ++i)
        for (uint32_t j = 0; j < right.size(); ++j) {
            const int32_t value = cell(i, j);
            // A zero cell means no kerning and a class without glyphs can match nothing, so
            // neither produces a pair.
            if (!value || left[i].glyphs.empty() || right[j].glyphs.empty())
                continue;
            auto pair = std::make_unique<OT_PAIR>();
            // The class lists are copied for each pair made, not shared: a left class of 50 glyphs
            // with 20 non-zero cells is copied 20 times. The layout is told the size before the
            // copying.
            layout.CountGlyphRefs(left[i].Count() + right[j].Count());
            pair->first.glyphs = left[i].glyphs;
            pair->second.glyphs = right[j].glyphs;
            // The unsigned steps keep the low 16 bits, and the last cast restores the sign: -50
            // passes through as 65486 and comes back as -50.
            pair->firstValue.v[OT_VALUE::XAdvance] =
                static_cast<int16_t>(uint16_t(uint32_t(RoundNearestHalfDownToInt(value * scale))));
            pairs->pairs.push_back(std::move(pair));
        }
    // Ownership moves into the lookup and then the layout, but the subtable itself stays where it
    // is on the heap, so this pointer can still be used to register the classes once the lookup is
    // attached.
    OT_LSP_PAIR* subtable = pairs.get();
    lookup->subtables.push_back(std::move(pairs));
    OT_FEATURE& feature = layout.AttachConvertedLookup(std::move(lookup), MakeTag("kern"));
    feature.SetNote(format == 2 ? "from AAT 'kern' format 2" : "from AAT 'kern' format 3");
    subtable->RegisterClasses(layout);
}

} // namespace

// A binary search over left and right packed into one number, left in the upper half: the pair (3,
// 10) is 0x0003000A. The pairs must ascend in that order, since nothing sorts them here. Arguments
// are cut to 16 bits, and a pair that is not found gives 0.
int32_t CAATKerningTableFmt0::GetValue(int32_t left, int32_t right) const
{
    const uint32_t k = (uint32_t(uint16_t(left)) << 16) | uint16_t(right);
    size_t lo = 0, hi = pairs.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const uint32_t m = (uint32_t(pairs[mid].left) << 16) | pairs[mid].right;
        if (m == k)
            return pairs[mid].value;
        if (m < k)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

// Checks the four header words and both class tables once, so LeftValue and RightValue stay inside
// the copy for any k below their counts. Cells of the array are not checked here; At answers 0 for
// one past the end.
void CAATKerningTableFmt2::Take(std::vector<uint8_t> bytes, uint32_t headerSize)
{
    copy = std::move(bytes);
    if (copy.size() < uint64_t{headerSize} + 8)
        throw OT_EXCEPTION{kOTErrPastEnd};
    // The offsets count from the start of the subtable, its header included, which is why the
    // whole subtable is kept and these words are read after headerSize.
    rowWidth = Get16(copy, headerSize);
    leftClassTable = Get16(copy, headerSize + 2);
    rightClassTable = Get16(copy, headerSize + 4);
    array = Get16(copy, headerSize + 6);
    auto table = [&](uint16_t at, uint16_t& first, uint16_t& count) {
        if (uint64_t{at} + 4 > copy.size())
            throw OT_EXCEPTION{kOTErrPastEnd};
        first = Get16(copy, at);
        count = Get16(copy, at + 2u);
        // A class table is a first glyph, a count and one 16-bit value per glyph: at offset 20
        // with a count of 10 it needs 20 + 4 + 20 = 44 bytes.
        if (uint64_t{at} + 4 + 2u * count > copy.size())
            throw OT_EXCEPTION{kOTErrPastEnd};
    };
    table(leftClassTable, leftFirst, leftCount);
    table(rightClassTable, rightFirst, rightCount);
}

uint16_t CAATKerningTableFmt2::LeftValue(uint32_t k) const { return Get16(copy, leftClassTable + 4u + 2u * k); }
uint16_t CAATKerningTableFmt2::RightValue(uint32_t k) const { return Get16(copy, rightClassTable + 4u + 2u * k); }

int16_t CAATKerningTableFmt2::At(uint64_t offset) const { return static_cast<int16_t>(Get16(copy, offset)); }

int32_t CAATKerningTableFmt2::GetValue(int32_t left, int32_t right) const
{
    if (left < leftFirst || left >= int32_t{leftFirst} + leftCount || right < rightFirst ||
        right >= int32_t{rightFirst} + rightCount)
        return 0;
    // Left values already include the array's offset and right values are byte offsets within a
    // row, so their sum is the cell's position. With the array at 40 and rows of 8 bytes, left
    // value 56 is row 2 and right value 4 is column 2, which reads byte 60.
    return At(uint64_t{LeftValue(uint32_t(left - leftFirst))} + RightValue(uint32_t(right - rightFirst)));
}

int32_t CAATKerningTableFmt3::CellValue(uint32_t l, uint32_t r) const
{
    if (l >= leftClassCount || r >= rightClassCount)
        return 0;
    // Cells are stored row by row: with 4 right classes, l = 2 and r = 1 read index 9. The byte
    // found there is an index into kernValues, not the value itself.
    const uint8_t index = kernIndexes[l * rightClassCount + r];
    return index < kernValues.size() ? kernValues[index] : 0;
}

int32_t CAATKerningTableFmt3::GetValue(int32_t left, int32_t right) const
{
    // Glyphs from glyphCount upwards have no class. A class number that is too large is left to
    // CellValue, which gives 0.
    if (left < 0 || right < 0 || left >= glyphCount || right >= glyphCount)
        return 0;
    return CellValue(leftClasses[size_t(left)], rightClasses[size_t(right)]);
}

int32_t AATKerningReader::GetValue(int32_t left, int32_t right, int32_t key) const
{
    for (const auto& t : tables)
        if (t->key == key)
            return t->GetValue(left, right);
    return 0;
}

// Appends to tables without emptying it, so a second call adds to what the first kept. The answer
// is the count stated in the header, skipped subtables included, and an exception leaves the
// tables kept so far in place.
int32_t AATKerningReader::ConvertKerningToGPOS(FONT* font, OT_DATA* layout, int32_t variationFont, int32_t* converted)
{
    if (converted)
        *converted = 0;
    const double scale = KerningScale(font);
    ReadUShort(0);
    // The Microsoft form has a 16-bit version and count. The Apple version is the 32-bit
    // 0x00010000, so its lower half reads as a count of 0 here and the real 32-bit count follows.
    uint32_t count = ReadUShort();
    const bool apple = count == 0;
    if (apple)
        count = ReadULong();
    if (!count)
        return 0;
    const uint32_t headerSize = apple ? 8 : 6;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t start = GetPosition();
        uint32_t length;
        uint16_t coverage;
        int32_t key = 0;
        if (apple) {
            length = ReadULong();
            coverage = ReadUShort();
            key = ReadUShort();
        } else {
            ReadUShort();
            length = ReadUShort();
            coverage = ReadUShort();
        }
        // The two forms flag direction in opposite ways: Apple sets the top bit for vertical,
        // Microsoft sets the lowest bit for horizontal. The format is the low byte in the first
        // and the high byte in the second.
        const bool horizontal = apple ? !(coverage & 0x8000) : (coverage & 1);
        const int32_t variation = apple && (coverage & 0x2000) ? 1 : 0;
        const uint32_t format = apple ? coverage & 0xFF : coverage >> 8;
        // A subtable shorter than its header would walk backwards.
        if (length < headerSize)
            throw OT_EXCEPTION{kOTErrCounts};
        // Fixed before the body is read, so the step to the next subtable does not depend on how
        // much a branch consumes.
        const uint32_t next = OTOffset(*this, start, length);
        if (horizontal && variation == variationFont) {
            if (format == 0) {
                auto t = std::make_unique<CAATKerningTableFmt0>();
                uint16_t pairs = ReadUShort();
                t->searchRange = ReadUShort();
                t->entrySelector = ReadUShort();
                t->rangeShift = ReadUShort();
                // The stated pair count is held to what the length has room for, at 6 bytes a
                // pair: a Microsoft subtable of 50 bytes has room for (50 - 6 - 8) / 6 = 6 pairs.
                const uint32_t fit = length >= headerSize + 8 ? (length - headerSize - 8) / 6 : 0;
                pairs = static_cast<uint16_t>(std::min<uint32_t>(pairs, fit));
                for (uint16_t i = 0; i < pairs; ++i) {
                    CAATKerningTableFmt0::Pair p;
                    p.left = ReadUShort();
                    p.right = ReadUShort();
                    p.value = static_cast<int16_t>(ReadUShort());
                    t->pairs.push_back(p);
                }
                t->key = key;
                tables.push_back(std::move(t));
            } else if (format == 2) {
                auto t = std::make_unique<CAATKerningTableFmt2>();
                std::vector<uint8_t> bytes(length);
                // Goes back to the start because the offsets of format 2 include the header
                // already read.
                Seek(start);
                ReadBytes(bytes.data(), length);
                t->Take(std::move(bytes), headerSize);
                // A row width of 0 would be a divisor below; such a table is still kept for
                // queries.
                if (layout && t->rowWidth) {
                    // Rows and columns from the class values; glyphs whose
                    // values name no row or column inside the subtable are left out.
                    const uint32_t rowWidth = t->rowWidth;
                    uint32_t largest = 0;
                    for (uint32_t k = 0; k < t->leftCount; ++k)
                        largest = std::max<uint32_t>(largest, t->LeftValue(k));
                    uint32_t rows = largest >= t->array ? (largest - t->array) / rowWidth + 1 : 0;
                    // Rows follow from the largest left value and are then capped by the length,
                    // so one stray value cannot ask for a huge vector. With the array at 40, rows
                    // of 8 bytes and a largest value of 56 there are 3 rows, and a length of 100
                    // would allow 8.
                    rows = std::min<uint32_t>(rows, length > t->array ? (length - t->array) / rowWidth + 1 : 0);
                    Classes left(rows), right(rowWidth / 2);
                    for (uint32_t k = 0; k < t->leftCount; ++k) {
                        const uint32_t v = t->LeftValue(k);
                        if (v < t->array || (v - t->array) % rowWidth || (v - t->array) / rowWidth >= rows)
                            continue;
                        left[(v - t->array) / rowWidth].Append(font, int32_t(t->leftFirst + k), layout);
                    }
                    for (uint32_t k = 0; k < t->rightCount; ++k) {
                        const uint32_t v = t->RightValue(k);
                        // A right value counts bytes, so half of it is the column; an odd value
                        // points between two cells.
                        if (v / 2 < right.size() && !(v % 2))
                            right[v / 2].Append(font, int32_t(t->rightFirst + k), layout);
                    }
                    const CAATKerningTableFmt2& table = *t;
                    AttachPairLookup(*layout, font, left, right, scale, [&](uint32_t i, uint32_t j) {
                        return table.At(uint64_t{table.array} + uint64_t{i} * rowWidth + 2u * j);
                    }, 2, tables.size());
                    if (converted)
                        *converted = 1;
                }
                t->key = key;
                tables.push_back(std::move(t));
            } else if (format == 3) {
                auto t = std::make_unique<CAATKerningTableFmt3>();
                t->glyphCount = ReadUShort();
                t->kernValueCount = ReadByte();
                t->leftClassCount = ReadByte();
                t->rightClassCount = ReadByte();
                ReadByte(); // flags
                auto bytes = [&](std::vector<uint8_t>& into, uint32_t n) {
                    into.resize(n);
                    ReadBytes(into.data(), n);
                };
                std::vector<uint8_t> values;
                // The arrays follow one another in the file, and each call moves the read position
                // on, so these reads have to stay in this order.
                bytes(values, 2u * t->kernValueCount);
                for (uint32_t i = 0; i < t->kernValueCount; ++i)
                    t->kernValues.push_back(static_cast<int16_t>((values[2 * i] << 8) | values[2 * i + 1]));
                bytes(t->leftClasses, t->glyphCount);
                bytes(t->rightClasses, t->glyphCount);
                bytes(t->kernIndexes, uint32_t(t->leftClassCount) * t->rightClassCount);
                if (layout) {
                    Classes left(t->leftClassCount), right(t->rightClassCount);
                    for (uint32_t g = 0; g < t->glyphCount; ++g) {
                        // Glyphs with a class beyond the stated count are left out, in line with
                        // the 0 CellValue gives them.
                        if (t->leftClasses[g] < left.size())
                            left[t->leftClasses[g]].Append(font, int32_t(g), layout);
                        if (t->rightClasses[g] < right.size())
                            right[t->rightClasses[g]].Append(font, int32_t(g), layout);
                    }
                    const CAATKerningTableFmt3& table = *t;
                    AttachPairLookup(*layout, font, left, right, scale,
                                     [&](uint32_t i, uint32_t j) { return table.CellValue(i, j); }, 3, tables.size());
                    if (converted)
                        *converted = 1;
                }
                t->key = key;
                tables.push_back(std::move(t));
            }
        }
        // Also passes over subtables that were skipped or have another format.
        Seek(next);
    }
    return static_cast<int32_t>(count);
}
