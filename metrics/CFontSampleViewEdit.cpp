// Metric and kerning editing in the sample view: the current item's drag
// handles, dragging its edges, body or kerning on a snapshot, and the one
// document change (with undo) at the release; the keyboard nudges.
#include <algorithm>
#include <cstdlib>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "metrics/CFontSampleView.h"

namespace
{
// View pixels to either side of a handle: an edge at x 50 is caught from 47 to 53.
constexpr int kHandleTolerance = 3;
// The handles can also be caught this many view pixels below the caret rectangle.
constexpr int kHandleBelow = 10;

// The words are read as signed because a captured mouse reports positions left of or above the
// view: 0xFFFB is -5, not 65531.
CPoint PointOf(LPARAM lParam) { return CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); }
} // namespace

int32_t CFontSampleView::CurrentItem() const
{
    if (m_caret < 0 || m_items.empty())
        return -1;
    const int32_t count = int32_t(m_items.size());
    // The current item is the one after the caret, or the last one when the caret stands at the
    // end. With 5 items, caret 2 gives item 2, and caret 5 gives min(6, 5) - 1 = 4.
    return std::max<int32_t>(std::min(m_caret + 1, count), 1) - 1;
}

bool CFontSampleView::StartsLine(int32_t item) const
{
    // Out-of-range indexes also answer true, so a caller that gets false may read the item before
    // this one.
    if (item <= 0 || item >= int32_t(m_items.size()))
        return true;
    const SSampleItem& previous = m_items[size_t(item - 1)];
    // A line begins after a line break item or where the layout wrapped, which shows as a
    // different line number.
    return previous.glyph < 0 || previous.line != m_items[size_t(item)].line;
}

void CFontSampleView::SnapshotCurrent()
{
    // A running drag keeps its first snapshot; taking it again would lose the values changed so
    // far.
    if (m_snap.active)
        return;
    const int32_t current = CurrentItem();
    CBmpFont* font = Font();
    if (current < 0 || !font)
        return;
    const SSampleItem& item = m_items[size_t(current)];
    CGlyph* glyph = item.glyph >= 0 ? font->GetGlyph(item.glyph) : nullptr;
    // A line break or a missing glyph has nothing to drag, so the snapshot stays inactive and
    // BeginItemDrag gives up.
    if (!glyph)
        return;
    SSampleSnapshot snap;
    snap.offsetX = glyph->GetXOffset();
    snap.offsetY = glyph->GetYOffset();
    snap.advance = glyph->GetAdvance();
    snap.currentGlyph = item.glyph;
    // Kerning does not reach across lines, so the first item of a line has no previous glyph and
    // its kerning counts as 0.
    snap.previousGlyph = StartsLine(current) ? -1 : m_items[size_t(current - 1)].glyph;
    snap.kerning = snap.previousGlyph >= 0 ? font->GetKerning(snap.previousGlyph, item.glyph) : 0;
    snap.itemX = item.x;
    snap.itemBaseline = item.baseline;
    snap.active = true;
    m_snap = snap;
}

int32_t CFontSampleView::ItemAt(CPoint point) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        const RECT& r = m_items[i].cell;
        // Right and bottom edges are excluded, so neighbouring cells never both match: with cells
        // 10-20 and 20-30, x 20 belongs to the second.
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return int32_t(i);
    }
    return -1;
}

void CFontSampleView::SetCurrentItem(int32_t item, bool quiet)
{
    // The old item and its glyph are read before SetCaret, as they decide below whether there is
    // news to announce.
    const int32_t before = CurrentItem();
    const int32_t beforeGlyph = before < 0 ? -1 : m_items[size_t(before)].glyph;
    // Caret position i makes item i the current one (see CurrentItem), so the index is passed
    // unchanged.
    SetCaret(item < 0 ? -1 : item);
    m_leftDelta = m_rightDelta = 0;
    Relayout(false);
    const int32_t now = CurrentItem();
    // Nothing is announced when the same index still holds the same glyph, so pressing the current
    // item again does not stir the other views.
    if (quiet || m_dropping || !m_pDocument || (now == before && (now < 0 || m_items[size_t(now)].glyph == beforeGlyph)))
        return;
    const SSampleItem* current = now < 0 ? nullptr : &m_items[size_t(now)];
    NotifyCurrentGlyph(current ? current->glyph : -1, current ? current->unicodeSlot : 0);
    // A pair exists only when the item before is a glyph on the same line.
    if (m_mode == kSampleModeKerning && current && current->glyph >= 0 && !StartsLine(now) &&
        m_items[size_t(now - 1)].glyph >= 0)
        NotifyCurrentKerningPair(m_items[size_t(now - 1)].glyph, current->glyph);
}

