#include "fontviews/CGetGlyphDlg.h"

#include <cstdio>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/FindGlyphCommand.h"
#include "platform/CComboBox.h"
#include "platform/CListBox.h"

namespace
{
constexpr UINT kComparison = 1679, kField = 1521, kText = 1218, kList = 1680, kSelect = 1168;
const char* const kFields[] = {"Name", "Unicode Index", "Width", "Height", "X Offset", "Y Offset"};
const char* const kTextComparisons[] = {"begins with", "equals to ", "less than", "more than"};
const char* const kNumberComparisons[] = {"equals to ", "less than", "more than"};
} // namespace

int32_t CGetGlyphDlg::s_field = 0;
int32_t CGetGlyphDlg::s_comparison = 0;

CGetGlyphDlg::CGetGlyphDlg(CFontDocument* document, CWnd* parent)
    : CDialog(kTemplate, parent), m_document(document)
{
    RegisterGetGlyphDialog();
}

bool CGetGlyphDlg::OnInitDialog()
{
    m_font = m_document ? m_document->GetFont() : nullptr;
    CDialog::OnInitDialog();
    if (auto* field = dynamic_cast<CComboBox*>(GetDlgItem(kField)))
    {
        field->ResetContent();
        for (const char* text : kFields)
            field->AddString(text);
        field->SetCurSel(s_field);
    }
    FillComparisons();
    if (auto* comparison = dynamic_cast<CComboBox*>(GetDlgItem(kComparison)))
        comparison->SetCurSel(s_comparison);
    Search();
    UpdateButtons();
    return true;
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
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList));
    if (!list)
        return;
    list->ResetContent();
    m_currentRow = -1;
    m_found.clear();
    const std::string text = GetDlgItemText(kText);
    if (!m_font || text.empty())
        return;
    GlyphIndexesArray found;
    m_font->GetGlyphs().FindGlyphs(s_field, s_comparison, text.c_str(), found);
    for (int32_t i = 0; i < found.GetCount(); ++i)
    {
        const int32_t number = found[i];
        const CGlyph* glyph = m_font->GetGlyph(number);
        if (!glyph)
            continue;
        const SUnicodeList& values = glyph->GetUnicodes();
        char code[16];
        std::snprintf(code, sizeof code, "%.4X", values.GetCount() > 0 ? values.values[0] : unsigned(number));
        const std::string name = glyph->HasName() ? glyph->GetRawName() : "";
        list->AddString((name + "\t" + code).c_str());
        m_found.push_back(number);
    }
    if (!m_found.empty())
    {
        list->SetCurSel(0);
        m_currentRow = 0;
    }
}

int32_t CGetGlyphDlg::GetCurrentGlyph() const
{
    return m_currentRow >= 0 && m_currentRow < static_cast<int32_t>(m_found.size())
               ? m_found[static_cast<size_t>(m_currentRow)]
               : -1;
}

void CGetGlyphDlg::UpdateButtons()
{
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
                FillComparisons();
                s_comparison = 0;
            }
            else
                s_comparison = choice < 0 ? 0 : choice;
            Search();
            UpdateButtons();
            return 0;
        }
        if (id == kList && code == LBN_SELCHANGE)
        {
            auto* list = dynamic_cast<CListBox*>(GetDlgItem(kList));
            m_currentRow = list ? list->GetCurSel() : -1;
            UpdateButtons();
            return 0;
        }
        if (id == kList && code == LBN_DBLCLK)
        {
            OnOK();
            return 0;
        }
        if (id == kSelect && code == BN_CLICKED)
        {
            m_select = true;
            EndDialog(IDCANCEL);
            return 0;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

namespace
{
int RunGetGlyphDialog(const SActionDialogRequest& request)
{
    auto* find = static_cast<SFindGlyphRequest*>(request.extra);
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
    static bool done = false;
    if (done)
        return;
    done = true;
    DLGTEMPLATEDEF t{CGetGlyphDlg::kTemplate, "Find Glyph", 200, 190, {}};
    t.items = {
        {DlgItemKind::ComboDropList, kField, "", 7, 7, 80, 100, 0},
        {DlgItemKind::ComboDropList, kComparison, "", 91, 7, 102, 100, 0},
        {DlgItemKind::Edit, kText, "", 7, 25, 186, 13, 0},
        {DlgItemKind::ListBox, kList, "", 7, 44, 186, 118, 0},
        {DlgItemKind::Button, kSelect, "&Select", 7, 169, 55, 14, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 84, 169, 52, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 141, 169, 52, 14, 0},
    };
    RegisterDialogTemplate(t);
}
