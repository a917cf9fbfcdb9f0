/*
 * Turns little-endian bytes into resource objects and back. Reads share the position in an
 * SWinResReader, so the order of calls decides which field each one gets; a numeric or block read
 * that runs short throws and so ends the parse above it. Writes append to a byte vector, and
 * offsets are worked out from its current length. Raw resources copy a byte range, while a font
 * directory is split into entries that are laid out afresh when written.
 */
#include "formats/CWinResource.h"

#include <algorithm>
#include <cstring>

#include "core/Errors.h"

namespace
{

// The cast matters because a catch handler matches the thrown type exactly: a handler for int16_t
// would not see an int or an enum.
[[noreturn]] void ShortRead() { throw static_cast<int16_t>(kErrRead); }

void Need(const SWinResReader& in, size_t n)
{
    // Compares against what remains instead of adding n to the position, so a huge n cannot wrap
    // around and pass.
    if (in.Remaining() < n)
        ShortRead();
}

} // namespace

void SWinResReader::Seek(uint64_t to)
{
    // Compared in 64 bits before the narrowing below. A position equal to the size is accepted;
    // the next read of a byte then throws.
    if (to > size)
        ShortRead();
    pos = static_cast<size_t>(to);
}

uint8_t ResReadU8(SWinResReader& in)
{
    Need(in, 1);
    return in.data[in.pos++];
}

