// The offered glyph renderings: quantisation, flattening, 1-bit renderings
// through the context and through the scan converter, outline spacing and
// kerning from row profiles, and digits read from an installed font,
// checked against FreeType's own rendering of the same character.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <string>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TRANSFORM.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"
#include "ui/glyphpaint/GlyphRenderings.h"
#include "tests/ui/FilledMemoryDC.h"

namespace {

// Appends one node to the glyph. The braces' elements are const, so the points are copied into
// pts, which Set can take by plain pointer. No count goes with that pointer: the caller must list
// as many points as the header needs, one for a move or a line and three for NODE_CURVE.
void Add(GLYPH& g, uint16_t header, std::initializer_list<SPOINT> points)
{
    std::vector<SPOINT> pts(points);
    NODEBUF buf;
    buf.Set(g.masters, header, pts.data());
    g.AppendNode(buf.bytes);
}

SPOINT Pt(int x, int y) { return SPOINT::Make(x, y); }

// Starts at the lower left corner, goes up, across and down, clockwise with y upwards. No line
// leads back to the start; the renderings are expected to close the contour themselves, as the ink
// counts below show.
void AddRectangle(GLYPH& g, int x0, int y0, int x1, int y1)
{
    Add(g, NODE_MOVE, {Pt(x0, y0)});
    Add(g, NODE_LINE, {Pt(x0, y1)});
    Add(g, NODE_LINE, {Pt(x1, y1)});
    Add(g, NODE_LINE, {Pt(x1, y0)});
}

// Counts clear bits, since ink is 0 in a MonoRendering. Only the first width bits of a row are
// read, so the padding that fills up rowBytes never counts as ink.
int Ink(const MonoRendering& r)
{
    int n = 0;
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x)
            n += !(r.bits[size_t(y) * size_t(r.rowBytes) + size_t(x / 8)] & (0x80 >> (x % 8)));
    return n;
}

// Row 0 is the top row and the leftmost pixel is the high bit: x = 10 reads byte 1 with mask 0x20.
// Nothing checks the range, so x and y must lie inside width and height.
bool InkAt(const MonoRendering& r, int32_t x, int32_t y)
{
    return !(r.bits[size_t(y) * size_t(r.rowBytes) + size_t(x / 8)] & (0x80 >> (x % 8)));
}

