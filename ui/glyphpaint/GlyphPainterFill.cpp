// The glyph as a surface: its bitmap layer, the outline filled through a
// path or polygons, and the anti-aliased fill through the grey rasteriser.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <memory>
#include <vector>

#include "outline/bridge/CRasterizer.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/POLYGONIZER.h"
#include "pixmap/CPixMap.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"
#include "ui/glyphpaint/GlyphRasterOutline.h"

using namespace glyphpaint;

namespace {

// Fills a glyph's outline on a canvas and draws its one-bit background image. Both fill routes
// work on a throwaway copy that is first flattened for painting, so the painter's own glyph stays
// as it was, and both stop early when the copy's box misses the clip region. The plain fill hands
// GDI a path or a set of polygons. The anti-aliased one builds a FreeType outline in 64ths of a
// pixel, renders it to a coverage map and blends the colour in pixel by pixel.
int32_t Round(double v) { return RoundNearestHalfDownToInt(v); }

// A prepared copy of the painter's glyph, or null when it has nothing to fill.
std::unique_ptr<GLYPH> PreparedCopy(const MASTERVIEW& view, const GLYPH& glyph, const GLYPHLIST* glyphs)
{
    std::unique_ptr<GLYPH> copy(CopyGlyph(glyph));
    if (!copy)
        return nullptr;
    PrepareGlyphForPainting(view, *copy, glyphs, 0);
    // Components that could not be decomposed still count as content, so only a copy with neither
    // nodes nor components is dropped.
    if (copy->count == 0 && !(copy->components && !copy->components->empty()))
        return nullptr;
    return copy;
}

// The copy's device box, inflated by a pixel; false when the context shows none of it.
bool VisibleBounds(const MASTERVIEW& view, const GLYPH& copy, const GLYPHLIST* glyphs, double slant, HDC dc)
{
    MASTERVIEW v = view;
    const SRECT box = copy.GetViewBounds(v, glyphs, slant, 0);
    if (box.IsEmpty())
        return false;
    // RECT leaves out its right and bottom edges, so those sides take 2 where the left and top
    // take 1: a box of 10 to 20 becomes 9 to 22 and covers pixels 9 to 21.
    const RECT r{box.xMin - 1, box.yMin - 1, box.xMax + 2, box.yMax + 2};
    return RectVisible(dc, &r) != 0;
}

} // namespace

// Draws a quadratic curve with GDI's cubic call, starting from the DC's current position, so that
// position must already be the curve's start. PolyBezierTo moves it on to the end point, which
// lets calls follow one another.
void QuadBezierTo(HDC dc, int32_t cx, int32_t cy, int32_t ex, int32_t ey)
{
    POINT p0{0, 0};
    GetCurrentPositionEx(dc, &p0);
    // Each cubic control point lies two thirds of the way from an end to the quadratic control.
    // From 0 over 30 to 60 they are (0 + 60) / 3 = 20 and (60 + 60) / 3 = 40.
    const POINT pts[3] = {{(p0.x + 2 * cx) / 3, (p0.y + 2 * cy) / 3}, {(ex + 2 * cx) / 3, (ey + 2 * cy) / 3}, {ex, ey}};
    PolyBezierTo(dc, pts, 3);
}

// Strips and flattens the glyph in place: hints, selection and component structure are lost, so
// pass a copy whenever the original is still needed.
void PrepareGlyphForPainting(const MASTERVIEW& view, GLYPH& glyph, const GLYPHLIST* glyphs,
                             int32_t useSecondLayerWhenEmpty)
{
    delete glyph.hints;
    glyph.hints = nullptr;
    glyph.DeselectAll();
    glyph.selectedNode = -1;
    glyph.ClearHinting();
    if (glyph.layersSwapped) {
        // The outline holds the shown layer already; the other one goes.
        glyph.FreeSecondLayer();
        glyph.layersSwapped = 0;
    }
    // Decomposing comes before the test for an empty outline below, so a glyph made of components
    // alone counts as filled and is not replaced by its second layer.
    if (glyphs && glyph.components && !glyph.components->empty())
        glyph.DecomposeComponents(*glyphs, 1);
    if (useSecondLayerWhenEmpty && glyph.count == 0 && glyph.secondLayer && glyph.secondLayer->count > 0)
        glyph.Copy(*glyph.secondLayer);
    // Near ends are joined only while marked contours are not kept open; joining works on a local
    // view, so the caller's view cannot change.
    if (!GlyphPainterPreferences().markedContoursOpen) {
        MASTERVIEW v = view;
        glyph.JoinNearEnds(&v, 1);
    }
}

