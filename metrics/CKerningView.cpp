/*
 * Presents the open font as a list table, with one row per glyph in mode 2 and one row per kerning
 * pair in mode 3. A row holds no text, just a key (a glyph index or a packed pair) in its item
 * data, and cell texts, sort order and selection commands work from that key and the document's
 * font. Edits, pastes and deletions are sent to the document, while the On... handlers bring rows,
 * keys and selection in line with what has changed there. m_quietSelect is raised around selection
 * changes made by the code, so that they do not drive the sample view as a user's click would.
 * Column widths live in member arrays between the profile and the list, and must be read back from
 * the list before its columns go.
 */
#include "metrics/CKerningView.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "app/KeyboardState.h"
#include "app/StringTable.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontDocument.h"
#include "metrics/CFontSampleView.h"
#include "metrics/GlyphIdentifiers.h"
#include "platform/CWinApp.h"
#include "platform/Clipboard.h"

namespace
{
constexpr const char* kSection = "MetricsWindow";
// 'KVsf': the placement kind of the table's stored widths.
constexpr int32_t kPlacementKind = 1263956838;

// Deletes the closed in-place editors.
constexpr UINT WM_RELEASE_CELL_EDITS = WM_USER + 0x1E1;

std::string RangeMessage(int64_t lowest, int64_t highest)
{
    return "Please enter an integer between " + std::to_string(lowest) + " and " + std::to_string(highest) + ".";
}

bool WritePairText(const std::string& text)
{
    // No clipboard means nothing to close. After a successful open, all paths run through
    // CloseClipboard.
    if (!OpenClipboard())
        return false;
    bool ok = EmptyClipboard();
    // The put stands left of && so that it is tried even when an earlier step failed; the same
    // holds for CloseClipboard below, which must run whatever ok says.
    ok = PutTextOnClipboard(text, CF_TEXT) && ok;
    ok = PutTextOnClipboard(text, RegisterClipboardFormat("Pixmarque Class ID")) && ok;
    return CloseClipboard() && ok;
}

struct SColumnTitle
{
    // Id looked up in the string table first; the text beside it is used when the lookup gives
    // null or an empty string.
    int32_t stringId;
    const char* text;
};
constexpr SColumnTitle kMetricsTitles[CKerningView::kMetricsColumns] = {
    {51819, "Name"},   {50459, "Width"},  {50458, "Left"}, {50461, "Right"},
    {50460, "ScWidth"}, {50462, "Bottom"}, {50463, "BdWt"}, {50464, "BdHt"},
};
constexpr SColumnTitle kKerningTitles[CKerningView::kKerningColumns] = {
    {50454, "1st"}, {50455, "2nd"}, {50456, "Value"}};

std::string Title(const SColumnTitle& title)
{
    const char* text = LoadAppString(title.stringId);
    return text && *text ? text : title.text;
}

// Name order: glyphs without Unicode value first, by name (shorter first,
// then byte by byte), then by first Unicode value.
bool NameLess(const CGlyph* a, const CGlyph* b)
{
    // A null glyph sorts before a real one and two nulls are equal, which keeps this a strict
    // ordering, as std::stable_sort requires.
    if (!a || !b)
        return !a && b;
    const uint16_t ua = a->GetFirstUnicode(), ub = b->GetFirstUnicode();
    if ((ua == 0xFFFF) != (ub == 0xFFFF))
        return ua == 0xFFFF;
    if (ua != 0xFFFF)
        return ua < ub;
    const std::string na = a->GetName(), nb = b->GetName();
    // Length decides before content, so "z" comes before "aa".
    if (na.size() != nb.size())
        return na.size() < nb.size();
    return na < nb;
}

// Equal in order, not the same glyph: two glyphs with the same first Unicode value compare equal
// here, and RowLess then goes on to its next criterion.
bool NameEqual(const CGlyph* a, const CGlyph* b) { return !NameLess(a, b) && !NameLess(b, a); }

// Right side bearing as the table shows it: advance − box width − x offset.
int32_t RightBearing(const CGlyph& g) { return int32_t(g.GetAdvance()) - g.GetWidth() - g.GetXOffset(); }

// Metric kinds of the document's SetGlyphsMetric by table column.
constexpr int32_t kMetricKinds[CKerningView::kMetricsColumns] = {0, 3, 1, 6, 4, 2, 0, 0};
} // namespace

CKerningView::CKerningView() : CListCtrlEx(kSection), CFontSubView(this) { ReadWidths(); }

CKerningView::~CKerningView()
{
    // Closing moves the editor into m_closedEdits and posts a message to free it. The list is
    // cleared at once, since the destructor cannot wait for that message.
    CloseCellEdit();
    m_closedEdits.clear();
    WriteWidths();
    SetDocument(nullptr);
}

