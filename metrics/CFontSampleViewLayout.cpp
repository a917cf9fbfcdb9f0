// Layout of the sample view: items placed on lines with kerning and
// wrapping, the caret rectangle, scrolling and the scroll bars.
#include <algorithm>
#include <climits>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "metrics/CFontSampleView.h"
#include "pixmap/CPixMap.h"
#include "ui/canvas/CDrawCanvas.h"

namespace
{
// Edges are exclusive: a rectangle ending at 10 does not meet one starting at 10.
bool Meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
} // namespace



int32_t CFontSampleView::CaretBaseline() const
{
    return m_margin + m_ascentOffset + std::max(m_caretLine, 0) * m_lineHeight;
}

void CFontSampleView::SetCaret(int32_t caret)
{
    // -1 means no caret, and the item count itself is allowed: it is the place after the last
    // item.
    m_caret = std::clamp(caret, int32_t(-1), int32_t(m_items.size()));
}

// Places every item and, given a canvas and a region, draws the glyphs whose ink meets that
// region. With a null canvas it only measures. Each pass rewrites the items' cells, ink and
// positions as well as the line metrics and caret line, which the caret, scrolling and hot line
// code read afterwards, so it has to run again after a change of items, zoom or scroll.
void CFontSampleView::Layout(CDrawCanvas* canvas, SIZE* size, const RECT* region)
{
    if (size)
        *size = SIZE{0, 0};
    if (!IsWindow())
        return;
    // Cleared before the font is checked, so that without a font CaretBaseline gives 0 rather than
    // a stale position.
    m_lineHeight = m_ascentOffset = m_margin = 0;
    CBmpFont* font = Font();
    if (!font)
        return;
    const CFontDimensions& d = font->GetDimensions();
    const int32_t leading = d.LEADING;
    // Half the leading goes above the text and half below, with an odd pixel added at the bottom.
    // Ascent 12, descent 4 and leading 3 give an offset of 13 and a height of 13 + 1 + 4 + 1 = 19.
    m_ascentOffset = d.FONT_ASCENT + leading / 2;
    m_lineHeight = m_ascentOffset + leading / 2 + d.FONT_DESCENT + leading % 2;
    m_margin = ToFont(20);
    const int factor = ZoomFactor();
    const CRect client = GetClientRect();
    int32_t pen = m_margin, baseline = m_margin + m_ascentOffset, line = 0, previous = -1, maxX = 0, lastLine = 0;
    const int32_t count = int32_t(m_items.size());
    // One-based number of the caret's item, compared with i + 1 below. Of 5 items, caret 0 gives
    // 1, and caret 5, after the end, gives 5, the last item; -1 matches no item.
    const int32_t current = m_caret < 0 ? -1 : std::max<int32_t>(std::min(m_caret + 1, count), 1);
    m_layingOut = true;
    for (int32_t i = 0; i < count; ++i)
    {
        SSampleItem& item = m_items[size_t(i)];
        item.kerning = item.advance = item.hasPrevious = 0;
        const bool isCurrent = i + 1 == current;
        CGlyph* g = item.glyph >= 0 ? font->GetGlyph(item.glyph) : nullptr;
        // An item without a glyph ends the line. It gets a cell 9 view pixels wide so that the
        // caret has a place there, and clearing previous keeps kerning from reaching across the
        // break.
        if (!g)
        {
            lastLine = std::max(lastLine, line);
            if (isCurrent)
                m_caretLine = line;
            item.cell.left = ToView(pen) - m_scrollX;
            item.cell.top = ToView(baseline - m_ascentOffset) - m_scrollY;
            item.cell.right = item.cell.left + 9;
            item.cell.bottom = ToView(baseline - m_ascentOffset + m_lineHeight) - m_scrollY;
            item.ink = item.cell;
            item.x = pen;
            item.baseline = baseline;
            item.line = line;
            maxX = std::max(maxX, pen);
            pen = m_margin;
            baseline += m_lineHeight;
            ++line;
            previous = -1;
            continue;
        }
        SGlyphRect bounds = g->GetBoundsRect();
        int32_t w = g->GetAdvance();
        // The dragged item is drawn from the snapshot.
        const bool dragged = isCurrent && m_snap.active && m_snap.currentGlyph == item.glyph;
        int32_t moveX = 0, moveY = 0;
        if (dragged)
        {
            w = m_snap.advance;
            // Shift from the glyph's stored offset to the snapshot's. The y offset counts upward
            // but the layout downward, hence the minus: snapshot 5 against stored 3 gives moveY
            // -2, two pixels higher.
            moveX = m_snap.offsetX - g->GetXOffset();
            moveY = -(m_snap.offsetY - g->GetYOffset());
            bounds.left += moveX;
            bounds.right += moveX;
            bounds.top += moveY;
            bounds.bottom += moveY;
        }
        // The pen > m_margin test lets a glyph wider than the window stay on a line of its own
        // instead of leaving an empty line before it. Unlike a break, a wrap keeps previous, so
        // the pair's kerning still counts.
        if (m_wrapping && FontToView(pen + w, 0) + m_margin >= client.Width() && pen > m_margin)
        {
            maxX = std::max(maxX, pen);
            pen = m_margin;
            baseline += m_lineHeight;
            ++line;
        }
        item.hasPrevious = previous >= 0;
        const int32_t k = previous < 0 ? 0 : dragged ? m_snap.kerning : font->GetKerning(previous, item.glyph);
        if (isCurrent)
        {
            // With the caret at the end of a wrapped line, its item already stands on the next
            // line, but the caret belongs to the line before. The previous item must be a glyph,
            // which tells a wrap from a break. IsCaretAtLineEnd makes the same test.
            const bool atEnd = m_mode == kSampleModeText && m_caretAtLineEnd && i > 0 &&
                               m_items[size_t(i - 1)].glyph >= 0 && m_items[size_t(i - 1)].line < line;
            m_caretLine = atEnd ? m_items[size_t(i - 1)].line : line;
        }
        item.kerning = k;
        item.advance = w;
        // Metrics mode records the kerning but leaves the pen alone, so cells there show plain
        // advances.
        if (m_mode != kSampleModeMetrics)
            pen += k;
        item.cell.left = ToView(pen) - m_scrollX;
        item.cell.top = ToView(baseline - m_ascentOffset) - m_scrollY;
        item.cell.right = ToView(pen + w) - m_scrollX + 1;
        item.cell.bottom = ToView(baseline - m_ascentOffset + m_lineHeight) - m_scrollY;
        // A negative factor means a reduced view. The ink is then widened on each side, by 2 font
        // pixels at factor -4, so that rounding does not shrink it away and make the region test
        // miss the glyph.
        const int32_t grow = factor < 0 ? (1 - factor) / 2 : 0;
        const int32_t left = bounds.left - grow, top = bounds.top - grow;
        item.ink.left = ToView(pen + left) - m_scrollX;
        item.ink.top = ToView(baseline + top) - m_scrollY;
        item.ink.right = ToView(pen + bounds.right + grow) - m_scrollX;
        item.ink.bottom = ToView(baseline + bounds.bottom + grow) - m_scrollY;
        item.x = pen;
        item.baseline = baseline;
        item.line = line;
        lastLine = std::max(lastLine, line);
        if (canvas && region && Meets(item.ink, *region))
            DrawGlyph(*canvas, item.glyph, item.ink, pen + moveX, baseline + moveY);
        pen += w;
        maxX = std::max(maxX, pen);
        previous = item.glyph;
    }
    m_layingOut = false;
    // The loop sets the caret line only when it meets the caret's item; otherwise the value is
    // from an earlier pass and may lie beyond the last line.
    m_caretLine = std::min(m_caretLine, lastLine);
    if (size && maxX > 0)
        *size = SIZE{ToView(maxX), ToView(baseline + d.FONT_DESCENT + leading)};
}

