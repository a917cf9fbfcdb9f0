#pragma once
// The small pieces every reader of sfnt tables shares: four-byte tags, the
// exception of the OpenType code and a bounds-checked big-endian reader.
#include <cstddef>
#include <cstdint>
#include <string>

// Codes carried by OT_EXCEPTION.
enum : int32_t {
    kOTErrDirectory = -2,   // bad table directory
    kOTErrNoSource = -3,    // no source stream
    kOTErrNoOwner = -4,     // table without owning font
    kOTErrNotRaw = -6,      // table not raw
    kOTErrNoOutput = -7,    // no output stream
    kOTErrNoFont = -8,      // no target font
    kOTErrAxisCount = -9,   // gvar axis count differs from the font's
    kOTErrPastEnd = -100,   // read past the end of a table buffer
};

struct OT_EXCEPTION
{
    int32_t code = 0;
};

// A tag: four bytes in file order, held as the big-endian 32-bit value.
using OTTAG = uint32_t;

// At most four characters; a shorter string leaves zero bytes ("cvt" is not "cvt ").
OTTAG MakeTag(const char* text);
constexpr OTTAG Tag4(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}
// 1 when the first four characters of text equal the tag (stops at a zero byte).
int32_t TagEquals(OTTAG tag, const char* text);
std::string TagToString(OTTAG tag);

class OT_BUFFER
{
public:
    static constexpr uint32_t kHere = 0x0FFFFFFF;

    void Init(const uint8_t* bytes, uint32_t length)
    {
        data = bytes;
        size = length;
        position = 0;
    }
    uint32_t GetPosition() const { return position; }
    uint32_t GetSize() const { return size; }
    // Every operation throws OT_EXCEPTION -100 past the end.
    void Seek(uint32_t at);
    void ReadBytes(void* destination, uint32_t n);
    uint8_t ReadByte(uint32_t at = kHere);
    uint16_t ReadUShort(uint32_t at = kHere);
    uint32_t ReadULong(uint32_t at = kHere);
    void ReadUShortArray(uint16_t* destination, uint32_t count, uint32_t at = kHere);
    // Reads a tag at offset and stores the position after it back.
    void ReadTag(OTTAG& tag, uint32_t& offset);

    int32_t flags = 0;

private:
    void Need(uint32_t at, uint32_t n);

    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
};

// Big-endian word sum of n bytes, the last word padded with zeros.
uint32_t SfntCheckSum(const uint8_t* bytes, size_t n);
