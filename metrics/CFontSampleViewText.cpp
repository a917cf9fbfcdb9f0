// Text editing in the sample view: caret keys and stops, the selection by
// Shift and by the mouse, the clipboard, type-ahead outside Text mode, the
// cursors, hand scrolling and glyphs dropped from a font window.
#include <algorithm>
#include <string>
#include <string_view>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "fontdoc/CFontDocument.h"
#include "metrics/CFontSampleView.h"
#include "metrics/SampleTextForms.h"
#include "platform/Clipboard.h"
#include "ui/windows/CDragWnd.h"
#include "ui/windows/UiMessages.h"

namespace
{
// Typed characters within this time extend the type-ahead text.
constexpr uint32_t kTypeAheadMs = 1000;
// Counted in UTF-8 bytes, not characters. A character that would pass the limit starts a new text.
constexpr size_t kTypeAheadBytes = 64;

// The casts to int16_t keep the sign: a captured mouse left of or above the window reports
// negative coordinates, so 0xFFFB has to become -5 and not 65531.
CPoint PointOf(LPARAM lParam) { return CPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))); }

bool WriteText(const std::string& text)
{
    if (!OpenClipboard())
        return false;
    // Each call stands before the && so that it runs whatever failed earlier. In particular the
    // clipboard is closed on every path once it has been opened.
    bool ok = EmptyClipboard();
    ok = PutTextOnClipboard(text, CF_TEXT) && ok;
    return CloseClipboard() && ok;
}

// The message of a pasted text cut after maxLines lines.
std::string LinesLeftOutText(size_t maxLines)
{
    std::string text = LoadAppStringOrEmpty(CFontSampleView::kStrPasteLinesLeftOut);
    const std::string number = std::to_string(maxLines);
    // Goes on searching behind the inserted number, so each placeholder is replaced once and the
    // loop ends. A text without one is returned as it is.
    for (size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", at + number.size()))
        text.replace(at, 2, number);
    return text;
}

HCURSOR CursorOf(int id)
{
    switch (id)
    {
    case kSampleCursorHand: return ::LoadCursor(nullptr, IDC_HAND);
    case kSampleCursorText: return ::LoadCursor(nullptr, IDC_IBEAM);
    case kSampleCursorBaseline:
    case kSampleCursorBodyShift: return ::LoadCursor(nullptr, IDC_SIZENS);
    case kSampleCursorBodyCtrl: return ::LoadCursor(nullptr, IDC_SIZEALL);
    case kSampleCursorEdge:
    case kSampleCursorBody:
    case kSampleCursorAdvance: return ::LoadCursor(nullptr, IDC_SIZEWE);
    default: return ::LoadCursor(nullptr, IDC_ARROW);
    }
}

// Builds the key flags a mouse message would carry, for cursor updates that come without one.
// GetKeyState is negative while the key is down.
UINT KeyFlags()
{
    UINT flags = 0;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= MK_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= MK_SHIFT;
    return flags;
}
} // namespace

