// The glyph painters on real device contexts: the canvas calls they make
// (through the canvas's recording mode), the pixels they leave, and a few
// reviewed reference pictures compared with ImageMagick.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHMARK.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/TRANSFORM.h"
#include "tests/common/RunCommand.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/ui/FilledMemoryDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/CanvasRecorder.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"

namespace {

// The background of each target, so a pixel of another value counts as ink. A COLORREF keeps red
// in the low byte: 0x0000FF in these tests is red and 0xFF8000 is a blue.
constexpr COLORREF kWhite = 0xFFFFFF;
using Target = FilledMemoryDC;

// SmoothOutlines() and GlyphPainterPreferences() return references to state shared by the whole
// process, and the tests assign through them. The fixture saves both and puts them back in
// TearDown, which also runs after a failed assertion, so one test's settings cannot reach the
// next.
class GlyphPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        savedSmooth = SmoothOutlines();
        savedPrefs = GlyphPainterPreferences();
    }
    void TearDown() override
    {
        SmoothOutlines() = savedSmooth;
        GlyphPainterPreferences() = savedPrefs;
    }
    int32_t savedSmooth = 1;
    SGlyphPainterPreferences savedPrefs;
};

// Appends a node; points are given per point, then per master.
void Add(GLYPH& g, uint16_t header, std::initializer_list<SPOINT> points)
{
    // NODEBUF::Set gets a bare pointer and no point count, so the list must be complete for the
    // node's kind: one point per master, or three per master for a curve, given as end, first
    // control, second control. A curve in a two-master glyph therefore needs six points.
    std::vector<SPOINT> pts(points);
    NODEBUF buf;
    buf.Set(g.masters, header, pts.data());
    g.AppendNode(buf.bytes);
}

SPOINT Pt(int x, int y) { return SPOINT::Make(x, y); }

// Glyph units straight onto device pixels, y up from the baseline at dy.
struct View
{
    TRANSFORM t;
    MASTERVIEW v;
    // The negative sy turns glyph units, which grow upwards, into device rows, which grow
    // downwards. With the defaults a point (30, 30) lands on pixel (40, 60). v.scaler points at
    // this object's own t, so a View must stay alive while it is painted with, and a copy would
    // still refer to the first one's transform.
    explicit View(int32_t flags, int dx = 10, int dy = 90, double scale = 1.0)
    {
        t.sx = scale;
        t.sy = -scale;
        t.dx = dx;
        t.dy = dy;
        v.master = 0;
        v.scaler = &t;
        v.flags = flags;
    }
};

// A canvas drawing straight on the target, its calls recorded.
struct Recorded
{
    Target target;
    CanvasRecorder recorder;
    CDrawCanvas canvas;
    // The canvas holds a plain pointer to the recorder and draws on the target's device context.
    // It is declared last, so it is destroyed first, while both still exist.
    Recorded(int w = 100, int h = 100) : target(w, h, kWhite)
    {
        canvas.AttachDC(target.dc);
        canvas.m_recorder = &recorder;
    }
    // Returns the first match at or after from, or -1. Passing one more than an earlier result
    // finds the next occurrence, which is how the order of two equal calls is checked.
    int IndexOf(const std::string& call, int from = 0) const
    {
        for (size_t i = size_t(from); i < recorder.calls.size(); ++i)
            if (recorder.calls[i] == call)
                return int(i);
        return -1;
    }
    int Count(const std::string& call) const
    {
        return int(std::count(recorder.calls.begin(), recorder.calls.end(), call));
    }
};

// A canvas over an offscreen bitmap of the whole target, for the smooth strokes.
struct Offscreen
{
    Target target;
    CanvasRecorder recorder;
    CDrawCanvas canvas;
    // The paint rectangle gives the offscreen bitmap its size, so it has to be set before
    // BeginOffscreen. The recorder is attached last to keep these setup calls out of the list.
    // Until Flush runs, the target still shows its white background.
    Offscreen(int w = 100, int h = 100) : target(w, h, kWhite)
    {
        PAINTSTRUCT ps{};
        ps.hdc = target.dc;
        ps.rcPaint = RECT{0, 0, w, h};
        canvas.SetPaintStruct(ps);
        canvas.BeginOffscreen();
        canvas.m_recorder = &recorder;
    }
    int IndexOf(const std::string& call) const
    {
        const auto it = std::find(recorder.calls.begin(), recorder.calls.end(), call);
        return it == recorder.calls.end() ? -1 : int(it - recorder.calls.begin());
    }
    // Two layers go back in order: the pixel buffer into the offscreen bitmap, then the bitmap
    // onto the target. The other way round, the smooth strokes held in the buffer would not reach
    // the target. Each layer is skipped when it was not created, and the recorder is detached so
    // that flushing adds no calls.
    void Flush()
    {
        canvas.m_recorder = nullptr;
        if (canvas.m_pixels) {
            canvas.WritePixelBuffer();
            canvas.FreePixelBuffer();
        }
        if (canvas.m_offscreen)
            canvas.FlushOffscreen(1);
    }
};

// Row by row from the top, so two results for the same size can be compared as whole vectors.
std::vector<COLORREF> Pixels(const Target& t, int w, int h)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(t.At(x, y));
    return out;
}

// Builds the expected text with the recorder itself, so expectation and recording share one format
// for names, numbers and colours.
std::string Call(const char* name, std::initializer_list<long long> args)
{
    CanvasRecorder r;
    r.Add(name, args);
    return r.calls[0];
}

// A closed contour with a line, two curves and a closing line, 60 units wide.
void AddShape(GLYPH& g)
{
    Add(g, NODE_MOVE, {Pt(0, 0)});
    Add(g, NODE_LINE, {Pt(30, 0)});
    Add(g, NODE_CURVE | kNodeSmooth, {Pt(60, 35), Pt(47, 0), Pt(60, 16)});
    Add(g, NODE_CURVE, {Pt(30, 70), Pt(60, 54), Pt(47, 70)});
    // The line back to (0, 0) is not stored: an unmarked contour closes by itself from its last
    // node.
    Add(g, NODE_LINE, {Pt(0, 70)});
}

// The view asks for nodes and controls as well, so this shows that VIEW_NO_OUTLINE outweighs them.
// Both ways of choosing the pen, a given one and null, must leave neither a recorded call nor a
// changed pixel.
TEST_F(GlyphPainterTest, NoOutlineViewLeavesTheCanvasUntouchedEvenWithAPen)
{
    GLYPH g(1);
    AddShape(g);
    Recorded r;
    View view(VIEW_NO_OUTLINE | VIEW_NODES | VIEW_CONTROLS);
    HPEN pen = CreatePen(PS_SOLID, 1, 0x0000FF);
    GlyphPainter painter(&g);
    painter.DrawContour(view.v, r.canvas, pen, nullptr, 1, 0);
    painter.DrawContour(view.v, r.canvas, nullptr, nullptr, 1, 0);
    DeleteObject(pen);
    EXPECT_TRUE(r.recorder.calls.empty());
    EXPECT_EQ(Pixels(r.target, 100, 100), std::vector<COLORREF>(100 * 100, kWhite));
}

