// Cubic and quadratic conversions at glyph level: FreeType renders the
// converted outlines as it renders the originals, master by master;
// fontTools' cu2qu needs no fewer pieces at the error our pieces reach; and
// the cases where the conversions do not apply leave the glyph as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "tests/outline/engine/OutlineTestSupport.h"
#include "tests/outline/engine/OverlapSupport.h"

using namespace outlinetest;

namespace {

void Add(CONTOUR& g, uint16_t kind, std::vector<std::pair<int, int>> pts)
{
    NODEBUF b;
    std::vector<SPOINT> p;
    for (auto [x, y] : pts)
        p.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, kind, p.data());
    g.AppendNode(b.bytes);
}

std::string Bytes(const GLYPH& g)
{
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    g.Write(s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

SPOINT P(const CONTOUR& g, int i, int j = 0, int m = 0) { return Node::GetPoint(g.GetNode(i), g.masters, j, m); }

struct FREETYPE
{
    FT_Library lib = nullptr;
    FREETYPE() { EXPECT_EQ(FT_Init_FreeType(&lib), 0); }
    ~FREETYPE() { FT_Done_FreeType(lib); }
};

// FreeType's grey rendering of one master, 16 font units to the pixel.
constexpr int32_t kUnitsPerPixel = 16;
constexpr int32_t kSide = 200;

std::vector<uint8_t> Render(FT_Library lib, const CONTOUR& c, int32_t master)
{
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    auto add = [&](SPOINT p, char tag) {
        // Moved so that glyphs below the baseline or left of the origin fit.
        points.push_back(FT_Vector{(p.x + 600) * 64 / kUnitsPerPixel, (p.y + 700) * 64 / kUnitsPerPixel});
        tags.push_back(tag);
    };
    for (int32_t i = 0; i < c.count; ++i) {
        const uint8_t* n = c.GetNode(i);
        if (n[0] == NODE_MOVE && !points.empty())
            ends.push_back(static_cast<short>(points.size() - 1));
        if (n[0] == NODE_CURVE) {
            add(Node::GetPoint(n, c.masters, 1, master), FT_CURVE_TAG_CUBIC);
            add(Node::GetPoint(n, c.masters, 2, master), FT_CURVE_TAG_CUBIC);
        }
        add(Node::GetPoint(n, c.masters, 0, master), n[0] == NODE_QCURVE ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_ON);
    }
    if (!points.empty())
        ends.push_back(static_cast<short>(points.size() - 1));
    FT_Outline outline{};
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(ends.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide);
    FT_Bitmap bitmap{};
    bitmap.rows = kSide;
    bitmap.width = kSide;
    bitmap.pitch = kSide;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    bitmap.buffer = pixels.data();
    if (!points.empty())
    {
        EXPECT_EQ(FT_Outline_Get_Bitmap(lib, &outline, &bitmap), 0);
    }
    return pixels;
}

// The largest grey difference of one pixel (64: a quarter of a pixel, four
// units), and the change of the whole ink as a share of it.
struct Difference
{
    int32_t largest = 0;
    double share = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    double sum = 0, ink = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        d.largest = std::max(d.largest, std::abs(int32_t{a[k]} - b[k]));
        sum += int32_t{b[k]} - a[k];
        ink += a[k];
    }
    d.share = ink > 0 ? std::fabs(sum) / ink : 0;
    return d;
}

DPOINT CubicAt(const CURVE& c, double t)
{
    const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return DPOINT{a * c.start.x + b * c.control1.x + d * c.control2.x + e * c.end.x,
                  a * c.start.y + b * c.control1.y + d * c.control2.y + e * c.end.y};
}

// The largest distance of the cubic's points from the polyline, and of the
// polyline's points from the cubic's.
double Deviation(const CURVE& c, const std::vector<DPOINT>& line)
{
    std::vector<DPOINT> curve;
    for (int k = 0; k <= 100; ++k)
        curve.push_back(CubicAt(c, k / 100.0));
    auto farthest = [](const std::vector<DPOINT>& from, const std::vector<DPOINT>& to) {
        double worst = 0;
        for (const DPOINT& p : from) {
            double best = 1e18;
            for (size_t k = 0; k + 1 < to.size(); ++k) {
                const DPOINT a = to[k], b = to[k + 1];
                const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
                const double t = l > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0) : 0.0;
                best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
            }
            worst = std::max(worst, best);
        }
        return worst;
    };
    return std::max(farthest(curve, line), farthest(line, curve));
}

