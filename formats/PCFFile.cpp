#include "formats/PCFFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

struct PCFError
{
    const char* text;
};

[[noreturn]] void Fail(const char* text)
{
    throw PCFError{text};
}

uint32_t LE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct TocEntry
{
    uint32_t type, format, size, offset;
};

// A cursor over one table: [begin, end) of the file, integers in the
// table's byte order (the format word is always little-endian).
class TableReader
{
public:
    TableReader(const uint8_t* data, size_t begin, size_t end) : mData(data), mPos(begin), mEnd(end) {}

    size_t Remaining() const { return mEnd - mPos; }
    size_t Position() const { return mPos; }
    void Need(size_t n) const
    {
        if (n > Remaining())
            Fail("table shorter than its contents");
    }
    void Skip(size_t n)
    {
        Need(n);
        mPos += n;
    }
    uint8_t U8()
    {
        Need(1);
        return mData[mPos++];
    }
    uint16_t U16()
    {
        Need(2);
        const uint8_t* p = mData + mPos;
        mPos += 2;
        return mBigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
    }
    uint32_t U32()
    {
        Need(4);
        const uint8_t* p = mData + mPos;
        mPos += 4;
        if (mBigEndian)
            return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                   (static_cast<uint32_t>(p[2]) << 8) | p[3];
        return LE32(p);
    }
    uint32_t Format()
    {
        Need(4);
        uint32_t f = LE32(mData + mPos);
        mPos += 4;
        mBigEndian = (f & 4) != 0;
        return f;
    }
    const uint8_t* Bytes(size_t n)
    {
        Need(n);
        const uint8_t* p = mData + mPos;
        mPos += n;
        return p;
    }

private:
    const uint8_t* mData;
    size_t mPos;
    size_t mEnd;
    bool mBigEndian = false;
};

class Parser
{
public:
    Parser(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    // Over a file the font may keep: its bitmap data is put in order where it is.
    explicit Parser(std::vector<uint8_t>& file) : mData(file.data()), mSize(file.size()), mFile(&file) {}

    void ReadToc()
    {
        if (mSize < 8)
            Fail("file too short");
        if (LE32(mData) != kPcfMagic)
            Fail("not a PCF file");
        uint32_t count = LE32(mData + 4);
        if (count > (mSize - 8) / 16)
            Fail("table count exceeds the file");
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* p = mData + 8 + 16 * static_cast<size_t>(i);
            TocEntry e{LE32(p), LE32(p + 4), LE32(p + 8), LE32(p + 12)};
            mToc.push_back(e);
        }
    }

    // The first table of the type, bounded by its entry and by the file.
    bool FindTable(uint32_t type, TableReader& reader) const
    {
        for (const TocEntry& e : mToc)
        {
            if (e.type != type)
                continue;
            if (e.offset > mSize)
                Fail("table offset beyond the end of the file");
            size_t end = static_cast<size_t>(e.offset) + std::min<size_t>(e.size, mSize - e.offset);
            reader = TableReader(mData, e.offset, end);
            return true;
        }
        return false;
    }

    TableReader Require(uint32_t type, const char* missing) const
    {
        TableReader r(mData, 0, 0);
        if (!FindTable(type, r))
            Fail(missing);
        return r;
    }

    // A zero-terminated text at an offset of a pool; empty when the offset
    // lies outside it. A text running to the pool's end stops there.
    static std::string PoolString(const uint8_t* pool, uint32_t poolSize, uint32_t offset)
    {
        if (offset >= poolSize)
            return std::string();
        const uint8_t* start = pool + offset;
        const void* nul = std::memchr(start, 0, poolSize - offset);
        size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : poolSize - offset;
        return std::string(reinterpret_cast<const char*>(start), length);
    }

    // The same over a pool kept by the font, without copying the text.
    static std::string_view PoolText(const std::vector<char>& pool, uint32_t offset)
    {
        if (offset >= pool.size())
            return std::string_view();
        return std::string_view(pool.data() + offset); // the pool ends with a zero byte
    }