TEST_F(GlyphPainterTest, OtherMastersAreDrawnInTheirColoursBeforeTheShownMaster)
{
    GLYPH g(3);
    Add(g, NODE_MOVE, {Pt(0, 0), Pt(5, 0), Pt(10, 0)});
    Add(g, NODE_LINE, {Pt(40, 0), Pt(45, 0), Pt(50, 0)});
    Add(g, NODE_LINE, {Pt(40, 40), Pt(45, 45), Pt(50, 50)});
    GlyphPainter painter(&g);
    View view(VIEW_NODES);
    // Bit m stands for master m, so 0b101 names masters 0 and 2. Master 0 is the shown one and
    // comes last; master 2 is drawn before it, and master 1 is left out.
    view.v.masterMask = 0b101;

    SmoothOutlines() = 0;
    {
        Recorded r;
        painter.DrawOtherMasters(view.v, r.canvas, 0, nullptr, 0);
        EXPECT_EQ(r.Count("OpenSourceDC"), 2); // master 2, then master 0
        const int green = r.IndexOf(Call("SelectPen", {PS_SOLID, 0x00FF00}));
        ASSERT_GE(green, 0);
        // The second OpenSourceDC opens the pass of the shown master. Green selected before it
        // therefore belongs to master 2, which ends up underneath where the two outlines cross.
        EXPECT_LT(green, r.IndexOf("OpenSourceDC", r.IndexOf("OpenSourceDC") + 1));
        EXPECT_EQ(r.IndexOf(Call("SelectPen", {PS_SOLID, 0xFF8000})), -1); // master 1 is not in the mask
        // Master 2's first line, then master 0's with the outline pen (pen 34, black).
        EXPECT_GE(r.IndexOf(Call("LineTo", {60, 90})), 0);
        EXPECT_GT(r.IndexOf(Call("SelectPen", {PS_SOLID, 0x000000}), green), green);
    }
    // The painter has to leave the smooth setting as it found it, whichever value that was; the
    // same check follows the second run.
    EXPECT_EQ(SmoothOutlines(), 0);

    // With the default preferences no other master is drawn.
    SmoothOutlines() = 1;
    {
        Recorded r;
        painter.DrawOtherMasters(view.v, r.canvas, 0, nullptr, 0);
        EXPECT_EQ(r.Count("OpenSourceDC"), 1);
        EXPECT_EQ(r.IndexOf(Call("SelectPen", {PS_SOLID, 0x00FF00})), -1);
    }
    EXPECT_EQ(SmoothOutlines(), 1);

    // A one-master glyph is drawn once.
    GLYPH one(1);
    AddShape(one);
    GlyphPainter single(&one);
    SmoothOutlines() = 0;
    Recorded r;
    single.DrawOtherMasters(view.v, r.canvas, 0, nullptr, 0);
    EXPECT_EQ(r.Count("OpenSourceDC"), 1);
}

// The column depends on the node's kind, its smooth flag and what comes next around the contour. A
// last node looks at how the contour closes: a smooth curve ending at (5, 5) is followed by the
// closing line to (0, 0) and gets 14, one ending on (0, 0) gets 2, and in a marked contour, which
// has no closing line, it gets 0.
TEST_F(GlyphPainterTest, MarkerColumnsFollowTheNodeAndItsNeighbours)
{
    struct Case
    {
        const char* name;
        // The start node has no segment of its own, so its case depends on the contour's last
        // node: closed by a smooth curve it gets column 2, by a corner curve column 1, even when
        // the start itself carries the smooth flag.
        std::vector<std::pair<uint16_t, SPOINT>> nodes; // curves get their controls made up
        int32_t index;
        int32_t column;
    };
    const uint16_t S = kNodeSmooth;
    const std::vector<Case> cases = {
        {"smooth line before a curve", {{NODE_MOVE, Pt(0, 0)}, {NODE_LINE | S, Pt(10, 0)}, {NODE_CURVE, Pt(20, 20)}}, 1, 14},
        {"line before a line", {{NODE_MOVE, Pt(0, 0)}, {NODE_LINE | S, Pt(10, 0)}, {NODE_LINE, Pt(20, 20)}}, 1, 0},
        {"smooth curve before a line", {{NODE_MOVE, Pt(0, 0)}, {NODE_CURVE | S, Pt(10, 0)}, {NODE_LINE, Pt(20, 20)}}, 1, 14},
        {"corner curve before a line", {{NODE_MOVE, Pt(0, 0)}, {NODE_CURVE, Pt(10, 0)}, {NODE_LINE, Pt(20, 20)}}, 1, 0},
        {"smooth curve before a curve", {{NODE_MOVE, Pt(0, 0)}, {NODE_CURVE | S, Pt(10, 0)}, {NODE_CURVE, Pt(20, 20)}}, 1, 2},
        {"curve before an off-curve point", {{NODE_MOVE, Pt(0, 0)}, {NODE_CURVE | S, Pt(10, 0)}, {NODE_QCURVE, Pt(20, 20)}}, 1, 0},
        {"off-curve point", {{NODE_MOVE, Pt(0, 0)}, {NODE_QCURVE, Pt(10, 0)}, {NODE_LINE, Pt(20, 20)}}, 1, 4},
        {"start before a line", {{NODE_MOVE | S, Pt(0, 0)}, {NODE_LINE, Pt(10, 0)}}, 0, 1},
        {"smooth start before a curve", {{NODE_MOVE | S, Pt(0, 0)}, {NODE_CURVE, Pt(10, 0)}, {NODE_LINE, Pt(5, 9)}}, 0, 15},
        {"start closed by a smooth curve", {{NODE_MOVE, Pt(0, 0)}, {NODE_CURVE, Pt(10, 0)}, {NODE_CURVE | S, Pt(0, 0)}}, 0, 2},
        {"start closed by a corner curve", {{NODE_MOVE | S, Pt(0, 0)}, {NODE_CURVE, Pt(10, 0)}, {NODE_CURVE, Pt(0, 0)}}, 0, 1},
        {"last smooth curve on the start", {{NODE_MOVE, Pt(0, 0)}, {NODE_LINE, Pt(10, 0)}, {NODE_CURVE | S, Pt(0, 0)}}, 2, 2},
        {"last smooth curve off the start", {{NODE_MOVE, Pt(0, 0)}, {NODE_LINE, Pt(10, 0)}, {NODE_CURVE | S, Pt(5, 5)}}, 2, 14},
        {"last smooth curve of a marked contour", {{NODE_MOVE | kContourMark, Pt(0, 0)}, {NODE_LINE, Pt(10, 0)}, {NODE_CURVE | S, Pt(5, 5)}}, 2, 0},
    };
    for (const Case& c : cases) {
        GLYPH g(1);
        for (const auto& [h, p] : c.nodes) {
            // The low byte is the node's kind and the flags lie above it, so the mask lets a
            // smooth curve still count as a curve. Curves need three points because AppendNode's
            // buffer is filled for the kind in the header.
            if ((h & 0xFF) == NODE_CURVE)
                Add(g, h, {p, Pt(p.x - 3, p.y + 3), Pt(p.x + 3, p.y - 3)});
            else
                Add(g, h, {p});
        }
        EXPECT_EQ(NodeMarkerColumn(g, c.index), c.column) << c.name;
    }
}

TEST_F(GlyphPainterTest, SelectedTangentAndCoincidentNodesTakeTheirTiles)
{
    // The rows checked below hold for this setting: row 0 is the image and row 1 its mask, with
    // rows 2 and 3 as the same pair for coincident nodes.
    GlyphPainterPreferences().altMarkerRows = 0;
    GLYPH g(1);
    Add(g, NODE_MOVE, {Pt(0, 0)});
    Add(g, NODE_CURVE | kNodeSmooth | kNodeSelected, {Pt(30, 30), Pt(0, 20), Pt(10, 30)});
    Add(g, NODE_LINE, {Pt(60, 30)});
    Add(g, NODE_LINE, {Pt(60, 30)}); // on the same spot as the node before
    View view(VIEW_NODES | VIEW_SELECTION | VIEW_NO_STROKE);
    GlyphPainter painter(&g);
    Recorded r;
    painter.DrawContour(view.v, r.canvas, nullptr, nullptr, 0, 0);
    const std::vector<std::string> tiles = r.recorder.Only("BlitBitmapTile");
    // Node n owns tiles 2n and 2n + 1, the mask first: SRCAND cuts the shape out of the
    // background, then SRCPAINT puts the image into the hole. A tile is 7 pixels square and
    // centred, so the node at pixel (40, 60) has its corner at (37, 57).
    ASSERT_EQ(tiles.size(), 8u); // mask and image of four markers
    // The selected smooth curve before a line: the selected tangent tile.
    EXPECT_EQ(tiles[2], Call("BlitBitmapTile", {37, 57, 7, 7, 16, 1, SRCAND}));
    EXPECT_EQ(tiles[3], Call("BlitBitmapTile", {37, 57, 7, 7, 16, 0, SRCPAINT}));
    // The first of the two lines on one spot: normal rows; the second: the coincident rows.
    EXPECT_EQ(tiles[4], Call("BlitBitmapTile", {67, 57, 7, 7, 0, 1, SRCAND}));
    EXPECT_EQ(tiles[6], Call("BlitBitmapTile", {67, 57, 7, 7, 0, 3, SRCAND}));
    EXPECT_EQ(tiles[7], Call("BlitBitmapTile", {67, 57, 7, 7, 0, 2, SRCPAINT}));
    // Markers only: no stroke at all.
    EXPECT_TRUE(r.recorder.Only("LineTo").empty());
    EXPECT_TRUE(r.recorder.Only("CubicCurveTo").empty());
    EXPECT_TRUE(r.recorder.Only("DrawSmoothCurve").empty());

    // Without VIEW_SELECTION the same node shows the plain tangent tile.
    View plain(VIEW_NODES | VIEW_NO_STROKE);
    Recorded q;
    painter.DrawContour(plain.v, q.canvas, nullptr, nullptr, 0, 0);
    // The column drops from 16 to 14 though the node keeps its selected flag: the flag shows when
    // the view asks for selection.
    EXPECT_EQ(q.recorder.Only("BlitBitmapTile")[2], Call("BlitBitmapTile", {37, 57, 7, 7, 14, 1, SRCAND}));
}

