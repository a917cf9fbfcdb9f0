#pragma once
// The AAT metamorphosis tables 'morx' and 'mort': chains, feature entries and
// subtables read from memory and walked, each subtable reported with its
// feature, each noncontextual substitution with its glyphs, and every glyph
// sequence a ligature state machine turns into a ligature.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class FONT;

struct CMORPH_HANDLERS
{
    // featureType, featureSetting, coverage ('morx' form), descending; non-zero passes the subtable over.
    std::function<int32_t(uint16_t, uint16_t, uint32_t, int32_t)> begin = [](uint16_t, uint16_t, uint32_t, int32_t) {
        return 0;
    };
    std::function<void(uint16_t, uint16_t)> substitution = [](uint16_t, uint16_t) {};
    // The components in order, the ligature glyph.
    std::function<void(const std::vector<uint16_t>&, uint16_t)> ligature = [](const std::vector<uint16_t>&,
                                                                              uint16_t) {};
    // A sequence of which only the glyphs marked non-zero form the ligature.
    std::function<void(const std::vector<uint16_t>&, const std::vector<uint8_t>&, uint16_t)> partialLigature =
        [](const std::vector<uint16_t>&, const std::vector<uint8_t>&, uint16_t) {};
    std::function<void()> end = [] {};
};

struct CMORPH_CHAIN_FEATURE
{
    uint16_t featureType = 0, featureSetting = 0;
    uint32_t enableFlags = 0, disableFlags = 0;
};

struct CMORPH_CHAIN_SUBTABLE
{
    uint32_t subFeatureFlags = 0;
    uint32_t coverage = 0;           // 'morx' form
    std::vector<uint8_t> data;       // the bytes after the header
    uint32_t Type() const { return coverage & 0xFF; }
};

struct CMORPH_CHAIN
{
    uint32_t defaultFlags = 0, chainLength = 0;
    std::vector<CMORPH_CHAIN_FEATURE> features;
    std::vector<CMORPH_CHAIN_SUBTABLE> subtables;
};

class CMORPH
{
public:
    CMORPH(FONT* f, int32_t morx) : font(f), form(morx) {}
    // 0, or -1 when a chain, feature entry or subtable does not fit.
    int32_t Read(const uint8_t* data, uint32_t length);
    // Reports every subtable of every chain to the handlers.
    int32_t ProcessChains(const CMORPH_HANDLERS& handlers) const;
    // Reports (glyph, value) of every entry of an AAT lookup table (formats 0, 2, 4, 6 and 8).
    void WalkLookup(const std::vector<uint8_t>& data, const std::function<void(uint16_t, uint16_t)>& report) const;
    void WalkLookup(const uint8_t* data, size_t size, const std::function<void(uint16_t, uint16_t)>& report) const;
    // Explores a ligature subtable's state machine and reports every
    // sequence it turns into a ligature.
    void EnumerateLigatures(const CMORPH_CHAIN_SUBTABLE& sub, const CMORPH_HANDLERS& handlers) const;

    // Entries the ligature enumerations of one table may visit together; a
    // hostile table stops there.
    static constexpr int64_t kMaxLigatureSteps = 4000000;
    mutable int64_t ligatureSteps = 0;

    FONT* font = nullptr;
    int32_t form = 1;   // 1 'morx', 0 'mort'
    // Bit 0x20000: partial ligatures are not reported.
    uint32_t options = 0;
    std::vector<CMORPH_CHAIN> chains;
};

// The row of (featureType, featureSetting) in the table of AAT features with
// an OpenType tag, -1; the tag and whether it is numbered ("ss" + two digits).
int32_t FindAATFeatureIndex(uint16_t featureType, uint16_t featureSetting);
uint32_t AATFeatureRowTag(int32_t row, bool& numbered);