    void ReadMetrics(SPCFFont& font)
    {
        TableReader r = Require(kPcfMetrics, "no metrics table");
        uint32_t format = r.Format();
        if (format >= 512)
            Fail("unknown metrics format");
        uint32_t count;
        size_t itemSize;
        if (format & 0x100)
        {
            count = r.U16();
            itemSize = 5;
        }
        else
        {
            count = r.U32();
            itemSize = 12;
        }
        if (count > r.Remaining() / itemSize)
            Fail("metric count exceeds the table");
        font.metrics.resize(count);
        for (SPCFMetric& m : font.metrics)
        {
            if (format & 0x100)
            {
                m.leftSideBearing = static_cast<int16_t>(r.U8() - 0x80);
                m.rightSideBearing = static_cast<int16_t>(r.U8() - 0x80);
                m.characterWidth = static_cast<int16_t>(r.U8() - 0x80);
                m.ascent = static_cast<int16_t>(r.U8() - 0x80);
                m.descent = static_cast<int16_t>(r.U8() - 0x80);
                m.attributes = 0;
            }
            else
            {
                m.leftSideBearing = static_cast<int16_t>(r.U16());
                m.rightSideBearing = static_cast<int16_t>(r.U16());
                m.characterWidth = static_cast<int16_t>(r.U16());
                m.ascent = static_cast<int16_t>(r.U16());
                m.descent = static_cast<int16_t>(r.U16());
                m.attributes = static_cast<int16_t>(r.U16());
            }
            m.code = -1;
        }
    }

    void ReadProperties(SPCFFont& font)
    {
        TableReader r = Require(kPcfProperties, "no properties table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown properties format");
        uint32_t count = r.U32();
        if (count > r.Remaining() / 9)
            Fail("property count exceeds the table");
        font.properties.resize(count);
        for (SPCFProperty& p : font.properties)
        {
            p.nameOffset = r.U32();
            p.isString = r.U8() != 0;
            p.value = static_cast<int32_t>(r.U32());
        }
        if (count & 3)
            r.Skip(4 - (count & 3));
        uint32_t poolSize = r.U32();
        if (poolSize > r.Remaining())
            Fail("string pool exceeds the table");
        const uint8_t* pool = r.Bytes(poolSize);
        for (SPCFProperty& p : font.properties)
        {
            p.name = PoolString(pool, poolSize, p.nameOffset);
            if (p.isString)
            {
                p.text = PoolString(pool, poolSize, static_cast<uint32_t>(p.value));
                p.value = 0;
            }
        }
    }

    void ReadEncodings(SPCFFont& font)
    {
        TableReader r = Require(kPcfEncodings, "no encodings table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown encodings format");
        uint16_t min2 = r.U16();
        uint16_t max2 = r.U16();
        uint16_t min1 = r.U16();
        uint16_t max1 = r.U16();
        font.defaultChar = r.U16();
        if (max2 < min2 || max1 < min1 || max2 > 255 || max1 > 255)
            Fail("invalid encoding ranges");
        uint32_t columns = static_cast<uint32_t>(max2 - min2) + 1;
        uint32_t rows = static_cast<uint32_t>(max1 - min1) + 1;
        uint32_t count = columns * rows;
        if (count > r.Remaining() / 2)
            Fail("encoding table shorter than its ranges");
        for (uint32_t j = 0; j < count; ++j)
        {
            uint16_t index = r.U16();
            // Indexes that name no metric are ignored.
            if (index == 0xFFFF || index >= font.metrics.size())
                continue;
            font.metrics[index].code =
                static_cast<int32_t>((j / columns + min1) * 256 + j % columns + min2);
        }
    }

    void ReadAccelerators(SPCFFont& font)
    {
        TableReader r(mData, 0, 0);
        if (!FindTable(kPcfBDFAccelerators, r) && !FindTable(kPcfAccelerators, r))
            Fail("no accelerators table");
        uint32_t format = r.Format();
        if (format >= 512)
            Fail("unknown accelerators format");
        r.U8(); // no overlap
        r.U8(); // constant metrics
        r.U8(); // terminal font
        font.constantWidth = r.U8() != 0;
        r.Skip(4); // ink inside, ink metrics, draw direction, padding
        font.fontAscent = static_cast<int32_t>(r.U32());
        font.fontDescent = static_cast<int32_t>(r.U32());
    }