TEST_F(GlyphPainterTest, MarkedContourIsDrawnOpenWithCrossesAtBothEnds)
{
    GLYPH g(1);
    Add(g, NODE_MOVE | kContourMark, {Pt(0, 0)});
    Add(g, NODE_LINE, {Pt(50, 0)});
    Add(g, NODE_LINE, {Pt(50, 50)});
    View view(VIEW_MARKED_NODES, 10, 80);
    Offscreen o;
    // The stroke function is called directly here, not through GlyphPainter, so the test loads the
    // pixel buffer itself. Clearing the list afterwards removes the call this records.
    o.canvas.ReadPixelBuffer();
    o.recorder.calls.clear();
    StrokeDisplayContourSmooth(view.v, o.canvas, g, 0x000000, 0x0000FF, 0x000000);
    EXPECT_TRUE(o.recorder.Only("ClosePath").empty());
    EXPECT_TRUE(o.recorder.Only("PlotSubpixel").empty());
    const std::vector<std::string> lines = o.recorder.Only("DrawSmoothLineBuffered");
    // The start (0, 0) lies at pixel (10, 80) and the end (50, 50) at (60, 30). Each cross is two
    // diagonals reaching 4 pixels to either side, so 6 to 14 by 76 to 84 for the first. The order
    // counts too: start cross, the two segments, end cross.
    const std::vector<std::string> expected = {
        Call("DrawSmoothLineBuffered", {6, 76, 14, 84, 0x808080, 100}),
        Call("DrawSmoothLineBuffered", {6, 84, 14, 76, 0x808080, 100}),
        Call("DrawSmoothLineBuffered", {10, 80, 60, 80, 0, 100}),
        Call("DrawSmoothLineBuffered", {60, 80, 60, 30, 0, 100}),
        Call("DrawSmoothLineBuffered", {56, 26, 64, 34, 0x808080, 100}),
        Call("DrawSmoothLineBuffered", {56, 34, 64, 26, 0x808080, 100}),
    };
    EXPECT_EQ(lines, expected);

    // Unmarked, the same contour is closed and has no crosses.
    GLYPH closed(1);
    Add(closed, NODE_MOVE, {Pt(0, 0)});
    Add(closed, NODE_LINE, {Pt(50, 0)});
    Add(closed, NODE_LINE, {Pt(50, 50)});
    o.recorder.calls.clear();
    StrokeDisplayContourSmooth(view.v, o.canvas, closed, 0x000000, 0x0000FF, 0x000000);
    EXPECT_EQ(o.recorder.Only("ClosePath"), std::vector<std::string>{Call("ClosePath", {0, 0, 0})});
    o.Flush();
    // The closing line runs from pixel (60, 30) to (10, 80), whose middle is (35, 55). A smooth
    // line may not be fully black there, so the check asks for less than half brightness in the
    // red byte.
    EXPECT_LT(o.target.At(35, 55) & 0xFF, 0x80u); // the closing diagonal is drawn
}

TEST_F(GlyphPainterTest, SelectedCurvesAndClosingQuadraticsInTheSmoothStroke)
{
    View view(VIEW_SELECTION, 0, 100);
    Offscreen o;
    o.canvas.ReadPixelBuffer();
    GLYPH g(1);
    // A segment takes the selection colour when the nodes at both its ends are selected. The first
    // two curves pass that rule; the third is selected itself but starts from the unselected node
    // (10, 60), so it is drawn in the plain colour 0.
    Add(g, NODE_MOVE | kNodeSelected, {Pt(10, 10)});
    Add(g, NODE_CURVE | kNodeSelected, {Pt(50, 10), Pt(20, 40), Pt(40, 40)}); // both ends selected
    Add(g, NODE_CURVE | kNodeSelected, {Pt(90, 10), Pt(60, 40), Pt(80, 40)}); // previous selected too
    Add(g, NODE_MOVE, {Pt(10, 60)});
    Add(g, NODE_CURVE | kNodeSelected, {Pt(50, 60), Pt(20, 90), Pt(40, 90)}); // from an unselected node
    Add(g, NODE_QCURVE, {Pt(50, 95)});
    Add(g, NODE_QCURVE, {Pt(30, 99)}); // the contour ends on an off-curve point
    o.recorder.calls.clear();
    StrokeDisplayContourSmooth(view.v, o.canvas, g, 0x000000, 0x0000FF, 0x000000);
    const std::vector<std::string> curves = o.recorder.Only("DrawSmoothCurve");
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0], Call("DrawSmoothCurve", {10, 90, 20, 60, 40, 60, 50, 90, 0x0000FF, 16}));
    EXPECT_EQ(curves[1], Call("DrawSmoothCurve", {50, 90, 60, 60, 80, 60, 90, 90, 0x0000FF, 16}));
    EXPECT_EQ(curves[2], Call("DrawSmoothCurve", {10, 40, 20, 10, 40, 10, 50, 40, 0, 16}));
    // The two off-curve points: a quadratic to their midpoint, then one back to the start.
    const std::vector<std::string> quads = o.recorder.Only("DrawSmoothCurveAlt");
    ASSERT_EQ(quads.size(), 2u);
    // The contour's last on-curve point is pixel (50, 40), and the off-curve points are (50, 5)
    // and (30, 1). The implied point between them is their average, (40, 3), where the first
    // quadratic ends and the second begins before running to the start at (10, 40).
    EXPECT_EQ(quads[0], Call("DrawSmoothCurveAlt", {50, 40, 50, 5, 40, 3, 0, 16}));
    EXPECT_EQ(quads[1], Call("DrawSmoothCurveAlt", {40, 3, 30, 1, 10, 40, 0, 16}));
}

TEST_F(GlyphPainterTest, StartIndicatorOnlyBesideContoursLargerThan32Pixels)
{
    View view(VIEW_START_DIRECTION, 0, 100);
    // One unit is one pixel here, so the contours measure 40 and 20 pixels, one on each side of
    // the limit of 32.
    for (int size : {40, 20}) {
        GLYPH g(1);
        Add(g, NODE_MOVE, {Pt(10, 10)});
        Add(g, NODE_LINE, {Pt(10 + size, 10)});
        Add(g, NODE_LINE, {Pt(10 + size, 10 + size)});
        Offscreen o;
        o.canvas.ReadPixelBuffer();
        o.recorder.calls.clear();
        StrokeDisplayContourSmooth(view.v, o.canvas, g, 0, 0x0000FF, 0);
        const std::vector<std::string> arrows = o.recorder.Only("SmoothLineToWithArrow");
        if (size == 40) {
            // Start (10, 90), direction (1, 0): from (10, 92) to (10, 95), then 8 along with a head of 5.
            ASSERT_EQ(arrows.size(), 1u);
            // The arrow call holds just its end point and starts where the short line before it
            // stopped: 10 + 8 = 18 at row 95. The colour comes from the preferences so that the
            // check follows their setting.
            EXPECT_EQ(arrows[0], Call("SmoothLineToWithArrow", {18, 95, 5, GlyphPainterPreferences().startArrowColor}));
            EXPECT_GE(o.IndexOf(Call("DrawSmoothLineBuffered", {10, 92, 10, 95, GlyphPainterPreferences().startArrowColor, 100})), 0);
        } else {
            EXPECT_TRUE(arrows.empty());
        }
    }
}

