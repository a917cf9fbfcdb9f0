/*
 * Checks how CONTOUR::Walk turns stored nodes into calls on an iterator, and in what order. Build
 * packs small point tables into nodes, Walked plays them into a RecordingIterator, and the tests
 * compare the recorded text with expected scripts. Further tests read the segments of a second
 * master, find where a horizontal bar crosses an outline, and hold the DejaVu Sans glyphs against
 * fontTools and FreeType. In the recorded text M, L, C and Q coordinates are doubled, while Z
 * gives the last and the first point in node units.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <vector>

#include "OutlineTestSupport.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/CONTOUR_ITERATOR.h"

using namespace outlinetest;

namespace {

// One node of a test table. The low four bits of kind give the number of points per master, and
// Build derives them all from x and y, so a cubic needs no more fields than a line.
struct P
{
    uint8_t kind;
    int32_t x, y;
    uint16_t flags = 0;
};

// Expands each P into a node for c.masters masters and appends it. Point j lies at (x + 7j, y +
// 3j) and master m adds 1000m to x, so a NODE_CURVE at (30, 0) gets the points (30, 0), (37, 3)
// and (44, 6).
void Build(CONTOUR& c, const std::vector<P>& nodes)
{
    for (const P& p : nodes) {
        NODEBUF nb;
        std::vector<SPOINT> pts;
        const int32_t n = p.kind & 0x0F;
        // The values of all masters for one point come before the next point. Swapping the loops
        // would mix up points and masters in a cubic with two masters.
        for (int32_t j = 0; j < n; ++j)
            for (int32_t m = 0; m < c.masters; ++m)
                pts.push_back(SPOINT::Make(p.x + j * 7 + 1000 * m, p.y + j * 3));
        nb.Set(c.masters, static_cast<uint16_t>(p.kind | p.flags), pts.data());
        c.AppendNode(nb.bytes);
    }
}

std::string Walked(const CONTOUR& c, int32_t start = 0, int32_t flags = 0, int32_t master = 0)
{
    RecordingIterator r;
    // Set before the walk, because the expected texts carry the flags argument at the end of their
    // M and Q lines.
    r.withFlags = true;
    c.Walk(&r, master, start, flags);
    return r.out.str();
}

} // namespace

TEST(ContourWalk, CallsInDrawingOrder)
{
    // A node stores its end first and its controls after it, so the cubic case ends at (30, 0),
    // recorded as 60 0. The last number of a Q is 1 on the piece that ends a run at an on-curve
    // node, and 0 on earlier pieces and on a run closed at the contour's start. Off-curve points
    // (100, 0) and (100, 100) imply the midpoint (100, 50), recorded as 200 100.
    struct Case
    {
        const char* what;
        std::vector<P> nodes;
        // 0 walks everything between Begin and End, and -1 does the same without those two calls.
        // 2 resumes at that node with the previous node's point as the start, and sends no Begin,
        // close or End.
        int32_t start;
        // kWalkSkipMarked drops a contour whose move carries kContourMark. Without it the contour
        // is walked and the mark reaches MoveTo as 32768.
        int32_t flags;
        const char* expected;
    } cases[] = {
        {"square", {{NODE_MOVE, 0, 0}, {NODE_LINE, 100, 0}, {NODE_LINE, 100, 100}}, 0, 0,
         "B\nM 0 0 0\nL 200 0\nL 200 200\nZ 100 100 0 0\nE\n"},
        {"quadratic ended by a line", {{NODE_MOVE, 0, 0}, {NODE_QCURVE, 100, 0}, {NODE_LINE, 100, 100}}, 0, 0,
         "B\nM 0 0 0\nQ 0 0 200 0 200 200 1\nZ 100 100 0 0\nE\n"},
        {"implied midpoint",
         {{NODE_MOVE, 0, 0}, {NODE_QCURVE, 100, 0}, {NODE_QCURVE, 100, 100}, {NODE_LINE, 0, 100}}, 0, 0,
         "B\nM 0 0 0\nQ 0 0 200 0 200 100 0\nQ 200 100 200 200 0 200 1\nZ 0 100 0 0\nE\n"},
        {"run closed at the start", {{NODE_MOVE, 10, 0}, {NODE_LINE, 100, 0}, {NODE_QCURVE, 100, 100}}, 0, 0,
         "B\nM 20 0 0\nL 200 0\nQ 200 0 200 200 20 0 0\nZ 100 100 10 0\nE\n"},
        {"first contour marked and skipped",
         {{NODE_MOVE, 0, 0, kContourMark}, {NODE_LINE, 5, 0}, {NODE_MOVE, 50, 50}, {NODE_LINE, 60, 50}}, 0,
         CONTOUR::kWalkSkipMarked, "B\nM 100 100 0\nL 120 100\nZ 60 50 50 50\nE\n"},
        {"marked contour passes its mark",
         {{NODE_MOVE, 0, 0, kContourMark}, {NODE_LINE, 5, 0}}, 0, 0, "B\nM 0 0 32768\nL 10 0\nZ 5 0 0 0\nE\n"},
        {"cubic", {{NODE_MOVE, 0, 0}, {NODE_CURVE, 30, 0}}, 0, 0, "B\nM 0 0 0\nC 74 6 88 12 60 0\nZ 30 0 0 0\nE\n"},
        {"unknown kinds pass", {{NODE_MOVE, 0, 0}, {0x51, 4, 4}, {NODE_LINE, 8, 0}}, 0, 0,
         "B\nM 0 0 0\nL 16 0\nZ 8 0 0 0\nE\n"},
        {"no Begin and End", {{NODE_MOVE, 0, 0}, {NODE_LINE, 1, 0}}, -1, 0, "M 0 0 0\nL 2 0\nZ 1 0 0 0\n"},
        {"continued inside a run",
         {{NODE_MOVE, 0, 0}, {NODE_QCURVE, 100, 0}, {NODE_QCURVE, 100, 100}, {NODE_LINE, 0, 100}}, 2, 0,
         "Q 200 0 200 200 0 200 1\n"},
    };
    for (const Case& c : cases) {
        CONTOUR contour(1);
        Build(contour, c.nodes);
        EXPECT_EQ(Walked(contour, c.start, c.flags), c.expected) << c.what;
    }
    CONTOUR empty(1);
    // Even without nodes there is one close, at the origin.
    EXPECT_EQ(Walked(empty), "B\nZ 0 0 0 0\nE\n");
}

TEST(ContourWalk, EveryMasterGetsItsOwnSegments)
{
    CONTOUR c(2);
    Build(c, {{NODE_MOVE, 0, 0}, {NODE_QCURVE, 100, 0}, {NODE_LINE, 100, 100}, {NODE_CURVE, 0, 100}});
    // Copies master 1 out of the quadratic and cubic arrays during each call, because the
    // arguments describe only the walked master, here 0.
    struct Last : outlinetest::RecordingIterator
    {
        std::vector<SHORTSPLINE> quads1;
        std::vector<CURVE> cubics1;
        void QuadTo(const SHORTSPLINE& s, int32_t f) override
        {
            quads1.push_back(quadratic[1]);
            RecordingIterator::QuadTo(s, f);
        }
        void CurveTo(const CURVE& cc) override
        {
            cubics1.push_back(cubic[1]);
            RecordingIterator::CurveTo(cc);
        }
    } it;
    c.Walk(&it, 0, 0, 0);
    ASSERT_EQ(it.quads1.size(), 1u);
    // Quadratics come in doubled units and the cubic below in node units: master 1 starts at x =
    // 1000, which reads 2000 here.
    EXPECT_EQ(it.quads1[0], SHORTSPLINE({2000, 0}, {2200, 0}, {2200, 200}));
    ASSERT_EQ(it.cubics1.size(), 1u);
    EXPECT_EQ(it.cubics1[0], CURVE({1100, 100}, {1007, 103}, {1014, 106}, {1000, 100}));
    EXPECT_EQ(it.masters, 2);
    // Walking master 1 reports master 1 in the arguments.
    EXPECT_NE(Walked(c, 0, 0, 1).find("M 2000 0 0"), std::string::npos);
}

TEST(ContourWalk, BarCrossings)
{
    CONTOUR square(1);
    Build(square, {{NODE_MOVE, 0, 0}, {NODE_LINE, 100, 0}, {NODE_LINE, 100, 100}, {NODE_LINE, 0, 100}});
    // The results start at 1000000 and -1000000 and stay there when nothing is crossed, as at
    // height 200 above the square. Heights 0 and 100 touch edges at their ends and still give both
    // sides. At height 50 the 0 comes from the closing edge alone.
    struct Case
    {
        int32_t height, least, greatest;
    } cases[] = {{50, 0, 100}, {200, 1000000, -1000000}, {0, 0, 100}, {100, 0, 100}};
    for (const Case& c : cases) {
        BAR_ITERATOR bar(c.height);
        square.Walk(&bar, 0, 0, 0);
        EXPECT_EQ(bar.leastCrossing, c.least) << c.height;
        EXPECT_EQ(bar.greatestCrossing, c.greatest) << c.height;
    }
    // A slanted edge rounds half down; a horizontal edge on the line gives only its start.
    CONTOUR tri(1);
    Build(tri, {{NODE_MOVE, 0, 0}, {NODE_LINE, 5, 10}, {NODE_LINE, 40, 10}, {NODE_LINE, 40, 0}});
    BAR_ITERATOR mid(5);
    tri.Walk(&mid, 0, 0, 0);
    EXPECT_EQ(mid.leastCrossing, 2); // 2.5 rounds to 2
    BAR_ITERATOR on(7);
    on.LineSegment(VECTOR{{10, 7}, {20, 7}});
    EXPECT_EQ(on.leastCrossing, 10);
    EXPECT_EQ(on.greatestCrossing, 10);
}

// Every glyph of DejaVu Sans walks into the same segments as fontTools' pen
// records, with quadratic runs split at their implied midpoints.
TEST(ContourWalk, DejaVuSansEqualsFontToolsPen)
{
    // The script has to print the same text as the loop below: a G line with the glyph index, then
    // the segments of that glyph.
    std::string theirs;
    ASSERT_EQ(RunCommand(std::string(kPython) + " '" + ToolScript("outline_pen_segments.py") + "' '" +
                             DejaVuSansPath().string() + "'",
                         &theirs),
              0);
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    std::string ours;
    size_t quadratics = 0;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        RecordingIterator r;
        glyphs[g]->Walk(&r, 0, 0, 0);
        ours += "G " + std::to_string(g) + "\n" + r.out.str();
        quadratics += glyphs[g]->HasQuadratic();
    }
    // Keeps the comparison meaningful: a font that loaded with few quadratic outlines would test
    // little of the run handling.
    EXPECT_GT(quadratics, 3900u);
    if (ours != theirs) {
        // Show the first glyph that differs.
        std::istringstream a(ours), b(theirs);
        std::string la, lb, glyph;
        // Remembers the last G line to name the glyph. When one text is just the beginning of the
        // other, this loop finds nothing and the sizes below are the only hint.
        while (std::getline(a, la) && std::getline(b, lb)) {
            if (la.rfind("G ", 0) == 0)
                glyph = la;
            if (la != lb) {
                ADD_FAILURE() << glyph << ": ours '" << la << "', fontTools '" << lb << "'";
                break;
            }
        }
        FAIL() << "walk differs from the pen (" << ours.size() << " against " << theirs.size() << " bytes)";
    }
}

// The stored bounds of every glyph equal FreeType's control box. FreeType
// moves a glyph by its hmtx side bearing less its xMin; the import does not.
TEST(ContourWalk, DejaVuSansBoundsEqualFreeTypeControlBox)
{
    std::vector<int32_t> shifts;
    auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath(), &shifts);
    ASSERT_EQ(glyphs.size(), DejaVuSansGlyphCount());
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, DejaVuSansPath().c_str(), 0, &face), 0);
    ASSERT_EQ(static_cast<size_t>(face->num_glyphs), glyphs.size());
    size_t compared = 0, bad = 0;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        // FT_LOAD_NO_SCALE leaves the outline in font units, so the integers can be compared
        // without a tolerance.
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
        if (face->glyph->outline.n_points == 0) {
            // A glyph without points has no box to compare, but it must have been imported without
            // nodes.
            EXPECT_EQ(glyphs[g]->count, 0) << g;
            continue;
        }
        FT_BBox box;
        // The control box covers off-curve points too, not just the drawn curve, and GetBounds has
        // to follow the same rule.
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        SRECT ours = glyphs[g]->GetBounds(0);
        ours.Offset(shifts[g], 0);
        ++compared;
        if (ours.xMin != box.xMin || ours.yMin != box.yMin || ours.xMax != box.xMax || ours.yMax != box.yMax) {
            // Only the first four mismatches are printed; bad goes on counting for the check after
            // the loop.
            if (++bad < 5)
                ADD_FAILURE() << "glyph " << g << ": " << ours.xMin << ' ' << ours.yMin << ' ' << ours.xMax << ' '
                              << ours.yMax << " against " << box.xMin << ' ' << box.yMin << ' ' << box.xMax << ' '
                              << box.yMax;
        }
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_GT(compared, 5000u);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
