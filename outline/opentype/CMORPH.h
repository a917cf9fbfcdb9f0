#pragma once
// The AAT metamorphosis tables 'morx' and 'mort': chains, feature entries and
// subtables read from memory and walked, each subtable reported with its
// feature, each noncontextual substitution with its glyphs, and every glyph
// sequence a ligature state machine turns into a ligature.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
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

struct CMORPH_LIGATURE
{
    std::vector<uint16_t> components;
    uint16_t glyph = 0;
};

struct CMORPH_CHAIN_SUBTABLE
{
    uint32_t subFeatureFlags = 0;
    uint32_t coverage = 0;           // 'morx' form
    std::vector<uint8_t> data;       // the bytes after the header
    uint32_t Type() const { return coverage & 0xFF; }

    // What the writer builds a subtable from: the substitutions of a
    // noncontextual subtable (type 4), the ligatures of a ligature one (type
    // 2). Other types take nothing.
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    std::vector<CMORPH_LIGATURE> ligatures;
    void AddPair(uint16_t glyph, uint16_t substitute);
    void AddLigature(const std::vector<uint16_t>& components, uint16_t ligature);
    bool HasContent() const;
    // A lookup table of format 6 from the pairs, ascending by glyph (the
    // first pair of a glyph counts), closed by the unit (0xFFFF, 0).
    std::vector<uint8_t> BuildNoncontextualLookup() const;
    // The subtable header and its data in the form given (1 'morx', 0
    // 'mort'); empty for a subtable that gives nothing (ligature subtables
    // are not written).
    std::vector<uint8_t> Serialize(int32_t morx) const;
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
    // The feature of the first entry of the chain that enables the subtable
    // (type and setting 0 when none does).
    static void FeatureOf(const CMORPH_CHAIN& chain, const CMORPH_CHAIN_SUBTABLE& sub, uint16_t& type,
                          uint16_t& setting);
    // Reports every subtable of every chain to the handlers.
    int32_t ProcessChains(const CMORPH_HANDLERS& handlers) const;
    // Reports (glyph, value) of every entry of an AAT lookup table (formats 0, 2, 4, 6 and 8).
    void WalkLookup(const std::vector<uint8_t>& data, const std::function<void(uint16_t, uint16_t)>& report) const;
    void WalkLookup(const uint8_t* data, size_t size, const std::function<void(uint16_t, uint16_t)>& report) const;
    // Explores a ligature subtable's state machine and reports every
    // sequence it turns into a ligature.
    void EnumerateLigatures(const CMORPH_CHAIN_SUBTABLE& sub, const CMORPH_HANDLERS& handlers) const;

    // The table in its form from the chains' features and the subtables'
    // pairs: chains whose subtables give nothing are left out, and a table
    // of no chain is empty.
    std::vector<uint8_t> Write() const;
    // Every chain has features and subtables, and every subtable content.
    bool HasContent() const;
    // A readable text of the chains, their features, subtables and what
    // each subtable does, glyphs named after the font's.
    void Dump(std::ostream& out) const;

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
// The tag of (featureType, featureSetting), 0; the first (type, setting) of
// a tag, false (both 0) when no row has it.
uint32_t AATFeatureTag(uint16_t featureType, uint16_t featureSetting);
bool FindAATFeatureByTag(uint32_t tag, uint16_t& featureType, uint16_t& featureSetting);
