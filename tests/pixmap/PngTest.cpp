// PNG reading against ImageMagick's decoding of the fixture set, and PNG
// writing checked by pngcheck and ImageMagick.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"
#include "pixmap/PixMapPNG.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode through stream iterators. A file that cannot be opened gives
// an empty vector rather than an error, so a caller sees only missing bytes.
std::vector<uint8_t> ReadFileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the bytes and then rewinds, because the reader starts at the stream's current position
// and would otherwise begin at the end of the data.
void Fill(LHandleStream& s, const std::vector<uint8_t>& bytes)
{
    // The count is a named variable because the stream calls take it by reference and may change
    // it, as FullStream does.
    int32_t n = static_cast<int32_t>(bytes.size());
    s.PutBytes(bytes.data(), n);
    s.SetPosition(0);
}

// Takes the size from the stream's length and rewinds before reading, so it returns the full
// contents wherever the last write left the position.
std::vector<uint8_t> StreamBytes(LHandleStream& s)
{
    std::vector<uint8_t> out(static_cast<size_t>(s.GetLength()));
    s.SetPosition(0);
    int32_t n = static_cast<int32_t>(out.size());
    s.GetBytes(out.data(), n);
    return out;
}

// Each fixture is a pair in this directory: name.png is what the reader gets and name.rgba holds
// the pixels it must produce.
fs::path PngDir() { return fs::path(PM_TEST_DATA) / "pixmap" / "png"; }

// Four single bytes in file order with no padding. The write test copies raw RGBA output straight
// over a vector of these, so adding a field or changing a type would break that copy.
struct Rgba
{
    uint8_t r, g, b, a;
};

// Expected pixels: ImageMagick's rgba output, 8 or 16 bits per sample (16-bit
// samples reduced to their high byte, as the reader strips them).
std::vector<Rgba> Expected(const std::string& name, size_t count)
{
    std::vector<uint8_t> raw = ReadFileBytes(PngDir() / (name + ".rgba"));
    // The sample size follows from the file size. For 64 pixels, 256 bytes give 1 byte per sample
    // and 512 bytes give 2.
    const size_t bytesPerSample = raw.size() / (count * 4);
    std::vector<Rgba> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = raw.data() + i * 4 * bytesPerSample;
        // Steps by whole samples and takes the first byte of each, which for 16-bit samples is the
        // high byte.
        out[i] = Rgba{p[0], p[bytesPerSample], p[2 * bytesPerSample], p[3 * bytesPerSample]};
    }
    return out;
}

// Compares the pixmap's colours with independent RGBA pixels. A 32-bit result
// must match exactly (colour ignored where alpha is 0); an indexed result must
// show the same colours over white and be transparent where they are.
void ExpectSamePixels(const CPixMap& p, const std::vector<Rgba>& expected, const std::string& what)
{
    const int32_t w = p.Width(), h = p.Height();
    // Guards the indexing of expected below. A failed ASSERT leaves only this helper, so the
    // calling test carries on after it.
    ASSERT_EQ(size_t(w) * h, expected.size()) << what;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    // Counts wrong pixels so that one badly decoded image reports at most five failures instead of
    // one for each pixel.
    int bad = 0;
    for (int32_t y = 0; y < h && bad < 5; ++y) {
        p.ReadRowRGB(0, y, w, row.data());
        for (int32_t x = 0; x < w && bad < 5; ++x) {
            const Rgba& e = expected[size_t(y) * w + x];
            RGBAColor c(row[size_t(x)]);
            if (p.Depth() == 32) {
                // Alpha must agree everywhere. Colour counts only where something is visible,
                // since the colour stored under a fully transparent pixel may differ between
                // decoders.
                bool ok = c.Alpha() == e.a && (e.a == 0 || (c.Red() == e.r && c.Green() == e.g && c.Blue() == e.b));
                if (!ok)
                    ++bad;
                EXPECT_TRUE(ok) << what << " (" << x << "," << y << ") got " << std::hex << c.value << " want "
                                << int(e.r) << " " << int(e.g) << " " << int(e.b) << " " << int(e.a);
            } else {
                uint8_t r, g, b;
                ColorOverWhite(c, r, g, b);
                // Blends one channel over white with truncating division. For v = 100 and alpha
                // 128 this is (12800 + 32385) / 255 = 177; alpha 255 gives v itself and alpha 0
                // gives 255.
                const auto over = [&](uint8_t v) { return uint8_t((v * e.a + (255 - e.a) * 255) / 255); };
                // Transparent and opaque white look the same once blended, so the last condition
                // checks separately that a transparent pixel really has alpha 0.
                bool ok = r == over(e.r) && g == over(e.g) && b == over(e.b) && (e.a != 0 || c.Alpha() == 0);
                if (!ok)
                    ++bad;
                EXPECT_TRUE(ok) << what << " (" << x << "," << y << ") got " << std::hex << c.value << " want "
                                << int(e.r) << " " << int(e.g) << " " << int(e.b) << " " << int(e.a);
            }
        }
    }
}

