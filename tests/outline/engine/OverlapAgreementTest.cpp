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

#include "tests/outline/engine/OutlineTestSupport.h"
#include "tests/outline/engine/OverlapSupport.h"

using namespace overlaptest;

namespace {

// A star-shaped simple polygon, counter-clockwise: corners at increasing
// angles less than half a turn apart, seen from its centre.
Ring StarPolygon(std::mt19937& rng, int32_t spread, int32_t radius)
{
    // Corner distances run from an eighth of the radius up to the radius: for 700, from 87 to 700.
    // The lower bound keeps every corner off the centre while still giving deep notches.
    std::uniform_int_distribution<int32_t> centre(0, spread), corners(4, 12), r(radius / 8, radius);
    std::uniform_real_distribution<double> jitter(0, 0.5);
    const int32_t cx = centre(rng), cy = centre(rng), n = corners(rng);
    Ring ring;
    for (int32_t i = 0; i < n; ++i) {
        // The jitter stays under half a step, so neighbouring corners are between half a step and
        // one and a half steps apart. With the fewest corners, 4, the widest gap is 1.5 * 90 = 135
        // degrees, below the half turn that keeps the polygon simple.
        const double a = 2 * M_PI * (i + jitter(rng)) / n;
        const double len = r(rng);
        const LPOINT p{cx + static_cast<int32_t>(std::lround(len * std::cos(a))),
                       cy + static_cast<int32_t>(std::lround(len * std::sin(a)))};
        // Two neighbouring corners can round to the same point; the second is dropped so that no
        // zero-length edge lies between them.
        if (ring.empty() || p.x != ring.back().x || p.y != ring.back().y)
            ring.push_back(p);
    }
    return ring;
}

// Rectangles on a coarse grid: shared edges, shared corners, collinear overlaps.
Ring GridRectangle(std::mt19937& rng)
{
    // All coordinates are multiples of 50 between 0 and 600, so coincident edges and corners are
    // frequent rather than rare.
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
    // The seed is fixed so that a failure can be repeated. All three families draw from this one
    // generator in turn, so changing the number or order of draws in one changes every set after
    // it.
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
            // After the shift x lies between 610000 and 990000 and y between -990000 and -610000,
            // so products of two coordinates go far beyond 32 bits.
            Ring r = StarPolygon(rng, 200000, 90000);
            for (LPOINT& p : r)
                p = LPOINT{p.x + 700000, p.y - 900000};
            s.input.push_back(r);
        }
        sets.push_back(s);
    }
    return sets;
}

} // namespace

// Each set is run under both fill rules and collected as text, so that the Python tool starts only
// once, after the loop, and answers with one line per set and rule.
TEST(OverlapAgreement, RandomPolygonSetsMatchShapely)
{
    const std::vector<Set> sets = RandomSets();
    std::ostringstream text;
    int32_t rasterMismatches = 0;
    for (const Set& s : sets) {
        for (int32_t mode : {OVERLAP_ORIENT, OVERLAP_ORIENT | OVERLAP_EVENODD}) {
            // A new remover for each mode, so nothing is carried over from the other rule's run.
            OVERLAP o;
            Feed(o, s.input);
            ASSERT_EQ(o.RemoveOverlaps(mode), 0) << s.name;
            const std::vector<Ring> kept = Rings(o.kept);
            // The suffix keeps the two records of a set apart, and the word after it names the
            // rule under which the input is to be filled.
            text << "SET " << s.name << ((mode & OVERLAP_EVENODD) != 0 ? "-eo evenodd" : "-nz nonzero") << "\nIN\n"
                 << RingsText(s.input) << "OUT\n"
                 << RingsText(kept) << "END\n";
            // The kept loops are oriented: both rules fill them the same.
            int32_t w1, h1, w2, h2;
            // Both bitmaps come from the same rings and so have the same size; comparing the pixel
            // vectors is enough.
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
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool reads it.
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
    // Guards against a tool that stops early with only good lines: 100 sets under two rules must
    // give 200 lines.
    EXPECT_EQ(checked, static_cast<int32_t>(2 * sets.size()));
    // The file stays for inspection after a failure, or when the environment variable is set to
    // anything at all.
    if (!::testing::Test::HasFailure() && std::getenv("PM_KEEP_OVERLAP_SETS") == nullptr)
        std::filesystem::remove(file);
}
