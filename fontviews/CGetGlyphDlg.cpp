/*
 * Runs the dialog that finds glyphs by name, code point, size or offset and hands the result to
 * the find command. Each change of the text, field or comparison searches again and refills a
 * two-column list, whose rows match the list of found glyph numbers one to one. Selecting a row
 * updates the preview and the buttons. The dialog ends with one chosen glyph or with all found
 * glyphs to be selected. Field, comparison and height are static, so the next dialog starts with
 * them.
 */
#include "fontviews/CGetGlyphDlg.h"

#include <algorithm>
#include <cstdio>

#include <QDialog>
#include <QFontMetrics>
#include <QWidget>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/FindGlyphCommand.h"
#include "platform/CComboBox.h"
#include "platform/CDC.h"
#include "platform/GDI.h"

namespace
{
constexpr UINT kComparison = 1679, kField = 1521, kText = 1218, kList = 1680, kSelect = 1168, kPreview = 1523;
// The code column holds this text.
constexpr const char* kCodeColumnText = "MMMMMM";
// The order matters here: the position of the chosen line goes to the font's search as the field
// number, and the first two fields use the text comparisons.
const char* const kFields[] = {"Name", "Unicode Index", "Width", "Height", "X Offset", "Y Offset"};
// The text list has one more entry at its front, so the same position means different things: 1 is
// "equals to " for a text field but "less than" for a number. The search gets the field as well
// and needs both to tell them apart.
const char* const kTextComparisons[] = {"begins with", "equals to ", "less than", "more than"};
const char* const kNumberComparisons[] = {"equals to ", "less than", "more than"};
} // namespace

int32_t CGetGlyphDlg::s_field = 0;
int32_t CGetGlyphDlg::s_comparison = 0;
int32_t CGetGlyphDlg::s_clientHeight = -1;

// ---------------------------------------------------------------- result list

int CFoundGlyphsList::AddRow(const std::string& name, const std::string& code, int32_t glyph)
{
    const int row = InsertItem(GetItemCount(), name);
    SetItemData(row, uintptr_t(glyph));
    // The codes are kept beside the list control, one for each row. Inserting at the row the
    // control returned keeps both in step.
    m_codes.insert(m_codes.begin() + row, code);
    return row;
}

void CFoundGlyphsList::RemoveRows()
{
    DeleteAllItems();
    m_codes.clear();
    // Forgetting the old row makes the next selection count as a change, even if it is again row 0
    // but with another glyph.
    m_selected = -1;
}

std::string CFoundGlyphsList::ColumnText(int row, int column) const
{
    if (row < 0 || row >= GetItemCount())
        return {};
    return column == 0 ? GetItemText(row) : m_codes[size_t(row)];
}

void CFoundGlyphsList::TellSelection()
{
    const int now = GetNextItem(-1, LVNI_SELECTED);
    if (now == m_selected)
        return;
    // The new row is stored before the callback runs, so a nested call finds no change and does
    // not report it twice.
    m_selected = now;
    if (onSelect)
        onSelect(now);
}

LRESULT CFoundGlyphsList::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The list handles the message first; only then does asking for the selected row give the new
    // one.
    const LRESULT answer = CListCtrl::DefWindowProc(message, wParam, lParam);
    // Clicks and keys move the selection without a notification of their own.
    if (message == kLButtonDown || message == kKeyDown || message == kLButtonUp)
        TellSelection();
    return answer;
}

void CFoundGlyphsList::OnReflectedNotify(UINT code, NMLISTVIEW* info)
{
    // The selection is reported before the double click, because the double click closes the
    // dialog with OK, and the current row must be right by then.
    TellSelection();
    if (code == NM_DBLCLK && info && info->iItem >= 0 && onDoubleClick)
        onDoubleClick();
}

