// Offered renderings of engine glyphs, the spacing and kerning of outline
// glyphs from their row profiles, and digit outlines of an installed font.
#include "ui/glyphpaint/GlyphRenderings.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/GlyphRowProfile.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/CURVE.h"
#include "outline/engine/CURVEFITTER.h"
#include "outline/engine/MainLayerScope.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "pixmap/CPixMap.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"

using namespace glyphpaint;

namespace {

// Renderings larger than this many pixels are refused.
constexpr int64_t kMaxPixels = int64_t{1} << 26;
// This holds for each side on its own, and the pixel limit still matters below it: a side of 16384
// leaves at most 4096 for the other.
constexpr int32_t kMaxSide = 16384;

int32_t Round(double v) { return RoundNearestHalfDownToInt(v); }

// A glyph built only from components has a node count of 0 but still draws, so both are tested.
bool HasOutline(const GLYPH& g) { return g.count > 0 || (g.components && !g.components->empty()); }

// A view of one master (or of the weights for master -1) at a scale, y up in device rows.
struct ScaledView
{
    TRANSFORM t;
    MASTERVIEW v;
    ScaledView(int32_t master, const MMWEIGHTS* weights, double scale)
    {
        t.sx = scale;
        // The negative scale turns glyph coordinates, where y grows upwards, into device rows that
        // grow downwards. RenderMonoRaster sets it back to positive.
        t.sy = -scale;
        v.master = master;
        v.weights = weights;
        // The view points into this same object, so a ScaledView must stay where it was built; a
        // copy would still refer to the first one's transform. The weights are borrowed too and
        // must outlive it.
        v.scaler = &t;
    }
};

// The rendering's row profile, margins clamped on both sides.
struct Profile
{
    MonoRendering r;
    GlyphRowProfile p;
    // Stays false on every early return of the constructor; callers test it before they use the
    // rows.
    bool ok = false;
    Profile(const GLYPH& g, int32_t master, const MMWEIGHTS* weights, const GLYPHLIST* glyphs)
    {
        // The profile is taken at half scale, so its margins and rows count two glyph units each.
        // Callers halve what they pass in and double what they take out.
        ScaledView view(master, weights, 0.5);
        if (RenderMono(view.v, g, r, 0, 0, glyphs, 0) <= 0 || r.width < 1 || r.height < 2)
            return;
        // The last column goes in the low 16 bits and the last row in the high 16: a rendering of
        // 101 x 61 passes 100 and 60. RenderMono's side limit keeps both within their halves.
        p.Init(r.bits.data(), 0, uint32_t(r.width - 1) | (uint32_t(r.height - 1) << 16));
        if (!p.rows)
            return;
        p.AnalyzeRows();
        ok = true;
    }
};

} // namespace

// The steps are uneven and mix open and closed ends: 90 gives 2 and 91 gives 3, while 127 gives 3
// and 128 gives 4. Values outside 0..255 fall into the end levels 0 and 7.
int32_t GreyLevel8(int32_t value)
{
    if (value < 19)
        return 0;
    if (value < 55)
        return 1;
    if (value <= 90)
        return 2;
    if (value < 128)
        return 3;
    if (value < 164)
        return 4;
    if (value <= 200)
        return 5;
    if (value <= 236)
        return 6;
    return 7;
}

