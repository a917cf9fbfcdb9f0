/*
 * Reads variation deltas out of a font table's bytes and evaluates them at a design-space
 * location. The store's Read checks the regions and the layout of each delta block once, and keeps
 * a pointer to the bytes instead of copying the rows. Delta can therefore walk a row without
 * further bounds checks, but the bytes must stay alive and unchanged. It weights each value of the
 * row by the scalar of its region and adds them up. The HVAR reader sits on top: it turns a glyph
 * index into an outer and inner index, through a packed map if the table has one, and asks the
 * store for the sum.
 */
#include "outline/opentype/OTItemVariations.h"

namespace {

// at and n are 64 bits wide, so sums of 32-bit offsets and sizes from the table cannot wrap and
// slip past the test.
bool Fits(uint32_t size, uint64_t at, uint64_t n) { return at + n <= size; }

// Big-endian, as in all OpenType tables, and without a bounds check: callers test the range with
// Fits first.
uint32_t U16(const uint8_t* b, uint32_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }

uint32_t U32(const uint8_t* b, uint32_t at) { return (U16(b, at) << 16) | U16(b, at + 2); }

} // namespace

bool OT_ITEM_VARIATION_STORE::Read(const uint8_t* bytes, uint32_t size, uint32_t at)
{
    regions.clear();
    data.clear();
    axisCount = 0;
    bytes_ = bytes;
    auto fail = [this]() {
        regions.clear();
        data.clear();
        axisCount = 0;
        return false;
    };
    if (!bytes || !Fits(size, at, 8))
        return fail();
    const uint32_t regionList = U32(bytes, at + 2);
    const uint32_t dataCount = U16(bytes, at + 6);
    if (!Fits(size, uint64_t{at} + 8, uint64_t{dataCount} * 4))
        return fail();
    const uint64_t listAt = uint64_t{at} + regionList;
    // Without a region list regions stays empty, and any data block that names a region is then
    // refused further down.
    if (regionList != 0) {
        if (!Fits(size, listAt, 4))
            return fail();
        axisCount = uint16_t(U16(bytes, uint32_t(listAt)));
        const uint32_t regionCount = U16(bytes, uint32_t(listAt) + 2);
        // Each axis takes three 2.14 values of two bytes: 2 axes and 3 regions need 36 bytes.
        const uint64_t recordSize = uint64_t{axisCount} * 6;
        if (!Fits(size, listAt + 4, recordSize * regionCount))
            return fail();
        regions.resize(regionCount);
        uint32_t p = uint32_t(listAt) + 4;
        for (REGION& region : regions) {
            region.resize(axisCount);
            for (auto& axis : region) {
                for (double& v : axis)
                    v = F2Dot14(uint16_t(U16(bytes, p))), p += 2;
            }
        }
    }
    data.resize(dataCount);
    // Records may share their bytes; the region indexes copied over all of
    // them stay within what the table could hold.
    uint64_t copied = 0;
    for (uint32_t d = 0; d < dataCount; ++d) {
        const uint64_t dataAt = uint64_t{at} + U32(bytes, at + 8 + 4 * d);
        if (!Fits(size, dataAt, 6))
            return fail();
        DATA& item = data[d];
        item.itemCount = U16(bytes, uint32_t(dataAt));
        const uint32_t words = U16(bytes, uint32_t(dataAt) + 2);
        item.longWords = (words & 0x8000) != 0;
        item.wordCount = words & 0x7FFF;
        const uint32_t count = U16(bytes, uint32_t(dataAt) + 4);
        copied += count;
        // wordCount must not exceed count, or the unsigned subtraction in rowSize below would
        // wrap.
        if (item.wordCount > count || !Fits(size, dataAt + 6, uint64_t{count} * 2) || copied > size / 2)
            return fail();
        for (uint32_t r = 0; r < count; ++r) {
            const uint16_t index = uint16_t(U16(bytes, uint32_t(dataAt) + 6 + 2 * r));
            if (index >= regions.size())
                return fail();
            item.regionIndexes.push_back(index);
        }
        // A row holds wordCount wide values, then narrow ones. With 5 regions and 2 words a row
        // takes 2 * 2 + 3 * 1 = 7 bytes, or 14 with long words.
        const uint32_t wide = item.longWords ? 4 : 2, narrow = item.longWords ? 2 : 1;
        item.rowSize = item.wordCount * wide + (count - item.wordCount) * narrow;
        item.rows = uint32_t(dataAt + 6 + uint64_t{count} * 2);
        // Covers all rows of the block at once; Delta relies on this for its reads.
        if (!Fits(size, item.rows, uint64_t{item.rowSize} * item.itemCount))
            return fail();
    }
    return true;
}