bool CKerningView::CreateTable(const CRect& rect, CWnd* parent, UINT id)
{
    // LVS_SHOWSELALWAYS keeps the selected rows visible while the in-place editor has the focus;
    // those rows are the ones an edit applies to.
    if (!Create(LVS_REPORT | LVS_SHOWSELALWAYS | LVS_ALIGNLEFT | WS_VISIBLE, rect, parent, id))
        return false;
    GetHeaderCtrlEx();
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    return true;
}

// Null without a document or without a font, so callers test the result before use.
CBmpFont* CKerningView::Font() const { return m_pDocument ? m_pDocument->GetFont() : nullptr; }

// Any index outside the font gives null, so a row key that fits no glyph leads to an empty cell or
// a zero instead of a read out of range.
const CGlyph* CKerningView::GlyphOf(int32_t glyph) const
{
    CBmpFont* font = Font();
    return font && glyph >= 0 && glyph < font->GetGlyphCount() ? font->GetGlyph(glyph) : nullptr;
}

// ---------------------------------------------------------------- widths

int32_t CKerningView::GetPlacementKind(const char*) { return kPlacementKind; }

void CKerningView::ReadWidths()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // On entry the arrays hold the defaults, which serve as fallbacks. A flag stays true only if
    // every width of its table equals its default; a single differing value makes the whole table
    // count as pixel widths.
    m_metricsWidthsDefault = m_kerningWidthsDefault = true;
    for (int i = 0; i < kMetricsColumns; ++i)
    {
        const int32_t fallback = m_metricsWidths[i];
        // The clamp keeps a damaged profile value from giving a negative or huge column.
        m_metricsWidths[i] = std::clamp(
            app->GetProfileInt(kSection, MakePlacementKey("MetricsColWidth", i), fallback), 0, 0x7FFF);
        m_metricsWidthsDefault = m_metricsWidthsDefault && m_metricsWidths[i] == fallback;
    }
    for (int i = 0; i < kKerningColumns; ++i)
    {
        const int32_t fallback = m_kerningWidths[i];
        m_kerningWidths[i] = std::clamp(
            app->GetProfileInt(kSection, MakePlacementKey("KerningColWidth", i), fallback), 0, 0x7FFF);
        m_kerningWidthsDefault = m_kerningWidthsDefault && m_kerningWidths[i] == fallback;
    }
}

void CKerningView::WriteWidths()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // The table on screen may have been resized since its widths were last noted, so they are
    // fetched first. Both tables are then written, whichever is showing.
    RememberColumnWidths();
    for (int i = 0; i < kMetricsColumns; ++i)
        app->WriteProfileInt(kSection, MakePlacementKey("MetricsColWidth", i), m_metricsWidths[i]);
    for (int i = 0; i < kKerningColumns; ++i)
        app->WriteProfileInt(kSection, MakePlacementKey("KerningColWidth", i), m_kerningWidths[i]);
}

void CKerningView::RememberColumnWidths()
{
    // The column count is checked as well as the mode, because columns may be absent while m_mode
    // still names a table; the remembered widths then stay as they are.
    if (m_mode == 2 && GetColumnCount() == kMetricsColumns)
    {
        // A hidden column keeps the width it had when shown.
        for (int i = 0; i < kMetricsColumns; ++i)
            if (GetHeaderCtrlEx().IsColumnVisible(i))
                m_metricsWidths[i] = GetColumnWidth(i);
    }
    else if (m_mode == 3 && GetColumnCount() == kKerningColumns)
        for (int i = 0; i < kKerningColumns; ++i)
            m_kerningWidths[i] = GetColumnWidth(i);
}

// ---------------------------------------------------------------- mode and rows

