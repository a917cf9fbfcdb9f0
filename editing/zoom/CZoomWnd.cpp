/*
 * Shows an image at the scale m_num / m_den in a window that can be dragged to scroll. Painting
 * goes tile by tile: DrawTile fills a source bitmap in image pixels, RenderTile enlarges or
 * averages it into a destination bitmap, and that is copied to the window. The scroll position is
 * in scaled pixels and is negative along an axis where the image is centred. The tile sizes depend
 * on both the client size and the scale, so a change of either calls AllocateTiles.
 */
#include "editing/zoom/CZoomWnd.h"

#include <algorithm>

#include "platform/CDC.h"
#include "ui/canvas/CDrawResources.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr int kFrameBrush = 7;

// Plain division truncates toward zero, which would shift negative positions: -7 / 2 is -3 there
// but -4 here.
int32_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int32_t>(q);
}

int32_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

HBITMAP MakeSection(int32_t width, int32_t height, uint32_t** bits)
{
    const BITMAPINFO info = TopDownInfo32(width, height);
    void* raw = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    // The caller gets a bitmap and its pixels together or neither; the pixels live only as long as
    // the bitmap.
    if (section && !raw) {
        DeleteObject(section);
        section = nullptr;
    }
    *bits = section ? static_cast<uint32_t*>(raw) : nullptr;
    return section;
}

} // namespace