// Writes one to three bytes, so u must not exceed 0xFFFF; the calls in SelectedText and TypeAhead
// keep to that. U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
void CFontSampleView::AppendUtf8(std::string& out, uint32_t u)
{
    if (u < 0x80)
        out += char(u);
    else if (u < 0x800)
    {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    }
    else
    {
        out += char(0xE0 | ((u >> 12) & 0x0F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// ---- selection ---------------------------------------------------------------------

void CFontSampleView::ApplySelectionFlags()
{
    // Mirrors the range m_selStart to m_selEnd, the end not included, into the items; a start of
    // -1 means no selection. Painting and SelectedText read the flags and not the range, so both
    // have to be kept in step.
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i].selected = m_selStart >= 0 && int32_t(i) >= m_selStart && int32_t(i) < m_selEnd;
}

// Takes the two ends in either order and clamps them to the text. Ends 5 and 2 select the items 2,
// 3 and 4. Equal ends mean no selection and are stored as -1, never as an empty range.
void CFontSampleView::SetSelection(int32_t start, int32_t end)
{
    const int32_t count = int32_t(m_items.size());
    start = std::clamp(start, int32_t(0), count);
    end = std::clamp(end, int32_t(0), count);
    if (start > end)
        std::swap(start, end);
    if (start == end)
        m_selStart = m_selEnd = -1;
    else
    {
        m_selStart = start;
        m_selEnd = end;
    }
    ApplySelectionFlags();
    if (IsWindow())
        Invalidate(FALSE);
}

void CFontSampleView::ClearSelection()
{
    const bool had = m_selStart >= 0;
    m_selStart = m_selEnd = -1;
    ApplySelectionFlags();
    if (had && IsWindow())
        Invalidate(FALSE);
}

void CFontSampleView::SelectAll()
{
    const int32_t count = int32_t(m_items.size());
    m_caretAtLineEnd = true;
    SetCurrentItem(count);
    SetSelection(0, count);
}

// Call it after the caret has moved, with the position it had before. The selection end that stood
// at the old caret follows it, and the other end is the anchor. With 3 to 6 selected and the caret
// going from 6 to 8, the range becomes 3 to 8. Going from 6 to 1 gives 1 to 3, as SetSelection
// swaps the ends.
void CFontSampleView::ExtendSelection(int32_t oldCaret, bool shift)
{
    if (!shift)
    {
        ClearSelection();
        return;
    }
    const int32_t caret = m_caret < 0 ? 0 : m_caret;
    if (m_selStart < 0)
        SetSelection(oldCaret, caret);
    else if (m_selStart == oldCaret)
        SetSelection(caret, m_selEnd);
    else if (m_selEnd == oldCaret)
        SetSelection(m_selStart, caret);
    else
        SetSelection(oldCaret, caret);
}

// ---- caret positions -----------------------------------------------------------------

bool CFontSampleView::IsStop(int32_t position) const
{
    // Positions lie between items and run from 0 to count, so there is one more of them than there
    // are items. Position count is a stop in Text mode alone, since no item follows it.
    const int32_t count = int32_t(m_items.size());
    if (position < 0 || position > count)
        return false;
    if (m_mode == kSampleModeText)
        return true;
    // Outside Text mode the position names its current item: the one after it.
    if (position >= count || m_items[size_t(position)].glyph < 0)
        return false;
    return m_mode != kSampleModeKerning || !StartsLine(position);
}

// Finds the first and last stop of the current mode. For one line of four glyphs that is 0 to 4 in
// Text mode, 0 to 3 in Metrics and 1 to 3 in Kerning. Without a stop, first ends at count and last
// at -1, and the result is false.
bool CFontSampleView::ValidRange(int32_t& first, int32_t& last) const
{
    const int32_t count = int32_t(m_items.size());
    if (m_mode == kSampleModeText)
    {
        first = 0;
        last = count;
        return true;
    }
    first = 0;
    while (first < count && !IsStop(first))
        ++first;
    last = count;
    while (last >= 0 && !IsStop(last))
        --last;
    return first <= last;
}

// Finds the caret position on a line for a view x. On a wrapped line the end and the start of the
// next line share one position, and atLineEnd tells which of them is meant. With cells 0 to 10 and
// 10 to 20, an x of 4 gives the position before the first glyph, 7 or 12 the one between them, and
// 25 the one after the second.
int32_t CFontSampleView::PositionOnLine(int32_t line, int32_t x, bool* atLineEnd) const
{
    const int32_t count = int32_t(m_items.size());
    bool unused = false;
    bool& wrapEnd = atLineEnd ? *atLineEnd : unused;
    wrapEnd = false;
    int32_t lastOnLine = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const SSampleItem& item = m_items[size_t(i)];
        if (item.line != line)
        {
            if (item.line > line)
                break;
            continue;
        }
        if (item.glyph < 0 || x < (item.cell.left + item.cell.right) / 2)
            return i;
        if (x < item.cell.right)
        {
            wrapEnd = i + 1 < count && m_items[size_t(i + 1)].line > line;
            return i + 1;
        }
        lastOnLine = i;
    }
    // No item lies on the line, as on the empty line behind a final line break, so the caret goes
    // to the end of the text.
    if (lastOnLine < 0)
        return count;
    // A line break would have returned inside the loop, so the line ends in a glyph. If another
    // item follows, the line was wrapped there.
    wrapEnd = lastOnLine + 1 < count;
    return lastOnLine + 1;
}

// The same search as PositionOnLine, but the row comes from the point's y. It relies on items
// being stored from the top row to the bottom one. A point below all rows gives the end of the
// text.
int32_t CFontSampleView::CaretPositionAt(CPoint point, bool* atLineEnd) const
{
    const int32_t count = int32_t(m_items.size());
    bool unused = false;
    bool& wrapEnd = atLineEnd ? *atLineEnd : unused;
    wrapEnd = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const SSampleItem& item = m_items[size_t(i)];
        // Above this item's row: past the end of an earlier line, before
        // its line break or, on a wrapped line, after its last item.
        if (point.y < item.cell.top)
        {
            if (i > 0 && m_items[size_t(i - 1)].glyph < 0)
                return i - 1;
            wrapEnd = i > 0;
            return i;
        }
        if (point.y >= item.cell.bottom)
            continue;
        if (item.glyph < 0 || point.x < (item.cell.left + item.cell.right) / 2)
            return i;
        // The right half of the last item on a row. Elsewhere on the row a right half falls
        // through, and the left half test of the next item returns the same position.
        if (i + 1 >= count || m_items[size_t(i + 1)].line != item.line)
        {
            wrapEnd = i + 1 < count && m_items[size_t(i + 1)].glyph >= 0;
            return i + 1;
        }
    }
    return count;
}

// Returns true when the key was taken, even if the caret could not move, and false for other keys,
// without a font or in Preview mode, so that the caller can pass the key on.
bool CFontSampleView::MoveCaret(UINT key, bool shift, bool ctrl)
{
    const bool caretKey = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_HOME ||
                          key == VK_END || key == VK_PRIOR || key == VK_NEXT;
    if (!caretKey || !Font() || m_mode == kSampleModePreview)
        return false;
    // Outside Text mode Ctrl with Left or Right changes the current item's value by 1, or by 5
    // with Shift. The other caret keys do nothing with Ctrl but still count as taken.
    if (ctrl && m_mode != kSampleModeText)
    {
        const int32_t amount = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
        if (amount)
            NudgeCurrent(shift ? 5 * amount : amount);
        return true;
    }
    int32_t first = 0, last = 0;
    const int32_t count = int32_t(m_items.size());
    if (count == 0 || !ValidRange(first, last))
        return true;
    const int32_t caret = m_caret < 0 ? first : m_caret;
    const bool atLineEnd = IsCaretAtLineEnd();
    // At the end of a wrapped line the caret belongs to the line of the item before it, otherwise
    // to that of the item after it. A caret behind the last item takes the last item's line.
    const int32_t line = atLineEnd ? m_items[size_t(caret - 1)].line : m_items[size_t(std::min(caret, count - 1))].line;
    bool wrapEnd = false;
    // A final line break opens an empty line that holds no item, hence the extra one.
    const int32_t lastLine = m_items.back().line + (m_items.back().glyph < 0 ? 1 : 0);
    int32_t target = caret;
    switch (key)
    {
    // Steps over positions that are no stops in this mode, such as line breaks outside Text mode.
    // When no stop is left, the caret stays where it is.
    case VK_LEFT:
        for (target = caret - 1; target >= first && !IsStop(target); --target)
            ;
        if (target < first)
            target = caret;
        break;
    case VK_RIGHT:
        for (target = caret + 1; target <= last && !IsStop(target); ++target)
            ;
        if (target > last)
            target = caret;
        break;
    case VK_HOME:
        // In Kerning mode the first glyph on a line has no partner before it, so Home goes to the
        // second.
        if (ctrl || line == 0)
            target = m_mode == kSampleModeKerning ? 1 : 0;
        else
        {
            target = 0;
            while (target < count && m_items[size_t(target)].line != line)
                ++target;
            if (m_mode == kSampleModeKerning)
                ++target;
        }
        break;
    case VK_END:
        // On the last line End stops in front of a final line break instead of behind it.
        if (ctrl || line >= lastLine)
            target = m_items.back().glyph < 0 ? count - 1 : count;
        else if (atLineEnd)
        {
            target = caret;
            wrapEnd = true;
        }
        else
        {
            target = caret;
            while (target < count && m_items[size_t(target)].line == line && m_items[size_t(target)].glyph >= 0)
                ++target;
            // Stopped on the next line's first item: the line is wrapped.
            wrapEnd = target < count && m_items[size_t(target)].glyph >= 0;
        }
        // So far target is the position behind the last glyph. The other modes name the item after
        // a position, so one step back selects that glyph: five glyphs give 5 in Text mode and 4
        // in Metrics.
        if (m_mode != kSampleModeText)
            --target;
        break;
    default:
    {
        // The page keys move by two lines, the arrows by one. The caret's left edge is the x
        // looked for on the new line.
        const int32_t lines = key == VK_PRIOR || key == VK_NEXT ? 2 : 1;
        const int32_t step = key == VK_UP || key == VK_PRIOR ? -1 : 1;
        const int32_t wanted = line + step * lines;
        RECT rect;
        const int32_t x = GetCaretRect(rect) ? int32_t(rect.left) : 0;
        // Going down past the last line ends at the end of the text in Text mode. Otherwise the
        // line is clamped, so Up on the first line searches that line again.
        if (wanted > lastLine && m_mode == kSampleModeText)
            target = count;
        else
            target = PositionOnLine(std::clamp(wanted, int32_t(0), lastLine), x, &wrapEnd);
        // The position found may be no stop in this mode. It is moved on in the key's direction,
        // and a moved position no longer stands at the wrapped end that was found.
        const int32_t hit = target;
        while (!IsStop(target) && target >= first && target <= last)
            target += step;
        wrapEnd = wrapEnd && target == hit;
        break;
    }
    }
    const int32_t wanted = target;
    // A target outside the mode's range, such as Home in Kerning mode on a text whose first pair
    // comes later, is pulled back to the nearest stop.
    target = std::clamp(target, first, last);
    const int32_t old = caret;
    // Only a text caret stands at a line's end; the other modes name an item.
    m_caretAtLineEnd = wrapEnd && target == wanted && m_mode == kSampleModeText;
    SetCurrentItem(target);
    // Runs after the caret has moved, as ExtendSelection compares the old position with the new
    // one. Without Shift it clears the selection.
    if (m_mode == kSampleModeText)
        ExtendSelection(old, shift);
    return true;
}

// Moves the current item by step and goes on by the same step while it lands on a position that is
// no stop. In Metrics mode with a line break as item 2, a step of 1 from item 1 reaches item 3.
// Past either end it stays at the first or last stop.
void CFontSampleView::StepGlyph(int step)
{
    int32_t first = 0, last = 0;
    if (!Font() || !ValidRange(first, last))
        return;
    int32_t target = (m_caret < 0 ? first : m_caret) + step;
    while (target >= first && target <= last && !IsStop(target))
        target += step;
    SetCurrentItem(std::clamp(target, first, last));
}

// ---- clipboard ------------------------------------------------------------------------

std::function<bool(const std::string&)>& CFontSampleView::TextClipboardWriter()
{
    // Returned by reference, so the writer can be exchanged for another at run time. CopyText
    // treats an empty one as a failed copy.
    static std::function<bool(const std::string&)> writer = WriteText;
    return writer;
}

// Turns the selected items into UTF-8, with a carriage return for each line break. A glyph is
// copied under its first Unicode value, whatever slot the item was typed with, and glyphs without
// a value are left out.
std::string CFontSampleView::SelectedText() const
{
    std::string text;
    CBmpFont* font = Font();
    if (!font)
        return text;
    for (const SSampleItem& item : m_items)
    {
        if (!item.selected)
            continue;
        if (item.glyph < 0)
        {
            text += '\r';
            continue;
        }
        const CGlyph* glyph = font->GetGlyph(item.glyph);
        const uint16_t u = glyph ? glyph->GetFirstUnicode() : 0xFFFF;
        if (u != 0 && u != 0xFFFF)
            AppendUtf8(text, u);
    }
    return text;
}

// Returns true once the writer has taken the text. An empty result, also from selected glyphs that
// have no Unicode value, returns false without a message, and CutText then deletes nothing.
bool CFontSampleView::CopyText()
{
    const std::string text = SelectedText();
    if (text.empty())
        return false;
    const auto& writer = TextClipboardWriter();
    if (writer && writer(text))
        return true;
    ShowMessageBox(0, "The sample text could not be put on the clipboard.", kStrCaption, kMbOk | kMbIconExclamation);
    return false;
}

void CFontSampleView::CutText()
{
    // The items go only once the clipboard holds them.
    if (CopyText())
        DeleteItems(true);
}

void CFontSampleView::PasteText()
{
    if (!Font() || !IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard())
        return;
    std::string text;
    const bool got = GetClipboardText(CF_TEXT, text);
    // Closed before the insertion, which may show a message box; other programs could not use the
    // clipboard while that stands open.
    CloseClipboard();
    if (!got)
        return;
    InsertLines(text);
    if (IsWindow())
        Invalidate(FALSE);
}

// Replaces the selection, or inserts at the caret. False means that there is no font or that lines
// past kMaxPastedLines were dropped; in the second case the lines before them are in the text all
// the same.
bool CFontSampleView::InsertLines(const std::string& text)
{
    if (!Font())
        return false;
    if (m_selStart >= 0)
        DeleteItems(true);
    // The lines past the bound are not read at all.
    const std::string_view kept = std::string_view(text).substr(0, SampleLinesPrefix(text, kMaxPastedLines));
    std::vector<SSampleItem> inserted;
    ParseLines(SplitSampleLines(DecodeSampleText(kept, AnsiCodePageCharacter), kMaxPastedLine), inserted);
    // Taken after the deletion, which can change both the caret and the number of items. A missing
    // caret, -1, counts as the start of the text.
    const int32_t caret = std::clamp(m_caret < 0 ? 0 : m_caret, int32_t(0), int32_t(m_items.size()));
    m_items.insert(m_items.begin() + caret, inserted.begin(), inserted.end());
    SetCaret(caret + int32_t(inserted.size()));
    SyncTextBox();
    // A shorter prefix means that lines were cut off. The message comes last, when items, caret
    // and text box already agree.
    if (kept.size() == text.size())
        return true;
    ShowMessageBox(0, LinesLeftOutText(kMaxPastedLines), kStrCaption, kMbOk | kMbIconExclamation);
    return false;
}

// ---- type-ahead --------------------------------------------------------------------------

bool CFontSampleView::TypeAhead(uint32_t character, uint32_t tick)
{
    CBmpFont* font = Font();
    // Space and control characters are refused, as is everything from 0xFFFF up, so the value fits
    // the uint16_t of the Unicode lookup.
    if (!font || !m_pDocument || m_mode == kSampleModeText || character <= 0x20 || character >= 0xFFFF)
        return false;
    std::string typed;
    AppendUtf8(typed, character);
    // The unsigned difference stays right when the tick counter wraps: a tick of 5 after
    // 0xFFFFFFF0 gives 21.
    const bool extend = !m_typeAhead.empty() && tick - m_typeAheadTick < kTypeAheadMs &&
                        m_typeAhead.size() + typed.size() <= kTypeAheadBytes;
    m_typeAhead = extend ? m_typeAhead + typed : typed;
    m_typeAheadTick = tick;
    // One character is looked up by its value, more as a glyph name.
    auto find = [&](const std::string& text) {
        return text == typed && character >= 0x80 ? font->FindByUnicode(uint16_t(character))
                                                  : m_pDocument->FindGlyphByText(text);
    };
    GlyphIndexEx found = find(m_typeAhead);
    // The longer text names no glyph, so the new character starts over on its own. After "A" and a
    // quick "x", a font without a glyph for "Ax" is searched for "x".
    if (found.glyph < 0 && m_typeAhead != typed)
    {
        m_typeAhead = typed;
        found = find(typed);
    }
    // A text without caret has no current item to replace.
    if (found.glyph < 0 || (m_caret < 0 && !m_items.empty()))
        return false;
    // An empty text gets a caret first, so that the glyph has a place to go.
    if (m_items.empty())
        SetCaret(0);
    ReplaceItem(found.glyph, 0);
    // ReplaceItem is given the glyph alone, so the Unicode slot through which it was found is
    // stored afterwards.
    if (const int32_t current = CurrentItem(); current >= 0)
        m_items[size_t(current)].unicodeSlot = found.slot;
    SyncTextBox();
    return true;
}

// ---- mouse ----------------------------------------------------------------------------------

bool CFontSampleView::OnTextMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A selection drag that has begun goes on being handled even if the mode changes, so that
    // letting the button go still ends it and frees the capture.
    if (m_mode != kSampleModeText && !m_selecting)
        return false;
    const CPoint point = PointOf(lParam);
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        if (!Font())
            return false;
        // Read before the caret moves: with Shift held, ExtendSelection needs it as the end that
        // moves or as the anchor.
        const int32_t old = m_caret < 0 ? 0 : m_caret;
        const int32_t position = CaretPositionAt(point, &m_caretAtLineEnd);
        SetCurrentItem(position);
        ExtendSelection(old, (wParam & MK_SHIFT) != 0);
        m_selecting = true;
        SetCapture();
        return true;
    }
    case WM_MOUSEMOVE:
    {
        if (!m_selecting || !(wParam & MK_LBUTTON))
            return false;
        bool atLineEnd = false;
        const int32_t position = CaretPositionAt(point, &atLineEnd);
        // The flag is compared as well, because at a wrap the same position can stand at the end
        // of one line or at the start of the next.
        if (position != m_caret || atLineEnd != m_caretAtLineEnd)
        {
            const int32_t old = m_caret < 0 ? 0 : m_caret;
            m_caretAtLineEnd = atLineEnd;
            SetCurrentItem(position);
            ExtendSelection(old, true);
        }
        return true;
    }
    case WM_LBUTTONUP:
        // The move handled below demands MK_LBUTTON, which the button-up message no longer
        // carries, so the flag is added to wParam. m_selecting has to stay set until that move is
        // done.
        if (!m_selecting)
            return false;
        // The selection ends where the button is let go.
        OnTextMouse(WM_MOUSEMOVE, wParam | MK_LBUTTON, lParam);
        m_selecting = false;
        if (CWnd::GetCapture() == this)
            ReleaseCapture();
        return true;
    default: return false;
    }
}