TEST_F(GlyphPainterTest, CurveTicksAreAtMostSevenPixels)
{
    View view(0, 0, 100, 8.0);
    Recorded r;
    // A handle of 50 units at 8 pixels a unit: the tick is cut to 7 pixels.
    const LPOINT long4[4] = {{0, 0}, {10, 0}, {0, 5}, {10, 5}};
    // The array holds the segment's start and end, then the control of each. Both handles point
    // straight up, and the ticks stand at right angles to them, so they run sideways: right from
    // the end at pixel 80, left from the start at pixel 0. The end's tick comes first.
    DrawCurveTicks(view.v, long4, r.canvas, NODE_LINE, NODE_CURVE | kNodeSmooth);
    const std::vector<std::string> moves = r.recorder.Only("MoveTo"), lines = r.recorder.Only("LineTo");
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(moves[0], Call("MoveTo", {80, 100}));
    EXPECT_EQ(lines[0], Call("LineTo", {87, 100}));
    EXPECT_EQ(moves[1], Call("MoveTo", {0, 100}));
    EXPECT_EQ(lines[1], Call("LineTo", {-7, 100}));
    // The smooth end gets the ring (column 5), the corner start the cross (column 6).
    const std::vector<std::string> tiles = r.recorder.Only("BlitBitmapTile");
    ASSERT_EQ(tiles.size(), 2u);
    // Each tile is placed at the far end of its tick, 80 + 7 = 87 and 0 - 7 = -7, not at the node.
    EXPECT_EQ(tiles[0], Call("BlitBitmapTile", {87, 100, 7, 7, 5, 0, 0x990066}));
    EXPECT_EQ(tiles[1], Call("BlitBitmapTile", {-7, 100, 7, 7, 6, 0, 0x990066}));

    // A handle of length 0: no tick line, only the tile at the node.
    Recorded z;
    // The second control equals the end point, so that handle has no direction to set a tick
    // against, and the tile falls back on the node at pixel 80. The start's handle still has
    // length, but after a curve the start gets neither tick nor tile here.
    const LPOINT zero[4] = {{0, 0}, {10, 0}, {0, 5}, {10, 0}};
    DrawCurveTicks(view.v, zero, z.canvas, NODE_CURVE, NODE_CURVE);
    EXPECT_TRUE(z.recorder.Only("LineTo").empty());
    EXPECT_EQ(z.recorder.Only("BlitBitmapTile"), std::vector<std::string>{Call("BlitBitmapTile", {80, 100, 7, 7, 6, 0, 0x990066})});
}

TEST_F(GlyphPainterTest, NotXorArcDrawnTwiceRestoresThePixels)
{
    Target t(80, 80, kWhite);
    // A varied background shows whether each pixel returns to its own colour; on plain white, a
    // painter that simply wiped the arc with white would pass as well.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            SetPixel(t.dc, x, y, RGB(x * 3, y * 3, (x * y) & 0xFF));
    const std::vector<COLORREF> before = Pixels(t, 80, 80);
    CDrawCanvas c;
    c.AttachDC(t.dc);
    View view(0);
    DrawLinkArc(view.v, c, LPOINT{10, 10}, LPOINT{60, 70}, 1);
    // Without this check a painter that drew nothing at all would pass the comparison after the
    // second call.
    EXPECT_NE(Pixels(t, 80, 80), before);
    DrawLinkArc(view.v, c, LPOINT{10, 10}, LPOINT{60, 70}, 1);
    EXPECT_EQ(Pixels(t, 80, 80), before);
    DrawLinkArc(view.v, c, LPOINT{10, 10}, LPOINT{60, 70}, 2);
    DrawLinkArc(view.v, c, LPOINT{10, 10}, LPOINT{60, 70}, 2);
    EXPECT_EQ(Pixels(t, 80, 80), before);
}

TEST_F(GlyphPainterTest, FilledViewWithoutPenStrokesOnlyMarkedContours)
{
    SmoothOutlines() = 0;
    GLYPH g(1);
    AddShape(g);
    // This contour runs from pixel (80, 90) to (90, 50), clear of the closed one, which spans
    // columns 10 to 70. That separation lets the scan below take columns 0 to 79 as belonging to
    // the closed contour alone.
    Add(g, NODE_MOVE | kContourMark, {Pt(70, 0)});
    Add(g, NODE_LINE, {Pt(80, 40)});
    View view(VIEW_FILLED);
    GlyphPainter painter(&g);
    Recorded r;
    painter.DrawContour(view.v, r.canvas, nullptr, nullptr, 0, 0);
    const std::vector<COLORREF> pixels = Pixels(r.target, 100, 100);
    // The marked contour is drawn with pen 34 (black); the closed one with the null pen.
    EXPECT_GE(r.IndexOf(Call("SelectPen", {PS_NULL, 0})), 0);
    EXPECT_EQ(r.target.At(40, 90), kWhite); // on the closed contour's bottom line
    // (85, 70) is the middle of the marked line, halfway between (80, 90) and (90, 50).
    EXPECT_EQ(r.target.At(85, 70), 0u);     // on the marked contour
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 80; ++x)
            ink += r.target.At(x, y) != kWhite;
    EXPECT_EQ(ink, 0);
}

TEST_F(GlyphPainterTest, ImageLayerIsStretchedHalfAPixelUpAndLeft)
{
    GLYPH g(1);
    g.image.Allocate(4, 4);
    g.image.Fill(0);
    g.image.SetPixel(1, 1, 1);
    g.imageBox = SRECT{0, 0, 3, 3};
    // At 8 pixels a unit the box of 3 units becomes 24 pixels square, and half an image pixel is
    // 4, which is large enough to see in the numbers.
    View view(VIEW_IMAGE, 10, 100, 8.0);
    GlyphPainter painter(&g);
    Recorded r;
    painter.DrawImage(view.v, r.canvas);
    // Box (10, 100)-(34, 76): left 10 - 4, top 76 + 4.
    EXPECT_EQ(r.recorder.Only("StretchBitmap"), std::vector<std::string>{Call("StretchBitmap", {6, 80, 24, 24, 0, 0, 4, 4, SRCCOPY})});
    // An inverted box, or a view without VIEW_IMAGE, draws nothing.
    Recorded none;
    View noImage(0, 10, 100, 8.0);
    painter.DrawImage(noImage.v, none.canvas);
    // xMin 3 lies right of xMax 0, which marks the box as empty. The same recorder serves both
    // calls, so its empty list covers the view without the flag as well as the inverted box.
    g.imageBox = SRECT{3, 0, 0, 3};
    painter.DrawImage(view.v, none.canvas);
    EXPECT_TRUE(none.recorder.calls.empty());
}

TEST_F(GlyphPainterTest, AntialiasedFillReplacesFullyCoveredPixelsAndSkipsMarkedContours)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {Pt(0, 0)});
    Add(g, NODE_LINE, {Pt(40, 0)});
    Add(g, NODE_LINE, {Pt(40, 40)});
    Add(g, NODE_LINE, {Pt(0, 40)});
    View view(0, 10, 90);
    GlyphPainter painter(&g);
    {
        Offscreen o;
        painter.DrawAntialiased(view.v, o.canvas, 0x0000FF, nullptr, 0, 100);
        o.Flush();
        // The square covers columns 10 to 50 and rows 50 to 90. (30, 70) is its centre, where full
        // coverage at 100 percent has to give the exact colour with no trace of white; the next
        // two points lie left of it and below it.
        EXPECT_EQ(o.target.At(30, 70), 0x0000FFu);
        EXPECT_EQ(o.target.At(5, 70), kWhite);
        EXPECT_EQ(o.target.At(30, 95), kWhite);
    }
    GLYPH marked(1);
    Add(marked, NODE_MOVE | kContourMark, {Pt(0, 0)});
    Add(marked, NODE_LINE, {Pt(40, 0)});
    Add(marked, NODE_LINE, {Pt(40, 40)});
    GlyphPainter markedPainter(&marked);
    Offscreen o;
    markedPainter.DrawAntialiased(view.v, o.canvas, 0x0000FF, nullptr, 0, 100);
    o.Flush();
    // The same open triangle would have filled half the square if it had been closed, so an
    // untouched picture shows that marked contours give the rasteriser nothing to fill.
    EXPECT_EQ(Pixels(o.target, 100, 100), std::vector<COLORREF>(100 * 100, kWhite));
}