// Appends to the list without clearing it and reads only the glyph's own nodes. Components are not
// followed here, so a caller that wants them must bring them into the nodes first.
void FlattenOutline(const MASTERVIEW& view, const GLYPH& glyph, std::vector<FLATITEM>& list)
{
    // The point where the last handled node ended, needed because a cubic node holds its two
    // controls and its end but not its start.
    LPOINT previous{};
    for (int32_t i = 0; i < glyph.count; ++i) {
        const uint8_t* node = glyph.GetNode(i);
        SPOINT p[3];
        if (ReadNodePoints(view, node, glyph.masters, 0, p) <= 0)
            continue;
        switch (node[0]) {
        case NODE_MOVE: list.push_back(FLATITEM{p[0].x, p[0].y, 17}); break;
        case NODE_LINE: list.push_back(FLATITEM{p[0].x, p[0].y, 1}); break;
        case NODE_QCURVE: list.push_back(FLATITEM{p[0].x, p[0].y, 2}); break;
        case NODE_CURVE: {
            // At most 30 steps a curve: a distance tolerance of 30 units would
            // cut whole arcs of a glyph some hundreds of units high to chords.
            const CURVE c{previous, p[1].AsLongPoint(), p[2].AsLongPoint(), p[0].AsLongPoint()};
            // The room exceeds the 30 steps asked of Flatten below.
            LPOINT points[40];
            const int32_t n = c.Flatten(points, 30);
            for (int32_t k = 0; k < n; ++k)
                list.push_back(FLATITEM{Wrap16(points[k].x), Wrap16(points[k].y), 1});
            // The flattened points may stop short of the node's end or be none at all. The exact
            // end is then added, so that the next segment starts where the node says.
            if (list.empty() || list.back().x != p[0].x || list.back().y != p[0].y)
                list.push_back(FLATITEM{p[0].x, p[0].y, 1});
            break;
        }
        // An unknown node kind leaves the previous point alone, as a skipped node does above.
        default: continue;
        }
        previous = p[0].AsLongPoint();
    }
}

