// Overlap removal of real glyphs flattened into one outline, against
// FontForge's removeOverlap: DejaVu Sans Bold composites whose parts overlap
// (quadratic), and DejaVu and URW glyphs united with a moved copy of
// themselves (quadratic and cubic).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/OVERLAP.h"
#include "tests/outline/engine/OutlineTestSupport.h"
#include "tests/outline/engine/OverlapSupport.h"

using namespace overlaptest;

namespace {

// An outline point in font units; off-curve points are the control points of quadratics or cubics,
// depending on the font.
struct FFPoint
{
    int32_t x, y;
    bool on;
};

struct FFGlyph
{
    std::string name;
    double area = 0; // after FontForge's removeOverlap
    std::vector<std::vector<FFPoint>> contours;
};

// Reads the tool's output as whitespace-separated records: GLYPH with name and area opens a glyph,
// C opens a contour in the last glyph, and P with x, y and a flag adds a point to the last
// contour. The records must come in that order, since each is attached to the latest one above it.
std::vector<FFGlyph> LoadFromFontForge(const std::string& font, int32_t limit, bool shifted)
{
    std::string out;
    const std::string cmd = std::string(outlinetest::kPython) + " " +
                            outlinetest::ToolScript("outline_overlap_fontforge.py") + " " + font + " " +
                            std::to_string(limit) + (shifted ? " shifted" : "") + " 2>/dev/null";
    // Not an ASSERT, which needs a function returning void. After a failed run the caller's check
    // on the number of glyphs stops the comparison.
    EXPECT_EQ(outlinetest::RunCommand(cmd, &out), 0) << cmd;
    std::vector<FFGlyph> glyphs;
    std::istringstream in(out);
    std::string tag;
    while (in >> tag) {
        if (tag == "GLYPH") {
            glyphs.emplace_back();
            in >> glyphs.back().name >> glyphs.back().area;
        } else if (tag == "C") {
            glyphs.back().contours.emplace_back();
        } else if (tag == "P") {
            FFPoint p{};
            int on = 0;
            in >> p.x >> p.y >> on;
            // The flag is read as an integer, so any non-zero value counts as on-curve.
            p.on = on != 0;
            glyphs.back().contours.back().push_back(p);
        }
    }
    return glyphs;
}

// Packs the points into one node and appends it. The number of points must suit the kind: three
// for a cubic curve node, one for the other kinds used here.
void Append(CONTOUR& c, uint8_t kind, std::initializer_list<FFPoint> pts)
{
    NODEBUF n;
    std::vector<SPOINT> p;
    for (const FFPoint& q : pts)
        p.push_back(SPOINT::Make(q.x, q.y));
    n.Set(1, kind, p.data());
    c.AppendNode(n.bytes);
}

// The contours as engine nodes: quadratic runs as off-curve nodes, cubic
// segments as curve nodes (end point first).
std::unique_ptr<CONTOUR> ToContour(const FFGlyph& g, bool cubic)
{
    auto owned = std::make_unique<CONTOUR>(1);
    CONTOUR& c = *owned;
    for (const auto& run : g.contours) {
        size_t start = 0;
        // A contour is cyclic and may begin with a control point, but a move node needs a point on
        // the curve, so the walk starts at the first such point.
        while (start < run.size() && !run[start].on)
            ++start;
        if (start == run.size()) {
            // With no on-curve point at all, the contour starts at the implied point midway
            // between the last and the first control point. The integer division drops halves: 0
            // and 101 give 50.
            const FFPoint m{(run.back().x + run.front().x) / 2, (run.back().y + run.front().y) / 2, true};
            Append(c, NODE_MOVE, {m});
            for (const FFPoint& p : run)
                Append(c, NODE_QCURVE, {p});
            continue;
        }
        const size_t n = run.size();
        Append(c, NODE_MOVE, {run[start]});
        // Visits the points after the start and wraps round, reaching the start itself at k == n.
        // With 4 points and start 1 the indices are 2, 3, 0, 1.
        for (size_t k = 1; k <= n; ++k) {
            const FFPoint& p = run[(start + k) % n];
            if (!cubic) {
                // The start is not appended again; closing the contour leads back to it, also
                // after a trailing off-curve point.
                if (k < n)
                    Append(c, p.on ? NODE_LINE : NODE_QCURVE, {p});
                continue;
            }
            if (p.on) {
                if (k < n)
                    Append(c, NODE_LINE, {p});
                continue;
            }
            // In a cubic font an off-curve point begins a group of two controls and an end point.
            // The end may wrap to the start: for on, off, off, the single curve takes points 1 and
            // 2 as controls and ends at point 0.
            const FFPoint& c1 = p;
            const FFPoint& c2 = run[(start + k + 1) % n];
            const FFPoint& end = run[(start + k + 2) % n];
            Append(c, NODE_CURVE, {end, c1, c2});
            // Together with the loop's own increment this moves past both controls and the end
            // point.
            k += 2;
        }
    }
    return owned;
}

// Compares areas glyph by glyph, then checks that the result's fill does not depend on the rule.
// The minimum count keeps an empty or shortened glyph list from passing unnoticed.
void CompareWithFontForge(const std::vector<FFGlyph>& glyphs, bool cubic, size_t expectedAtLeast)
{
    ASSERT_GE(glyphs.size(), expectedAtLeast);
    double worst = 0;
    std::string worstName;
    for (const FFGlyph& g : glyphs) {
        const auto c = ToContour(g, cubic);
        OVERLAP o;
        c->Walk(&o, 0, 0, 0);
        ASSERT_EQ(o.RemoveOverlaps(OVERLAP_ORIENT), 0) << g.name;
        AreaRecorder area;
        o.kept.Walk(&area);
        const double ours = area.twice / 2;
        // FontForge keeps the glyph's own (clockwise) direction; the remover
        // orients its result counter-clockwise.
        const double theirs = std::fabs(g.area);
        const double rel = std::fabs(ours - theirs) / theirs;
        // The largest relative difference decides nothing; it is only recorded as a property of
        // the test.
        if (rel > worst) {
            worst = rel;
            worstName = g.name;
        }
        // The tolerance is 0.2 percent plus 20 square units: 2020 for an area of 1000000. The
        // constant part keeps the limit from becoming too tight for tiny glyphs.
        EXPECT_NEAR(ours, theirs, 0.002 * theirs + 20) << g.name;
        // Oriented loops that do not cross fill the same under both rules.
        const std::vector<Ring> rings = Rings(o.kept);
        int32_t w1, h1, w2, h2;
        EXPECT_TRUE(Raster(rings, false, w1, h1) == Raster(rings, true, w2, h2)) << g.name;
    }
    ::testing::Test::RecordProperty("worst", worstName + " " + std::to_string(worst));
}

} // namespace