// Nodes first..last of one master (on-curve start, off-curve runs, line end) as a fine polyline.
std::vector<DPOINT> QuadraticPolyline(const CONTOUR& c, int32_t before, int32_t last, int32_t master)
{
    std::vector<DPOINT> line;
    DPOINT start = P(c, before, 0, master).AsDoublePoint();
    line.push_back(start);
    for (int32_t i = before + 1; i <= last; ++i) {
        const DPOINT p = P(c, i, 0, master).AsDoublePoint();
        if (c.GetNode(i)[0] != NODE_QCURVE) {
            line.push_back(p);
            start = p;
            continue;
        }
        const bool nextOff = i + 1 <= last && c.GetNode(i + 1)[0] == NODE_QCURVE;
        const DPOINT q = P(c, i + 1, 0, master).AsDoublePoint();
        const DPOINT end = nextOff ? DPOINT{(p.x + q.x) / 2, (p.y + q.y) / 2} : q;
        for (int k = 1; k <= 40; ++k) {
            const double t = k / 40.0, u = 1 - t;
            line.push_back(DPOINT{u * u * start.x + 2 * u * t * p.x + t * t * end.x,
                                  u * u * start.y + 2 * u * t * p.y + t * t * end.y});
        }
        start = end;
        if (!nextOff)
            ++i; // the line node that ends the run
    }
    return line;
}

// A second master that differs from the first other than by an affine map.
std::unique_ptr<GLYPH> TwoMasters(const CONTOUR& one)
{
    auto g = std::make_unique<GLYPH>(2);
    for (int32_t i = 0; i < one.count; ++i) {
        const uint8_t* n = one.GetNode(i);
        std::vector<SPOINT> row;
        for (int32_t j = 0; j < Node::Points(n); ++j) {
            const SPOINT p = Node::GetPoint(n, 1, j, 0);
            row.push_back(p);
            row.push_back(SPOINT::Make(p.x + p.y * p.y / 5000, p.y * 6 / 5 - p.x / 7));
        }
        NODEBUF b;
        b.Set(2, Node::Header(n), row.data());
        g->AppendNode(b.bytes);
    }
    return g;
}

// Every cubic of the glyph into quadratic pieces; per cubic its points, its
// piece count and the deviation reached (master 0) go to the report.
void CubicsToQuadratics(GLYPH& g, std::ostringstream* report, double& worst)
{
    for (int32_t i = 1; i < g.count; ++i) {
        if (g.GetNode(i)[0] != NODE_CURVE)
            continue;
        std::vector<CURVE> cubics;
        for (int32_t m = 0; m < g.masters; ++m)
            cubics.push_back(CURVE(P(g, i - 1, 0, m).AsLongPoint(), P(g, i, 1, m).AsLongPoint(),
                                   P(g, i, 2, m).AsLongPoint(), P(g, i, 0, m).AsLongPoint()));
        const int32_t before = g.count;
        ASSERT_EQ(g.CurveToQuadratics(nullptr, i), 1) << i;
        const int32_t last = i + g.count - before;
        ASSERT_EQ(g.GetNode(last)[0], NODE_LINE);
        for (int32_t m = 0; m < g.masters; ++m) {
            const double d = Deviation(cubics[static_cast<size_t>(m)], QuadraticPolyline(g, i - 1, last, m));
            worst = std::max(worst, d);
            if (report != nullptr && m == 0) {
                const CURVE& c = cubics[0];
                *report << c.start.x << ' ' << c.start.y << ' ' << c.control1.x << ' ' << c.control1.y << ' '
                        << c.control2.x << ' ' << c.control2.y << ' ' << c.end.x << ' ' << c.end.y << ' '
                        << last - i << ' ' << d << '\n';
            }
        }
        i = last;
    }
}

} // namespace

