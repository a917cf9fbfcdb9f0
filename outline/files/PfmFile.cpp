/*
 * Converts Windows printer font metrics between a file and a METRICSFILE, with integers stored low
 * byte first. ReadPFM loads the file into a PfmBytes, takes the header, finds the extension by the
 * type word, and from there reaches the widths, text metrics and kerning. WritePFM goes the other
 * way: it maps encoding slots to characters, computes where each variable-length part will land,
 * fills the fixed 199 bytes and then appends the rest in that same order. Both directions count
 * codes from the first code of the range, so character indexes and file codes differ by that
 * amount.
 */
#include "core/CSafeFileWriter.h"
#include "outline/files/PfmFile.h"

#include <sstream>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "outline/files/AfmFile.h"
#include "outline/files/MetricFileText.h"
#include "outline/font/FONT.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/METRICSFILE.h"
#include "outline/font/NameUtilities.h"

namespace
{

constexpr size_t kHeaderSize = 117;
constexpr size_t kExtensionSize = 30;
constexpr size_t kMetricsSize = 52;
constexpr uint32_t kDevice = 199;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Keeps the low 16 bits, so a negative value goes out in two's complement: -100 becomes the bytes
// 9C FF. The buffer must already hold index at + 1; nothing here grows it.
void Put16(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<size_t>(k)] = static_cast<uint8_t>((v >> (8 * k)) & 0xFF);
}

// Exact halves go down: 2.5 gives 2 and -2.5 gives -3, while 2.6 gives 3.
int32_t RoundHalfDown(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// Bytes at an offset of the file; missing bytes stay zero.
struct PfmBytes
{
    std::vector<uint8_t> data;
    // Set by the first read that runs short and not cleared again; ReadPFM then stops taking
    // kerning pairs but keeps what it has.
    bool failed = false;

    void Read(size_t offset, uint8_t* out, size_t n)
    {
        std::memset(out, 0, n);
        // The offset is compared first, so the subtraction cannot wrap for an offset past the end.
        // A read that begins inside the data still delivers the bytes that exist.
        if (offset >= data.size() || n > data.size() - offset) {
            failed = true;
            if (offset < data.size())
                std::memcpy(out, data.data() + offset, data.size() - offset);
            return;
        }
        std::memcpy(out, data.data() + offset, n);
    }
    // A zero-terminated string of at most 254 characters.
    std::string String(size_t offset)
    {
        std::string s;
        for (size_t i = offset; i < data.size() && s.size() < 254 && data[i] != 0; ++i)
            s.push_back(static_cast<char>(data[i]));
        return s;
    }
};

std::string Capitalized(std::string s)
{
    if (s.size() <= 2)
        return s;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(s[i]))
                                        : std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

} // namespace

