// The metamorphosis table written back from its chains and the pairs of its
// noncontextual subtables, and the readable dump of a table.
#include <algorithm>
#include <cstdio>
#include <string>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CMORPH.h"

namespace {

// Keeps the low 16 bits of v, high byte first; anything above them is dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// Overwrites four bytes already in out, for counts and lengths known only after what follows them
// is written.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

// Text beyond 159 characters is cut off. The values must match the format's conversions, as for
// printf.
std::string Format(const char* format, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

// A pair for a subtable of another type is dropped silently. Duplicates are kept here and sorted
// out by BuildNoncontextualLookup.
void CMORPH_CHAIN_SUBTABLE::AddPair(uint16_t glyph, uint16_t substitute)
{
    if (Type() == 4)
        pairs.emplace_back(glyph, substitute);
}

void CMORPH_CHAIN_SUBTABLE::AddLigature(const std::vector<uint16_t>& components, uint16_t ligature)
{
    if (Type() == 2)
        ligatures.push_back({components, ligature});
}

// Types other than 2 and 4 never have content by this test, whatever their data holds.
bool CMORPH_CHAIN_SUBTABLE::HasContent() const
{
    return (Type() == 2 && !ligatures.empty()) || (Type() == 4 && !pairs.empty());
}

std::vector<uint8_t> CMORPH_CHAIN_SUBTABLE::BuildNoncontextualLookup() const
{
    // A binary search needs the glyphs ascending and once each.
    std::vector<std::pair<uint16_t, uint16_t>> units = pairs;
    // The sort is stable and unique keeps the first of equals, so the pair added first wins:
    // (5,9), (3,7), (5,8) becomes (3,7), (5,9).
    std::stable_sort(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    units.erase(std::unique(units.begin(), units.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                units.end());
    // The guard glyph 0xFFFF cannot be substituted; it closes the list.
    if (!units.empty() && units.back().first == 0xFFFF)
        units.pop_back();
    // The unit count is 16-bit, the guard among them.
    if (units.size() > 0xFFFE)
        units.resize(0xFFFE);
    // Added after the trimming above, so the guard is always present and last.
    units.emplace_back(0xFFFF, 0);
    const uint32_t n = static_cast<uint32_t>(units.size());
    // Finds the largest power of two not above n and its exponent for the binary search header.
    // Six units give power 4 and selector 2, so searchRange is 16 and rangeShift 8.
    uint32_t power = 1, selector = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++selector;
    }
    std::vector<uint8_t> out;
    // Lookup format 6 lists single glyphs, each unit being a 16-bit glyph and its 16-bit value.
    Put16(out, 6);
    Put16(out, 4);               // unitSize
    Put16(out, n);               // nUnits, the guard included
    Put16(out, power * 4);       // searchRange
    Put16(out, selector);        // entrySelector
    Put16(out, (n - power) * 4); // rangeShift
    for (const auto& [glyph, value] : units) {
        Put16(out, glyph);
        Put16(out, value);
    }
    return out;
}

// Builds the subtable from its pairs, not from its raw data. An empty result means that it is not
// written, and Write leaves it out.
std::vector<uint8_t> CMORPH_CHAIN_SUBTABLE::Serialize(int32_t morx) const
{
    // A ligature subtable would need its state machine rebuilt: not written.
    if (Type() != 4 || pairs.empty())
        return {};
    const std::vector<uint8_t> body = BuildNoncontextualLookup();
    std::vector<uint8_t> out;
    // The length and coverage fields take 4 bytes each in 'morx' and 2 each in 'mort'; the feature
    // flags take 4 in both.
    const size_t header = morx ? 12 : 8;
    // The 'mort' length field has 16 bits and counts the header too, so a longer subtable cannot
    // be expressed.
    if (!morx && header + body.size() > 0xFFFF)
        return {};
    if (morx) {
        Put32(out, uint32_t(header + body.size()));
        Put32(out, coverage);
    } else {
        Put16(out, uint32_t(header + body.size()));
        // Coverage is held in the 32-bit layout. For 'mort' its top three bits move to the top of
        // a 16-bit word beside the low four: 0x80000004 becomes 0x8004.
        Put16(out, ((coverage >> 16) & 0xE000) | (coverage & 0x0F));
    }
    Put32(out, subFeatureFlags);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Writes the header with a chain count of 0, appends the chains that have something to write, then
// sets the count. Chain lengths are filled in the same way.
std::vector<uint8_t> CMORPH::Write() const
{
    std::vector<uint8_t> out;
    Put32(out, form ? 0x00020000 : 0x00010000);
    Put32(out, 0);
    uint32_t written = 0;
    for (const CMORPH_CHAIN& chain : chains) {
        // Subtables are serialised before the chain header, since the header states how many there
        // are and those that come back empty must not count.
        std::vector<std::vector<uint8_t>> parts;
        for (const CMORPH_CHAIN_SUBTABLE& sub : chain.subtables)
            if (std::vector<uint8_t> part = sub.Serialize(form); !part.empty())
                parts.push_back(std::move(part));
        if (parts.empty())
            continue;
        const size_t start = out.size();
        Put32(out, chain.defaultFlags);
        Put32(out, 0); // chainLength, set below
        if (form) {
            Put32(out, uint32_t(chain.features.size()));
            Put32(out, uint32_t(parts.size()));
        } else {
            Put16(out, uint32_t(std::min<size_t>(chain.features.size(), 0xFFFF)));
            Put16(out, uint32_t(std::min<size_t>(parts.size(), 0xFFFF)));
        }
        // Must equal the feature count written above, which 'mort' limits to 16 bits; otherwise a
        // reader would take the subtables to begin at the wrong byte.
        const size_t features = form ? chain.features.size() : std::min<size_t>(chain.features.size(), 0xFFFF);
        for (size_t f = 0; f < features; ++f) {
            const CMORPH_CHAIN_FEATURE& e = chain.features[f];
            Put16(out, e.featureType);
            Put16(out, e.featureSetting);
            Put32(out, e.enableFlags);
            Put32(out, e.disableFlags);
        }
        for (size_t p = 0; p < parts.size() && (form || p < 0xFFFF); ++p)
            out.insert(out.end(), parts[p].begin(), parts[p].end());
        // The length covers the whole chain, its header included. A 'morx' chain with one feature
        // and one subtable of three pairs takes 16 + 12 + (12 + 12 + 4 * 4) = 68 bytes.
        Set32(out, start + 4, uint32_t(out.size() - start));
        ++written;
    }
    // With no chain written the result is empty, not a bare header.
    if (!written)
        return {};
    Set32(out, 4, written);
    return out;
}

// One chain without features or subtables, or one subtable without content, makes the whole table
// fail. A table without chains passes.
bool CMORPH::HasContent() const
{
    for (const CMORPH_CHAIN& chain : chains) {
        if (chain.features.empty() || chain.subtables.empty())
            return false;
        for (const CMORPH_CHAIN_SUBTABLE& sub : chain.subtables)
            if (!sub.HasContent())
                return false;
    }
    return true;
}

// Prints each chain's features, then its subtables with their substitutions or ligatures. These
// come from the subtables' raw data, so pairs and ligatures added through AddPair and AddLigature
// do not show.
void CMORPH::Dump(std::ostream& out) const
{
    auto name = [this](uint16_t g) -> std::string {
        if (!font)
            return "???NO FONT???";
        // The glyph count is tested first because substitutes come from the table and may name
        // glyphs the font does not have.
        const GLYPH* glyph = g < font->GetGlyphCount() ? font->GetGlyph(g) : nullptr;
        if (!glyph)
            return "???ORPHAN???";
        return glyph->name ? glyph->name : "";
    };
    CMORPH_HANDLERS dump;
    dump.substitution = [&](uint16_t g, uint16_t s) {
        out << " " << g << "(" << name(g) << ") => " << s << "(" << name(s) << ")\n";
    };
    dump.ligature = [&](const std::vector<uint16_t>& components, uint16_t l) {
        for (uint16_t c : components)
            out << c << "(" << name(c) << ") ";
        out << "=> " << l << "(" << name(l) << ")\n";
    };
    // An apostrophe follows each glyph the actions took; the others are only context.
    dump.partialLigature = [&](const std::vector<uint16_t>& components, const std::vector<uint8_t>& marks,
                               uint16_t l) {
        for (size_t i = 0; i < components.size(); ++i)
            out << components[i] << "(" << name(components[i]) << (i < marks.size() && marks[i] ? "'" : "") << ") ";
        out << "=> " << l << "(" << name(l) << ")\n";
    };
    for (const CMORPH_CHAIN& chain : chains) {
        for (size_t i = 0; i < chain.features.size(); ++i) {
            const CMORPH_CHAIN_FEATURE& f = chain.features[i];
            out << Format("%2d type: %.8X, select: %.8X, enable: %.8X, disable: %.8X\n", int(i),
                          unsigned(f.featureType), unsigned(f.featureSetting), unsigned(f.enableFlags),
                          unsigned(f.disableFlags));
        }
        out << "\n";
        for (const CMORPH_CHAIN_SUBTABLE& sub : chain.subtables) {
            uint16_t type = 0, setting = 0;
            FeatureOf(chain, sub, type, setting);
            const char* direction = (sub.coverage & 0x40000000) ? "RTL" : "LTR";
            // A tag of 0 means that the feature has no OpenType counterpart; otherwise its four
            // characters are printed from the high byte down.
            if (const uint32_t tag = AATFeatureTag(type, setting))
                out << Format("%.8X (%s) as '%c%c%c%c'\n", unsigned(sub.subFeatureFlags), direction,
                              char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag));
            else
                out << Format("No definition found for %.8X (%s)\n", unsigned(sub.subFeatureFlags), direction);
            // For 'mort' the coverage is shown in the 16-bit form that Serialize writes.
            if (form)
                out << Format("Coverage: %.8X, flags: %.8X\n", unsigned(sub.coverage), unsigned(sub.subFeatureFlags));
            else
                out << Format("Coverage: %i, flags: %.8X\n",
                              int(((sub.coverage >> 16) & 0xE000) | (sub.coverage & 0x0F)),
                              unsigned(sub.subFeatureFlags));
            // Subtables of other types get only the heading lines above.
            if (sub.Type() == 4) {
                out << "Format: " << (sub.data.size() >= 2 ? (sub.data[0] << 8) | sub.data[1] : 0) << "\n";
                WalkLookup(sub.data, dump.substitution);
            } else if (sub.Type() == 2) {
                EnumerateLigatures(sub, dump);
            }
            out << "\n";
        }
    }
}
