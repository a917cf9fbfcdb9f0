/*
 * Packs and unpacks four-byte tags, reads big-endian numbers from a byte range held elsewhere, and
 * sums sfnt data. The typed reads go through Need, which first moves to an explicit offset and
 * then checks the room left, so the position advances after the check has passed. ReadUShortArray
 * and ReadTag are built on those reads.
 */
#include "outline/opentype/OTBuffer.h"

#include <cstring>

OTTAG MakeTag(const char* text)
{
    // "cvt" gives 0x63767400, "cvt " gives 0x63767420.
    OTTAG tag = 0;
    if (!text)
        return 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        tag |= uint32_t(uint8_t(text[i])) << (24 - 8 * i);
    return tag;
}

int32_t TagEquals(OTTAG tag, const char* text)
{
    if (!text)
        return 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = uint8_t(tag >> (24 - 8 * i));
        if (b != uint8_t(text[i]))
            return 0;
        // Both bytes are zero here: text has ended, and reading on would pass its terminator.
        if (!text[i])
            break;
    }
    return 1;
}

std::string TagToString(OTTAG tag)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(uint8_t(tag >> (24 - 8 * i)));
    const size_t end = s.find('\0');
    if (end != std::string::npos)
        s.resize(end);
    return s;
}

void OT_BUFFER::Need(uint32_t at, uint32_t n)
{
    if (at != kHere)
        Seek(at);
    // The sum is taken in 64 bits, since a large n could wrap a 32-bit one and pass the check.
    if (uint64_t{position} + n > size)
        throw OT_EXCEPTION{kOTErrPastEnd};
}

void OT_BUFFER::Seek(uint32_t at)
{
    // A position equal to size is allowed: a read of zero bytes still works there.
    if (at > size)
        throw OT_EXCEPTION{kOTErrPastEnd};
    position = at;
}

void OT_BUFFER::ReadBytes(void* destination, uint32_t n)
{
    Need(kHere, n);
    if (n)
        std::memcpy(destination, data + position, n);
    position += n;
}

uint8_t OT_BUFFER::ReadByte(uint32_t at)
{
    Need(at, 1);
    return data[position++];
}

uint16_t OT_BUFFER::ReadUShort(uint32_t at)
{
    Need(at, 2);
    const uint8_t* p = data + position;
    position += 2;
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t OT_BUFFER::ReadULong(uint32_t at)
{
    Need(at, 4);
    const uint8_t* p = data + position;
    position += 4;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void OT_BUFFER::ReadUShortArray(uint16_t* destination, uint32_t count, uint32_t at)
{
    if (at != kHere)
        Seek(at);
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = ReadUShort();
}

void OT_BUFFER::ReadTag(OTTAG& tag, uint32_t& offset)
{
    tag = ReadULong(offset);
    offset = position;
}

uint32_t SfntCheckSum(const uint8_t* p, size_t n)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sum += (uint32_t{p[i]} << 24) | (uint32_t{p[i + 1]} << 16) | (uint32_t{p[i + 2]} << 8) | p[i + 3];
    // One to three bytes are left; a single 0x12 counts as 0x12000000.
    if (i < n) {
        uint8_t last[4] = {};
        std::memcpy(last, p + i, n - i);
        sum += (uint32_t{last[0]} << 24) | (uint32_t{last[1]} << 16) | (uint32_t{last[2]} << 8) | last[3];
    }
    return sum;
}
