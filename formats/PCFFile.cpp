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
    bool BigEndian() const { return mBigEndian; }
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

} // namespace

// Reads the tables into CPCFTables, in the order of the checks X makes.
class CPCFParser
{
public:
    CPCFParser(const uint8_t* data, size_t size, CPCFTables& out) : mData(data), mSize(size), mOut(out) {}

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
    static std::string_view PoolText(std::span<const uint8_t> pool, uint32_t offset)
    {
        if (offset >= pool.size())
            return std::string_view();
        const uint8_t* start = pool.data() + offset;
        const void* nul = std::memchr(start, 0, pool.size() - offset);
        size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : pool.size() - offset;
        return std::string_view(reinterpret_cast<const char*>(start), length);
    }

    void ReadMetrics()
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
        mOut.mCompressedMetrics = (format & 0x100) != 0;
        mOut.mMetrics = {r.Bytes(count * itemSize), r.BigEndian()};
        mOut.mCodes.assign(count, -1);
    }

    void ReadProperties()
    {
        TableReader r = Require(kPcfProperties, "no properties table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown properties format");
        uint32_t count = r.U32();
        if (count > r.Remaining() / 9)
            Fail("property count exceeds the table");
        std::vector<SPCFProperty>& properties = mOut.properties;
        properties.resize(count);
        for (SPCFProperty& p : properties)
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
        const std::span<const uint8_t> pool(r.Bytes(poolSize), poolSize);
        for (SPCFProperty& p : properties)
        {
            p.name = PoolText(pool, p.nameOffset);
            if (p.isString)
            {
                p.text = PoolText(pool, static_cast<uint32_t>(p.value));
                p.value = 0;
            }
        }
    }

    void ReadEncodings()
    {
        TableReader r = Require(kPcfEncodings, "no encodings table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown encodings format");
        uint16_t min2 = r.U16();
        uint16_t max2 = r.U16();
        uint16_t min1 = r.U16();
        uint16_t max1 = r.U16();
        mOut.defaultChar = r.U16();
        if (max2 < min2 || max1 < min1 || max2 > 255 || max1 > 255)
            Fail("invalid encoding ranges");
        uint32_t columns = static_cast<uint32_t>(max2 - min2) + 1;
        uint32_t rows = static_cast<uint32_t>(max1 - min1) + 1;
        uint32_t count = columns * rows;
        if (count > r.Remaining() / 2)
            Fail("encoding table shorter than its ranges");
        std::vector<int32_t>& codes = mOut.mCodes;
        for (uint32_t j = 0; j < count; ++j)
        {
            uint16_t index = r.U16();
            // Indexes that name no metric are ignored; of several codes of
            // one glyph, the last holds.
            if (index == 0xFFFF || index >= codes.size())
                continue;
            codes[index] = static_cast<int32_t>((j / columns + min1) * 256 + j % columns + min2);
        }
    }

    void ReadAccelerators()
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
        mOut.constantWidth = r.U8() != 0;
        r.Skip(4); // ink inside, ink metrics, draw direction, padding
        mOut.fontAscent = static_cast<int32_t>(r.U32());
        mOut.fontDescent = static_cast<int32_t>(r.U32());
    }

    void ReadBitmaps()
    {
        TableReader r = Require(kPcfBitmaps, "no bitmaps table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown bitmaps format");
        uint32_t count = r.U32();
        if (count != mOut.mCodes.size())
            Fail("bitmap count differs from the metric count");
        if (count > r.Remaining() / 4)
            Fail("bitmap count exceeds the table");
        mOut.mBitmapOffsets = {r.Bytes(static_cast<size_t>(count) * 4), r.BigEndian()};
        uint32_t sizes[4];
        for (uint32_t& s : sizes)
            s = r.U32();
        mOut.mPad = 1u << (format & 3);
        const uint32_t unit = 1u << ((format >> 4) & 3);
        const bool msbBitFirst = (format & 8) != 0;
        const bool msbByteFirst = (format & 4) != 0;
        // The bitmap data: what the table holds after its header, at most the
        // size declared for its padding.
        const size_t dataSize = std::min<size_t>(r.Remaining(), sizes[format & 3]);
        const uint8_t* data = r.Bytes(dataSize);
        mOut.mBitmapData = std::span<const uint8_t>(data, dataSize);
        const bool swapUnits = msbBitFirst != msbByteFirst && (unit == 2 || unit == 4);
        if (!msbBitFirst || swapUnits)
            mOut.mBitmapData = Ordered(data, dataSize, msbBitFirst, swapUnits ? unit : 1);
        const std::span<const uint8_t> block = mOut.mBitmapData;

        // Every image must lie in the data.
        for (uint32_t i = 0; i < count; ++i)
        {
            const SPCFMetric m = mOut.GetMetric(i);
            const int32_t width = static_cast<int32_t>(m.rightSideBearing) - m.leftSideBearing;
            const int32_t height = static_cast<int32_t>(m.ascent) + m.descent;
            if (width < 1 || height < 1)
                continue; // an empty glyph (also for a negative extent)
            const uint32_t pad = mOut.mPad;
            const uint32_t rowBytes = ((static_cast<uint32_t>(width) + 7) / 8 + pad - 1) / pad * pad;
            const uint64_t length = static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(height);
            if (m.bitmapOffset > block.size() || length > block.size() - m.bitmapOffset)
                Fail("glyph bitmap outside the bitmap data");
        }
    }

    // A copy of the bitmap data in bytes with the leftmost pixel in the most
    // significant bit, units counted from the block start as X does.
    std::span<const uint8_t> Ordered(const uint8_t* data, size_t size, bool msbBitFirst, uint32_t swapUnit)
    {
        mOut.mOrderedBits.reset(new uint8_t[size ? size : 1]);
        uint8_t* block = mOut.mOrderedBits.get();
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
            for (size_t i = 0; i < size; ++i)
                block[i] = kReversed[data[i]];
        }
        else if (size)
            std::memcpy(block, data, size);
        if (swapUnit > 1)
            for (size_t i = 0; i + swapUnit <= size; i += swapUnit)
                std::reverse(block + i, block + i + swapUnit);
        return std::span<const uint8_t>(block, size);
    }

    void ReadGlyphNames()
    {
        TableReader r = Require(kPcfGlyphNames, "no glyph names table");
        uint32_t format = r.Format();
        if (format >= 256)
            Fail("unknown glyph names format");
        uint32_t count = r.U32();
        if (count != mOut.mCodes.size())
            Fail("glyph name count differs from the metric count");
        if (count > r.Remaining() / 4)
            Fail("glyph name count exceeds the table");
        mOut.mNameOffsets = {r.Bytes(static_cast<size_t>(count) * 4), r.BigEndian()};
        uint32_t poolSize = r.U32();
        if (poolSize > r.Remaining())
            Fail("glyph name pool exceeds the table");
        mOut.mNamePool = std::span<const uint8_t>(r.Bytes(poolSize), poolSize);
    }