TEST_F(GlyphPainterTest, MetricLinesOfOtherMastersAndZeroValues)
{
    GLYPH g(2);
    Add(g, NODE_MOVE, {Pt(0, 0), Pt(0, 0)});
    g.advances[0] = GLYPHADVANCE{50, 0};
    g.advances[1] = GLYPHADVANCE{70, 0};
    // A master value of 0 means there is no vertical advance, so the expected list holds no line
    // for it.
    g.masterValues[0] = 0;
    View view(VIEW_METRICS, 10, 90);
    // Master 1 is in the mask, master 0 is the shown one. Their advances of 70 and 50 start from
    // the origin at pixel 10 and give the lines at 80 and 60, the other master's first so that the
    // shown one lies on top.
    view.v.masterMask = 0b10;
    const LRECT area = LRECT::FromCoords(0, 0, 99, 99);
    GlyphPainter painter(&g);
    Recorded r;
    painter.DrawMarks(view.v, r.canvas, area);
    // The complete list is compared, so an extra state change or a lost restore fails as well.
    // Lines run from -1 to 100, one pixel past either edge of the area. The pens are read from the
    // shared resources, which keeps their colours out of this test.
    const std::vector<std::string> expected = {
        "SaveDC", "SetROP2 13", "OpenSourceDC",
        Call("SelectPen", {PenStyle(DrawResources()->GetPen(4)), PenColour(DrawResources()->GetPen(4))}),
        "MoveTo 80 -1", "LineTo 80 100", // master 1's advance
        Call("SelectPen", {PenStyle(DrawResources()->GetPen(5)), PenColour(DrawResources()->GetPen(5))}),
        "MoveTo 10 -1", "LineTo 10 100",  // origin
        "MoveTo 60 -1", "LineTo 60 100",  // advance
        "MoveTo -1 90", "LineTo 100 90", // baseline; no vertical advance, no height line
        "CloseSourceDC", "RestoreDC"};
    EXPECT_EQ(r.recorder.calls, expected);
}

TEST_F(GlyphPainterTest, GhostStemSwapsItsEdgesAndShowsAnArrowInsteadOfNumbers)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {Pt(0, 0)});
    GLYPHHINTS hints(1);
    // An entry is a position and a width. The width -21 marks a ghost stem, which stands for a
    // single edge and so has no width worth printing; {10, 20} is an ordinary stem from 10 to 30.
    hints.horizontal = {ITEM4A{50, -21}, ITEM4A{10, 20}};
    View view(VIEW_HINTS, 10, 90);
    const LRECT area = LRECT::FromCoords(0, 0, 99, 99);
    GlyphPainter painter(&g);
    Recorded r;
    painter.DrawStemHints(view.v, r.canvas, &hints, nullptr, area);
    // The ghost: edges at 50 - 21 = 29 (y 61) and 50 (y 40), swapped; the arrow runs from y 61 to y 40.
    const int move = r.IndexOf("MoveTo 94 61");
    ASSERT_GE(move, 0);
    EXPECT_EQ(r.recorder.calls[size_t(move) + 1], "LineTo 94 40");
    EXPECT_GE(r.IndexOf("MoveTo -1 61"), 0);
    // Only the ordinary stem has numbers: its width 20 and its position 10.
    EXPECT_EQ(r.recorder.Only("DrawTinyNumber"),
              (std::vector<std::string>{Call("DrawTinyNumber", {98, 62, 20, 1, 0x990066}),
                                        Call("DrawTinyNumber", {1, 73, 10, 0, 0x990066})}));
    // The selected stem is left out.
    g.selectedKind = 4;
    // Kind 4 makes selectedItem an index into the horizontal stems, so 1 is the ordinary stem. It
    // was the one with numbers, and with it left out no number remains.
    g.selectedItem = 1;
    Recorded s;
    painter.DrawStemHints(view.v, s.canvas, &hints, nullptr, area);
    EXPECT_TRUE(s.recorder.Only("DrawTinyNumber").empty());
}

// Path mode leaves the curves to the device context while polygon mode flattens them first, so the
// two may round an edge pixel differently. The contour has two off-curve points in a row and one
// that closes it, the cases where the two routes could part.
TEST_F(GlyphPainterTest, QuadraticContourFillsAlikeInPathAndPolygonModes)
{
    SmoothOutlines() = 1;
    GLYPH g(1);
    Add(g, NODE_MOVE, {Pt(0, 0)});
    Add(g, NODE_QCURVE, {Pt(0, 60)});
    Add(g, NODE_QCURVE, {Pt(70, 60)});
    Add(g, NODE_LINE, {Pt(70, 0)});
    Add(g, NODE_QCURVE, {Pt(35, -20)});
    View view(0, 10, 80);
    GlyphPainter painter(&g);
    Target path(100, 100, kWhite), polygon(100, 100, kWhite);
    CDrawCanvas a, b;
    a.AttachDC(path.dc);
    b.AttachDC(polygon.dc);
    painter.DrawOutline(view.v, a, nullptr, nullptr, nullptr, 0, 1);
    painter.DrawOutline(view.v, b, nullptr, nullptr, nullptr, 0, 0);
    int ink = 0, differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            ink += polygon.At(x, y) == 0;
            differ += path.At(x, y) != polygon.At(x, y);
        }
    // The lower bound on ink keeps two empty pictures from passing as alike; the next check then
    // allows one differing pixel for 50 inked ones.
    EXPECT_GT(ink, 3000);
    EXPECT_LE(differ, ink / 50); // a pixel here and there along the curves
    EXPECT_EQ(path.At(45, 50), 0u);
    // The closing quadratic goes from (70, 0) to (0, 0) with its control at -20, so it dips to -10
    // halfway. Pixel (45, 86) is glyph point (35, -6), between the baseline and that curve; a
    // straight closing line would leave it white.
    EXPECT_EQ(path.At(45, 86), 0u); // inside the closing quadratic below the baseline
    EXPECT_EQ(polygon.At(45, 86), 0u);
}

TEST_F(GlyphPainterTest, RectangleHelpersMakeEmptyResultsEmpty)
{
    SRECT a{0, 0, 10, 10};
    IntersectSRect(a, SRECT{5, 5, 20, 20});
    EXPECT_EQ(a.xMin, 5);
    EXPECT_EQ(a.xMax, 10);
    // The rectangle is now 5 to 10 across and the other starts at 11, so nothing is shared. The
    // result is set to inverted extremes, a minimum above its maximum, instead of the narrow range
    // 11 to 10.
    IntersectSRect(a, SRECT{11, 0, 20, 20});
    EXPECT_EQ(a.xMin, 32767);
    EXPECT_EQ(a.xMax, -32767);
    const LRECT d = DeflateLRect(LRECT::FromCoords(0, 0, 10, 10), 2, 3);
    EXPECT_EQ(d.xMin, 2);
    EXPECT_EQ(d.yMax, 7);
    // Taking 6 from either side of a width of 10 would give 6 to 4; crossed edges have to come out
    // as an empty rectangle.
    EXPECT_TRUE(DeflateLRect(LRECT::FromCoords(0, 0, 10, 10), 6, 0).IsEmpty());
    EXPECT_EQ(NodeTypeColumn(NODE_CURVE), 2);
    EXPECT_EQ(NodeTypeColumn(NODE_MOVE), 1);
    EXPECT_EQ(NodeTypeColumn(NODE_QCURVE), 4);
    EXPECT_EQ(NodeTypeColumn(NODE_LINE), 0);
}

TEST_F(GlyphPainterTest, GridStepGrowsUntilLinesAreAboutTenPixelsApart)
{
    GLYPH g(1);
    GlyphPainter painter(&g);
    View view(VIEW_GRID, 0, 100, 0.2); // a step of 100 units is 20 pixels
    // The factor is 10 / 4 = 2.5, and the half rounds to the even 2, not up to 3. The step becomes
    // 40 units, 8 pixels; rounding up would give 12 and break the spacing check below.
    view.v.gridX = view.v.gridY = 20;  // 4 pixels: the step is doubled (round(2.5) is 2), 8 pixels
    Recorded r;
    painter.DrawGrid(view.v, r.canvas, LRECT::FromCoords(0, 0, 99, 99));
    // A column counts as a vertical grid line when rows 49, 50 and 51 are all inked there.
    // Horizontal lines are 8 rows apart, so at most one of them crosses these rows and cannot be
    // mistaken for a vertical one.
    std::vector<int> xs;
    for (int x = 0; x < 100; ++x)
        if (r.target.At(x, 50) != kWhite && r.target.At(x, 49) != kWhite && r.target.At(x, 51) != kWhite)
            xs.push_back(x);
    ASSERT_GE(xs.size(), 6u);
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_EQ(xs[i] - xs[i - 1], 8);
    // Without the view flag nothing is drawn.
    View off(0, 0, 100, 0.2);
    Recorded none;
    painter.DrawGrid(off.v, none.canvas, LRECT::FromCoords(0, 0, 99, 99));
    EXPECT_TRUE(none.recorder.calls.empty());
}

