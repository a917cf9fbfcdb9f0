#pragma once
// The item variation store of the OpenType variation tables (CFF2 blends,
// HVAR advances): regions of the normalised design space and rows of deltas
// per region, read bounds-checked from a table's bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One axis's share of the weight of a region or tuple at coordinate v: 1 on
// an axis it does not bound (peak 0) or bounds wrongly, 0 outside (start,
// end), else the fraction of the way from start or end to the peak.
double AxisScalar(double start, double peak, double end, double v);

// A 2.14 fixed-point value.
inline double F2Dot14(uint16_t v) { return int16_t(v) / 16384.0; }

class OT_ITEM_VARIATION_STORE
{
public:
    // One region: per axis its start, peak and end.
    using REGION = std::vector<std::array<double, 3>>;
    struct DATA
    {
        std::vector<uint16_t> regionIndexes;
        uint32_t itemCount = 0;
        uint32_t wordCount = 0; // the first values of a row are words
        bool longWords = false; // words of 32 bits, the others of 16
        uint32_t rows = 0;      // offset of the first row in the bytes
        uint32_t rowSize = 0;
    };

    // Reads the store at offset at of the bytes; false when a count or an
    // offset does not fit them (the store is then empty).
    bool Read(const uint8_t* bytes, uint32_t size, uint32_t at);
    // The region's weight at a location of normalised coordinates (axes the
    // location lacks count as 0).
    double RegionScalar(size_t region, const std::vector<double>& location) const;
    // The delta of item inner of data outer at the location; 0 for an item
    // the store does not have.
    double Delta(uint32_t outer, uint32_t inner, const std::vector<double>& location) const;

    uint16_t axisCount = 0;
    std::vector<REGION> regions;
    std::vector<DATA> data;

private:
    const uint8_t* bytes_ = nullptr;
};

// The advance deltas of HVAR for a glyph at a location: its delta-set
// index (through the advance map when there is one) into the store. False
// when the table cannot be read; the bytes must outlive the reader.
class OT_HVAR_READER
{
public:
    bool Read(const uint8_t* bytes, uint32_t size);
    double AdvanceDelta(uint32_t glyph, const std::vector<double>& location) const;

private:
    OT_ITEM_VARIATION_STORE store_;
    const uint8_t* map_ = nullptr; // the advance map's entries, null without one
    uint32_t mapCount_ = 0;
    uint32_t entrySize_ = 0;
    uint32_t innerBits_ = 0;
};