// Measures the glyph, draws it through GlyphPainter into a 1-bit memory bitmap and reads the bits
// back. Every failure returns 0 with an empty rendering.
int32_t RenderMono(const MASTERVIEW& view, const GLYPH& glyph, MonoRendering& out, int32_t fixedWidth,
                   int32_t fixedHeight, const GLYPHLIST* glyphs, double slant)
{
    out = MonoRendering{};
    if (!HasOutline(glyph))
        return 0;
    MASTERVIEW v = view;
    const SRECT box = glyph.GetViewBounds(v, glyphs, slant, 0);
    if (box.IsEmpty())
        return 0;
    // A box from 3 to 12 gives a width of 11, and the bounds set below then end at 13, one past
    // the box.
    int32_t width = box.xMax - box.xMin + 2, height = box.yMax - box.yMin + 2;
    // Both sizes must be positive; one alone is ignored.
    if (fixedWidth > 0 && fixedHeight > 0) {
        width = fixedWidth;
        height = fixedHeight;
    }
    // Checked before anything is allocated, with the product taken in 64 bits so that it cannot
    // overflow.
    if (width > kMaxSide || height > kMaxSide || int64_t{width} * height > kMaxPixels)
        return 0;
    out.width = width;
    out.height = height;
    // GDI pads the rows of such a bitmap to 16 bits: a width of 17 takes 4 bytes.
    out.rowBytes = ((width + 15) / 16) * 2;
    out.bounds = LRECT::FromCoords(box.xMin, box.yMin, box.xMin + width - 1, box.yMin + height - 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
    if (!dc || !bitmap) {
        // Either of the two may have been created when the other failed, so each is released on
        // its own.
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        out = MonoRendering{};
        return 0;
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // White sets the bits, which is why ink appears as clear bits.
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    // Moves the box's top-left corner to pixel (0, 0): with xMin at -5 everything shifts right by
    // 5.
    SetViewportOrgEx(dc, -box.xMin, -box.yMin, nullptr);
    {
        // The inner block ends the canvas and the painter before the bitmap is deselected and the
        // device context deleted.
        CDrawCanvas canvas;
        canvas.AttachDC(dc);
        GlyphPainter painter(const_cast<GLYPH*>(&glyph));
        painter.DrawOutline(view, canvas, static_cast<HPEN>(GetStockObject(BLACK_PEN)),
                            static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), glyphs, slant, 0);
    }
    // The bitmap has to leave the device context before it is deleted.
    SelectObject(dc, previous);
    // Filled with white first, so bytes that GetBitmapBits does not deliver read as paper.
    out.bits.assign(size_t(out.rowBytes) * size_t(height), 0xFF);
    GetBitmapBits(bitmap, LONG(out.bits.size()), out.bits.data());
    DeleteObject(bitmap);
    DeleteDC(dc);
    return int32_t(out.bits.size());
}

// Works in whole glyph units: the outline is flattened, shifted to the origin and handed to the
// scan converter as a FreeType outline. An empty rendering is returned on every failure.
MonoRendering RenderMonoRaster(const GLYPHLIST& glyphs, int32_t index, const MMWEIGHTS* weights)
{
    MonoRendering out;
    const GLYPH* source = glyphs.At(index);
    if (!source)
        return out;
    MMWEIGHTS equal;
    equal.Init(std::clamp(source->masters, 1, MAXMASTERS));
    equal.SetEqual();
    // Weights for more masters than the glyph has are replaced by equal ones. The view keeps a
    // pointer to whichever is chosen, so the local set must live as long as the view.
    ScaledView view(-1, weights && weights->count <= source->masters ? weights : &equal, 1.0);
    view.t.sy = 1.0;
    // Preparation for painting takes a glyph it can change, so it gets a copy and the one in the
    // list stays as it is.
    std::unique_ptr<GLYPH> copy(CopyGlyph(*source));
    if (!copy)
        return out;
    PrepareGlyphForPainting(view.v, *copy, &glyphs, 1);
    std::vector<FLATITEM> flat;
    FlattenOutline(view.v, *copy, flat);
    if (flat.size() < 2)
        return out;
    // The x range starts at 0 and takes in the advance, so the side bearings belong to the
    // picture: ink from 50 to 450 with an advance of 500 gives a width of 501. The y range covers
    // the points alone.
    int32_t xMin = 0, xMax = 0, yMin = 32767, yMax = -32767;
    // The stride lets the blend step from one master's advance to the next.
    const int32_t advance = view.v.weights->Blend(&copy->advances[0].x, int32_t(sizeof(GLYPHADVANCE)));
    xMax = std::max(xMax, advance);
    for (const FLATITEM& f : flat) {
        xMin = std::min<int32_t>(xMin, f.x);
        xMax = std::max<int32_t>(xMax, f.x);
        yMin = std::min<int32_t>(yMin, f.y);
        yMax = std::max<int32_t>(yMax, f.y);
    }
    const int32_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    // The point count and the contour ends are stored as short below, hence the limit of 32767.
    if (width > kMaxSide || height > kMaxSide || flat.size() > 32767)
        return out;
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    for (const FLATITEM& f : flat) {
        // A move closes the contour before it, whose end is the index of the last point so far.
        // The first move has nothing to close.
        if (f.kind == 17 && !points.empty())
            ends.push_back(short(points.size() - 1));
        // FreeType takes 26.6 fixed point, so one glyph unit becomes 64.
        points.push_back(FT_Vector{FT_Pos(f.x - xMin) * 64, FT_Pos(f.y - yMin) * 64});
        tags.push_back(f.kind == 2 ? 0 : 1);
    }
    // No move follows the last contour, so it is closed here.
    ends.push_back(short(points.size() - 1));
    FT_Outline outline{};
    outline.n_points = short(points.size());
    outline.n_contours = short(ends.size());
    // The outline only borrows these arrays; they must not grow or go away before the rendering is
    // done.
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    std::unique_ptr<CPixMap> mono(CBlackWhiteRasterizer().Render(outline, PixRect{0, 0, width, height}));
    if (!mono || !mono->Data())
        return out;
    out.width = width;
    out.height = height;
    // The same 16-bit padding as in RenderMono: a width of 501 gives 64 bytes.
    out.rowBytes = ((width + 15) >> 3) & ~1;
    out.bounds = LRECT::FromCoords(xMin, yMin, xMax, yMax);
    out.bits.assign(size_t(out.rowBytes) * size_t(height), 0xFF);
    // The scan converter's rows may have another length. Only the shared part is copied, and the
    // rest keeps the white fill.
    const int32_t copyBytes = std::min<int32_t>(out.rowBytes, mono->RowBytes());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t b = 0; b < copyBytes; ++b)
            out.bits[size_t(y) * size_t(out.rowBytes) + size_t(b)] =
                uint8_t(~mono->Data()[int64_t{y} * mono->RowBytes() + b]);
    return out;
}