uint16_t ResReadU16(SWinResReader& in)
{
    Need(in, 2);
    const uint8_t* p = in.data + in.pos;
    in.pos += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ResReadU32(SWinResReader& in)
{
    // Two statements fix the order, low half first; inside one expression the two calls could run
    // in either order. With three bytes left, the position has already moved by two when the
    // second read throws.
    const uint32_t lo = ResReadU16(in);
    const uint32_t hi = ResReadU16(in);
    return lo | (hi << 16);
}

void ResReadBytes(SWinResReader& in, void* buffer, size_t n)
{
    Need(in, n);
    // An empty block may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n)
        std::memcpy(buffer, in.data + in.pos, n);
    in.pos += n;
}

std::string ResReadStringAt(SWinResReader& in, uint32_t offset, int64_t base, size_t size)
{
    std::string text;
    if (offset == 0 && base != -1)
        return text;
    const size_t saved = in.pos;
    if (base != -1)
    {
        // A negative base turns into a huge unsigned value that can wrap back into range: base -2
        // with offset 5 gives 3. That is why the sign of base is tested as well.
        const uint64_t at = static_cast<uint64_t>(base) + offset;
        if (base < 0 || at > in.size)
            return text; // a name outside the block reads as empty
        in.pos = static_cast<size_t>(at);
    }
    // Up to and including a NUL, at most size bytes; the end of the block ends it too.
    while (size > 0 && text.size() + 1 < size && in.pos < in.size)
    {
        const char c = static_cast<char>(in.data[in.pos++]);
        if (c == 0)
            break;
        text.push_back(c);
    }
    if (base != -1)
        in.pos = saved;
    return text;
}

void ResWriteU8(std::vector<uint8_t>& out, uint32_t value) { out.push_back(static_cast<uint8_t>(value)); }

void ResWriteU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void ResWriteU32(std::vector<uint8_t>& out, uint32_t value)
{
    ResWriteU16(out, value & 0xFFFF);
    ResWriteU16(out, value >> 16);
}

void ResWriteBytes(std::vector<uint8_t>& out, const void* buffer, size_t n)
{
    if (n)
        out.insert(out.end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + n);
}

void ResWriteString(std::vector<uint8_t>& out, const std::string& text)
{
    // The extra byte is the NUL that c_str() guarantees, so an empty text still takes one byte.
    ResWriteBytes(out, text.c_str(), text.size() + 1);
}

size_t ResPadStream(std::vector<uint8_t>& out, size_t n)
{
    // Padding counts from the start of out, and n must not be 0. With 10 bytes and n = 8, six
    // zeros are added and the answer is 2.
    while (out.size() % n)
        out.push_back(0);
    return out.size() / n;
}

CWinUnknownResource::CWinUnknownResource(const uint8_t* bytes, size_t length)
    : mBytes(bytes, bytes + length)
{
    mSize = static_cast<uint32_t>(length);
}

CWinUnknownResource::CWinUnknownResource(SWinResReader& in, uint32_t offset, uint32_t size)
{
    mOffset = offset;
    // An offset past the end leaves an empty resource of size 0 instead of throwing. The test also
    // keeps the subtraction below from wrapping: in a block of 100 bytes, offset 90 and size 20
    // give 10 bytes.
    if (offset <= in.size)
    {
        const size_t n = std::min<size_t>(size, in.size - offset);
        mBytes.assign(in.data + offset, in.data + offset + n);
    }
    mSize = static_cast<uint32_t>(mBytes.size());
}

void CWinUnknownResource::Write(std::vector<uint8_t>& out) const { ResWriteBytes(out, mBytes.data(), mBytes.size()); }

CWinFontDirResource::CWinFontDirResource(SWinResReader& in, uint32_t offset, uint32_t size)
{
    mOffset = offset;
    mSize = size;
    // The whole block must be there; then entries are read inside it only.
    if (static_cast<uint64_t>(offset) + size > in.size)
        throw static_cast<int16_t>(kErrRead);
    // The entries get their own reader, starting at 0, so the caller's position stays put and a
    // count too large for the block ends in a throw.
    SWinResReader r(in.data + offset, size);
    const uint16_t count = ResReadU16(r);
    for (uint32_t i = 0; i < count; ++i)
    {
        SWinFontDirEntry e;
        e.number = ResReadU16(r);
        ResReadFontHeader(r, e);
        e.reserved = ResReadU32(r);
        if (e.version < 0x0300)
        {
            // The names are taken in sequence, device first, and the stored device and face
            // offsets are not consulted.
            e.deviceName = ResReadStringAt(r, 0, -1, 256);
            e.faceName = ResReadStringAt(r, 0, -1, 256);
        }
        else
        {
            uint8_t skip[37];
            ResReadBytes(r, skip, sizeof skip);
        }
        mEntries.push_back(std::move(e));
    }
}

// Counted from the entries, not taken from mSize, so it follows changes to mEntries and must match
// Write. One entry with no device name and the face "Fixed" gives 2 + 115 + 1 + 6 = 124.
uint32_t CWinFontDirResource::GetSize() const
{
    uint64_t size = 2;
    for (const SWinFontDirEntry& e : mEntries)
        size += 115 + e.deviceName.size() + 1 + e.faceName.size() + 1;
    return static_cast<uint32_t>(std::min<uint64_t>(size, 0xFFFFFFFF));
}

void CWinFontDirResource::Write(std::vector<uint8_t>& out) const
{
    const size_t a = out.size();
    ResWriteU16(out, static_cast<uint32_t>(mEntries.size()));
    for (const SWinFontDirEntry& e : mEntries)
    {
        const size_t b = out.size();
        // Offsets count from the start of the directory, not of out, and 0 marks an empty name. In
        // that same example b - a is 2, so the face lies at 2 + 115 + 0 + 1 = 118.
        const uint32_t device = e.deviceName.empty() ? 0 : static_cast<uint32_t>(b - a + 115);
        const uint32_t face =
            e.faceName.empty() ? 0 : static_cast<uint32_t>(b - a + 115 + e.deviceName.size() + 1);
        ResWriteU16(out, e.number);
        ResWriteFontHeader(out, e, e.size, device, face);
        ResWriteU32(out, e.reserved);
        // Even an empty name is written as its NUL; the face offset above and GetSize both count
        // that byte.
        ResWriteString(out, e.deviceName);
        ResWriteString(out, e.faceName);
    }
}

// Fields are read one by one because the file packs them into 109 bytes without the padding a
// compiler may put in the struct. The order must stay the same as in ResWriteFontHeader.
void ResReadFontHeader(SWinResReader& in, SWinFontHeader& h)
{
    h.version = ResReadU16(in);
    h.size = ResReadU32(in);
    ResReadBytes(in, h.copyright, 60);
    h.type = ResReadU16(in);
    h.points = ResReadU16(in);
    h.vertRes = ResReadU16(in);
    h.horizRes = ResReadU16(in);
    h.ascent = ResReadU16(in);
    h.internalLeading = ResReadU16(in);
    h.externalLeading = ResReadU16(in);
    h.italic = ResReadU8(in);
    h.underline = ResReadU8(in);
    h.strikeOut = ResReadU8(in);
    h.weight = ResReadU16(in);
    h.charSet = ResReadU8(in);
    h.pixWidth = ResReadU16(in);
    h.pixHeight = ResReadU16(in);
    h.pitchAndFamily = ResReadU8(in);
    h.avgWidth = ResReadU16(in);
    h.maxWidth = ResReadU16(in);
    h.firstChar = ResReadU8(in);
    h.lastChar = ResReadU8(in);
    h.defaultChar = ResReadU8(in);
    h.breakChar = ResReadU8(in);
    h.widthBytes = ResReadU16(in);
    h.device = ResReadU32(in);
    h.face = ResReadU32(in);
}

// The size and both name offsets come from the caller, since they depend on the layout being
// written; the values held in h are ignored.
void ResWriteFontHeader(std::vector<uint8_t>& out, const SWinFontHeader& h, uint32_t size, uint32_t device,
                        uint32_t face)
{
    ResWriteU16(out, h.version);
    ResWriteU32(out, size);
    ResWriteBytes(out, h.copyright, 60);
    for (uint16_t v : {h.type, h.points, h.vertRes, h.horizRes, h.ascent, h.internalLeading, h.externalLeading})
        ResWriteU16(out, v);
    ResWriteU8(out, h.italic);
    ResWriteU8(out, h.underline);
    ResWriteU8(out, h.strikeOut);
    ResWriteU16(out, h.weight);
    ResWriteU8(out, h.charSet);
    ResWriteU16(out, h.pixWidth);
    ResWriteU16(out, h.pixHeight);
    ResWriteU8(out, h.pitchAndFamily);
    ResWriteU16(out, h.avgWidth);
    ResWriteU16(out, h.maxWidth);
    ResWriteU8(out, h.firstChar);
    ResWriteU8(out, h.lastChar);
    ResWriteU8(out, h.defaultChar);
    ResWriteU8(out, h.breakChar);
    ResWriteU16(out, h.widthBytes);
    ResWriteU32(out, device);
    ResWriteU32(out, face);
}