BEGIN_MESSAGE_MAP(CZoomWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CZoomWnd::CZoomWnd()
{
    m_handCursor = ::LoadCursor(nullptr, IDC_HAND);
    m_arrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
}

CZoomWnd::~CZoomWnd() { DeleteTiles(); }

void CZoomWnd::DeleteTiles()
{
    if (m_sourceTile)
        DeleteObject(m_sourceTile);
    if (m_destTile)
        DeleteObject(m_destTile);
    // Clearing the handles lets this run again without deleting twice, and a null m_sourceTile
    // tells OnPaint that there is nothing to draw with.
    m_sourceTile = m_destTile = nullptr;
    m_sourceBits = m_destBits = nullptr;
}

void CZoomWnd::SetScale(int num, int den)
{
    m_num = std::max(num, 1);
    m_den = std::max(den, 1);
    m_scaleSet = 1;
    AllocateTiles();
    // Without a request the old position is dropped: each axis starts at 0, or centred when the
    // image is smaller.
    const CPoint s = ClampScroll(nullptr);
    m_scrollX = s.x;
    m_scrollY = s.y;
}

void CZoomWnd::SetZoomRatio(int num, int den)
{
    num = std::max(num, 1);
    den = std::max(den, 1);
    CRect client(0, 0, 0, 0);
    if (IsWindow())
        client = GetClientRect();
    // The image point at the client centre is kept. With scroll 100, a client 200 wide and a
    // change from 1/1 to 2/1, that point is 200 and the new scroll is 2 * 200 - 100 = 300. It has
    // to be worked out before the ratio is replaced.
    const int32_t cx = client.Width() / 2, cy = client.Height() / 2;
    const int64_t px = (int64_t(m_scrollX) + cx) * m_den / m_num;
    const int64_t py = (int64_t(m_scrollY) + cy) * m_den / m_num;
    m_num = num;
    m_den = den;
    // The new ratio is already stored because ScrollTo limits the position by the scaled image
    // size; the repaint is left to Invalidate below.
    ScrollTo(static_cast<int32_t>(num * px / den - cx), static_cast<int32_t>(num * py / den - cy), FALSE);
    if (IsWindow()) {
        AllocateTiles();
        Invalidate(TRUE);
    }
}

CRect CZoomWnd::ScaledImageBounds()
{
    CRect b(0, 0, 0, 0);
    GetImageBounds(b);
    return CRect(static_cast<int32_t>(int64_t(b.left) * m_num / m_den),
                 static_cast<int32_t>(int64_t(b.top) * m_num / m_den),
                 static_cast<int32_t>(int64_t(b.right) * m_num / m_den),
                 static_cast<int32_t>(int64_t(b.bottom) * m_num / m_den));
}

CPoint CZoomWnd::ClampScroll(const CPoint* request)
{
    const CRect image = ScaledImageBounds();
    CRect client(0, 0, 0, 0);
    if (IsWindow())
        client = GetClientRect();
    // The frame takes one pixel on each side, hence the 2. An image 500 wide in a client of 302
    // scrolls from 0 to 200; one 100 wide gives -200 and is centred at scroll -100.
    const int32_t span[2] = {image.Width() - client.Width() + 2, image.Height() - client.Height() + 2};
    int32_t out[2];
    for (int axis = 0; axis < 2; ++axis) {
        const int32_t centre = span[axis] < 0 ? span[axis] / 2 : 0;
        if (request && span[axis] > 0) {
            const int32_t want = axis == 0 ? request->x : request->y;
            out[axis] = std::clamp(want, 0, span[axis]);
        } else {
            out[axis] = centre;
        }
    }
    return CPoint(out[0], out[1]);
}

void CZoomWnd::ScrollTo(int x, int y, BOOL redraw)
{
    // Without a window there is no client size to limit against, so the position is stored as
    // given.
    if (!IsWindow()) {
        m_scrollX = x;
        m_scrollY = y;
        return;
    }
    CRect inner = GetClientRect();
    inner.DeflateRect(1, 1);
    const CPoint want(x, y);
    const CPoint p = ClampScroll(&want);
    if (p.x == m_scrollX && p.y == m_scrollY)
        return;
    const int32_t dx = p.x - m_scrollX, dy = p.y - m_scrollY;
    m_scrollX = p.x;
    m_scrollY = p.y;
    if (!redraw)
        return;
    // A larger scroll position moves the picture left or up. Clipping to the inner rectangle keeps
    // the frame in place.
    ScrollWindow(-dx, -dy, &inner, &inner);
    // The uncovered bands: a vertical one, then the horizontal one beside it.
    CRect vertical(0, 0, 0, 0);
    if (dx > 0)
        vertical = CRect(std::max(inner.right - dx, inner.left), inner.top, inner.right, inner.bottom);
    else if (dx < 0)
        vertical = CRect(inner.left, inner.top, std::min(inner.left - dx, inner.right), inner.bottom);
    if (!vertical.IsRectEmpty())
        InvalidateRect(&vertical, FALSE);
    // This band leaves out the columns of the vertical one, so the corner is not invalidated
    // twice. Its height is 0 until dy sets it, which makes it empty for a purely sideways scroll.
    CRect horizontal(inner.left, 0, inner.right, 0);
    if (dx > 0)
        horizontal.right = vertical.left;
    else if (dx < 0)
        horizontal.left = vertical.right;
    if (dy > 0) {
        horizontal.top = std::max(inner.bottom - dy, inner.top);
        horizontal.bottom = inner.bottom;
    } else if (dy < 0) {
        horizontal.top = inner.top;
        horizontal.bottom = std::min(inner.top - dy, inner.bottom);
    }
    if (!horizontal.IsRectEmpty())
        InvalidateRect(&horizontal, FALSE);
    UpdateWindow();
}

CRect CZoomWnd::ViewToImage(const CRect& view) const
{
    // Rounding goes outwards so that partly visible pixels are included: at 3/1, view columns 4 to
    // 8 give image columns 1 to 3, the right edge being exclusive.
    return CRect(FloorDiv(int64_t(view.left) * m_den, m_num), FloorDiv(int64_t(view.top) * m_den, m_num),
                 CeilDiv(int64_t(view.right) * m_den, m_num), CeilDiv(int64_t(view.bottom) * m_den, m_num));
}

void CZoomWnd::GetImageRect(CRect& rect)
{
    if (!m_scaleSet) {
        rect.SetRectEmpty();
        return;
    }
    CRect client(0, 0, 0, 0);
    if (IsWindow())
        client = GetClientRect();
    // The result is not cut to the image bounds, so it can start below 0 when the image is
    // centred.
    client.OffsetRect(m_scrollX, m_scrollY);
    rect = ViewToImage(client);
}

void CZoomWnd::AllocateTiles()
{
    DeleteTiles();
    if (!IsWindow())
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int64_t num = m_den > 1 ? 1 : m_num;
    int64_t bx = 1, by = 1;
    // Splits the client into bx by by parts until both bitmaps fit the byte limit, cutting the
    // longer side each time. It ends at the latest with a tile of one pixel.
    for (;;) {
        const int64_t dw = (client.Width() + bx - 1) / bx;
        const int64_t dh = (client.Height() + by - 1) / by;
        // The most source pixels that dw view pixels can touch, wherever they start: at 3/1, five
        // view pixels can cover the end of one block, a whole block and the start of a third, and
        // (5 + 1) / 3 + 1 = 3. At 1/4 it is simply dw * 4.
        const int64_t sw = ((dw + num - 2) / num + 1) * m_den;
        const int64_t sh = ((dh + num - 2) / num + 1) * m_den;
        const bool fits = 4 * sw * sh <= kZoomWndTileBytes && 4 * dw * dh <= kZoomWndTileBytes;
        if (fits || (dw <= 1 && dh <= 1)) {
            m_destTileSize[0] = static_cast<int32_t>(dw);
            m_destTileSize[1] = static_cast<int32_t>(dh);
            m_sourceTileSize[0] = static_cast<int32_t>(sw);
            m_sourceTileSize[1] = static_cast<int32_t>(sh);
            break;
        }
        if (dw > dh)
            ++bx;
        else
            ++by;
    }
    if (int64_t(m_sourceTileSize[0]) * m_sourceTileSize[1] * 4 > kZoomWndTileBytes * 4)
        return; // a reduction too deep for any tile
    m_destTile = MakeSection(m_destTileSize[0], m_destTileSize[1], &m_destBits);
    m_sourceTile = MakeSection(m_sourceTileSize[0], m_sourceTileSize[1], &m_sourceBits);
    // Painting needs both bitmaps, so one alone is not kept.
    if (!m_destTile || !m_sourceTile)
        DeleteTiles();
}

// Claiming the background as erased avoids a flash before OnPaint, whose tiles start out white.
BOOL CZoomWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CZoomWnd::OnSize(UINT, int, int)
{
    // A new client size changes the tile split as well as the scroll limits, and an image that now
    // fits is centred again.
    AllocateTiles();
    const CPoint current(m_scrollX, m_scrollY);
    const CPoint p = ClampScroll(&current);
    ScrollTo(p.x, p.y, TRUE);
}

void CZoomWnd::OnLButtonDown(UINT, CPoint point)
{
    // With the capture, moves and the release still arrive when the pointer leaves the window.
    SetCapture();
    m_dragPointX = point.x;
    m_dragPointY = point.y;
    m_dragging = 1;
}

void CZoomWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging) {
        // The picture ends where the button is let go.
        OnMouseMove(flags | MK_LBUTTON, point);
        ::ReleaseCapture();
        // Cleared only after the last move, since OnMouseMove ignores calls when no drag is on.
        m_dragging = 0;
    }
}

void CZoomWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_dragging || (point.x == m_dragPointX && point.y == m_dragPointY))
        return;
    // The picture follows the pointer: moving from x = 50 to x = 40 adds 10 to the scroll
    // position.
    ScrollTo(m_dragPointX + m_scrollX - point.x, m_dragPointY + m_scrollY - point.y, TRUE);
    m_dragPointX = point.x;
    m_dragPointY = point.y;
}

BOOL CZoomWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    CRect inner = GetClientRect();
    inner.DeflateRect(1, 1);
    const CRect image = ScaledImageBounds();
    // This matches the condition under which ClampScroll accepts a requested position on an axis.
    const bool draggable = image.Width() > inner.Width() || image.Height() > inner.Height();
    ::SetCursor(draggable ? m_handCursor : m_arrowCursor);
    return TRUE;
}

void CZoomWnd::OnPaint()
{
    // Constructed before any early return, because it validates the update region; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_sourceTile)
        return;
    const CRect client = GetClientRect();
    CRect clip;
    dc.GetClipBox(&clip);
    if (clip.IsRectEmpty())
        return;
    HBRUSH frame = DrawResources() ? DrawResources()->GetBrush(kFrameBrush) : nullptr;
    if (!frame)
        frame = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ::FrameRect(dc.GetSafeHdc(), &client, frame);
    CRect inner = client;
    inner.DeflateRect(1, 1);
    CRect area;
    if (!area.IntersectRect(inner, clip))
        return;
    // Keeps the tiles and the overlay off the frame and inside the part that needs painting.
    dc.IntersectClipRect(&area);
    const int32_t tw = m_destTileSize[0], th = m_destTileSize[1];
    const int32_t cols = CeilDiv(inner.right, tw), rows = CeilDiv(inner.bottom, th);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            const CRect tile(c * tw, r * th, (c + 1) * tw, (r + 1) * th);
            CRect part;
            if (!part.IntersectRect(tile, area))
                continue;
            // The tile grid starts at the client corner, but a part may begin anywhere within a
            // tile, so RenderTile works from the part's own scaled position.
            CRect view = part;
            view.OffsetRect(m_scrollX, m_scrollY);
            RenderTile(&dc, view, part.TopLeft());
        }
    }
    DrawOverlay(&dc, inner, m_num, m_den, m_scrollX, m_scrollY);
}