bool CFontSampleView::OnHandScroll(UINT message, WPARAM, LPARAM lParam)
{
    const CPoint point = PointOf(lParam);
    switch (message)
    {
    case WM_LBUTTONDOWN:
    {
        // Preview mode scrolls by a plain drag, Metrics and Kerning need Space held down, and Text
        // mode has no hand. With neither scroll bar shown, the click is left to other handlers.
        const bool editing = m_mode == kSampleModeMetrics || m_mode == kSampleModeKerning;
        const bool wanted = m_mode == kSampleModePreview || (editing && GetKeyState(VK_SPACE) < 0);
        if (!wanted || (!m_barShown[0] && !m_barShown[1]))
            return false;
        m_handScrolling = true;
        m_handPoint = point;
        SetCapture();
        SetCursorFor(point.x, point.y, 0);
        return true;
    }
    case WM_MOUSEMOVE:
    {
        if (!m_handScrolling)
            return false;
        // The text follows the hand on the axes that scroll.
        const int32_t dx = m_barShown[0] ? m_handPoint.x - point.x : 0;
        const int32_t dy = m_barShown[1] ? m_handPoint.y - point.y : 0;
        // The reference point moves on only after ScrollBy reports a scroll. Movement it did not
        // use stays in the difference and counts towards the next try.
        if ((dx || dy) && ScrollBy(dx, dy, true))
        {
            m_handPoint = point;
            // Paints at once, so that the text keeps up with the hand instead of waiting for the
            // queue to empty.
            UpdateWindow();
        }
        return true;
    }
    case WM_LBUTTONUP:
        if (!m_handScrolling)
            return false;
        // The text ends under the point where the button is let go.
        OnHandScroll(WM_MOUSEMOVE, MK_LBUTTON, lParam);
        m_handScrolling = false;
        if (CWnd::GetCapture() == this)
            ReleaseCapture();
        // Comes after m_handScrolling is cleared, otherwise the hand cursor would stay.
        SetCursorFor(point.x, point.y, 0);
        return true;
    default: return false;
    }
}

