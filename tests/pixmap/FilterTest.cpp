// Convolutions, adjustments and noise filters against
// tools/pixfilters_filter_cases.py, which
// computes the results from the formulas alone; plus the edge cases that need
// no table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"
#include "pixmap/ThresholdSettings.h"

namespace {

// One record of the case file. What ip and dp mean depends on op, as the switch in
// MatchTheFormulasAtEveryDepth shows. input and expected hold w x h pixel values row by row, one
// 32-bit number per pixel whatever the depth.
struct FilterCase
{
    std::string name;
    int op = 0, depth = 0, w = 0, h = 0;
    int32_t ip[6] = {};
    double dp[3] = {};
    int s = 0;
    int32_t scale = 0;
    // The weights are stored row by row, s x s of them; s = 0 means the operation takes no kernel.
    std::vector<int16_t> kernel;
    std::vector<uint32_t> table, input, expected;
};

// Reads the case file front to back from a copy it owns. The data carries no field tags, so the
// order and the width of the calls are the format: one wrong type shifts everything after it.
class Reader
{
public:
    explicit Reader(std::vector<uint8_t> b) : m_b(std::move(b)) {}
    template <class T> T Get()
    {
        T v;
        if (m_pos + sizeof(T) > m_b.size())
            throw std::runtime_error("short case file");
        // The bytes are copied, not read through a cast pointer, because fields follow each other
        // without padding and may be misaligned for T. They are taken in the machine's own byte
        // order.
        std::memcpy(&v, m_b.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return v;
    }
    std::string Str(size_t n)
    {
        std::string s(reinterpret_cast<const char*>(m_b.data() + m_pos), n);
        m_pos += n;
        return s;
    }

private:
    std::vector<uint8_t> m_b;
    size_t m_pos = 0;
};

std::vector<FilterCase> LoadCases()
{
    std::ifstream in(std::filesystem::path(PM_TEST_DATA) / "pixmap" / "filters" / "cases.bin", std::ios::binary);
    Reader r(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (r.Str(4) != "PXF1")
        throw std::runtime_error("bad case file");
    // The count comes before the records, so the vector gets its final size at once and is filled
    // in place.
    const uint32_t n = r.Get<uint32_t>();
    std::vector<FilterCase> cases(n);
    for (FilterCase& c : cases) {
        // The name is stored as a length byte followed by that many characters, with no
        // terminating zero.
        c.name = r.Str(r.Get<uint8_t>());
        c.op = r.Get<uint8_t>();
        c.depth = r.Get<uint8_t>();
        c.w = r.Get<uint16_t>();
        c.h = r.Get<uint16_t>();
        // All six integers and three doubles are present in every record, used or not, which keeps
        // this part the same for all operations.
        for (int32_t& v : c.ip)
            v = r.Get<int32_t>();
        for (double& v : c.dp)
            v = r.Get<double>();
        c.s = r.Get<uint16_t>();
        c.scale = r.Get<int32_t>();
        c.kernel.resize(size_t(c.s) * c.s);
        for (int16_t& v : c.kernel)
            v = r.Get<int16_t>();
        c.table.resize(r.Get<uint16_t>());
        for (uint32_t& v : c.table)
            v = r.Get<uint32_t>();
        // The number of pixels is not stored but follows from w and h, so those must have been
        // read by now.
        c.input.resize(size_t(c.w) * c.h);
        for (uint32_t& v : c.input)
            v = r.Get<uint32_t>();
        c.expected.resize(size_t(c.w) * c.h);
        for (uint32_t& v : c.expected)
            v = r.Get<uint32_t>();
    }
    return cases;
}

// The pixmap of a case, at an origin away from (0, 0).
std::unique_ptr<CPixMap> Build(const FilterCase& c)
{
    // The table stays null when the case lists no colours, and the pixmap is then built without
    // one.
    PixColorTable* table = nullptr;
    if (!c.table.empty())
        table = FindOrMakeColorTable(c.table.data(), static_cast<int16_t>(c.table.size()), 0);
    // Pixel (x, y) of the case sits at (-4 + x, 7 + y). Code that mixes up pixmap coordinates and
    // row or column indexes gives wrong results here, while an origin of (0, 0) would hide it.
    auto p = std::make_unique<CPixMap>(PixRect{-4, 7, -4 + c.w, 7 + c.h}, c.depth, table, 0, nullptr, false);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            p->SetPixel(-4 + x, 7 + y, c.input[size_t(y) * c.w + x]);
    return p;
}

} // namespace

TEST(Filters, MatchTheFormulasAtEveryDepth)
{
    const std::vector<FilterCase> cases = LoadCases();
    // An empty or cut-down case file would otherwise pass without checking anything.
    ASSERT_GT(cases.size(), 100u);
    for (const FilterCase& c : cases) {
        std::unique_ptr<CPixMap> p = Build(c);
        // Operations 1 and 11 write to a destination of their own and set this; the others change
        // p in place. The comparison below picks whichever holds the output.
        std::unique_ptr<CPixMap> result;
        switch (c.op) {
        case 1: {
            result = std::make_unique<CPixMap>(p->Bounds(), 32, nullptr, 0, nullptr, false);
            // The destination starts with a marker value. Pixels the filter does not write keep
            // it, so the expected values also fix which area is rewritten.
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    result->SetPixel(-4 + x, 7 + y, 0x5A5A5A5A);
            p->ApplyCustomFilter(*result, c.kernel.data(), c.scale, static_cast<int16_t>(c.s));
            break;
        }
        case 2: p->Sharpen(c.ip[0]); break;
        case 3: p->Soften(c.ip[0]); break;
        case 4: p->FindEdges(); break;
        case 5: p->GaussianBlur(c.dp[0]); break;
        case 6: p->Emboss(c.dp[0], static_cast<uint16_t>(c.ip[0]), c.ip[1]); break;
        case 7:
            p->AdjustBrightnessContrast(static_cast<int16_t>(c.ip[0]), static_cast<int16_t>(c.ip[1]),
                                        static_cast<int16_t>(c.ip[2]));
            break;
        case 8: p->AdjustHueSaturation(c.dp[0], c.dp[1], c.dp[2]); break;
        case 9: {
            ThresholdSettings t;
            t.level = c.ip[0];
            t.mode = c.ip[1];
            p->ApplyThreshold(t);
            break;
        }
        case 10: p->Invert(); break;
        case 11: {
            // The destination has 1 bit per pixel, so the comparison sees only 0 or 1 for this
            // operation.
            result = std::make_unique<CPixMap>(p->Bounds(), 1, nullptr, 0, nullptr, false);
            p->ApplyKernel8(*result, c.kernel.data(), c.scale, static_cast<int16_t>(c.s));
            break;
        }
        case 12: p->SmartBlur(c.ip[0]); break;
        case 13: p->SmartDeNoise(c.ip[0], c.ip[1]); break;
        case 14: p->MedianFilter(static_cast<uint16_t>(c.ip[0])); break;
        default: FAIL() << "unknown operation " << c.op;
        }
        const CPixMap& got = result ? *result : *p;
        // At most three differing pixels are reported per case, so one broken filter does not bury
        // the others; the remaining cases still run.
        int bad = 0;
        for (int y = 0; y < c.h && bad < 3; ++y)
            for (int x = 0; x < c.w && bad < 3; ++x) {
                const uint32_t v = got.GetPixel(-4 + x, 7 + y), e = c.expected[size_t(y) * c.w + x];
                if (v != e) {
                    ++bad;
                    ADD_FAILURE() << c.name << " at " << x << "," << y << ": got " << std::hex << v << " want " << e;
                }
            }
    }
}

TEST(Filters, WhitePixmapIsLeftAlone)
{
    CPixMap p(PixRect{0, 0, 6, 5}, 32, nullptr, 0, nullptr, false);
    const int16_t k[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The pixmap is both source and destination. Without any ink there is nothing to filter, and
    // the call reports that by returning false.
    EXPECT_FALSE(p.ApplyCustomFilter(p, k, 0, 3));
    p.Sharpen(0);
    p.Soften(0);
    p.FindEdges();
    p.GaussianBlur(1.5);
    // Each of the calls above must leave transparent white as it is, without turning it into
    // opaque white or darkening it at the borders.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(p.GetPixel(x, y), kTransparentWhite);
}

TEST(Filters, OnlyTheGrownContentIsRewritten)
{
    // One ink pixel at (10, 10) of a 32 x 32 image: a 3 x 3 kernel rewrites
    // (10 - 2 .. 10 + 2); a marker farther away keeps its value.
    CPixMap p(PixRect{0, 0, 32, 32}, 32, nullptr, 0, nullptr, false);
    p.SetPixel(10, 10, 0xFF000000);
    CPixMap d(PixRect{0, 0, 32, 32}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            d.SetPixel(x, y, 0x12345678);
    // Only the centre weight is 1, so a rewritten pixel gets its source value, black or
    // transparent white. Neither equals the marker, which makes every write visible, blank pixels
    // included.
    const int16_t k[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
    p.ApplyCustomFilter(d, k, 0, 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Two pixels on each side of column and row 10 give 8 to 12, a block of 25 pixels.
            const bool inside = x >= 8 && x <= 12 && y >= 8 && y <= 12;
            if (!inside) {
                EXPECT_EQ(d.GetPixel(x, y), 0x12345678u) << x << "," << y;
            } else {
                EXPECT_NE(d.GetPixel(x, y), 0x12345678u) << x << "," << y;
            }
        }
}

TEST(Filters, GaussianRadiusZeroLeavesThePixmap)
{
    CPixMap p(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    p.SetPixel(1, 1, 0xFF000000);
    // The neighbour is checked too, because a blur that still ran would spread ink there even if
    // the centre stayed dark.
    p.GaussianBlur(0.0);
    EXPECT_EQ(p.GetPixel(1, 1), 0xFF000000u);
    EXPECT_EQ(p.GetPixel(2, 1), kTransparentWhite);
}

TEST(Filters, InvertOfOneBitInvertsItsPaddingToo)
{
    CPixMap p(PixRect{0, 0, 3, 2}, 1, nullptr, 0, nullptr, false);
    // The leftmost pixel is the highest bit, so the first byte is 0100 0000 before the inversion.
    p.SetPixel(1, 0, 1);
    p.Invert();
    EXPECT_EQ(p.GetPixel(0, 0), 1u);
    EXPECT_EQ(p.GetPixel(1, 0), 0u);
    EXPECT_EQ(p.Data()[0], 0xBF); // 1011 1111: the padding bits are set too
}

TEST(Threshold, RowModes)
{
    ThresholdSettings t;
    // Luminosity, level 50: the limit is 128.
    uint32_t lum[3] = {0xFF7F7F7F, 0xFF808080, 0x00000000}; // darkness 128, 127, transparent
    // Darkness is 255 minus the grey value: 0x7F gives 128 and reaches the limit, 0x80 gives 127
    // and does not. The third pixel has black colour bytes but alpha 0, so it counts as white.
    ThresholdRow(t, lum, 3, false);
    EXPECT_EQ(lum[0], kOpaqueBlack);
    EXPECT_EQ(lum[1], kTransparentWhite);
    EXPECT_EQ(lum[2], kTransparentWhite);
    // Even at level 0 pure white stays out: darkness 1 is marked and darkness 0 is not. With true
    // as the last argument the row receives 1 and 0 instead of colours.
    t.level = 0;
    uint32_t faint[2] = {0xFFFEFEFE, 0xFFFFFFFF};
    ThresholdRow(t, faint, 2, true);
    EXPECT_EQ(faint[0], 1u);
    EXPECT_EQ(faint[1], 0u);

    // Colour: transparent pixels stay in colour form and give 0 in value form;
    // with a grey reference only the lightness difference counts.
    t.mode = kThresholdColor;
    t.level = 10;
    // The reference is grey and has no usable hue, so pure red matches it: its lightness is (1 +
    // 0) / 2 = 0.5, next to 128 / 255. Black has lightness 0 and is too far away.
    t.color[0] = t.color[1] = t.color[2] = 128;
    uint32_t col[3] = {0x00123456, 0xFFFF0000, 0xFF000000};
    ThresholdRow(t, col, 3, false);
    EXPECT_EQ(col[0], 0x00123456u);
    EXPECT_EQ(col[1], kOpaqueBlack); // lightness 0.5, as the reference
    EXPECT_EQ(col[2], kTransparentWhite);
    uint32_t colValue[1] = {0x00123456};
    ThresholdRow(t, colValue, 1, true);
    EXPECT_EQ(colValue[0], 0u);

    // Opacity.
    t.mode = kThresholdOpacity;
    t.level = 50;
    // Only alpha decides: white at 0x80 = 128 turns opaque black, while black at 0x7F = 127
    // becomes transparent white.
    uint32_t op[2] = {0x80FFFFFF, 0x7F000000};
    ThresholdRow(t, op, 2, false);
    EXPECT_EQ(op[0], kOpaqueBlack);
    EXPECT_EQ(op[1], kTransparentWhite);

    // Hue band: value form marks what lies outside the band, greys included.
    t.mode = kThresholdHueBand;
    t.level = 33; // band 0.28 .. 0.38 holds green (1/3)
    uint32_t hue[3] = {0xFF00FF00, 0xFFFF0000, 0xFF808080};
    // ThresholdRow overwrites its row, so the second form needs a fresh copy of the same colours.
    uint32_t hueColour[3] = {0xFF00FF00, 0xFFFF0000, 0xFF808080};
    ThresholdRow(t, hue, 3, true);
    EXPECT_EQ(hue[0], 0u);
    EXPECT_EQ(hue[1], 1u);
    EXPECT_EQ(hue[2], 1u);
    // The colour form works the other way round: green, inside the band, becomes black and red
    // becomes transparent white, whereas the value form gave green 0 and red 1.
    ThresholdRow(t, hueColour, 3, false);
    EXPECT_EQ(hueColour[0], kOpaqueBlack);
    EXPECT_EQ(hueColour[1], kTransparentWhite);
}