// The old bitmap layer stays untouched when the ratio is invalid or nothing is rendered, since the
// new one is allocated only after that.
void ImageFromOutline(GLYPH& glyph, int32_t numerator, const GLYPHLIST* glyphs, int32_t denominator)
{
    if (denominator == 0)
        return;
    ScaledView view(0, nullptr, double(numerator) / denominator);
    MonoRendering r;
    if (RenderMono(view.v, glyph, r, 0, 0, glyphs, 0) <= 0)
        return;
    uint8_t* data = glyph.image.Allocate(r.width, r.height);
    if (!data)
        return;
    // Copied row by row because the two buffers can have different row lengths.
    for (int32_t y = 0; y < r.height; ++y)
        std::memcpy(data + int64_t{y} * glyph.image.rowBytes, r.bits.data() + int64_t{y} * r.rowBytes,
                    size_t(std::min(r.rowBytes, glyph.image.rowBytes)));
    // The box comes from the bounds of master 0, not from the scaled rendering.
    glyph.imageBox = glyph.GetMasterBounds(0, glyphs, 0);
}

void ProfileStrings(const GLYPH& glyph, int32_t master, const MMWEIGHTS* weights, std::string& left,
                    std::string& right, int32_t step, int32_t divisor, const GLYPHLIST* glyphs, int32_t end,
                    int32_t start)
{
    left.clear();
    right.clear();
    Profile profile(glyph, master, weights, glyphs);
    // The step is a divisor below, so zero and negative values end here with both strings empty.
    if (!profile.ok || step <= 0)
        return;
    // Rows are halved to match the half-scale profile.
    const int32_t s = Round(start / 2.0), e = Round(end / 2.0);
    if (s >= e)
        return;
    // Room for the rows with some to spare: a step of 10 over 0 to 95 gives 105 / 10 + 2 = 12
    // characters.
    const int32_t size = (step + e - s) / step + 2;
    std::vector<char> buffer(size_t(size), 0);
    profile.p.LeftProfileString(buffer.data(), step, divisor, e, s, size);
    left = buffer.data();
    // The buffer can be used again because the left string already holds its own copy.
    profile.p.RightProfileString(buffer.data(), step, divisor, e, s, size);
    right = buffer.data();
}

// Works out the bearings wanted, compares them with the present ones and changes the glyph only
// when the difference reaches the threshold.
int32_t AutoSpaceOutline(GLYPH& glyph, const AUTOSPACEPARAMS& parameters, int32_t master, const GLYPHLIST* glyphs)
{
    if (master < 0 || master >= glyph.masters)
        return 0;
    const MainLayerScope mainLayer(glyph);
    const SRECT bounds = glyph.GetMasterBounds(master, glyphs, 0);
    if (bounds.IsEmpty())
        return 0;
    // With a factor of zero or less the bases are used as they are and no profile is rendered.
    int32_t left = parameters.leftBase, right = parameters.rightBase;
    if (parameters.factor > 0) {
        Profile profile(glyph, master, nullptr, glyphs);
        if (!profile.ok)
            return 0;
        profile.p.ClampLeftMargins(0);
        profile.p.ClampRightMargins(0);
        const double area = profile.p.Area();
        // The area divides the margin sums below.
        if (area <= 0)
            return 0;
        const double f = profile.p.SumLeftMargins() / area * parameters.factor;
        const double g = profile.p.SumRightMargins() / area * parameters.factor;
        // The more open a side, the smaller its bearing. A value of 0 gives the full base, 0.15 a
        // quarter of it (42 becomes 10.5, rounded up to 11), and above 0.3 nothing.
        auto side = [](double v, int32_t base) {
            return v > 0.3 ? 0 : int32_t(std::ceil(std::pow((0.3 - v) * 3.3333333333333335, 2) * base));
        };
        left = side(f, parameters.leftBase);
        right = side(g, parameters.rightBase);
    }
    const int32_t advance = glyph.advances[master].x;
    // Both bearing changes together, as a fraction of the advance. With xMin 30, xMax 470, advance
    // 500 and 40 wanted on each side it is (10 + 10) / 500 = 0.04. A zero advance counts as no
    // change.
    const double change =
        advance == 0 ? 0.0
                     : (std::abs(left - bounds.xMin) + std::abs(advance - bounds.xMax - right)) / double(std::abs(advance));
    if (change < parameters.threshold)
        return 0;
    glyph.OffsetNodes(master, SPOINT::Make(left - bounds.xMin, 0), 0, -1);
    // The bounds were taken before the shift, but their width still holds: in the example above 40
    // + 40 + 440 = 520.
    glyph.advances[master].x = Wrap16(left + right + (bounds.xMax - bounds.xMin));
    glyph.changed = 1;
    return 1;
}