void GlyphPainter::DrawImage(const MASTERVIEW& view, CDrawCanvas& canvas)
{
    if (!glyph || !(view.flags & VIEW_IMAGE))
        return;
    const SRECT& box = glyph->imageBox;
    const IMAGE& image = glyph->image;
    // An inverted box, an empty image or a buffer shorter than its rows is skipped, since
    // CreateBitmap would read past the data. The product is taken in 64 bits so that large sizes
    // cannot wrap.
    if (box.xMax < box.xMin || box.yMax < box.yMin || image.width <= 0 || image.height <= 0 || !image.data ||
        int64_t{image.rowBytes} * image.height > image.size)
        return;
    const SGlyphPainterPreferences& prefs = GlyphPainterPreferences();
    canvas.SaveDC();
    const int32_t x0 = view.MapX(box.xMin), y0 = view.MapY(box.yMin);
    const int32_t x1 = view.MapX(box.xMax), y1 = view.MapY(box.yMax);
    // The bitmap has one bit per pixel and no colours of its own. GDI paints its 0 bits in the
    // text colour and its 1 bits in the background colour, hence the two settings that follow.
    HBITMAP bitmap = CreateBitmap(image.width, image.height, 1, 1, image.data);
    canvas.SetTextColor(prefs.imageForeColor);
    canvas.SetBkColor(glyph->layersSwapped ? prefs.layerImageBackColor : prefs.imageBackColor);
    const double sx = view.scaler ? view.scaler->sx : 1.0, sy = view.scaler ? view.scaler->sy : 1.0;
    // When a unit covers more than one pixel, the image moves left by half a unit, which centres
    // its pixels on the unit positions: at a scale of 4 it starts 2 pixels earlier.
    const int32_t left = std::abs(sx) > 1 ? x0 - int32_t(sx / 2) : x0;
    const int32_t top = std::abs(sy) > 1 ? y1 - int32_t(sy / 2) : y1;
    if (bitmap)
        canvas.StretchBitmap(bitmap, left, top, x1 - x0, y0 - y1, 0, 0, image.width, image.height, SRCCOPY);
    canvas.RestoreDC();
    if (bitmap)
        DeleteObject(bitmap);
}