TEST(OverlapGlyphs, DejaVuCompositesAgreeWithFontForge)
{
    CompareWithFontForge(LoadFromFontForge("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 40, false), false,
                         10);
}

// The minimum equals the limit given to the tool, so every requested glyph has to arrive.
TEST(OverlapGlyphs, DejaVuGlyphsWithMovedCopiesAgreeWithFontForge)
{
    CompareWithFontForge(LoadFromFontForge("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 80, true), false,
                         80);
}

// Both are Type 1 fonts, whose curves are cubic, so off-curve points are taken in pairs as curve
// nodes.
TEST(OverlapGlyphs, UrwGlyphsWithMovedCopiesAgreeWithFontForge)
{
    CompareWithFontForge(LoadFromFontForge("/usr/share/fonts/type1/urw-base35/NimbusSans-Bold.t1", 80, true), true,
                         80);
    CompareWithFontForge(LoadFromFontForge("/usr/share/fonts/type1/urw-base35/NimbusRoman-Italic.t1", 40, true), true,
                         40);
}

TEST(OverlapGlyphs, EveryDejaVuSansBoldGlyphAgreesWithFontForge)
{
    // Every glyph, composites decomposed (some of them overlap), against the
    // area of FontForge's removeOverlap.
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const auto glyphs = outlinetest::LoadTrueTypeOutlines(font);
    // The tool's glyph numbers are used as indices into this vector, so it must hold one entry for
    // every glyph of the font.
    ASSERT_EQ(glyphs.size(), static_cast<size_t>(pmtest::FontToolsGlyphCount(font)));
    std::string out;
    ASSERT_EQ(outlinetest::RunCommand(std::string(outlinetest::kPython) + " " +
                                          outlinetest::ToolScript("outline_overlap_fontforge.py") + " " + font +
                                          " all 2>/dev/null",
                                      &out),
              0);
    std::istringstream in(out);
    std::string tag;
    int32_t differing = 0, checked = 0;
    size_t index = 0;
    double theirs = 0;
    // The loop ends at the end of the output or at the first record that does not parse; the
    // minimum on checked below catches output cut short.
    while (in >> tag >> index >> theirs) {
        ASSERT_LT(index, glyphs.size());
        OVERLAP o;
        glyphs[index]->Walk(&o, 0, 0, 0);
        ASSERT_EQ(o.RemoveOverlaps(OVERLAP_ORIENT), 0) << "glyph " << index;
        AreaRecorder after;
        o.kept.Walk(&after);
        ++checked;
        // TrueType outlines run clockwise; the result counter-clockwise.
        if (std::fabs(after.twice / 2 + theirs) > 0.002 * std::fabs(theirs) + 20) {
            // The two signed areas have opposite signs and nearly cancel. With -1000000 from
            // FontForge and 1002500 here, the sum 2500 exceeds the tolerance of 2020.
            ++differing;
            ADD_FAILURE() << "glyph " << index << ": FontForge " << -theirs << ", here " << after.twice / 2;
        }
    }
    EXPECT_GT(checked, 5000);
    EXPECT_EQ(differing, 0);
}
