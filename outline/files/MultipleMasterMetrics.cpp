/*
 * Writes and reads MMM files, the binary metrics of a multiple-master font, and writes AMFM text
 * files with one AFM file per master. For an MMM file, Classify first sorts the glyphs into coded
 * and uncoded ones and collects their kerning pairs; WriteMMM computes the offsets of the sections
 * from those counts and then writes the sections in that same order. ReadMMM follows the stored
 * offsets, maps codes and names back to glyphs and applies the parts its flags ask for. Values in
 * the file are in 1/1000 em, so both directions scale by the font's units per em.
 */
#include "outline/files/MultipleMasterMetrics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/CSafeFileWriter.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/Geometry.h"
#include "outline/files/AfmFile.h"
#include "outline/files/MetricFileText.h"
#include "outline/font/ENCODING.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"
#include "outline/font/METRICSFILE.h"
#include "outline/font/NameUtilities.h"

namespace
{

// These sizes are also offsets: the glyph names start right after the header, and the variable
// parts of axis and master records right after their fixed parts. A field added to or taken from a
// record must change its size here and the offsets ReadMMM uses.
constexpr uint32_t kHeaderSize = 376;
constexpr uint32_t kAxisRecordSize = 108;
constexpr uint32_t kMasterRecordSize = 152;
constexpr uint32_t kInstanceNameSize = 32;
constexpr int32_t kWindows1252 = 1; // code page "MS Windows 1252 Latin 1"

// Little-endian bytes at fixed offsets of a growing buffer.
class ByteWriter
{
public:
    void U8(uint8_t v) { mBytes.push_back(v); }
    void U16(int32_t v)
    {
        // Negative values keep their low 16 bits: -500 is stored as 0xFE0C, bytes 0C FE, and S16
        // of the reader gets -500 back.
        const auto u = static_cast<uint16_t>(v);
        U8(static_cast<uint8_t>(u & 0xFF));
        U8(static_cast<uint8_t>(u >> 8));
    }
    void U32(int64_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            U8(static_cast<uint8_t>((u >> shift) & 0xFF));
    }
    // 16.16 fixed point: 1.5 becomes 98304, or 0x18000.
    void Fixed(double v) { U32(RoundNearestHalfDownToInt(v * 65536.0)); }
    // A design coordinate, its fraction dropped, held to 32 bits.
    void Design(double v) { U16(RoundNearestHalfDownToInt(std::trunc(v))); }
    // The text cut to size bytes, zero-padded.
    void Text(const std::string& text, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    void Zeros(size_t n) { mBytes.insert(mBytes.end(), n, 0); }
    // Pads by the buffer's own size, which equals the file offset because the whole file is built
    // in one buffer.
    void PadTo(size_t multiple)
    {
        while (mBytes.size() % multiple)
            U8(0);
    }
    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// Reads of a file's bytes: everything outside the file reads as absent.
class ByteReader
{
public:
    explicit ByteReader(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    // Compares with the bytes left after offset instead of adding offset and size, so a huge value
    // from the file cannot wrap round and pass.
    bool Has(uint64_t offset, uint64_t size) const { return offset <= mBytes.size() && size <= mBytes.size() - offset; }
    // Bytes outside the file give 0 here and in the other number reads, so a caller that must tell
    // absence from a stored zero asks Has first.
    uint16_t U16(uint64_t at) const
    {
        return Has(at, 2) ? static_cast<uint16_t>(mBytes[at] | (mBytes[at + 1] << 8)) : 0;
    }
    int16_t S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint64_t at) const
    {
        if (!Has(at, 4))
            return 0;
        return static_cast<uint32_t>(mBytes[at]) | (static_cast<uint32_t>(mBytes[at + 1]) << 8) |
               (static_cast<uint32_t>(mBytes[at + 2]) << 16) | (static_cast<uint32_t>(mBytes[at + 3]) << 24);
    }
    // The signed cast brings negative numbers back: 0xFFFF8000 gives -0.5.
    double Fixed(uint64_t at) const { return static_cast<int32_t>(U32(at)) / 65536.0; }
    uint8_t U8(uint64_t at) const { return Has(at, 1) ? mBytes[at] : 0; }
    // The zero-terminated text of a field of size bytes.
    std::string Text(uint64_t at, uint64_t size) const
    {
        std::string out;
        for (uint64_t i = 0; i < size && Has(at + i, 1) && mBytes[at + i] != 0; ++i)
            out += static_cast<char>(mBytes[at + i]);
        return out;
    }
    size_t Size() const { return mBytes.size(); }

private:
    std::vector<uint8_t> mBytes;
};

const std::string& FirstPresent(std::initializer_list<const std::string*> texts, const std::string& fallback)
{
    for (const std::string* t : texts)
        if (!t->empty())
            return *t;
    return fallback;
}

const std::string kUntitled = "Untitled";

std::string MenuName(const FONTINFO& info)
{
    return FirstPresent({&info.menuName, &info.familyName, &info.preferredFamily, &info.fontName}, kUntitled);
}

bool HasAxis(const FONT& font, const char* name) { return font.axes.FindAxis(name) >= 0; }

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A pair of the file: left and right (codes or uncoded indexes) and the
// font's glyph and key row it came from.
struct SPair
{
    int32_t left = 0;
    int32_t right = 0;
    const GLYPH* glyph = nullptr;
    int32_t row = 0;
};

// What the writer derives from the font before it writes.
struct SLayout
{
    std::vector<int32_t> glyphCode;     // per glyph: its code, -1 uncoded, -2 not written
    std::vector<int32_t> uncodedIndex;  // per glyph: its index among the uncoded, -1
    std::vector<int32_t> uncoded;       // glyph indexes
    std::array<int32_t, 256> codeGlyph{};
    // Starting at 255 and 0 makes the count of codes come out as 0 when no glyph has a code.
    int32_t first = 255;
    int32_t last = 0;
    int32_t codes = 0;
    int32_t defaultChar = 0;
    std::vector<SPair> codedPairs;
    std::vector<SPair> uncodedPairs;
    std::vector<std::array<double, 4>> instances; // design positions
};

// Sorts the named glyphs into coded and uncoded ones, then collects the kerning pairs and the
// instances to list. WriteMMM takes its counts and its writing order from this one result, which
// keeps offsets and data in step.
SLayout Classify(FONT& font)
{
    SLayout l;
    ENCODING e;
    // Which code a glyph gets depends on the font's mode: by its name in code page 1252, or by the
    // font's own encoding.
    if (font.codePageMode != 0)
        ENCODING::FromCodePage(kWindows1252, &e, nullptr);
    else
        e.SetNames(font.encoding.get());
    const int32_t n = font.GetGlyphCount();
    l.glyphCode.assign(static_cast<size_t>(n), -2);
    l.uncodedIndex.assign(static_cast<size_t>(n), -1);
    l.codeGlyph.fill(-1);
    for (int32_t g = 0; g < n; ++g) {
        const GLYPH* glyph = font.GetGlyph(g);
        // Nameless glyphs and .notdef keep the code -2 and appear nowhere in the file, neither
        // with a width nor in a pair.
        if (!glyph || !glyph->name || !*glyph->name || std::strcmp(glyph->name, ".notdef") == 0)
            continue;
        // The first slot above 0 that bears the name.
        int32_t slot = 0;
        if (e.FindNameExcept(glyph->name, slot) && slot > 0 && slot < 256) {
            l.glyphCode[static_cast<size_t>(g)] = slot;
            // When two glyphs bear the same name, the first keeps the code; the later one has the
            // same glyphCode, but its width and its own pairs are not written.
            if (l.codeGlyph[static_cast<size_t>(slot)] < 0)
                l.codeGlyph[static_cast<size_t>(slot)] = g;
        } else {
            l.glyphCode[static_cast<size_t>(g)] = -1;
            l.uncodedIndex[static_cast<size_t>(g)] = static_cast<int32_t>(l.uncoded.size());
            l.uncoded.push_back(g);
        }
    }
    // Stops at 254 because first already starts at 255, the right answer for a font whose one
    // coded glyph is there.
    for (int32_t s = 0; s < 255; ++s)
        if (l.codeGlyph[static_cast<size_t>(s)] >= 0) {
            l.first = s;
            break;
        }
    for (int32_t s = 255; s >= 0; --s)
        if (l.codeGlyph[static_cast<size_t>(s)] >= 0) {
            l.last = s;
            break;
        }
    l.codes = std::max(l.last - l.first + 1, 0);
    // The first of these names that the font has decides. The value is relative to the first code:
    // with first 32 and the space at 32 it is 0. A glyph without a code gives 0 as well.
    for (const char* name : {"space", "bullet", "middot", "periodcentered"}) {
        int32_t g = -1;
        if (!font.FindGlyph(name, g, 0) || g < 0 || g >= n)
            continue;
        const int32_t code = l.glyphCode[static_cast<size_t>(g)];
        l.defaultChar = code >= 0 ? code - l.first : 0;
        break;
    }
    for (int32_t c = l.first; c <= l.last && l.codes > 0; ++c) {
        const int32_t g = l.codeGlyph[static_cast<size_t>(c)];
        const GLYPH* glyph = g >= 0 ? font.GetGlyph(g) : nullptr;
        if (!glyph)
            continue;
        for (int32_t p = 0; p < KeyedValueCount(*glyph); ++p) {
            const int32_t right = glyph->keys[static_cast<size_t>(p)];
            // Both sides of a pair must be of the same kind, as the file has one list for codes
            // and one for uncoded indexes. A pair of a coded and an uncoded glyph is left out of
            // both.
            if (right < 0 || right >= n || l.glyphCode[static_cast<size_t>(right)] < 0)
                continue;
            l.codedPairs.push_back({c & 0xFF, l.glyphCode[static_cast<size_t>(right)] & 0xFF, glyph, p});
        }
    }
    for (size_t u = 0; u < l.uncoded.size(); ++u) {
        const GLYPH* glyph = font.GetGlyph(l.uncoded[u]);
        // Here left and right are positions in the uncoded list, not glyph indexes; the names in
        // the file follow the same order.
        for (int32_t p = 0; glyph && p < KeyedValueCount(*glyph); ++p) {
            const int32_t right = glyph->keys[static_cast<size_t>(p)];
            if (right < 0 || right >= n || l.uncodedIndex[static_cast<size_t>(right)] < 0)
                continue;
            l.uncodedPairs.push_back({static_cast<int32_t>(u), l.uncodedIndex[static_cast<size_t>(right)], glyph, p});
        }
    }
    // The current design position first, then each primary instance not yet listed.
    std::array<double, 4> current{};
    font.axes.WeightsToDesign(font.weights, current);
    // Rounded so that the exact comparison below can match: a computed 399.9999 becomes 400 and an
    // instance at 400 is not listed twice.
    for (double& v : current)
        v = RoundNearestHalfDown(v);
    l.instances.push_back(current);
    for (const VALUESET& instance : font.instances) {
        std::array<double, 4> design{};
        for (int32_t a = 0; a < font.axes.axisCount; ++a)
            design[static_cast<size_t>(a)] = instance.values[static_cast<size_t>(a)];
        if (std::find(l.instances.begin(), l.instances.end(), design) == l.instances.end())
            l.instances.push_back(design);
    }
    return l;
}

// Goes from the design position through master weights to a name, so an instance is named by the
// same function as exported files, here with blanks between the parts and in capitals.
std::string InstanceName(const FONT& font, const std::array<double, 4>& design)
{
    MMWEIGHTS w;
    font.axes.GetMasterWeights(design, w);
    return Upper(font.axes.MakeInstanceFileName("", w, " "));
}

// Offsets and written records both take the count from here; if one of them used the raw count,
// the sections after the axes would be misplaced.
int32_t Points(const FONT& font, int32_t axis)
{
    return std::clamp(font.axes.pointCounts[static_cast<size_t>(axis)], 0, MMAXES::kMaxPoints);
}

// Writes the fixed part of a master's block, 152 bytes with six matrix values. The three offsets
// passed in are relative to the start of the block, 0 for a list that is empty.
void WriteMasterRecord(ByteWriter& out, FONT& font, int32_t m, double scale, uint32_t uncodedWidthsAt,
                       uint32_t codedValuesAt, uint32_t uncodedValuesAt)
{
    const MASTERVALUES* hinting = font.GetMasterHinting(m);
    const MASTERVALUES mv = hinting ? *hinting : MASTERVALUES();
    const FONTINFO& info = font.info;
    auto S = [scale](double v) { return RoundNearestHalfDownToInt(v * scale); };
    // Orders the corners first, so a box stored with its sides swapped still gives left below
    // right and bottom below top.
    const int32_t x0 = S(std::min(mv.fontBox.xMin, mv.fontBox.xMax)), x1 = S(std::max(mv.fontBox.xMin, mv.fontBox.xMax));
    const int32_t y0 = S(std::min(mv.fontBox.yMin, mv.fontBox.yMax)), y1 = S(std::max(mv.fontBox.yMin, mv.fontBox.yMax));
    out.U16(x0);
    out.U16(y0);
    out.U16(x1);
    out.U16(y1);
    for (double v : mv.fontMatrix)
        out.Fixed(v);
    out.U16(S(mv.ascender));
    // In 1/1000 em already.
    const int32_t units = 1000;
    // How far the font box is higher than the em, never below 0: with top 950 and bottom -250 it
    // is 1200 - 1000 = 200. A bottom above the baseline counts as 0.
    out.U16(std::max(0, y1 + (y0 <= 0 ? -y0 : 0) - units) * 1000 / units);
    out.U16(mv.forceBold ? 800 : 400);
    out.U16(S(mv.averageWidth));
    out.U16(S(mv.maxAdvance));
    out.U16(S(mv.capHeight));
    out.U16(S(mv.xHeight));
    out.U16(S(mv.ascender));
    // Depths are stored as positive numbers: a descender of -200 is written as 200, and ReadMMM
    // turns the sign back. The underline position below changes its sign too.
    out.U16(-S(mv.descender));
    out.U16(0);
    out.U16(S(mv.stdVW));
    out.U16(0);
    out.U16(S(mv.stdHW));
    out.U16(0);
    for (int32_t v : {-500, 250, 500, 500})
        out.U16(v);
    out.U16(-S(info.underlinePosition));
    out.U16(S(info.underlineThickness));
    for (int32_t v : {50, 100, 25, 25})
        out.U16(v);
    // Places a line of the underline's thickness in the middle of the x-height: with 500 and 50 it
    // is 225, so the line runs from 225 to 275.
    out.U16(RoundNearestHalfDownToInt((S(mv.xHeight) - S(info.underlineThickness)) / 2.0));
    out.U16(S(info.underlineThickness));
    // Fills up to byte 124, where ReadMMM expects the first of the offsets below.
    out.Zeros(40);
    const int32_t axes = font.axes.axisCount;
    // The axis positions come first, four bytes per axis, then the same as design numbers in two
    // bytes each, then the widths. With two axes the offsets are 152, 160 and 164.
    out.U32(kMasterRecordSize);
    out.U32(kMasterRecordSize + 4 * axes);
    out.U32(kMasterRecordSize + 6 * axes);
    out.U32(uncodedWidthsAt);
    out.U32(codedValuesAt);
    out.U32(uncodedValuesAt);
    out.U32(0);
}

} // namespace

// Answers 0 when saved, 1 when the file could not be written and -2 for a font without an
// encoding. The third parameter is not used.
int32_t WriteMMM(FONT& font, const std::filesystem::path& path, int32_t)
{
    if (!font.encoding)
        return -2;
    // A font of 2048 units per em writes an advance of 1024 as 500; with no units per em the
    // values go out unscaled.
    const double scale = font.info.unitsPerEm ? 1000.0 / font.info.unitsPerEm : 1.0;
    auto S = [scale](double v) { return RoundNearestHalfDownToInt(v * scale); };
    const FONTINFO& info = font.info;
    const SLayout l = Classify(font);
    const int32_t axes = std::clamp(font.axes.axisCount, 0, MMAXES::kMaxAxes);
    const int32_t masters = std::max(font.GetMasterCount(), 1);

    // Counts a terminating zero for each name. Uncoded glyphs have a name, as Classify skips the
    // nameless ones.
    uint32_t nameSize = 0;
    for (int32_t g : l.uncoded)
        nameSize += static_cast<uint32_t>(std::strlen(font.GetGlyph(g)->name)) + 1;
    // Rounded up to an even offset, and the next one to a multiple of four. With 11 bytes of
    // names, 376 + 11 gives 388; three coded pairs then end at 394 and the uncoded ones start at
    // 396. The two PadTo calls below must do the same rounding.
    const uint32_t codedAt = (kHeaderSize + nameSize + 1) / 2 * 2;
    const uint32_t uncodedPairsAt = (codedAt + 2 * static_cast<uint32_t>(l.codedPairs.size()) + 3) / 4 * 4;
    const uint32_t axisTableAt = uncodedPairsAt + 4 * static_cast<uint32_t>(l.uncodedPairs.size());
    // One four-byte offset per axis, followed by the records, each with eight bytes per point.
    uint32_t axisTableSize = 4 * static_cast<uint32_t>(axes);
    for (int32_t a = 0; a < axes; ++a)
        axisTableSize += kAxisRecordSize + 8 * static_cast<uint32_t>(Points(font, a));
    const uint32_t masterTableAt = axisTableAt + axisTableSize;
    // From here to blockSize the offsets count from the start of a master's block. The lists have
    // the same length in every master, so one size serves them all.
    const uint32_t widthsAt = kMasterRecordSize + 6 * static_cast<uint32_t>(axes);
    const uint32_t uncodedWidthsAt = widthsAt + 2 * static_cast<uint32_t>(l.codes);
    const uint32_t codedValuesAt = uncodedWidthsAt + 2 * static_cast<uint32_t>(l.uncoded.size());
    const uint32_t uncodedValuesAt = codedValuesAt + 2 * static_cast<uint32_t>(l.codedPairs.size());
    const uint32_t blockSize = uncodedValuesAt + 2 * static_cast<uint32_t>(l.uncodedPairs.size());
    const uint32_t instancesAt = masterTableAt + 4 * static_cast<uint32_t>(masters) + blockSize * static_cast<uint32_t>(masters);

    ByteWriter out;
    // Header.
    out.U16(263);
    out.U16((info.fixedPitch ? 11 : 3) | (info.panose[1] == 4 || info.panose[1] == 5 ? 4 : 0));
    out.Text(TruncateAtWord(info.notice.c_str(), 72), 72);
    char version[16];
    // Three digits on each side, so version 1.2 becomes "001.002". The remainder of 1000 keeps the
    // text at seven characters, which leaves the eighth byte of the field as its zero.
    std::snprintf(version, sizeof version, "%.3u.%.3u", static_cast<unsigned>(info.versionMajor) % 1000,
                  static_cast<unsigned>(info.versionMinor) % 1000);
    out.Text(version, 8);
    out.Text(MetricFilePostScriptName(info), 80);
    out.U8(static_cast<uint8_t>(((info.styleFlags & 1) ? 1 : 0) | (info.panose[2] >= 2 && info.panose[2] <= 10 ? 4 : 0)));
    out.U8(static_cast<uint8_t>((HasAxis(font, "weight") ? 2 : 0) | (HasAxis(font, "serif") ? 4 : 0) |
                                (HasAxis(font, "italic") ? 1 : 0)));
    // The family goes into the high four bits: 2 is stored as 32, and ReadMMM shifts it back.
    // Values outside 1 to 5 become 0.
    out.U8(static_cast<uint8_t>(info.windowsFamily >= 1 && info.windowsFamily <= 5 ? info.windowsFamily * 16 : 0));
    out.U8(0);
    out.U16(info.windowsCharset);
    out.U16(l.first);
    out.U16(l.last);
    out.U16(l.defaultChar);
    out.U16(0);
    out.U16(static_cast<int32_t>(l.codedPairs.size()));
    out.U16(0);
    out.U16(static_cast<int32_t>(l.uncoded.size()));
    out.U16(static_cast<int32_t>(nameSize));
    out.U16(static_cast<int32_t>(l.uncodedPairs.size()));
    out.U16(info.unitsPerEm);
    out.U16(info.unitsPerEm);
    out.U32(644);
    out.U16(axes);
    out.U16(masters);
    out.U16(static_cast<int32_t>(l.instances.size()));
    out.Text(path.stem().string(), 5);
    out.U8(0);
    out.Text(ShortenName(MenuName(info).c_str(), masters == 1 ? 27 : 7), 32);
    out.Zeros(80);
    // A list without entries has offset 0, which ReadMMM takes as absent.
    out.U32(l.uncoded.empty() ? 0 : kHeaderSize);
    out.U32(l.codedPairs.empty() ? 0 : codedAt);
    out.U32(l.uncodedPairs.empty() ? 0 : uncodedPairsAt);
    out.Zeros(8);
    out.U32(axisTableAt);
    out.U32(masterTableAt);
    out.U32(instancesAt);
    out.Zeros(24);

    // Names of the uncoded glyphs, coded and uncoded pairs.
    for (int32_t g : l.uncoded) {
        out.Text(font.GetGlyph(g)->name, std::strlen(font.GetGlyph(g)->name));
        out.U8(0);
    }
    out.PadTo(2);
    // The order of these pairs is the order of the kerning values in every master block; a value
    // belongs to its pair by position alone.
    for (const SPair& p : l.codedPairs) {
        out.U8(static_cast<uint8_t>(p.left));
        out.U8(static_cast<uint8_t>(p.right));
    }
    out.PadTo(4);
    for (const SPair& p : l.uncodedPairs) {
        out.U16(p.left);
        out.U16(p.right);
    }

    // The axis table and the axes.
    uint32_t offset = 4 * static_cast<uint32_t>(axes);
    for (int32_t a = 0; a < axes; ++a) {
        // Counted from the start of the axis table. With two axes, the first having two points,
        // the offsets are 8 and 8 + 108 + 16 = 132.
        out.U32(offset);
        offset += kAxisRecordSize + 8 * static_cast<uint32_t>(Points(font, a));
    }
    for (int32_t a = 0; a < axes; ++a) {
        const MMAXIS& axis = font.axes.axes[static_cast<size_t>(a)];
        const auto& points = font.axes.points[static_cast<size_t>(a)];
        const int32_t n = Points(font, a);
        out.U16(static_cast<int32_t>(kAxisRecordSize) + 8 * n);
        // The design space keeps no type text apart from the name.
        out.Text(axis.name.substr(0, 31), 32);
        out.Text(axis.name.substr(0, 31), 32);
        // A blank, then up to four lower-case letters; a tag of fewer than four letters gets a
        // blank behind it as well. The rest of the six bytes is zero, and ReadMMM removes the
        // blanks again.
        std::string tag = " " + Lower(axis.tag.substr(0, 4));
        if (tag.size() < 5)
            tag += " ";
        out.Text(tag, 6);
        // The ends of the axis are its first and last points, so the points must be in rising
        // order. An axis without points gets 0 for both.
        out.Design(n > 0 ? points[0][0] : 0);
        out.Design(n > 0 ? points[static_cast<size_t>(n - 1)][0] : 0);
        out.U16(n);
        out.Zeros(22);
        out.U32(kAxisRecordSize);
        out.U32(0);
        for (int32_t i = 0; i < n; ++i) {
            // Eight bytes per point: the design coordinate, two zero bytes and the normalised
            // coordinate in 16.16.
            out.Design(points[static_cast<size_t>(i)][0]);
            out.U16(0);
            out.Fixed(points[static_cast<size_t>(i)][1]);
        }
    }

    // The master table and the masters.
    for (int32_t m = 0; m < masters; ++m)
        out.U32(4 * static_cast<uint32_t>(masters) + blockSize * static_cast<uint32_t>(m));
    for (int32_t m = 0; m < masters; ++m) {
        // Called before the master record and the average below, as both take averageWidth from
        // the master's values.
        font.ComputeAverageWidth(m);
        WriteMasterRecord(out, font, m, scale, l.uncoded.empty() ? 0 : uncodedWidthsAt,
                          l.codedPairs.empty() ? 0 : codedValuesAt, l.uncodedPairs.empty() ? 0 : uncodedValuesAt);
        const MASTERRECORD* record =
            m < static_cast<int32_t>(font.axes.masters.size()) ? &font.axes.masters[static_cast<size_t>(m)] : nullptr;
        // The master's normalised position is turned into design coordinates, the form ReadMMM
        // converts back. Without a record for the master, zeros keep the widths at their computed
        // offset.
        for (int32_t a = 0; a < axes; ++a)
            out.Fixed(record ? font.axes.NormalToDesign(a, record->vector[static_cast<size_t>(a)]) : 0.0);
        // The two-byte design position is worked out from weights that select this master alone.
        MMWEIGHTS own;
        own.Init(masters);
        own.SelectMaster(m);
        std::array<double, 4> design{};
        font.axes.WeightsToDesign(own, design);
        for (int32_t a = 0; a < axes; ++a)
            out.Design(design[static_cast<size_t>(a)]);
        const MASTERVALUES* hinting = font.GetMasterHinting(m);
        const int32_t average = S(hinting ? hinting->averageWidth : 0);
        for (int32_t c = l.first; c <= l.last && l.codes > 0; ++c) {
            const int32_t g = l.codeGlyph[static_cast<size_t>(c)];
            const GLYPH* glyph = g >= 0 ? font.GetGlyph(g) : nullptr;
            // The width table has a place for every code from first to last, so a code without a
            // glyph needs an entry too and gets the average width.
            out.U16(glyph ? S(glyph->GetAdvance(m).x) : average);
        }
        for (int32_t g : l.uncoded)
            out.U16(S(font.GetGlyph(g)->GetAdvance(m).x));
        for (const SPair& p : l.codedPairs)
            out.U16(S(GetKeyedValue(*p.glyph, p.row, m)));
        for (const SPair& p : l.uncodedPairs)
            out.U16(S(GetKeyedValue(*p.glyph, p.row, m)));
    }
    // The names follow one another without a count or terminator, cut or zero-filled to 32 bytes;
    // their number is in the header.
    for (const auto& design : l.instances)
        out.Text(InstanceName(font, design), kInstanceNameSize);
    return CSafeFileWriter::WriteFile(path, out.Bytes().data(), out.Size()) ? 0 : 1;
}

// Applies the parts that flags ask for and answers 0, or -1 when the file cannot be read, is not
// of the expected form or does not match the font's masters. Glyphs the font lacks are passed over
// and do not fail the reading.
int32_t ReadMMM(FONT& font, const std::filesystem::path& path, int32_t flags)
{
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return -1;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return -1;
    }
    const ByteReader r(std::move(bytes));
    // With at least 376 bytes, the fixed header fields read below are known to be inside the file.
    if (r.Size() < kHeaderSize || r.U16(0) != 263)
        return -1;
    if (flags & kMmmNames) {
        font.info.menuName = r.Text(208, 32);
        font.info.windowsCharset = r.S16(168);
        const int32_t family = r.U8(166);
        // Takes only 0x10, 0x20, 0x30, 0x40 and 0x50, so 0x20 gives 2; another value, or one with
        // low bits set, gives 0.
        font.info.windowsFamily = family >= 0x10 && family <= 0x50 && (family & 0xF) == 0 ? family >> 4 : 0;
    }
    const int32_t axes = r.U16(196);
    const int32_t masters = r.U16(198);
    // Each block of the file goes to the font's master of the same number, so the counts must
    // agree. The limit on axes protects the fixed arrays of the design space.
    if (masters != font.GetMasterCount() || masters < 1 || masters > MAXMASTERS || axes > MMAXES::kMaxAxes)
        return -1;
    const double scale = font.info.unitsPerEm / 1000.0;
    // Undoes the writer's scaling: at 2048 units per em, 500 becomes 1024. Held to 16 bits, since
    // the cast would otherwise wrap large values.
    auto Unscale = [scale](int32_t v) { return static_cast<int16_t>(std::clamp(
                                             RoundNearestHalfDownToInt(v * scale), -32768, 32767)); };