void CKerningView::SetTableMode(int mode, bool sampleInTextMode)
{
    if (mode == m_mode)
        return;
    CloseCellEdit();
    SetRedraw(FALSE);
    // This must come before the columns are deleted and before m_mode changes, since both calls
    // work on the old table's columns and the old mode picks where they are stored.
    if (GetColumnCount() > 0 && (m_mode == 2 || m_mode == 3))
    {
        RememberColumnWidths();
        SaveColumnLayout(m_mode == 3);
    }
    while (GetColumnCount() > 0)
        DeleteColumn(GetColumnCount() - 1);
    m_mode = mode;
    m_sampleInTextMode = sampleInTextMode ? 1 : 0;
    // Other modes have no columns: FillRows empties the table and returns early for them.
    if (mode != 2 && mode != 3)
    {
        FillRows();
        SetRedraw(TRUE);
        Invalidate();
        return;
    }
    const bool metrics = mode == 2;
    int32_t* widths = metrics ? m_metricsWidths : m_kerningWidths;
    // A reference, so that clearing it below clears the member and the scaling is not repeated.
    bool& defaults = metrics ? m_metricsWidthsDefault : m_kerningWidthsDefault;
    const int count = metrics ? kMetricsColumns : kKerningColumns;
    const int clientWidth = GetClientRect().Width();
    bool fresh = false;
    // A width of 25 in a 400 pixel client area becomes 25 * 400 / 100 = 100 pixels. Scaling that
    // again would give 400, hence the flag. A client area without width cannot be scaled from and
    // leaves the flag set.
    if (defaults && clientWidth >= 1)
    {
        // The defaults are percentages of the client width.
        for (int i = 0; i < count; ++i)
            widths[i] = widths[i] * clientWidth / 100;
        defaults = false;
        fresh = true;
    }
    for (int i = 0; i < count; ++i)
        InsertColumn(i, Title(metrics ? kMetricsTitles[i] : kKerningTitles[i]), LVCFMT_LEFT, widths[i]);
    FillRows();
    // Freshly scaled widths are not overlaid with a saved layout; the metrics table then starts
    // with columns 4 to 7 hidden. The argument matches the one SaveColumnLayout gets: true for the
    // kerning table.
    if (!fresh)
        LoadColumnLayout(!metrics);
    else if (metrics)
        for (int i = 4; i < kMetricsColumns; ++i)
            GetHeaderCtrlEx().SetColumnVisible(i, false);
    SetRedraw(TRUE);
    Invalidate();
}

void CKerningView::FillRows()
{
    // The editor is tied to a row number, which means nothing once the rows are rebuilt.
    CloseCellEdit();
    DeleteAllItems();
    CBmpFont* font = Font();
    if (!font || (m_mode != 2 && m_mode != 3))
        return;
    // A counter and not a flag, so that quiet sections may nest.
    ++m_quietSelect;
    if (m_mode == 2)
    {
        for (int32_t g = 0; g < font->GetGlyphCount(); ++g)
            SetItemData(InsertItem(GetItemCount(), std::string()), uintptr_t(g));
    }
    else
    {
        for (const CKerningPairs& record : font->GetGlyphs().GetKerningList().Records())
            for (const SKerningListRecord& pair : record.pairs)
                SetItemData(InsertItem(GetItemCount(), std::string()), PairKey(record.left, pair.right));
    }
    --m_quietSelect;
    // Rows were added in font order; sorting last puts them in the order of the column the user
    // chose.
    SortByColumn(m_sortColumn);
}

int32_t CKerningView::MetricValue(int32_t glyph, int column) const
{
    // A missing glyph yields 0, the same as a column without a number, so callers cannot tell the
    // two apart by the result.
    const CGlyph* g = GlyphOf(glyph);
    if (!g)
        return 0;
    switch (column)
    {
    case 1: return g->GetAdvance();
    case 2: return g->GetXOffset();
    case 3: return RightBearing(*g);
    case 4: return g->GetScalableWidth();
    case 5: return g->GetYOffset();
    case 6: return g->GetWidth();
    case 7: return g->GetHeight();
    default: return 0;
    }
}

// Texts are made from the font at each call and stored nowhere, which is why a changed value needs
// no more than Invalidate to show up.
std::string CKerningView::GetCellText(int row, int column) const
{
    const uintptr_t key = GetItemData(row);
    if (m_mode == 2)
    {
        const CGlyph* g = GlyphOf(int32_t(key));
        if (!g || column < 0 || column >= kMetricsColumns)
            return std::string();
        return column == 0 ? g->GetName() : std::to_string(MetricValue(int32_t(key), column));
    }
    if (m_mode == 3)
    {
        const int32_t left = KeyLeft(key), right = KeyRight(key);
        switch (column)
        {
        case 0:
            if (const CGlyph* g = GlyphOf(left))
                return g->GetName();
            return std::string();
        case 1:
            if (const CGlyph* g = GlyphOf(right))
                return g->GetName();
            return std::string();
        case 2:
            if (CBmpFont* font = Font())
                return std::to_string(font->GetGlyphs().GetKerning(left, right));
            return std::string();
        default: return std::string();
        }
    }
    return std::string();
}