class GlyphRenderingsTest : public ::testing::Test
{
protected:
    // Runs before each test of the fixture, so the application and the draw resources are there
    // before anything is drawn.
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

TEST_F(GlyphRenderingsTest, GreyLevelBoundaries)
{
    // Each pair of neighbours stands on the two sides of a step, for instance 18 and 19, so moving
    // a threshold by one breaks a case.
    const std::vector<std::pair<int, int>> cases = {{0, 0},   {18, 0},  {19, 1},  {54, 1},  {55, 2},
                                                    {90, 2},  {91, 3},  {127, 3}, {128, 4}, {163, 4},
                                                    {164, 5}, {200, 5}, {201, 6}, {236, 6}, {237, 7},
                                                    {255, 7}};
    for (const auto& [value, level] : cases)
        EXPECT_EQ(GreyLevel8(value), level) << value;
}

TEST_F(GlyphRenderingsTest, FlattenedOutlineKeepsLinesAndSplinesAndEndsCurvesOnTheirEnd)
{
    GLYPH g(1);
    Add(g, NODE_MOVE, {Pt(0, 0)});
    Add(g, NODE_LINE, {Pt(100, 0)});
    // A NODE_CURVE lists its end point first and the two control points after it: the curve runs
    // from (100, 0) to (0, 300).
    Add(g, NODE_CURVE, {Pt(0, 300), Pt(300, 100), Pt(100, 300)});
    Add(g, NODE_QCURVE, {Pt(-50, 100)});
    MASTERVIEW view;
    std::vector<FLATITEM> list;
    FlattenOutline(view, g, list);
    // One item each for the move, the line and the quadratic control point leaves at least three
    // for the flattened cubic.
    ASSERT_GE(list.size(), 6u);
    // Kind 17 starts a contour, 1 is the end of a line and 2 is a quadratic control point, which
    // is passed on as it is.
    EXPECT_EQ(list[0].kind, 17);
    EXPECT_EQ(list[1].kind, 1);
    EXPECT_EQ(list[1].x, 100);
    EXPECT_EQ(list.back().kind, 2);
    EXPECT_EQ(list.back().x, -50);
    // The quadratic node adds a single item, so the one before it is the last piece of the cubic.
    // It must hit the end point exactly, or the next segment would start from the wrong place.
    const FLATITEM& end = list[list.size() - 2];
    EXPECT_EQ(end.kind, 1);
    EXPECT_EQ(end.x, 0);
    EXPECT_EQ(end.y, 300);
    for (size_t i = 2; i + 1 < list.size(); ++i)
        EXPECT_EQ(list[i].kind, 1);
}

TEST_F(GlyphRenderingsTest, MonoRenderingsThroughTheContextAndTheScanConverterAgree)
{
    GLYPH g(1);
    AddRectangle(g, 10, 0, 50, 30);
    g.advances[0].x = 60;
    TRANSFORM t;
    // Outline y grows upwards and device y downwards; the negative scale keeps the glyph upright.
    t.sy = -1;
    MASTERVIEW view;
    view.scaler = &t;
    MonoRendering gdi;
    const int32_t bytes = RenderMono(view, g, gdi, 0, 0, nullptr, 0);
    EXPECT_EQ(bytes, gdi.rowBytes * gdi.height);
    EXPECT_EQ(gdi.rowBytes % 2, 0);
    // The box is 40 by 30 units at scale 1, with two more pixels in each direction.
    EXPECT_EQ(gdi.width, 42);
    EXPECT_EQ(gdi.height, 32);
    EXPECT_TRUE(InkAt(gdi, 1, 1));
    EXPECT_FALSE(InkAt(gdi, 41, 31));
    // The context may fill the border pixels as well: 41 x 31 = 1271 is 71 more than 1200, which
    // the tolerance of 80 lets through. The scan converter below has to give the exact area.
    EXPECT_NEAR(Ink(gdi), 40 * 30, 80);

    std::vector<GLYPH*> list{&g};
    const MonoRendering raster = RenderMonoRaster(GLYPHLIST(list), 0, nullptr);
    EXPECT_EQ(raster.width, 61); // from the origin to the advance
    EXPECT_EQ(raster.height, 31);
    // Rows are padded to whole 16-bit words: 76 >> 3 is 9, and clearing the low bit leaves 8
    // bytes, enough for 61 pixels.
    EXPECT_EQ(raster.rowBytes, ((61 + 15) >> 3) & ~1);
    EXPECT_EQ(Ink(raster), 40 * 30);
    EXPECT_FALSE(InkAt(raster, 5, 10));
    EXPECT_TRUE(InkAt(raster, 15, 10));
    // Nothing to render: an empty result.
    GLYPH empty(1);
    MonoRendering none;
    EXPECT_EQ(RenderMono(view, empty, none, 0, 0, nullptr, 0), 0);
    EXPECT_TRUE(none.bits.empty());

    // At two units a pixel the box becomes 20 by 15 pixels, again with two added each way. The
    // imageBox stays in outline units.
    ImageFromOutline(g, 1, nullptr, 2);
    EXPECT_EQ(g.image.width, 22);
    EXPECT_EQ(g.image.height, 17);
    EXPECT_EQ(g.imageBox.xMin, 10);
    EXPECT_EQ(g.imageBox.yMax, 30);
}

TEST_F(GlyphRenderingsTest, SpacingMovesTheOutlineToTheNewSideBearings)
{
    GLYPH g(1);
    AddRectangle(g, 100, 0, 300, 400);
    g.advances[0].x = 500;
    AUTOSPACEPARAMS fixed{50, 60, 0.01, 0};
    // With a last parameter of 0 the side bearings are taken as given: the box moves from x = 100
    // to 50 and the advance becomes 310.
    EXPECT_EQ(AutoSpaceOutline(g, fixed, 0, nullptr), 1);
    EXPECT_EQ(g.GetMasterBounds(0, nullptr, 0).xMin, 50);
    EXPECT_EQ(g.advances[0].x, 50 + 200 + 60);
    EXPECT_EQ(g.changed, 1);
    // Below the threshold nothing changes.
    g.changed = 0;
    // The outline already has these bearings, so the call must report no change and leave the flag
    // alone, which was cleared by hand to make that visible.
    EXPECT_EQ(AutoSpaceOutline(g, fixed, 0, nullptr), 0);
    EXPECT_EQ(g.changed, 0);
    // From the profile: a rectangle has no margins, so the left side takes its
    // whole base; on the right the rendering's extra column counts as one
    // pixel of margin (200 units at half scale: 0.01), leaving 38.
    AUTOSPACEPARAMS profiled{40, 40, 0.0, 1.0};
    EXPECT_EQ(AutoSpaceOutline(g, profiled, 0, nullptr), 1);
    const SRECT b = g.GetMasterBounds(0, nullptr, 0);
    EXPECT_NEAR(b.xMin, 40, 1);
    // The right side bearing is what remains of the advance beyond the box.
    EXPECT_EQ(g.advances[0].x - b.xMax, 38);
    std::string left, right;
    ProfileStrings(g, 0, nullptr, left, right, 2, 1, nullptr, 400, 0);
    EXPECT_EQ(left.size(), 101u);
    // The left edge is straight, so row after row gives the same character.
    EXPECT_EQ(left.substr(0, 4), "!!!!");
}

TEST_F(GlyphRenderingsTest, KerningIsKeptForTheOtherGlyph)
{
    GLYPH a(1), b(1);
    // The right edge of a and the left edge of b are straight and equally high, so the gap between
    // them is the same in each row.
    AddRectangle(a, 0, 0, 200, 400);
    a.advances[0].x = 300;
    AddRectangle(b, 100, 0, 300, 400);
    b.advances[0].x = 400;
    std::vector<GLYPH*> list{&a, &b};
    AUTOKERNPARAMS p{0, 0.01, 0, 0};
    // The second argument is the place of the other glyph in the list, here b, and the same number
    // is the key under which a keeps the kern.
    ASSERT_EQ(AutoKernOutline(a, 1, p, 0, GLYPHLIST(list)), 1);
    // A negative row means that no value is stored for the key; the assertion stops the test
    // before such a row is used.
    const int32_t row = a.FindKeyedValue(1);
    ASSERT_GE(row, 0);
    // At half scale: this box ends at 100, half the advance is 150, the other starts at 50,
    // no gap between facing edges: (100 - 150 - 50) x 2.
    EXPECT_EQ(a.GetKeyedValue(row, 0, nullptr), -200);
    // The same again changes nothing, and a positive kern is dropped.
    EXPECT_EQ(AutoKernOutline(a, 1, p, 0, GLYPHLIST(list)), 0);
    // Index 5 lies beyond the two glyphs of the list, and the call returns 0.
    EXPECT_EQ(AutoKernOutline(a, 5, p, 0, GLYPHLIST(list)), 0);
}

// FreeType's own 1-bit rendering of a character at an em of 500 pixels.
MonoRendering FreeTypeMono(const std::string& file, int index, uint32_t character)
{
    MonoRendering out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, file.c_str(), index, &face))
        return out;
    // A width of 0 means the same as the height. RenderMonoRaster draws one pixel a unit, so the
    // ink counts can be compared only if the digits are built at 500 units an em as well.
    FT_Set_Pixel_Sizes(face, 0, 500);
    // Hinting would move points and change the ink, so it is off; the mono target makes the
    // renderer produce one bit a pixel.
    if (!FT_Load_Char(face, character, FT_LOAD_NO_HINTING | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
        const FT_Bitmap& b = face->glyph->bitmap;
        out.width = int32_t(b.width);
        out.height = int32_t(b.rows);
        out.rowBytes = b.pitch;
        // The bitmap belongs to the face's glyph slot and goes with the face, so its bytes are
        // copied before FT_Done_Face.
        out.bits.assign(b.buffer, b.buffer + size_t(b.pitch) * b.rows);
        // FreeType sets the bits of ink and a MonoRendering clears them. The padding is inverted
        // too, which does no harm because Ink stops at the width.
        for (uint8_t& v : out.bits)
            v = uint8_t(~v);
    }
    // The face goes first: releasing the library also releases its faces, and the handle would
    // then be dangling.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

// Two faces whose outlines differ in kind: DejaVu Sans joins its curves
// with single control points, Liberation Sans often with two in a row.
const char* const kDigitFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
};

