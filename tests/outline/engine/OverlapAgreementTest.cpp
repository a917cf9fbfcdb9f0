// Overlap removal against independent tools: Shapely's union and symmetric
// difference of random polygon sets, and FreeType's rasteriser, which must
// fill the result the same under the non-zero and the even-odd rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "tests/outline/engine/OutlineTestSupport.h"
#include "tests/outline/engine/OverlapSupport.h"

using namespace overlaptest;

namespace {

// A star-shaped simple polygon, counter-clockwise: corners at increasing
// angles less than half a turn apart, seen from its centre.
Ring StarPolygon(std::mt19937& rng, int32_t spread, int32_t radius)
{
    std::uniform_int_distribution<int32_t> centre(0, spread), corners(4, 12), r(radius / 8, radius);
    std::uniform_real_distribution<double> jitter(0, 0.5);
    const int32_t cx = centre(rng), cy = centre(rng), n = corners(rng);
    Ring ring;
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i + jitter(rng)) / n;
        const double len = r(rng);
        const LPOINT p{cx + static_cast<int32_t>(std::lround(len * std::cos(a))),
                       cy + static_cast<int32_t>(std::lround(len * std::sin(a)))};
        if (ring.empty() || p.x != ring.back().x || p.y != ring.back().y)
            ring.push_back(p);
    }
    return ring;
}

// Rectangles on a coarse grid: shared edges, shared corners, collinear overlaps.
Ring GridRectangle(std::mt19937& rng)
{
    std::uniform_int_distribution<int32_t> cell(0, 8), size(1, 4);
    const int32_t x = cell(rng) * 50, y = cell(rng) * 50, w = size(rng) * 50, h = size(rng) * 50;
    return Ring{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

struct Set
{
    std::string name;
    std::vector<Ring> input;
};

std::vector<Set> RandomSets()
{
    std::mt19937 rng(20261214);
    std::vector<Set> sets;
    std::uniform_int_distribution<int32_t> count(2, 8);
    for (int32_t i = 0; i < 60; ++i) {
        Set s{"stars" + std::to_string(i), {}};
        const int32_t n = count(rng);
        for (int32_t k = 0; k < n; ++k)
            s.input.push_back(StarPolygon(rng, 1500, 700));
        sets.push_back(s);
    }
    for (int32_t i = 0; i < 30; ++i) {
        Set s{"grid" + std::to_string(i), {}};
        const int32_t n = count(rng);
        for (int32_t k = 0; k < n; ++k)
            s.input.push_back(GridRectangle(rng));
        sets.push_back(s);
    }
    for (int32_t i = 0; i < 10; ++i) {
        // Far out in the coordinate range.
        Set s{"far" + std::to_string(i), {}};
        const int32_t n = count(rng);
        for (int32_t k = 0; k < n; ++k) {
            Ring r = StarPolygon(rng, 200000, 90000);
            for (LPOINT& p : r)
                p = LPOINT{p.x + 700000, p.y - 900000};
            s.input.push_back(r);
        }
        sets.push_back(s);
    }
    return sets;
}

// The pixels FreeType fills for the rings (one unit = 1/8 pixel), under either rule.
std::vector<uint8_t> Raster(const std::vector<Ring>& rings, bool evenOdd, int32_t& width, int32_t& height)
{
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    int32_t points = 0;
    for (const Ring& r : rings)
        points += static_cast<int32_t>(r.size());
    FT_Outline outline{};
    FT_Outline_New(lib, static_cast<FT_UInt>(points), static_cast<FT_Int>(rings.size()), &outline);
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const Ring& r : rings)
        for (LPOINT p : r) {
            minX = std::min<int64_t>(minX, p.x);
            minY = std::min<int64_t>(minY, p.y);
            maxX = std::max<int64_t>(maxX, p.x);
            maxY = std::max<int64_t>(maxY, p.y);
        }
    // Scale so that the outline spans at most about 400 pixels.
    const double span = std::max<double>(1, std::max(maxX - minX, maxY - minY));
    const double scale = std::min(8.0, 400.0 * 64.0 / span);
    int32_t k = 0, c = 0;
    for (const Ring& r : rings) {
        for (LPOINT p : r) {
            outline.points[k].x = static_cast<FT_Pos>(std::lround((p.x - minX) * scale));
            outline.points[k].y = static_cast<FT_Pos>(std::lround((p.y - minY) * scale));
            outline.tags[k] = FT_CURVE_TAG_ON;
            ++k;
        }
        outline.contours[c++] = static_cast<short>(k - 1);
    }
    outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : 0;
    width = static_cast<int32_t>((maxX - minX) * scale / 64) + 2;
    height = static_cast<int32_t>((maxY - minY) * scale / 64) + 2;
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(height);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.pitch = width;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    bitmap.buffer = pixels.data();
    FT_Outline_Get_Bitmap(lib, &outline, &bitmap);
    FT_Outline_Done(lib, &outline);
    FT_Done_FreeType(lib);
    return pixels;
}

} // namespace

TEST(OverlapAgreement, RandomPolygonSetsMatchShapely)
{
    const std::vector<Set> sets = RandomSets();
    std::ostringstream text;
    int32_t rasterMismatches = 0;
    for (const Set& s : sets) {
        for (int32_t mode : {OVERLAP_ORIENT, OVERLAP_ORIENT | OVERLAP_EVENODD}) {
            OVERLAP o;
            Feed(o, s.input);
            ASSERT_EQ(o.RemoveOverlaps(mode), 0) << s.name;
            const std::vector<Ring> kept = Rings(o.kept);
            text << "SET " << s.name << ((mode & OVERLAP_EVENODD) != 0 ? "-eo evenodd" : "-nz nonzero") << "\nIN\n"
                 << RingsText(s.input) << "OUT\n"
                 << RingsText(kept) << "END\n";
            // The kept loops are oriented: both rules fill them the same.
            int32_t w1, h1, w2, h2;
            const auto nz = Raster(kept, false, w1, h1);
            const auto eo = Raster(kept, true, w2, h2);
            if (nz != eo) {
                ++rasterMismatches;
                ADD_FAILURE() << s.name << " mode " << mode << " fills differently under the two rules";
            }
        }
    }
    EXPECT_EQ(rasterMismatches, 0);
    const auto file = std::filesystem::temp_directory_path() / "pm_overlap_sets.txt";
    std::ofstream(file) << text.str();
    std::string out;
    ASSERT_EQ(outlinetest::RunCommand(std::string(outlinetest::kPython) + " " +
                                          outlinetest::ToolScript("outline_overlap_check.py") + " " + file.string(),
                                      &out),
              0)
        << out;
    std::istringstream lines(out);
    std::string line;
    int32_t checked = 0;
    while (std::getline(lines, line)) {
        ++checked;
        EXPECT_NE(line.find(" ok"), std::string::npos) << line;
    }
    EXPECT_EQ(checked, static_cast<int32_t>(2 * sets.size()));
    if (!::testing::Test::HasFailure() && std::getenv("PM_KEEP_OVERLAP_SETS") == nullptr)
        std::filesystem::remove(file);
}