// Compares keys instead of row numbers, so the same order serves the full sort and the search for
// a new pair's place before it has a row.
bool CKerningView::RowLess(uintptr_t a, uintptr_t b, int column) const
{
    if (m_mode == 2)
    {
        const CGlyph* ga = GlyphOf(int32_t(a));
        const CGlyph* gb = GlyphOf(int32_t(b));
        if (!ga || !gb)
            return !ga && gb;
        // Names and numbers can tie between glyphs; neither is broken by the key, so the stable
        // sort leaves such rows in their previous order.
        if (column == 0)
            return NameLess(ga, gb);
        if (column >= 1 && column < kMetricsColumns)
            return MetricValue(int32_t(a), column) < MetricValue(int32_t(b), column);
        return a < b;
    }
    const int32_t la = KeyLeft(a), ra = KeyRight(a), lb = KeyLeft(b), rb = KeyRight(b);
    const CGlyph *gla = GlyphOf(la), *gra = GlyphOf(ra), *glb = GlyphOf(lb), *grb = GlyphOf(rb);
    switch (column)
    {
    // Ties on the first glyph are settled by the second, and the other way round for column 1.
    case 0:
        if (!NameEqual(gla, glb))
            return NameLess(gla, glb);
        return NameLess(gra, grb);
    case 1:
        if (!NameEqual(gra, grb))
            return NameLess(gra, grb);
        return NameLess(gla, glb);
    case 2:
    {
        CBmpFont* font = Font();
        const int32_t va = font ? font->GetGlyphs().GetKerning(la, ra) : 0;
        const int32_t vb = font ? font->GetGlyphs().GetKerning(lb, rb) : 0;
        // Lower values come first. With (A,V) and (A,T) both at -40, the value and the first glyph
        // tie, and T goes before V by its Unicode value.
        if (va != vb)
            return va < vb;
        if (!NameEqual(gla, glb))
            return NameLess(gla, glb);
        return NameLess(gra, grb);
    }
    default: return a < b;
    }
}

void CKerningView::SortByColumn(int column)
{
    struct SRow
    {
        uintptr_t key;
        UINT state;
    };
    // Keys and states are copied out, sorted and written back over the same rows. No row is
    // inserted or deleted, and selection and focus travel with the key they belong to.
    std::vector<SRow> rows;
    rows.reserve(size_t(GetItemCount()));
    for (int i = 0; i < GetItemCount(); ++i)
        rows.push_back({GetItemData(i), GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED)});
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const SRow& a, const SRow& b) { return RowLess(a.key, b.key, column); });
    // Writing the states back selects and deselects rows, which must not reach the sample view as
    // clicks.
    ++m_quietSelect;
    for (int i = 0; i < int(rows.size()); ++i)
    {
        SetItemData(i, rows[size_t(i)].key);
        SetItemState(i, rows[size_t(i)].state, LVIS_SELECTED | LVIS_FOCUSED);
    }
    --m_quietSelect;
    // The first selected row may have been sorted out of sight.
    if (const int first = GetNextItem(-1, LVNI_SELECTED); first >= 0)
        EnsureVisible(first, false);
    Invalidate();
}

void CKerningView::OnColumnClick(int column)
{
    CloseCellEdit();
    // A second click on the same title closes the editor but leaves the order alone; there is no
    // descending order.
    if (column != m_sortColumn)
    {
        m_sortColumn = column;
        SortByColumn(column);
    }
}

bool CKerningView::RowShowsGlyph(int row, int32_t glyph) const
{
    const uintptr_t key = GetItemData(row);
    // The whole key is the glyph index here, whereas a pair row counts when the glyph stands on
    // either side.
    if (m_mode == 2)
        return int32_t(key) == glyph;
    return KeyLeft(key) == glyph || KeyRight(key) == glyph;
}

void CKerningView::SelectOnlyRow(int row)
{
    ++m_quietSelect;
    // Index -1 addresses all items of a list control. A negative row, as FindItemByData gives for
    // a missing key, therefore just clears the selection.
    SetItemState(-1, 0, LVIS_SELECTED);
    if (row >= 0)
    {
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EnsureVisible(row, false);
    }
    --m_quietSelect;
}

// ---------------------------------------------------------------- in-place edit

bool CKerningView::IsCellEditable(int column) const
{
    if (m_mode == 3)
        return column == 2;
    // These are the columns with a nonzero entry in kMetricKinds; the name and the box size are
    // shown but not edited.
    if (m_mode == 2)
        return column >= 1 && column <= 5;
    return false;
}

void CKerningView::BeginCellEdit(int row, int column)
{
    // One editor exists at a time, and closing comes first even if the new cell turns out not to
    // be editable.
    CloseCellEdit();
    CRect cell;
    if (!IsCellEditable(column) || !GetSubItemRect(row, column, &cell))
        return;
    m_cellEdit = std::make_unique<CLCtrlEdit>();
    if (!m_cellEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, this, kCellEditId))
    {
        // A non-null m_cellEdit means an open editor everywhere else, so a failed creation must
        // not leave one behind.
        m_cellEdit.reset();
        return;
    }
    if (CFont* font = GetFont())
        m_cellEdit->SetFont(font);
    m_editRow = row;
    m_editColumn = column;
    // EndCellEdit compares against this to tell a refused entry from a text the user never
    // touched.
    m_editOldText = GetCellText(row, column);
    m_cellEdit->SetWindowText(m_editOldText);
    m_cellEdit->SetSel(0, -1);
    m_cellEdit->SetFocus();
}