private:
    const uint8_t* mData;
    size_t mSize;
    CPCFTables& mOut;
    std::vector<TocEntry> mToc;
};

uint32_t CPCFTables::SArray::Word(size_t i) const
{
    const uint8_t* p = at + 4 * i;
    if (bigEndian)
        return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
    return LE32(p);
}

SPCFMetric CPCFTables::GetMetric(size_t i) const
{
    SPCFMetric m;
    if (mCompressedMetrics)
    {
        const uint8_t* p = mMetrics.at + 5 * i;
        m.leftSideBearing = static_cast<int16_t>(p[0] - 0x80);
        m.rightSideBearing = static_cast<int16_t>(p[1] - 0x80);
        m.characterWidth = static_cast<int16_t>(p[2] - 0x80);
        m.ascent = static_cast<int16_t>(p[3] - 0x80);
        m.descent = static_cast<int16_t>(p[4] - 0x80);
    }
    else
    {
        const uint8_t* p = mMetrics.at + 12 * i;
        int16_t v[6];
        for (size_t k = 0; k < 6; ++k, p += 2)
            v[k] = static_cast<int16_t>(mMetrics.bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
        m.leftSideBearing = v[0];
        m.rightSideBearing = v[1];
        m.characterWidth = v[2];
        m.ascent = v[3];
        m.descent = v[4];
        m.attributes = v[5];
    }
    // The offsets come with the bitmaps, after the metrics have been counted.
    m.bitmapOffset = mBitmapOffsets.at ? mBitmapOffsets.Word(i) : 0;
    m.code = mCodes[i];
    return m;
}

SPCFGlyphImage CPCFTables::GetImage(const SPCFMetric& m) const
{
    SPCFGlyphImage img;
    img.width = static_cast<int32_t>(m.rightSideBearing) - m.leftSideBearing;
    img.height = static_cast<int32_t>(m.ascent) + m.descent;
    if (img.width < 1 || img.height < 1)
        return img; // an empty glyph (also for a negative extent)
    img.rowBytes = ((static_cast<uint32_t>(img.width) + 7) / 8 + mPad - 1) / mPad * mPad;
    // Parse found every image inside the data.
    img.rows = mBitmapData.subspan(m.bitmapOffset, static_cast<size_t>(img.rowBytes) * static_cast<uint32_t>(img.height));
    return img;
}

SPCFGlyphImage CPCFTables::GetImage(size_t i) const
{
    return GetImage(GetMetric(i));
}

std::string_view CPCFTables::GetName(size_t i) const
{
    return CPCFParser::PoolText(mNamePool, mNameOffsets.Word(i));
}

bool CPCFTables::Parse(const uint8_t* data, size_t size, std::string& error)
{
    *this = CPCFTables();
    try
    {
        CPCFParser parser(data, size, *this);
        parser.ReadToc();
        parser.ReadMetrics();
        parser.ReadProperties();
        parser.ReadEncodings();
        parser.ReadAccelerators();
        parser.ReadBitmaps();
        parser.ReadGlyphNames();
    }
    catch (const PCFError& e)
    {
        *this = CPCFTables();
        error = e.text;
        return false;
    }
    return true;
}

const SPCFProperty* CPCFTables::FindProperty(const char* name) const
{
    for (const SPCFProperty& p : properties)
        if (p.name == name)
            return &p;
    return nullptr;
}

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

bool ParsePCF(const uint8_t* data, size_t size, SPCFFont& font, std::string& error)
{
    font = SPCFFont();
    font.file.assign(data, data + size);
    CPCFTables tables;
    if (!tables.Parse(font.file.data(), font.file.size(), error))
    {
        font = SPCFFont();
        return false;
    }
    const size_t count = tables.GetGlyphCount();
    font.metrics.reserve(count);
    font.images.reserve(count);
    font.names.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        font.metrics.push_back(tables.GetMetric(i));
        font.images.push_back(tables.GetImage(i));
        font.names.push_back(tables.GetName(i));
    }
    font.properties = std::move(tables.properties);
    font.orderedBits = std::move(tables.mOrderedBits); // the images may point into it
    font.defaultChar = tables.defaultChar;
    font.constantWidth = tables.constantWidth;
    font.fontAscent = tables.fontAscent;
    font.fontDescent = tables.fontDescent;
    return true;
}