    // Codes and uncoded names to glyphs.
    const int32_t first = r.U16(170), last = r.U16(172);
    // Codes 32 to 255 give 224. A last code below the first, or above 255, gives none, and coded
    // widths and pairs are then skipped.
    const int32_t codes = last >= first && last < 256 ? last - first + 1 : 0;
    ENCODING e;
    ENCODING::FromCodePage(kWindows1252, &e, nullptr);
    std::vector<int32_t> codeGlyph(static_cast<size_t>(codes), -1);
    for (int32_t c = 0; c < codes; ++c) {
        const char* name = e.GetName(first + c);
        int32_t g = -1;
        if (name && font.FindGlyph(name, g, 0))
            codeGlyph[static_cast<size_t>(c)] = g;
    }
    const int32_t uncodedCount = r.U16(182);
    std::vector<int32_t> uncodedGlyph;
    uint64_t at = r.U32(320);
    const uint64_t namesEnd = at + r.U16(184);
    for (int32_t i = 0; i < uncodedCount && at != 0 && at < namesEnd && r.Has(at, 1); ++i) {
        const std::string name = r.Text(at, namesEnd - at);
        at += name.size() + 1;
        int32_t g = -1;
        // A name the font does not have still takes a place, as -1: widths and pairs refer to
        // uncoded glyphs by position, and leaving one out would shift those after it.
        uncodedGlyph.push_back(font.FindGlyph(name.c_str(), g, 0) ? g : -1);
    }
    const int32_t uncodedNames = static_cast<int32_t>(uncodedGlyph.size());

