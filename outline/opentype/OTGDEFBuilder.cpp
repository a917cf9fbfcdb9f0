// A GDEF table from the glyphs' anchor records: their glyph classes and
// their ligature carets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "outline/engine/DATABLOCK.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"

namespace {

// Glyph ids are 16-bit and a font holds at most 65535 glyphs.
constexpr int32_t kMaxGlyphs = 0xFFFF;
// Version 1.0: version, GlyphClassDef, AttachList, LigCaretList and
// MarkAttachClassDef offsets.
constexpr size_t kHeaderSize = 12;
constexpr size_t kMaxOffset = 0xFFFF;

void Put16(std::vector<uint8_t>& t, size_t v)
{
    t.push_back(uint8_t(v >> 8));
    t.push_back(uint8_t(v));
}

int32_t GlyphLimit(const FONT& font) { return std::min(font.GetGlyphCount(), kMaxGlyphs); }

const GLYPHANCHORS* AnchorsOf(const FONT& font, int32_t g)
{
    const GLYPH* glyph = font.GetGlyph(g);
    return glyph ? glyph->anchors : nullptr;
}

// Only 1 to 4 are GDEF classes; readers refuse a table with another.
int32_t ClassOf(const FONT& font, int32_t g)
{
    const GLYPHANCHORS* a = AnchorsOf(font, g);
    return a && a->glyphClass >= 1 && a->glyphClass <= 4 ? a->glyphClass : 0;
}

// Format 2, one range per run of consecutive glyphs of one class; empty when
// no glyph has a class.
std::vector<uint8_t> BuildGlyphClassDef(const FONT& font)
{
    std::vector<uint8_t> ranges;
    size_t count = 0;
    const int32_t n = GlyphLimit(font);
    for (int32_t g = 0; g < n;) {
        const int32_t c = ClassOf(font, g);
        int32_t last = g;
        while (last + 1 < n && ClassOf(font, last + 1) == c)
            ++last;
        if (c) {
            Put16(ranges, size_t(g));
            Put16(ranges, size_t(last));
            Put16(ranges, size_t(c));
            ++count;
        }
        g = last + 1;
    }
    if (!count)
        return {};
    std::vector<uint8_t> t;
    Put16(t, 2);
    Put16(t, count);
    t.insert(t.end(), ranges.begin(), ranges.end());
    return t;
}

// The coverage of the glyphs with carets and one LigGlyph per distinct list
// of carets (format 1 values in increasing order, as the format asks), shared
// by the glyphs that have that list: the LigGlyphs first, else the coverage
// first when the coverage's offset could not pass over them. Empty when no
// glyph has carets; false when 16-bit offsets or counts cannot hold them.
bool BuildLigCaretList(const FONT& font, std::vector<uint8_t>& t)
{
    t.clear();
    std::vector<size_t> glyphs;
    std::vector<std::vector<int16_t>> lists;
    const int32_t n = GlyphLimit(font);
    for (int32_t g = 0; g < n; ++g) {
        const GLYPHANCHORS* a = AnchorsOf(font, g);
        if (!a || a->carets.empty())
            continue;
        // The count, offsets and 4-byte values of one LigGlyph within 16-bit offsets.
        if (a->carets.size() > (kMaxOffset - 2) / 6)
            return false;
        std::vector<int16_t> coordinates;
        coordinates.reserve(a->carets.size());
        for (const DATABLOCK& caret : a->carets)
            coordinates.push_back(caret.value);
        std::stable_sort(coordinates.begin(), coordinates.end());
        glyphs.push_back(size_t(g));
        lists.push_back(std::move(coordinates));
    }
    if (glyphs.empty())
        return true;
    const size_t count = glyphs.size();
    std::vector<uint8_t> coverage;
    Put16(coverage, 1);
    Put16(coverage, count);
    for (size_t g : glyphs)
        Put16(coverage, g);
    // The LigGlyphs, each glyph's at its place in the block.
    std::vector<uint8_t> block;
    std::vector<size_t> at(count);
    size_t last = 0;
    std::map<std::vector<int16_t>, size_t> written;
    for (size_t i = 0; i < count; ++i) {
        const auto [entry, fresh] = written.emplace(lists[i], block.size());
        at[i] = entry->second;
        if (!fresh)
            continue;
        last = block.size();
        const std::vector<int16_t>& carets = lists[i];
        Put16(block, carets.size());
        for (size_t k = 0; k < carets.size(); ++k)
            Put16(block, 2 + 2 * carets.size() + 4 * k);
        for (int16_t x : carets) {
            Put16(block, 1);
            Put16(block, uint16_t(x));
        }
    }
    const size_t head = 4 + 2 * count;
    const bool coverageFirst = head + block.size() > kMaxOffset;
    const size_t blockAt = coverageFirst ? head + coverage.size() : head;
    if (blockAt + last > kMaxOffset || head > kMaxOffset)
        return false;
    Put16(t, coverageFirst ? head : head + block.size());
    Put16(t, count);
    for (size_t i = 0; i < count; ++i)
        Put16(t, blockAt + at[i]);
    const std::vector<uint8_t>& first = coverageFirst ? coverage : block;
    const std::vector<uint8_t>& second = coverageFirst ? block : coverage;
    t.insert(t.end(), first.begin(), first.end());
    t.insert(t.end(), second.begin(), second.end());
    return true;
}

} // namespace

std::vector<uint8_t> OT_DATA::BuildGDEFTable(const FONT* font, uint32_t flags, int32_t* error)
{
    if (error)
        *error = 0;
    if (!font)
        return {};
    std::vector<uint8_t> classes, carets;
    if (flags & 1)
        classes = BuildGlyphClassDef(*font);
    auto fail = [&]() {
        if (error)
            *error = kOTErrCounts;
        return std::vector<uint8_t>();
    };
    if ((flags & 4) && !BuildLigCaretList(*font, carets))
        return fail();
    if (classes.empty() && carets.empty())
        return {};
    // The class definition comes first unless the caret list's offset could
    // not pass over it.
    const bool caretsFirst = !carets.empty() && kHeaderSize + classes.size() > kMaxOffset;
    const std::vector<uint8_t>& first = caretsFirst ? carets : classes;
    const std::vector<uint8_t>& second = caretsFirst ? classes : carets;
    if (!second.empty() && kHeaderSize + first.size() > kMaxOffset)
        return fail();
    const size_t firstAt = first.empty() ? 0 : kHeaderSize;
    const size_t secondAt = second.empty() ? 0 : kHeaderSize + first.size();
    std::vector<uint8_t> t;
    t.reserve(kHeaderSize + first.size() + second.size());
    Put16(t, 1);
    Put16(t, 0);
    Put16(t, caretsFirst ? secondAt : firstAt);
    Put16(t, 0);   // AttachList
    Put16(t, caretsFirst ? firstAt : secondAt);
    Put16(t, 0);   // MarkAttachClassDef
    t.insert(t.end(), first.begin(), first.end());
    t.insert(t.end(), second.begin(), second.end());
    return t;
}