// Drops the editor without storing its text; storing is up to EndCellEdit, which does it before
// calling here. Calling this with no editor open does nothing.
void CKerningView::CloseCellEdit()
{
    if (!m_cellEdit)
        return;
    // The editor's focus loss after this is no edit's end any more.
    std::unique_ptr<CLCtrlEdit> edit = std::move(m_cellEdit);
    m_editRow = m_editColumn = -1;
    // Asked before the editor is hidden, as hiding it can change the focus. The focus goes back to
    // the table only if the editor held it.
    const bool hadFocus = edit->IsWindow() && CWnd::GetFocus() == edit.get();
    // The editor may be in one of its own messages: it is hidden now and
    // deleted after them.
    if (edit->IsWindow())
        edit->ShowWindow(SW_HIDE);
    m_closedEdits.push_back(std::move(edit));
    // Without a posted message nothing would come to free the editors later, so they are freed
    // now.
    if (!IsWindow() || !PostMessage(WM_RELEASE_CELL_EDITS, 0, 0))
        m_closedEdits.clear();
    if (hadFocus && IsWindow())
        SetFocus();
}

bool CKerningView::ReadCellValue(const std::string& text, int32_t& value)
{
    // Accepts one whole decimal number with blanks around it: " +12 " gives 12, while "12a", "1.5"
    // and an empty text are refused. On refusal value keeps what it had.
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars takes a minus sign but no plus sign, so the plus is skipped by hand.
    if (*begin == '+')
        ++begin;
    int64_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    // Parsing in 64 bits lets somewhat too large numbers reach the range test; still larger ones
    // come back as an error code. The test on ptr catches trailing characters.
    if (ec != std::errc() || ptr != end || parsed < kMinValue || parsed > kMaxValue)
        return false;
    value = int32_t(parsed);
    return true;
}

void CKerningView::EndCellEdit(WPARAM code)
{
    // Ends that arrive while one is handled (the refusal's message box
    // takes the focus) are not ends of their own.
    if (!m_cellEdit || m_endingEdit)
        return;
    // Resets the flag on every way out of the switch; a return that left it set would make all
    // later ends be ignored.
    struct SEnding
    {
        bool& flag;
        explicit SEnding(bool& f) : flag(f) { flag = true; }
        ~SEnding() { flag = false; }
    } ending(m_endingEdit);
    switch (code)
    {
    case 0:
    case VK_RETURN:
    {
        // A focus loss to the editor's own message box is no end.
        if (code == 0 && m_cellEdit->IsWindow() && CWnd::GetFocus() == m_cellEdit.get())
            return;
        // Text and column are taken before storing, because handlers that rebuild rows call
        // CloseCellEdit, which resets m_editColumn and gives up the editor.
        const std::string text = m_cellEdit->GetWindowText();
        const int column = m_editColumn;
        std::string refusal = kBadNumber;
        const bool stored = m_mode == 3 ? ApplyKerningEdit(text) : ApplyMetricsEdit(column, text, &refusal);
        // A refused text that equals the old one is no mistake of the user's and closes quietly. A
        // changed one is dropped on focus loss, while after Enter the reason is shown and the
        // editor stays open.
        if (!stored && text != m_editOldText)
        {
            if (code == 0)
            {
                // Focus went elsewhere: the old value stays.
                CloseCellEdit();
                return;
            }
            ShowMessageBox(0, refusal, kStrCaption, kMbOk | kMbIconExclamation);
            // The editor may have been closed while the message box was up, so it is checked
            // again.
            if (m_cellEdit && m_cellEdit->IsWindow())
            {
                m_cellEdit->SetFocus();
                m_cellEdit->SetSel(0, -1);
            }
            return;
        }
        CloseCellEdit();
        return;
    }
    case VK_TAB:
    {
        const int step = IsShiftDown() ? -1 : 1;
        const int next = m_editColumn + step;
        // With no editable neighbour the editor stays where it is: in the metrics table at columns
        // 1 and 5, in the kerning table always, as column 2 is its only editable one. The row is
        // passed by value, so it outlives the reset of m_editRow in BeginCellEdit.
        if (next >= 0 && next < GetColumnCount() && IsCellEditable(next))
            BeginCellEdit(m_editRow, next);
        return;
    }
    case VK_ESCAPE: CloseCellEdit(); return;
    default: return;
    }
}

bool CKerningView::ApplyKerningEdit(const std::string& text)
{
    int32_t value = 0;
    if (m_mode != 3 || !m_pDocument || !Font() || !ReadCellValue(text, value))
        return false;
    // All selected rows get the value. With (3,7) and (3,9) selected, -20 gives 3,7,-20,3,9,-20,
    // and 6 / 3 = 2 pairs. The list is complete before the document is called, because
    // OnKerningPairChanged reduces the selection to one row and would cut the loop short.
    std::vector<int32_t> triples;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    {
        const uintptr_t key = GetItemData(row);
        triples.insert(triples.end(), {KeyLeft(key), KeyRight(key), value});
    }
    if (!triples.empty())
        m_pDocument->SetKerningPairs(int32_t(triples.size() / 3), triples.data(), true);
    Invalidate();
    return true;
}

