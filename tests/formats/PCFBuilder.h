/*
 * Turns a PCFSpec into the bytes of a complete font file in memory. BuildPCF writes each table
 * into a ByteSink of its own, starting with its format word, and puts the directory together
 * afterwards, because sizes and offsets are known only once the tables are finished and padded.
 * Table contents follow the byte order of the spec, while format words and the directory are
 * little-endian throughout. The spec isn't checked for consistency, so a caller can describe a
 * broken font as easily as a sound one.
 */
#pragma once
// Builds small PCF files for the tests: two glyphs, with the table forms,
// byte and bit orders and paddings chosen by the caller, and hooks to break
// single fields.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pcftest
{

// The picture is rsb - lsb pixels wide and ascent + descent high, and width goes into the metrics
// alone. Glyph B below has 10 - 1 = 9 columns and 2 + 0 = 2 rows. Missing rows or columns are left
// as paper, and surplus ones are cut off.
struct PCFGlyphSpec
{
    int16_t lsb, rsb, width, ascent, descent;
    std::vector<std::string> rows; // '#' ink, '.' paper
    std::string name;
};

struct PCFSpec
{
    bool bigEndian = false;
    bool msbBitFirst = true;
    uint32_t padIndex = 0;  // rows padded to 1 << padIndex bytes
    uint32_t unitIndex = 0; // scan unit 1 << unitIndex bytes
    bool compressedMetrics = false;
    bool withGlyphNames = true;
    bool bdfAccelerators = true;
    // The encoding below needs (max2 - min2 + 1) * (max1 - min1 + 1) entries, here 2 * 1. Whoever
    // changes a range has to change the list too.
    uint16_t min2 = 'A', max2 = 'B', min1 = 0, max1 = 0;
    std::vector<uint16_t> encoding = {0, 1};
    uint16_t defaultChar = 'A';
    std::vector<std::pair<std::string, std::string>> stringProperties = {{"CHARSET_REGISTRY", "ISO10646"},
                                                                         {"FAMILY_NAME", "Tiny"}};
    std::vector<std::pair<std::string, int32_t>> intProperties = {{"POINT_SIZE", 130}};
    // 0xFFFFFFFF means no override. The first property is meant among the string properties; with
    // none of these, the value has no effect.
    uint32_t propertyNameOffsetOverride = 0xFFFFFFFF; // for the first property
    bool sharedStringValues = false;                  // every string property names the first one's value
    uint32_t glyphNameOffsetOverride = 0xFFFFFFFF;    // for the first glyph
    int32_t fontAscent = 3, fontDescent = 1;
    std::vector<PCFGlyphSpec> glyphs = {
        {0, 3, 4, 3, 1, {"###", "#.#", "###", "#.."}, "A"},
        {1, 10, 11, 2, 0, {"#.......#", ".#######."}, "B"},
    };
};

// Collects bytes in the order fixed at construction. Wider writes are built from narrower ones, so
// 0x01020304 becomes 01 02 03 04 in a big-endian sink and 04 03 02 01 in a little-endian one.
// Higher bits that don't fit are dropped.
class ByteSink
{
public:
    explicit ByteSink(bool big) : mBig(big) {}
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16(uint32_t v)
    {
        if (mBig)
        {
            U8(v >> 8);
            U8(v);
        }
        else
        {
            U8(v);
            U8(v >> 8);
        }
    }
    void U32(uint32_t v)
    {
        if (mBig)
        {
            U16(v >> 16);
            U16(v);
        }
        else
        {
            U16(v);
            U16(v >> 16);
        }
    }
    // Ignores the sink's byte order, for the format words and the directory.
    void LE32(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
        U8(v >> 16);
        U8(v >> 24);
    }
    std::vector<uint8_t> bytes;

private:
    bool mBig;
};

inline std::vector<uint8_t> BuildPCF(const PCFSpec& spec)
{
    // Bits 0 and 1 hold the padding, bit 2 the byte order, bit 3 the bit order and bits 4 and 5
    // the scan unit. Big-endian, high bit first, padIndex 2 and unitIndex 1 give 4 + 8 + 2 + 16 =
    // 30.
    const uint32_t base = (spec.bigEndian ? 4u : 0u) | (spec.msbBitFirst ? 8u : 0u) | spec.padIndex |
                          (spec.unitIndex << 4);
    std::vector<std::pair<uint32_t, ByteSink>> tables;
    // The reference returned points into the vector and may dangle after the next call, so each
    // block finishes its table before another begins.
    auto begin = [&](uint32_t type, uint32_t format) -> ByteSink& {
        tables.emplace_back(type, ByteSink(spec.bigEndian));
        tables.back().second.LE32(format);
        return tables.back().second;
    };
    // Properties.
    {
        // Just the two order bits are kept; padding and scan unit matter to the bitmaps alone.
        ByteSink& t = begin(1, base & 0xC);
        std::string pool;
        uint32_t n = static_cast<uint32_t>(spec.stringProperties.size() + spec.intProperties.size());
        t.U32(n);
        bool first = true;
        uint32_t firstValue = 0;
        for (const auto& [name, text] : spec.stringProperties)
        {
            uint32_t nameOffset = static_cast<uint32_t>(pool.size());
            pool += name + '\0';
            uint32_t valueOffset = static_cast<uint32_t>(pool.size());
            // With the default strings the first value lies at offset 17, after "CHARSET_REGISTRY"
            // and its terminator. When values are shared, later records point there too and their
            // own texts are not stored.
            if (first || !spec.sharedStringValues)
                pool += text + '\0';
            else
                valueOffset = firstValue;
            if (first)
                firstValue = valueOffset;
            // The override changes the written offset only; the name still goes into the pool, so
            // the other offsets stay right.
            t.U32(first && spec.propertyNameOffsetOverride != 0xFFFFFFFF ? spec.propertyNameOffsetOverride
                                                                           : nameOffset);
            first = false;
            t.U8(1);
            t.U32(valueOffset);
        }
        for (const auto& [name, value] : spec.intProperties)
        {
            uint32_t nameOffset = static_cast<uint32_t>(pool.size());
            pool += name + '\0';
            t.U32(nameOffset);
            t.U8(0);
            t.U32(static_cast<uint32_t>(value));
        }
        // A record takes 4 + 1 + 4 = 9 bytes, so n records are n & 3 bytes past a multiple of
        // four. The three default ones take 27 bytes and get one byte of padding.
        if (n & 3)
            for (uint32_t i = 0; i < 4 - (n & 3); ++i)
                t.U8(0);
        t.U32(static_cast<uint32_t>(pool.size()));
        for (char c : pool)
            t.U8(static_cast<uint8_t>(c));
    }
    // Accelerators.
    {
        // The bounds and the overlap stay zero whatever the glyphs are, so the per-glyph metrics
        // are the ones that describe them.
        ByteSink& t = begin(spec.bdfAccelerators ? 256 : 2, base & 0xC);
        for (int i = 0; i < 8; ++i)
            t.U8(0);
        t.U32(static_cast<uint32_t>(spec.fontAscent));
        t.U32(static_cast<uint32_t>(spec.fontDescent));
        t.U32(0); // max overlap
        for (int i = 0; i < 12; ++i)
            t.U16(0); // min and max bounds
    }
    // Metrics.
    {
        ByteSink& t = begin(4, (base & 0xC) | (spec.compressedMetrics ? 0x100u : 0u));
        if (spec.compressedMetrics)
            t.U16(static_cast<uint32_t>(spec.glyphs.size()));
        else
            t.U32(static_cast<uint32_t>(spec.glyphs.size()));
        for (const PCFGlyphSpec& g : spec.glyphs)
        {
            if (spec.compressedMetrics)
            {
                // Each value is stored with 0x80 added, so 10 becomes 0x8A and -1 becomes 0x7F.
                // Values outside -128 to 127 don't fit the byte and wrap.
                for (int16_t v : {g.lsb, g.rsb, g.width, g.ascent, g.descent})
                    t.U8(static_cast<uint32_t>(v + 0x80));
            }
            else
            {
                // The sixth field, the attributes, is zero.
                for (int16_t v : {g.lsb, g.rsb, g.width, g.ascent, g.descent, int16_t(0)})
                    t.U16(static_cast<uint16_t>(v));
            }
        }
    }
    // Bitmaps.
    {
        ByteSink& t = begin(8, base);
        const uint32_t pad = 1u << spec.padIndex;
        const uint32_t unit = 1u << spec.unitIndex;
        std::vector<uint8_t> data;
        std::vector<uint32_t> offsets;
        for (const PCFGlyphSpec& g : spec.glyphs)
        {
            // The offset is noted before empty glyphs are skipped, so each glyph has an entry and
            // the offsets stay in step with the metrics.
            offsets.push_back(static_cast<uint32_t>(data.size()));
            int w = g.rsb - g.lsb;
            int h = g.ascent + g.descent;
            if (w < 1 || h < 1)
                continue;
            // The row is rounded up to whole bytes and then to the padding: 9 pixels need 2 bytes,
            // or 4 when rows are padded to 4.
            uint32_t rowBytes = ((static_cast<uint32_t>(w) + 7) / 8 + pad - 1) / pad * pad;
            std::vector<uint8_t> bits(rowBytes * static_cast<uint32_t>(h), 0);
            for (int y = 0; y < h && y < static_cast<int>(g.rows.size()); ++y)
                for (int x = 0; x < w && x < static_cast<int>(g.rows[static_cast<size_t>(y)].size()); ++x)
                    if (g.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#')
                        bits[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)] |=
                            static_cast<uint8_t>(spec.msbBitFirst ? (0x80 >> (x % 8)) : (1 << (x % 8)));
            // The bits were set in the byte order that goes with their bit order. Where the two
            // orders differ, the bytes of each scan unit are reversed: with a unit of 2, 80 40
            // becomes 40 80.
            if (spec.msbBitFirst != spec.bigEndian && unit > 1)
                for (size_t i = 0; i + unit <= bits.size(); i += unit)
                    for (size_t a = i, b = i + unit - 1; a < b; ++a, --b)
                        std::swap(bits[a], bits[b]);
            data.insert(data.end(), bits.begin(), bits.end());
        }
        t.U32(static_cast<uint32_t>(spec.glyphs.size()));
        for (uint32_t o : offsets)
            t.U32(o);
        // There is one size for each possible padding, 1, 2, 4 and 8 bytes; the one in use is
        // filled in and the others stay zero.
        for (int i = 0; i < 4; ++i)
            t.U32(i == static_cast<int>(spec.padIndex) ? static_cast<uint32_t>(data.size()) : 0);
        for (uint8_t b : data)
            t.U8(b);
    }
    // Encodings.
    {
        ByteSink& t = begin(32, base & 0xC);
        t.U16(spec.min2);
        t.U16(spec.max2);
        t.U16(spec.min1);
        t.U16(spec.max1);
        t.U16(spec.defaultChar);
        for (uint16_t v : spec.encoding)
            t.U16(v);
    }
    // Glyph names.
    if (spec.withGlyphNames)
    {
        ByteSink& t = begin(128, base & 0xC);
        std::string pool;
        t.U32(static_cast<uint32_t>(spec.glyphs.size()));
        bool first = true;
        for (const PCFGlyphSpec& g : spec.glyphs)
        {
            uint32_t offset = static_cast<uint32_t>(pool.size());
            t.U32(first && spec.glyphNameOffsetOverride != 0xFFFFFFFF ? spec.glyphNameOffsetOverride : offset);
            first = false;
            pool += g.name + '\0';
        }
        t.U32(static_cast<uint32_t>(pool.size()));
        for (char c : pool)
            t.U8(static_cast<uint8_t>(c));
    }
    ByteSink file(false);
    file.LE32(0x70636601);
    file.LE32(static_cast<uint32_t>(tables.size()));
    // The first table follows the 8-byte header and 16 bytes of directory per table: 104 for the
    // six default tables, 88 without glyph names.
    uint32_t offset = 8 + 16 * static_cast<uint32_t>(tables.size());
    for (auto& [type, sink] : tables)
    {
        // Padding comes before the size is written, so the directory counts it and the next table
        // starts on a multiple of four.
        while (sink.bytes.size() % 4)
            sink.bytes.push_back(0);
        file.LE32(type);
        // The directory repeats the table's format word, read back from its first four bytes in
        // the order LE32 wrote them.
        file.LE32(sink.bytes[0] | (sink.bytes[1] << 8) | (sink.bytes[2] << 16) |
                  (static_cast<uint32_t>(sink.bytes[3]) << 24));
        file.LE32(static_cast<uint32_t>(sink.bytes.size()));
        file.LE32(offset);
        offset += static_cast<uint32_t>(sink.bytes.size());
    }
    // The tables must follow in directory order, since the offsets were added up in that order.
    for (auto& [type, sink] : tables)
        file.bytes.insert(file.bytes.end(), sink.bytes.begin(), sink.bytes.end());
    return file.bytes;
}

} // namespace pcftest
