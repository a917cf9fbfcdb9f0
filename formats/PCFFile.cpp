#include "formats/PCFFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{

struct PCFError
{
    const char* text;
    bool tooLarge = false;
};

[[noreturn]] void Fail(const char* text)
{
    throw PCFError{text};
}

[[noreturn]] void FailTooLarge(const char* text)
{
    throw PCFError{text, true};
}

// The most table-of-contents entries read: a font has one table of each of
// nine types.
constexpr uint32_t kMaxTables = 1024;
// What a property record becomes in memory beside its texts: its record
// here and its line in the font's property list.
constexpr uint64_t kPropertyCost = sizeof(SPCFProperty) + 160;
// The longest glyph name taken; a longer one is cut (names of X fonts are
// a few characters).
constexpr size_t kMaxGlyphName = 1024;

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

// Reads the tables into CPCFTables, in the order of the checks X makes. Of
// each table only the bytes its counts declare are asked of the source.
class CPCFParser
{
public:
    CPCFParser(CPCFSource& source, CPCFTables& out) : mSource(source), mSize(source.Size()), mOut(out) {}

    void ReadToc()
    {
        if (mSize < 8)
            Fail("file too short");
        const uint8_t* head = Get(0, 8);
        if (LE32(head) != kPcfMagic)
            Fail("not a PCF file");
        uint32_t count = LE32(head + 4);
        if (count > (mSize - 8) / 16 || count > kMaxTables)
            Fail("table count exceeds the file");
        const uint8_t* entries = Get(8, 16 * static_cast<size_t>(count));
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* p = entries + 16 * static_cast<size_t>(i);
            TocEntry e{LE32(p), LE32(p + 4), LE32(p + 8), LE32(p + 12)};
            mToc.push_back(e);
        }
    }

    // A table: where it starts and how many of its bytes the file holds.
    struct STable
    {
        uint64_t offset = 0;
        uint64_t available = 0;
    };

    // The first table of the type, bounded by its entry and by the file.
    bool FindTable(uint32_t type, STable& table) const
    {
        for (const TocEntry& e : mToc)
        {
            if (e.type != type)
                continue;
            if (e.offset > mSize)
                Fail("table offset beyond the end of the file");
            table = {e.offset, std::min<uint64_t>(e.size, mSize - e.offset)};
            return true;
        }
        return false;
    }

    STable Require(uint32_t type, const char* missing) const
    {
        STable t;
        if (!FindTable(type, t))
            Fail(missing);
        return t;
    }

    // n bytes at a position of a table; a table too short for them is damaged.
    const uint8_t* Peek(const STable& table, uint64_t at, uint64_t n)
    {
        if (at > table.available || n > table.available - at)
            Fail("table shorter than its contents");
        return Get(table.offset + at, static_cast<size_t>(n));
    }

    // A reader over the first `needed` bytes of a table (fewer when the
    // table is shorter: reading past them then fails).
    TableReader Load(const STable& table, uint64_t needed)
    {
        const uint64_t n = std::min(needed, table.available);
        return TableReader(Get(table.offset, static_cast<size_t>(n)), 0, static_cast<size_t>(n));
    }

    // The format word at a table's start, and the byte order it gives.
    static bool BigEndian(uint32_t format) { return (format & 4) != 0; }
    static uint32_t U32At(const uint8_t* p, bool bigEndian)
    {
        return bigEndian ? (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                               (static_cast<uint32_t>(p[2]) << 8) | p[3]
                         : LE32(p);
    }
    static uint16_t U16At(const uint8_t* p, bool bigEndian)
    {
        return bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>((p[1] << 8) | p[0]);
    }

    // A zero-terminated text at an offset of a pool; empty when the offset
    // lies outside it. A text running to the pool's end stops there.
    // Texts longer than `most` are cut there.
    static std::string_view PoolText(std::span<const uint8_t> pool, uint32_t offset, size_t most = SIZE_MAX)
    {
        if (offset >= pool.size())
            return std::string_view();
        const uint8_t* start = pool.data() + offset;
        const size_t room = std::min(pool.size() - offset, most);
        const void* nul = std::memchr(start, 0, room);
        size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : room;
        return std::string_view(reinterpret_cast<const char*>(start), length);
    }

    void ReadMetrics()
    {
        const STable table = Require(kPcfMetrics, "no metrics table");
        const uint32_t format = LE32(Peek(table, 0, 4));
        if (format >= 512)
            Fail("unknown metrics format");
        const bool compressed = (format & 0x100) != 0;
        const uint64_t count = compressed ? U16At(Peek(table, 4, 2), BigEndian(format))
                                          : U32At(Peek(table, 4, 4), BigEndian(format));
        const size_t itemSize = compressed ? 5 : 12;
        const uint64_t head = compressed ? 6 : 8;
        if (count > (table.available - head) / itemSize)
            Fail("metric count exceeds the table");
        if (count > kMaxPCFGlyphs)
            FailTooLarge("the font has more than 65536 glyphs");
        TableReader r = Load(table, head + count * itemSize);
        r.Format();
        r.Skip(head - 4);
        mOut.mCompressedMetrics = compressed;
        mOut.mMetrics = {r.Bytes(count * itemSize), r.BigEndian()};
        mOut.mCodes.assign(count, -1);
    }

    void ReadProperties()
    {
        const STable table = Require(kPcfProperties, "no properties table");
        const uint32_t format = LE32(Peek(table, 0, 4));
        if (format >= 256)
            Fail("unknown properties format");
        const uint64_t count = U32At(Peek(table, 4, 4), BigEndian(format));
        if (count > (table.available - 8) / 9)
            Fail("property count exceeds the table");
        const uint64_t records = 8 + 9 * count + ((count & 3) ? 4 - (count & 3) : 0);
        const uint64_t poolSize = U32At(Peek(table, records, 4), BigEndian(format));
        // Each record becomes a property and a property line: what they
        // take is counted before they are made, and the texts copied out of
        // the pool as they are copied (records may share a long text).
        ChargeMemory(count * kPropertyCost);
        TableReader r = Load(table, records + 4 + poolSize);
        r.Format();
        r.U32();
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
        r.U32();
        if (poolSize > r.Remaining())
            Fail("string pool exceeds the table");
        const std::span<const uint8_t> pool(r.Bytes(poolSize), poolSize);
        for (SPCFProperty& p : properties)
        {
            const std::string_view name = PoolText(pool, p.nameOffset, kMaxTextCharge);
            const std::string_view text =
                p.isString ? PoolText(pool, static_cast<uint32_t>(p.value), kMaxTextCharge) : std::string_view();
            // The texts are copied here and again into the property line.
            ChargeMemory(2 * (name.size() + text.size()));
            p.name = name;
            if (p.isString)
            {
                p.text = text;
                p.value = 0;
            }
        }
    }

    void ReadEncodings()
    {
        const STable table = Require(kPcfEncodings, "no encodings table");
        const uint32_t format = LE32(Peek(table, 0, 4));
        if (format >= 256)
            Fail("unknown encodings format");
        const uint8_t* head = Peek(table, 4, 10);
        const bool big = BigEndian(format);
        const uint16_t min2 = U16At(head, big), max2 = U16At(head + 2, big);
        const uint16_t min1 = U16At(head + 4, big), max1 = U16At(head + 6, big);
        if (max2 < min2 || max1 < min1 || max2 > 255 || max1 > 255)
            Fail("invalid encoding ranges");
        const uint32_t columns = static_cast<uint32_t>(max2 - min2) + 1;
        const uint32_t rows = static_cast<uint32_t>(max1 - min1) + 1;
        const uint32_t count = columns * rows;
        TableReader r = Load(table, 14 + 2 * uint64_t{count});
        r.Format();
        r.Skip(8);
        mOut.defaultChar = r.U16();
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
        STable table;
        if (!FindTable(kPcfBDFAccelerators, table) && !FindTable(kPcfAccelerators, table))
            Fail("no accelerators table");
        TableReader r = Load(table, 20);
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
        const STable table = Require(kPcfBitmaps, "no bitmaps table");
        const uint32_t format = LE32(Peek(table, 0, 4));
        if (format >= 256)
            Fail("unknown bitmaps format");
        const uint64_t count = U32At(Peek(table, 4, 4), BigEndian(format));
        if (count != mOut.mCodes.size())
            Fail("bitmap count differs from the metric count");
        if (count > (table.available - 8) / 4)
            Fail("bitmap count exceeds the table");
        const uint64_t head = 8 + 4 * count + 16;
        TableReader r = Load(table, head);
        r.Format();
        r.U32();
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
        const uint64_t declared = std::min<uint64_t>(table.available - head, sizes[format & 3]);

        // Every image must lie in the data; only the data the images reach
        // is read, and all images together are bounded.
        uint64_t reached = 0, images = 0;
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
            if (m.bitmapOffset > declared || length > declared - m.bitmapOffset)
                Fail("glyph bitmap outside the bitmap data");
            reached = std::max<uint64_t>(reached, m.bitmapOffset + length);
            images += length;
            if (images > kMaxPCFTableBytes)
                FailTooLarge("the glyph images of the font take more than 256 MB");
        }
        // Whole units, so that the bytes are put in order as X does.
        const uint64_t dataSize = std::min<uint64_t>(declared, (reached + 7) / 8 * 8);
        const uint8_t* data = Get(table.offset + head, static_cast<size_t>(dataSize));
        mOut.mBitmapData = std::span<const uint8_t>(data, dataSize);
        const bool swapUnits = msbBitFirst != msbByteFirst && (unit == 2 || unit == 4);
        if (!msbBitFirst || swapUnits)
            mOut.mBitmapData = Ordered(data, dataSize, msbBitFirst, swapUnits ? unit : 1);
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
        const STable table = Require(kPcfGlyphNames, "no glyph names table");
        const uint32_t format = LE32(Peek(table, 0, 4));
        if (format >= 256)
            Fail("unknown glyph names format");
        const uint64_t count = U32At(Peek(table, 4, 4), BigEndian(format));
        if (count != mOut.mCodes.size())
            Fail("glyph name count differs from the metric count");
        if (count > (table.available - 8) / 4)
            Fail("glyph name count exceeds the table");
        const uint64_t poolSize = U32At(Peek(table, 8 + 4 * count, 4), BigEndian(format));
        TableReader r = Load(table, 12 + 4 * count + poolSize);
        r.Format();
        r.U32();
        mOut.mNameOffsets = {r.Bytes(static_cast<size_t>(count) * 4), r.BigEndian()};
        r.U32();
        if (poolSize > r.Remaining())
            Fail("glyph name pool exceeds the table");
        mOut.mNamePool = std::span<const uint8_t>(r.Bytes(poolSize), poolSize);
    }