// Finds the narrowest gap between the two glyphs over the rows they share and closes 80 percent of
// it along with the bearings between them.
int32_t AutoKernOutline(GLYPH& glyph, int32_t other, const AUTOKERNPARAMS& parameters, int32_t master,
                        const GLYPHLIST& glyphs)
{
    GLYPH* second = glyphs.At(other);
    if (!second || master < 0 || master >= glyph.masters || master >= second->masters)
        return 0;
    const MainLayerScope a(glyph);
    // A glyph kerned with itself is covered by the first scope, so the second gets null.
    const MainLayerScope b(second != &glyph ? second : nullptr);
    Profile mine(glyph, master, nullptr, &glyphs), theirs(*second, master, nullptr, &glyphs);
    if (!mine.ok || !theirs.ok)
        return 0;
    mine.p.ClampRightMargins(0);
    theirs.p.ClampLeftMargins(0);
    // Rows are device rows of the half-scale renderings (the same baseline).
    const int32_t top = std::max(mine.r.bounds.yMin, theirs.r.bounds.yMin);
    // One row less, since RenderMono's bounds reach a row past the glyph's box.
    const int32_t bottom = std::min(mine.r.bounds.yMax, theirs.r.bounds.yMax) - 1;
    // Glyphs without a common row, such as a low mark beside a high one, keep the kerning they
    // have.
    if (top > bottom)
        return 0;
    int32_t gap = 1 << 30;
    for (int32_t y = top; y <= bottom; ++y) {
        // Each profile counts rows from the top of its own rendering, so the device row is made
        // relative to each.
        const SRowProfile& r1 = mine.p.rows[y - mine.r.bounds.yMin];
        const SRowProfile& r2 = theirs.p.rows[y - theirs.r.bounds.yMin];
        gap = std::min(gap, r1.rightMargin + r2.leftMargin);
    }
    const int32_t advance = glyph.advances[master].x;
    // All terms are in half units until the doubling. With xMax 240, advance 500, xMin 15, gap 21
    // and base 30: 240 - 250 - 15 - 17 = -42, doubled to -84, which gives a kerning of -54.
    int32_t kern = parameters.base + (mine.r.bounds.xMax - advance / 2 - theirs.r.bounds.xMin -
                                      int32_t(std::ceil(0.8 * gap))) * 2;
    if (kern > 0 && !parameters.allowPositive)
        kern = 0;
    // A value too small to matter becomes 0 and goes on, so it can still replace a larger one
    // stored earlier.
    if (std::abs(kern) < parameters.minimum)
        kern = 0;
    const int32_t row = glyph.FindKeyedValue(other);
    int32_t current = row >= 0 ? glyph.GetKeyedValue(row, master, nullptr) : 0;
    // A missing value counts as 0, so that the comparison below sees the full change.
    if (current == GLYPH::kNoKeyedValue)
        current = 0;
    const double change = advance == 0 ? 0.0 : std::abs(kern - current) / double(std::abs(advance));
    if (change < parameters.threshold)
        return 0;
    glyph.SetKeyedValue(other, Wrap16(kern), master, false, nullptr);
    glyph.changed = 1;
    return 1;
}

