#pragma once
// A logical-font description with the platform's 60-byte record layout
// (five 32-bit integers, eight bytes, a 32-character face), stored field by
// field in little-endian order.
#include <array>
#include <cstdint>
#include <cstring>

struct LOGFONTA
{
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[32] = {};

    static constexpr size_t kRecordSize = 60;

    void SetFace(const char* face)
    {
        std::memset(lfFaceName, 0, sizeof lfFaceName);
        std::strncpy(lfFaceName, face, sizeof lfFaceName - 1);
    }
    std::array<uint8_t, kRecordSize> ToBytes() const;
    // False (and nothing changed) unless size is exactly the record size.
    bool FromBytes(const uint8_t* data, size_t size);
    bool operator==(const LOGFONTA& o) const { return ToBytes() == o.ToBytes(); }
};
