#pragma once
// The tables of an X11 portable compiled font (PCF). Every count, offset and
// length is checked against the bytes of its table when the file is parsed;
// a malformed file gives an error text and no data.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// PCF table types.
constexpr uint32_t kPcfProperties = 1;
constexpr uint32_t kPcfAccelerators = 2;
constexpr uint32_t kPcfMetrics = 4;
constexpr uint32_t kPcfBitmaps = 8;
constexpr uint32_t kPcfInkMetrics = 16;
constexpr uint32_t kPcfEncodings = 32;
constexpr uint32_t kPcfSWidths = 64;
constexpr uint32_t kPcfGlyphNames = 128;
constexpr uint32_t kPcfBDFAccelerators = 256;

constexpr uint32_t kPcfMagic = 0x70636601;

struct SPCFMetric
{
    int16_t leftSideBearing = 0;
    int16_t rightSideBearing = 0;
    int16_t characterWidth = 0;
    int16_t ascent = 0;
    int16_t descent = 0;
    int16_t attributes = 0;
    uint32_t bitmapOffset = 0;
    int32_t code = -1; // -1 until the encodings give one
};

struct SPCFProperty
{
    std::string name;
    uint32_t nameOffset = 0;
    bool isString = false;
    std::string text;
    int32_t value = 0;
};

struct SPCFGlyphImage
{
    int32_t width = 0;   // right - left side bearing; below 1 means no bitmap
    int32_t height = 0;  // ascent + descent; below 1 means no bitmap
    uint32_t rowBytes = 0;
    std::span<const uint8_t> rows; // in the file's bitmap data; most significant bit leftmost, rows padded to rowBytes
};

// Where the bytes of a PCF file come from. A reader asks only for the parts
// its tables declare and need, so that a file padded far beyond its tables
// costs no more than its tables.
class CPCFSource
{
public:
    virtual ~CPCFSource() = default;
    virtual uint64_t Size() const = 0;
    // n bytes at offset (offset + n <= Size()), kept while the source lives;
    // null when they cannot be read.
    virtual const uint8_t* Get(uint64_t offset, size_t n) = 0;
};

// Bytes in memory that the caller keeps.
class CPCFMemorySource : public CPCFSource
{
public:
    CPCFMemorySource(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint64_t Size() const override { return mSize; }
    const uint8_t* Get(uint64_t offset, size_t n) override;

private:
    const uint8_t* mData;
    size_t mSize;
};

// A file on disk, read piece by piece (files of 4 GB and more included).
class CPCFFileSource : public CPCFSource
{
public:
    CPCFFileSource() = default;
    CPCFFileSource(const CPCFFileSource&) = delete;
    CPCFFileSource& operator=(const CPCFFileSource&) = delete;
    ~CPCFFileSource() override;
    // False when the path is not a regular file that can be opened.
    bool Open(const std::filesystem::path& path);
    uint64_t Size() const override { return mSize; }
    const uint8_t* Get(uint64_t offset, size_t n) override;

private:
    int mFd = -1;
    uint64_t mSize = 0;
    std::vector<std::unique_ptr<uint8_t[]>> mBlocks;
};

// The most glyphs a font may have: its codes cannot reach more.
constexpr size_t kMaxPCFGlyphs = 65536;
// The most bytes the tables a font is read from may take, its glyph images
// counted once more and its property records as the memory they take once
// read (as much as the largest compressed font unpacks to).
constexpr uint64_t kMaxPCFTableBytes = uint64_t{256} << 20;

// The tables of a file read where the file's bytes are: the font-wide
// values are parsed at once, and each glyph's metric, image and name are
// taken from the bytes when asked for (a large font needs no copy of them).
struct SPCFFont;

class CPCFTables
{
public:
    // Parses bytes the caller keeps while the tables are used, without
    // changing them: bitmap data stored in another bit or byte order is put
    // in order (leftmost pixel in the most significant bit) in a copy the
    // tables hold. Answers false with a short reason in error.
    bool Parse(const uint8_t* data, size_t size, std::string& error);
    // The same over a source the caller keeps while the tables are used:
    // only the bytes the tables need are asked of it. tooLarge, when given,
    // tells a font refused for its size (kMaxPCFGlyphs, kMaxPCFTableBytes)
    // from a damaged one.
    bool Parse(CPCFSource& source, std::string& error, bool* tooLarge = nullptr);

    size_t GetGlyphCount() const { return mCodes.size(); }
    // Glyph i < GetGlyphCount().
    SPCFMetric GetMetric(size_t i) const;
    SPCFGlyphImage GetImage(size_t i) const;
    SPCFGlyphImage GetImage(const SPCFMetric& metric) const; // of a metric these tables gave
    std::string_view GetName(size_t i) const; // empty when the pool gives none
    // Bytes of bitmap data: the images of all glyphs take no more.
    size_t GetBitmapDataSize() const { return mBitmapData.size(); }

    const SPCFProperty* FindProperty(const char* name) const;

    std::vector<SPCFProperty> properties;
    uint16_t defaultChar = 0xFFFF;
    bool constantWidth = false;
    int32_t fontAscent = 0;
    int32_t fontDescent = 0;

private:
    friend class CPCFParser;
    friend bool ParsePCF(const uint8_t* data, size_t size, SPCFFont& font, std::string& error);

    // A table of per-glyph values: where they start and their byte order.
    struct SArray
    {
        const uint8_t* at = nullptr;
        bool bigEndian = false;
        uint32_t Word(size_t i) const;
    };
    SArray mMetrics;
    bool mCompressedMetrics = false;
    std::vector<int32_t> mCodes; // one per glyph
    SArray mBitmapOffsets;
    std::span<const uint8_t> mBitmapData;
    std::unique_ptr<uint8_t[]> mOrderedBits; // the bitmap data in order, when the file's is not
    uint32_t mPad = 1;
    SArray mNameOffsets;
    std::span<const uint8_t> mNamePool;
};

// A parsed file with its glyphs listed: the images and names point into
// the copy of the file the font owns (it moves but never copies).
struct SPCFFont
{
    SPCFFont() = default;
    SPCFFont(const SPCFFont&) = delete;
    SPCFFont& operator=(const SPCFFont&) = delete;
    SPCFFont(SPCFFont&&) = default;
    SPCFFont& operator=(SPCFFont&&) = default;

    std::vector<SPCFProperty> properties;
    std::vector<SPCFMetric> metrics;
    std::vector<SPCFGlyphImage> images;  // one per metric
    std::vector<std::string_view> names; // one per metric (empty when the pool gives none)
    std::vector<uint8_t> file;           // the copy of the file
    std::unique_ptr<uint8_t[]> orderedBits; // the bitmap data in order, when the file's is not
    uint16_t defaultChar = 0xFFFF;
    bool constantWidth = false;
    int32_t fontAscent = 0;
    int32_t fontDescent = 0;

    const SPCFProperty* FindProperty(const char* name) const;
};

// True when the data begins with the PCF magic (little-endian 0x70636601).
bool IsPCFData(const uint8_t* data, size_t size);

// Parses a whole file. Answers true with the font, or false with a short
// reason in error.
bool ParsePCF(const uint8_t* data, size_t size, SPCFFont& font, std::string& error);
