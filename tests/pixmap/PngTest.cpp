// PNG reading against ImageMagick's decoding of the fixture set, and PNG
// writing checked by pngcheck and ImageMagick.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadFileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Fill(LHandleStream& s, const std::vector<uint8_t>& bytes)
{
    int32_t n = static_cast<int32_t>(bytes.size());
    s.PutBytes(bytes.data(), n);
    s.SetPosition(0);
}

std::vector<uint8_t> StreamBytes(LHandleStream& s)
{
    std::vector<uint8_t> out(static_cast<size_t>(s.GetLength()));
    s.SetPosition(0);
    int32_t n = static_cast<int32_t>(out.size());
    s.GetBytes(out.data(), n);
    return out;
}

fs::path PngDir() { return fs::path(PM_TEST_DATA) / "pixmap" / "png"; }

struct Rgba
{
    uint8_t r, g, b, a;
};

// Expected pixels: ImageMagick's rgba output, 8 or 16 bits per sample (16-bit
// samples reduced to their high byte, as the reader strips them).
std::vector<Rgba> Expected(const std::string& name, size_t count)
{
    std::vector<uint8_t> raw = ReadFileBytes(PngDir() / (name + ".rgba"));
    const size_t bytesPerSample = raw.size() / (count * 4);
    std::vector<Rgba> out(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = raw.data() + i * 4 * bytesPerSample;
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
    ASSERT_EQ(size_t(w) * h, expected.size()) << what;
    std::vector<uint32_t> row(static_cast<size_t>(w));
    int bad = 0;
    for (int32_t y = 0; y < h && bad < 5; ++y) {
        p.ReadRowRGB(0, y, w, row.data());
        for (int32_t x = 0; x < w && bad < 5; ++x) {
            const Rgba& e = expected[size_t(y) * w + x];
            RGBAColor c(row[size_t(x)]);
            if (p.Depth() == 32) {
                bool ok = c.Alpha() == e.a && (e.a == 0 || (c.Red() == e.r && c.Green() == e.g && c.Blue() == e.b));
                if (!ok)
                    ++bad;
                EXPECT_TRUE(ok) << what << " (" << x << "," << y << ") got " << std::hex << c.value << " want "
                                << int(e.r) << " " << int(e.g) << " " << int(e.b) << " " << int(e.a);
            } else {
                uint8_t r, g, b;
                ColorOverWhite(c, r, g, b);
                const auto over = [&](uint8_t v) { return uint8_t((v * e.a + (255 - e.a) * 255) / 255); };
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
    return (fs::temp_directory_path() / ("pixfilters_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Runs a command; answers its exit status and stdout.
int Run(const std::string& cmd, std::vector<uint8_t>* out = nullptr)
{
    FILE* f = ::popen(cmd.c_str(), "r");
    if (!f)
        return -1;
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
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
        ASSERT_EQ(ReadPixMapFromPNG(s, p), 0) << c.name;
        EXPECT_EQ(p.Depth(), c.depth) << c.name;
        ExpectSamePixels(p, Expected(c.name, size_t(p.Width()) * p.Height()), c.name);
    }
}
