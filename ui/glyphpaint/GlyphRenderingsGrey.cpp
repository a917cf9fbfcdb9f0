// Grey renderings of engine glyphs: eight-level bit planes, the glyph's
// preview, the anti-aliased bitmap and thumbnail, the 32 x 32 cell, and
// characters of a font file drawn with sub-pixel colour fringes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "outline/bridge/CRasterizer.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/MASTERVIEW.h"
#include "pixmap/CPixMap.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"
#include "ui/glyphpaint/GlyphRasterOutline.h"
#include "ui/glyphpaint/GlyphRenderings.h"

using namespace glyphpaint;

namespace {

// Longest side in pixels that the bit planes and the smooth bitmap may have. It is checked before
// any pixel memory is asked for, so a glyph with extreme coordinates ends in an empty result and
// not in a huge allocation.
constexpr int32_t kMaxSide = 16384;

} // namespace

// Maps coverage 0..255 to a level that runs the other way: 0 is full ink, 7 is bare paper. The
// inner steps are 36 or 37 wide and the two end ones 19, so 0..18 still counts as no ink and
// 237..255 as solid. A coverage of 140 falls between 128 and 165 and gives level 3.
int32_t GreyPlaneLevel(int32_t coverage)
{
    if (coverage >= 237)
        return 0;
    if (coverage >= 201)
        return 1;
    if (coverage >= 165)
        return 2;
    if (coverage >= 128)
        return 3;
    if (coverage >= 92)
        return 4;
    if (coverage >= 55)
        return 5;
    if (coverage >= 19)
        return 6;
    return 7;
}