TEST_F(GlyphRenderingsTest, DigitsOfAFontFileMatchFreeTypesRendering)
{
    for (const char* file : kDigitFonts) {
        GLYPH* digits[10];
        ASSERT_TRUE(BuildDigitGlyphsFromFile(digits, file, 0)) << file;
        for (int d = 0; d < 10; ++d) {
            std::vector<GLYPH*> list{digits[d]};
            const MonoRendering ours = RenderMonoRaster(GLYPHLIST(list), 0, nullptr);
            const MonoRendering theirs = FreeTypeMono(file, 0, uint32_t('0' + d));
            const int inkOurs = Ink(ours), inkTheirs = Ink(theirs);
            // Guards the comparison that follows: two blank renderings would agree, and a tiny
            // count would shrink the 2 per cent tolerance to nothing.
            ASSERT_GT(inkTheirs, 1000) << file << " " << d;
            // The curves keep the shape: the ink differs only along the edges.
            EXPECT_NEAR(inkOurs, inkTheirs, inkTheirs / 50) << file << " " << d;
        }
        // 2026 uses the digit 2 twice and 0 and 6 once, hence the sums of advances and nodes
        // below. The caller owns the returned glyph.
        std::unique_ptr<GLYPH> number(NumberOutline(digits, 2026));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->advances[0].x,
                  digits[2]->advances[0].x * 2 + digits[0]->advances[0].x + digits[6]->advances[0].x);
        EXPECT_EQ(number->count, digits[2]->count * 2 + digits[0]->count + digits[6]->count);
        // The number stands 200 units higher than the digits do; the 0 serves as the lowest of the
        // digits used.
        EXPECT_EQ(number->GetMasterBounds(0, nullptr, 0).yMin, digits[0]->GetMasterBounds(0, nullptr, 0).yMin + 200);
        // Frees the glyphs and also clears the pointers, as the first entry shows.
        FreeDigitGlyphs(digits);
        EXPECT_EQ(digits[0], nullptr);
    }
    // A file that is no font gives no digits.
    GLYPH* none[10];
    // The array starts uninitialised, so the null checked next must have been written by the
    // failing call.
    EXPECT_FALSE(BuildDigitGlyphsFromFile(none, std::string(PM_SOURCE_DIR) + "/README.md", 0));
    EXPECT_EQ(none[0], nullptr);
}