bool CFontSampleView::HitHandle(int32_t x, int32_t y)
{
    // All four flags are cleared, so a miss leaves no handle from an earlier press. A caller that
    // wants m_dragAdvance must set it after this call.
    m_dragAdvance = m_dragLeftEdge = m_dragRightEdge = m_dragBaseline = false;
    RECT rect;
    POINT point;
    int32_t value = 0;
    if (!GetCaretRect(rect, point, value) || y < rect.top || y > rect.bottom + kHandleBelow)
        return false;
    const int32_t current = CurrentItem();
    const bool first = StartsLine(current);
    if (m_mode == kSampleModeMetrics)
    {
        // The left edge is tested first and wins on narrow glyphs: with edges at 50 and 54, x 52
        // lies within reach of both and takes the left. The first item of a line has no left
        // handle, so the same press takes its right edge.
        if (!first && std::abs(x - int32_t(m_items[size_t(current)].cell.left + ToView(m_leftDelta))) <=
                          kHandleTolerance)
            m_dragLeftEdge = true;
        else if (std::abs(x - int32_t(rect.right)) <= kHandleTolerance)
            m_dragRightEdge = true;
        else if (x > rect.left && x < rect.right && std::abs(y - int32_t(point.y)) <= kHandleTolerance)
            m_dragBaseline = true;
    }
    else if (m_mode == kSampleModeKerning && !first)
    {
        // Kerning mode has this one handle, the border between the pair.
        if (std::abs(x - int32_t(m_items[size_t(current)].cell.left)) <= kHandleTolerance)
            m_dragLeftEdge = true;
    }
    return m_dragLeftEdge || m_dragRightEdge || m_dragBaseline;
}

void CFontSampleView::BeginItemDrag(CPoint point, UINT)
{
    SnapshotCurrent();
    if (!m_snap.active)
        return;
    // Kept in font pixels, so that DragItem adds up whole font-pixel steps at any zoom.
    m_lastFontPoint = CPoint(ViewToFont(point.x, 0), ViewToFont(point.y, 1));
    m_pressPoint = point;
    // Until the pointer has moved far enough the press counts as a click, and EndItemDrag then
    // changes no metrics.
    m_thresholdPending = true;
}

void CFontSampleView::DragItem(CPoint point, UINT flags)
{
    if (!m_snap.active)
        return;
    const CPoint font(ViewToFont(point.x, 0), ViewToFont(point.y, 1));
    // When zoomed in, several view pixels share one font pixel, and moves within it change
    // nothing.
    if (font.x == m_lastFontPoint.x && font.y == m_lastFontPoint.y)
        return;
    if (m_thresholdPending)
    {
        // Up to 3 view pixels in both directions still count as a click. m_lastFontPoint is not
        // advanced meanwhile, so the first move beyond counts in full: at one view pixel per font
        // pixel, a jump from 100 to 104 gives dx 4.
        if (std::abs(point.x - m_pressPoint.x) <= 3 && std::abs(point.y - m_pressPoint.y) < 4)
            return;
        m_thresholdPending = false;
    }
    int32_t dx = font.x - m_lastFontPoint.x;
    int32_t dy = font.y - m_lastFontPoint.y;
    m_lastFontPoint = font;
    if (m_mode == kSampleModeKerning)
    {
        // Without a left neighbour there is no pair to kern.
        if (m_snap.previousGlyph < 0)
            return;
        m_snap.kerning += dx;
    }
    else if (m_mode == kSampleModeMetrics)
    {
        // An advance drag changes the snapshot itself, while the two edges only collect deltas
        // that EndItemDrag combines with it at the release.
        if (m_dragAdvance)
            m_snap.advance += dx;
        else if (m_dragRightEdge)
            m_rightDelta += dx;
        else if (m_dragLeftEdge)
            m_leftDelta += dx;
        else
        {
            // The body: along the baseline unless Ctrl (both ways), Shift or
            // the baseline handle (up and down only).
            if (m_dragBaseline || (!(flags & MK_CONTROL) && (flags & MK_SHIFT)))
                dx = 0;
            else if (!(flags & MK_CONTROL))
                dy = 0;
            // With a move of dx 3 and dy 2, no modifier key gives offsetX + 3, Shift gives offsetY
            // - 2 and Ctrl gives both. The baseline handle stays vertical even with Ctrl.
            m_snap.offsetX += dx;
            // Font y grows downward; the offset counts upward.
            m_snap.offsetY -= dy;
            // With the right button held as well, the advance grows by the same amount, so the
            // space after the glyph is kept while its body moves.
            if (flags & MK_RBUTTON)
                m_rightDelta += dx;
        }
    }
    else
        return;
    SIZE size{0, 0};
    // Called without a canvas to place the items from the changed snapshot before the repaint; the
    // size it returns is not needed.
    Layout(nullptr, &size, nullptr);
    Invalidate(FALSE);
    // The ruler in the header strip is a window of its own and has to be repainted separately.
    if (m_pHeader && m_pHeader->IsWindow())
        m_pHeader->Invalidate(FALSE);
}

