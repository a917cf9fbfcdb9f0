/*
 * Reads and writes a packed template font: fixed fields and strings, then one packed block of
 * glyph entries and one of bitmaps, with multi-byte numbers high byte first. Read loads the file
 * and hands it to ReadBytes; Write checks the entries and saves what ToBytes builds. ReadBytes and
 * ToBytes mirror each other step by step: the entry table is regrouped by byte position and delta
 * coded before packing, and each bitmap row after the first is stored as its XOR with the row
 * above.
 */
#include "outline/files/STemplateFont.h"

#include "core/CSafeFileWriter.h"
#include "outline/files/CStCompression.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace
{
constexpr char kMagic[8] = {'K', 'V', 'N', 'w', 'T', 'm', 'p', 'l'};
constexpr uintmax_t kMaxFile = 256u * 1024u * 1024u;

struct Reader
{
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
    // Only tests that k more bytes exist; the caller moves pos itself.
    bool Take(size_t k) { return pos + k <= n; }
    bool U8(uint8_t& v)
    {
        if (!Take(1))
            return false;
        v = p[pos++];
        return true;
    }
    bool U16(uint16_t& v)
    {
        if (!Take(2))
            return false;
        v = static_cast<uint16_t>((p[pos] << 8) | p[pos + 1]);
        pos += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (!Take(4))
            return false;
        v = (static_cast<uint32_t>(p[pos]) << 24) | (static_cast<uint32_t>(p[pos + 1]) << 16) |
            (static_cast<uint32_t>(p[pos + 2]) << 8) | p[pos + 3];
        pos += 4;
        return true;
    }
    bool Str(std::string& s)
    {
        uint16_t len;
        if (!U16(len) || !Take(len))
            return false;
        s.assign(reinterpret_cast<const char*>(p + pos), len);
        pos += len;
        return true;
    }
};

void PutU16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(static_cast<uint8_t>(v >> 8));
    o.push_back(static_cast<uint8_t>(v));
}
void PutU32(std::vector<uint8_t>& o, uint32_t v)
{
    PutU16(o, v >> 16);
    PutU16(o, v & 0xFFFF);
}
// Cuts the text at 65535 bytes, so the 16-bit length agrees with the bytes that follow.
void PutStr(std::vector<uint8_t>& o, const std::string& s)
{
    size_t n = std::min<size_t>(s.size(), 0xFFFF);
    PutU16(o, static_cast<uint32_t>(n));
    o.insert(o.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}
} // namespace

bool IsCompressedTemplateFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char buf[8];
    if (!in || !in.read(buf, 8))
        return false;
    return std::memcmp(buf, kMagic, 8) == 0;
}

int32_t STemplateFont::Read(const std::filesystem::path& path)
{
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFile)
        return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    // An empty file skips the read and is then refused by the 8-byte test in ReadBytes.
    if (size && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size)))
        return 0;
    return ReadBytes(data.data(), data.size());
}

// Fills the members as it parses, so a 0 can leave them partly replaced. Lengths are checked with
// Take before their bytes are used.
int32_t STemplateFont::ReadBytes(const uint8_t* data, size_t size)
{
    Reader r{data, size};
    if (!r.Take(8) || std::memcmp(data, kMagic, 8) != 0)
        return 0;
    r.pos = 8;
    if (!r.U32(version) || !r.Str(name) || !r.Str(text2) || !r.Str(text3) || !r.U8(sizeByte) ||
        !r.U8(depthByte))
        return 0;
    uint16_t extra;
    if (!r.U16(extra))
        return 0;
    extraStrings.clear();
    // A count of 0x8000 or more is taken as no strings, with nothing consumed for it; ToBytes
    // writes at most 0x7FFF.
    if (extra < 0x8000)
        for (uint16_t i = 0; i < extra; ++i)
        {
            std::string s;
            if (!r.Str(s))
                return 0;
            extraStrings.push_back(std::move(s));
        }
    if (!r.U32(glyphCount) || !r.Take(4) || glyphCount == 0)
        return 0;
    std::memcpy(fontBox, data + r.pos, 4);
    r.pos += 4;
    uint32_t entrySize;
    if (!r.U32(entrySize) || !r.Take(entrySize))
        return 0;
    // Every entry takes 10 unpacked bytes, and a packed block holds at most 8
    // mask bits per byte: refuse counts the block cannot describe.
    if (glyphCount > (static_cast<uint64_t>(entrySize) * 8) / 10 + 1)
        return 0;
    size_t n = static_cast<size_t>(glyphCount);
    // Ten planes of n bytes, each holding the same field byte of all glyphs side by side. With n =
    // 3, glyph 1 has its code bytes at 1, 4, 7 and 10, its row bytes at 13 and its height at 25.
    std::vector<uint8_t> planes(10 * n);
    if (!CStCompression::Unpack(data + r.pos, entrySize, planes.data(), planes.size()))
        return 0;
    r.pos += entrySize;
    CStCompression::DeltaDecode(planes.data(), planes.size());
    AllocEntries();
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i)
    {
        STemplateGlyph& g = entries[i];
        g.code = static_cast<int32_t>((static_cast<uint32_t>(planes[i]) << 24) |
                                      (static_cast<uint32_t>(planes[n + i]) << 16) |
                                      (static_cast<uint32_t>(planes[2 * n + i]) << 8) | planes[3 * n + i]);
        g.rowBytes = planes[4 * n + i];
        g.xOffset = static_cast<int8_t>(planes[5 * n + i]);
        g.yOffset = static_cast<int8_t>(planes[6 * n + i]);
        g.width = planes[7 * n + i];
        g.height = planes[8 * n + i];
        g.advance = planes[9 * n + i];
        // Bitmap offsets are not in the file; they are the running sum of row bytes times height
        // in entry order. Bitmaps of 2 x 10 and 3 x 8 bytes start at 0 and 20 and total 44.
        if (g.rowBytes)
        {
            g.bitmap = static_cast<size_t>(total);
            total += static_cast<uint64_t>(g.rowBytes) * g.height;
        }
    }
    uint32_t bitmapSize;
    if (!r.U32(bitmapSize) || !r.Take(bitmapSize))
        return 0;
    if (total > static_cast<uint64_t>(bitmapSize) * 8 + 8)
        return 0;
    bitmapBlock.assign(static_cast<size_t>(total), 0);
    if (!CStCompression::Unpack(data + r.pos, bitmapSize, bitmapBlock.data(), bitmapBlock.size()))
        return 0;
    // Works downwards because each row needs the finished row above it; the first row is stored as
    // it is. Stored rows F0 and C0 give F0 and 30.
    for (const STemplateGlyph& g : entries)
        if (g.rowBytes)
            for (size_t row = 1; row < g.height; ++row)
                for (size_t b = 0; b < g.rowBytes; ++b)
                {
                    size_t k = g.bitmap + row * g.rowBytes + b;
                    bitmapBlock[k] = static_cast<uint8_t>(bitmapBlock[k] ^ bitmapBlock[k - g.rowBytes]);
                }
    return 1;
}