namespace {

// The colour of a glyph's colour mark: hue from the mark's low byte
// (0..255 round the circle), saturation 0.9, full value.
COLORREF MarkColour(int16_t mark)
{
    // The hue is scaled to 0..6, so the sector is 0..5 and the default case is sector 5. Mark 64
    // gives h = 1.5, sector 1, f = 0.5, hence r = 0.55, g = 1, b = 0.1, which is 140, 255, 25 in
    // bytes. Red goes to the low byte of the result, as COLORREF orders it.
    const double h = (mark & 0xFF) * 6.0 / 256.0, s = 0.9;
    const int32_t sector = int32_t(std::floor(h));
    const double f = h - sector;
    const double p = 1 - s, q = 1 - s * f, t = 1 - s * (1 - f);
    double r = 1, g = 1, b = 1;
    switch (sector) {
    case 0: r = 1, g = t, b = p; break;
    case 1: r = q, g = 1, b = p; break;
    case 2: r = p, g = 1, b = t; break;
    case 3: r = p, g = q, b = 1; break;
    case 4: r = t, g = p, b = 1; break;
    default: r = 1, g = p, b = q; break;
    }
    auto byte = [](double v) { return uint32_t(std::clamp(RoundNearestHalfDownToInt(v * 255), 0, 255)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// A glyph's box with its origin and advance for one master, in glyph units.
LRECT BoxWithAdvance(const GLYPH& g, int32_t master, const GLYPHLIST* glyphs)
{
    const SRECT b = g.GetMasterBounds(master, glyphs, 0);
    LRECT r = LRECT::FromSRECT(b);
    // An empty box is replaced by a zero box at the origin, so that a blank glyph such as a space
    // is still framed by its origin and advance.
    if (b.IsEmpty())
        r = LRECT::FromCoords(0, 0, 0, 0);
    r.AddPoint(LPOINT{0, r.yMin});
    // Both points are added at yMin and so widen the box without changing its height. The index is
    // clamped, so a master of -1 or one past the end reads an existing advance, and a glyph with
    // masters = 0 reads entry 0.
    r.AddPoint(LPOINT{g.advances[std::clamp(master, 0, std::max(g.masters, 1) - 1)].x, r.yMin});
    return r;
}

// The planes of a glyph that has only its bitmap layer: each pixel (one unit
// square, rows from yMin up) sums the areas of the layer's clear pixels under
// it, the ratio quantised.
void SampleImage(const GLYPH& g, int32_t xMin, int32_t yMin, GreyPlanes& out)
{
    // The caller has checked that the image and its box are not empty, which keeps both divisions
    // below from dividing by zero. An image 40 pixels wide in a box 10 units wide gives pw = 0.25,
    // so four image columns fall under one output pixel.
    const IMAGE& image = g.image;
    const SRECT& box = g.imageBox;
    const double pw = double(box.xMax - box.xMin) / image.width, ph = double(box.yMax - box.yMin) / image.height;
    // With fewer bytes than its rows need, the image would be read past its end. The planes then
    // stay as the caller filled them, which reads as no coverage. The product is taken in 64 bits
    // so that it can't overflow.
    if (int64_t{image.rowBytes} * image.height > image.size)
        return;
    for (auto& plane : out.planes)
        std::fill(plane.begin(), plane.end(), 0);
    for (int32_t r = 0; r < out.height; ++r) {
        const double y0 = yMin + r, y1 = y0 + 1;
        // Image rows run from the top of the box down.
        const int32_t j0 = std::max(0, int32_t(std::floor((box.yMax - y1) / ph)));
        // The lower edge y0 gives the last image row. With box.yMax = 8, ph = 0.5 and y0 = 6, the
        // rows are 2 to 4; row 4 spans 6 down to 5.5 and only touches the pixel, which is why
        // overlaps of zero height are skipped below.
        const int32_t j1 = std::min(image.height - 1, int32_t(std::floor((box.yMax - y0) / ph)));
        for (int32_t c = 0; c < out.width; ++c) {
            const double x0 = xMin + c, x1 = x0 + 1;
            const int32_t i0 = std::max(0, int32_t(std::floor((x0 - box.xMin) / pw)));
            const int32_t i1 = std::min(image.width - 1, int32_t(std::floor((x1 - box.xMin) / pw)));
            double clear = 0;
            for (int32_t j = j0; j <= j1; ++j) {
                const double top = box.yMax - j * ph, bottom = top - ph;
                const double h = std::min(y1, top) - std::max(y0, bottom);
                if (h <= 0)
                    continue;
                for (int32_t i = i0; i <= i1; ++i) {
                    const double left = box.xMin + i * pw, w = std::min(x1, left + pw) - std::max(x0, left);
                    // A clear bit is ink here, and the highest bit of a byte is the leftmost
                    // pixel. The overlap area w * h is at most 1 for the whole output pixel, so
                    // the sum is directly the covered share.
                    if (w > 0 && !(image.data[int64_t{j} * image.rowBytes + i / 8] & (0x80 >> (i % 8))))
                        clear += w * h;
                }
            }
            // Rounding in the summed areas can go slightly above 1, so the sum is capped before
            // scaling. A half covered pixel passes 127 on.
            const int32_t level = GreyLevel8(int32_t(std::min(clear, 1.0) * 255));
            const size_t at = size_t(r) * size_t(out.rowBytes) + size_t(c >> 3);
            const uint8_t bit = uint8_t(0x80 >> (c & 7));
            for (int k = 0; k < 3; ++k)
                if (level & (1 << k))
                    out.planes[k][at] |= bit;
        }
    }
    for (auto& plane : out.planes)
        for (uint8_t& v : plane)
            v = uint8_t(~v);
}

} // namespace

GreyPlanes RenderGreyPlanes(const GLYPHLIST& glyphs, int32_t index, const MMWEIGHTS* weights)
{
    // Renders at one pixel per glyph unit, with row 0 at yMin, the bottom. A missing glyph, a
    // failed copy or an oversized box returns the planes as constructed; later failures return
    // planes of the right size that read as blank. Callers therefore test the width and not only
    // the bits.
    GreyPlanes out;
    const GLYPH* source = glyphs.At(index);
    if (!source)
        return out;
    // Equal weights stand in when the caller gives none, or gives weights for more masters than
    // the glyph has, which would make the blend read past the glyph's masters.
    MMWEIGHTS equal;
    equal.Init(std::clamp(source->masters, 1, MAXMASTERS));
    equal.SetEqual();
    TRANSFORM fine;
    // Scaling by 64 turns glyph units into FreeType's 26.6 fixed point, so one glyph unit becomes
    // one pixel and the shifts by 6 below return to whole pixels.
    fine.sx = 64;
    fine.sy = 64;
    MASTERVIEW view;
    view.master = -1;
    view.weights = weights && weights->count <= source->masters ? weights : &equal;
    view.scaler = &fine;
    // Preparation and outline building run on a private copy, so the glyph in the list keeps its
    // own data.
    std::unique_ptr<GLYPH> copy(CopyGlyph(*source));
    if (!copy)
        return out;
    PrepareGlyphForPainting(view, *copy, &glyphs, 1);
    RasterOutline raster;
    LRECT bounds;
    BuildRasterOutline(view, *copy, raster, bounds, nullptr, 0);
    // The stride of one GLYPHADVANCE makes the blend step from one master's x to the next. The
    // result is used as whole pixels below, without the shift by 6 that the bounds need.
    const int32_t advance = view.weights->Blend(&copy->advances[0].x, int32_t(sizeof(GLYPHADVANCE)));
    // Without an outline the image's box gives the extent, brought to the same 64ths. An xMax of
    // 10 becomes 639, and (639 + 63) >> 6 gives 10 again.
    if (bounds.IsEmpty() && !copy->image.IsEmpty() && !copy->imageBox.IsEmpty())
        bounds = LRECT::FromCoords(copy->imageBox.xMin * 64, copy->imageBox.yMin * 64, copy->imageBox.xMax * 64 - 1,
                                   copy->imageBox.yMax * 64 - 1);
    // The planes span the origin and the advance as well as the ink. Minima round down and maxima
    // up: -70 becomes -2 and 70 becomes 2. Both ends are included, hence the + 1 in width and
    // height, which also gives a blank glyph at least one row.
    const int32_t xMin = std::min(0, bounds.IsEmpty() ? 0 : bounds.xMin >> 6);
    const int32_t xMax = std::max(advance, bounds.IsEmpty() ? 0 : (bounds.xMax + 63) >> 6);
    const int32_t yMin = bounds.IsEmpty() ? 0 : bounds.yMin >> 6;
    const int32_t yMax = bounds.IsEmpty() ? 0 : (bounds.yMax + 63) >> 6;
    const int32_t width = xMax - xMin + 1, height = yMax - yMin + 1;
    if (width > kMaxSide || height > kMaxSide)
        return out;
    out.width = width;
    out.height = height;
    // Rows are padded to whole 16-bit words: a width of 16 takes 2 bytes, 17 takes 4.
    out.rowBytes = ((width + 15) >> 3) & ~1;
    out.bounds = LRECT::FromCoords(xMin, yMin, xMax, yMax);
    // Nothing to render is level 7 everywhere: all bits clear once inverted,
    // as where a rendering has no coverage.
    for (auto& plane : out.planes)
        plane.assign(size_t(out.rowBytes) * size_t(height), 0x00);
    if (raster.points.size() <= 1 && !copy->image.IsEmpty() && copy->imageBox.xMax > copy->imageBox.xMin &&
        copy->imageBox.yMax > copy->imageBox.yMin) {
        SampleImage(*copy, xMin, yMin, out);
        return out;
    }
    // FT_Outline is filled with short point counts and contour ends here, so more than 32767
    // points can't be expressed. A single point encloses no area.
    if (raster.points.size() <= 1 || raster.points.size() > 32767)
        return out;
    std::vector<FT_Vector> points(raster.points.size());
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = FT_Vector{FT_Pos(raster.points[i].x) - 64 * FT_Pos(xMin), FT_Pos(raster.points[i].y) - 64 * FT_Pos(yMin)};
    std::vector<short> ends(raster.contourEnds.begin(), raster.contourEnds.end());
    FT_Outline outline{};
    outline.n_points = short(points.size());
    outline.n_contours = short(ends.size());
    outline.points = points.data();
    outline.tags = raster.tags.data();
    outline.contours = ends.data();
    std::unique_ptr<CPixMap> coverage(CGraysRasterizer(100).Render(outline, PixRect{0, 0, width, height}));
    if (!coverage || !coverage->Data())
        return out;
    for (auto& plane : out.planes)
        std::fill(plane.begin(), plane.end(), 0);
    for (int32_t r = 0; r < height; ++r) {
        // The rasterizer's rows run from the top down, the planes from yMin up, so the row order
        // is turned round here.
        const uint8_t* row = coverage->Data() + int64_t{height - 1 - r} * coverage->RowBytes();
        for (int32_t x = 0; x < width; ++x) {
            const int32_t level = GreyPlaneLevel(row[x]);
            const size_t at = size_t(r) * size_t(out.rowBytes) + size_t(x >> 3);
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            for (int k = 0; k < 3; ++k)
                if (level & (1 << k))
                    out.planes[k][at] |= bit;
        }
    }
    // The level is stored inverted, bit k in plane k. Coverage 140 is level 3, which sets planes 0
    // and 1; inverted, only plane 2 is set and the pixel reads 4, that is 7 - 3. Padding bits are
    // inverted too, so a reader has to stop at the width.
    for (auto& plane : out.planes)
        for (uint8_t& v : plane)
            v = uint8_t(~v);
    return out;
}

void UpdateGlyphPreview(int32_t size, const GLYPHLIST& glyphs, int32_t index, const MMWEIGHTS* weights)
{
    GLYPH* glyph = glyphs.At(index);
    if (!glyph)
        return;
    GLYPHPREVIEW& preview = glyph->preview;
    // The old preview goes first. When the rendering below yields nothing, the glyph is left with
    // the new size but without bits.
    preview.Free();
    preview.size = size;
    if (GlyphPainterPreferences().previewOptions & 0x800) {
        GreyPlanes grey = RenderGreyPlanes(glyphs, index, weights);
        if (grey.width <= 0 || grey.planes[0].empty())
            return;
        const size_t plane = grey.planes[0].size();
        preview.bits.resize(plane * 3);
        // The planes lie one after the other in a single buffer. With 4 bytes a row and 10 rows
        // they start at bytes 0, 40 and 80, so a reader finds plane k at k * rowBytes * height.
        for (size_t k = 0; k < 3; ++k)
            std::copy(grey.planes[k].begin(), grey.planes[k].end(), preview.bits.begin() + std::ptrdiff_t(k * plane));
        preview.planes = 3;
        preview.width = grey.width;
        preview.height = grey.height;
        preview.rowBytes = grey.rowBytes;
        preview.box = grey.bounds;
        return;
    }
    MonoRendering mono = RenderMonoRaster(glyphs, index, weights);
    if (mono.width <= 0 || mono.bits.empty())
        return;
    preview.bits = std::move(mono.bits);
    preview.planes = 1;
    preview.width = mono.width;
    preview.height = mono.height;
    preview.rowBytes = mono.rowBytes;
    preview.box = mono.bounds;
}

void InitGreyRaster() { InitOutlineRasterizers(); }

void DoneGreyRaster() { DoneOutlineRasterizers(); }

HBITMAP RenderSmoothBitmap(const MASTERVIEW& view, const GLYPH& glyph, LRECT& bounds, const GLYPHLIST* glyphs,
                           double slant)
{
    // The caller owns the returned bitmap and uses bounds to place it. An empty box returns null
    // with bounds reset; later failures return null with bounds already filled in, so only the
    // handle tells success.
    bounds = LRECT{};
    MASTERVIEW v = view;
    const SRECT box = glyph.GetViewBounds(v, glyphs, slant, 0);
    if (box.IsEmpty())
        return nullptr;
    // The margin leaves room for soft edges outside the measured box. A box from 0 to 10 becomes
    // -1 to 12, which is 14 pixels.
    bounds = LRECT::FromCoords(box.xMin - 1, box.yMin - 1, box.xMax + 2, box.yMax + 2);
    const int32_t width = bounds.xMax - bounds.xMin + 1, height = bounds.yMax - bounds.yMin + 1;
    // The area has its own limit, 2^26 pixels, because two sides that each pass the first test
    // could still make 2^28.
    if (width > kMaxSide || height > kMaxSide || int64_t{width} * height > (int64_t{1} << 26))
        return nullptr;
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (!bitmap) {
        DeleteDC(screen);
        return nullptr;
    }
    HGDIOBJ previous = SelectObject(screen, bitmap);
    PatBlt(screen, 0, 0, width, height, WHITENESS);
    {
        CDrawCanvas canvas;
        PAINTSTRUCT ps{};
        ps.hdc = screen;
        ps.rcPaint = RECT{0, 0, width, height};
        canvas.SetPaintStruct(ps);
        canvas.BeginOffscreen();
        // The pixel buffer is read after the white fill, so the painter blends over white. It has
        // to be written back before the offscreen is flushed.
        canvas.ReadPixelBuffer();
        MASTERVIEW shifted = view;
        // The caller's scaler is copied and then shifted so that the corner of bounds lands on
        // pixel 0, 0. The view only points to t, which therefore has to live until the drawing is
        // done.
        TRANSFORM t = view.scaler ? *view.scaler : TRANSFORM{};
        t.dx -= bounds.xMin;
        t.dy -= bounds.yMin;
        shifted.scaler = &t;
        GlyphPainter painter(const_cast<GLYPH*>(&glyph));
        painter.DrawAntialiased(shifted, canvas, 0x000000, glyphs, slant, 100);
        if (canvas.m_pixels) {
            canvas.WritePixelBuffer();
            canvas.FreePixelBuffer();
        }
        canvas.FlushOffscreen(1);
    }
    // The bitmap is taken out of the DC before the DC goes, since the caller can't select it
    // elsewhere while it is still held here. The canvas has ended with its block by then, as it
    // draws on the same DC.
    SelectObject(screen, previous);
    DeleteDC(screen);
    return bitmap;
}

HBITMAP RenderThumbnail(const GLYPHLIST& glyphs, int32_t index, int32_t shaded, int32_t size,
                        const MMWEIGHTS* weights)
{
    const GLYPH* glyph = glyphs.At(index);
    // The glyph is fitted between 1 and size - 2 to leave a one-pixel frame, so 3 is the smallest
    // size with an inside. The caller owns the returned section.
    if (!glyph || size < 3 || size > 4096)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = size;
    // A negative height stores the rows from the top down, and 32 bits a pixel need no row
    // padding. The pixel loop below counts on both.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section)
            DeleteObject(section);
        return nullptr;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, section);
    PatBlt(dc, 0, 0, size, size, WHITENESS);
    TRANSFORM t;
    const int32_t master = weights ? -1 : 0;
    t.FitRect(LRECT::FromCoords(1, 1, size - 2, size - 2), BoxWithAdvance(*glyph, 0, &glyphs), true, 0x22, true,
              false, 1.0);
    MASTERVIEW view;
    view.master = master;
    // Weights that name more masters than the glyph has are dropped, and the view then falls back
    // to master 0, because -1 is only used together with weights.
    view.weights = weights && weights->count <= glyph->masters ? weights : nullptr;
    if (!view.weights)
        view.master = 0;
    view.scaler = &t;
    {
        CDrawCanvas canvas;
        canvas.AttachDC(dc);
        GlyphPainter painter(const_cast<GLYPH*>(glyph));
        painter.DrawAntialiased(view, canvas, 0x000000, &glyphs, 0, 100);
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    // The colour mark, shading and the frame, on the section's own pixels
    // (rows from the top, blue first).
    const COLORREF tint = MarkColour(glyph->mark);
    // What each channel loses, in blue, green, red order. The tint 140, 255, 25 gives 230, 0 and
    // 115, so a white pixel turns into the tint itself, while black stays black because the
    // subtraction stops at 0.
    const uint8_t lower[3] = {uint8_t(255 - ((tint >> 16) & 0xFF)), uint8_t(255 - ((tint >> 8) & 0xFF)),
                              uint8_t(255 - (tint & 0xFF))};
    auto* px = static_cast<uint8_t*>(bits);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            uint8_t* p = px + (int64_t{y} * size + x) * 4;
            if (glyph->mark != 0)
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(std::max(0, p[c] - lower[c]));
            // Shading fixes blue at 128 after the tint, so white paper turns yellowish whatever
            // the mark did to blue.
            if (shaded)
                p[0] = 128;
            // The frame comes last and covers both mark and shading. The second test wins where
            // edges meet, so the top-right and bottom-left corners are 160 and only the top-left
            // one is 192.
            int32_t grey = -1;
            if (y == 0 || x == 0)
                grey = 192;
            if (x == size - 1 || y == size - 1)
                grey = 160;
            if (grey >= 0)
                p[0] = p[1] = p[2] = uint8_t(grey);
        }
    return section;
}

MonoRendering RenderCell32(const GLYPH& glyph, const GLYPHLIST* glyphs)
{
    MonoRendering out;
    TRANSFORM t;
    t.FitRect(LRECT::FromCoords(0, 0, 31, 31), BoxWithAdvance(glyph, 0, glyphs), true, 0x22, true, false, 1.0);
    MASTERVIEW view;
    // The view keeps a pointer to t, so the shift made after measuring reaches RenderMono without
    // setting the view again. The box has to be measured before that shift, as the shift is taken
    // from it.
    view.scaler = &t;
    MASTERVIEW v = view;
    const SRECT box = glyph.GetViewBounds(v, glyphs, 0, 0);
    if (box.IsEmpty())
        return out;
    // The cell starts at the device origin: the box's top-left is moved there.
    t.dx -= box.xMin;
    t.dy -= box.yMin;
    RenderMono(view, glyph, out, 32, 32, glyphs, 0);
    return out;
}

bool DrawSystemGlyph(CDrawCanvas& canvas, POINT& pen, uint32_t character, int32_t saturation,
                     const std::string& fontFile, int32_t faceIndex, int32_t emPixels)
{
    const FreeTypeFace loaded(fontFile, faceIndex);
    FT_Face face = loaded.face;
    bool drawn = false;
    // Bitmaps are refused so that an outline arrives, which the tripling below needs. A character
    // that the font lacks loads its glyph 0. If any of these steps fails, the pen stays where it
    // is.
    if (face && FT_Set_Pixel_Sizes(face, 0, FT_UInt(emPixels)) == 0 &&
        FT_Load_Char(face, character, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline& outline = face->glyph->outline;
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        // The box is in 26.6 units and widened to whole pixels: an xMin of -10 gives -1 and an
        // xMax of 130 gives 3, so four columns.
        const int32_t left = int32_t(box.xMin >> 6), right = int32_t((box.xMax + 63) >> 6);
        const int32_t bottom = int32_t(box.yMin >> 6), top = int32_t((box.yMax + 63) >> 6);
        const int32_t boxWidth = right - left, boxHeight = top - bottom;
        RECT clip{};
        GetClipBox(canvas.m_dc, &clip);
        const RECT cell{pen.x + left, pen.y - top, pen.x + right, pen.y - bottom};
        const bool visible = cell.right > clip.left && cell.left < clip.right && cell.bottom > clip.top &&
                             cell.top < clip.bottom;
        if (visible && boxWidth > 0 && boxHeight > 0 && boxWidth < 4096 && boxHeight < 4096) {
            // Moved to the box's origin and tripled in x: three samples a pixel.
            FT_Matrix triple{3 << 16, 0, 0, 1 << 16};
            // The move comes before the tripling, so the offset is in plain pixels; the other way
            // round, x would need three times as much. The matrix is 16.16 fixed point, where 3 <<
            // 16 is 3.0.
            FT_Outline_Translate(&outline, -64 * FT_Pos(left), -64 * FT_Pos(bottom));
            FT_Outline_Transform(&outline, &triple);
            // Six more samples are two spare pixels on the right. Where they hold no ink, the loop
            // skips them as white.
            const int32_t width = 3 * boxWidth + 6;
            std::unique_ptr<CPixMap> coverage(CGraysRasterizer(100).Render(outline, PixRect{0, 0, width, boxHeight}));
            if (coverage && coverage->Data()) {
                for (int32_t y = 0; y < boxHeight; ++y) {
                    const uint8_t* row = coverage->Data() + int64_t{y} * coverage->RowBytes();
                    for (int32_t x = 0; x + 2 < width; x += 3) {
                        const int32_t w[3] = {255 - row[x], 255 - row[x + 1], 255 - row[x + 2]};
                        if (w[0] == 255 && w[1] == 255 && w[2] == 255)
                            continue;
                        const int32_t dx = pen.x + left + x / 3, dy = pen.y - top + y;
                        const int32_t mean = (w[0] + w[1] + w[2]) / 3;
                        if (canvas.m_pixels) {
                            const int32_t bx = dx - canvas.m_originX, by = dy - canvas.m_originY;
                            if (bx < 0 || by < 0 || bx >= canvas.m_width || by >= canvas.m_height)
                                continue;
                            uint8_t* p = canvas.m_pixels + (int64_t{by} * canvas.m_width + bx) * 4;
                            // Red, green and blue whiteness of the three samples.
                            for (int c = 0; c < 3; ++c) {
                                // Saturation moves each channel between the common mean and its
                                // own sample. Whiteness 0, 127, 255 has the mean 127: at 100 the
                                // factors are 0, 0.498 and 1, at 0 all three are 0.498 and the
                                // pixel is plain grey. The factor multiplies the background, so
                                // black text also darkens coloured paper.
                                const double f = (mean + saturation / 100.0 * (w[c] - mean)) / 255.0;
                                uint8_t& channel = p[2 - c];
                                channel = uint8_t(std::clamp(channel * f, 0.0, 255.0));
                            }
                        } else {
                            // Without a pixel buffer the channels can't be treated apart, so the
                            // mean is blended as ordinary grey coverage.
                            canvas.BlendPixel(dx, dy, 255 - mean, 0x000000, 100);
                        }
                    }
                }
                drawn = true;
            }
        }
        // The pen moves on for a glyph that is blank or outside the clip as well, so the text
        // after it keeps its place. The 26.6 advance is cut to whole pixels: 650 gives 10.
        pen.x += int32_t(face->glyph->advance.x >> 6);
    }
    return drawn;
}