    if ((flags & kMmmDesignSpace) && axes > 0) {
        // Built aside and given to the font only at the end, so an axis record that runs past the
        // end of the file leaves the font's design space as it was.
        MMAXES space;
        space.axisCount = axes;
        const uint64_t table = r.U32(340);
        for (int32_t a = 0; a < axes; ++a) {
            const uint64_t record = table + r.U32(table + 4 * static_cast<uint64_t>(a));
            if (!r.Has(record, kAxisRecordSize))
                return -1;
            MMAXIS& axis = space.axes[static_cast<size_t>(a)];
            // Init runs first; the tag it leaves stays in force only when the file's tag is empty
            // once its blanks are gone.
            axis.Init(r.Text(record + 34, 32).c_str());
            std::string tag = r.Text(record + 66, 6);
            tag.erase(std::remove(tag.begin(), tag.end(), ' '), tag.end());
            if (!tag.empty())
                axis.tag = tag;
            auto& points = space.points[static_cast<size_t>(a)];
            // The two ends of the axis map to 0 and 1 unless the record has at least two points of
            // its own inside the file, which then replace them.
            points[0] = {static_cast<double>(r.S16(record + 72)), 0.0};
            points[1] = {static_cast<double>(r.S16(record + 74)), 1.0};
            int32_t n = 2;
            const int32_t stored = std::min<int32_t>(r.U16(record + 76), MMAXES::kMaxPoints);
            const uint64_t pointsAt = record + r.U32(record + 100);
            if (stored >= 2 && r.Has(pointsAt, 8 * static_cast<uint64_t>(stored))) {
                for (int32_t i = 0; i < stored; ++i)
                    points[static_cast<size_t>(i)] = {static_cast<double>(r.S16(pointsAt + 8 * i)),
                                                      r.Fixed(pointsAt + 8 * i + 4)};
                n = stored;
            }
            space.pointCounts[static_cast<size_t>(a)] = n;
        }
        const uint64_t masterTable = r.U32(344);
        space.masterCount = masters;
        space.masters.assign(static_cast<size_t>(masters), MASTERRECORD());
        for (int32_t m = 0; m < masters; ++m) {
            const uint64_t block = masterTable + r.U32(masterTable + 4 * static_cast<uint64_t>(m));
            const uint64_t position = block + r.U32(block + 124);
            MASTERRECORD& master = space.masters[static_cast<size_t>(m)];
            master.number = m + 1;
            for (int32_t a = 0; a < axes; ++a)
                master.vector[static_cast<size_t>(a)] = space.DesignToNormal(a, r.Fixed(position + 4 * a));
            space.MakeInstanceName(m);
        }
        font.axes = space;
    }