void CFontSampleView::EndItemDrag(CPoint point)
{
    if (!m_snap.active)
        return;
    const SSampleSnapshot snap = m_snap;
    // Switched off before anything below runs, so that a layout started by the selection or by the
    // document change no longer uses the snapshot; the local copy supplies the values.
    m_snap.active = false;
    CBmpFont* font = Font();
    if (m_thresholdPending || !font || !m_pDocument)
    {
        // A click: the item under the point becomes current.
        m_thresholdPending = false;
        // A click outside the cells gives -1 here and leaves the current item alone.
        const int32_t item = ItemAt(point);
        if (item >= 0 && item != CurrentItem())
            SetCurrentItem(item);
        return;
    }
    CGlyph* glyph = font->GetGlyph(snap.currentGlyph);
    if (m_mode == kSampleModeMetrics && glyph)
    {
        // Moving the left edge right by 3 takes 3 from both values: offset 2 and advance 10 become
        // -1 and 7. Moving the right edge by 2 changes only the advance, to 12.
        const int32_t left = snap.offsetX - m_leftDelta;
        const int32_t advance = snap.advance + m_rightDelta - m_leftDelta;
        // The document is called only for a real difference, so a drag that ends where it began
        // leaves no undo step. The kerning branch below keeps the same rule.
        if (left != glyph->GetXOffset() || snap.offsetY != glyph->GetYOffset() || advance != glyph->GetAdvance())
            m_pDocument->SetGlyphMetrics(snap.currentGlyph, left, snap.offsetY, advance,
                                         font->GetDimensions().PixelsToScalable(advance, true), true);
    }
    else if (m_mode == kSampleModeKerning && snap.previousGlyph >= 0 &&
             snap.kerning != font->GetKerning(snap.previousGlyph, snap.currentGlyph))
        m_pDocument->SetKerningPair(snap.previousGlyph, snap.currentGlyph, snap.kerning, true);
}

void CFontSampleView::NudgeCurrent(int32_t delta)
{
    const int32_t current = CurrentItem();
    CBmpFont* font = Font();
    if (current < 0 || !font || !m_pDocument)
        return;
    const int32_t number = m_items[size_t(current)].glyph;
    CGlyph* glyph = number >= 0 ? font->GetGlyph(number) : nullptr;
    if (!glyph)
        return;
    if (m_mode == kSampleModeMetrics)
    {
        // Only the advance changes; the offsets are passed back as they are, because
        // SetGlyphMetrics takes the whole set.
        const int32_t advance = glyph->GetAdvance() + delta;
        m_pDocument->SetGlyphMetrics(number, glyph->GetXOffset(), glyph->GetYOffset(), advance,
                                     font->GetDimensions().PixelsToScalable(advance, true), true);
    }
    else if (m_mode == kSampleModeKerning)
    {
        // The first item of a line has no pair, so the nudge does nothing there.
        const int32_t previous = StartsLine(current) ? -1 : m_items[size_t(current - 1)].glyph;
        if (previous >= 0)
            m_pDocument->SetKerningPair(previous, number, font->GetKerning(previous, number) + delta, true);
    }
}