void CFontSampleView::DrawGlyph(CDrawCanvas& canvas, int32_t glyph, const RECT&, int32_t penX, int32_t baseline)
{
    CBmpFont* font = Font();
    CGlyph* g = font ? font->GetGlyph(glyph) : nullptr;
    if (!g || !g->HasBitmap())
        return;
    CPixMap pixmap;
    g->GetPixMap(pixmap, false);
    font->SetupPixMap(pixmap);
    const PixRect& b = pixmap.Bounds();
    const int factor = ZoomFactor();
    const uint32_t white = pixmap.WhiteValue();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
        {
            const uint32_t value = pixmap.GetPixel(x, y);
            // White pixels are left out, so a glyph kerned over its neighbour does not erase it.
            if (value == white)
                continue;
            RGBAColor c{};
            pixmap.ColorOfValue(c, value);
            RECT r;
            r.left = ToView(penX + x) - m_scrollX;
            r.top = ToView(baseline + y) - m_scrollY;
            // Enlarged, each font pixel becomes a block of factor by factor. Reduced, it is one
            // view pixel, and where several fall on the same spot the last one drawn stays.
            r.right = factor > 0 ? r.left + factor : r.left + 1;
            r.bottom = factor > 0 ? r.top + factor : r.top + 1;
            canvas.FillSolidRect(r, RGB(c.Red(), c.Green(), c.Blue()));
        }
}