bool CKerningView::ApplyMetricsEdit(int column, const std::string& text, std::string* refusal)
{
    int32_t value = 0;
    if (m_mode != 2 || !m_pDocument || !Font() || !ReadCellValue(text, value))
        return false;
    // Columns that cannot be set report success, so the editor closes without a message.
    if (column < 0 || column >= kMetricsColumns || kMetricKinds[column] == 0)
        return true;
    GlyphIndexesArray glyphs;
    // A right side bearing sets advance = value + x offset + box width,
    // which must stay in 16 bits for every selected glyph.
    int64_t lowest = kMinValue, highest = kMaxValue;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    {
        const int32_t glyph = int32_t(GetItemData(row));
        if (const CGlyph* g = GlyphOf(glyph); g && column == 3)
        {
            // The limits narrow to what suits all selected glyphs at once. An x offset of 2 and a
            // box width of 10 make rest 12 and lower the highest value to kMaxValue - 12; a rest
            // of -5 raises the lowest to kMinValue + 5.
            const int64_t rest = int64_t(g->GetXOffset()) + g->GetWidth();
            lowest = std::max<int64_t>(lowest, kMinValue - rest);
            highest = std::min<int64_t>(highest, kMaxValue - rest);
        }
        glyphs.Add(glyph);
    }
    // Other columns keep the full range that ReadCellValue has already checked, so only a right
    // side bearing is refused here. Earlier failures leave refusal as the caller set it.
    if (value < lowest || value > highest)
    {
        if (refusal)
            *refusal = RangeMessage(lowest, highest);
        return false;
    }
    if (glyphs.GetCount() > 0)
        m_pDocument->SetGlyphsMetric(glyphs, value, kMetricKinds[column], true);
    Invalidate();
    return true;
}

// ---------------------------------------------------------------- pairs

std::function<bool(const std::string&)>& CKerningView::PairClipboardWriter()
{
    // Returned by reference, so a caller can put another writer in place for the whole program. An
    // empty function is allowed and counts as a failed copy.
    static std::function<bool(const std::string&)> writer = WritePairText;
    return writer;
}

std::string CKerningView::SelectedPairsText() const
{
    CBmpFont* font = Font();
    if (m_mode != 3 || !font)
        return std::string();
    std::vector<SPixelKerningPair> pairs;
    // The pairs come out in the order shown in the table, with the values the font holds now.
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    {
        const uintptr_t key = GetItemData(row);
        pairs.push_back({KeyLeft(key), KeyRight(key), font->GetGlyphs().GetKerning(KeyLeft(key), KeyRight(key))});
    }
    return FormatKerningPairs(*font, pairs);
}

bool CKerningView::CopyPairs()
{
    const std::string text = SelectedPairsText();
    // Nothing to copy is no error worth a message, but it still returns false, so that CutPairs
    // deletes nothing.
    if (text.empty())
        return false;
    const auto& writer = PairClipboardWriter();
    if (writer && writer(text))
        return true;
    ShowMessageBox(0, "The kerning pairs could not be put on the clipboard.", kStrCaption,
                   kMbOk | kMbIconExclamation);
    return false;
}

void CKerningView::CutPairs()
{
    // Deletion depends on a successful copy; otherwise a busy clipboard would cost the user the
    // pairs.
    if (CopyPairs())
        DeletePairs();
}

void CKerningView::DeletePairs()
{
    if (m_mode != 3 || !m_pDocument || !Font())
        return;
    // The rows are not deleted here: OnKerningPairRemoved does that. Collecting all pairs first
    // keeps row numbers from shifting during the loop.
    std::vector<int32_t> pairs;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
    {
        const uintptr_t key = GetItemData(row);
        pairs.insert(pairs.end(), {KeyLeft(key), KeyRight(key)});
    }
    if (!pairs.empty())
        m_pDocument->RemoveKerningPairs(int32_t(pairs.size() / 2), pairs.data(), true);
}

void CKerningView::PastePairs()
{
    const UINT format = RegisterClipboardFormat("Pixmarque Class ID");
    std::string text;
    // Only the registered format is accepted, so plain text alone on the clipboard is not pasted.
    // The clipboard is opened last, when nothing else can make the method return with it open.
    if (m_mode != 3 || !IsClipboardFormatAvailable(format) || !OpenClipboard())
        return;
    const bool got = GetClipboardText(format, text);
    // Closed before the pairs are read in, so that other programs are not locked out while the
    // document changes.
    CloseClipboard();
    if (got)
        ReadPairs(text);
}