double AxisScalar(double start, double peak, double end, double v)
{
    // Catching v == peak here also keeps the divisions below from dividing by zero: past the next
    // test v lies strictly between start and end and beside the peak. With 0, 0.5, 1 a v of 0.25
    // gives 0.5.
    if (peak == 0.0 || start > peak || peak > end || (start < 0.0 && end > 0.0) || v == peak)
        return 1.0;
    if (v <= start || v >= end)
        return 0.0;
    return v < peak ? (v - start) / (peak - start) : (end - v) / (end - peak);
}

double OT_ITEM_VARIATION_STORE::RegionScalar(size_t region, const std::vector<double>& location) const
{
    if (region >= regions.size())
        return 0.0;
    // The weights of the axes multiply: 0.5 on each of two axes gives 0.25. A zero ends the loop,
    // since nothing can raise it again.
    double scalar = 1.0;
    const REGION& r = regions[region];
    for (size_t a = 0; a < r.size() && scalar != 0.0; ++a)
        scalar *= AxisScalar(r[a][0], r[a][1], r[a][2], a < location.size() ? location[a] : 0.0);
    return scalar;
}

double OT_ITEM_VARIATION_STORE::Delta(uint32_t outer, uint32_t inner, const std::vector<double>& location) const
{
    if (outer >= data.size() || inner >= data[outer].itemCount)
        return 0.0;
    const DATA& d = data[outer];
    // Rows lie back to back: with rows 100 and rowSize 7, item 2 starts at 114. From there p moves
    // by the width of each value, so the values must be taken in order.
    uint32_t p = d.rows + inner * d.rowSize;
    double sum = 0.0;
    for (uint32_t k = 0; k < d.regionIndexes.size(); ++k) {
        int32_t delta;
        if (k < d.wordCount) {
            // The signed casts matter, as deltas may be negative: a byte 0xFF counts as -1, not
            // 255.
            delta = d.longWords ? int32_t(U32(bytes_, p)) : int16_t(U16(bytes_, p));
            p += d.longWords ? 4 : 2;
        } else {
            delta = d.longWords ? int16_t(U16(bytes_, p)) : int8_t(bytes_[p]);
            p += d.longWords ? 2 : 1;
        }
        const double s = RegionScalar(d.regionIndexes[k], location);
        sum += s * delta;
    }
    return sum;
}

bool OT_HVAR_READER::Read(const uint8_t* bytes, uint32_t size)
{
    // Reset first, so that a failed second Read does not leave a map of the earlier table in use.
    map_ = nullptr;
    mapCount_ = 0;
    if (!bytes || size < 20)
        return false;
    if (!store_.Read(bytes, size, U32(bytes, 4)))
        return false;
    const uint32_t mapAt = U32(bytes, 8);
    // No map is valid: AdvanceDelta then uses the glyph index as inner index of block 0.
    if (mapAt == 0)
        return true;
    if (!Fits(size, mapAt, 4))
        return false;
    const uint8_t format = bytes[mapAt];
    const uint8_t entryFormat = bytes[mapAt + 1];
    uint32_t header = 4;
    if (format == 0) {
        mapCount_ = U16(bytes, mapAt + 2);
    } else if (format == 1 && Fits(size, mapAt, 6)) {
        mapCount_ = U32(bytes, mapAt + 2);
        header = 6;
    } else {
        return false;
    }
    // The size of an entry and the split of its bits share one byte. For 0x13 entries take 2 bytes
    // with 4 inner bits, so the entry 0x0025 means outer 2, inner 5.
    entrySize_ = ((entryFormat >> 4) & 3) + 1u;
    innerBits_ = (entryFormat & 0x0F) + 1u;
    if (!Fits(size, uint64_t{mapAt} + header, uint64_t{mapCount_} * entrySize_)) {
        mapCount_ = 0;
        return false;
    }
    map_ = bytes + mapAt + header;
    return true;
}

double OT_HVAR_READER::AdvanceDelta(uint32_t glyph, const std::vector<double>& location) const
{
    uint32_t outer = 0, inner = glyph;
    if (map_) {
        // Needed before the clamp below, where mapCount_ - 1 would wrap for an empty map.
        if (mapCount_ == 0)
            return 0.0;
        // Glyphs beyond the map take its last entry.
        const uint32_t i = glyph < mapCount_ ? glyph : mapCount_ - 1;
        uint32_t entry = 0;
        for (uint32_t k = 0; k < entrySize_; ++k)
            entry = (entry << 8) | map_[i * entrySize_ + k];
        outer = entry >> innerBits_;
        inner = entry & ((1u << innerBits_) - 1u);
    }
    return store_.Delta(outer, inner, location);
}
