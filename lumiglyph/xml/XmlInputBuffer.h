#pragma once
// Pulls bytes from an InputStream in blocks of 16 KB and decodes them into
// Unicode code points: UTF-8 or UTF-16 detected from the first bytes, then
// the encoding the document declares (UTF-8, UTF-16, ASCII, ISO-8859-1).
#include <cstdint>
#include <string_view>
#include <vector>

class InputStream;

enum XmlEncoding : int32_t
{
    kXmlEncUndetected = 0,
    kXmlEncUndeclared8Bit = 1, // decoded as UTF-8
    kXmlEncAscii = 2,
    kXmlEncLatin1 = 3,
    kXmlEncTable = 4,          // never registered
    kXmlEncUtf8 = 5,
    kXmlEncUtf16BE = 6,
    kXmlEncUtf16LE = 7,
};

class XmlInputBuffer
{
public:
    static constexpr int32_t kBlockSize = 16384;

    explicit XmlInputBuffer(InputStream& source);

    // The next code point. Throws the integer -1 for a document of fewer than
    // five bytes, 257 when the input ends inside a character or at its end,
    // 263 for a byte sequence the encoding does not allow.
    char32_t DecodeCharacter();
    // True when every byte has been decoded.
    bool AtEnd();
    // Applies an encoding declaration; false when the name is refused.
    bool SetEncoding(std::string_view name);
    XmlEncoding Encoding() const { return mEncoding; }

private:
    bool Fill();
    uint8_t NextByte();
    void Detect();

    InputStream& mSource;
    std::vector<uint8_t> mData;
    int32_t mPosition = 0;
    int32_t mSize = 0;
    XmlEncoding mEncoding = kXmlEncUndetected;
};