// The program's own use: whatever face fontconfig gives for "Arial" here,
// its digits are read.
TEST_F(GlyphRenderingsTest, DigitsOfTheFaceForArialAreRead)
{
    GLYPH* digits[10];
    ASSERT_TRUE(BuildDigitGlyphs(digits)) << "fontconfig finds no face for \"Arial\"";
    for (GLYPH* digit : digits)
        EXPECT_GT(digit->count, 0);
    FreeDigitGlyphs(digits);
}

// Reads the stored bit as it is, without the inversion in InkAt, and row 0 is the bottom row here.
// For x = 11 it tests byte 1 with mask 0x10.
bool PlaneBit(const GreyPlanes& g, int k, int32_t x, int32_t row)
{
    return (g.planes[k][size_t(row) * size_t(g.rowBytes) + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
}

TEST_F(GlyphRenderingsTest, GreyPlanesHoldTheInvertedLevelsFromTheBottomRowUp)
{
    GLYPH g(1);
    // A 10 by 6 box carries a 5 by 2 block on its left half. The shape differs from top to bottom,
    // which reveals the row order: counted from the top, row 7 would lie in the wide part and
    // pixel 8 would be inked.
    AddRectangle(g, 0, 0, 10, 6);
    Add(g, NODE_MOVE, {Pt(0, 6)});
    Add(g, NODE_LINE, {Pt(0, 8)});
    Add(g, NODE_LINE, {Pt(5, 8)});
    Add(g, NODE_LINE, {Pt(5, 6)});
    g.advances[0].x = 12;
    std::vector<GLYPH*> list{&g};
    const GreyPlanes planes = RenderGreyPlanes(GLYPHLIST(list), 0, nullptr);
    // One more than the advance of 12, and one more row than the height of 8; two bytes hold the
    // 13 bits.
    EXPECT_EQ(planes.width, 13);
    EXPECT_EQ(planes.height, 9);
    EXPECT_EQ(planes.rowBytes, 2);
    // Full ink is level 0: every plane bit set once inverted; no ink is level 7: all clear.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(PlaneBit(planes, k, 3, 0)) << k;  // bottom row, inside
        EXPECT_FALSE(PlaneBit(planes, k, 11, 0)) << k; // right of the box
        EXPECT_TRUE(PlaneBit(planes, k, 2, 7)) << k;  // the narrow top part
        EXPECT_FALSE(PlaneBit(planes, k, 8, 7)) << k;
    }
    // A glyph with only its bitmap layer: each unit pixel sampled from the
    // layer's pixels under it (here 2 x 2 units a pixel; set bits are ink).
    GLYPH picture(1);
    picture.advances[0].x = 8;
    picture.image.Allocate(4, 4);
    picture.image.Fill(0);
    picture.image.SetPixel(0, 0, 1); // the top-left 2 x 2 units
    // Four pixels across eight units make each layer pixel 2 x 2 units. Layer row 0 is the top
    // one, so its set pixel is found at plane row 7, counted from the bottom.
    picture.imageBox = SRECT{0, 0, 8, 8};
    std::vector<GLYPH*> pictures{&picture};
    const GreyPlanes sampled = RenderGreyPlanes(GLYPHLIST(pictures), 0, nullptr);
    ASSERT_EQ(sampled.height, 9);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(PlaneBit(sampled, k, 0, 7)) << k;  // under the set pixel: level 0
        EXPECT_FALSE(PlaneBit(sampled, k, 4, 7)) << k; // clear pixels: level 7
    }
    // An outline without points is blank, as a rendering is where it has no
    // coverage (level 7): every bit clear once inverted, not solid ink.
    GLYPH empty(1);
    empty.advances[0].x = 5;
    std::vector<GLYPH*> none{&empty};
    const GreyPlanes blank = RenderGreyPlanes(GLYPHLIST(none), 0, nullptr);
    // Without this the loop could compare empty vectors with empty vectors and pass.
    ASSERT_FALSE(blank.planes[0].empty());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(blank.planes[k], std::vector<uint8_t>(blank.planes[k].size(), 0x00));
}