bool HaveTool(const char* path) { return fs::exists(path); }

std::string TempPath(const std::string& name)
{
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's files.
    return (fs::temp_directory_path() / ("pixfilters_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Runs a command; answers its exit status and stdout.
int RunCommand(const std::string& cmd, std::vector<uint8_t>* out = nullptr)
{
    // The pipe carries stdout only; stderr goes wherever the command line sends it. A pipe that
    // cannot be opened gives -1 and leaves *out untouched.
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f)
        return -1;
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    size_t n;
    // Reads to the end of the output before pclose, so a command that writes more than the pipe
    // holds can finish normally.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    // This is the wait status from pclose, so 0 means a normal exit with code 0, and other values
    // are not the plain exit code. Callers should compare it with 0 only.
    int status = ::pclose(f);
    if (out)
        *out = std::move(data);
    return status;
}

struct FixtureCase
{
    const char* name;
    int depth; // depth of the pixmap the reader makes
};

} // namespace

TEST(PngRead, FixturesMatchImageMagick)
{
    // The depth column records the reader's choice, not the file's bit depth. Greys above one bit
    // are expected at 32. Palette images may keep their depth, widen to 8, drop to 1, or go to 32,
    // as pal8_trns_partial does.
    const FixtureCase cases[] = {
        {"grey1", 1},          {"grey2", 32},         {"grey4", 32},           {"grey8", 32},
        {"grey16", 32},        {"greyalpha8", 32},    {"greyalpha16", 32},     {"grey8_trns", 32},
        {"pal1", 8},           {"pal1_trns", 8},      {"pal1_bw", 1},          {"pal1_kw", 1},
        {"pal2", 8},           {"pal2_trns", 2},      {"pal2_white0", 2},      {"pal2_white2", 2},
        {"pal4", 8},           {"pal4_trns", 4},      {"pal4_full", 8},        {"pal8", 8},
        {"pal8_trns", 8},      {"pal8_trns_short", 8}, {"pal8_trns_partial", 32}, {"rgb8", 32},
        {"rgb16", 32},         {"rgba8", 32},         {"rgba16", 32},          {"rgba8_interlaced", 32},
        {"grey1_interlaced", 1}, {"pal4_interlaced", 4},
    };
    for (const auto& c : cases) {
        LHandleStream s;
        Fill(s, ReadFileBytes(PngDir() / (std::string(c.name) + ".png")));
        CPixMap p;
        // ASSERT ends the whole test here, because comparing pixels of an image that was not read
        // would only add noise.
        ASSERT_EQ(ReadPixMapFromPNG(s, p), 0) << c.name;
        EXPECT_EQ(p.Depth(), c.depth) << c.name;
        ExpectSamePixels(p, Expected(c.name, size_t(p.Width()) * p.Height()), c.name);
    }
}

namespace {

// Appends the most significant byte first, as PNG stores its integers. 40000 is 0x9C40, so the
// bytes are 0, 0, 0x9C, 0x40.
void PutBE32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(static_cast<uint8_t>(x >> s));
}

// Appends length, tag, data and CRC, which is 12 bytes more than the data. The tag must have at
// least four characters.
void Chunk(std::vector<uint8_t>& png, const char* tag, const std::vector<uint8_t>& data)
{
    PutBE32(png, static_cast<uint32_t>(data.size()));
    // Marked after the length has been written, because the CRC covers the tag and the data but
    // not the length field.
    const size_t start = png.size();
    png.insert(png.end(), tag, tag + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A PNG built byte by byte: rows are the unfiltered sample bytes of each row.
std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, int bitDepth, int colorType, const std::vector<uint8_t>& plte,
                             const std::vector<uint8_t>& trns, const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    // The three zeros are the compression method, the filter method and no interlacing.
    ihdr.insert(ihdr.end(), {uint8_t(bitDepth), uint8_t(colorType), 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    if (!plte.empty())
        Chunk(png, "PLTE", plte);
    if (!trns.empty())
        Chunk(png, "tRNS", trns);
    std::vector<uint8_t> raw;
    // Rows are taken as given and not checked against w and h, which lets a test build a header
    // that its image data does not match.
    for (const auto& r : rows) {
        // Each PNG row starts with a filter type byte; 0 means the samples follow unfiltered.
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // compressBound gives the largest possible result. compress then stores the real size in the
    // same variable, and the resize trims the buffer so that IDAT has no stray bytes at its end.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(size);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

// Returns the reader's status unchanged, so tests can check exact codes as well as the sign.
int16_t ReadBytes(const std::vector<uint8_t>& bytes, CPixMap& p)
{
    LHandleStream s;
    Fill(s, bytes);
    return ReadPixMapFromPNG(s, p);
}

// Advances the caller's state, wrapping modulo 2^32, so a fixed seed repeats the same pixels on
// each run. The low 8 bits are dropped because they repeat with short periods in this kind of
// generator; results lie in 0 to 0xFFFFFF.
uint32_t Lcg(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// A stream whose reads throw a 32-bit value, as some callers' streams do.
class ThrowingStream : public LStream
{
public:
    explicit ThrowingStream(int32_t value) : m_value(value) {}
    // Throws the value as an int32_t, before the buffer or the count is touched.
    int16_t GetBytes(void*, int32_t&) override { throw m_value; }
    int32_t m_value;
};

// A stream that refuses every write.
class FullStream : public LStream
{
public:
    int16_t PutBytes(const void*, int32_t& count) override
    {
        // Reports zero bytes written along with the error, so a caller that looks only at the
        // count also sees the failure.
        count = 0;
        return kErrWrite;
    }
};

// Makes n opaque random colours and advances the seed, so the order of calls decides which colours
// a case gets.
PixColorTable* RandomTable(int n, uint32_t& seed)
{
    std::vector<uint32_t> colours(static_cast<size_t>(n));
    for (uint32_t& c : colours)
        c = 0xFF000000u | (Lcg(seed) & 0xFFFFFFu);
    return FindOrMakeColorTable(colours.data(), static_cast<int16_t>(n), 0); // kept in the shared store
}

} // namespace

TEST(PngRead, PaletteWithoutWhiteGetsWhiteAppended)
{
    // 8-bit palette of 4 colours, none white, no tRNS: white becomes entry 0 and
    // the old entry 0 moves to index 4.
    const std::vector<uint8_t> plte = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    auto png = MakePng(4, 1, 8, 3, plte, {}, {{0, 1, 2, 3}});
    CPixMap p;
    ASSERT_EQ(ReadBytes(png, p), 0);
    ASSERT_EQ(p.Depth(), 8);
    ASSERT_EQ(ColorTableCount(p.ColorTable()), 5);
    EXPECT_EQ(p.ColorTable()->EntryColor(4), 0xFF0A141Eu);
    // The mask leaves alpha out, so the test fixes only the colour of the added entry.
    EXPECT_EQ(p.ColorTable()->EntryColor(0) & 0xFFFFFFu, 0xFFFFFFu);
    uint8_t idx[4];
    p.ReadIndexRow(0, 0, 4, idx);
    // The pixel that had index 0 in the file must follow its colour to index 4, while the other
    // pixels keep their indexes.
    EXPECT_EQ(idx[0], 4);
    EXPECT_EQ(idx[1], 1);
    EXPECT_EQ(idx[3], 3);
}

TEST(PngRead, TransparentEntryBecomesIndexZero)
{
    // tRNS with 4 values, entry 2 transparent: entries 2 and 0 exchange.
    const std::vector<uint8_t> plte = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    auto png = MakePng(4, 1, 8, 3, plte, {255, 255, 0, 255}, {{0, 1, 2, 3}});
    CPixMap p;
    ASSERT_EQ(ReadBytes(png, p), 0);
    // The count stays at 4: the transparent entry takes index 0, so no white is appended here.
    ASSERT_EQ(ColorTableCount(p.ColorTable()), 4);
    EXPECT_EQ(p.ColorTable()->EntryColor(2), 0xFF0A141Eu);
    uint8_t idx[4];
    p.ReadIndexRow(0, 0, 4, idx);
    // The pixels are renumbered with the table: file index 0 becomes 2 and file index 2 becomes 0.
    EXPECT_EQ(idx[0], 2);
    EXPECT_EQ(idx[2], 0);
}

TEST(PngRead, FullLowDepthPaletteDoesNotOverflowItsDepth)
{
    // 2-bit palette of 4 non-white colours: the appended white needs a fifth
    // index, so the image is read at 8 bits instead of wrapping indexes.
    const std::vector<uint8_t> plte = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto png = MakePng(4, 1, 2, 3, plte, {}, {{0x1B}}); // indexes 0, 1, 2, 3
    CPixMap p;
    ASSERT_EQ(ReadBytes(png, p), 0);
    EXPECT_EQ(p.Depth(), 8);
    uint32_t row[4];
    p.ReadRowRGB(0, 0, 4, row);
    EXPECT_EQ(row[0], 0xFF010203u);
    EXPECT_EQ(row[3], 0xFF0A0B0Cu);
}

TEST(PngRead, OneBitPaletteKeepsItsColours)
{
    // Red and blue, not black and white: read as an indexed image, not as grey.
    auto png = MakePng(8, 1, 1, 3, {255, 0, 0, 0, 0, 255}, {}, {{0xF0}});
    CPixMap p;
    ASSERT_EQ(ReadBytes(png, p), 0);
    uint32_t row[8];
    p.ReadRowRGB(0, 0, 8, row);
    EXPECT_EQ(row[0], 0xFF0000FFu);
    EXPECT_EQ(row[7], 0xFFFF0000u);
}

TEST(PngRead, FailuresAreNegativeStatusesAndLeaveThePixmapEmpty)
{
    auto good = MakePng(4, 1, 8, 0, {}, {}, {{0, 64, 128, 255}});
    {
        auto wide = MakePng(40000, 1, 8, 0, {}, {}, {});
        CPixMap p;
        // The exact status matters for this width, while the other failures in this test need only
        // be negative.
        EXPECT_EQ(ReadBytes(wide, p), -19);
        EXPECT_TRUE(p.IsEmpty());
    }
    // The cuts leave an empty stream, a partial signature, a header that stops after the width,
    // image data without its last four bytes, CRC and IEND, and a file lacking only its final
    // byte.
    for (size_t cut : {size_t(0), size_t(7), size_t(20), good.size() - 20, good.size() - 1}) {
        std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        CPixMap p;
        EXPECT_LT(ReadBytes(part, p), 0) << cut;
        EXPECT_TRUE(p.IsEmpty());
    }
    {
        auto bad = good;
        bad[bad.size() - 30] ^= 0x55; // damages the IDAT data or its CRC
        CPixMap p;
        EXPECT_LT(ReadBytes(bad, p), 0);
    }
    // Thrown 32-bit values whose low 16 bits are positive, or zero, must not
    // turn into a success or a positive status.
    for (int32_t thrown : {int32_t(0x61737274), int32_t(0), int32_t(-19), int32_t(70000)}) {
        ThrowingStream s(thrown);
        CPixMap p;
        int16_t st = ReadPixMapFromPNG(s, p);
        EXPECT_LT(st, 0) << thrown;
    }
    // The undamaged image must still read, which shows that the failures above come from the
    // damage and not from the test image.
    CPixMap ok;
    EXPECT_EQ(ReadBytes(good, ok), 0);
}

TEST(PngWrite, EveryDepthPassesPngcheckAndDecodesToOurPixels)
{
    uint32_t seed = 12345;
    struct Case
    {
        int depth, w, h, colours;
    };
    // Zero colours means no table is passed. The widths at depths 1, 2 and 4 end in the middle of
    // a byte, and the case with 7 colours has a table smaller than its depth allows.
    const Case cases[] = {{1, 13, 5, 0}, {2, 11, 4, 4}, {4, 9, 6, 16}, {4, 9, 3, 7}, {8, 17, 5, 200},
                          {16, 7, 5, 0}, {32, 10, 6, 0}};
    // Both programs are needed for the outside check. Without them only the round trip through our
    // own reader runs.
    const bool tools = HaveTool("/usr/bin/pngcheck") && HaveTool("/usr/bin/convert");
    for (const Case& c : cases) {
        PixColorTable* table = c.colours ? RandomTable(c.colours, seed) : nullptr;
        // The bounds start at (3, -2), so pixel calls must add that offset, while the row calls
        // below count from 0. This catches a writer that mixes the two.
        CPixMap p(PixRect{3, -2, 3 + c.w, -2 + c.h}, c.depth, table, 0, nullptr, false);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                uint32_t v = Lcg(seed);
                if (c.depth == 32) {
                    // Picks the alpha from the same random number as the colour, covering
                    // transparent, partial and opaque pixels, with opaque twice as likely as each
                    // other value.
                    const uint32_t alphas[] = {0, 128, 255, 255, 17};
                    v = (v & 0xFFFFFF) | (alphas[v % 5] << 24);
                } else if (c.depth == 16)
                    v = (v % 7 == 0) ? 0x7FFF : (v & 0x7FFF);
                else if (c.colours)
                    v %= c.colours;
                p.SetPixel(3 + x, -2 + y, v);
            }
        LHandleStream s;
        ASSERT_EQ(WritePixMapAsPNG(p, s), 0) << c.depth;
        std::vector<uint8_t> bytes = StreamBytes(s);
        if (tools) {
            const std::string file = TempPath("w" + std::to_string(c.depth) + ".png");
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before pngcheck opens it.
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
            EXPECT_EQ(RunCommand("/usr/bin/pngcheck -q '" + file + "' >/dev/null 2>&1"), 0) << c.depth;
            std::vector<uint8_t> raw;
            ASSERT_EQ(RunCommand("/usr/bin/convert '" + file + "' -depth 8 rgba:- 2>/dev/null", &raw), 0);
            std::vector<Rgba> expected(raw.size() / 4);
            std::memcpy(expected.data(), raw.data(), raw.size());
            ExpectSamePixels(p, expected, "written depth " + std::to_string(c.depth));
            if (c.depth >= 2 && c.depth <= 8) {
                // Index 0 is transparent white here, so other programs must see it transparent.
                for (int32_t y = 0; y < c.h; ++y)
                    for (int32_t x = 0; x < c.w; ++x)
                        EXPECT_EQ(expected[size_t(y) * c.w + x].a, p.GetPixel(3 + x, -2 + y) == 0 ? 0 : 255)
                            << "depth " << c.depth << " at " << x << "," << y;
            }
            fs::remove(file);
        }
        // And back through our reader.
        CPixMap back;
        ASSERT_EQ(ReadBytes(bytes, back), 0) << c.depth;
        ASSERT_EQ(back.Width(), c.w);
        ASSERT_EQ(back.Height(), c.h);
        std::vector<uint32_t> a(static_cast<size_t>(c.w)), b(static_cast<size_t>(c.w));
        for (int32_t y = 0; y < c.h; ++y) {
            p.ReadRowRGB(0, y, c.w, a.data());
            back.ReadRowRGB(0, y, c.w, b.data());
            for (int32_t x = 0; x < c.w; ++x) {
                RGBAColor ca(a[size_t(x)]), cb(b[size_t(x)]);
                // At depth 16 only the look over white has to survive, so both sides are flattened
                // first. Other depths must return the same value, alpha included.
                if (c.depth == 16) {
                    ca.FlattenOverWhite();
                    cb.FlattenOverWhite();
                }
                EXPECT_EQ(ca.value, cb.value) << "depth " << c.depth << " at " << x << "," << y;
            }
        }
        // Indexed images and one-bit images must come back at the depth they were written, not
        // widened.
        if (c.depth <= 8) {
            EXPECT_EQ(back.Depth(), c.depth);
        }
    }
}

TEST(PngWrite, StreamFailureIsReported)
{
    CPixMap p(PixRect{0, 0, 5, 5}, 32, nullptr, 0, nullptr, false);
    FullStream s;
    EXPECT_EQ(WritePixMapAsPNG(p, s), kErrWrite);
    CPixMap empty;
    LHandleStream h;
    // An empty pixmap must be refused before anything is written, so the stream length stays 0.
    EXPECT_LT(WritePixMapAsPNG(empty, h), 0);
    EXPECT_EQ(h.GetLength(), 0);
}

TEST(PngFile, SaveReplacesSafelyAndReadsBack)
{
    const fs::path file = TempPath("file.png");
    CPixMap p(PixRect{0, 0, 6, 4}, 32, nullptr, 0, nullptr, false);
    // A half-transparent pixel shows that the file keeps alpha and exact colour together.
    p.SetPixel(2, 1, 0x80102030);
    ASSERT_EQ(SavePixMapAsPNGFile(p, file), 0);
    CPixMap back;
    ASSERT_EQ(ReadPixMapFromPNGFile(file, back), 0);
    EXPECT_EQ(back.GetPixel(2, 1), 0x80102030u);
    // A save that cannot complete leaves the old file as it was.
    const std::vector<uint8_t> before = ReadFileBytes(file);
    CPixMap empty;
    EXPECT_LT(SavePixMapAsPNGFile(empty, file), 0);
    EXPECT_EQ(ReadFileBytes(file), before);
    fs::remove(file);
    EXPECT_EQ(ReadPixMapFromPNGFile(file, back), kErrRead);
    // back still held the earlier image, so this also checks that a failed read clears the old
    // contents.
    EXPECT_TRUE(back.IsEmpty());
}

// A chunk whose length claims more than the file holds is refused before
// libpng allocates it; image data and chunks that are really there are read.
TEST(PngRead, ChunkClaimingMoreThanTheFileHoldsIsRefusedBeforeReading)
{
    const auto good = MakePng(4, 1, 8, 0, {}, {}, {{0, 64, 128, 255}});
    const size_t afterHeader = 8 + 12 + 13; // signature and IHDR
    // Builds signature, IHDR and one more chunk with the claimed length but only present bytes
    // after its tag. No CRC is added, so a complete chunk needs present = claimed + 4, as in the
    // 9000000 + 4 case.
    auto withChunk = [&](const char* tag, uint32_t claimed, size_t present) {
        std::vector<uint8_t> png(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(afterHeader));
        PutBE32(png, claimed);
        png.insert(png.end(), tag, tag + 4);
        png.insert(png.end(), present, uint8_t{'x'});
        return png;
    };
    // Starts at offset 8, past the signature, and hands over the 8-byte length and tag found at
    // each offset asked for. It does no bounds check, so offsets must leave 8 bytes before the
    // end.
    auto scan = [](const std::vector<uint8_t>& png) {
        return PngHasImpossibleChunk(8, static_cast<int64_t>(png.size()), [&](int64_t at, uint8_t head[8]) {
            std::memcpy(head, png.data() + at, 8);
            return true;
        });
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> png;
        // A claim beyond the file counts as impossible only for large chunks other than IDAT:
        // 1,000,000 is let through and 9,000,000 is not.
        bool impossible;
    } cases[] = {
        {"whole file", good, false},
        {"text claiming 2 GB", withChunk("tEXt", 0x7FFFFFF0u, 100), true},
        {"text claiming 9 MB, 100 bytes there", withChunk("zTXt", 9000000, 100), true},
        {"text claiming 9 MB, all there", withChunk("tEXt", 9000000, 9000000 + 4), false},
        {"text claiming 1 MB, cut short", withChunk("tEXt", 1000000, 100), false},
        {"image data claiming 2 GB", withChunk("IDAT", 0x7FFFFFF0u, 100), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan(c.png), c.impossible) << c.what;
        // The reader itself must also refuse what the scan flags, which ties the check to real
        // reads.
        if (c.impossible) {
            CPixMap p;
            EXPECT_LT(ReadBytes(c.png, p), 0) << c.what;
        }
    }
}
