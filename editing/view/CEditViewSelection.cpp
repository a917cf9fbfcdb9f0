/*
 * Keeps a selection as a mask and, once lifted, two layers: a background copy of the image with
 * the selected pixels erased, and a floating layer that holds them. The view shows the image, so
 * changes to the floating layer appear only when Recompose writes the background and then the
 * masked floating pixels into it. Lifting happens on demand, in GetFloating and Offset. The Set
 * calls reshape the mask, normally drop both layers and rebuild the frame; they invalidate the old
 * area before the change and the new one after it.
 */
#include "editing/view/CEditViewSelection.h"

#include <memory>
#include <vector>

#include "core/Errors.h"
#include "core/LStream.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMapSerializer.h"
#include "ui/canvas/CContour.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/PixMapDisplay.h"

namespace {

int32_t s_toolTolerance = 10;

// Largest side a stored layer may claim (the pixmap limits allow no more).
constexpr int32_t kMaxLayerSide = 0x8000;

void WriteRect(LStream& stream, const PixRect& r)
{
    stream.WriteInt32(r.left);
    stream.WriteInt32(r.top);
    stream.WriteInt32(r.right);
    stream.WriteInt32(r.bottom);
}

PixRect ReadRect(LStream& stream)
{
    PixRect r;
    stream.ReadInt32(r.left);
    stream.ReadInt32(r.top);
    stream.ReadInt32(r.right);
    stream.ReadInt32(r.bottom);
    // The sides are computed in 64 bits because corners near both ends of the 32-bit range would
    // overflow the subtraction. The check comes before the rectangle is used to size a pixmap.
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    if (w <= 0 || h <= 0 || w > kMaxLayerSide || h > kMaxLayerSide)
        throw int16_t(kErrHeaderMismatch);
    return r;
}

std::vector<PixPoint> ContourPoints(const CContour& contour)
{
    std::vector<PixPoint> points;
    const int32_t n = contour.m_points.GetCount();
    points.reserve(size_t(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        const CPoint& p = contour.m_points[i];
        points.push_back(PixPoint{p.x, p.y});
    }
    return points;
}

} // namespace

// ---------------------------------------------------------------- tool tolerance

int32_t GetToolTolerance() { return s_toolTolerance; }
// Stored as given; ToolToleranceLevel limits the value when it is used.
void SetToolTolerance(int32_t percent) { s_toolTolerance = percent; }

// Maps 0 to 100 percent onto 0 to 128, rounding down: the initial 10 gives 1280 / 100 = 12, and
// 150 is first cut to 100 and gives 128.
int16_t ToolToleranceLevel()
{
    int32_t percent = s_toolTolerance;
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    return static_cast<int16_t>(percent * 128 / 100);
}

// ---------------------------------------------------------------- construction

CEditViewSelection::CEditViewSelection(CEditableZoomView* view) : m_view(view) { Reset(); }

CEditViewSelection::~CEditViewSelection() { DropLifted(); }

void CEditViewSelection::Reset()
{
    m_frameVisible = 1;
    DropLifted();
    // Called for its side effect: the shared brush then exists before the first frame is drawn.
    PatternBrush();
    m_mask.SetAlphaFlags(true);
}

HBRUSH CEditViewSelection::PatternBrush()
{
    // Made once, on first use, and shared by all selections, so callers must not delete it.
    static HBRUSH brush = [] {
        uint8_t words[16];
        // CreateBitmap expects each row padded to 16 bits, so a row of 8 pixels takes two bytes;
        // both get the same pattern byte.
        for (int i = 0; i < 8; ++i)
            words[2 * i] = words[2 * i + 1] = kSelectionPatternRows[i];
        HBITMAP pattern = ::CreateBitmap(8, 8, 1, 1, words);
        return ::CreatePatternBrush(pattern);
    }();
    return brush;
}

// ---------------------------------------------------------------- small helpers

CPixMap* CEditViewSelection::Image() const { return m_view ? m_view->GetImage() : nullptr; }

int CEditViewSelection::BlitMode() const
{
    return m_view && m_view->GetDrawMode() == 1 ? kTransferAlphaBlend : kTransferCopy;
}

// The caller owns the result. It has the image's depth, or 32 bits without an image, and takes the
// colour table only for depths from 2 to 8.
CPixMap* CEditViewSelection::NewImageLike(const PixRect& bounds) const
{
    const CPixMap* image = Image();
    const int depth = image ? image->Depth() : 32;
    PixColorTable* table = image && depth >= 2 && depth <= 8 ? image->ColorTable() : nullptr;
    return new CPixMap(bounds, depth, table, 0, nullptr, false);
}

void CEditViewSelection::DropLifted()
{
    delete m_background;
    m_background = nullptr;
    delete m_floating;
    m_floating = nullptr;
    m_lifted = 0;
}

void CEditViewSelection::RebuildFrame()
{
    m_frame.FreeBuffers();
    if (HasSelection())
        m_frame.Build(m_mask);
}

// Looks at the mask's storage and bounds, not at its pixels, so a mask with nothing but zeros
// inside non-empty bounds still counts as a selection.
bool CEditViewSelection::HasSelection() const { return m_mask.Data() != nullptr && !m_mask.Bounds().IsEmpty(); }

PixRect CEditViewSelection::GetBounds() const { return HasSelection() ? m_mask.Bounds() : PixRect{}; }

// ---------------------------------------------------------------- lifting

void CEditViewSelection::Clear()
{
    if (m_lifted)
        DropLifted();
    // The image is not touched: floating pixels already composed into it stay where they were last
    // shown.
    m_mask.Clear();
    m_frame.FreeBuffers();
}

// Without a selection only the background is copied and m_floating stays null although m_lifted is
// set, so code that uses the layer has to test the pointer as well.
void CEditViewSelection::Lift()
{
    if (m_lifted)
        return;
    CPixMap* image = Image();
    if (!image)
        return;
    // Both layers are held locally until they are complete, so an exception on the way leaves the
    // selection unlifted and frees what was made.
    std::unique_ptr<CPixMap> background(new CPixMap(*image, true));
    std::unique_ptr<CPixMap> floating;
    if (HasSelection()) {
        background->EraseUnderMask(&m_mask, 0);
        const PixRect b = m_mask.Bounds();
        floating.reset(NewImageLike(b));
        // The whole bounding rectangle is copied, unselected pixels included; the mask is applied
        // later, in Recompose. The source is the image, since the background has already been
        // erased here.
        floating->BlitRect(*image, PixPoint{b.left, b.top}, b, nullptr, kTransferCopy);
    }
    m_background = background.release();
    m_floating = floating.release();
    m_lifted = 1;
}

// The layer stays owned by the selection, and the pointer is good only until the layers are
// dropped or replaced.
CPixMap* CEditViewSelection::GetFloating()
{
    if (!HasSelection())
        return nullptr;
    Lift();
    return m_floating;
}

HBITMAP CEditViewSelection::CreateBitmap()
{
    CPixMap* floating = GetFloating();
    return floating ? CreatePixMapBitmap(*floating) : nullptr;
}

void CEditViewSelection::WriteClipboardRecord(LStream& stream)
{
    CPixMap* floating = GetFloating();
    if (!floating)
        ThrowNilPointer();
    if (const int16_t error = WritePixMapToStream(*floating, stream, &m_mask))
        throw error;
}

// ---------------------------------------------------------------- state record

void CEditViewSelection::WriteState(LStream& stream)
{
    // ReadState reads these fields in the same order, so the two must be changed together. Each
    // layer's rectangle comes before its pixels because the reader needs it to make the pixmap.
    // With no selection the record is a single 0 byte.
    const uint8_t selected = HasSelection() ? 1 : 0;
    stream.WriteUInt8(selected);
    if (!selected)
        return;
    stream.WriteUInt8(m_background ? 1 : 0);
    if (m_background) {
        WriteRect(stream, m_background->Bounds());
        WritePixMapToStream(*m_background, stream, nullptr);
    }
    stream.WriteUInt8(m_floating ? 1 : 0);
    if (m_floating) {
        WriteRect(stream, m_floating->Bounds());
        WritePixMapToStream(*m_floating, stream, nullptr);
    }
    WritePixMapToStream(m_mask, stream, nullptr);
    m_frame.WriteToStream(stream);
}

void CEditViewSelection::ReadState(LStream& stream)
{
    // Must come before Clear, since Invalidate takes the area from the mask and does nothing once
    // that is gone.
    Invalidate();
    Clear();
    uint8_t selected = 0;
    stream.ReadUInt8(selected);
    if (selected) {
        try {
            std::unique_ptr<CPixMap> background, floating;
            uint8_t present = 0;
            stream.ReadUInt8(present);
            if (present) {
                // The stored rectangle gives only place and size; depth and colour table come from
                // the view's present image.
                background.reset(NewImageLike(ReadRect(stream)));
                ReadPixMapFromStream(*background, stream, nullptr);
            }
            stream.ReadUInt8(present);
            if (present) {
                floating.reset(NewImageLike(ReadRect(stream)));
                ReadPixMapFromStream(*floating, stream, nullptr);
            }
            ReadPixMapFromStream(m_mask, stream, nullptr);
            m_mask.SetAlphaFlags(true);
            m_frame.ReadFromStream(stream);
            m_lifted = background || floating ? 1 : 0;
            m_background = background.release();
            m_floating = floating.release();
        } catch (...) {
            // A damaged record leaves no selection rather than half of one.
            Clear();
            throw;
        }
    }
    // Writes the restored layers into the image; if the record held no selection, this does
    // nothing.
    Recompose(nullptr, true);
}

// ---------------------------------------------------------------- painting

void CEditViewSelection::Invalidate(const PixRect* rect)
{
    if (!HasSelection() || !m_view)
        return;
    PixRect r = rect ? *rect : m_mask.Bounds();
    // The frame's right and bottom lines are drawn just outside the mask, so the area to repaint
    // reaches 2 pixels beyond it on each side.
    r.left -= 2;
    r.top -= 2;
    r.right += 2;
    r.bottom += 2;
    m_view->InvalidateImageRect(r);
}

void CEditViewSelection::Recompose(const PixRect* rect, bool invalidate)
{
    CPixMap* image = Image();
    // A background lifted while nothing was selected is never put back: the
    // image may have changed since, and there are no floating pixels to show.
    if (m_lifted && image && HasSelection()) {
        const PixRect maskBounds = m_mask.Bounds();
        const PixRect area = rect ? *rect : maskBounds;
        // The background goes first, to wipe the floating pixels from where they were shown
        // before. When a rectangle is passed after a move, it must cover both the old and the new
        // place, or remains of the old one stay in the image.
        if (m_background) {
            const PixRect back = rect ? *rect : m_background->Bounds();
            image->BlitRect(*m_background, PixPoint{back.left, back.top}, back, nullptr, kTransferCopy);
        }
        if (m_floating) {
            // The floating pixel shown at p is the one at p - (mask corner - floating corner).
            const PixRect& fb = m_floating->Bounds();
            // With the mask's corner at x 50 and the floating corner at 40, the area's left 52
            // reads from 52 - (50 - 40) = 42. When the corners agree, source and target are the
            // same point.
            const PixPoint source{area.left - (maskBounds.left - fb.left), area.top - (maskBounds.top - fb.top)};
            image->BlitRect(*m_floating, source, area, &m_mask, BlitMode());
        }
    }
    if (invalidate)
        Invalidate(rect);
}

void CEditViewSelection::Refresh()
{
    // The mask's bounds may have changed on their own, for instance when a commit trims it. The
    // floating layer is brought to the same bounds before it is composed.
    if (m_lifted && m_floating && HasSelection() && !(m_floating->Bounds() == m_mask.Bounds())) {
        const PixRect b = m_mask.Bounds();
        m_floating->ResizeCanvas(b.left, b.top, b.right, b.bottom, 0, 1);
    }
    RebuildFrame();
    Recompose(nullptr, true);
}

void CEditViewSelection::Offset(int32_t dx, int32_t dy)
{
    // The lift has to come before the mask moves, or it would cut out the pixels at the new place
    // instead of the selected ones.
    Lift();
    const PixRect before = m_mask.Bounds();
    m_mask.Offset(dx, dy);
    if (m_floating)
        m_floating->Offset(dx, dy);
    // The union lets one Recompose restore the background at the old place and show the pixels at
    // the new one. The frame needs no rebuilding, because its edges are stored relative to the
    // mask's corner.
    const PixRect both = UnionPixRect(before, m_mask.Bounds());
    Recompose(&both, true);
}

void CEditViewSelection::EraseFloating()
{
    CPixMap* floating = GetFloating();
    if (!floating)
        ThrowNilPointer();
    const PixRect& b = floating->Bounds();
    // Only the layer's pixels change; the mask stays, so the area remains selected.
    floating->FillRectBackground(b.left, b.top, b.right, b.bottom);
    Recompose(nullptr, true);
}

// ---------------------------------------------------------------- combining

void CEditViewSelection::SetMask(const CPixMap& pixmap, int32_t mode, bool keepFloating)
{
    Invalidate();
    try {
        switch (mode) {
        case kSelectionAdd: m_mask.AddMask(pixmap); break;
        case kSelectionSubtract: m_mask.SubtractMask(pixmap); break;
        case kSelectionIntersect: m_mask.IntersectMask(pixmap); break;
        default: m_mask.Assign(pixmap); break;
        }
        Invalidate();
        // Once the layers are dropped, the next lift cuts afresh from the image with the new mask.
        // With keepFloating the existing layers stay and are merely shown through the new mask.
        if (!keepFloating)
            DropLifted();
        RebuildFrame();
    } catch (...) {
        // The error goes no further: the caller gets an empty selection, not an exception.
        Clear();
    }
}

void CEditViewSelection::SetRect(const PixRect& rect, int32_t mode)
{
    PixRect area = rect;
    CPixMap* image = Image();
    // Only a replacing rectangle is clipped: on an image 100 wide, 90 to 120 becomes 90 to 100.
    // One wholly outside the image returns here and leaves the old selection in place.
    if (mode == kSelectionReplace) {
        if (!image || !IntersectPixRect(rect, image->Bounds(), area))
            return;
    }
    Invalidate();
    try {
        switch (mode) {
        case kSelectionAdd: m_mask.AddInkRect(area); break;
        case kSelectionSubtract: m_mask.EraseRect(area); break;
        case kSelectionImageMask:
            // This mode derives the mask from the image and ignores the rectangle.
            if (image)
                m_mask.SetMaskFrom(*image);
            break;
        case kSelectionIntersect: m_mask.CropTo(area); break;
        default: m_mask.SetMaskRect(area); break;
        }
        Invalidate();
        DropLifted();
        RebuildFrame();
    } catch (...) {
        Clear();
    }
}

void CEditViewSelection::SetPolygon(CContour& contour, int32_t mode)
{
    const CRect bounds = contour.GetBounds();
    PixRect area{bounds.left, bounds.top, bounds.right, bounds.bottom};
    CPixMap* image = Image();
    if (mode == kSelectionReplace) {
        // The clipping applies to the area alone; the points are passed on unclipped.
        if (!image || !IntersectPixRect(area, image->Bounds(), area))
            return;
    }
    const std::vector<PixPoint> points = ContourPoints(contour);
    const int n = static_cast<int>(points.size());
    Invalidate();
    try {
        switch (mode) {
        case kSelectionAdd: m_mask.AddMaskPolygon(area, points.data(), n); break;
        case kSelectionSubtract: m_mask.ErasePolygon(points.data(), n); break;
        case kSelectionIntersect: {
            // The polygon is first drawn into a mask of its own, because intersecting works
            // between two masks.
            CPixMap polygon;
            polygon.SetAlphaFlags(true);
            polygon.SetMaskPolygon(area, points.data(), n);
            m_mask.IntersectMask(polygon);
            break;
        }
        default: m_mask.SetMaskPolygon(area, points.data(), n); break;
        }
        Invalidate();
        DropLifted();
        RebuildFrame();
    } catch (...) {
        Clear();
    }
}

// ---------------------------------------------------------------- placing

void CEditViewSelection::PlaceFloating(const CPixMap& pixmap, PixPoint point, const CPixMap* mask,
                                       bool keepBackground, bool trim, bool fullHeight)
{
    CPixMap* image = Image();
    if (!image)
        return;
    Invalidate();
    // Keeping the background means the previous floating pixels vanish from the image when the new
    // ones arrive. Otherwise the image as now shown, old floating pixels included, becomes the new
    // background. The old floating layer is deleted before the given pixmap is read, so that
    // pixmap must not be this very layer.
    if (keepBackground && m_lifted) {
        delete m_floating;
        m_floating = nullptr;
    } else {
        DropLifted();
    }
    // Nothing is erased from this copy, unlike in Lift: placed pixels lie over the image, and what
    // is below them reappears when they move.
    if (!m_background)
        m_background = new CPixMap(*image, true);

    PixRect source = pixmap.Bounds();
    if (trim) {
        // A pixmap without content still gives a layer of one pixel, so the selection is not
        // empty.
        if (!pixmap.GetContentBounds(source, 1))
            source = PixRect{0, 0, 1, 1};
        if (fullHeight) {
            source.top = pixmap.Bounds().top;
            source.bottom = pixmap.Bounds().bottom;
        }
    }
    m_floating = NewImageLike(source);
    m_floating->BlitRect(pixmap, PixPoint{source.left, source.top}, source, nullptr, kTransferCopy);
    // Brings the corner of the part used, not of the whole pixmap, to the point: with source.left
    // 3 and point.x 50 the shift is 47.
    m_floating->Offset(point.x - source.left, point.y - source.top);

    if (mask) {
        m_mask.Assign(*mask);
        // The mask's corner goes to the same point. If its size differs from the layer's, the
        // Refresh at the end resizes the layer to match.
        m_mask.Offset(point.x - mask->Bounds().left, point.y - mask->Bounds().top);
    } else {
        if (!HasSelection())
            m_mask.Clear();
        m_mask.SetAlphaFlags(true);
        m_mask.SetMaskRect(m_floating->Bounds());
    }
    m_mask.SetAlphaFlags(true);
    m_lifted = 1;
    m_frame.FreeBuffers();
    Refresh();
}

void CEditViewSelection::PlaceBitmap(HBITMAP bitmap, PixPoint point)
{
    std::unique_ptr<CPixMap> pixmap(NewPixMapFromBitmap(bitmap, true, true));
    // A bitmap that gives no pixmap leaves the current selection as it was.
    if (pixmap)
        PlaceFloating(*pixmap, point, nullptr, false, false, false);
}

// ---------------------------------------------------------------- hit test and frame

int CEditViewSelection::HitTest(PixPoint point) const
{
    if (!HasSelection())
        return 0;
    // Accepts a point up to one pixel away, diagonals included: if only (10, 10) is selected, (9,
    // 9) hits and (8, 10) misses. The bounds test has to precede GetPixel, as neighbours can lie
    // outside the mask.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t x = point.x + dx, y = point.y + dy;
            if (m_mask.ContainsPoint(x, y) && m_mask.GetPixel(x, y) != 0)
                return kSelectionHit;
        }
    return 0;
}