void CKerningView::ReadPairs(std::string_view text)
{
    CBmpFont* font = Font();
    if (!font || !m_pDocument)
        return;
    std::vector<int32_t> triples;
    for (const SPixelKerningPair& pair : ParseKerningPairs(*font, text))
        triples.insert(triples.end(), {pair.left, pair.right, pair.value});
    // A text that yields no pairs leaves the document untouched.
    if (!triples.empty())
        m_pDocument->SetKerningPairs(int32_t(triples.size() / 3), triples.data(), true);
}

void CKerningView::DeselectAll()
{
    ++m_quietSelect;
    SetItemState(-1, 0, LVIS_SELECTED);
    --m_quietSelect;
}

void CKerningView::OnRowSelected(int row)
{
    // The quiet check breaks a loop: the sample view moves the selection through SelectOnlyRow,
    // and without it that selection would come back here and change the sample again.
    if (m_quietSelect || !m_pSampleView || row < 0 || row >= GetItemCount())
        return;
    const uintptr_t key = GetItemData(row);
    if (m_mode == 3)
        m_pSampleView->ShowPair(KeyLeft(key), KeyRight(key));
    else if (m_mode == 2)
    {
        m_pSampleView->ReplaceItem(int32_t(key), 0);
        m_pSampleView->SyncTextBox();
    }
}

// ---------------------------------------------------------------- commands

bool CKerningView::RunCommand(UINT id)
{
    // True means the command belongs to this view, even if it had nothing to do; false lets
    // OnCmdMsg hand it on to the base class.
    switch (id)
    {
    case ID_DESELECT: DeselectAll(); return true;
    case ID_DELETE_PAIRS: DeletePairs(); return true;
    case ID_COPY_PAIRS: CopyPairs(); return true;
    case ID_CUT_PAIRS: CutPairs(); return true;
    case ID_PASTE_PAIRS: PastePairs(); return true;
    default: return false;
    }
}

bool CKerningView::UpdateCommand(CCmdUI& ui)
{
    // All these commands, deselecting included, are enabled for the kerning table only.
    const bool ready = m_pDocument && Font() && m_mode == 3;
    switch (ui.m_nID)
    {
    case ID_DESELECT:
    case ID_DELETE_PAIRS:
    case ID_COPY_PAIRS:
    case ID_CUT_PAIRS: ui.Enable(ready && GetSelectedCount() > 0); return true;
    case ID_PASTE_PAIRS:
        ui.Enable(ready && IsClipboardFormatAvailable(RegisterClipboardFormat("Pixmarque Class ID")));
        return true;
    default: return false;
    }
}

bool CKerningView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    if (code == CN_COMMAND && RunCommand(id))
        return true;
    if (code == CN_UPDATE_COMMAND_UI && ui && ui->m_nID == id && UpdateCommand(*ui))
        return true;
    return CListCtrlEx::OnCmdMsg(id, code, ui);
}

// ---------------------------------------------------------------- broadcasts

void CKerningView::SetDocument(CFontDocument* document)
{
    // The editor shows a value of the old document and must not store it into the new one.
    CloseCellEdit();
    CFontSubView::SetDocument(document);
    if (!document)
    {
        DeleteAllItems();
        return;
    }
    if (m_pSampleView)
        m_pSampleView->SyncTableMode();
    // Needed even after SyncTableMode, since SetTableMode returns at once for an unchanged mode
    // and would leave the old document's rows.
    FillRows();
}

void CKerningView::OnGlyphChanged(int32_t glyph, int32_t)
{
    // A single glyph in the metrics table skips the rebuild: its row and key stay valid, and
    // repainting fetches the new numbers.
    if (glyph == -1 || m_mode == 3)
    {
        // Pairs of the glyph may have come or gone: the rows are built again,
        // keeping the selection.
        std::vector<uintptr_t> selected;
        // Keys are remembered, not row numbers, because rebuilding can move rows. A pair that is
        // gone is simply not found again.
        for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
            selected.push_back(GetItemData(row));
        const int top = GetTopIndex();
        SetRedraw(FALSE);
        FillRows();
        ++m_quietSelect;
        for (uintptr_t key : selected)
            if (const int row = FindItemByData(key); row >= 0)
                SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        --m_quietSelect;
        if (top < GetItemCount())
            EnsureVisible(top, true);
        SetRedraw(TRUE);
    }
    Invalidate();
}

void CKerningView::OnGlyphInserted(int32_t glyph)
{
    CloseCellEdit();
    for (int row = 0; row < GetItemCount(); ++row)
    {
        // Indices from the new glyph's position on move up by one: for glyph 5, key 4 stays and 5
        // becomes 6. A pair key has to be unpacked, as each side moves on its own.
        const uintptr_t key = GetItemData(row);
        if (m_mode == 2)
            SetItemData(row, int32_t(key) >= glyph ? key + 1 : key);
        else
            SetItemData(row, PairKey(KeyLeft(key) >= glyph ? KeyLeft(key) + 1 : KeyLeft(key),
                                     KeyRight(key) >= glyph ? KeyRight(key) + 1 : KeyRight(key)));
    }
    // The new glyph needs a row of its own here, while the kerning table gains no pair from it.
    if (m_mode == 2)
        FillRows();
}