// DejaVu's quadratic glyphs become cubics and back; FreeType renders every
// stage alike, and cu2qu at our error needs no fewer pieces than we used.
TEST(GlyphConvert, RoundTripRendersAsTheOriginalAndMatchesCu2qu)
{
    const auto fonts = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(fonts.size(), DejaVuSansGlyphCount());
    FREETYPE ft;
    FT_Library lib = ft.lib;
    std::ostringstream report;
    double worst = 0, worstShare = 0;
    int32_t worstPixel = 0, glyphs = 0, cubics = 0;
    for (size_t gi = 1; gi < fonts.size(); gi += 11) {
        if (fonts[gi]->HasQuadratic() == 0)
            continue;
        GLYPH g(1);
        g.Copy(*fonts[gi]);
        const std::vector<uint8_t> original = Render(lib, g, 0);
        ASSERT_EQ(g.ConvertToCurves(), 1) << gi;
        ASSERT_EQ(g.HasQuadratic(), 0) << gi;
        ASSERT_EQ(g.HasSelected(), 0);
        Difference d = Compare(original, Render(lib, g, 0));
        worstPixel = std::max(worstPixel, d.largest);
        worstShare = std::max(worstShare, d.share);
        EXPECT_LE(d.largest, 64) << "glyph " << gi << " as cubics";
        // The fitter's tolerance (about 1.7 units) weighs most on small glyphs.
        EXPECT_LE(d.share, 0.01) << "glyph " << gi << " as cubics";
        for (int32_t i = 0; i < g.count; ++i)
            cubics += g.GetNode(i)[0] == NODE_CURVE ? 1 : 0;
        CubicsToQuadratics(g, &report, worst);
        ASSERT_EQ(g.HasCubic(), 0) << gi;
        d = Compare(original, Render(lib, g, 0));
        worstPixel = std::max(worstPixel, d.largest);
        worstShare = std::max(worstShare, d.share);
        EXPECT_LE(d.largest, 64) << "glyph " << gi << " as quadratics again";
        EXPECT_LE(d.share, 0.01) << "glyph " << gi << " as quadratics again";
        ++glyphs;
    }
    EXPECT_GT(glyphs, 300);
    EXPECT_GT(cubics, 5000);
    EXPECT_LE(worst, 1.5);
    EXPECT_LE(worstPixel, 64);
    EXPECT_LE(worstShare, 0.01);

    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pm_glyph_cu2qu_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(file);
        out << report.str();
    }
    std::string summary;
    const int rc =
        RunCommand(std::string(kPython) + " '" + ToolScript("outline_cu2qu_compare.py") + "' < '" + file.string() + "'",
                   &summary);
    std::filesystem::remove(file);
    ASSERT_EQ(rc, 0) << summary;
    std::istringstream s(summary);
    int64_t n = 0, ours = 0, theirs = 0, more = 0, excess = 0;
    s >> n >> ours >> theirs >> more >> excess;
    EXPECT_EQ(n, cubics);
    EXPECT_LE(ours, theirs) << summary;
    EXPECT_LE(excess, 2) << summary;
    EXPECT_LT(more * 10, n) << summary;
}

