// The glyph painters' fills compared pixel by pixel with Cairo's rendering
// of the same outline (python3-cairo, tests/ui/scripts/cairo_fill.py): the
// filled outline in path and polygon mode against Cairo's aliased fill, and
// the anti-aliased fill against Cairo's grey coverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/TRANSFORM.h"
#include "tests/common/RunCommand.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/ui/FilledMemoryDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kSize = 240;
// Glyph units to device pixels: a 900-unit glyph is 198 pixels high.
constexpr double kScale = 0.22;
constexpr int kDx = 20;
constexpr int kDy = 215;

// One node as the engine keeps it: 'M' move, 'L' line, 'C' cubic (end,
// first control, second control), 'Q' quadratic off-curve point.
struct Node
{
    char op;
    std::vector<int> xy;
};
using Shape = std::vector<Node>;

// An "O": a cubic outer contour and a counter drawn the other way round.
const Shape kRing = {
    {'M', {400, 0}},
    {'C', {750, 350, 593, 0, 750, 157}},
    {'C', {400, 700, 750, 543, 593, 700}},
    {'C', {50, 350, 207, 700, 50, 543}},
    {'C', {400, 0, 50, 157, 207, 0}},
    {'M', {400, 150}},
    {'C', {210, 350, 295, 150, 210, 240}},
    {'C', {400, 560, 210, 460, 295, 560}},
    {'C', {640, 350, 520, 560, 640, 460}},
    {'C', {400, 150, 640, 240, 520, 150}},
};

// A quadratic contour whose off-curve points follow each other (the
// on-curve points between them implied) and which closes on a curve.
const Shape kQuadratic = {
    {'M', {60, 0}},
    {'Q', {20, 420}},
    {'Q', {300, 880}},
    {'Q', {820, 700}},
    {'L', {700, 300}},
    {'Q', {860, 60}},
    {'Q', {500, -140}},
};

// Two contours that run the same way and overlap: nonzero winding fills
// the overlap, which even-odd would leave empty; a thin slanted bar beside.
const Shape kOverlap = {
    {'M', {40, 40}}, {'L', {560, 40}}, {'L', {560, 520}}, {'L', {40, 520}},
    {'M', {300, 280}}, {'L', {820, 280}}, {'L', {820, 800}}, {'L', {300, 800}},
    {'M', {40, 640}}, {'L', {100, 640}}, {'L', {260, 900}}, {'L', {200, 900}},
};

void AddShape(GLYPH& g, const Shape& shape)
{
    for (const Node& n : shape) {
        std::vector<SPOINT> points;
        for (size_t i = 0; i + 1 < n.xy.size(); i += 2)
            points.push_back(SPOINT::Make(n.xy[i], n.xy[i + 1]));
        const uint16_t header = n.op == 'M' ? NODE_MOVE : n.op == 'L' ? NODE_LINE : n.op == 'C' ? NODE_CURVE : NODE_QCURVE;
        NODEBUF buf;
        buf.Set(1, header, points.data());
        g.AppendNode(buf.bytes);
    }
}

struct View
{
    TRANSFORM t;
    MASTERVIEW v;
    View()
    {
        t.sx = kScale;
        t.sy = -kScale;
        t.dx = kDx;
        t.dy = kDy;
        v.master = 0;
        v.scaler = &t;
        v.flags = 0;
    }
};

// Coverage 0 (none) to 255 (whole pixel), row by row.
using Picture = std::vector<int>;