TEST_F(GlyphPainterTest, SelectedStemIsHighlightedByABandAcrossTheArea)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {Pt(0, 0)});
    g.hints = new GLYPHHINTS(1);
    // The stem covers 20 to 50, which the view turns into rows 70 to 40.
    g.hints->horizontal = {ITEM4A{20, 30}};
    g.selectedKind = 4;
    g.selectedItem = 0;
    View view(0, 10, 90);
    GlyphPainter painter(&g);
    Recorded r;
    painter.DrawSelectionHighlight(view.v, r.canvas, LRECT::FromCoords(0, 0, 99, 99));
    // The stem spans y 70 to 40: lines one pixel outside it.
    EXPECT_GE(r.IndexOf("MoveTo 0 39"), 0);
    EXPECT_GE(r.IndexOf("MoveTo 0 71"), 0);
    // Mode 7 is R2_XORPEN: painting the same highlight a second time takes it away again without a
    // redraw.
    EXPECT_GE(r.IndexOf("SetROP2 7"), 0);
    // An index past the stems draws nothing.
    g.selectedItem = 3;
    // The glyph has one stem, so index 3 is out of range; the painter has to check this before it
    // touches the device context, as not even a saved state may be recorded.
    Recorded none;
    painter.DrawSelectionHighlight(view.v, none.canvas, LRECT::FromCoords(0, 0, 99, 99));
    EXPECT_TRUE(none.recorder.calls.empty());
}

TEST_F(GlyphPainterTest, HintLinkStemAndArc)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {Pt(0, 0)});
    Add(g, NODE_LINE, {Pt(40, 0)});
    Add(g, NODE_LINE, {Pt(40, 30)});
    g.hints = new GLYPHHINTS(1);
    // A pair holds two node indexes. Pair {1, 2} joins heights 0 and 30, rows 90 and 60. The
    // negative second value in {2, -2} names no node, so that link has edges to show but no second
    // point for an arc.
    g.hints->horizontalPairs = {NODEPAIR{1, 2}, NODEPAIR{2, -2}};
    View view(VIEW_HINTS, 10, 90);
    GlyphPainter painter(&g);
    Recorded r;
    painter.DrawHintLinks(view.v, r.canvas, LRECT::FromCoords(0, 0, 99, 99));
    // Both links' edges as pattern lines; the arc only for the link of two nodes.
    const std::vector<std::string> lines = r.recorder.Only("DrawPatternHLine");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], Call("DrawPatternHLine", {-2, 101, 90, 0x000A0329}));
    EXPECT_EQ(lines[1], Call("DrawPatternHLine", {-2, 101, 60, 0x000A0329}));
    // The arc leaves node 1 at (50, 90) and ends on node 2 at (50, 60). Both controls lie at the
    // middle row, 75, each in its own node's column; as the nodes share column 50, this arc is a
    // straight line.
    EXPECT_EQ(r.recorder.Only("CubicCurveTo"), std::vector<std::string>{Call("CubicCurveTo", {50, 75, 50, 75, 50, 60})});
    // With VIEW_NO_HINT_LINKS nothing.
    View hidden(VIEW_HINTS | VIEW_NO_HINT_LINKS, 10, 90);
    Recorded none;
    painter.DrawHintLinks(hidden.v, none.canvas, LRECT::FromCoords(0, 0, 99, 99));
    EXPECT_TRUE(none.recorder.calls.empty());
}

// The calls among the names given, in order.
std::vector<std::string> Filtered(const CanvasRecorder& recorder, std::initializer_list<const char*> names)
{
    std::vector<std::string> out;
    for (const std::string& c : recorder.calls)
        for (const char* n : names) {
            const size_t len = std::string(n).size();
            // The name must be followed by a space or the end of the text. A bare prefix test for
            // BlitBitmap would also pick up each BlitBitmapTile call.
            if (c.compare(0, len, n) == 0 && (c.size() == len || c[len] == ' ')) {
                out.push_back(c);
                break;
            }
        }
    return out;
}

std::string PenCall(HPEN pen) { return Call("SelectPen", {PenStyle(pen), PenColour(pen)}); }

// Each case fills in a fresh glyph, paints it with one painter method, and compares the drawing
// calls in order. An empty expected list means the painter must not even select a pen.
TEST_F(GlyphPainterTest, OfferedZoneMarkCaretAndLinkPainters)
{
    // Glyph units onto pixels: x + 10, 90 - y; the area is 100 x 100.
    const LRECT area = LRECT::FromCoords(0, 0, 99, 99);
    // The pen is captured by reference in one case's paint function, so it is deleted after the
    // loop over the cases.
    HPEN red = CreatePen(PS_SOLID, 1, 0x0000FF);
    const std::string pen4 = PenCall(DrawResources()->GetPen(4)), pen7 = PenCall(DrawResources()->GetPen(7));
    // LineTo stops before its end point, so ending at 100 is what inks the area's last column, 99.
    auto hline = [](int y) { return std::vector<std::string>{Call("MoveTo", {0, y}), Call("LineTo", {100, y})}; };
    // The starting row is a parameter because zones begin at row 0 while caret lines begin one
    // pixel above the area, at -1.
    auto vline = [](int x, int y0, int y1) {
        return std::vector<std::string>{Call("MoveTo", {x, y0}), Call("LineTo", {x, y1})};
    };
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case
    {
        const char* name;
        int32_t flags;
        std::function<void(GLYPH&, GlyphPainter&)> setup;
        std::function<void(GlyphPainter&, const MASTERVIEW&, CDrawCanvas&)> paint;
        std::vector<std::string> expected; // the drawing calls, in order
    };
    auto guides = [](std::vector<ITEM4A> h, std::vector<ITEM4A> v) {
        // The rows are captured by value: the returned function runs in the loop further down,
        // long after the parameters h and v are gone.
        return [h, v](GLYPH& g, GlyphPainter&) {
            g.guides = new HINTDATA(1);
            g.guides->horizontal = h;
            g.guides->vertical = v;
        };
    };
    auto zone = [&](int32_t direction, int32_t index) {
        return [=](GlyphPainter& p, const MASTERVIEW& v, CDrawCanvas& c) { p.DrawHintZone(v, c, direction, index, area); };
    };
    // A caret at 20 is a line at pixel 30 with its labels 2 pixels to the right: the position at
    // row 1 and, at row 8, its place in the list counted from 1. The selected index counts from 0
    // instead, and -1 selects none.
    auto carets = [](std::vector<int16_t> xs, int32_t selected) {
        return [xs, selected](GLYPH& g, GlyphPainter& p) {
            g.anchors = new GLYPHANCHORS();
            for (int16_t x : xs) {
                DATABLOCK d;
                d.value = x;
                g.anchors->carets.push_back(d);
            }
            p.selectedGuide = selected;
        };
    };
    // Node 1 lies at pixel (50, 60), so a sprite of 11 pixels centred on it starts at (45, 55).
    // Its mask is stored below the image, from row 11 of the bitmap.
    auto marks = [](GLYPH& g, GlyphPainter&) {
        Add(g, NODE_MOVE, {Pt(0, 0)});
        Add(g, NODE_LINE, {Pt(40, 30)});
        g.marks.Add(std::make_unique<NODEMARK>(1, 0));
        g.marks.Add(std::make_unique<NODEMARK>(5, 0)); // no such node: not shown
    };
    // A zone draws a line a pixel to either side of each edge. For {20, 30} the edges are rows 70
    // and 40, giving 69, 71, 39 and 41. For {20, 2} they are 70 and 68, giving 69, 71, 67 and 69
    // again; the repeated row is drawn once, since a second XOR would undo the first.
    const std::vector<Case> cases = {
        {"a horizontal zone: lines a pixel inside and outside its span (y 70 to 40)", 0, guides({{20, 30}}, {}),
         zone(1, 0), join({{pen7, Call("SetROP2", {R2_XORPEN})}, hline(39), hline(41), hline(69), hline(71)})},
        {"a zone of no width: each line once, or XOR would erase it", 0, guides({{20, 0}}, {}), zone(1, 0),
         join({{pen7, Call("SetROP2", {R2_XORPEN})}, hline(69), hline(71)})},
        {"a zone two pixels wide: the inside lines meet", 0, guides({{20, 2}}, {}), zone(1, 0),
         join({{pen7, Call("SetROP2", {R2_XORPEN})}, hline(67), hline(69), hline(71)})},
        {"the selected vertical zone (x 15 to 25) through the selection highlight", 0,
         [](GLYPH& g, GlyphPainter&) {
             // Position 5 and width 10 become columns 15 to 25. Kind 3 refers to the vertical
             // zones, and the highlight has to draw the same four lines as a direct call for the
             // zone would.
             g.guides = new HINTDATA(1);
             g.guides->vertical = {ITEM4A{5, 10}};
             g.selectedKind = 3;
             g.selectedItem = 0;
         },
         [&](GlyphPainter& p, const MASTERVIEW& v, CDrawCanvas& c) { p.DrawSelectionHighlight(v, c, area); },
         join({{pen7, Call("SetROP2", {R2_XORPEN})}, vline(14, 0, 100), vline(16, 0, 100), vline(24, 0, 100),
               vline(26, 0, 100)})},
        {"a zone index past the rows", 0, guides({{20, 30}}, {}), zone(1, 1), {}},
        {"a zone without hint data", 0, [](GLYPH&, GlyphPainter&) {}, zone(1, 0), {}},
        {"marks: the sprite, mask then image, centred on each mark that still applies", VIEW_GLYPH_MARKS, marks,
         [](GlyphPainter& p, const MASTERVIEW& v, CDrawCanvas& c) { p.DrawGlyphMarks(v, c); },
         {Call("BlitBitmap", {45, 55, 11, 11, 0, 11, SRCAND}), Call("BlitBitmap", {45, 55, 11, 11, 0, 0, SRCPAINT})}},
        {"marks without their view flag", 0, marks,
         [](GlyphPainter& p, const MASTERVIEW& v, CDrawCanvas& c) { p.DrawGlyphMarks(v, c); }, {}},
        {"carets: pen 4, lines across the area, position and number", VIEW_ANCHORS, carets({20, 45}, -1),
         [&](GlyphPainter& p, const MASTERVIEW& v, CDrawCanvas& c) { p.DrawAnchorGuides(v, c, nullptr, area); },
         join({{pen4}, vline(30, -1, 100),
               {Call("DrawTinyNumber", {32, 1, 20, 0, SRCCOPY}), Call("DrawTinyNumber", {32, 8, 1, 0, SRCCOPY})},
               vline(55, -1, 100),
               {Call("DrawTinyNumber", {57, 1, 45, 0, SRCCOPY}), Call("DrawTinyNumber", {57, 8, 2, 0, SRCCOPY})}})},
        {"carets: the selected one left out, the given pen, no labels", VIEW_ANCHORS | VIEW_NO_HINT_LABELS,
         carets({20, 45}, 0),
         [&](GlyphPainter& p, const MASTERVIEW& v, CDrawCanvas& c) { p.DrawAnchorGuides(v, c, red, area); },
         join({{PenCall(red)}, vline(55, -1, 100)})},
        {"carets without the anchors' view flag", 0, carets({20}, -1),
         [&](GlyphPainter& p, const MASTERVIEW& v, CDrawCanvas& c) { p.DrawAnchorGuides(v, c, nullptr, area); }, {}},
    };
    for (const Case& c : cases) {
        GLYPH g(1);
        GlyphPainter painter(&g);
        c.setup(g, painter);
        View view(c.flags);
        Recorded r;
        c.paint(painter, view.v, r.canvas);
        // The filter leaves out calls such as SaveDC, which the separate count below covers, and
        // keeps those that decide what is seen.
        EXPECT_EQ(Filtered(r.recorder, {"SelectPen", "SetROP2", "MoveTo", "LineTo", "BlitBitmap", "DrawTinyNumber"}),
                  c.expected)
            << c.name;
        // Every state change is undone.
        EXPECT_EQ(r.recorder.Only("SaveDC").size(), r.recorder.Only("RestoreDC").size()) << c.name;
    }
    DeleteObject(red);
}

