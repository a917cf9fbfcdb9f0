// Painting of the sample view: selection, hot lines, side bearings, the
// current item's feedback, the caret, the underline and the ruler strip.
#include <algorithm>
#include <cstdlib>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "metrics/CFontSampleView.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/StSmallDigits.h"

namespace
{
// The feedback's marks, in view pixels.
constexpr int32_t kArrowMarkSize = 4;
// The arrow marks sit this far above the feet of the edges, over the value.
constexpr int32_t kArrowMarkLift = 10;
constexpr int32_t kCrossSize = 13;
} // namespace



void CFontSampleView::Paint(CDrawCanvas& canvas, const RECT& clip)
{
    canvas.FillSolidRect(clip, m_background);
    // Passing the canvas makes this layout pass draw the glyphs, so the inversions and marks below
    // go on top of them.
    if (Font() && !m_items.empty())
        Layout(&canvas, nullptr, &clip);
    const CRect client = GetClientRect();
    if (m_mode == kSampleModeText)
        for (size_t i = 0; i < m_items.size(); ++i)
        {
            const SSampleItem& item = m_items[i];
            if (item.glyph < 0 || !item.selected)
                continue;
            CRect r(item.cell);
            // Ends the inverted area at the next glyph's cell on the same line. Gaps between cells
            // are covered, and cells that overlap are not inverted twice, which would undo the
            // selection there.
            if (i + 1 < m_items.size() && m_items[i + 1].glyph >= 0 && m_items[i + 1].line == item.line)
                r.right = m_items[i + 1].cell.left;
            r.IntersectRect(r, client);
            if (!r.IsRectEmpty())
                canvas.InvertRect(r);
        }
    m_hotLines.Draw(canvas, client, clip, 0, kHotLinePartLine | kHotLinePartLegend);
    if (m_showSidebearings && m_mode != kSampleModePreview)
        DrawSidebearings(canvas, client);
    DrawFeedback(canvas);
    DrawTextCaret(canvas, client);
    CBmpFont* font = Font();
    if (font && m_mode == kSampleModePreview && m_showUnderline)
    {
        const CFontDimensions& d = font->GetDimensions();
        const int32_t lines = m_items.empty() ? 0 : m_items.back().line + (m_items.back().glyph < 0 ? 2 : 1);
        for (int32_t line = 0; line < lines; ++line)
        {
            const int32_t baseline = m_margin + m_ascentOffset + line * m_lineHeight;
            // UNDERLINE_POSITION counts upwards from the baseline, so a negative one lies below
            // it, and the bar is centred on it. Baseline 20, position -3 and thickness 2 give a
            // top of 22 and a bottom of 24, in font units before FontToView.
            const int32_t top = baseline - d.UNDERLINE_POSITION - d.UNDERLINE_THICKNESS / 2;
            RECT r{client.left, FontToView(top, 1), client.right, FontToView(top + d.UNDERLINE_THICKNESS, 1)};
            canvas.FillSolidRect(r, RGB(0, 0, 0));
        }
    }
}

void CFontSampleView::DrawSidebearings(CDrawCanvas& canvas, const CRect& client)
{
    CBmpFont* font = Font();
    if (!font)
        return;
    // A band two view pixels high under the baseline over each side bearing:
    // from the origin to the ink and from the ink to the advance (over the
    // overlap when a bearing is negative).
    const int32_t band = std::max(2, ZoomFactor() / 4);
    for (const SSampleItem& item : m_items)
    {
        if (item.glyph < 0)
            continue;
        const CGlyph* g = font->GetGlyph(item.glyph);
        if (!g || !g->HasBitmap())
            continue;
        // The band starts at the baseline and grows with the zoom: 2 pixels at a ZoomFactor of 8,
        // 4 at 16.
        const int32_t y = FontToView(item.baseline, 1);
        const int32_t origin = FontToView(item.x, 0), advance = FontToView(item.x + item.advance, 0);
        // Taking the minimum and maximum keeps each rectangle the right way round for either sign.
        // An origin of 10 with ink from 13 gives 10 to 13, with ink from 7 it gives 7 to 10. A
        // bearing of zero leaves an empty rectangle, which is skipped below.
        const RECT sides[2] = {
            RECT{std::min(origin, int32_t(item.ink.left)), y, std::max(origin, int32_t(item.ink.left)), y + band},
            RECT{std::min(advance, int32_t(item.ink.right)), y, std::max(advance, int32_t(item.ink.right)), y + band},
        };
        for (const RECT& side : sides)
        {
            CRect r(side);
            r.IntersectRect(r, client);
            if (!r.IsRectEmpty())
                canvas.FillSolidRect(r, kSidebearingColour);
        }
    }
}