// The order matters: Layout writes the cells the caret rectangle comes from, and the content size
// limits how far EnsureCaretVisible may scroll. The scroll bars come last because they show the
// resulting position.
void CFontSampleView::Relayout(bool)
{
    SIZE size{0, 0};
    Layout(nullptr, &size, nullptr);
    m_contentW = size.cx;
    m_contentH = size.cy;
    EnsureCaretVisible();
    RepaintAll();
    UpdateScrollBars();
}

void CFontSampleView::RepaintAll()
{
    if (IsWindow())
        Invalidate(FALSE);
    if (m_pHeader && m_pHeader->IsWindow())
        m_pHeader->Invalidate(FALSE);
}

bool CFontSampleView::GetCaretRect(RECT& rect)
{
    POINT point;
    int32_t value = 0;
    return GetCaretRect(rect, point, value);
}

bool CFontSampleView::GetCaretRect(RECT& rect, POINT& point, int32_t& value)
{
    const int32_t current = CurrentItem();
    if (current < 0 || !Font())
        return false;
    const int32_t count = int32_t(m_items.size());
    const SSampleItem& item = m_items[size_t(current)];
    rect = item.cell;
    rect.left += ToView(m_leftDelta);
    rect.right += ToView(m_rightDelta);
    point = POINT{FontToView(item.x, 0), FontToView(item.baseline, 1)};
    value = 0;
    if (m_mode == kSampleModeMetrics)
    {
        rect.right -= 1;
        // The width as it would be after the pending deltas: advance 10, right delta 2 and left
        // delta -1 give 13.
        value = item.advance + m_rightDelta - m_leftDelta;
    }
    else if (m_mode == kSampleModeKerning)
    {
        // Layout moved the pen by the kerning before it set the cell; taking that off again brings
        // the left edge back to where the previous advance ended.
        rect.left -= ToView(item.kerning);
        value = item.kerning;
    }
    else if (m_caret >= count)
        rect.left = rect.right - 1;
    else if (IsCaretAtLineEnd())
    {
        // After the last item of the wrapped line, on that line's rows.
        rect = m_items[size_t(m_caret - 1)].cell;
        rect.left = rect.right - 1;
    }
    else
        rect.right = rect.left + 1;
    return true;
}

bool CFontSampleView::IsCaretAtLineEnd() const
{
    const int32_t count = int32_t(m_items.size());
    // These bounds make both m_caret - 1 and m_caret valid indexes below.
    if (m_mode != kSampleModeText || !m_caretAtLineEnd || m_caret <= 0 || m_caret >= count)
        return false;
    const SSampleItem& before = m_items[size_t(m_caret - 1)];
    return before.glyph >= 0 && before.line < m_items[size_t(m_caret)].line;
}

void CFontSampleView::EnsureCaretVisible()
{
    RECT caret;
    if (!IsWindow() || !GetCaretRect(caret))
        return;
    CRect r(caret);
    // The margin keeps some space around the caret. If the enlarged rectangle is bigger than the
    // window, the left edge wins horizontally and the bottom edge vertically.
    r.InflateRect(m_margin, m_margin);
    const CRect client = GetClientRect();
    int32_t dx = 0, dy = 0;
    if (r.left < client.left)
        dx = r.left - client.left;
    else if (r.right > client.right)
        dx = r.right - client.right;
    if (r.bottom >= client.bottom)
        dy = r.bottom - client.bottom;
    else if (r.top < client.top)
        dy = r.top - client.top;
    if (dx || dy)
        ScrollBy(dx, dy, true);
}