// Cairo's fill of the shape. shift 0.5 puts pixel centres on whole device
// coordinates, as the device context's polygon fill samples them.
Picture CairoFill(const Shape& shape, bool antialias, double shift)
{
    TempFolder folder;
    const auto description = folder.Path() / "shape.txt";
    const auto output = folder.Path() / "fill.pgm";
    {
        std::ofstream out(description);
        out << "size " << kSize << ' ' << kSize << "\nmap " << kScale << ' ' << -kScale << ' ' << kDx << ' ' << kDy
            << "\nshift " << shift << "\nantialias " << (antialias ? "gray" : "none") << '\n';
        for (const Node& n : shape) {
            out << n.op;
            for (int v : n.xy)
                out << ' ' << v;
            out << '\n';
        }
    }
    std::string log;
    const int rc = pmtest::RunCommand("/usr/bin/python3 " + std::string(PM_SOURCE_DIR) + "/tests/ui/scripts/cairo_fill.py " +
                                          description.string() + ' ' + output.string() + " 2>&1",
                                      &log);
    EXPECT_EQ(rc, 0) << "python3-cairo is needed: " << log;
    const std::string bytes = ReadFile(output);
    const std::string header = "P5\n" + std::to_string(kSize) + ' ' + std::to_string(kSize) + "\n255\n";
    Picture picture;
    if (bytes.size() != header.size() + kSize * kSize || bytes.compare(0, header.size(), header) != 0) {
        ADD_FAILURE() << "Cairo's picture is not " << kSize << " x " << kSize;
        return picture;
    }
    for (size_t i = header.size(); i < bytes.size(); ++i)
        picture.push_back(static_cast<unsigned char>(bytes[i]));
    return picture;
}

// Whether the pixel and its eight neighbours are all wholly inside or all
// wholly outside: a pixel at least about a pixel away from the outline.
bool Settled(const Picture& coverage, int x, int y)
{
    const int c = coverage[size_t(y * kSize + x)];
    if (c != 0 && c != 255)
        return false;
    for (int j = std::max(0, y - 1); j <= std::min(kSize - 1, y + 1); ++j)
        for (int i = std::max(0, x - 1); i <= std::min(kSize - 1, x + 1); ++i)
            if (coverage[size_t(j * kSize + i)] != c)
                return false;
    return true;
}

struct Comparison
{
    int ink = 0;        // pixels Cairo fills wholly
    int settledOff = 0; // pixels away from the outline that differ
    int edge = 0;       // pixels along the outline
    int edgeOff = 0;    // of those, the ones that differ from Cairo's aliased fill
    std::string where;  // the first differing settled pixel
};

// The painter's aliased fill (ink: 1) against Cairo's aliased fill and grey
// coverage, both with pixel centres on whole coordinates.
Comparison CompareAliased(const std::vector<int>& painted, const Picture& aliased, const Picture& coverage)
{
    Comparison c;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = size_t(y * kSize + x);
            const bool cairoInk = aliased[i] >= 128;
            c.ink += coverage[i] == 255;
            if (Settled(coverage, x, y)) {
                if ((painted[i] != 0) != (coverage[i] == 255) && ++c.settledOff == 1)
                    c.where = std::to_string(x) + "," + std::to_string(y);
            } else {
                ++c.edge;
                c.edgeOff += (painted[i] != 0) != cairoInk;
            }
        }
    return c;
}

std::vector<int> InkOf(const FilledMemoryDC& dc)
{
    std::vector<int> ink;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ink.push_back(dc.At(x, y) == 0 ? 1 : 0);
    return ink;
}

class GlyphPainterCairoTest : public ::testing::TestWithParam<const Shape*>
{
protected:
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        savedSmooth = SmoothOutlines();
        savedPrefs = GlyphPainterPreferences();
        SmoothOutlines() = 1; // a fill without a stroke
    }
    void TearDown() override
    {
        SmoothOutlines() = savedSmooth;
        GlyphPainterPreferences() = savedPrefs;
    }
    int32_t savedSmooth = 1;
    SGlyphPainterPreferences savedPrefs;
};

