/*
 * Converts the font description to and from its 60 bytes, shifting the integers byte by byte so
 * that the result does not depend on the host's byte order.
 */
#include "platform/LOGFONT.h"

namespace {
// Lowest byte first: -12 is 0xFFFFFFF4 and becomes F4 FF FF FF.
void Put32(uint8_t* p, int32_t v)
{
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

int32_t Get32(const uint8_t* p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(p[i]) << (8 * i);
    return int32_t(u);
}
} // namespace

std::array<uint8_t, LOGFONTA::kRecordSize> LOGFONTA::ToBytes() const
{
    std::array<uint8_t, kRecordSize> b{};
    Put32(&b[0], lfHeight);
    Put32(&b[4], lfWidth);
    Put32(&b[8], lfEscapement);
    Put32(&b[12], lfOrientation);
    Put32(&b[16], lfWeight);
    uint8_t bytes[8] = {lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
                        lfPitchAndFamily};
    // Offsets 20 to 27 hold the eight single bytes, 28 to 59 the face.
    std::memcpy(&b[20], bytes, 8);
    std::memcpy(&b[28], lfFaceName, 32);
    return b;
}

bool LOGFONTA::FromBytes(const uint8_t* data, size_t size)
{
    if (!data || size != kRecordSize)
        return false;
    lfHeight = Get32(data);
    lfWidth = Get32(data + 4);
    lfEscapement = Get32(data + 8);
    lfOrientation = Get32(data + 12);
    lfWeight = Get32(data + 16);
    lfItalic = data[20];
    lfUnderline = data[21];
    lfStrikeOut = data[22];
    lfCharSet = data[23];
    lfOutPrecision = data[24];
    lfClipPrecision = data[25];
    lfQuality = data[26];
    lfPitchAndFamily = data[27];
    std::memcpy(lfFaceName, data + 28, 32);
    // A stored face may fill all 32 bytes; the last is overwritten so that it reads as a C string.
    lfFaceName[31] = 0;
    return true;
}