void CFoundGlyphsList::DrawItem(SListDrawItem* item)
{
    if (!item || !item->pDC)
        return;
    CDC& dc = *item->pDC;
    const bool selected = (item->itemState & LVIS_SELECTED) != 0;
    dc.FillSolidRect(&item->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int left = item->rcItem.left - GetScrollX();
    for (int column = 0; column < std::min(2, GetColumnCount()); ++column)
    {
        // A margin of two pixels on each side: a column 100 wide that starts at 0 has its text
        // between 2 and 98. The start is shifted by the scroll position.
        CRect cell(left + 2, item->rcItem.top, left + GetColumnWidth(column) - 2, item->rcItem.bottom);
        left += GetColumnWidth(column);
        std::string text = ColumnText(item->itemID, column);
        dc.DrawText(text, &cell, (column == 0 ? DT_LEFT : DT_RIGHT) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

// ---------------------------------------------------------------- dialog

CGetGlyphDlg::CGetGlyphDlg(CFontDocument* document, CWnd* parent)
    : CDialog(kTemplate, parent), m_document(document)
{
    // The base class is given only the template's number, so the template must be registered
    // before the dialog is run.
    RegisterGetGlyphDialog();
}

bool CGetGlyphDlg::OnInitDialog()
{
    m_font = m_document ? m_document->GetFont() : nullptr;
    m_preview.SetDocument(m_document);
    CDialog::OnInitDialog();
    if (auto* field = dynamic_cast<CComboBox*>(GetDlgItem(kField)))
    {
        field->ResetContent();
        for (const char* text : kFields)
            field->AddString(text);
        field->SetCurSel(s_field);
    }
    FillComparisons();
    // Filling the comparisons always selects the first one, so the remembered comparison is set
    // only afterwards. The field must be known before that, as it decides which list is filled.
    if (auto* comparison = dynamic_cast<CComboBox*>(GetDlgItem(kComparison)))
        comparison->SetCurSel(s_comparison);
    m_preview.SubclassDlgItem(kPreview, this);
    if (m_list.SubclassDlgItem(kList, this))
    {
        m_list.ModifyListStyle(0, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER);
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        if (QWidget* w = m_list.GetSafeHwnd())
            m_list.SetRowHeight(QFontMetrics(w->font()).height() + 2);
        m_list.InsertColumn(0, "Name");
        m_list.InsertColumn(1, "Code");
        SizeColumns();
        m_list.onSelect = [this](int row) {
            m_currentRow = row;
            UpdateButtons();
        };
        m_list.onDoubleClick = [this] { OnOK(); };
    }
    Search();
    // The first size is the smallest, and the width never changes.
    if (QDialog* dialog = Dialog())
    {
        const QSize first = dialog->size();
        dialog->setMinimumSize(first);
        dialog->setMaximumSize(first.width(), QWIDGETSIZE_MAX);
        m_lastClientHeight = GetClientRect().Height();
        // Size messages before this point are ignored, because there is no earlier height to
        // compare with. It must be set before the resize below, so that the list and the buttons
        // follow the restored height.
        m_ready = true;
        // The stored height is that of the client area, while resize takes the dialog's size, so
        // only the difference is added. With a first height of 300, a client height of 280 and 400
        // stored, the result is 300 + 400 - 280 = 420.
        if (s_clientHeight > m_lastClientHeight)
            dialog->resize(first.width(), first.height() + s_clientHeight - m_lastClientHeight);
        else
            s_clientHeight = m_lastClientHeight;
    }
    PlaceAtCursor();
    UpdateButtons();
    // The user types the search text at once.
    GotoDlgCtrl(GetDlgItem(kText));
    // False tells the dialog code that the focus has been set here and must not be moved to the
    // first control.
    return false;
}

void CGetGlyphDlg::SizeColumns()
{
    QWidget* w = m_list.GetSafeHwnd();
    if (!w)
        return;
    const int code = QFontMetrics(w->font()).horizontalAdvance(kCodeColumnText);
    // The name column gets what the code column and a vertical scroll bar leave: 250 - 60 - 17 - 2
    // = 171, for example. Room for the bar is kept even while it is hidden, so a long result does
    // not cover the codes.
    const int name = m_list.GetClientRect().Width() - code - GetSystemMetrics(SM_CXVSCROLL) - 2;
    m_list.SetColumnWidth(0, std::max(0, name));
    m_list.SetColumnWidth(1, code);
}

void CGetGlyphDlg::PlaceAtCursor()
{
    POINT cursor{0, 0};
    if (!GetCursorPos(&cursor))
        return;
    const CRect r = GetWindowRect();
    const int w = r.Width(), h = r.Height();
    int x = cursor.x - w / 2, y = cursor.y - h / 2;
    // Centres the dialog on the cursor and then pushes it back onto the screen. With a width of
    // 400 on a screen of 1920, a cursor at 50 gives -150 and so 0, and one at 1900 gives 1700 and
    // so 1520. The outer limit of 0 keeps the left edge visible if the dialog is wider than the
    // screen.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXFULLSCREEN) - w));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYFULLSCREEN) - h));
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CGetGlyphDlg::OnHeightChanged(int clientHeight)
{
    if (!m_ready || clientHeight <= 0)
        return;
    // Works with the change since the last call: the buttons move down by it and the list grows by
    // it. The last height must therefore be updated on each change, or the next step would be
    // added twice.
    const int dy = clientHeight - m_lastClientHeight;
    if (dy == 0)
        return;
    for (UINT id : {kSelect, UINT(IDOK), UINT(IDCANCEL)})
        OffsetDlgItem(id, 0, dy);
    if (m_list.IsWindow())
    {
        CRect r = m_list.GetWindowRect();
        ScreenToClient(&r);
        m_list.MoveWindow(r.left, r.top, r.Width(), std::max(0, int(r.Height()) + dy), TRUE);
    }
    m_lastClientHeight = clientHeight;
    s_clientHeight = clientHeight;
}

void CGetGlyphDlg::FillComparisons()
{
    auto* comparison = dynamic_cast<CComboBox*>(GetDlgItem(kComparison));
    if (!comparison)
        return;
    comparison->ResetContent();
    if (s_field <= 1)
        for (const char* text : kTextComparisons)
            comparison->AddString(text);
    else
        for (const char* text : kNumberComparisons)
            comparison->AddString(text);
    comparison->SetCurSel(0);
}

void CGetGlyphDlg::Search()
{
    m_list.SetRedraw(FALSE);
    m_list.RemoveRows();
    m_currentRow = -1;
    m_found.clear();
    const std::string text = GetDlgItemText(kText);
    if (m_font && !text.empty())
    {
        GlyphIndexesArray found;
        m_font->GetGlyphs().FindGlyphs(s_field, s_comparison, text.c_str(), found);
        for (int32_t i = 0; i < found.GetCount(); ++i)
        {
            const int32_t number = found[i];
            const CGlyph* glyph = m_font->GetGlyph(number);
            // A number without a glyph is left out of both the list and m_found, so that row i
            // always belongs to m_found[i].
            if (!glyph)
                continue;
            const SUnicodeList& values = glyph->GetUnicodes();
            char code[16];
            // Shows the glyph's first code point, or its number in the font when it has none, in
            // at least four hexadecimal digits: 65 appears as 0041.
            std::snprintf(code, sizeof code, "%.4X", values.GetCount() > 0 ? values.values[0] : unsigned(number));
            m_list.AddRow(glyph->HasName() ? glyph->GetRawName() : "", code, number);
            m_found.push_back(number);
        }
    }
    m_list.SetRedraw(TRUE);
    if (!m_found.empty() && m_list.IsWindow())
        m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The row is set here directly, so it is right even if the list has no window yet or reports
    // no selection.
    m_currentRow = m_found.empty() ? -1 : 0;
    m_list.Invalidate();
}

int32_t CGetGlyphDlg::GetCurrentGlyph() const
{
    return m_currentRow >= 0 && m_currentRow < static_cast<int32_t>(m_found.size())
               ? m_found[static_cast<size_t>(m_currentRow)]
               : -1;
}

void CGetGlyphDlg::UpdateButtons()
{
    const int32_t glyph = GetCurrentGlyph();
    if (m_preview.IsWindow())
    {
        const CGlyph* shown = glyph >= 0 && m_font ? m_font->GetGlyph(glyph) : nullptr;
        const SUnicodeList* values = shown ? &shown->GetUnicodes() : nullptr;
        m_preview.SetGlyph(shown ? glyph : -1, values && values->GetCount() > 0 ? int32_t(values->values[0]) : 0,
                           m_font);
    }
    // OK is also allowed for a text that finds nothing; the dialog then answers with glyph -1.
    // Select needs at least one glyph found.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!GetDlgItemText(kText).empty() || GetCurrentGlyph() >= 0);
    if (CWnd* select = GetDlgItem(kSelect))
        select->EnableWindow(!m_found.empty());
}

void CGetGlyphDlg::OnOK()
{
    m_select = false;
    CDialog::OnOK();
}

LRESULT CGetGlyphDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kText && code == EN_CHANGE)
        {
            Search();
            UpdateButtons();
            return 0;
        }
        if ((id == kField || id == kComparison) && code == CBN_SELCHANGE)
        {
            auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id));
            const int choice = combo ? combo->GetCurSel() : 0;
            if (id == kField)
            {
                s_field = choice < 0 ? 0 : choice;
                // The two comparison lists differ, so a position kept from the old field could
                // mean something else. The list is refilled and the comparison goes back to the
                // first before the new search.
                FillComparisons();
                s_comparison = 0;
            }
            else
                s_comparison = choice < 0 ? 0 : choice;
            Search();
            UpdateButtons();
            return 0;
        }
        if (id == kSelect && code == BN_CLICKED)
        {
            // Select closes the dialog with the answer for Cancel, so no single glyph is returned.
            // The caller recognises this case by the flag and not by the answer.
            m_select = true;
            EndDialog(IDCANCEL);
            return 0;
        }
    }
    if (message == WM_SIZE)
    {
        // The base class handles the new size first. The high word of lParam is the new height of
        // the client area, which is what OnHeightChanged expects.
        const LRESULT answer = CDialog::WindowProc(message, wParam, lParam);
        OnHeightChanged(HIWORD(lParam));
        return answer;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

namespace
{
int RunGetGlyphDialog(const SActionDialogRequest& request)
{
    auto* find = static_cast<SFindGlyphRequest*>(request.extra);
    // Without a request or a document no dialog is shown, and the answer says so. Otherwise the
    // results are copied out while the dialog object still exists, since the caller sees only the
    // request.
    if (!find || !find->document)
        return kNoActionDialog;
    CGetGlyphDlg dialog(find->document, nullptr);
    const int answer = static_cast<int>(dialog.DoModal());
    find->found = dialog.GetFound();
    find->selectFound = dialog.IsSelectChosen();
    find->glyph = answer == IDOK ? dialog.GetCurrentGlyph() : -1;
    return answer;
}
} // namespace

void RegisterGetGlyphDialog()
{
    RegisterActionDialog("CGetGlyphDlg", &RunGetGlyphDialog);
    // The dialog's constructor calls this each time, so the template is registered only on the
    // first call.
    static bool done = false;
    if (done)
        return;
    done = true;
    DLGTEMPLATEDEF t{CGetGlyphDlg::kTemplate, "Find Glyph", 290, 190, {}};
    t.items = {
        {DlgItemKind::ComboDropList, kField, "", 7, 7, 80, 100, 0},
        {DlgItemKind::ComboDropList, kComparison, "", 91, 7, 102, 100, 0},
        {DlgItemKind::Edit, kText, "", 7, 25, 186, 13, 0},
        {DlgItemKind::Custom, kList, "", 7, 44, 186, 118, 0, WS_BORDER, "SysListView32"},
        {DlgItemKind::Static, kPreview, "", 200, 7, 83, 155, 0},
        {DlgItemKind::Button, kSelect, "&Select", 7, 169, 55, 14, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 174, 169, 52, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 231, 169, 52, 14, 0},
    };
    RegisterDialogTemplate(t);
}