void GlyphPainter::DrawOutline(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, HBRUSH brush,
                               const GLYPHLIST* glyphs, double slant, int32_t flags)
{
    if (!glyph)
        return;
    std::unique_ptr<GLYPH> copy = PreparedCopy(view, *glyph, glyphs);
    if (!copy || !VisibleBounds(view, *copy, glyphs, slant, canvas.m_dc))
        return;
    const SGlyphPainterPreferences& prefs = GlyphPainterPreferences();
    HDC dc = canvas.m_dc;
    canvas.SaveDC();
    canvas.SelectBrush(brush ? brush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    canvas.SelectPen(pen ? pen
                         : (SmoothOutlines() ? static_cast<HPEN>(GetStockObject(NULL_PEN)) : ResourcePen(7)));
    // Winding mode keeps overlapping contours of one direction solid; a contour running the other
    // way still cuts a hole.
    SetPolyFillMode(dc, WINDING);
    // Bit 1 of flags forces the path and a fill without a stroke. Otherwise the path serves when
    // marked contours are treated like the rest, and polygons serve when they are to be left out.
    if ((flags & 1) || !prefs.markedContoursOpen) {
        BeginPath(dc);
        bool pending = false, skipping = false, open = false;
        POINT pend{0, 0}, start{0, 0}, current{0, 0};
        // A quadratic control point waits in pend until its end point is known. If the contour
        // ends first, the curve runs back to the contour's start, so this must be called before
        // start is overwritten or the figure closed.
        auto closePending = [&]() {
            if (pending && open)
                QuadBezierTo(dc, pend.x, pend.y, start.x, start.y);
            pending = false;
        };
        for (int32_t i = 0; i < copy->count; ++i) {
            const uint8_t* node = copy->GetNode(i);
            SPOINT pts[16];
            if (view.GetNodePoints(node, pts, copy->masters, slant) <= 0)
                continue;
            const POINT p{pts[0].x, pts[0].y};
            if (node[0] == NODE_MOVE) {
                closePending();
                if (open)
                    CloseFigure(dc);
                open = false;
                // A marked contour is passed over whole: skipping stays set until the next move
                // node, and open stays false so no figure is closed for it.
                skipping = prefs.markedContoursOpen && IsMarked(Node::Header(node));
                if (skipping)
                    continue;
                MoveToEx(dc, p.x, p.y, nullptr);
                start = current = p;
                open = true;
                continue;
            }
            if (skipping || !open)
                continue;
            switch (node[0]) {
            case NODE_LINE:
                if (pending)
                    QuadBezierTo(dc, pend.x, pend.y, p.x, p.y);
                else
                    LineTo(dc, p.x, p.y);
                pending = false;
                break;
            case NODE_CURVE: {
                const POINT c1{pts[1].x, pts[1].y}, c2{pts[2].x, pts[2].y};
                const RECT box{std::min({c1.x, c2.x, p.x, current.x}), std::min({c1.y, c2.y, p.y, current.y}),
                               std::max({c1.x, c2.x, p.x, current.x}) + 1,
                               std::max({c1.y, c2.y, p.y, current.y}) + 1};
                // The curve and its chord both lie within the box of the four points. When none of
                // that box is visible, a straight line gives the same visible fill for less work.
                if (RectVisible(dc, &box)) {
                    const POINT three[3] = {c1, c2, p};
                    PolyBezierTo(dc, three, 3);
                } else {
                    LineTo(dc, p.x, p.y);
                }
                break;
            }
            case NODE_QCURVE:
                // Two control points in a row imply an on-curve point midway between them:
                // controls at x 10 and 20 end the first curve at 15, and the second point becomes
                // the one waiting.
                if (pending)
                    QuadBezierTo(dc, pend.x, pend.y, Round((pend.x + p.x) / 2.0), Round((pend.y + p.y) / 2.0));
                pending = true;
                pend = p;
                break;
            default:
                break;
            }
            current = p;
        }
        closePending();
        if (open)
            CloseFigure(dc);
        EndPath(dc);
        // StrokeAndFillPath draws the outline with the selected pen as well; the smooth and forced
        // cases want the interior alone.
        if ((flags & 1) || SmoothOutlines())
            ::FillPath(dc);
        else
            StrokeAndFillPath(dc);
    } else {
        RECT clipBox{};
        GetClipBox(dc, &clipBox);
        const LRECT clip = LRECT::FromCoords(clipBox.left, clipBox.top, clipBox.right, clipBox.bottom);
        std::vector<LPOINT> points;
        std::vector<int32_t> sizes;
        // This branch is reached only with markedContoursOpen set, so marked contours are skipped
        // here too. The clip box is passed along for the polygonizer's use.
        POLYGONIZER poly(copy.get(), &view, &clip, nullptr, slant,
                         prefs.markedContoursOpen ? POLYGONIZER::kSkipMarked : int16_t(0));
        const int32_t r = poly.Run(points, sizes);
        std::vector<POINT> pts(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            pts[i] = POINT{points[i].x, points[i].y};
        // All contours go to GDI in one call so that the winding rule sees them together; filled
        // one at a time, inner contours would paint over their holes.
        if (r > 0 && !sizes.empty()) {
            std::vector<INT> counts(sizes.begin(), sizes.end());
            PolyPolygon(dc, pts.data(), counts.data(), int(counts.size()));
        } else if (r > 0 && !pts.empty()) {
            Polygon(dc, pts.data(), int(pts.size()));
        }
    }
    canvas.RestoreDC();
}

// Appends the glyph to the outline in FreeType's layout, one tag per point and the index of each
// contour's last point, and grows bounds by the points used. A null clip keeps every curve.
// Indices are cut to 16 bits, so the caller has to reject outlines of more than 32767 points.
void BuildRasterOutline(const MASTERVIEW& view, const GLYPH& glyph, RasterOutline& outline, LRECT& bounds,
                        const LRECT* clip, double slant)
{
    const bool skipMarked = GlyphPainterPreferences().markedContoursOpen != 0;
    const size_t firstPoint = outline.points.size();
    bool skipping = false, first = true, afterOffCurve = false;
    LPOINT previous{};
    for (int32_t i = 0; i < glyph.count; ++i) {
        const uint8_t* node = glyph.GetNode(i);
        SPOINT raw[16];
        // Nodes are read unmapped and then mapped as LPOINTs, so the scaled values never pass
        // through an SPOINT. At 64 units per pixel, 600 pixels are already 38400.
        MASTERVIEW v = UnmappedView(view);
        if (v.master < 0 && !v.weights)
            v.master = 0;
        const int32_t n = v.GetNodePoints(node, raw, glyph.masters, slant);
        if (n <= 0)
            continue;
        LPOINT p[3];
        for (int32_t j = 0; j < 3; ++j)
            p[j] = j < n ? view.MapPoint(raw[j].AsLongPoint()) : LPOINT{};
        const uint8_t type = node[0];
        if (type == NODE_MOVE) {
            skipping = skipMarked && IsMarked(Node::Header(node));
            if (skipping)
                continue;
            // A contour's end is recorded only when the next kept one starts. Skipped contours add
            // no points, so the last index still belongs to the contour before them.
            if (!first)
                outline.contourEnds.push_back(int16_t(outline.points.size() - 1));
            first = false;
        } else if (skipping || first) {
            continue;
        }
        bounds.AddPoint(p[0]);
        switch (type) {
        case NODE_MOVE:
        case NODE_LINE:
            outline.points.push_back(p[0]);
            // FreeType's tags: 1 is a point on the curve, 0 a quadratic control point and 2 a
            // cubic one.
            outline.tags.push_back(1);
            afterOffCurve = false;
            break;
        case NODE_QCURVE:
            outline.points.push_back(p[0]);
            outline.tags.push_back(0);
            afterOffCurve = true;
            break;
        case NODE_CURVE: {
            // FreeType rejects a cubic control straight after a quadratic one, so the on-curve
            // point between them is written out: with x at 100 and 140 it lands at 120.
            if (afterOffCurve) {
                outline.points.push_back(LPOINT{(previous.x + p[1].x) / 2, (previous.y + p[1].y) / 2});
                outline.tags.push_back(1);
            }
            LRECT box = LRECT::FromPoints(previous, p[0]);
            box.AddPoint(p[1]);
            box.AddPoint(p[2]);
            // Intersect changes its object, so it works on a copy. A curve whose box misses the
            // clip loses its controls and becomes a line, which alters nothing inside the clip and
            // saves two points.
            LRECT met = box;
            if (!clip || !met.Intersect(*clip).IsEmpty()) {
                outline.points.push_back(p[1]);
                outline.tags.push_back(2);
                outline.points.push_back(p[2]);
                outline.tags.push_back(2);
                bounds.AddPoint(p[1]);
                bounds.AddPoint(p[2]);
            }
            outline.points.push_back(p[0]);
            outline.tags.push_back(1);
            afterOffCurve = false;
            break;
        }
        default:
            break;
        }
        previous = p[0];
    }
    // The last contour has no move node after it to record its end. Comparing with firstPoint
    // avoids an end entry when this call added nothing.
    if (!first && outline.points.size() > firstPoint)
        outline.contourEnds.push_back(int16_t(outline.points.size() - 1));
}

void GlyphPainter::DrawAntialiased(const MASTERVIEW& view, CDrawCanvas& canvas, COLORREF colour,
                                   const GLYPHLIST* glyphs, double slant, int32_t percent)
{
    if (!glyph)
        return;
    std::unique_ptr<GLYPH> copy = PreparedCopy(view, *glyph, glyphs);
    if (!copy || !VisibleBounds(view, *copy, glyphs, slant, canvas.m_dc))
        return;
    RECT clipBox{};
    GetClipBox(canvas.m_dc, &clipBox);
    LRECT clip = LRECT::FromCoords(clipBox.left, clipBox.top, clipBox.right, clipBox.bottom);
    // Offscreen, pixels beyond the canvas's own area cannot be kept, so the clip shrinks to that
    // area as well.
    if (canvas.m_offscreen && (canvas.m_originX || canvas.m_originY))
        clip.Intersect(LRECT::FromCoords(canvas.m_originX, canvas.m_originY, canvas.m_originX + canvas.m_width,
                                         canvas.m_originY + canvas.m_height));
    if (clip.IsEmpty())
        return;
    // The clip goes to 64ths too, because it is compared with points mapped through the enlarged
    // transform. Pixel 10 becomes 640.
    clip = LRECT::FromCoords(clip.xMin * 64, clip.yMin * 64, clip.xMax * 64, clip.yMax * 64);

    // Mapped points become 26.6 fixed-point values.
    TRANSFORM fine = view.scaler ? *view.scaler : TRANSFORM{};
    fine.sx *= 64;
    fine.sy *= 64;
    fine.dx *= 64;
    fine.dy *= 64;
    MASTERVIEW v = view;
    // The view only borrows the local transform, so v must not be kept beyond this call.
    v.scaler = &fine;

    RasterOutline raster;
    LRECT bounds;
    BuildRasterOutline(v, *copy, raster, bounds, &clip, slant);
    bounds.Intersect(clip);
    // FreeType's point count and contour ends are handed over as shorts, which sets the limit of
    // 32767.
    if (raster.points.size() <= 1 || bounds.IsEmpty() || raster.points.size() > 32767)
        return;
    // The shift rounds down for negative values too, and adding 63 rounds the far side up. Bounds
    // of 130 to 700 give x0 = 2 and a width of 11 - 2 + 1 = 10 pixels.
    const int32_t x0 = bounds.xMin >> 6, y0 = bounds.yMin >> 6;
    const int64_t width = ((int64_t{bounds.xMax} + 63) >> 6) - x0 + 1;
    const int64_t height = ((int64_t{bounds.yMax} + 63) >> 6) - y0 + 1;
    if (width <= 0 || height <= 0 || width * height > (int64_t{1} << 26))
        return;
    std::vector<FT_Vector> points(raster.points.size());
    // The outline moves by whole pixels only, so pixel (x0, y0) lands at the map's origin and the
    // sub-pixel position, and with it the coverage, is unchanged.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = FT_Vector{FT_Pos(raster.points[i].x) - 64 * FT_Pos(x0), FT_Pos(raster.points[i].y) - 64 * FT_Pos(y0)};
    std::vector<short> ends(raster.contourEnds.begin(), raster.contourEnds.end());
    // FT_Outline holds bare pointers into points, ends and raster.tags, so these vectors must stay
    // alive and keep their size until Render returns.
    FT_Outline outline{};
    outline.n_contours = short(ends.size());
    outline.n_points = short(points.size());
    outline.points = points.data();
    outline.tags = raster.tags.data();
    outline.contours = ends.data();
    outline.flags = FT_OUTLINE_NONE;
    CGraysRasterizer grey(100);
    std::unique_ptr<CPixMap> coverage(grey.Render(outline, PixRect{0, 0, int32_t(width), int32_t(height)}));
    if (!coverage || !coverage->Data())
        return;

    // A pixel buffer that was already there belongs to whoever read it and stays open. Only one
    // fetched here is written back and freed at the end.
    bool readHere = false;
    if (canvas.m_offscreen && !canvas.m_pixels) {
        canvas.ReadPixelBuffer();
        readHere = canvas.m_pixels != nullptr;
    }
    const int32_t scale = percent % 256;
    const uint8_t cb = GetBValue(colour), cg = GetGValue(colour), cr = GetRValue(colour);
    for (int32_t i = 0; i < int32_t(height); ++i) {
        const uint8_t* row = coverage->Data() + int64_t{i} * coverage->RowBytes();
        const int32_t dy = y0 + int32_t(height) - 1 - i;
        for (int32_t j = 0; j < int32_t(width); ++j) {
            const int32_t c = row[j];
            if (c == 0)
                continue;
            const int32_t dx = x0 + j;
            if (canvas.m_pixels) {
                const int32_t bx = dx - canvas.m_originX, by = dy - canvas.m_originY;
                if (bx < 0 || by < 0 || bx >= canvas.m_width || by >= canvas.m_height)
                    continue;
                uint8_t* px = canvas.m_pixels + (int64_t{by} * canvas.m_width + bx) * 4;
                // k is the share of the old pixel that remains. Coverage 128 at 50 percent gives
                // 255 - 64 = 191, so black over white leaves 191. Above 100 percent the difference
                // can fall below zero and is held at 0, which is full colour.
                const int32_t k = std::max(0, 255 - c * scale / 100);
                px[0] = uint8_t((px[0] * k + cb * (255 - k)) / 255);
                px[1] = uint8_t((px[1] * k + cg * (255 - k)) / 255);
                px[2] = uint8_t((px[2] * k + cr * (255 - k)) / 255);
            } else {
                canvas.BlendPixel(dx, dy, c, colour, 100);
            }
        }
    }
    if (readHere) {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }
}