    void ReadBitmaps(SPCFFont& font)
    {
        TableReader r = Require(kPcfBitmaps, "no bitmaps table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown bitmaps format");
        uint32_t count = r.U32();
        if (count != font.metrics.size())
            Fail("bitmap count differs from the metric count");
        if (count > r.Remaining() / 4)
            Fail("bitmap count exceeds the table");
        std::vector<uint32_t> offsets(count);
        for (uint32_t& o : offsets)
            o = r.U32();
        uint32_t sizes[4];
        for (uint32_t& s : sizes)
            s = r.U32();
        const uint32_t pad = 1u << (format & 3);
        const uint32_t unit = 1u << ((format >> 4) & 3);
        const bool msbBitFirst = (format & 8) != 0;
        const bool msbByteFirst = (format & 4) != 0;
        // The bitmap data: what the table holds after its header, at most the
        // size declared for its padding.
        size_t dataSize = std::min<size_t>(r.Remaining(), sizes[format & 3]);
        const uint8_t* data = r.Bytes(dataSize);
        // Bring the whole block to bytes with the leftmost pixel in the most
        // significant bit, units counted from the block start as X does.
        std::span<uint8_t> block;
        if (mFile)
        {
            const size_t at = static_cast<size_t>(data - mData);
            font.bitmapBlock = std::move(*mFile); // the buffer, and mData, stay where they are
            mFile = nullptr;
            block = std::span<uint8_t>(font.bitmapBlock.data() + at, dataSize);
        }
        else
        {
            font.bitmapBlock.assign(data, data + dataSize);
            block = std::span<uint8_t>(font.bitmapBlock);
        }
        if (!msbBitFirst)
        {
            static const auto kReversed = [] {
                std::array<uint8_t, 256> t{};
                for (int b = 0; b < 256; ++b)
                    for (int k = 0; k < 8; ++k)
                        if (b & (1 << k))
                            t[static_cast<size_t>(b)] = static_cast<uint8_t>(t[static_cast<size_t>(b)] | (0x80u >> k));
                return t;
            }();
            for (uint8_t& b : block)
                b = kReversed[b];
        }
        if (msbBitFirst != msbByteFirst && (unit == 2 || unit == 4))
            for (size_t i = 0; i + unit <= block.size(); i += unit)
                std::reverse(block.begin() + static_cast<std::ptrdiff_t>(i),
                             block.begin() + static_cast<std::ptrdiff_t>(i + unit));

        font.images.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const SPCFMetric& m = font.metrics[i];
            SPCFGlyphImage& img = font.images[i];
            img.width = static_cast<int32_t>(m.rightSideBearing) - m.leftSideBearing;
            img.height = static_cast<int32_t>(m.ascent) + m.descent;
            if (img.width < 1 || img.height < 1)
                continue; // an empty glyph (also for a negative extent)
            uint32_t rowBytes = ((static_cast<uint32_t>(img.width) + 7) / 8 + pad - 1) / pad * pad;
            uint64_t length = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(img.height);
            if (offsets[i] > block.size() || length > block.size() - offsets[i])
                Fail("glyph bitmap outside the bitmap data");
            img.rowBytes = rowBytes;
            img.rows = std::span<const uint8_t>(block.data() + offsets[i], static_cast<size_t>(length));
        }
    }

    void ReadGlyphNames(SPCFFont& font)
    {
        TableReader r = Require(kPcfGlyphNames, "no glyph names table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown glyph names format");
        uint32_t count = r.U32();
        if (count != font.metrics.size())
            Fail("glyph name count differs from the metric count");
        if (count > r.Remaining() / 4)
            Fail("glyph name count exceeds the table");
        std::vector<uint32_t> offsets(count);
        for (uint32_t& o : offsets)
            o = r.U32();
        uint32_t poolSize = r.U32();
        if (poolSize > r.Remaining())
            Fail("glyph name pool exceeds the table");
        const uint8_t* pool = r.Bytes(poolSize);
        // A zero byte after the pool ends a name that runs to its end.
        font.namePool.assign(pool, pool + poolSize);
        font.namePool.push_back('\0');
        font.names.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            font.names[i] = PoolText(font.namePool, offsets[i]);
    }

private:
    const uint8_t* mData;
    size_t mSize;
    std::vector<uint8_t>* mFile = nullptr;
    std::vector<TocEntry> mToc;
};

} // namespace

const SPCFProperty* SPCFFont::FindProperty(const char* name) const
{
    for (const SPCFProperty& p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

bool IsPCFData(const uint8_t* data, size_t size)
{
    return size >= 4 && LE32(data) == kPcfMagic;
}

namespace
{
bool ParseWith(Parser& parser, SPCFFont& font, std::string& error)
{
    try
    {
        parser.ReadToc();
        parser.ReadMetrics(font);
        parser.ReadProperties(font);
        parser.ReadEncodings(font);
        parser.ReadAccelerators(font);
        parser.ReadBitmaps(font);
        parser.ReadGlyphNames(font);
    }
    catch (const PCFError& e)
    {
        font = SPCFFont();
        error = e.text;
        return false;
    }
    return true;
}
} // namespace

bool ParsePCF(const uint8_t* data, size_t size, SPCFFont& font, std::string& error)
{
    font = SPCFFont();
    Parser parser(data, size);
    return ParseWith(parser, font, error);
}

bool ParsePCF(std::vector<uint8_t>&& file, SPCFFont& font, std::string& error)
{
    font = SPCFFont();
    Parser parser(file);
    return ParseWith(parser, font, error);
}