namespace {

struct ListPoint
{
    LPOINT p;
    bool onCurve;
    // Set on the contour's first point, which is the last one met when the list is walked
    // backwards.
    bool contourEnd;
};

// Collects the whole outline in a list before the receiver is called, so a return of -1 means it
// was sent nothing. A character without contours, such as a space, still answers its advance.
int32_t ImportFromFace(CONTOUR_ITERATOR& receiver, FT_Face face, int32_t emPixels, uint32_t character, int32_t dx,
                       int32_t dy)
{
    if (!face || FT_Set_Pixel_Sizes(face, 0, FT_UInt(emPixels)) != 0)
        return -1;
    // Index 0 is the font's missing-glyph shape, which counts as a failure here.
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return -1;
    // The point list: each contour's start on-curve and marked as its end,
    // then its points, integer parts; cubic pieces as quadratic splines of
    // four parts, as the system gives the outlines of PostScript fonts.
    struct Collect
    {
        std::vector<ListPoint> list;
        int32_t dx, dy;
        // The last point in full 26.6 precision. Cubics start from it, while the list holds whole
        // units only.
        FT_Vector last{};
        // The shift rounds down, for negative values as well: 100 becomes 1 and -100 becomes -2.
        LPOINT At(const FT_Vector* v) const { return LPOINT{int32_t(v->x >> 6) + dx, int32_t(v->y >> 6) + dy}; }
        static Collect& Of(void* user) { return *static_cast<Collect*>(user); }
    } collect{{}, dx, dy, {}};
    // Zeroed so that the shift and delta fields leave the coordinates as they are.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        Collect& c = Collect::Of(user);
        c.list.push_back(ListPoint{c.At(to), true, true});
        c.last = *to;
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        Collect& c = Collect::Of(user);
        c.list.push_back(ListPoint{c.At(to), true, false});
        c.last = *to;
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        Collect& c = Collect::Of(user);
        c.list.push_back(ListPoint{c.At(control), false, false});
        c.list.push_back(ListPoint{c.At(to), true, false});
        c.last = *to;
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        Collect& c = Collect::Of(user);
        const DPOINT p0{double(c.last.x), double(c.last.y)}, p1{double(c1->x), double(c1->y)},
            p2{double(c2->x), double(c2->y)}, p3{double(to->x), double(to->y)};
        // The point of the cubic at t; the lambda after it gives the derivative there.
        auto at = [&](double t) {
            const double u = 1 - t;
            return DPOINT{u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                          u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
        };
        auto slope = [&](double t) {
            const double u = 1 - t;
            return DPOINT{3 * (u * u * (p1.x - p0.x) + 2 * u * t * (p2.x - p1.x) + t * t * (p3.x - p2.x)),
                          3 * (u * u * (p1.y - p0.y) + 2 * u * t * (p2.y - p1.y) + t * t * (p3.y - p2.y))};
        };
        for (int k = 0; k < 4; ++k) {
            const double t0 = k / 4.0, t1 = (k + 1) / 4.0, h = t1 - t0;
            const DPOINT a = at(t0), b = at(t1), da = slope(t0), db = slope(t1);
            // The quadratic's control: the mean of the two tangent ends' projections.
            const DPOINT q{(a.x + da.x * h / 2 + b.x - db.x * h / 2) / 2, (a.y + da.y * h / 2 + b.y - db.y * h / 2) / 2};
            // Rounded to 26.6 units first; At then drops the fraction as it does for the font's
            // own points.
            const FT_Vector qv{FT_Pos(std::lround(q.x)), FT_Pos(std::lround(q.y))};
            const FT_Vector bv{FT_Pos(std::lround(b.x)), FT_Pos(std::lround(b.y))};
            c.list.push_back(ListPoint{c.At(&qv), false, false});
            // The last part ends on the given end point rather than the computed one, so no
            // rounding creeps into the join.
            c.list.push_back(ListPoint{c.At(k == 3 ? to : &bv), true, false});
        }
        c.last = *to;
        return 0;
    };
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &collect) != 0)
        return -1;
    const std::vector<ListPoint>& list = collect.list;
    // Walked from the end so that each contour's start closes it.
    CURVEFITTER fitter(&receiver);
    receiver.Begin();
    bool started = false;
    // The test comes before the decrement, so the unsigned index runs from the last entry to 0 and
    // an empty list is passed over.
    for (size_t k = list.size(); k-- > 0;) {
        const ListPoint& lp = list[k];
        if (!started) {
            fitter.Start(lp.p, 0);
            started = true;
        } else {
            fitter.AddPoint(lp.p, lp.onCurve ? 1 : 0);
        }
        // Points stored as M, A, B arrive as B, A, M, and M finishes the contour. The contours
        // themselves come out in reverse order as well.
        if (lp.contourEnd) {
            fitter.Finish();
            started = false;
        }
    }
    receiver.End();
    return int32_t(face->glyph->advance.x >> 6);
}

} // namespace