int32_t ReadPFM(METRICSFILE& m, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return 1;
    PfmBytes f;
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (f.data.size() > (64u << 20))
        return 1;
    uint8_t h[kHeaderSize];
    f.Read(0, h, kHeaderSize);
    const int32_t first = h[95];
    const int32_t last = h[96];
    if (last < first)
        return -2;
    const int32_t n = last - first;
    FONTINFO& info = m.info;
    info.windowsCharset = h[85];
    const int32_t family = h[90] & 0xF0;
    info.windowsFamily = family >= 0x10 && family <= 0x50 ? family >> 4 : 0;
    if ((h[90] & 1) == 0)
        info.fixedPitch = 1;
    const uint16_t type = U16(h + 66);
    uint8_t ext[kExtensionSize] = {};
    uint8_t widths[512] = {};
    bool haveExtension = false;
    // Type 0x81 has the extension right after the header and finds the widths through it. Type
    // 0x80 has the widths there instead, followed by one spare width and then the extension: for
    // codes 32 to 255 it starts at 117 + 2 * 223 + 4 = 567. The 512 cap keeps the read within the
    // buffer when the range is 0 to 255.
    if (type == 0x81) {
        f.Read(kHeaderSize, ext, kExtensionSize);
        haveExtension = true;
        f.Read(U32(ext + 6), widths, static_cast<size_t>(std::min(2 * n + 4, 512)));
    } else if (type == 0x80) {
        f.Read(kHeaderSize, widths, static_cast<size_t>(std::min(2 * n + 2, 512)));
        f.Read(kHeaderSize + static_cast<size_t>(2 * n + 4), ext, kExtensionSize);
        haveExtension = true;
    }
    const size_t base = m.characters.size();
    for (int32_t c = first; c <= last; ++c) {
        CHARMETRIC ch;
        ch.width = U16(widths + 2 * (c - first));
        if (const char* name = m.encoding.GetName(c))
            ch.name = name;
        m.characters.push_back(std::move(ch));
    }
    if (h[97] < m.characters.size() - base)
        m.defaultCharacter = m.characters[base + h[97]].name;
    f.String(U32(h + 101)); // the device name, not kept
    const std::string face = f.String(U32(h + 105));
    // Without an extension the offset is 0, and a version word of 0x0100 begins with a zero byte,
    // so the name is then empty.
    const std::string driver = f.String(haveExtension ? U32(ext + 22) : 0);
    info.unitsPerEm = 1000;
    info.copyright = std::string(reinterpret_cast<const char*>(h + 6), strnlen(reinterpret_cast<const char*>(h + 6), 60));
    info.ParseCopyright();
    info.fontName = info.fullName = info.compatibleFullName = driver;
    info.familyName = info.menuName = info.macName = face;
    info.weightClass = U16(h + 83);
    info.weightName = Capitalized(WeightName(info.weightClass));
    info.styleName = h[80] != 0 ? "Italic" : "";
    if (info.weightClass != 400 && !info.weightName.empty())
        info.styleName += info.weightName;
    else if (info.styleName.empty())
        info.styleName = "Regular";
    // The header byte only tells italic from upright, so an italic font gets a fixed angle of -12;
    // the slant word that WritePFM stores is not used.
    info.italicAngle = h[80] != 0 ? -12.0 : 0.0;
    info.styleFlags = static_cast<uint16_t>((h[80] != 0 ? 1 : 0) | (info.weightClass > 500 ? 0x20 : 0));
    if (info.styleFlags == 0)
        info.styleFlags = 0x40;
    if (U16(h + 74) != 0)
        m.values.ascender = static_cast<int16_t>(U16(h + 74));
    uint8_t etm[kMetricsSize] = {};
    const uint32_t etmOffset = haveExtension ? U32(ext + 2) : 0;
    if (etmOffset != 0) {
        f.Read(etmOffset, etm, kMetricsSize);
        const auto underline = static_cast<int16_t>(U16(etm + 2 * 18));
        if (underline != 0) {
            info.underlinePosition = static_cast<int16_t>(-underline);
            info.underlineThickness = static_cast<int16_t>(U16(etm + 2 * 19));
        }
        if (const auto cap = static_cast<int16_t>(U16(etm + 2 * 7)))
            m.values.capHeight = cap;
        if (const auto x = static_cast<int16_t>(U16(etm + 2 * 8)))
            m.values.xHeight = x;
    }
    const uint32_t kernTable = haveExtension ? U32(ext + 14) : 0;
    if (kernTable != 0) {
        int32_t pairs = 0;
        size_t at = kernTable;
        if (type == 0x81) {
            uint8_t count[2];
            f.Read(kernTable, count, 2);
            pairs = U16(count);
            at += 2;
        } else if (type == 0x80) {
            pairs = U16(etm + 2 * 24) / 4;
        }
        // Pair codes become indexes by subtracting the first code, and pairs that leave the range
        // are dropped. With first 32 and no earlier characters, the pair 65, 86 sets kerning on
        // character 33 towards character 54.
        const int32_t chars = static_cast<int32_t>(m.characters.size() - base);
        for (int32_t i = 0; i < pairs && !f.failed; ++i) {
            uint8_t p[4];
            f.Read(at + 4 * static_cast<size_t>(i), p, 4);
            const int32_t a = p[0] - first;
            const int32_t b = p[1] - first;
            if (a >= 0 && a < chars && b >= 0 && b < chars)
                m.characters[base + static_cast<size_t>(a)].SetKern(static_cast<int32_t>(base) + b,
                                                                     static_cast<int16_t>(U16(p + 2)));
        }
    }
    return in.bad() ? 1 : 0;
}

