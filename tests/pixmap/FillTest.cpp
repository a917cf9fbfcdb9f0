// Region fill and shape separation against scipy.ndimage.label (4-connected)
// on random bitmaps (tools/pixfilters_label_cases.py), and the fill's own rules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapFiller.h"

namespace {

struct Region
{
    uint32_t count;
    uint16_t left, top, right, bottom;
};

struct LabelCase
{
    int w = 0, h = 0;
    std::vector<uint8_t> ink;
    std::vector<Region> regions;
    std::vector<uint32_t> labels;
};

std::vector<LabelCase> LoadLabelCases()
{
    std::ifstream in(std::filesystem::path(PM_TEST_DATA) / "pixmap" / "regions" / "labels.bin", std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    auto get = [&](void* out, size_t n) {
        if (pos + n > b.size())
            throw std::runtime_error("short label file");
        std::memcpy(out, b.data() + pos, n);
        pos += n;
    };
    char magic[4];
    get(magic, 4);
    uint32_t n;
    get(&n, 4);
    std::vector<LabelCase> cases(n);
    for (LabelCase& c : cases) {
        uint16_t w, h;
        get(&w, 2);
        get(&h, 2);
        c.w = w;
        c.h = h;
        c.ink.resize(size_t(w) * h);
        get(c.ink.data(), c.ink.size());
        uint32_t count;
        get(&count, 4);
        c.regions.resize(count);
        for (Region& r : c.regions) {
            get(&r.count, 4);
            get(&r.left, 2);
            get(&r.top, 2);
            get(&r.right, 2);
            get(&r.bottom, 2);
        }
        c.labels.resize(size_t(w) * h);
        get(c.labels.data(), c.labels.size() * 4);
    }
    return cases;
}

// A 1-bit pixmap of the case with its origin at (-5, 3).
std::unique_ptr<CPixMap> Bitmap(const LabelCase& c)
{
    auto p = std::make_unique<CPixMap>(PixRect{-5, 3, -5 + c.w, 3 + c.h}, 1, nullptr, 0, nullptr, false);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            p->SetPixel(-5 + x, 3 + y, c.ink[size_t(y) * c.w + x]);
    return p;
}

int CountInk(const CPixMap& p)
{
    int n = 0;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y)
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
            n += p.GetPixel(x, y) != 0;
    return n;
}

} // namespace

TEST(Fill, ShapesAgreeWithScipyLabels)
{
    const std::vector<LabelCase> cases = LoadLabelCases();
    ASSERT_FALSE(cases.empty());
    for (const LabelCase& c : cases) {
        std::unique_ptr<CPixMap> p = Bitmap(c);
        std::vector<CPixMap*> shapes;
        ASSERT_EQ(SplitIntoShapes(*p, 1, 1, shapes), static_cast<int>(c.regions.size())) << c.w << "x" << c.h;
        for (size_t k = 0; k < shapes.size(); ++k) {
            std::unique_ptr<CPixMap> s(shapes[k]);
            const Region& r = c.regions[k];
            EXPECT_EQ(s->Bounds(), (PixRect{-5 + r.left, 3 + r.top, -5 + r.right, 3 + r.bottom})) << "region " << k;
            EXPECT_EQ(CountInk(*s), static_cast<int>(r.count)) << "region " << k;
            EXPECT_TRUE(s->IsAlphaChannel());
            // Exactly the pixels of this label: holes and other regions stay white.
            for (int32_t y = s->Bounds().top; y < s->Bounds().bottom; ++y)
                for (int32_t x = s->Bounds().left; x < s->Bounds().right; ++x) {
                    const uint32_t label = c.labels[size_t(y - 3) * c.w + size_t(x + 5)];
                    ASSERT_EQ(s->GetPixel(x, y) != 0, label == k + 1) << "region " << k << " at " << x << "," << y;
                }
        }
        // A minimum drops the smaller regions only.
        std::vector<CPixMap*> big;
        SplitIntoShapes(*p, 3, 1, big);
        size_t expected = 0;
        for (const Region& r : c.regions)
            expected += r.count >= 3;
        EXPECT_EQ(big.size(), expected);
        for (CPixMap* s : big)
            delete s;
    }
}