TEST_F(GlyphPainterTest, HintLinksFromAPointListDrawAsTheGlyphsOwn)
{
    GLYPH g(2);
    Add(g, NODE_MOVE, {Pt(0, 10), Pt(0, 14)});
    Add(g, NODE_LINE, {Pt(40, 50), Pt(44, 56)});
    Add(g, NODE_LINE, {Pt(40, 70), Pt(44, 76)});
    g.hints = new GLYPHHINTS(2);
    // The three pairs cover the forms a link can take here: two nodes, and a node with either of
    // two negative second values. Both painters must treat them alike, so the lists are compared
    // call by call.
    g.hints->horizontalPairs = {NODEPAIR{0, 1}, NODEPAIR{1, -2}, NODEPAIR{0, -1}};
    g.hints->verticalPairs = {NODEPAIR{0, 2}, NODEPAIR{1, 2}};
    g.selectedKind = 13; // the second vertical link is selected: not drawn
    g.selectedItem = 1;
    // The point list: a row of slots per node, slot m the point in master m.
    std::vector<SPOINT> points(size_t(g.count) * NODEPAIR::kPointRow);
    // Node i starts at slot i * kPointRow, with master m at offset m. Two of a row's slots are
    // filled for this glyph and the others keep their initial value. With a different row length,
    // nodes after the first would read another node's points.
    for (int32_t i = 0; i < g.count; ++i)
        for (int32_t m = 0; m < g.masters; ++m)
            points[size_t(i) * NODEPAIR::kPointRow + size_t(m)] = Node::GetPoint(g.GetNode(i), g.masters, 0, m);
    GlyphPainter painter(&g);
    const LRECT area = LRECT::FromCoords(0, 0, 99, 99);
    // Equal weights blend the two masters half and half. The view uses them when its master is -1,
    // where no single slot of the list holds the point and it has to be computed from both.
    MMWEIGHTS half;
    half.Init(2);
    half.SetEqual();
    for (int32_t master : {0, 1, -1}) {
        View view(VIEW_HINTS, 10, 90);
        view.v.master = master;
        view.v.weights = master < 0 ? &half : nullptr;
        Recorded own, listed;
        painter.DrawHintLinks(view.v, own.canvas, area);
        painter.DrawHintLinksAlt(view.v, listed.canvas, area, points);
        // Two painters that both drew nothing would compare equal, so the glyph's own links must
        // have left some calls first.
        ASSERT_FALSE(own.recorder.calls.empty()) << master;
        EXPECT_EQ(listed.recorder.calls, own.recorder.calls) << master;
    }
    // Master 0: the link of two nodes spans y 80 to 40 and is joined by its arc.
    View view(VIEW_HINTS, 10, 90);
    Recorded r;
    painter.DrawHintLinksAlt(view.v, r.canvas, area, points);
    // In master 0 the nodes are (0, 10) and (40, 50), pixels (10, 80) and (50, 40). The arc's
    // controls take the middle row, (80 + 40) / 2 = 60, each in the column of its own node.
    EXPECT_EQ(r.recorder.Only("DrawPatternHLine")[0], Call("DrawPatternHLine", {-2, 101, 80, 0x000A0329}));
    EXPECT_EQ(r.recorder.Only("DrawPatternHLine")[1], Call("DrawPatternHLine", {-2, 101, 40, 0x000A0329}));
    EXPECT_EQ(r.recorder.Only("CubicCurveTo")[0], Call("CubicCurveTo", {10, 60, 50, 60, 50, 40}));
    // A list holding none of the nodes draws no link.
    Recorded none;
    // One slot short of a single row, so even node 0 is not wholly in the list. The painter has to
    // compare the node index with the list's length before it reads a point.
    painter.DrawHintLinksAlt(view.v, none.canvas, area, std::vector<SPOINT>(NODEPAIR::kPointRow - 1));
    EXPECT_TRUE(none.recorder.Only("CubicCurveTo").empty());
    EXPECT_TRUE(none.recorder.Only("DrawPatternHLine").empty());
    // Without VIEW_HINTS nothing.
    View off(0, 10, 90);
    Recorded hidden;
    painter.DrawHintLinksAlt(off.v, hidden.canvas, area, points);
    EXPECT_TRUE(hidden.recorder.calls.empty());
}

// The pictures: rendered, then compared with the reviewed ones by ImageMagick.
void ExpectSamePicture(const Target& t, const std::string& name)
{
    const QImage* image = GdiTargetImage(t.dc);
    ASSERT_NE(image, nullptr);
    // The process id keeps test programs that run at the same time from overwriting each other's
    // pictures.
    const std::filesystem::path out = std::filesystem::temp_directory_path() / ("pm-glyphpaint-" + std::to_string(::getpid()) + "-" + name);
    // RGB888 has no alpha channel, so the comparison cannot be upset by alpha values that drawing
    // left in the image.
    ASSERT_TRUE(image->convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(out.string()), "PNG"));
    const std::filesystem::path ref = std::filesystem::path(PM_TEST_DATA) / "ui" / "glyphpaint" / name;
    std::string result;
    // The AE metric is the number of pixels that differ. compare prints it to the error stream,
    // hence the redirection, and null: drops the difference picture it would otherwise write.
    const int rc = pmtest::RunCommand("compare -metric AE '" + ref.string() + "' '" + out.string() + "' null: 2>&1",
                                      &result);
    EXPECT_EQ(rc, 0) << name << ": " << result;
    EXPECT_EQ(result, "0") << name << " differs in " << result << " pixels; see " << out;
    // A picture that differs stays on disk, so it can be looked at beside the reference. Setting
    // the environment variable keeps the matching ones too, which gives the files to use when a
    // reference has to change.
    if (rc == 0 && result == "0" && !std::getenv("PM_GLYPHPAINT_KEEP"))
        std::filesystem::remove(out);
}