// Presses, moves and releases over the items in Metrics and Kerning modes
// (Text mode: a press places the caret); true when taken.
bool CFontSampleView::OnItemMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point = PointOf(lParam);
    const UINT flags = UINT(wParam);
    const bool editing = m_mode == kSampleModeMetrics || m_mode == kSampleModeKerning;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        if (!Font())
            return false;
        const int32_t pressed = ItemAt(point);
        if (!editing)
            return false;
        // Taken for each press in the editing modes, even on empty space, so that the matching
        // release comes back here and clears m_itemPressed.
        SetCapture();
        m_itemPressed = true;
        // Read before SetCurrentItem below can change it.
        const int32_t current = CurrentItem();
        // Handles come before cells because their tolerance reaches into the neighbours: a press 2
        // pixels beyond the right edge still drags that edge.
        if (HitHandle(point.x, point.y))
            BeginItemDrag(point, flags);
        else if (m_mode == kSampleModeMetrics && current >= 0 && pressed == current + 1 &&
                 m_items[size_t(pressed)].line == m_items[size_t(current)].line)
        {
            // In Metrics mode, dragging the item just after the current one on its line changes
            // the current item's advance. Set after HitHandle, which clears it. If the press stays
            // a click, EndItemDrag makes the pressed item current instead.
            m_dragAdvance = true;
            BeginItemDrag(point, flags);
        }
        else
        {
            const bool wasCurrent = pressed >= 0 && pressed == current;
            // A press on empty space passes -1 and leaves the view without a caret.
            if (!wasCurrent)
                SetCurrentItem(pressed);
            // In Metrics mode the first press only selects and a second one drags the body; in
            // Kerning mode one press does both.
            if ((wasCurrent || m_mode == kSampleModeKerning) && pressed >= 0)
                BeginItemDrag(point, flags);
        }
        return true;
    }
    case WM_MOUSEMOVE:
        // Without a press that began here, or with the left button up, the move is left to the
        // other handlers.
        if (!m_itemPressed || !(flags & MK_LBUTTON))
            return false;
        DragItem(point, flags);
        return true;
    case WM_LBUTTONUP:
        if (!m_itemPressed)
            return false;
        m_itemPressed = false;
        // The drag ends where the button is let go, whatever motion came before.
        DragItem(point, flags | MK_LBUTTON);
        EndItemDrag(point);
        m_dragAdvance = m_dragLeftEdge = m_dragRightEdge = m_dragBaseline = false;
        // Cleared only after EndItemDrag, which still reads both deltas to work out the offset and
        // the advance.
        m_leftDelta = m_rightDelta = 0;
        if (CWnd::GetCapture() == this)
            ReleaseCapture();
        // With snapshot and deltas gone, this lays the items out again from the values stored in
        // the font.
        Relayout(false);
        return true;
    default: return false;
    }
}

