/*
 * Reads a 'morx' or 'mort' table into chains of features and subtables, then walks them and
 * reports what they do. Read must run first; it copies the subtable bytes and rewrites the 'mort'
 * coverage, so that ProcessChains sees one form for both tables. For each subtable ProcessChains
 * finds its feature, asks the begin handler whether to go in, and passes the data to WalkLookup or
 * EnumerateLigatures. A separate constant table translates between AAT feature pairs and OpenType
 * tags in both directions.
 */
#include "outline/opentype/CMORPH.h"

#include "outline/font/FONT.h"

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t Get32(const uint8_t* p) { return (uint32_t(Get16(p)) << 16) | Get16(p + 2); }

// The tag has room for its closing zero. In a numbered row it is only "ss" and two spaces, the
// places of the two digits.
struct AATFeatureRow
{
    uint16_t type, setting;
    const char tag[5];
    bool numbered;
};

// AAT features with an OpenType tag; where rows share a type and setting the first counts.
const AATFeatureRow kAATFeatures[] = {
    {1, 0, "rlig", false},  {1, 2, "liga", false},  {1, 4, "dlig", false},  {1, 4, "hlig", false},
    {1, 4, "alig", false},  {2, 2, "isol", false},  {3, 4, "smcp", false},  {4, 0, "vrt2", false},
    {4, 0, "vkna", false},  {6, 0, "tnum", false},  {10, 1, "sups", false}, {10, 3, "sups", false},
    {10, 2, "subs", false}, {11, 1, "frac", false}, {14, 4, "zero", false}, {16, 1, "ornm", false},
    {17, 0, "ss  ", true},  {17, 1, "ss  ", true},  {17, 2, "ss  ", true},  {17, 3, "ss  ", true},
    {17, 4, "ss  ", true},  {17, 5, "ss  ", true},  {17, 6, "ss  ", true},  {17, 7, "ss  ", true},
    {17, 8, "ss  ", true},  {17, 9, "ss  ", true},  {17, 10, "ss  ", true}, {17, 11, "ss  ", true},
    {17, 12, "ss  ", true}, {17, 13, "ss  ", true}, {17, 14, "ss  ", true}, {17, 15, "ss  ", true},
    {17, 16, "ss  ", true}, {17, 17, "ss  ", true}, {17, 18, "ss  ", true}, {17, 19, "ss  ", true},
    {17, 20, "ss  ", true}, {18, 0, "ss  ", true},  {18, 1, "ss  ", true},  {18, 2, "ss  ", true},
    {18, 3, "ss  ", true},  {18, 4, "ss  ", true},  {18, 5, "ss  ", true},  {18, 6, "ss  ", true},
    {18, 7, "ss  ", true},  {18, 8, "ss  ", true},  {18, 9, "ss  ", true},  {18, 10, "ss  ", true},
    {18, 11, "ss  ", true}, {18, 12, "ss  ", true}, {18, 13, "ss  ", true}, {18, 14, "ss  ", true},
    {18, 15, "ss  ", true}, {18, 16, "ss  ", true}, {18, 17, "ss  ", true}, {18, 18, "ss  ", true},
    {18, 19, "ss  ", true}, {18, 20, "ss  ", true}, {20, 0, "trad", false}, {20, 0, "tnam", false},
    {20, 1, "smpl", false}, {20, 2, "jp78", false},  {20, 3, "jp83", false},  {20, 4, "jp90", false},
    {21, 0, "onum", false}, {22, 0, "pwid", false},  {22, 2, "hwid", false},  {22, 3, "fwid", false},
    {25, 0, "fwid", false}, {25, 1, "pwid", false},  {26, 0, "fwid", false},  {26, 1, "pwid", false},
    {27, 0, "ccmp", false}, {103, 0, "hwid", false}, {103, 1, "pwid", false}, {103, 3, "fwid", false},
};

} // namespace

// Several rows may share a pair: (1, 4) gives row 2, "dlig", and never "hlig" or "alig".
int32_t FindAATFeatureIndex(uint16_t featureType, uint16_t featureSetting)
{
    for (size_t i = 0; i < std::size(kAATFeatures); ++i)
        if (kAATFeatures[i].type == featureType && kAATFeatures[i].setting == featureSetting)
            return static_cast<int32_t>(i);
    return -1;
}

