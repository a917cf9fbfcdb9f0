/*
 * Packs and unpacks byte blocks in two independent ways: a mask around the most frequent byte,
 * with a separate XOR delta step that callers apply themselves, and run-length coding. Packers
 * return a new vector, while unpackers fill a buffer of the caller's and check the packed length
 * as they read.
 */
#include "outline/files/CStCompression.h"

#include <array>

std::vector<uint8_t> CStCompression::Pack(const uint8_t* data, size_t n)
{
    std::array<size_t, 256> count{};
    for (size_t i = 0; i < n; ++i)
        ++count[data[i]];
    // A tie goes to the lowest byte value, and empty input packs to the single byte 0.
    uint8_t m = 0;
    for (int v = 1; v < 256; ++v)
        if (count[static_cast<size_t>(v)] > count[m])
            m = static_cast<uint8_t>(v);
    size_t maskBytes = (n + 7) / 8;
    std::vector<uint8_t> out(1 + maskBytes, 0);
    out[0] = m;
    for (size_t i = 0; i < n; ++i)
        if (data[i] != m)
        {
            // Mask bits run from the high bit down: i = 10 sets 0x20 in out[2].
            out[1 + i / 8] = static_cast<uint8_t>(out[1 + i / 8] | (0x80u >> (i % 8)));
            out.push_back(data[i]);
        }
    return out;
}

bool CStCompression::Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t n)
{
    size_t maskBytes = (n + 7) / 8;
    if (packedSize < 1 + maskBytes)
        return false;
    uint8_t m = packed[0];
    const uint8_t* mask = packed + 1;
    size_t next = 1 + maskBytes;
    for (size_t i = 0; i < n; ++i)
    {
        if (mask[i / 8] & (0x80u >> (i % 8)))
        {
            if (next >= packedSize)
                return false;
            out[i] = packed[next++];
        }
        else
            out[i] = m;
    }
    return true;
}

void CStCompression::DeltaEncode(uint8_t* data, size_t n)
{
    // Running backwards keeps data[k - 1] unencoded until it has been used.
    for (size_t k = n; k-- > 1;)
        data[k] = static_cast<uint8_t>(data[k] ^ data[k - 1]);
}

void CStCompression::DeltaDecode(uint8_t* data, size_t n)
{
    // Running forwards makes data[k - 1] already decoded, which undoes DeltaEncode.
    for (size_t k = 1; k < n; ++k)
        data[k] = static_cast<uint8_t>(data[k] ^ data[k - 1]);
}

std::vector<uint8_t> CRLECompression::Pack(const uint8_t* data, size_t n)
{
    std::vector<uint8_t> out;
    out.reserve(n + 4 * n / 3);
    size_t i = 0;
    while (i < n)
    {
        if (i + 1 < n && data[i + 1] == data[i])
        {
            size_t run = 2;
            while (i + run < n && run < 129 && data[i + run] == data[i])
                ++run;
            // Runs of 2 to 129 bytes become control bytes 128 to 255; a run of 5 is written as
            // 131.
            out.push_back(static_cast<uint8_t>(128 + run - 2));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        size_t start = i;
        size_t len = 0;
        // The literal stops before the next equal pair, so that the pair can start a run. It holds
        // at least one byte, because the pair test above has just failed for i.
        while (i < n && len < 128 && !(i + 1 < n && data[i + 1] == data[i]))
        {
            ++i;
            ++len;
        }
        out.push_back(static_cast<uint8_t>(len - 1));
        out.insert(out.end(), data + start, data + start + len);
    }
    return out;
}

int32_t CRLECompression::Unpack(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t& size)
{
    size_t cap = size, w = 0, r = 0;
    while (r < packedSize)
    {
        uint8_t c = packed[r++];
        if (c < 128)
        {
            size_t len = static_cast<size_t>(c) + 1;
            // A literal cut short by the end of the input yields the bytes that are there, without
            // an error.
            size_t avail = std::min(len, packedSize - r);
            if (w + avail > cap)
                return -1;
            for (size_t k = 0; k < avail; ++k)
                out[w++] = packed[r++];
        }
        else
        {
            if (r >= packedSize)
                break;
            size_t len = static_cast<size_t>(c & 0x7F) + 2;
            if (w + len > cap)
                return -1;
            uint8_t b = packed[r++];
            for (size_t k = 0; k < len; ++k)
                out[w++] = b;
        }
    }
    // On failure size keeps the capacity, though out may already be partly written.
    size = w;
    return 0;
}