// An exception during the import becomes -1. If it came while the curves were being sent, the
// receiver may already hold part of them.
int32_t ImportSystemGlyph(CONTOUR_ITERATOR& receiver, const std::string& fontFile, int32_t faceIndex,
                          int32_t emPixels, uint32_t character, int32_t dx, int32_t dy)
{
    FreeTypeFace font(fontFile, faceIndex);
    try {
        return ImportFromFace(receiver, font.face, emPixels, character, dx, dy);
    } catch (...) {
        return -1;
    }
}

bool BuildDigitGlyphs(GLYPH* digits[10])
{
    for (int i = 0; i < 10; ++i)
        digits[i] = nullptr;
    std::string file;
    int index = 0;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial"));
    if (pattern) {
        // Fontconfig needs both substitutions before a match. The match is the nearest font it
        // has, which need not bear the name asked for.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* path = nullptr;
            // The path belongs to the match, so it is copied before the match is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            // The index stays 0 when the pattern has none.
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    return !file.empty() && BuildDigitGlyphsFromFile(digits, file, index);
}

bool BuildDigitGlyphsFromFile(GLYPH* digits[10], const std::string& fontFile, int32_t faceIndex)
{
    for (int i = 0; i < 10; ++i)
        digits[i] = nullptr;
    FreeTypeFace font(fontFile, faceIndex);
    if (!font.face)
        return false;
    for (int d = 0; d < 10; ++d) {
        auto glyph = std::make_unique<GLYPH>(1);
        SIMPLE_ITERATOR writer(glyph.get());
        int32_t advance = -1;
        try {
            advance = ImportFromFace(writer, font.face, 500, uint32_t('0' + d), 0, 0);
        } catch (...) {
            advance = -1;
        }
        // One unreadable digit frees those already stored, so the caller gets either all ten or
        // none.
        if (advance < 0) {
            FreeDigitGlyphs(digits);
            return false;
        }
        glyph->advances[0].x = Wrap16(advance);
        // Ownership passes to the array, which FreeDigitGlyphs empties.
        digits[d] = glyph.release();
    }
    return true;
}

GLYPH* NumberOutline(GLYPH* const digits[10], uint32_t number)
{
    // The largest 32-bit number has ten digits, so it fits with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u", number);
    auto glyph = std::make_unique<GLYPH>(1);
    int32_t x = 0;
    for (const char* c = text; *c; ++c) {
        const GLYPH* digit = digits[*c - '0'];
        // A missing digit drops the part built so far.
        if (!digit)
            return nullptr;
        const int32_t first = glyph->count;
        glyph->AppendNodesFrom(digit, 0, digit->count);
        // Only the nodes just appended are moved; a digit without nodes adds none and has no range
        // to move.
        if (glyph->count > first)
            glyph->OffsetNodes(0, SPOINT::Make(x, 200), first, glyph->count - 1);
        // With advances of 280, the number 42 has its 4 at 0, its 2 at 280 and a total advance of
        // 560.
        x += digit->advances[0].x;
    }
    glyph->advances[0].x = Wrap16(x);
    return glyph.release();
}

// Entries may be null, and each is set to null afterwards, so a second call does nothing.
void FreeDigitGlyphs(GLYPH* digits[10])
{
    for (int i = 0; i < 10; ++i) {
        delete digits[i];
        digits[i] = nullptr;
    }
}