// The caret keys with the keyboard's Shift and Ctrl.
bool CFontSampleView::OnArrowKey(UINT key)
{
    // GetKeyState sets the high bit of its short while a key is down, which makes the result
    // negative.
    return MoveCaret(key, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
}

// ---- the table's selection -----------------------------------------------------

void CFontSampleView::ReplaceItem(int32_t glyph, int32_t offset)
{
    // A fresh item carries Unicode slot 0 and no selection. The text box and the repaint are left
    // to the caller, unlike in ShowPair.
    SSampleItem item;
    item.glyph = glyph;
    if (m_items.empty())
    {
        // An empty text takes the glyph as its only item.
        m_items.push_back(item);
        SetCaret(0);
        return;
    }
    if (m_caret < 0)
        return;
    const int32_t position = CurrentItem() + offset;
    const int32_t count = int32_t(m_items.size());
    if (position < 0)
    {
        // However far before the start the position lies, one item goes in at the front.
        m_items.insert(m_items.begin(), item);
        SetCaret(0);
    }
    else if (position >= count)
    {
        m_items.push_back(item);
        // The count was taken before the insertion, so it is the index of the new item: with 4
        // items the added one is item 4 and becomes current.
        SetCaret(count);
    }
    else
    {
        m_items[size_t(position)].glyph = glyph;
        // The old slot belonged to the glyph that was just replaced.
        m_items[size_t(position)].unicodeSlot = 0;
    }
}

void CFontSampleView::ShowPair(int32_t left, int32_t right)
{
    SSampleItem item;
    if (m_items.empty() || m_caret < 0)
    {
        m_items.clear();
        item.glyph = left;
        m_items.push_back(item);
        item.glyph = right;
        m_items.push_back(item);
        // Caret 1 makes the right glyph of the pair current, as the last branch of this method
        // also does.
        SetCaret(1);
    }
    else
    {
        int32_t current = CurrentItem();
        if (current == 0)
        {
            // The left glyph goes before the first item.
            item.glyph = left;
            // The old first item moves to index 1, where the right glyph then overwrites it: A B
            // with the pair L R becomes L A B and then L R B.
            m_items.insert(m_items.begin(), item);
            current = 1;
        }
        else
        {
            m_items[size_t(current - 1)].glyph = left;
            m_items[size_t(current - 1)].unicodeSlot = 0;
        }
        if (current < int32_t(m_items.size()))
        {
            m_items[size_t(current)].glyph = right;
            m_items[size_t(current)].unicodeSlot = 0;
        }
        else
        {
            item.glyph = right;
            m_items.push_back(item);
        }
        SetCaret(current);
    }
    // Called once both glyphs are in place, so the text box never shows half a pair.
    SyncTextBox();
    if (IsWindow())
        Invalidate(FALSE);
}

// ---- typing ---------------------------------------------------------------------

bool CFontSampleView::InsertItem(int32_t glyph)
{
    // Only drops the selection marks; a caller that wants the selected items replaced must delete
    // them first, as TypeChar does.
    ClearSelection();
    SSampleItem item;
    item.glyph = glyph;
    const int32_t caret = std::clamp(m_caret < 0 ? 0 : m_caret, int32_t(0), int32_t(m_items.size()));
    m_items.insert(m_items.begin() + caret, item);
    // The caret ends up behind the new item, so typing runs on in order: inserting X into A B at
    // caret 1 gives A X B with the caret at 2.
    SetCaret(caret + 1);
    SyncTextBox();
    return true;
}

bool CFontSampleView::DeleteItems(bool forward)
{
    const int32_t count = int32_t(m_items.size());
    int32_t caret = std::clamp(m_caret < 0 ? 0 : m_caret, int32_t(0), count);
    bool changed = false;
    // The items' own flags decide what goes, and a selection takes precedence over the direction
    // of the key.
    if (std::any_of(m_items.begin(), m_items.end(), [](const SSampleItem& i) { return i.selected != 0; }))
    {
        // The selection goes; the caret moves back over what went before it.
        int32_t kept = 0;
        // The variable kept counts the removed items that stood before the caret.
        std::vector<SSampleItem> rest;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!m_items[size_t(i)].selected)
                rest.push_back(m_items[size_t(i)]);
            else if (i < caret)
                ++kept;
        }
        m_items.swap(rest);
        // The caret stands where the selection began.
        caret = m_selStart >= 0 ? m_selStart : caret - kept;
        changed = true;
    }
    else if (forward && caret < count)
    {
        // The caret stays, since the following item slides into its place.
        m_items.erase(m_items.begin() + caret);
        changed = true;
    }
    else if (!forward && caret > 0)
    {
        m_items.erase(m_items.begin() + caret - 1);
        --caret;
        changed = true;
    }
    if (changed)
    {
        // The indexes are reset before the flags are applied again, as they would point at items
        // that are gone.
        m_selStart = m_selEnd = -1;
        ApplySelectionFlags();
        SetCaret(std::clamp(caret, int32_t(0), int32_t(m_items.size())));
        SyncTextBox();
    }
    return changed;
}

bool CFontSampleView::TypeChar(uint32_t character)
{
    CBmpFont* font = Font();
    if (!font || m_mode != kSampleModeText)
        return false;
    // The new item goes in at the caret's position in the text, so the caret no longer counts as
    // hanging at the end of a wrapped line.
    m_caretAtLineEnd = false;
    // A carriage return skips the lookup and keeps -1, the mark of a line break.
    int32_t glyph = -1;
    uint16_t slot = 0;
    if (character != '\r')
    {
        // Larger values are refused before the cast to 16 bits, which would otherwise fold them
        // onto another character: 0x10041 would become 0x0041, the letter A.
        const GlyphIndexEx found = character < 0xFFFF ? font->FindByUnicode(uint16_t(character)) : GlyphIndexEx{-1, 0};
        if (found.glyph < 0)
        {
            if (const SFontEditingHooks& hooks = CFontDocument::EditingHooks(); hooks.beep)
                hooks.beep();
            // Leaving before the deletion below keeps the selection when the font has no glyph for
            // the character.
            return false;
        }
        glyph = found.glyph;
        slot = uint16_t(found.slot);
    }
    // A selection is replaced by the typed item.
    if (std::any_of(m_items.begin(), m_items.end(), [](const SSampleItem& i) { return i.selected != 0; }))
        DeleteItems(true);
    InsertItem(glyph);
    // InsertItem has set the caret just behind the new item, so the item is found at m_caret - 1.
    m_items[size_t(m_caret - 1)].unicodeSlot = slot;
    return true;
}