void CFontSampleView::OnDoubleClick(CPoint point, UINT flags)
{
    SetFocus();
    if (!m_pDocument || !Font())
        return;
    // Text mode: the item before the caret position of the point.
    const int32_t item = m_mode == kSampleModeText ? CaretPositionAt(point) - 1 : ItemAt(point);
    // Covers a point that hits no item, a caret position of 0, which gives -1 here, and line
    // breaks, which have no glyph to edit.
    if (item < 0 || item >= int32_t(m_items.size()) || m_items[size_t(item)].glyph < 0)
        return;
    m_pDocument->EditGlyph(m_items[size_t(item)].glyph, 0, (flags & MK_SHIFT) != 0);
}

// ---- cursors --------------------------------------------------------------------------------

int CFontSampleView::SetCursorFor(int32_t x, int32_t y, UINT flags)
{
    int id = 0;
    const CPoint point(x, y);
    // The order of the tests is the order of precedence: a running hand scroll beats the hot
    // lines, these beat the text cursor, and the item tests come last.
    if (m_mode == kSampleModePreview || m_handScrolling)
        id = kSampleCursorHand;
    else if (m_hotLines.SetCursor(point, uint16_t(flags)))
        id = kSampleCursorHotLine;
    else if (m_mode == kSampleModeText)
        id = kSampleCursorText;
    else if (GetKeyState(VK_SPACE) < 0)
        id = kSampleCursorHand;
    else
    {
        // The handle test must not change a running drag's handle.
        const bool advance = m_dragAdvance, left = m_dragLeftEdge, right = m_dragRightEdge, base = m_dragBaseline;
        // HitHandle answers through the m_drag flags as well as its result. They are copied out
        // here before the saved values go back.
        const bool onHandle = HitHandle(x, y);
        const bool onEdge = m_dragLeftEdge || m_dragRightEdge;
        const bool onBaseline = m_dragBaseline;
        m_dragAdvance = advance;
        m_dragLeftEdge = left;
        m_dragRightEdge = right;
        m_dragBaseline = base;
        const int32_t current = CurrentItem();
        const int32_t over = ItemAt(point);
        if (m_mode == kSampleModeMetrics)
        {
            if (onHandle && onEdge)
                id = kSampleCursorEdge;
            else if (onHandle && onBaseline)
                id = kSampleCursorBaseline;
            else if (current >= 0 && over == current + 1 && m_items[size_t(over)].line == m_items[size_t(current)].line)
                id = kSampleCursorAdvance;
            else if (current >= 0 && over == current)
                id = (flags & MK_CONTROL) ? kSampleCursorBodyCtrl
                     : (flags & MK_SHIFT) ? kSampleCursorBodyShift
                                          : kSampleCursorBody;
        }
        else if (m_mode == kSampleModeKerning)
        {
            if (onHandle)
                id = kSampleCursorEdge;
            else if (current >= 0 && over == current)
                id = kSampleCursorAdvance;
        }
    }
    m_cursorShown = id;
    // The hot lines have already set their own cursor in the test above, and CursorOf would put an
    // arrow over it.
    if (id != kSampleCursorHotLine)
        ::SetCursor(CursorOf(id));
    return id;
}