TEST_F(GlyphRenderingsTest, GreyPlaneLevelThresholds)
{
    // The scale runs the other way from GreyLevel8, but is not its exact mirror: 91 gives 3 there
    // and 5 here, not 4, and 164 gives 5 there and 3 here, not 2. One function cannot stand in for
    // the other.
    const std::vector<std::pair<int, int>> cases = {{0, 7},   {18, 7},  {19, 6},  {54, 6},  {55, 5},  {91, 5},
                                                    {92, 4},  {127, 4}, {128, 3}, {164, 3}, {165, 2}, {200, 2},
                                                    {201, 1}, {236, 1}, {237, 0}, {255, 0}};
    for (const auto& [coverage, level] : cases)
        EXPECT_EQ(GreyPlaneLevel(coverage), level) << coverage;
}

TEST_F(GlyphRenderingsTest, MonoRasterMatchesFreeTypesOwnMonochromeRendering)
{
    // Lines and quadratic splines pass to the scan converter unflattened, so
    // FreeType rendering the same points is the reference.
    struct P
    {
        int x, y;
        // False marks the control point of a quadratic spline.
        bool on;
    };
    const std::vector<std::vector<P>> contours = {
        {{5, 0, true}, {5, 40, true}, {20, 70, false}, {35, 40, true}, {35, 0, true}},
        {{45, 5, true}, {70, 5, true}, {57, 50, true}},
        {{12, 10, true}, {28, 10, true}, {28, 30, false}, {12, 30, true}}, // a counter, the other way round
    };
    GLYPH g(1);
    // The first point of a contour becomes the move, whatever its flag says, so each contour above
    // must begin with a point on the curve.
    for (const auto& contour : contours)
        for (size_t i = 0; i < contour.size(); ++i)
            Add(g, i == 0 ? NODE_MOVE : contour[i].on ? NODE_LINE : NODE_QCURVE, {Pt(contour[i].x, contour[i].y)});
    g.advances[0].x = 80;
    std::vector<GLYPH*> list{&g};
    const MonoRendering raster = RenderMonoRaster(GLYPHLIST(list), 0, nullptr);
    ASSERT_EQ(raster.width, 81); // the origin to the advance
    // The highest point is the control point at y = 70, which the curve itself does not reach: its
    // top is (40 + 2 x 70 + 40) / 4 = 55. The rendering is sized by the points, not by the ink.
    ASSERT_EQ(raster.height, 71); // the lowest to the highest point
    EXPECT_EQ(raster.bounds.xMin, 0);
    EXPECT_EQ(raster.bounds.yMin, 0);

    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (const auto& contour : contours) {
        for (const P& p : contour) {
            // FreeType counts in 64ths of a pixel, so (5, 40) becomes (320, 2560).
            points.push_back(FT_Vector{p.x * 64, p.y * 64});
            tags.push_back(p.on ? FT_CURVE_TAG_ON : FT_CURVE_TAG_CONIC);
        }
        // FreeType wants the index of each contour's last point, here 4, 7 and 11.
        ends.push_back(short(points.size() - 1));
    }
    // The outline only points into the three vectors, so it is filled in once they have stopped
    // growing. With no flags set the fill is by non-zero winding, and the counter stays open
    // because it runs the other way.
    FT_Outline outline{};
    outline.n_points = short(points.size());
    outline.n_contours = short(ends.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Bitmap bitmap{};
    bitmap.width = 81;
    bitmap.rows = 71;
    // 11 bytes a row, without the padding to even bytes that our rendering has, so each bitmap
    // must be read with its own row length. A positive pitch puts the top row first, as InkAt
    // expects.
    bitmap.pitch = (81 + 7) / 8;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    // The call draws into this buffer without clearing it, so it has to start at zero.
    std::vector<uint8_t> bits(size_t(bitmap.pitch) * bitmap.rows, 0);
    bitmap.buffer = bits.data();
    ASSERT_EQ(FT_Outline_Get_Bitmap(library, &outline, &bitmap), 0);
    FT_Done_FreeType(library);
    int ink = 0, differ = 0;
    for (int32_t y = 0; y < 71; ++y)
        for (int32_t x = 0; x < 81; ++x) {
            const bool reference = bits[size_t(y) * size_t(bitmap.pitch) + size_t(x / 8)] & (0x80 >> (x % 8));
            ink += reference;
            differ += reference != InkAt(raster, x, y);
        }
    // Rules out that two blank pictures agree.
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(differ, 0);
    // Row 0 is y = 70, so a height y is found at row 70 - y.
    EXPECT_FALSE(InkAt(raster, 20, 70 - 20)); // inside the counter
    EXPECT_TRUE(InkAt(raster, 20, 70 - 35));
}

TEST_F(GlyphRenderingsTest, PreviewIsReplacedByTheChosenRenderingAndHeldByTheGlyph)
{
    // The preferences are shared by the whole process, so the last line of the test puts the value
    // back. The checks here are EXPECTs, which do not leave the test before that line.
    const uint32_t savedOptions = GlyphPainterPreferences().previewOptions;
    GLYPH g(1);
    AddRectangle(g, 10, 0, 50, 30);
    g.advances[0].x = 60;
    std::vector<GLYPH*> list{&g};
    const GLYPHLIST glyphs(list);

    GlyphPainterPreferences().previewOptions = 0;
    // The 24 is only noted as the preview's size; the picture keeps the dimensions that
    // RenderMonoRaster gives it.
    UpdateGlyphPreview(24, glyphs, 0, nullptr);
    const MonoRendering mono = RenderMonoRaster(glyphs, 0, nullptr);
    EXPECT_EQ(g.preview.size, 24);
    EXPECT_EQ(g.preview.planes, 1);
    EXPECT_EQ(g.preview.width, mono.width);
    EXPECT_EQ(g.preview.height, mono.height);
    EXPECT_EQ(g.preview.rowBytes, mono.rowBytes);
    EXPECT_EQ(g.preview.bits, mono.bits);
    EXPECT_EQ(g.preview.box.xMin, 0);
    EXPECT_EQ(g.preview.box.xMax, 60);
    EXPECT_EQ(g.preview.box.yMax, 30);

    // This bit selects the three grey planes in place of the 1-bit picture.
    GlyphPainterPreferences().previewOptions = 0x800;
    UpdateGlyphPreview(32, glyphs, 0, nullptr);
    const GreyPlanes grey = RenderGreyPlanes(glyphs, 0, nullptr);
    EXPECT_EQ(g.preview.size, 32);
    EXPECT_EQ(g.preview.planes, 3);
    EXPECT_EQ(g.preview.width, grey.width);
    EXPECT_EQ(g.preview.rowBytes, grey.rowBytes);
    std::vector<uint8_t> joined;
    // The preview holds the planes end to end, plane 0 first.
    for (const auto& plane : grey.planes)
        joined.insert(joined.end(), plane.begin(), plane.end());
    EXPECT_EQ(g.preview.bits, joined);
    EXPECT_EQ(g.preview.box.xMax, grey.bounds.xMax);

    // Nothing to render: the old picture goes, the size stays.
    GlyphPainterPreferences().previewOptions = 0;
    g.Clear();
    // Plants a stale picture after Clear, so that an update which merely returned early would be
    // noticed.
    g.preview.bits.assign(40, 0xEE);
    g.preview.planes = 1;
    UpdateGlyphPreview(16, glyphs, 0, nullptr);
    EXPECT_TRUE(g.preview.IsEmpty());
    EXPECT_TRUE(g.preview.box.IsEmpty());
    EXPECT_EQ(g.preview.size, 16);
    UpdateGlyphPreview(16, glyphs, 3, nullptr); // no such glyph: nothing happens
    GlyphPainterPreferences().previewOptions = savedOptions;
}

TEST_F(GlyphRenderingsTest, GreyRasterSetUpAgainAfterItsRelease)
{
    GLYPH g(1);
    AddRectangle(g, 0, 0, 10, 6);
    g.advances[0].x = 12;
    std::vector<GLYPH*> list{&g};
    InitGreyRaster();
    const GreyPlanes before = RenderGreyPlanes(GLYPHLIST(list), 0, nullptr);
    // The next rendering finds the raster released and must set it up by itself, with the same
    // result.
    DoneGreyRaster();
    const GreyPlanes after = RenderGreyPlanes(GLYPHLIST(list), 0, nullptr);
    // Leaves the raster set up for whatever runs next in this process.
    InitGreyRaster();
    ASSERT_FALSE(before.planes[0].empty());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(after.planes[k], before.planes[k]) << k;
}

TEST_F(GlyphRenderingsTest, ThumbnailTintedByTheGlyphsColourMark)
{
    GLYPH g(1);
    // Ink on the left half of the advance and paper on the right, so one thumbnail shows both: x =
    // 5 is ink and x = 18 paper.
    AddRectangle(g, 0, 0, 50, 100);
    g.advances[0].x = 100;
    std::vector<GLYPH*> list{&g};
    struct Case
    {
        int16_t mark;
        // A COLORREF has red in its low byte: 0x5519FF is red 255, green 25, blue 85.
        COLORREF paper;
    };
    // Saturation 0.9: hue 0 (a mark whose low byte is 0) gives red 255, green and
    // blue 25; hue 245 red 255, green 25, blue 85; no mark: white paper.
    const Case cases[] = {{0, 0xFFFFFF}, {256, 0x1919FF}, {245, 0x5519FF}};
    for (const Case& c : cases) {
        g.mark = c.mark;
        HBITMAP thumb = RenderThumbnail(GLYPHLIST(list), 0, 0, 24, nullptr);
        ASSERT_NE(thumb, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, thumb);
        EXPECT_EQ(GetPixel(dc, 18, 12) & 0xFFFFFF, c.paper) << c.mark;
        EXPECT_EQ(GetPixel(dc, 5, 12) & 0xFFFFFF, 0u) << c.mark; // ink stays black
        EXPECT_EQ(GetPixel(dc, 5, 0) & 0xFFFFFF, 0xC0C0C0u) << c.mark; // the frame after the tint
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(thumb);
    }
}

TEST_F(GlyphRenderingsTest, ThumbnailIsFramedAndShaded)
{
    GLYPH g(1);
    AddRectangle(g, 0, 0, 100, 100);
    g.advances[0].x = 100;
    std::vector<GLYPH*> list{&g};
    // The fourth argument is 1 here and 0 in the tint test; with it the black ink turns to blue
    // 128.
    HBITMAP thumb = RenderThumbnail(GLYPHLIST(list), 0, 1, 24, nullptr);
    ASSERT_NE(thumb, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, thumb);
    EXPECT_EQ(GetPixel(dc, 5, 0) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(GetPixel(dc, 0, 5) & 0xFFFFFF, 0xC0C0C0u);
    // The right and bottom edges are darker than the left and top ones.
    EXPECT_EQ(GetPixel(dc, 23, 5) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(GetPixel(dc, 5, 23) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(GetPixel(dc, 12, 12) & 0xFFFFFF, 0x800000u); // black ink, blue 128
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(thumb);

    LRECT bounds;
    TRANSFORM t;
    // At a fifth of the size, and flipped, the square covers x from 0 to 20 and y from -20 to 0 in
    // device pixels.
    t.sy = -0.2;
    t.sx = 0.2;
    MASTERVIEW view;
    view.scaler = &t;
    HBITMAP smooth = RenderSmoothBitmap(view, g, bounds, nullptr, 0);
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(bounds.xMin, -1);
    HDC sdc = CreateCompatibleDC(nullptr);
    HGDIOBJ sprev = SelectObject(sdc, smooth);
    // The bitmap starts at the corner of bounds, so device positions are shifted by it: with xMin
    // at -1, device x = 10 is column 11. Column 0 is the margin and stays white.
    EXPECT_EQ(GetPixel(sdc, 10 - bounds.xMin, -10 - bounds.yMin) & 0xFFFFFF, 0u);
    EXPECT_EQ(GetPixel(sdc, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(sdc, sprev);
    DeleteDC(sdc);
    DeleteObject(smooth);
}

TEST_F(GlyphRenderingsTest, SystemGlyphWithColourFringesOnlyWhenSaturated)
{
    const std::string file = kDigitFonts[0];
    for (int saturation : {0, 100}) {
        FilledMemoryDC target(60, 60, 0xFFFFFF);
        CDrawCanvas canvas;
        PAINTSTRUCT ps{};
        ps.hdc = target.dc;
        ps.rcPaint = RECT{0, 0, 60, 60};
        canvas.SetPaintStruct(ps);
        canvas.BeginOffscreen();
        // The glyph is drawn between reading and writing back the pixel buffer. The target shows
        // it only after WritePixelBuffer and the flush, so the pixels are counted after both.
        canvas.ReadPixelBuffer();
        POINT pen{5, 45};
        ASSERT_TRUE(DrawSystemGlyph(canvas, pen, 'W', saturation, file, 0, 40));
        // The pen is moved on by the drawing, here by more than 25 pixels from x = 5.
        EXPECT_GT(pen.x, 30);
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
        canvas.FlushOffscreen(1);
        int ink = 0, coloured = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const COLORREF c = target.At(x, y);
                ink += c != 0xFFFFFF;
                // A pixel is coloured when its three channels are not all equal; plain grey
                // smoothing keeps them equal.
                coloured += !(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
            }
        EXPECT_GT(ink, 100) << saturation;
        if (saturation == 0)
            EXPECT_EQ(coloured, 0);
        else
            EXPECT_GT(coloured, 20);
    }
}

} // namespace