// Offsets for strings, widths and kerning are worked out ahead of the bytes, so a change to one of
// these parts must be made both in the offset sums and in the append steps at the end.
int32_t WritePFM(const METRICSFILE& m, const std::filesystem::path& path, int32_t mode, const FONT* font)
{
    // Built in memory, then saved whole through the safe writer.
    std::ostringstream out;
    const FONTINFO& info = m.info;
    int32_t charset = info.windowsCharset;
    ENCODING e;
    if (mode & kPfmForceCodePage) {
        ENCODING::FromCodePage(1, &e, nullptr);
        charset = 0;
    } else if (m.encodingId == 0 || charset != 0) {
        e.SetNames(&m.encoding);
    } else {
        ENCODING::FromCodePage(1, &e, nullptr);
    }
    e.NameEmptySlots();
    std::vector<int32_t> slotChar;
    std::vector<bool> marked;
    std::vector<int32_t> codes;
    MapSlotsToCharacters(m, e, slotChar, marked, &codes);
    // The start values cross over, 255 and 0, so a search that finds nothing gives last < first
    // and the function returns before writing. They also cover the one slot each loop skips: a
    // character only in slot 255 leaves both at 255.
    int32_t first = 255;
    for (int32_t s = 0; s <= 254; ++s)
        if (slotChar[static_cast<size_t>(s)] >= 0) {
            first = s;
            break;
        }
    int32_t last = 0;
    for (int32_t s = 255; s >= 1; --s)
        if (slotChar[static_cast<size_t>(s)] >= 0) {
            last = s;
            break;
        }
    if (last < first)
        return -2;

    // The default character.
    int32_t def = -1;
    if (!m.defaultCharacter.empty())
        m.FindCharMetric(m.defaultCharacter.c_str(), def);
    for (const char* name : {"space", "bullet", "middot", "periodcentered"})
        if (def < 0)
            m.FindCharMetric(name, def);
    // A default character that has no code falls back to the first one, and the file holds the
    // distance from the first code: with first 32, code 149 is stored as 117.
    const int32_t defaultCode = def < 0 ? first : codes[static_cast<size_t>(def)];
    const int32_t defaultChar = defaultCode < 0 ? 0 : defaultCode - first;

    const std::string& familyFirst = !info.menuName.empty()     ? info.menuName
                                     : !info.familyName.empty() ? info.familyName
                                     : !info.preferredFamily.empty() ? info.preferredFamily
                                     : !info.fontName.empty()   ? info.fontName
                                                                : std::string("Untitled");
    const std::string face = ShortenName(familyFirst.substr(0, 255).c_str(), 27);
    const std::string fontName = MetricFilePostScriptName(info);
    // The device name "PostScript" takes 10 bytes and a zero, so the face starts at 210. With a
    // 5-character face, an 11-character font name and codes 32 to 255, the font name starts at
    // 216, the widths at 228 and the kerning at 228 + 448 = 676.
    const uint32_t faceOffset = kDevice + 11;
    const uint32_t driverInfo = faceOffset + static_cast<uint32_t>(face.size()) + 1;
    const uint32_t extentTable = driverInfo + static_cast<uint32_t>(fontName.size()) + 1;
    const uint32_t kernTable = extentTable + 2 * static_cast<uint32_t>(last - first + 1);

    // Kerning entries: (first code, second code, value), by second then first code.
    struct Entry
    {
        uint8_t a, b;
        int16_t v;
    };
    std::vector<Entry> entries;
    // Going by slot rather than by character repeats the pairs of a character that fills several
    // slots, once for each left code; the right side has just the code listed in codes.
    for (int32_t c = first; c <= last; ++c) {
        const int32_t ch = slotChar[static_cast<size_t>(c)];
        if (ch < 0)
            continue;
        for (const CHARKERN& k : m.characters[static_cast<size_t>(ch)].kerning) {
            if (k.right < 0 || static_cast<size_t>(k.right) >= codes.size() || codes[static_cast<size_t>(k.right)] < 0)
                continue;
            entries.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(codes[static_cast<size_t>(k.right)]),
                               static_cast<int16_t>(k.amount)});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return x.b != y.b ? x.b < y.b : x.a < y.a; });
    // The pair count is a 16-bit word in the file. The cut comes after the sort and before the
    // size is computed, so the highest second codes are lost and the size matches the bytes.
    if (entries.size() > 0xFFFF)
        entries.resize(0xFFFF);
    const uint32_t size = kernTable + 2 + 4 * static_cast<uint32_t>(entries.size());

    // Only the fixed part is allocated, for the Put calls; the variable parts are appended later
    // and must start at exactly 199.
    std::vector<uint8_t> b(kHeaderSize + kExtensionSize + kMetricsSize, 0);
    const SRECT& box = m.values.fontBox;
    Put16(b, 0, 0x0100);
    Put32(b, 2, size);
    const std::string notice = TruncateAtWord(info.copyright.substr(0, 255).c_str(), 60);
    std::memcpy(b.data() + 6, notice.data(), std::min<size_t>(notice.size(), 60));
    Put16(b, 66, 0x81);
    Put16(b, 68, 10);
    Put16(b, 70, 300);
    Put16(b, 72, 300);
    Put16(b, 74, box.yMax);
    // The part of the box height beyond the 1000-unit em, not below 0: yMax 900 and yMin -250 give
    // 150.
    Put16(b, 76, std::max(0, box.yMax + std::max(0, -static_cast<int32_t>(box.yMin)) - 1000));
    b[80] = static_cast<uint8_t>(info.styleFlags & 1);
    Put16(b, 83, info.weightClass > 0 ? info.weightClass : (info.styleFlags & 0x20) ? 700 : 400);
    b[85] = static_cast<uint8_t>(charset);
    Put16(b, 88, box.yMax - box.yMin);
    b[90] = static_cast<uint8_t>(std::clamp(info.windowsFamily, 0, 5) * 16 + (info.fixedPitch ? 0 : 1));
    Put16(b, 91, m.values.averageWidth);
    Put16(b, 93, m.values.maxAdvance);
    b[95] = static_cast<uint8_t>(first);
    b[96] = static_cast<uint8_t>(last);
    b[97] = static_cast<uint8_t>(defaultChar);
    Put32(b, 101, kDevice);
    Put32(b, 105, faceOffset);
    // Extension.
    const size_t x = kHeaderSize;
    Put16(b, x, 30);
    Put32(b, x + 2, kHeaderSize + kExtensionSize);
    Put32(b, x + 6, extentTable);
    Put32(b, x + 14, kernTable);
    Put32(b, x + 22, driverInfo);
    // Extended text metrics.
    int32_t capHeight = m.values.capHeight;
    int32_t descender = std::abs(m.values.descender);
    if (font != nullptr && font->info.unitsPerEm != 0) {
        // Brings the font's own units to the record's: an ascender of 1638 at 2048 units per em
        // becomes 799.8 at 1000 and is rounded to 800.
        const double s = static_cast<double>(info.unitsPerEm) / font->info.unitsPerEm;
        capHeight = RoundHalfDown(font->tt.ascender * s);
        descender = std::abs(RoundHalfDown(font->tt.descender * s));
    }
    // 26 words of two bytes fill the 52-byte block, and word 0 repeats that size. The slant is in
    // tenths of a degree with the sign turned, so -12.0 becomes 120. The pair count in word 24
    // must match the count written ahead of the entries.
    const int32_t etm[26] = {52, 240, 0, 1000, 3, 1000, 1000, capHeight, m.values.xHeight, capHeight, descender,
                             RoundHalfDown(-10 * info.italicAngle), 700, -100, 100, 100, -info.underlinePosition,
                             info.underlineThickness, 50, 100, 25, 25,
                             static_cast<int32_t>(std::floor((m.values.xHeight - 2.0 * info.underlineThickness) / 2)),
                             info.underlineThickness, static_cast<int32_t>(entries.size()), 0};
    for (int32_t i = 0; i < 26; ++i)
        Put16(b, kHeaderSize + kExtensionSize + 2 * static_cast<size_t>(i), etm[i]);
    auto text = [&](const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    text("PostScript");
    text(face);
    text(fontName);
    for (int32_t c = first; c <= last; ++c) {
        const int32_t ch = slotChar[static_cast<size_t>(c)];
        // A gap in the range still needs a width, because the table is indexed by code minus
        // first; it gets the average width.
        const int32_t w = ch >= 0 ? m.characters[static_cast<size_t>(ch)].width : m.values.averageWidth;
        b.push_back(static_cast<uint8_t>(w & 0xFF));
        b.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    b.push_back(static_cast<uint8_t>(entries.size() & 0xFF));
    b.push_back(static_cast<uint8_t>(entries.size() >> 8));
    for (const Entry& en : entries) {
        b.push_back(en.a);
        b.push_back(en.b);
        b.push_back(static_cast<uint8_t>(en.v & 0xFF));
        b.push_back(static_cast<uint8_t>((en.v >> 8) & 0xFF));
    }
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    out.flush();
    const std::string bytes = out.str();
    return CSafeFileWriter::WriteFile(path, bytes.data(), bytes.size()) ? 0 : 1;
}
