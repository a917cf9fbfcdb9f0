#include "formats/InstalledFontReaderRepeats.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_TYPE1_TABLES_H

#include "formats/TrueTypeEmOutlines.h"

namespace
{
constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

// Each glyph's program: bytes [start, end) of one store.
struct Programs
{
    std::vector<uint8_t> bytes;
    std::vector<size_t> ends; // glyph g's bytes end at ends[g], start at ends[g - 1] (0 for the first)
    std::string_view Of(size_t g) const
    {
        const size_t start = g == 0 ? 0 : ends[g - 1];
        return {reinterpret_cast<const char*>(bytes.data()) + start, ends[g] - start};
    }
};

uint32_t Read16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }

uint64_t Hash(std::string_view s)
{
    uint64_t h = s.size() * kMix;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8)
    {
        uint64_t v = 0;
        std::memcpy(&v, s.data() + i, 8);
        h = (h ^ v) * kMix;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ tail) * kMix;
    return h ^ (h >> 32);
}

// A CFF INDEX at `at` of the table: its items' offsets (count + 1 of them,
// from the byte before its data, made relative to the table) and where it
// ends; false when it does not fit the table.
bool ReadIndex(const std::vector<uint8_t>& t, size_t at, std::vector<size_t>& offsets, size_t& end)
{
    offsets.clear();
    if (at + 2 > t.size())
        return false;
    const size_t count = Read16(&t[at]);
    if (count == 0)
    {
        end = at + 2;
        return true;
    }
    if (at + 3 > t.size())
        return false;
    const size_t offSize = t[at + 2];
    if (offSize < 1 || offSize > 4 || at + 3 + (count + 1) * offSize > t.size())
        return false;
    const size_t base = at + 3 + (count + 1) * offSize - 1;
    offsets.reserve(count + 1);
    for (size_t i = 0; i <= count; ++i)
    {
        size_t v = 0;
        for (size_t k = 0; k < offSize; ++k)
            v = v << 8 | t[at + 3 + i * offSize + k];
        if (v < 1 || (i > 0 && v < offsets.back() - base) || base + v > t.size())
            return false;
        offsets.push_back(base + v);
    }
    if (offsets.front() != base + 1)
        return false;
    end = offsets.back();
    return true;
}

// The CharStrings offset of a Top DICT, 0 when it has none or the font is
// one FreeType reads otherwise (CID-keyed, synthetic, with font dicts).
size_t CharStringsOffset(const uint8_t* p, const uint8_t* end)
{
    size_t charStrings = 0;
    int64_t operand = 0;
    while (p < end)
    {
        const uint8_t b = *p++;
        if (b >= 32 && b <= 246)
            operand = b - 139;
        else if (b >= 247 && b <= 254)
        {
            if (p >= end)
                return 0;
            const int64_t w = (b <= 250 ? (b - 247) * 256 + *p + 108 : -(b - 251) * 256 - *p - 108);
            ++p;
            operand = w;
        }
        else if (b == 28)
        {
            if (end - p < 2)
                return 0;
            operand = static_cast<int16_t>(Read16(p));
            p += 2;
        }
        else if (b == 29)
        {
            if (end - p < 4)
                return 0;
            operand = static_cast<int32_t>(Read16(p) << 16 | Read16(p + 2));
            p += 4;
        }
        else if (b == 30)
        {
            // A real: nibbles up to one of 0xF.
            bool done = false;
            while (p < end && !done)
            {
                const uint8_t n = *p++;
                done = (n & 0x0F) == 0x0F || (n >> 4) == 0x0F;
            }
            if (!done)
                return 0;
            operand = 0;
        }
        else if (b == 12)
        {
            if (p >= end)
                return 0;
            const uint8_t op = *p++;
            // ROS, SyntheticBase, FDArray, FDSelect.
            if (op == 30 || op == 20 || op == 36 || op == 37)
                return 0;
        }
        else if (b == 17)
            charStrings = operand > 0 ? static_cast<size_t>(operand) : 0;
        else if (b > 21)
            return 0; // reserved
    }
    return charStrings;
}

// Where the first Top DICT of the CFF table (or of its start) puts the
// CharStrings INDEX, 0 when it names none or the font is one FreeType reads
// otherwise; false when the bytes do not hold the header, the Name INDEX
// and the Top DICT INDEX.
bool FindCharStrings(const std::vector<uint8_t>& t, std::vector<size_t>& offsets, size_t& charStrings)
{
    if (t.size() < 4)
        return false;
    size_t end = 0;
    if (!ReadIndex(t, t[2], offsets, end)) // names
        return false;
    if (!ReadIndex(t, end, offsets, end) || offsets.size() < 2) // top dicts
        return false;
    charStrings = CharStringsOffset(t.data() + offsets[0], t.data() + offsets[1]);
    return true;
}

// The first `most` bytes of an sfnt table (all of it when shorter); false
// as LoadSfntTable.
bool LoadSfntTableStart(FT_Face face, unsigned long tag, size_t most, std::vector<uint8_t>& bytes)
{
    FT_ULong length = 0;
    if (!SfntTableLength(face, tag, length))
        return false;
    length = std::min<FT_ULong>(length, most);
    bytes.resize(length);
    return length == 0 || FT_Load_Sfnt_Table(face, tag, 0, bytes.data(), &length) == 0;
}