// Two masters of different shapes: each master is converted from its own
// geometry (a copy of one master into the other would render master 1 as
// master 0).
TEST(GlyphConvert, EveryMasterConvertsOnItsOwn)
{
    const auto fonts = LoadTrueTypeOutlines(DejaVuSansPath());
    FREETYPE ft;
    FT_Library lib = ft.lib;
    double worst = 0;
    int32_t tried = 0;
    for (size_t gi = 60; gi < fonts.size() && tried < 8; gi += 97) {
        if (fonts[gi]->HasQuadratic() == 0)
            continue;
        ++tried;
        const std::unique_ptr<GLYPH> g = TwoMasters(*fonts[gi]);
        const std::vector<uint8_t> m0 = Render(lib, *g, 0), m1 = Render(lib, *g, 1);
        ASSERT_EQ(Compare(m0, m1).largest, 255) << "the masters should differ";
        ASSERT_EQ(g->ConvertToCurves(), 1);
        EXPECT_EQ(g->HasQuadratic(), 0);
        for (int32_t round = 0; round < 2; ++round) {
            if (round == 1) {
                CubicsToQuadratics(*g, nullptr, worst);
                EXPECT_EQ(g->HasCubic(), 0);
            }
            for (int32_t m = 0; m < 2; ++m) {
                const Difference d = Compare(m == 0 ? m0 : m1, Render(lib, *g, m));
                EXPECT_LE(d.largest, 64) << gi << " master " << m << " round " << round;
                EXPECT_LE(d.share, 0.01) << gi << " master " << m << " round " << round;
            }
        }
    }
    EXPECT_EQ(tried, 8);
    EXPECT_LE(worst, 1.5);
}

TEST(GlyphConvert, CurveToQuadraticsCases)
{
    auto square = [] {
        auto g = std::make_unique<GLYPH>(1);
        Add(*g, NODE_MOVE, {{0, 0}});
        Add(*g, NODE_LINE, {{400, 0}});
        Add(*g, static_cast<uint16_t>(NODE_CURVE | kNodeSelected | kNodeSmooth), {{400, 400}, {600, 100}, {600, 300}});
        Add(*g, NODE_QCURVE, {{200, 600}});
        Add(*g, NODE_LINE, {{0, 400}});
        return g;
    };
    // Nodes where it does not apply: the glyph stays byte for byte.
    for (int32_t i : {-1, 0, 1, 3, 4, 5}) {
        auto g = square();
        const std::string before = Bytes(*g);
        EXPECT_EQ(g->CurveToQuadratics(nullptr, i), 0) << i;
        EXPECT_EQ(Bytes(*g), before) << i;
    }
    {
        // The pieces end on the cubic's end, which keeps its selection and
        // smooth bits; a node-pair stem on the cubic's node follows its end.
        auto g = square();
        g->hints = new GLYPHHINTS(1);
        g->hints->verticalPairs.push_back(NODEPAIR{2, 4});
        g->hintingBytes = static_cast<uint8_t*>(std::malloc(4));
        g->hintingSize = 4;
        ASSERT_EQ(g->CurveToQuadratics(nullptr, 2), 1);
        const int32_t end = g->count - 3;
        ASSERT_GT(end, 2);
        for (int32_t i = 2; i < end; ++i)
            EXPECT_EQ(g->GetNode(i)[0], NODE_QCURVE);
        EXPECT_EQ(g->GetNode(end)[0], NODE_LINE);
        EXPECT_EQ(P(*g, end).x, 400);
        EXPECT_EQ(P(*g, end).y, 400);
        EXPECT_EQ(Node::Header(g->GetNode(end)) & (kNodeSelected | kNodeSmooth), kNodeSelected | kNodeSmooth);
        ASSERT_EQ(g->hints->verticalPairs.size(), 1u);
        EXPECT_EQ(g->hints->verticalPairs[0].first, end);
        EXPECT_EQ(g->hints->verticalPairs[0].second, g->count - 1);
        EXPECT_EQ(g->hintingBytes, nullptr); // they number the old points
    }
    {
        // A cubic with its controls on its ends becomes one line.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_CURVE, {{300, 0}, {0, 0}, {300, 0}});
        Add(g, NODE_LINE, {{0, 300}});
        ASSERT_EQ(g.CurveToQuadratics(nullptr, 1), 1);
        EXPECT_EQ(g.count, 3);
        EXPECT_EQ(g.GetNode(1)[0], NODE_LINE);
        EXPECT_EQ(P(g, 1).x, 300);
    }
    {
        // A cubic after an off-curve point has no start of its own.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_QCURVE, {{100, 100}});
        Add(g, NODE_CURVE, {{300, 0}, {150, 50}, {250, 50}});
        EXPECT_EQ(g.CurveToQuadratics(nullptr, 2), 0);
    }
}