private:
    // A text is never copied longer than the bound of all copies.
    static constexpr size_t kMaxTextCharge = static_cast<size_t>(kMaxPCFTableBytes);

    // Memory the records take once read, counted with the bytes of the
    // source against the bound of what a font may take.
    void ChargeMemory(uint64_t bytes)
    {
        mLoaded += bytes;
        if (mLoaded > kMaxPCFTableBytes + (uint64_t{1} << 20))
            FailTooLarge("the properties of the font take more than 256 MB");
    }

    // Bytes of the source, counted against the bound of what a font may take.
    const uint8_t* Get(uint64_t offset, size_t n)
    {
        mLoaded += n;
        if (mLoaded > kMaxPCFTableBytes + (uint64_t{1} << 20))
            FailTooLarge("the tables of the font take more than 256 MB");
        const uint8_t* p = mSource.Get(offset, n);
        if (!p)
            Fail("the file cannot be read");
        return p;
    }

    CPCFSource& mSource;
    uint64_t mSize;
    CPCFTables& mOut;
    std::vector<TocEntry> mToc;
    uint64_t mLoaded = 0;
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
    return CPCFParser::PoolText(mNamePool, mNameOffsets.Word(i), kMaxGlyphName);
}

bool CPCFTables::Parse(const uint8_t* data, size_t size, std::string& error)
{
    CPCFMemorySource source(data, size);
    return Parse(source, error);
}