// Takes the glyph count from entries, not from glyphCount, and relies on each bitmap lying inside
// bitmapBlock, which Write checks first.
std::vector<uint8_t> STemplateFont::ToBytes() const
{
    std::vector<uint8_t> o(kMagic, kMagic + 8);
    PutU32(o, version);
    PutStr(o, name);
    PutStr(o, text2);
    PutStr(o, text3);
    o.push_back(sizeByte);
    o.push_back(depthByte);
    size_t extra = std::min<size_t>(extraStrings.size(), 0x7FFF);
    PutU16(o, static_cast<uint32_t>(extra));
    for (size_t i = 0; i < extra; ++i)
        PutStr(o, extraStrings[i]);
    size_t n = entries.size();
    PutU32(o, static_cast<uint32_t>(n));
    o.insert(o.end(), fontBox, fontBox + 4);
    std::vector<uint8_t> planes(10 * n);
    for (size_t i = 0; i < n; ++i)
    {
        const STemplateGlyph& g = entries[i];
        uint32_t c = static_cast<uint32_t>(g.code);
        planes[i] = static_cast<uint8_t>(c >> 24);
        planes[n + i] = static_cast<uint8_t>(c >> 16);
        planes[2 * n + i] = static_cast<uint8_t>(c >> 8);
        planes[3 * n + i] = static_cast<uint8_t>(c);
        planes[4 * n + i] = g.rowBytes;
        planes[5 * n + i] = static_cast<uint8_t>(g.xOffset);
        planes[6 * n + i] = static_cast<uint8_t>(g.yOffset);
        planes[7 * n + i] = g.width;
        planes[8 * n + i] = g.height;
        planes[9 * n + i] = g.advance;
    }
    CStCompression::DeltaEncode(planes.data(), planes.size());
    std::vector<uint8_t> packed = CStCompression::Pack(planes.data(), planes.size());
    PutU32(o, static_cast<uint32_t>(packed.size()));
    o.insert(o.end(), packed.begin(), packed.end());
    std::vector<uint8_t> block;
    // Bitmaps go out in entry order, whatever their offsets in bitmapBlock, since ReadBytes
    // derives the offsets from that order. The XOR uses the plain source rows, not the rows
    // already coded.
    for (const STemplateGlyph& g : entries)
    {
        if (!g.rowBytes)
            continue;
        size_t rb = g.rowBytes;
        const uint8_t* src = bitmapBlock.data() + g.bitmap;
        for (size_t row = 0; row < g.height; ++row)
            for (size_t b = 0; b < rb; ++b)
                block.push_back(row == 0 ? src[b] : static_cast<uint8_t>(src[row * rb + b] ^ src[(row - 1) * rb + b]));
    }
    packed = CStCompression::Pack(block.data(), block.size());
    PutU32(o, static_cast<uint32_t>(packed.size()));
    o.insert(o.end(), packed.begin(), packed.end());
    return o;
}

int32_t STemplateFont::Write(const std::filesystem::path& path) const
{
    // ReadBytes refuses a glyph count of 0, so an empty font is not written.
    if (entries.empty())
        return 0;
    for (const STemplateGlyph& g : entries)
        if (g.rowBytes && g.bitmap + static_cast<size_t>(g.rowBytes) * g.height > bitmapBlock.size())
            return 0;
    std::vector<uint8_t> bytes = ToBytes();
    return CSafeFileWriter::WriteFile(path, bytes.data(), bytes.size()) ? 1 : 0;
}