void CEditViewSelection::DrawFrame(CDrawCanvas& canvas, int32_t phase)
{
    if (!HasSelection() || !m_frameVisible || !m_view || !canvas.m_dc)
        return;
    HDC dc = canvas.m_dc;
    // Brings any phase into 0 to 7, negative ones too: -3 % 8 is -3 in C++, which becomes 5.
    // Raising the phase step by step makes the pattern run along the frame.
    const int origin = ((phase % 8) + 8) % 8;
    POINT oldOrigin{};
    ::SetBrushOrgEx(dc, origin, origin, &oldOrigin);
    // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
    // background colour, so these two calls make the frame black and white.
    const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    // Selected after the brush origin is set, because GDI applies a new origin to the next brush
    // selected.
    HGDIOBJ oldBrush = ::SelectObject(dc, PatternBrush());
    // Builds the edges here if the buffers were freed or never filled.
    if (m_frame.Vertical().empty() && m_frame.Horizontal().empty())
        m_frame.Build(m_mask);

    const PixRect& b = m_mask.Bounds();
    auto toView = [&](int32_t x, int32_t y) { return m_view->ImageToViewPoint(PixPoint{b.left + x, b.top + y}); };
    // A horizontal edge runs between rows fixed - 1 and fixed, a vertical one
    // between columns fixed - 1 and fixed.
    for (const MaskFrameEdge& e : m_frame.Horizontal()) {
        // Only the end points are scaled with the view; the line stays one device unit thick at
        // any zoom.
        const PixPoint a = toView(e.start, e.fixed), z = toView(e.end, e.fixed);
        ::PatBlt(dc, a.x, a.y, z.x - a.x, 1, PATCOPY);
    }
    for (const MaskFrameEdge& e : m_frame.Vertical()) {
        const PixPoint a = toView(e.fixed, e.start), z = toView(e.fixed, e.end);
        ::PatBlt(dc, a.x, a.y, 1, z.y - a.y, PATCOPY);
    }
    ::SelectObject(dc, oldBrush);
    ::SetBkColor(dc, oldBack);
    ::SetTextColor(dc, oldText);
    ::SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}
