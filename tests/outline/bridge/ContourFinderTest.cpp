/*
 * Checks the code that turns 1-bit images and polygons into outlines, both through its entry
 * points and stage by stage on a FINDERCONTEXT. The stages hand lists along: TraceContour fills
 * the ring, BuildPolygon makes the polygon, ProcessContour empties that into the output, and
 * WriteContour turns the output into a CONTOUR left in params.result. Tests of ProcessContour fill
 * the polygon by hand and so must set orientation and pointCount themselves. A return of 0 does
 * not promise a result, so the pointer is checked apart from the code, and the tests take
 * ownership of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/ContourFinder.h"
#include "outline/bridge/STracingOptions.h"
#include "outline/engine/CONTOUR.h"
#include "pixmap/CPixMap.h"

namespace {

// An image from rows of text, the top row first: '#' is ink (a clear bit).
std::unique_ptr<IMAGE> MakeImage(const std::vector<const char*>& rows)
{
    // The first row gives the width, so there must be at least one row and no row may be shorter
    // than the first.
    auto image = std::make_unique<IMAGE>();
    const int32_t w = static_cast<int32_t>(std::strlen(rows[0]));
    image->Allocate(w, static_cast<int32_t>(rows.size()));
    image->Fill(1);
    for (size_t y = 0; y < rows.size(); ++y)
        for (int32_t x = 0; x < w; ++x)
            if (rows[y][x] == '#')
                image->SetPixel(x, static_cast<int32_t>(y), 0);
    return image;
}

// A decoded copy of one node, so that the checks need not know the byte layout.
struct WrittenNode
{
    uint8_t kind;
    std::vector<std::pair<int, int>> points;
};

// Reads the nodes as those of a contour with one master: the 1 is the number of masters, the 0 the
// master read. The first point of a node is where it ends, also for a curve, whose control points
// come after it.
std::vector<WrittenNode> Nodes(const CONTOUR& c)
{
    std::vector<WrittenNode> out;
    for (int32_t i = 0; i < c.count; ++i) {
        const uint8_t* n = c.GetNode(i);
        WrittenNode node{n[0], {}};
        for (int32_t j = 0; j < Node::Points(n); ++j) {
            const SPOINT p = Node::GetPoint(n, 1, j, 0);
            node.points.push_back({p.x, p.y});
        }
        out.push_back(node);
    }
    return out;
}

// Clears the result before the search, so a FINDERPARAMS can serve several searches and a stale
// pointer is never taken for a new result. The caller must already own the earlier contour, or it
// leaks here.
int32_t Find(FINDERPARAMS& params, IMAGE& image)
{
    params.source = &image;
    params.result = nullptr;
    return FindContours(&params);
}

} // namespace

TEST(ContourFinder, NullAndBlankInputs)
{
    EXPECT_EQ(FindContours(nullptr), 0);
    FINDERPARAMS none;
    EXPECT_EQ(FindContours(&none), 0);
    EXPECT_EQ(none.result, nullptr);

    // An image without ink is not the same as no image: the search gives a contour, with one
    // master and no nodes, which the caller has to free.
    auto blank = MakeImage({"....", "....", "...."});
    FINDERPARAMS params;
    ASSERT_EQ(Find(params, *blank), 0);
    std::unique_ptr<CONTOUR> result(params.result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->count, 0);
    EXPECT_EQ(result->masters, 1);
}

// The walk around one pixel meets no other ink point; the polygon is the
// pixel's centre and becomes the small closed curve around it.
TEST(ContourFinder, SinglePixelBecomesADot)
{
    auto image = MakeImage({"...", ".#.", "..."});
    FINDERCONTEXT context;
    // The first stages by hand, in the order they depend on each other: the source, the walk round
    // the ink, then the polygon made from that walk.
    context.finder.SetSource(image.get());
    ASSERT_EQ(context.TraceContour(), 1);
    EXPECT_EQ(context.count, 0);
    context.BuildPolygon();
    ASSERT_EQ(context.polygon.Count(), 1);
    // Polygon coordinates count pixel centres, so pixel (1, 1) lies at exactly (1, 1) and its
    // edges at 0.5 and 1.5.
    EXPECT_EQ(context.polygon.First()->x, 1.0f);
    EXPECT_EQ(context.polygon.First()->y, 1.0f);

    FINDERPARAMS params; // cubic curves
    ASSERT_EQ(Find(params, *image), 0);
    std::unique_ptr<CONTOUR> result(params.result);
    const std::vector<WrittenNode> nodes = Nodes(*result);
    // The output is in tenths of a pixel, so the centre is (10, 10). The dot starts one pixel
    // above it at (10, 20), one curve runs to (10, 0) below, and the second returns to the start.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].kind, NODE_MOVE);
    EXPECT_EQ(nodes[0].points[0], std::make_pair(10, 20));
    EXPECT_EQ(nodes[1].kind, NODE_CURVE);
    EXPECT_EQ(nodes[2].kind, NODE_CURVE);
    EXPECT_EQ(nodes[2].points[0], std::make_pair(10, 20));
    EXPECT_EQ(nodes[1].points[0], std::make_pair(10, 0));

    // Without curves a dot vanishes.
    params.curveMode = 1;
    // The first contour stays owned by `result`, so Find may overwrite the pointer in params.
    ASSERT_EQ(Find(params, *image), 0);
    std::unique_ptr<CONTOUR> lines(params.result);
    EXPECT_EQ(lines->count, 0);
}

// A 3 x 3 block reduces to the centres of its corner pixels; traced without
// curves its outline lies on the block's pixel edges.
TEST(ContourFinder, BlockReducesToItsCorners)
{
    auto image = MakeImage({".....", ".###.", ".###.", ".###.", "....."});
    FINDERCONTEXT context;
    context.finder.SetSource(image.get());
    ASSERT_EQ(context.TraceContour(), 1);
    std::set<std::pair<int, int>> corners;
    for (OBPOINT* p = context.ring.First(); p != nullptr; p = context.ring.Next(p))
        corners.insert({p->x, p->y});
    // Compared as a set, because neither the starting corner nor the direction of the walk matters
    // here. The block covers pixels 1 to 3 both ways, and the points along its sides must be gone.
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{1, 1}, {1, 3}, {3, 3}, {3, 1}}));

    FINDERPARAMS params;
    params.curveMode = 1;
    ASSERT_EQ(Find(params, *image), 0);
    std::unique_ptr<CONTOUR> result(params.result);
    std::set<std::pair<int, int>> written;
    for (const WrittenNode& n : Nodes(*result)) {
        EXPECT_TRUE(n.kind == NODE_MOVE || n.kind == NODE_LINE);
        written.insert(n.points[0]);
    }
    // The outline moves out from the pixel centres by half a pixel: 1 - 0.5 gives 5 in tenths, and
    // 3 + 0.5 gives 35.
    EXPECT_EQ(written, (std::set<std::pair<int, int>>{{5, 5}, {5, 35}, {35, 35}, {35, 5}}));
    EXPECT_EQ(result->IsClockwise(0, 0), 0);
}

// A ring of ink gives an outer contour (counter-clockwise, y up) and a hole
// (clockwise); a shape on the image border is closed along it.
TEST(ContourFinder, RingGivesOuterContourAndHole)
{
    auto image = MakeImage({"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######"});
    FINDERPARAMS params;
    params.curveMode = 1;
    ASSERT_EQ(Find(params, *image), 0);
    std::unique_ptr<CONTOUR> result(params.result);
    // The ink touches all four borders, so the outer contour can only close if the area beyond the
    // image counts as blank.
    ASSERT_EQ(result->CountContours(), 2);
    const int32_t outer = result->ContourStart(0), hole = result->ContourStart(1);
    EXPECT_EQ(result->IsClockwise(outer, 0), 0);
    EXPECT_EQ(result->IsClockwise(hole, 0), 1);
    // The outer contour runs along the image's edges: x from -0.5 to 6.5.
    std::set<int> xs;
    // Contours lie one after another in the node list, so the outer one's nodes end where the
    // hole's begin.
    for (int32_t i = outer; i < hole; ++i)
        xs.insert(Node::GetPoint(result->GetNode(i), 1, 0, 0).x);
    EXPECT_EQ(*xs.begin(), -5);
    EXPECT_EQ(*xs.rbegin(), 65);
}

TEST(ContourFinder, WriteContourScalesAndClamps)
{
    // Only the last stage runs here: the output list is filled by hand, and no image is set.
    FINDERCONTEXT context;
    context.output.Append(new RECORD(3, 5, kPointStart, 1));
    context.output.Append(new RECORD(5000, -5000, kPointCorner, 1));
    context.output.Append(new RECORD(4, 4, kPointControl, 1));
    context.output.Append(new RECORD(3, 5, kPointCorner, 1));
    FINDERPARAMS params;
    params.curveMode = 2;
    context.WriteContour(params);
    std::unique_ptr<CONTOUR> result(params.result);
    const std::vector<WrittenNode> nodes = Nodes(*result);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].kind, NODE_MOVE);
    EXPECT_EQ(nodes[0].points[0], std::make_pair(30, 50));
    // 5000 times 10 is 50000, too much for a 16-bit coordinate. It is held at 32767, and the
    // negative one at -32767 rather than -32768, so the limits are symmetric.
    EXPECT_EQ(nodes[1].points[0], std::make_pair(32767, -32767));
    // In mode 2 a control record becomes a quadratic node of its own, so four records give four
    // nodes.
    EXPECT_EQ(nodes[2].kind, NODE_QCURVE);
    EXPECT_EQ(nodes[3].kind, NODE_LINE);
}

// Three points on a line lose the middle one and become a lens.
TEST(ContourFinder, CollinearTriangleBecomesALens)
{
    FINDERCONTEXT context;
    FINDERPARAMS params;
    context.SetParams(params);
    context.orientation = 1;
    context.polygon.Append(new RECORD(0, 0, 0, 1));
    context.polygon.Append(new RECORD(4, 0, 0, 1));
    context.polygon.Append(new RECORD(8, 0, 0, 1));
    // Must agree with the number of records appended; no earlier stage has counted them here.
    context.pointCount = 3;
    context.ProcessContour();
    EXPECT_TRUE(context.polygon.IsEmpty());
    // The start and two curves of three records each: the record three places on is the far tip at
    // x = 8, and the last one is back at the start.
    ASSERT_EQ(context.output.Count(), 7);
    const RECORD* first = context.output.First();
    EXPECT_EQ(first->kind, kPointStart);
    EXPECT_EQ(first->x, 0.0f);
    EXPECT_EQ(context.output.Next(context.output.Next(context.output.Next(first)))->x, 8.0f);
    EXPECT_EQ(context.output.Last()->x, 0.0f);
}

// With curves a square keeps four corners and four straight sides; with the
// orientation flag 0 it comes out reversed, its closing point first.
TEST(ContourFinder, SquareKeepsCornersAndReversesWhenAsked)
{
    for (int32_t orientation : {1, 0}) {
        // A new context for each pass, since ProcessContour uses up the polygon and leaves its
        // output in the context.
        FINDERCONTEXT context;
        FINDERPARAMS params;
        context.SetParams(params);
        context.orientation = orientation;
        for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {0, 10}, {10, 10}, {10, 0}})
            context.polygon.Append(new RECORD(x, y, 0, 1));
        context.pointCount = 4;
        context.ProcessContour();
        std::vector<std::pair<float, float>> out;
        for (const RECORD* r = context.output.First(); r != nullptr; r = context.output.Next(r)) {
            EXPECT_NE(r->kind, kPointControl);
            out.push_back({r->x, r->y});
        }
        // Four corners and the start repeated to close the contour; the repeated point is what
        // lets the reversed output begin and end at the same place.
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(context.output.First()->kind, kPointStart);
        EXPECT_EQ(out.front(), out.back());
        // The second point shows the direction: (0, 10) follows (0, 0) in the input order, (10, 0)
        // in the reversed one.
        if (orientation == 1)
            EXPECT_EQ(out[1], std::make_pair(0.0f, 10.0f));
        else
            EXPECT_EQ(out[1], std::make_pair(10.0f, 0.0f));
    }
}

// A short side between two straight sides whose extensions meet within the
// tolerance goes, and the corner becomes sharp.
TEST(ContourFinder, ShortSideBetweenStraightSidesBecomesACorner)
{
    FINDERCONTEXT context;
    FINDERPARAMS params;
    context.SetParams(params);
    context.orientation = 1;
    // The short side runs from (0, 9.7) to (0.3, 10), about 0.42 long. Its neighbours lie on x = 0
    // and y = 10, which meet at (0, 10), only 0.3 from either end.
    for (auto [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {0, 9.7f}, {0.3f, 10}, {10, 10}, {10, 0}})
        context.polygon.Append(new RECORD(x, y, 0, 1));
    context.pointCount = 5;
    context.ProcessContour();
    std::set<std::pair<float, float>> out;
    for (const RECORD* r = context.output.First(); r != nullptr; r = context.output.Next(r))
        out.insert({r->x, r->y});
    EXPECT_EQ(out, (std::set<std::pair<float, float>>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
}

// The same edge is passed as first and last, which makes a run of one. As `from` is the origin,
// the control point has the same coordinates as t0.
TEST(ContourFinder, QuadraticRunOfOneEdgeKeepsItsCurve)
{
    FINDERCONTEXT context;
    RECORD a(0, 0, kPointSmooth, 1), b(4, 0, kPointSmooth, 1);
    EDGE* e = new EDGE();
    e->from = &a;
    e->to = &b;
    e->t0 = FVEC{2, 1};
    context.edges.Append(e);
    RECORD* control = nullptr;
    RECORD* worst = nullptr;
    ASSERT_EQ(context.FitQuadratic(e, e, control, worst), 1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->x, 2.0f);
    EXPECT_EQ(control->y, 1.0f);
    EXPECT_EQ(control->kind, kPointControl);
    // The control point belongs to the caller once the fit succeeds.
    delete control;
    // Locals are destroyed in reverse order, so a and b go before the context. Clearing the list
    // now means that no edge in it outlives the records it points to.
    context.edges.Clear();
}

// A cubic run of one edge keeps its curve only while the curve's middle
// stays within the tolerance of the chord.
TEST(ContourFinder, CubicHandlesRespectTheTolerance)
{
    FINDERCONTEXT context;
    context.tolerance = 1.0;
    RECORD a(0, 0, kPointSmooth, 1), b(10, 0, kPointSmooth, 1);
    EDGE e;
    e.from = &a;
    e.to = &b;
    e.length = 10;
    // Each pair holds the sideways part of both tangents and the expected answer. They mirror each
    // other about the middle of the chord, so the curve bulges evenly to one side.
    for (const auto& c : {std::make_pair(4.0, 1), std::make_pair(6.0, 0)}) {
        e.t0 = FVEC{3, c.first};
        e.t1 = FVEC{-3, c.first};
        RECORD* c1 = nullptr;
        RECORD* c2 = nullptr;
        EXPECT_EQ(context.CubicHandles(&e, c1, c2), c.second) << c.first;
        // A refusal leaves the first handle null. Deleting a null pointer does nothing, so the
        // clean-up below serves both outcomes.
        EXPECT_EQ(c1 != nullptr, c.second == 1);
        delete c1;
        delete c2;
    }
}

TEST(ContourFinder, CancelAbortsTheSearch)
{
    auto image = MakeImage({"#..#", "....", "#..#"});
    FINDERPARAMS params;
    // A value other than 0 from the callback stops the search, and FindContours returns that same
    // value. No contour is handed out then, so there is nothing to free.
    params.cancel = [](int32_t, int32_t) { return 77; };
    EXPECT_EQ(Find(params, *image), 77);
    EXPECT_EQ(params.result, nullptr);
}

// Noise of every density traces without hanging or failing, at every step.
TEST(ContourFinder, NoiseTracesAtEveryTolerance)
{
    // A fixed seed, with the raw numbers taken modulo 100 instead of through a distribution, gives
    // the same images on each run and with each standard library.
    std::mt19937 random(7);
    for (int density : {10, 50, 90})
        for (int32_t tolerance : {1, 2, 4}) {
            IMAGE image;
            image.Allocate(61, 47);
            // The comparison gives 1, blank, at or above the density and 0, ink, below it, so
            // density is the rough percentage of ink.
            for (int32_t y = 0; y < 47; ++y)
                for (int32_t x = 0; x < 61; ++x)
                    image.SetPixel(x, y, static_cast<int>(random() % 100) >= density);
            for (int32_t mode : {0, 2, 3}) {
                FINDERPARAMS params;
                params.tolerance = tolerance;
                params.curveMode = mode;
                // Only the middle tolerance runs with extreme points, so both settings are covered
                // without another loop.
                params.extremePoints = tolerance == 2;
                ASSERT_EQ(Find(params, image), 0) << density << " " << tolerance << " " << mode;
                std::unique_ptr<CONTOUR> result(params.result);
                ASSERT_NE(result, nullptr);
            }
        }
}

// TraceSmooth: "Curves" off gives straight lines only; on, curves; y down
// keeps the orientation of the y-up result; nothing to trace, nothing traced.
TEST(TraceSmoothOptions, CurvesSettingAndOrientation)
{
    // The bounds start at (10, 20) rather than at the origin, so the checks below also show that
    // the pixmap's position is carried into the outline.
    CPixMap disc(PixRect{10, 20, 50, 60}, 32, nullptr, 0, nullptr, false);
    disc.EraseToWhite();
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if ((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5) < 15 * 15)
                disc.SetPixel(10 + x, 20 + y, kOpaqueBlack);
    STracingOptions options;
    for (int32_t curves : {0, 1}) {
        options.curves = curves;
        COutlineContour c;
        // 1000 units over 40 pixels per em make 25 units a pixel.
        c.TraceSmooth(disc, 40, 40, 1000.0, options, true);
        ASSERT_FALSE(c.IsEmpty());
        bool anyCurve = false;
        for (const SOutlinePoint& p : c.Points())
            anyCurve = anyCurve || p.type == kOutlineCurve || p.type == kOutlineOffCurve;
        EXPECT_EQ(anyCurve, curves != 0);
        PixRect b;
        ASSERT_TRUE(c.GetBounds(b));
        // The disc spans pixels 5..34 of the 40 per em: 125..875 units, y up.
        EXPECT_NEAR(b.left, 10 * 25 + 5 * 25, 30);
        EXPECT_NEAR(b.right, 10 * 25 + 35 * 25, 30);
        EXPECT_NEAR(b.top, -(20 + 35) * 25, 30);
        EXPECT_NEAR(b.bottom, -(20 + 5) * 25, 30);
    }
    options.curves = 1;
    COutlineContour up, down;
    up.TraceSmooth(disc, 40, 40, 1000.0, options, true);
    down.TraceSmooth(disc, 40, 40, 1000.0, options, false);
    // Twice the signed area by the shoelace formula. Control points count as corners, which makes
    // the size rough, but only the sign is used.
    auto area = [](const COutlineContour& c) {
        double sum = 0;
        const auto& p = c.Points();
        for (size_t i = 0; i + 1 < p.size(); ++i)
            sum += double(p[i].x) * p[i + 1].y - double(p[i + 1].x) * p[i].y;
        return sum;
    };
    // Mirroring y alone would turn the sign round, so a positive product shows that the order of
    // the points is reversed as well.
    EXPECT_GT(area(up) * area(down), 0); // same turning sense in both
    PixRect b;
    ASSERT_TRUE(down.GetBounds(b));
    EXPECT_NEAR(b.top, (20 + 5) * 25, 30);

    COutlineContour empty;
    CPixMap blank(PixRect{0, 0, 8, 8}, 1, nullptr, 0, nullptr, false);
    blank.EraseToWhite();
    empty.TraceSmooth(blank, 8, 8, 1000.0, options, true);
    EXPECT_TRUE(empty.IsEmpty());
    // A pixmap without any size must be accepted too, and leave the contour empty.
    CPixMap none;
    empty.TraceSmooth(none, 8, 8, 1000.0, options, true);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(TraceSmoothOptions, MappedPixMapTracesPixelEdges)
{
    CPixMap grey(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    grey.EraseToWhite();
    grey.SetPixel(1, 1, kOpaqueBlack);
    // A dark grey rather than black: the default threshold has to count it as ink, or the outline
    // would end at x = 2.
    grey.SetPixel(2, 1, 0xFF404040);
    COutlineContour c;
    ThresholdSettings threshold;
    c.TraceFromMappedPixMap(grey, 1, 1, 1.0, threshold, false);
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const SOutlinePoint& p : c.Points())
        points.push_back({p.x, p.y});
    // At one unit a pixel, pixels 1 and 2 of row 1 span x from 1 to 3 and y from 1 to 2. The first
    // point is repeated at the end.
    EXPECT_EQ(points, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 1}, {3, 2}, {1, 2}, {1, 1}}));
}

namespace {
// Builds a one-master contour whose nodes are a move and then lines; another firstKind makes an
// input that is no polygon. Coordinates must fit in 16 bits.
std::unique_ptr<CONTOUR> PolygonOf(const std::vector<std::pair<int, int>>& points, uint16_t firstKind = NODE_MOVE)
{
    auto c = std::make_unique<CONTOUR>(1);
    for (size_t i = 0; i < points.size(); ++i) {
        const SPOINT p{static_cast<int16_t>(points[i].first), static_cast<int16_t>(points[i].second)};
        NODEBUF node;
        node.Set(1, i == 0 ? firstKind : NODE_LINE, &p);
        c->AppendNode(node.bytes);
    }
    return c;
}
} // namespace

// A known polygon smoothed as one contour: a square keeps its corners and
// straight sides; a 24-gon round a circle becomes cubic curves that stay
// near the circle; anything but move and line nodes gives no result.
TEST(SmoothPolygon, SquaresStayAndRoundPolygonsBecomeCurves)
{
    FINDERPARAMS none;
    EXPECT_EQ(SmoothPolygon(nullptr), 0);
    EXPECT_EQ(SmoothPolygon(&none), 0);
    EXPECT_EQ(none.result, nullptr);

    auto square = PolygonOf({{0, 0}, {0, 40}, {40, 40}, {40, 0}, {0, 0}});
    FINDERPARAMS p;
    p.curveMode = 3;
    p.outputScale = 1.0f;
    // The params only borrow the polygon, so `square` has to live until the call returns.
    p.polygon = square.get();
    ASSERT_EQ(SmoothPolygon(&p), 0);
    ASSERT_NE(p.result, nullptr);
    std::unique_ptr<CONTOUR> squareOut(p.result);
    int32_t lines = 0, curves = 0;
    const uint8_t* n = squareOut->buffer;
    std::set<std::pair<int, int>> corners;
    // Walks the buffer node by node. Next takes a pointer to non-const, hence the cast; nothing is
    // written through it.
    for (int32_t i = 0; i < squareOut->count; ++i, n = Node::Next(const_cast<uint8_t*>(n), 1)) {
        lines += n[0] == NODE_LINE ? 1 : 0;
        curves += n[0] == NODE_CURVE ? 1 : 0;
        const SPOINT q = Node::GetPoint(n, 1, 0, 0);
        corners.insert({q.x, q.y});
    }
    EXPECT_EQ(curves, 0);
    // Four sides need four line nodes, the last one running back to the start.
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{0, 0}, {0, 40}, {40, 40}, {40, 0}}));

    std::vector<std::pair<int, int>> round;
    // Unlike the square, this polygon does not repeat its first point, so the side that closes it
    // is implied.
    for (int k = 0; k < 24; ++k) {
        const double a = -k * 2 * M_PI / 24; // clockwise, y up
        round.emplace_back(static_cast<int>(std::lround(100 + 80 * std::cos(a))),
                           static_cast<int>(std::lround(100 + 80 * std::sin(a))));
    }
    auto polygon = PolygonOf(round);
    FINDERPARAMS q;
    q.curveMode = 3;
    q.outputScale = 1.0f;
    q.extremePoints = 1;
    q.polygon = polygon.get();
    ASSERT_EQ(SmoothPolygon(&q), 0);
    ASSERT_NE(q.result, nullptr);
    std::unique_ptr<CONTOUR> roundOut(q.result);
    curves = 0;
    n = roundOut->buffer;
    for (int32_t i = 0; i < roundOut->count; ++i, n = Node::Next(const_cast<uint8_t*>(n), 1)) {
        curves += n[0] == NODE_CURVE ? 1 : 0;
        const SPOINT e = Node::GetPoint(n, 1, 0, 0);
        // Measures only where each node ends, not the curve between. Rounding the input to whole
        // units already moves its points by up to about 0.7.
        EXPECT_NEAR(std::hypot(e.x - 100.0, e.y - 100.0), 80.0, 2.0) << i;
    }
    // 24 sides in at most 12 curves means that, on average, a curve replaces two sides or more.
    EXPECT_GE(curves, 4);
    EXPECT_LE(curves, 12);

    auto notPolygon = PolygonOf({{0, 0}, {10, 0}, {10, 10}}, NODE_QCURVE);
    FINDERPARAMS r;
    r.polygon = notPolygon.get();
    // Refused input still returns 0, so only the null result tells a caller that nothing was made.
    EXPECT_EQ(SmoothPolygon(&r), 0);
    EXPECT_EQ(r.result, nullptr);
    auto one = PolygonOf({{5, 5}});
    r.polygon = one.get();
    EXPECT_EQ(SmoothPolygon(&r), 0);
    EXPECT_EQ(r.result, nullptr);
}

// Two sides nearly parallel meet far beyond the short side between them: the
// short side stays rather than a spike to where they meet. Without curves
// every point is a corner; each stays within the tolerance of the pixels.
TEST(ContourFinder, NearlyParallelSidesDoNotMeetFarAway)
{
    // '.' pixels are the traced ones here.
    auto image = MakeImage({"#################", "#################", "#################", "#################",
                            "####.###.###.###.", "#################", "#################", "#################",
                            "####.############", "#################", "#################", "#################",
                            ".################"});
    FINDERPARAMS params;
    params.tolerance = 4;
    params.curveMode = 1;
    params.straightenAngle = 6;
    params.curveFit = 3.6f;
    ASSERT_EQ(Find(params, *image), 0);
    std::unique_ptr<CONTOUR> result(params.result);
    ASSERT_NE(result, nullptr);
    // The tolerance and one more pixel, in tenths of a pixel: 10 * (4 + 1) = 50. For the image of
    // 17 by 13 pixels, x may run from -50 to 220 and y from -50 to 180.
    const int reach = 10 * (params.tolerance + 1);
    int far = 0;
    for (const WrittenNode& n : Nodes(*result)) {
        // One point a node is enough, as move and line nodes have no control points.
        const auto [x, y] = n.points[0];
        if (x < -reach || x > 10 * 17 + reach || y < -reach || y > 10 * 13 + reach)
            ++far;
    }
    EXPECT_EQ(far, 0);
}