// Sets the cursor again when no mouse message brings a position. Outside the client area it acts
// during a hand scroll only, as the cursor there belongs to another window.
void CFontSampleView::UpdateCursorAtPointer()
{
    if (!IsWindow())
        return;
    POINT screen{0, 0};
    ::GetCursorPos(&screen);
    CPoint point(screen.x, screen.y);
    ScreenToClient(&point);
    if (GetClientRect().PtInRect(point) || m_handScrolling)
        SetCursorFor(point.x, point.y, KeyFlags());
}

// ---- drops ---------------------------------------------------------------------------------------

bool CFontSampleView::AcceptsDrop(int kind, CWnd* source) const
{
    // Glyph numbers have a meaning within one document only, so the source must be a font view on
    // the same one. A null source or another kind of window fails the cast and is refused.
    const auto* view = dynamic_cast<CFontSubView*>(source);
    return kind == kDragKindGlyphs && view && m_pDocument && view->GetDocument() == m_pDocument &&
           source != static_cast<const CWnd*>(this);
}

// Puts the glyphs dragged from a font window into the text: in place of all items with replaceAll,
// else over the selection, else at the pointer.
bool CFontSampleView::DropGlyphs(CWnd* source, bool replaceAll)
{
    auto* view = dynamic_cast<CFontSubView*>(source);
    if (!AcceptsDrop(kDragKindGlyphs, source) || !view || !Font())
        return false;
    const std::vector<int32_t>& block = CFontSubView::GlyphDragList();
    if (block.size() < 3 || block[2] <= 0)
        return false;
    // Entry 2 of the list holds the number of cells, and the cells start at entry 3. The minimum
    // keeps the loop inside the list: a count of 5 with three cells present gives 3.
    const size_t cells = std::min(size_t(block[2]), block.size() - 3);
    // Stays set while the items and the caret change. There is no return before the reset, and a
    // new one in between would leave it set.
    m_dropping = true;
    if (replaceAll)
    {
        ClearSelection();
        m_items.clear();
        m_caret = 0;
    }
    if (m_selStart >= 0)
        DeleteItems(true);
    else if (!replaceAll)
    {
        CPoint point = CDragPlatform::Get().ScreenToClient(this, CDragPlatform::Get().GetCursorPos());
        SetCaret(CaretPositionAt(point));
    }
    std::vector<SSampleItem> dropped;
    for (size_t k = 0; k < cells; ++k)
    {
        // The list holds index positions of the source view, which that view translates into a
        // glyph and a slot. Cells without a glyph are skipped.
        const GlyphIndexEx entry = view->GetIndexEntry(block[3 + k]);
        if (entry.glyph < 0)
            continue;
        SSampleItem item;
        item.glyph = entry.glyph;
        item.unicodeSlot = entry.slot;
        dropped.push_back(item);
    }
    const int32_t caret = std::clamp(m_caret < 0 ? 0 : m_caret, int32_t(0), int32_t(m_items.size()));
    m_items.insert(m_items.begin() + caret, dropped.begin(), dropped.end());
    SetCaret(caret + int32_t(dropped.size()));
    SyncTextBox();
    m_dropping = false;
    if (IsWindow())
    {
        // With the focus here the caret behind the new glyphs becomes visible, as DrawTextCaret
        // asks for it.
        SetFocus();
        Invalidate(FALSE);
    }
    return true;
}