void CZoomWnd::RenderTile(CDC* dc, const CRect& viewRect, CPoint destPoint)
{
    const int32_t sw = m_sourceTileSize[0], sh = m_sourceTileSize[1];
    // Whatever DrawTile leaves untouched, such as the space around a small image, shows as white.
    std::fill_n(m_sourceBits, size_t(sw) * size_t(sh), kWhite);
    const CRect imageRect = ViewToImage(viewRect);
    {
        CDC memory;
        memory.CreateCompatibleDC(dc);
        HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_sourceTile));
        // Moves the origin so that DrawTile can use image coordinates while the corner of
        // imageRect lands on the first pixel of the bitmap.
        memory.SetViewportOrg(-imageRect.left, -imageRect.top);
        DrawTile(&memory, imageRect);
        memory.SelectObject(old);
    }
    const int32_t w = std::min(viewRect.Width(), m_destTileSize[0]);
    const int32_t h = std::min(viewRect.Height(), m_destTileSize[1]);
    const int32_t dstride = m_destTileSize[0];
    if (m_den <= 1) {
        const int32_t num = m_num;
        // How far the part starts inside an enlarged pixel, kept at 0 or more for negative
        // positions. At 3/1 with left = 4 it is 1, so two columns show the first source pixel
        // before the next begins.
        const int32_t px = ((viewRect.left % num) + num) % num;
        const int32_t py = ((viewRect.top % num) + num) % num;
        for (int32_t i = 0; i < h; ++i) {
            const int32_t sy = (i + py) / num;
            uint32_t* out = m_destBits + size_t(i) * dstride;
            for (int32_t j = 0; j < w; ++j) {
                const int32_t sx = (j + px) / num;
                out[j] = (sx < sw && sy < sh) ? m_sourceBits[size_t(sy) * sw + sx] : kWhite;
            }
        }
    } else {
        const int32_t den = m_den;
        // Each view pixel is the truncated mean of den x den source pixels: at 1/2, channel values
        // 255, 255, 0 and 0 give 510 / 4 = 127.
        const uint32_t area = uint32_t(den) * uint32_t(den);
        for (int32_t k = 0; k < h; ++k) {
            uint32_t* out = m_destBits + size_t(k) * dstride;
            for (int32_t u = 0; u < w; ++u) {
                uint32_t b = 0, g = 0, rr = 0;
                for (int32_t y = k * den; y < (k + 1) * den; ++y) {
                    for (int32_t x = u * den; x < (u + 1) * den; ++x) {
                        const uint32_t p = (x < sw && y < sh) ? m_sourceBits[size_t(y) * sw + x] : kWhite;
                        b += p & 0xFF;
                        g += (p >> 8) & 0xFF;
                        rr += (p >> 16) & 0xFF;
                    }
                }
                out[u] = ((rr / area) << 16) | ((g / area) << 8) | (b / area);
            }
        }
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_destTile));
    dc->BitBlt(destPoint.x, destPoint.y, w, h, &memory, 0, 0, SRCCOPY);
    // The bitmap is taken out of the DC so that the next tile can select it again.
    memory.SelectObject(old);
}