// Away from the outline the fills agree exactly; along it the painter's
// device points, rounded to whole pixels, may move the edge by a pixel, and
// at most one edge pixel in four differs from Cairo's aliased fill.
TEST_P(GlyphPainterCairoTest, FilledOutlineMatchesCairoInPathAndPolygonModes)
{
    GLYPH glyph(1);
    AddShape(glyph, *GetParam());
    const Picture aliased = CairoFill(*GetParam(), false, 0.5);
    const Picture coverage = CairoFill(*GetParam(), true, 0.5);
    ASSERT_EQ(aliased.size(), size_t(kSize * kSize));
    ASSERT_EQ(coverage.size(), size_t(kSize * kSize));
    GlyphPainter painter(&glyph);
    View view;
    for (const int pathMode : {1, 0}) {
        SCOPED_TRACE(pathMode ? "path mode" : "polygon mode");
        FilledMemoryDC target(kSize, kSize, kWhite);
        CDrawCanvas canvas;
        canvas.AttachDC(target.dc);
        painter.DrawOutline(view.v, canvas, nullptr, nullptr, nullptr, 0, pathMode);
        const Comparison c = CompareAliased(InkOf(target), aliased, coverage);
        EXPECT_GT(c.ink, 8000);
        EXPECT_EQ(c.settledOff, 0) << "first at " << c.where;
        EXPECT_LE(c.edgeOff * 4, c.edge) << c.edgeOff << " of " << c.edge << " edge pixels differ";
    }
}

// The anti-aliased fill (FreeType's grey rasteriser on 1/64-pixel points)
// against Cairo's coverage: no pixel differs by more than 40 of 255 and the
// mean difference along the outline stays under 10. FreeType cuts curves
// into chords up to about a quarter pixel inside them where Cairo keeps to a
// tenth (the ring differs by up to 30, 7 on average); an outline a quarter
// pixel off differs by over 100, 44 on average.
TEST_P(GlyphPainterCairoTest, AntialiasedFillMatchesCairosCoverage)
{
    GLYPH glyph(1);
    AddShape(glyph, *GetParam());
    const Picture coverage = CairoFill(*GetParam(), true, 0.0);
    ASSERT_EQ(coverage.size(), size_t(kSize * kSize));
    GlyphPainter painter(&glyph);
    View view;
    FilledMemoryDC target(kSize, kSize, kWhite);
    CDrawCanvas canvas;
    PAINTSTRUCT ps{};
    ps.hdc = target.dc;
    ps.rcPaint = RECT{0, 0, kSize, kSize};
    canvas.SetPaintStruct(ps);
    canvas.BeginOffscreen();
    painter.DrawAntialiased(view.v, canvas, 0x000000, nullptr, 0, 100);
    if (canvas.m_pixels) {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }
    if (canvas.m_offscreen)
        canvas.FlushOffscreen(1);

    int worst = 0, edge = 0, ink = 0;
    long long edgeSum = 0;
    std::string where;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const COLORREF pixel = target.At(x, y);
            // Black over white: every channel is 255 less the coverage.
            ASSERT_TRUE((pixel & 0xFF) == ((pixel >> 8) & 0xFF) && (pixel & 0xFF) == (pixel >> 16));
            const int painted = 255 - int(pixel & 0xFF);
            const int cairo = coverage[size_t(y * kSize + x)];
            const int d = std::abs(painted - cairo);
            ink += cairo == 255;
            if (cairo != 0 && cairo != 255) {
                ++edge;
                edgeSum += d;
            }
            if (d > worst) {
                worst = d;
                where = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(painted) + " against " +
                        std::to_string(cairo);
            }
        }
    EXPECT_GT(ink, 8000);
    EXPECT_LE(worst, 40) << "at " << where;
    ASSERT_GT(edge, 0);
    EXPECT_LT(double(edgeSum) / edge, 10.0) << "mean over " << edge << " edge pixels";
}

INSTANTIATE_TEST_SUITE_P(Shapes, GlyphPainterCairoTest, ::testing::Values(&kRing, &kQuadratic, &kOverlap),
                         [](const ::testing::TestParamInfo<const Shape*>& info) {
                             return info.param == &kRing ? std::string("CubicRing")
                                    : info.param == &kQuadratic ? std::string("Quadratic")
                                                                : std::string("Overlap");
                         });

} // namespace