bool CPCFTables::Parse(CPCFSource& source, std::string& error, bool* tooLarge)
{
    *this = CPCFTables();
    if (tooLarge)
        *tooLarge = false;
    try
    {
        CPCFParser parser(source, *this);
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
        if (tooLarge)
            *tooLarge = e.tooLarge;
        return false;
    }
    catch (const std::bad_alloc&)
    {
        *this = CPCFTables();
        error = "not enough memory for the font";
        return false;
    }
    return true;
}

const uint8_t* CPCFMemorySource::Get(uint64_t offset, size_t n)
{
    if (offset > mSize || n > mSize - offset)
        return nullptr;
    return mData + offset;
}

CPCFFileSource::~CPCFFileSource()
{
    if (mFd >= 0)
        ::close(mFd);
}

bool CPCFFileSource::Open(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    if (mFd >= 0)
        ::close(mFd);
    mFd = fd;
    mSize = static_cast<uint64_t>(info.st_size);
    mBlocks.clear();
    return true;
}

const uint8_t* CPCFFileSource::Get(uint64_t offset, size_t n)
{
    if (mFd < 0 || offset > mSize || n > mSize - offset)
        return nullptr;
    std::unique_ptr<uint8_t[]> block(new uint8_t[n ? n : 1]);
    for (size_t done = 0; done < n;)
    {
        const ssize_t got = ::pread(mFd, block.get() + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return nullptr; // an error, or the file shrank
        done += static_cast<size_t>(got);
    }
    mBlocks.push_back(std::move(block));
    return mBlocks.back().get();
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