// Packs the four letters with the first one highest: "liga" becomes 0x6C696761. A row out of
// range, such as the -1 of a failed search, gives 0.
uint32_t AATFeatureRowTag(int32_t row, bool& numbered)
{
    numbered = false;
    if (row < 0 || size_t(row) >= std::size(kAATFeatures))
        return 0;
    numbered = kAATFeatures[row].numbered;
    const char* t = kAATFeatures[row].tag;
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint8_t(t[3]);
}

// Appends to chains without clearing them, and chains finished before an error stay, so the caller
// must heed the -1.
int32_t CMORPH::Read(const uint8_t* data, uint32_t length)
{
    if (!data || length < 8)
        return -1;
    const uint32_t nChains = Get32(data + 4);
    uint64_t at = 8;
    const uint32_t chainHeader = form ? 16 : 12, subtableHeader = form ? 12 : 8;
    for (uint32_t c = 0; c < nChains; ++c) {
        if (at + chainHeader > length)
            return -1;
        const uint8_t* p = data + at;
        CMORPH_CHAIN chain;
        chain.defaultFlags = Get32(p);
        chain.chainLength = Get32(p + 4);
        const uint32_t nFeatures = form ? Get32(p + 8) : Get16(p + 8);
        const uint32_t nSubtables = form ? Get32(p + 12) : Get16(p + 10);
        // The lower bound also makes every chain move the position forward; 64-bit sums keep a
        // huge length from wrapping.
        if (chain.chainLength < chainHeader || at + chain.chainLength > length)
            return -1;
        const uint64_t end = at + chain.chainLength;
        uint64_t q = at + chainHeader;
        if (q + 12ull * nFeatures > end)
            return -1;
        for (uint32_t f = 0; f < nFeatures; ++f, q += 12) {
            const uint8_t* e = data + q;
            chain.features.push_back({Get16(e), Get16(e + 2), Get32(e + 4), Get32(e + 8)});
        }
        for (uint32_t s = 0; s < nSubtables; ++s) {
            if (q + subtableHeader > end)
                return -1;
            const uint8_t* h = data + q;
            CMORPH_CHAIN_SUBTABLE sub;
            const uint32_t len = form ? Get32(h) : Get16(h);
            if (len < subtableHeader + 1 || q + len > end)
                return -1;
            if (form) {
                sub.coverage = Get32(h + 4);
                sub.subFeatureFlags = Get32(h + 8);
            } else {
                // The 'mort' coverage in the 'morx' form: bits 13 to 15 move to 29 to 31.
                const uint16_t cov = Get16(h + 2);
                // A 'mort' coverage of 0x4004 becomes 0x40000004: the descending bit and type 4
                // land where ProcessChains and Type look for them.
                sub.coverage = (uint32_t(cov & 0xE000) << 16) | (cov & 0x0F);
                sub.subFeatureFlags = Get32(h + 4);
            }
            sub.data.assign(h + subtableHeader, h + len);
            chain.subtables.push_back(std::move(sub));
            q += len;
        }
        chains.push_back(std::move(chain));
        // The next chain starts at the declared end, whatever bytes the subtables left over.
        at = end;
    }
    return 0;
}

void CMORPH::WalkLookup(const std::vector<uint8_t>& data, const std::function<void(uint16_t, uint16_t)>& report) const
{
    WalkLookup(data.data(), data.size(), report);
}