// A two-master glyph with hints: contour, markers and metric lines.
void MakeSampleGlyph(GLYPH& g)
{
    // For each point the values of both masters stand side by side: master 0 starts at (0, 0),
    // master 1 at (-4, 0). The small offsets keep the two outlines apart, so the other master is
    // visible next to the shown one.
    Add(g, NODE_MOVE, {Pt(0, 0), Pt(-4, 0)});
    Add(g, NODE_LINE, {Pt(30, 0), Pt(30, -4)});
    // Six points: the end in both masters, then the first control in both, then the second.
    // Grouping them by master instead would mix ends with controls.
    Add(g, NODE_CURVE | kNodeSmooth, {Pt(60, 35), Pt(64, 35), Pt(47, 0), Pt(50, -4), Pt(60, 16), Pt(64, 16)});
    Add(g, NODE_CURVE | kNodeSelected, {Pt(30, 70), Pt(30, 74), Pt(60, 54), Pt(64, 54), Pt(47, 70), Pt(50, 74)});
    Add(g, NODE_LINE | kNodeSelected, {Pt(0, 70), Pt(-4, 74)});
    Add(g, NODE_MOVE, {Pt(15, 15), Pt(15, 15)});
    Add(g, NODE_QCURVE, {Pt(15, 55), Pt(15, 55)});
    Add(g, NODE_QCURVE, {Pt(45, 55), Pt(45, 55)});
    Add(g, NODE_LINE, {Pt(45, 15), Pt(45, 15)});
    g.advances[0] = GLYPHADVANCE{70, 0};
    g.advances[1] = GLYPHADVANCE{74, 0};
    g.masterValues[0] = 70;
    g.masterValues[1] = 74;
    // Node 3 is the curve ending at (30, 70), one of the two nodes that carry the selected flag.
    g.selectedNode = 3;
    g.selectedPart = 0;
}

TEST_F(GlyphPainterTest, ReferencePictures)
{
    // The references were made with the default preferences, so settings from elsewhere must not
    // count. Blocks that need another value set it afterwards, and it stays in force for the
    // blocks below.
    GlyphPainterPreferences() = SGlyphPainterPreferences{};
    const LRECT area = LRECT::FromCoords(0, 0, 95, 95);
    {
        // Pens: other master, metric lines, handles, selection, markers.
        SmoothOutlines() = 0;
        // With its default value this setting can keep the other master out of the picture;
        // cleared, both masters named in the mask are drawn.
        GlyphPainterPreferences().smoothHidesOtherMasters = 0;
        GlyphPainterPreferences().coordinateLabelMode = 0; // no text: the fonts differ between machines
        GLYPH g(2);
        MakeSampleGlyph(g);
        Target t(96, 96, kWhite);
        CDrawCanvas c;
        c.AttachDC(t.dc);
        View view(VIEW_NODES | VIEW_CONTROLS | VIEW_SELECTION | VIEW_METRICS | VIEW_CURVE_TICKS, 12, 82);
        view.v.masterMask = 0b11;
        GlyphPainter painter(&g);
        // The metric lines go first so that the outline and its markers lie over them.
        painter.DrawMarks(view.v, c, area);
        painter.DrawOtherMasters(view.v, c, 0, nullptr, 0);
        ExpectSamePicture(t, "contour-pens.png");
    }
    {
        // Smooth: the outline anti-aliased, a marked open contour with its crosses, direction arrows.
        SmoothOutlines() = 1;
        GLYPH g(1);
        AddShape(g);
        Add(g, NODE_MOVE | kContourMark, {Pt(70, 5)});
        Add(g, NODE_CURVE, {Pt(75, 60), Pt(90, 20), Pt(60, 40)});
        Offscreen o(96, 96);
        // The picture is all that counts here, so nothing is recorded.
        o.canvas.m_recorder = nullptr;
        View view(VIEW_NODES | VIEW_DIRECTION | VIEW_MARKED_NODES | VIEW_START_DIRECTION, 8, 85);
        GlyphPainter painter(&g);
        painter.DrawContour(view.v, o.canvas, nullptr, nullptr, 1, 0);
        o.Flush();
        ExpectSamePicture(o.target, "contour-smooth.png");
    }
    {
        // Filled: the bitmap layer under the anti-aliased fill at 60 percent, and stem hints.
        SmoothOutlines() = 1;
        GLYPH g(1);
        AddShape(g);
        Add(g, NODE_MOVE, {Pt(15, 15)});
        Add(g, NODE_QCURVE, {Pt(15, 55)});
        Add(g, NODE_QCURVE, {Pt(45, 55)});
        Add(g, NODE_LINE, {Pt(45, 15)});
        g.image.Allocate(7, 7);
        g.image.Fill(0);
        // Two diagonals of a 7 by 7 bitmap; they cross at (3, 3), which both calls set. The box of
        // 70 units makes each image pixel about 10 wide, large enough to show through the fill.
        for (int i = 0; i < 7; ++i) {
            g.image.SetPixel(i, i, 1);
            g.image.SetPixel(6 - i, i, 1);
        }
        g.imageBox = SRECT{0, 0, 70, 70};
        GLYPHHINTS hints(1);
        hints.horizontal = {ITEM4A{0, 15}};
        hints.vertical = {ITEM4A{15, 30}};
        Offscreen o(96, 96);
        o.canvas.m_recorder = nullptr;
        View view(VIEW_IMAGE | VIEW_HINTS, 12, 85);
        GlyphPainter painter(&g);
        // The fill comes last and covers the bitmap and the hints at 60 percent, so both stay
        // visible beneath it. Painted after the fill, they would hide parts of it instead.
        painter.DrawImage(view.v, o.canvas);
        painter.DrawStemHints(view.v, o.canvas, &hints, nullptr, area);
        painter.DrawAntialiased(view.v, o.canvas, 0x800000, nullptr, 0, 60);
        o.Flush();
        ExpectSamePicture(o.target, "filled.png");
    }
    {
        // Offered painters: a horizontal and a vertical hint zone XORed over a
        // filled outline, numbered caret lines and a glyph mark.
        SmoothOutlines() = 0;
        GLYPH g(1);
        AddShape(g);
        g.guides = new HINTDATA(1);
        // The second zone has no width, so the picture also covers the pair of lines left when
        // both edges fall on one row.
        g.guides->horizontal = {ITEM4A{20, 30}, ITEM4A{60, 0}};
        g.guides->vertical = {ITEM4A{15, 20}};
        g.anchors = new GLYPHANCHORS();
        for (int16_t x : {25, 64}) {
            DATABLOCK d;
            d.value = x;
            g.anchors->carets.push_back(d);
        }
        g.marks.Add(std::make_unique<NODEMARK>(2, 0));
        Target t(96, 96, kWhite);
        CDrawCanvas c;
        c.AttachDC(t.dc);
        View view(VIEW_ANCHORS | VIEW_GLYPH_MARKS, 12, 85);
        GlyphPainter painter(&g);
        // The filled outline has to be there before the zones: XOR lines take their colour from
        // what lies below, so they come out differently inside the shape and on the white around
        // it.
        painter.DrawOutline(view.v, c, nullptr, nullptr, nullptr, 0, 0);
        painter.DrawHintZone(view.v, c, 1, 0, area);
        painter.DrawHintZone(view.v, c, 1, 1, area);
        // Direction 2 picks the vertical zones, direction 1 the horizontal ones above. Where the
        // two sets of lines cross, the second XOR inverts the first, and the reference includes
        // those points.
        painter.DrawHintZone(view.v, c, 2, 0, area);
        painter.DrawAnchorGuides(view.v, c, nullptr, area);
        painter.DrawGlyphMarks(view.v, c);
        ExpectSamePicture(t, "offered.png");
    }
}

} // namespace