void CFontSampleView::UpdateScrollBars()
{
    if (!IsWindow())
        return;
    const CRect client = GetClientRect();
    // The extra 10 below the content must match the one in ScrollBy, or the bar's range and the
    // scroll limit would differ.
    const int32_t extent[2] = {m_contentW, m_contentH + 10};
    const int32_t page[2] = {client.Width(), client.Height()};
    int32_t* pos[2] = {&m_scrollX, &m_scrollY};
    for (int axis = 0; axis < 2; ++axis)
    {
        const int bar = axis ? SB_VERT : SB_HORZ;
        const bool needed = page[axis] < extent[axis];
        m_barShown[axis] = needed;
        if (!needed)
        {
            *pos[axis] = 0;
            SetScrollPos(bar, 0, TRUE);
            ShowScrollBar(bar, FALSE);
            continue;
        }
        if (*pos[axis] > extent[axis] - page[axis])
            *pos[axis] = std::max(0, extent[axis] - page[axis] - 1);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
        info.nMin = 0;
        // nMax is inclusive. Extent 500 and page 300 give 499, and Windows then lets the thumb go
        // up to 499 - 300 + 1 = 200.
        info.nMax = extent[axis] - 1;
        info.nPage = UINT(page[axis]);
        info.nPos = *pos[axis];
        SetScrollInfo(bar, &info, TRUE);
        ShowScrollBar(bar, TRUE);
        m_lineStep[axis] = std::max(1, page[axis] / 20);
        m_pageStep[axis] = std::max(1, page[axis]);
    }
}

bool CFontSampleView::ScrollBy(int32_t dx, int32_t dy, bool apply)
{
    // An odd horizontal step is rounded away from zero to an even one, 3 to 4 and -3 to -4. The
    // limits apply afterwards.
    if (dx % 2)
        dx += dx > 0 ? 1 : -1;
    const CRect client = IsWindow() ? GetClientRect() : CRect();
    const int32_t limitX = std::max(0, m_contentW - client.Width());
    const int32_t limitY = std::max(0, m_contentH + 10 - client.Height());
    // Added in 64 bits, because OnScroll passes steps of up to about half the int range.
    const int64_t wantX = int64_t(m_scrollX) + dx, wantY = int64_t(m_scrollY) + dy;
    const int32_t x = int32_t(std::clamp<int64_t>(wantX, 0, limitX));
    const int32_t y = int32_t(std::clamp<int64_t>(wantY, 0, limitY));
    if (x == m_scrollX && y == m_scrollY)
        return false;
    // Without apply the caller only learns whether the position would change.
    if (!apply)
        return true;
    m_scrollX = x;
    m_scrollY = y;
    // The cells hold window coordinates with the scroll already subtracted, so they must be
    // computed anew.
    Layout(nullptr, nullptr, nullptr);
    RepaintAll();
    if (IsWindow())
    {
        SetScrollPos(SB_HORZ, m_scrollX, TRUE);
        SetScrollPos(SB_VERT, m_scrollY, TRUE);
    }
    return true;
}

void CFontSampleView::OnScroll(int axis, UINT request, int thumb, bool apply)
{
    int64_t delta = 0;
    const int32_t current = axis ? m_scrollY : m_scrollX;
    switch (request)
    {
    case SB_LINEUP: delta = -m_lineStep[axis]; break;
    case SB_LINEDOWN: delta = m_lineStep[axis]; break;
    case SB_PAGEUP: delta = -m_pageStep[axis]; break;
    case SB_PAGEDOWN: delta = m_pageStep[axis]; break;
    case SB_THUMBTRACK: delta = int64_t(thumb) - current; break;
    case SB_TOP: delta = -int64_t(current); break;
    // Deliberately far too large; ScrollBy cuts it down to the end of the content.
    case SB_BOTTOM: delta = INT_MAX - int64_t(current); break;
    default: return;
    }
    const auto d = int32_t(std::clamp<int64_t>(delta, INT_MIN / 2, INT_MAX / 2));
    // Paints at once, so the text keeps up while the thumb is dragged.
    if (ScrollBy(axis ? 0 : d, axis ? d : 0, apply) && apply)
        UpdateWindow();
}
