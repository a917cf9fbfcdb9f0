#pragma once
// Resources of 16- and 32-bit Windows executables as far as fonts need them:
// little-endian byte moves, the resource base, raw resources and the font
// directory. All reads check what remains before moving a byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A read position over a block held in memory (not owned).
struct SWinResReader
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    SWinResReader() = default;
    SWinResReader(const uint8_t* d, size_t n) : data(d), size(n) {}
    size_t Remaining() const { return pos < size ? size - pos : 0; }
    // Moves to an absolute position; one past the block throws.
    void Seek(uint64_t to);
};

// Each throws kErrRead (as int16_t) when fewer bytes remain than asked.
uint8_t ResReadU8(SWinResReader& in);
uint16_t ResReadU16(SWinResReader& in);
uint32_t ResReadU32(SWinResReader& in);
void ResReadBytes(SWinResReader& in, void* buffer, size_t n);
// A NUL-terminated text of at most size - 1 characters at base + offset
// (base -1: at the current position, which then moves past it). An offset
// of 0 with a base gives an empty text. The position is kept otherwise.
std::string ResReadStringAt(SWinResReader& in, uint32_t offset, int64_t base, size_t size);

void ResWriteU8(std::vector<uint8_t>& out, uint32_t value);
void ResWriteU16(std::vector<uint8_t>& out, uint32_t value);
void ResWriteU32(std::vector<uint8_t>& out, uint32_t value);
void ResWriteBytes(std::vector<uint8_t>& out, const void* buffer, size_t n);
void ResWriteString(std::vector<uint8_t>& out, const std::string& text);
// Appends zero bytes up to a multiple of n; answers the new size / n.
size_t ResPadStream(std::vector<uint8_t>& out, size_t n);

class CWinResource
{
public:
    CWinResource() = default;
    CWinResource(const CWinResource&) = delete;
    CWinResource& operator=(const CWinResource&) = delete;
    virtual ~CWinResource() = default;
    virtual uint32_t GetSize() const { return mSize; }
    virtual void Write(std::vector<uint8_t>&) const {}

    uint32_t mOffset = 0;
    uint32_t mSize = 0;
};

// A resource kept as its raw bytes.
class CWinUnknownResource : public CWinResource
{
public:
    CWinUnknownResource() = default;
    CWinUnknownResource(const uint8_t* bytes, size_t length);
    // Reads up to size bytes at offset; the size becomes the count read.
    CWinUnknownResource(SWinResReader& in, uint32_t offset, uint32_t size);
    void Write(std::vector<uint8_t>& out) const override;
    const std::vector<uint8_t>& GetBytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// The first 109 bytes that a font's header and its font-directory entry
// share: version through the offsets of the device and face names.
struct SWinFontHeader
{
    uint16_t version = 0;
    uint32_t size = 0;
    uint8_t copyright[60] = {};
    uint16_t type = 0, points = 0, vertRes = 0, horizRes = 0, ascent = 0, internalLeading = 0, externalLeading = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0;
    uint16_t weight = 0;
    uint8_t charSet = 0;
    uint16_t pixWidth = 0, pixHeight = 0;
    uint8_t pitchAndFamily = 0;
    uint16_t avgWidth = 0, maxWidth = 0;
    uint8_t firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0;
    uint16_t widthBytes = 0;
    uint32_t device = 0, face = 0;

    // The default and break characters are stored relative to the first
    // character; these give their codes (-1 beyond 255).
    int32_t DefaultCode() const { return firstChar + defaultChar <= 255 ? firstChar + defaultChar : -1; }
    int32_t BreakCode() const { return firstChar + breakChar <= 255 ? firstChar + breakChar : -1; }
};
// Reads the shared bytes; writes them with the given size and name offsets.
void ResReadFontHeader(SWinResReader& in, SWinFontHeader& h);
void ResWriteFontHeader(std::vector<uint8_t>& out, const SWinFontHeader& h, uint32_t size, uint32_t device,
                        uint32_t face);

// One entry of the font directory: the resource number and the first 113
// bytes of the font's header, then its device and face names.
struct SWinFontDirEntry : SWinFontHeader
{
    uint16_t number = 0;
    uint32_t reserved = 0;
    std::string deviceName;
    std::string faceName;
};

class CWinFontDirResource : public CWinResource
{
public:
    explicit CWinFontDirResource(size_t count) : mEntries(count) {}
    // Reads the directory of size bytes at offset.
    CWinFontDirResource(SWinResReader& in, uint32_t offset, uint32_t size);
    uint32_t GetSize() const override;
    void Write(std::vector<uint8_t>& out) const override;

    std::vector<SWinFontDirEntry> mEntries;
};