TEST(GlyphConvert, QuadraticsToCurveCases)
{
    {
        // One control point: the exact cubic of the piece, in place of the
        // off-curve node and the line that ended it.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_QCURVE, {{300, 600}});
        Add(g, static_cast<uint16_t>(NODE_LINE | kNodeSelected), {{600, 0}});
        Add(g, NODE_LINE, {{600, -100}});
        overlaptest::AreaRecorder a0, a1;
        g.Walk(&a0, 0, 0, 0);
        ASSERT_EQ(g.QuadraticsToCurve(nullptr, 1), 1);
        ASSERT_EQ(g.count, 3);
        EXPECT_EQ(g.GetNode(1)[0], NODE_CURVE);
        EXPECT_EQ(P(g, 1).x, 600);
        EXPECT_EQ(P(g, 1, 1).x, 200);
        EXPECT_EQ(P(g, 1, 1).y, 400);
        EXPECT_EQ(P(g, 1, 2).x, 400);
        EXPECT_EQ(P(g, 1, 2).y, 400);
        EXPECT_NE(Node::Header(g.GetNode(1)) & kNodeSelected, 0);
        g.Walk(&a1, 0, 0, 0);
        EXPECT_DOUBLE_EQ(a1.twice, a0.twice);
    }
    {
        // A run that closes the contour ends in a cubic onto the start.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{600, 0}});
        Add(g, NODE_QCURVE, {{600, 600}});
        Add(g, NODE_QCURVE, {{0, 600}});
        overlaptest::AreaRecorder a0, a1;
        g.Walk(&a0, 0, 0, 0);
        ASSERT_EQ(g.QuadraticsToCurve(nullptr, 3), 1);
        EXPECT_EQ(g.HasQuadratic(), 0);
        EXPECT_EQ(g.GetNode(g.count - 1)[0], NODE_CURVE);
        EXPECT_EQ(P(g, g.count - 1).x, 0);
        EXPECT_EQ(P(g, g.count - 1).y, 0);
        g.Walk(&a1, 0, 0, 0);
        EXPECT_NEAR(a1.twice, a0.twice, 0.002 * a0.twice);
    }
    {
        // Not an off-curve node, and a run that a cubic follows: nothing.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_QCURVE, {{100, 100}});
        Add(g, NODE_CURVE, {{300, 0}, {150, 50}, {250, 50}});
        const std::string before = Bytes(g);
        for (int32_t i : {-1, 0, 1, 2, 3})
            EXPECT_EQ(g.QuadraticsToCurve(nullptr, i), 0) << i;
        EXPECT_EQ(Bytes(g), before);
    }
    {
        // Masters whose fits differ in their pieces: each quadratic piece
        // becomes its own cubic, and each master keeps its area.
        GLYPH g(2);
        Add(g, NODE_MOVE, {{0, 0}, {0, 0}});
        Add(g, NODE_QCURVE, {{0, 300}, {0, 300}});
        Add(g, NODE_QCURVE, {{300, 300}, {100, 900}});
        Add(g, NODE_QCURVE, {{300, 600}, {900, 100}});
        Add(g, NODE_QCURVE, {{600, 600}, {-300, 500}});
        Add(g, NODE_LINE, {{600, 0}, {600, 0}});
        std::vector<double> before;
        for (int32_t m = 0; m < 2; ++m) {
            overlaptest::AreaRecorder a;
            g.Walk(&a, m, 0, 0);
            before.push_back(a.twice);
        }
        ASSERT_EQ(g.QuadraticsToCurve(nullptr, 2), 1);
        EXPECT_EQ(g.HasQuadratic(), 0);
        for (int32_t m = 0; m < 2; ++m) {
            overlaptest::AreaRecorder a;
            g.Walk(&a, m, 0, 0);
            EXPECT_NEAR(a.twice, before[static_cast<size_t>(m)], 0.002 * std::fabs(before[static_cast<size_t>(m)])) << m;
        }
    }
}