// The charstrings of an OpenType face's CFF font, each followed by the
// glyph's horizontal metrics record as FreeType reads it; false when the
// face has none or they cannot be read plainly.
bool ReadCffPrograms(FT_Face face, size_t count, Programs& out)
{
    std::vector<uint8_t> t;
    std::vector<size_t> offsets;
    size_t charStrings = 0, end = 0;
    // The table's start tells a font without plain charstrings (a CID-keyed
    // one, whose table may hold megabytes) before the whole table is read.
    constexpr size_t kStart = 4096;
    if (LoadSfntTableStart(face, TTAG_CFF, kStart, t) && FindCharStrings(t, offsets, charStrings) && charStrings == 0)
        return false;
    if (!LoadSfntTable(face, TTAG_CFF, 0, t) || !FindCharStrings(t, offsets, charStrings) || charStrings == 0 ||
        !ReadIndex(t, charStrings, offsets, end) || offsets.size() != count + 1)
        return false;

    // Horizontal metrics: a long record per glyph up to numberOfHMetrics,
    // then the last advance with a side bearing of its own.
    std::vector<uint8_t> hmtx;
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const size_t longs = hhea ? hhea->number_Of_HMetrics : 0;
    if (longs > 0 && (!LoadSfntTable(face, TTAG_hmtx, 0, hmtx) ||
                      hmtx.size() < 4 * longs + 2 * (count > longs ? count - longs : 0)))
        return false;

    out.bytes.reserve(end - offsets.front() + 4 * count);
    out.ends.reserve(count);
    for (size_t g = 0; g < count; ++g)
    {
        out.bytes.insert(out.bytes.end(), t.begin() + static_cast<ptrdiff_t>(offsets[g]),
                         t.begin() + static_cast<ptrdiff_t>(offsets[g + 1]));
        if (longs > 0)
        {
            const size_t advance = 4 * (std::min(g, longs - 1));
            const size_t side = g < longs ? 4 * g + 2 : 4 * longs + 2 * (g - longs);
            const uint8_t record[4] = {hmtx[advance], hmtx[advance + 1], hmtx[side], hmtx[side + 1]};
            out.bytes.insert(out.bytes.end(), record, record + 4);
        }
        out.ends.push_back(out.bytes.size());
    }
    return true;
}

// The charstrings of a Type 1 face as FreeType holds them.
bool ReadType1Programs(FT_Face face, size_t count, Programs& out)
{
    std::vector<uint8_t> buffer(256);
    out.ends.reserve(count);
    for (size_t g = 0; g < count; ++g)
    {
        FT_Long n = FT_Get_PS_Font_Value(face, PS_DICT_CHAR_STRING, static_cast<FT_UInt>(g), buffer.data(),
                                         static_cast<FT_Long>(buffer.size()));
        if (n > static_cast<FT_Long>(buffer.size()))
        {
            buffer.resize(static_cast<size_t>(n));
            n = FT_Get_PS_Font_Value(face, PS_DICT_CHAR_STRING, static_cast<FT_UInt>(g), buffer.data(), n);
        }
        if (n < 0 || n > static_cast<FT_Long>(buffer.size()))
            return false;
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + n);
        out.ends.push_back(out.bytes.size());
    }
    return true;
}
} // namespace

std::vector<int32_t> RepeatedGlyphPrograms(FT_Face face)
{
    if (!face || face->num_glyphs <= 1 || face->num_glyphs > 0x10000 || FT_HAS_FIXED_SIZES(face) ||
        !FT_IS_SCALABLE(face))
        return {};
    const auto count = static_cast<size_t>(face->num_glyphs);
    const char* format = FT_Get_Font_Format(face);
    Programs programs;
    if (!format)
        return {};
    if (std::strcmp(format, "CFF") == 0 && FT_IS_SFNT(face))
    {
        if (!ReadCffPrograms(face, count, programs))
            return {};
    }
    else if (std::strcmp(format, "Type 1") == 0)
    {
        if (!ReadType1Programs(face, count, programs))
            return {};
    }
    else
        return {};

    // Glyphs by their program's hash, in glyph order; within equal hashes,
    // each glyph is compared with the first few distinct programs of the
    // hash. The hashes go into a table of their groups.
    constexpr size_t kCompared = 4;
    struct Group
    {
        int32_t firsts[kCompared];
        size_t distinct = 0;
    };
    std::vector<Group> groups;
    groups.reserve(count);
    size_t slots = 64;
    while (slots < 2 * count)
        slots *= 2;
    std::vector<uint64_t> keys(slots);
    std::vector<uint32_t> entries(slots, 0); // group index + 1; 0 free
    std::vector<int32_t> sameAs(count, -1);
    bool any = false;
    for (size_t g = 0; g < count; ++g)
    {
        const std::string_view program = programs.Of(g);
        const uint64_t h = Hash(program);
        size_t at = static_cast<size_t>((h * kMix) >> 32) & (slots - 1);
        while (entries[at] != 0 && keys[at] != h)
            at = (at + 1) & (slots - 1);
        if (entries[at] == 0)
        {
            keys[at] = h;
            groups.emplace_back();
            entries[at] = static_cast<uint32_t>(groups.size());
        }
        Group& group = groups[entries[at] - 1];
        bool matched = false;
        for (size_t d = 0; d < group.distinct && !matched; ++d)
            if (programs.Of(static_cast<size_t>(group.firsts[d])) == program)
            {
                sameAs[g] = group.firsts[d];
                matched = any = true;
            }
        if (!matched && group.distinct < kCompared)
            group.firsts[group.distinct++] = static_cast<int32_t>(g);
    }
    if (!any)
        return {};
    return sameAs;
}