void CKerningView::OnGlyphDeleted(int32_t glyph)
{
    CloseCellEdit();
    // Rows go before keys are shifted: after deleting glyph 5, old key 6 becomes 5 and would be
    // taken for the deleted glyph. Running from the last row up keeps the remaining row numbers
    // valid.
    for (int row = GetItemCount() - 1; row >= 0; --row)
        if (RowShowsGlyph(row, glyph))
            DeleteItem(row);
    for (int row = 0; row < GetItemCount(); ++row)
    {
        const uintptr_t key = GetItemData(row);
        if (m_mode == 2)
            SetItemData(row, int32_t(key) > glyph ? key - 1 : key);
        else
            SetItemData(row, PairKey(KeyLeft(key) > glyph ? KeyLeft(key) - 1 : KeyLeft(key),
                                     KeyRight(key) > glyph ? KeyRight(key) - 1 : KeyRight(key)));
    }
    Invalidate();
}

void CKerningView::OnGlyphsRenumbered(const GlyphIndexesArray& table)
{
    CloseCellEdit();
    // The table is indexed by the old glyph index and gives the new one; an index outside it stays
    // unchanged.
    auto remap = [&](int32_t g) { return g >= 0 && g < table.GetCount() ? table[g] : g; };
    for (int row = 0; row < GetItemCount(); ++row)
    {
        const uintptr_t key = GetItemData(row);
        if (m_mode == 2)
            SetItemData(row, uintptr_t(remap(int32_t(key))));
        else
            SetItemData(row, PairKey(remap(KeyLeft(key)), remap(KeyRight(key))));
    }
    Invalidate();
}

void CKerningView::OnFontClosing()
{
    CloseCellEdit();
    // The keys refer to the closing font, so no row may outlast it.
    DeleteAllItems();
}

void CKerningView::OnCurrentGlyphChanged(const SCurrentGlyphMsg& record)
{
    // Only the sample view of the same frame moves the table's selection.
    if (m_mode != 2 || !m_pSampleView || record.source != static_cast<void*>(m_pSampleView))
        return;
    SelectOnlyRow(FindItemByData(uintptr_t(record.glyph)));
}

void CKerningView::OnKerningPairAdded(int32_t left, int32_t right, int32_t)
{
    // A pair that already has a row is left alone, so no pair is listed twice.
    if (m_mode != 3 || FindItemByData(PairKey(left, right)) >= 0)
        return;
    const uintptr_t key = PairKey(left, right);
    int at = GetItemCount();
    // Walks up from the end past the rows that sort after the new pair. This relies on the rows
    // being in m_sortColumn order and puts the pair below its equals.
    while (at > 0 && RowLess(key, GetItemData(at - 1), m_sortColumn))
        --at;
    ++m_quietSelect;
    SetItemData(InsertItem(at, std::string()), key);
    --m_quietSelect;
    SelectOnlyRow(at);
}

void CKerningView::OnKerningPairRemoved(int32_t left, int32_t right)
{
    // Only pair rows are keyed by pairs: a glyph row's key may equal one.
    if (m_mode != 3)
        return;
    if (const int row = FindItemByData(PairKey(left, right)); row >= 0)
        DeleteItem(row);
}

void CKerningView::OnKerningPairChanged(int32_t left, int32_t right, int32_t)
{
    if (m_mode != 3)
        return;
    // The new value is read from the font on repaint; afterwards the changed pair becomes the sole
    // selected row.
    Invalidate();
    OnCurrentKerningPairChanged(left, right);
}

void CKerningView::OnCurrentKerningPairChanged(int32_t left, int32_t right)
{
    if (m_mode == 3)
        SelectOnlyRow(FindItemByData(PairKey(left, right)));
}

LRESULT CKerningView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RELEASE_CELL_EDITS)
    {
        // Arrives through the message queue after CloseCellEdit, when the editor is no longer
        // inside the message that closed it.
        m_closedEdits.clear();
        return 0;
    }
    if (message == WM_DESTROY)
    {
        // The window still exists at this point, so column widths and layout can be read for the
        // last time. The closed editors are freed directly, as a message posted to a dying window
        // would not be delivered.
        CloseCellEdit();
        m_closedEdits.clear();
        if (m_mode == 2 || m_mode == 3)
        {
            RememberColumnWidths();
            SaveColumnLayout(m_mode == 3);
        }
    }
    return CListCtrlEx::WindowProc(message, wParam, lParam);
}