TEST(Fill, WandRegionOfEverySeedAgreesWithScipy)
{
    const std::vector<LabelCase> cases = LoadLabelCases();
    for (const LabelCase& c : cases) {
        std::unique_ptr<CPixMap> p = Bitmap(c);
        // Seed each of the first regions at its last pixel in raster order.
        for (uint32_t k = 1; k <= std::min<uint32_t>(6, static_cast<uint32_t>(c.regions.size())); ++k) {
            int seed = -1;
            for (size_t i = 0; i < c.labels.size(); ++i)
                if (c.labels[i] == k)
                    seed = static_cast<int>(i);
            CPixMap mask;
            p->MakeFillRegionMask(-5 + seed % c.w, 3 + seed / c.w, 0, mask, nullptr);
            EXPECT_EQ(CountInk(mask), static_cast<int>(c.regions[k - 1].count));
            const Region& r = c.regions[k - 1];
            EXPECT_EQ(mask.Bounds(), (PixRect{-5 + r.left, 3 + r.top, -5 + r.right, 3 + r.bottom}));
        }
    }
}

TEST(Fill, RegionNeedingMoreThanTenThousandSegmentsIsComplete)
{
    // A comb: a full top row with 2-pixel teeth at every even column. Every
    // tooth tip is reachable only through its own tooth, and the fill holds a
    // pending segment per tooth at once.
    const int32_t w = 30001;
    CPixMap p(PixRect{0, 0, w, 3}, 1, nullptr, 0, nullptr, false);
    for (int32_t x = 0; x < w; ++x) {
        p.SetPixel(x, 0, 1);
        if (x % 2 == 0) {
            p.SetPixel(x, 1, 1);
            p.SetPixel(x, 2, 1);
        }
    }
    CPixMapFiller filler(p, false);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(filler.NextRegion(x, y));
    EXPECT_EQ(filler.RegionCount(), w + 2 * 15001);
    EXPECT_GT(filler.StackHighWater(), 10000u);
    EXPECT_FALSE(filler.NextRegion(x, y));
    // And the flood fill paints all of it: the same comb drawn in white on ink.
    CPixMap q(PixRect{0, 0, w, 3}, 1, nullptr, 0, nullptr, false);
    for (int32_t yy = 0; yy < 3; ++yy)
        for (int32_t xx = 0; xx < w; ++xx)
            q.SetPixel(xx, yy, p.GetPixel(xx, yy) ? 0 : 1);
    PixRect filled;
    q.FloodFill(PixPoint{0, 0}, 0, filled);
    EXPECT_EQ(filled, (PixRect{0, 0, w + 1, 4}));
    int white = 0;
    for (int32_t yy = 0; yy < 3; ++yy)
        for (int32_t xx = 0; xx < w; ++xx)
            white += q.GetPixel(xx, yy) == 0;
    EXPECT_EQ(white, 0);
}

TEST(Fill, ToleranceMarksAndPartialPaint)
{
    // Seed colour 0xFF808080; a neighbour at colour distance 5 gets mark
    // (10 - 5) x 127 / 10 = 63 and is painted with coverage 63 x 255 / 127 = 126.
    CPixMap p(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    p.SetPixel(0, 0, 0xFF808080);
    p.SetPixel(1, 0, 0xFF8A8A80); // (10 + 10) / 4 = 5
    p.SetPixel(2, 0, 0xFF000000);
    CPixMapFiller f(p, false);
    f.FillFromPoint(PixPoint{0, 0}, 10);
    EXPECT_EQ(f.Mark(0, 0), 127 | 0x80);
    EXPECT_EQ(f.Mark(1, 0), 63 | 0x80);
    EXPECT_EQ(f.Mark(2, 0), 0);
    f.PaintRegion(p, 0xFF000000);
    RGBAColor expected(0xFF8A8A80);
    expected.OverWithCoverage(RGBAColor(0xFF000000), 126);
    EXPECT_EQ(p.GetPixel(1, 0), expected.value);
    EXPECT_EQ(p.GetPixel(0, 0), 0xFF000000u);
}

TEST(Fill, SeedOutsideOrDiagonalNeighbours)
{
    CPixMap p(PixRect{0, 0, 4, 4}, 1, nullptr, 0, nullptr, false);
    p.SetPixel(0, 0, 1);
    p.SetPixel(1, 1, 1);
    PixRect filled;
    p.FloodFill(PixPoint{10, 10}, 0, filled);
    EXPECT_TRUE(filled.IsEmpty());
    std::vector<CPixMap*> shapes;
    ASSERT_EQ(SplitIntoShapes(p, 1, 1, shapes), 2);
    EXPECT_EQ(shapes[0]->Bounds(), (PixRect{0, 0, 1, 1}));
    EXPECT_EQ(shapes[1]->Bounds(), (PixRect{1, 1, 2, 2}));
    for (CPixMap* s : shapes)
        delete s;
    // The sink form counts what it handed over; the vector form the whole vector.
    std::vector<CPixMap*> more{nullptr};
    EXPECT_EQ(SplitIntoShapes(p, 1, 1, more), 3);
    for (CPixMap* s : more)
        delete s;
}