void CMORPH::WalkLookup(const uint8_t* d, size_t n, const std::function<void(uint16_t, uint16_t)>& report) const
{
    if (!d || n < 2)
        return;
    const uint16_t format = Get16(d);
    auto fits = [&](uint64_t at, uint64_t size) { return at + size <= n; };
    if (format == 0) {
        const int32_t glyphs = font ? font->GetGlyphCount() : 0;
        // Format 0 has one value per glyph from 0 on, so the font's glyph count bounds the walk,
        // and without a font nothing is reported. Zero values are skipped here and in format 8,
        // but not in the other formats.
        for (int32_t g = 0; g < glyphs && fits(2 + 2ull * g, 2); ++g)
            if (const uint16_t v = Get16(d + 2 + 2 * g))
                report(uint16_t(g), v);
        return;
    }
    if (format == 8) {
        if (!fits(2, 4))
            return;
        const uint16_t first = Get16(d + 2), count = Get16(d + 4);
        for (uint32_t i = 0; i < count && fits(6 + 2ull * i, 2); ++i)
            if (const uint16_t v = Get16(d + 6 + 2 * i))
                report(uint16_t(first + i), v);
        return;
    }
    if ((format != 2 && format != 4 && format != 6) || !fits(2, 10))
        return;
    // The units begin at byte 12, after the format and a search header of which only these two
    // fields are used, since the walk is linear.
    const uint16_t unitSize = Get16(d + 2), nUnits = Get16(d + 4);
    const uint32_t needed = format == 6 ? 4 : 6;
    if (unitSize < needed)
        return;
    // Segments ascend without overlap, which bounds the walk to 65,536 glyphs.
    uint32_t nextFirst = 0;
    for (uint32_t u = 0; u < nUnits; ++u) {
        const uint64_t at = 12 + uint64_t{unitSize} * u;
        if (!fits(at, needed))
            return;
        const uint8_t* e = d + at;
        if (format == 6) {
            report(Get16(e), Get16(e + 2));
            continue;
        }
        const uint16_t last = Get16(e), first = Get16(e + 2), value = Get16(e + 4);
        if (last == 0xFFFF && first == 0xFFFF)
            break; // the binary-search terminator
        if (first < nextFirst || last < first)
            return;
        nextFirst = uint32_t(last) + 1;
        // The counter has 32 bits, since a 16-bit one would never get past a last glyph of 0xFFFF.
        for (uint32_t g = first; g <= last; ++g) {
            if (format == 2) {
                report(uint16_t(g), value);
            } else {
                // In format 4 the value is an offset from the start of the lookup to the segment's
                // own array: value 40 and first 10 put glyph 12 at byte 44. Running past the data
                // ends this segment, not the walk.
                const uint64_t v = uint64_t{value} + 2ull * (g - first);
                if (!fits(v, 2))
                    break;
                report(uint16_t(g), Get16(d + v));
            }
        }
    }
}

void CMORPH::FeatureOf(const CMORPH_CHAIN& chain, const CMORPH_CHAIN_SUBTABLE& sub, uint16_t& type,
                       uint16_t& setting)
{
    type = setting = 0;
    // One shared bit is enough, and the order of the entries decides: with subtable flags 0x2, an
    // entry enabling 0x6 wins over a later one enabling 0x2.
    for (const CMORPH_CHAIN_FEATURE& f : chain.features)
        if (f.enableFlags & sub.subFeatureFlags) {
            type = f.featureType;
            setting = f.featureSetting;
            return;
        }
}

int32_t CMORPH::ProcessChains(const CMORPH_HANDLERS& handlers) const
{
    for (const CMORPH_CHAIN& chain : chains)
        for (const CMORPH_CHAIN_SUBTABLE& sub : chain.subtables) {
            uint16_t type = 0, setting = 0;
            FeatureOf(chain, sub, type, setting);
            // A non-zero answer skips end as well, so end only closes a subtable that begin
            // accepted.
            if (handlers.begin(type, setting, sub.coverage, (sub.coverage & 0x40000000) ? 1 : 0))
                continue;
            // Other types are announced by begin and closed by end with nothing in between.
            if (sub.Type() == 4)
                WalkLookup(sub.data, handlers.substitution);
            else if (sub.Type() == 2)
                EnumerateLigatures(sub, handlers);
            handlers.end();
        }
    return 0;
}

uint32_t AATFeatureTag(uint16_t featureType, uint16_t featureSetting)
{
    bool numbered = false;
    return AATFeatureRowTag(FindAATFeatureIndex(featureType, featureSetting), numbered);
}

// The first row wins: "hwid" gives (22, 2), not (103, 0). Numbered rows all carry the same tag, so
// "ss" with two spaces gives (17, 0), while a tag such as "ss01" matches no row.
bool FindAATFeatureByTag(uint32_t tag, uint16_t& featureType, uint16_t& featureSetting)
{
    featureType = featureSetting = 0;
    bool numbered = false;
    for (size_t i = 0; i < std::size(kAATFeatures); ++i)
        if (AATFeatureRowTag(static_cast<int32_t>(i), numbered) == tag) {
            featureType = kAATFeatures[i].type;
            featureSetting = kAATFeatures[i].setting;
            return true;
        }
    return false;
}