void CFontSampleView::DrawTextCaret(CDrawCanvas& canvas, const CRect& client)
{
    RECT caret;
    // GetCaretRect stands last because it fills the rectangle used below. The caret is inverted
    // after the selection, so it shows on selected and plain ground alike.
    if (m_mode != kSampleModeText || m_caret < 0 || CWnd::GetFocus() != this || !GetCaretRect(caret))
        return;
    CRect r(caret);
    r.IntersectRect(r, client);
    if (!r.IsRectEmpty())
        canvas.InvertRect(r);
}

namespace
{
// The mark at the foot of a draggable edge: a small double arrow across it.
void DrawArrowMark(CDrawCanvas& canvas, int32_t x, int32_t y, COLORREF colour)
{
    // Two triangles pointing away from x, seven rows high, with reaches of 1, 2, 3, 4, 3, 2, 1.
    // The columns x - 1 to x + 1 stay free for the edge line between them.
    for (int32_t dy = -kArrowMarkSize + 1; dy < kArrowMarkSize; ++dy)
    {
        const int32_t reach = kArrowMarkSize - std::abs(dy);
        canvas.FillSolidRect(RECT{x - 1 - reach, y + dy, x - 1, y + dy + 1}, colour);
        canvas.FillSolidRect(RECT{x + 2, y + dy, x + 2 + reach, y + dy + 1}, colour);
    }
}

// An edge's place on the baseline without the side-bearing marks.
void DrawCross(CDrawCanvas& canvas, int32_t x, int32_t y)
{
    // With a size of 13 the arms are passed as x - 6 to x + 7. Both calls take the range first and
    // the fixed coordinate last.
    canvas.DrawHLine(x - kCrossSize / 2, x + kCrossSize / 2 + 1, y);
    canvas.DrawVLine(y - kCrossSize / 2, y + kCrossSize / 2 + 1, x);
}
} // namespace