    const uint64_t masterTable = r.U32(344);
    const int32_t codedPairs = r.U16(178), uncodedPairs = r.U16(186);
    const uint64_t codedPairsAt = r.U32(324), uncodedPairsAt = r.U32(328);
    // Once, ahead of the masters: the loop adds the values of one master after another to the same
    // pairs, and clearing inside it would drop those already read.
    if (flags & kMmmKerning)
        font.ClearAllKerning();
    for (int32_t m = 0; m < masters; ++m) {
        const uint64_t block = masterTable + r.U32(masterTable + 4 * static_cast<uint64_t>(m));
        if (!r.Has(block, kMasterRecordSize))
            return -1;
        if (flags & kMmmNames) {
            if (MASTERVALUES* mv = font.GetMasterHinting(m)) {
                mv->ascender = Unscale(r.S16(block + 32));
                mv->capHeight = Unscale(r.S16(block + 42));
                mv->xHeight = Unscale(r.S16(block + 44));
                // The file holds the depth as a positive number, so 200 becomes -200.
                mv->descender = -Unscale(r.S16(block + 48));
            }
        }
        auto setWidth = [&](int32_t g, uint64_t where) {
            GLYPH* glyph = g >= 0 ? font.GetGlyph(g) : nullptr;
            // Has is asked first because S16 answers 0 outside the file, which would set the
            // advance to zero. Glyphs with fewer masters than the font are passed over.
            if (glyph && m < glyph->masters && r.Has(where, 2)) {
                glyph->advances[m].x = Unscale(r.S16(where));
                glyph->changed = 1;
            }
        };
        if (flags & kMmmWidths) {
            const uint64_t widths = block + r.U32(block + 132);
            for (int32_t c = 0; c < codes; ++c)
                setWidth(codeGlyph[static_cast<size_t>(c)], widths + 2 * static_cast<uint64_t>(c));
            // Stored as 0 when the file has no uncoded glyphs; the block's own start would
            // otherwise be read as widths.
            const uint32_t uncodedWidths = r.U32(block + 136);
            for (int32_t i = 0; i < uncodedNames && uncodedWidths != 0; ++i)
                setWidth(uncodedGlyph[static_cast<size_t>(i)], block + uncodedWidths + 2 * static_cast<uint64_t>(i));
        }
        if (flags & kMmmKerning) {
            auto setPair = [&](int32_t left, int32_t right, uint64_t where) {
                GLYPH* glyph = left >= 0 ? font.GetGlyph(left) : nullptr;
                // The left glyph holds the pair and the right one is its key. If either is missing
                // from the font, the pair is dropped.
                if (!glyph || right < 0 || !r.Has(where, 2))
                    return;
                glyph->SetKeyedValue(right, Unscale(r.S16(where)), m, false, nullptr);
                glyph->changed = 1;
            };
            const uint32_t codedValues = r.U32(block + 140);
            for (int32_t p = 0; p < codedPairs && codedPairsAt != 0 && codedValues != 0; ++p) {
                // Pairs hold whole codes while codeGlyph starts at the first code: with first 32,
                // code 65 is entry 33. Codes outside the range are skipped below.
                const int32_t left = r.U8(codedPairsAt + 2 * static_cast<uint64_t>(p)) - first;
                const int32_t right = r.U8(codedPairsAt + 2 * static_cast<uint64_t>(p) + 1) - first;
                if (left < 0 || left >= codes || right < 0 || right >= codes)
                    continue;
                setPair(codeGlyph[static_cast<size_t>(left)], codeGlyph[static_cast<size_t>(right)],
                        block + codedValues + 2 * static_cast<uint64_t>(p));
            }
            const uint32_t uncodedValues = r.U32(block + 144);
            for (int32_t p = 0; p < uncodedPairs && uncodedPairsAt != 0 && uncodedValues != 0; ++p) {
                const int32_t left = r.U16(uncodedPairsAt + 4 * static_cast<uint64_t>(p));
                const int32_t right = r.U16(uncodedPairsAt + 4 * static_cast<uint64_t>(p) + 2);
                // Compared with the number of names really read, which can be smaller than the
                // header's count when the name table ends early.
                if (left >= uncodedNames || right >= uncodedNames)
                    continue;
                setPair(uncodedGlyph[static_cast<size_t>(left)], uncodedGlyph[static_cast<size_t>(right)],
                        block + uncodedValues + 2 * static_cast<uint64_t>(p));
            }
        }
    }
    if (!font.IsModified())
        font.SetModified(1);
    return 0;
}

// Writes the master file first and answers 1 without any AFM files if that fails. A failed AFM
// file also gives 1, but the remaining masters are still written.
int32_t WriteAMFM(FONT& font, const std::filesystem::path& path, int32_t mode)
{
    std::ostringstream out;
    auto line = [&](const std::string& text) { out << text << kMetricFileEol; };
    char number[64];
    auto fixed = [&](const char* format, double v) {
        std::snprintf(number, sizeof number, format, v);
        // Returns a copy, so that two calls in one expression do not overwrite each other's digits
        // in the shared buffer.
        return std::string(number);
    };
    const FONTINFO& info = font.info;
    const MMAXES& space = font.axes;
    const int32_t axes = std::clamp(space.axisCount, 0, MMAXES::kMaxAxes);
    const int32_t masters = std::max(font.GetMasterCount(), 1);
    METRICSFILE current(&font, &font.weights, 0);

    line("StartMasterFontMetrics 4.1");
    out << AfmCommentLines(info);
    auto textLine = [&](const char* key, const std::string& value) {
        if (const std::string ascii = MetricFileAscii(value); !ascii.empty())
            line(key + (" " + ascii));
    };
    textLine("FullName", info.fullName);
    line("FontName " + MetricFilePostScriptName(info));
    textLine("FamilyName", info.familyName);
    // "All" when the design space has a weight axis, since no single weight name fits; otherwise
    // the font's weight name, or "Roman" if it has none.
    line("Weight " + (space.FindAxis("weight") >= 0 ? std::string("All")
                      : !info.weightName.empty()    ? MetricFileAscii(info.weightName)
                                                    : std::string("Roman")));
    out << AfmFontDetailLines(info, current.values);
    // Character sets 2 and 200 are written as FontSpecific even when the mode asks for the
    // standard encoding in every case.
    const bool standard = StandardEncodingFlag(current.encodingId, mode) && info.windowsCharset != 2 &&
                          info.windowsCharset != 200;
    line(std::string("EncodingScheme ") + (standard ? "AdobeStandardEncoding" : "FontSpecific"));
    line("Masters " + std::to_string(masters));
    line("Axes " + std::to_string(axes));
    auto weightVector = [&](const MMWEIGHTS& w) {
        std::string text = "WeightVector [";
        // Writes one number per master even if the weights hold fewer, with 0 for the rest.
        // Weights of 0.25 and 0.75 give "WeightVector [0.2500 0.7500 ]".
        for (int32_t m = 0; m < masters; ++m)
            text += fixed("%.4f ", m < w.count && m < MAXMASTERS ? w.x[m] : 0.0);
        return text + "]";
    };
    line(weightVector(font.weights));
    std::string text = "BlendDesignPositions [";
    for (int32_t m = 0; m < masters; ++m) {
        text += "[";
        for (int32_t a = 0; a < axes; ++a)
            text += fixed("%.4f ", m < static_cast<int32_t>(space.masters.size())
                                       ? space.masters[static_cast<size_t>(m)].vector[static_cast<size_t>(a)]
                                       : 0.0);
        text += "]";
    }
    line(text + "]");
    // Each point is a pair of design and normalised coordinate: 400 mapped to 0 is written
    // "[400.00 0.00 ]".
    text = "BlendDesignMap [";
    for (int32_t a = 0; a < axes; ++a) {
        text += "[";
        for (int32_t i = 0; i < std::clamp(space.pointCounts[static_cast<size_t>(a)], 0, MMAXES::kMaxPoints); ++i) {
            const auto& p = space.points[static_cast<size_t>(a)][static_cast<size_t>(i)];
            text += "[" + fixed("%.2f ", p[0]) + fixed("%.2f ", p[1]) + "]";
        }
        text += "]";
    }
    line(text + "]");
    text = "BlendAxisTypes [";
    for (int32_t a = 0; a < axes; ++a)
        text += "/" + space.axes[static_cast<size_t>(a)].name + " ";
    line(text + "]");
    for (int32_t a = 0; a < axes; ++a) {
        line("StartAxis");
        line("AxisLabel " + space.axes[static_cast<size_t>(a)].name);
        // The design space keeps no type text apart from the name.
        line("AxisType " + space.axes[static_cast<size_t>(a)].name);
        line("EndAxis");
    }
    line("StartPrimaryFonts " + std::to_string(font.instances.size()));
    text.clear();
    // The instances share one line with the closing keyword: two axes at 400 and 600 give "PC
    // 400.0 600.0 ; EndPrimaryFonts". Without instances the keyword stands alone.
    for (const VALUESET& instance : font.instances) {
        text += "PC ";
        for (int32_t a = 0; a < axes; ++a)
            text += fixed("%.1f", instance.values[static_cast<size_t>(a)]) + " ";
        text += "; ";
    }
    line(text + "EndPrimaryFonts");
    for (int32_t m = 0; m < masters; ++m) {
        // Weights that select one master give both its WeightVector line and the suffix of its
        // names.
        MMWEIGHTS w;
        w.Init(masters);
        w.SelectMaster(m);
        line("StartMaster");
        line(weightVector(w));
        line("FontName " + MetricFileAscii(space.MakeInstanceFileName(MetricFilePostScriptName(info).c_str(), w, "_")));
        line("FullName " + MetricFileAscii(space.MakeInstanceFileName(info.fullName.c_str(), w, " ")));
        textLine("FamilyName", info.familyName);
        line("EndMaster");
    }
    line("EndMasterFontMetrics");
    out.flush();
    const std::string bytes = out.str();
    if (!CSafeFileWriter::WriteFile(path, bytes.data(), bytes.size()))
        return 1;

    // One AFM file per master beside it.
    std::string base = path.stem().string();
    // The last two characters of the name make room for the master's number: "MyFontMM.amfm" gives
    // MyFont00.afm, MyFont01.afm and so on. A name of fewer than two characters leaves only the
    // number.
    base = base.substr(0, base.size() >= 2 ? base.size() - 2 : 0);
    int32_t result = 0;
    for (int32_t m = 0; m < masters; ++m) {
        MMWEIGHTS w;
        w.Init(masters);
        w.SelectMaster(m);
        METRICSFILE record(&font, &w, 1);
        char name[16];
        std::snprintf(name, sizeof name, "%.2d", static_cast<int>(m));
        if (WriteAFM(record, path.parent_path() / (base + name + ".afm"), mode) != 0)
            result = 1;
    }
    return result;
}