// Returns whether the message was a drag message; the answer for the sender goes into result. The
// query or enter message stores the source window, and the drop message uses it.
bool CFontSampleView::OnDragMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_DRAG_QUERY:
        m_dropSource = DragSourceFromParam(lParam);
        result = AcceptsDrop(int(wParam), m_dropSource) ? DRAG_ACCEPT : 0;
        return true;
    case WM_DRAG_ENTER:
    case WM_DRAG_END:
        m_dropSource = DragSourceFromParam(lParam);
        result = 0;
        return true;
    case WM_DRAG_MOVE:
        // The caret shows where the glyphs will go (not while Ctrl or Shift is held).
        if (const auto* point = reinterpret_cast<const POINT*>(lParam);
            point && Font() && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) >= 0)
        {
            // Following the pointer gives up the selection. With Ctrl or Shift held this is
            // skipped, so the selection survives and DropGlyphs replaces it.
            ClearSelection();
            bool atLineEnd = false;
            const int32_t position = CaretPositionAt(CPoint(point->x, point->y), &atLineEnd);
            if (position != m_caret || atLineEnd != m_caretAtLineEnd)
            {
                m_caretAtLineEnd = atLineEnd;
                SetCurrentItem(position, true);
            }
        }
        result = 0;
        return true;
    case WM_DRAG_DROP:
        // Alt held during the drop replaces the whole text.
        result = int(wParam) == kDragKindGlyphs && DropGlyphs(m_dropSource, GetKeyState(VK_MENU) < 0) ? 1 : 0;
        m_dropSource = nullptr;
        return true;
    default: return false;
    }
}