void CFontSampleView::DrawFeedback(CDrawCanvas& canvas)
{
    if (m_mode != kSampleModeMetrics && m_mode != kSampleModeKerning)
        return;
    RECT caret;
    POINT point;
    int32_t value = 0;
    const int32_t current = CurrentItem();
    // This overload also yields the point on the baseline and the number to show, both used below
    // in either mode.
    if (current < 0 || !GetCaretRect(caret, point, value))
        return;
    // Reaches at least 12 pixels below the baseline point, so that the arrow marks and the value
    // have room under a short caret rectangle.
    const int32_t bottom = std::max(int32_t(caret.bottom), int32_t(point.y) + 12);
    const bool startsLine = StartsLine(current);
    canvas.SelectNewPen(kFeedbackColour);
    // With the side-bearing marks: the edges, arrow marks at their feet and
    // the value; without: crosses on the baseline.
    if (m_mode == kSampleModeMetrics)
    {
        if (m_showSidebearings)
        {
            canvas.DrawVLine(caret.top, bottom, caret.left);
            canvas.DrawVLine(caret.top, bottom, caret.right);
            // The left edge of the first item on a line gets no mark. For the same reason Kerning
            // mode draws nothing there: no glyph stands before it to kern against.
            if (!startsLine)
                DrawArrowMark(canvas, caret.left, bottom - kArrowMarkLift, kFeedbackColour);
            DrawArrowMark(canvas, caret.right, bottom - kArrowMarkLift, kFeedbackColour);
            DrawSmallNumber(&canvas, caret.right - 3, bottom, value, 10, 1, 0, SRCCOPY);
        }
        else
        {
            DrawCross(canvas, caret.left, point.y);
            DrawCross(canvas, caret.right, point.y);
        }
    }
    else if (!startsLine)
    {
        // The glyph's kerned left edge, the handle that drags the kerning.
        const int32_t edge = caret.left + ToView(value);
        if (m_showSidebearings)
        {
            canvas.DrawVLine(caret.top, bottom, edge);
            DrawArrowMark(canvas, edge, bottom - kArrowMarkLift, kFeedbackColour);
            DrawSmallNumber(&canvas, edge - 2, bottom, value, 10, 1, 0, SRCCOPY);
        }
        else
            DrawCross(canvas, edge, point.y);
    }
    // Puts the black pen back, so that later lines on this canvas do not take the feedback colour.
    canvas.SelectNewPen(RGB(0, 0, 0));
}

// Draws the strip above the view from the view's own items. CFSVHeader calls it when it paints, so
// the strip has to be repainted when the items, the scroll position or the caret's line change.
void CFontSampleView::DrawRuler(CDrawCanvas& canvas, const RECT& strip)
{
    canvas.FillSolidRect(strip, GetSysColor(COLOR_BTNFACE));
    canvas.SelectNewPen(RGB(128, 128, 128));
    canvas.DrawHLine(strip.left, strip.right, strip.bottom - 1);
    canvas.SelectNewPen(RGB(0, 0, 0));
    CBmpFont* font = Font();
    if (!font)
        return;
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        const SSampleItem& item = m_items[i];
        if (item.glyph < 0 || item.line != m_caretLine)
            continue;
        RECT column{item.cell.left, strip.top, item.cell.right - 1, strip.bottom - 1};
        if (m_mode != kSampleModeMetrics)
        {
            // A line break or the end of the text gives -1, and no kerning is looked up for it.
            const int32_t next = i + 1 < m_items.size() ? m_items[i + 1].glyph : -1;
            if (next >= 0 && font->GetKerning(item.glyph, next) != 0)
                canvas.FillSolidRect(column, RGB(255, 255, 224));
            if (item.kerning != 0)
            {
                // A negative kerning puts the edge to the right of cell.left, so the cyan zone
                // lies inside this cell. A positive one puts it to the left, over the previous
                // column, which an earlier pass of the loop has already filled.
                const int32_t edge = item.cell.left - ToView(item.kerning);
                RECT zone{std::min(edge, int32_t(item.cell.left)), strip.top, std::max(edge, int32_t(item.cell.left)),
                          strip.bottom - 1};
                canvas.FillSolidRect(zone, item.kerning < 0 ? RGB(0, 255, 255) : RGB(255, 255, 128));
            }
        }
        canvas.DrawVLine(column.top, column.bottom, column.left);
        canvas.DrawVLine(column.top, column.bottom, column.right);
    }
}

void CFontSampleView::OnPaintMessage()
{
    // Comes before the window test, so that the paint message is answered on each path. Everything
    // is drawn offscreen first and reaches the window in FlushOffscreen, which avoids flicker.
    CPaintDC dc(this);
    if (!IsWindow())
        return;
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    Paint(canvas, dc.m_ps.rcPaint);
    canvas.FlushOffscreen(1);
}


LRESULT CFSVHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        const CRect client = GetClientRect();
        // The header keeps no drawing state of its own. Without a view it shows a plain strip.
        if (m_pView)
            m_pView->DrawRuler(canvas, client);
        else
            canvas.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        canvas.FlushOffscreen(1);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
