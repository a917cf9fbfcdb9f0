/*
 * Lets the user choose one of six ways to remove kerning, two of which take a number.
 * RunRemoveKerningDialog fills the members, runs the dialog and copies them back on OK. In
 * between, DoDataExchange ties them to the controls, and WindowProc selects the matching choice
 * when one of the number fields gets the focus.
 */
#include "fontviews/DRESET.h"

#include <algorithm>
#include <climits>

#include "fontdoc/CFontDocumentEditing.h"
#include "platform/CDataExchange.h"

namespace
{
constexpr UINT kFirstChoice = 1799, kPairLimit = 1806, kThreshold = 1809;
// Indexes counted from kFirstChoice: 3 is button 1802 and 4 is button 1803, the two with an edit
// beside them. The six ids must stay consecutive and in this order.
constexpr int32_t kChoiceLimit = 3, kChoiceThreshold = 4;

void RegisterTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    DLGTEMPLATEDEF t{DRESET::kTemplate, "Remove Kerning", 240, 130, {}};
    DLGITEMDEF first{DlgItemKind::RadioButton, kFirstChoice, "Remove kerning for the current &pair", 14, 20, 210, 10, 0};
    // DDX_Radio takes the first button of a group, and WS_GROUP marks this one as such.
    first.style = WS_GROUP | WS_TABSTOP;
    t.items = {
        {DlgItemKind::Static, 0xFFFF, "What exactly do you want to do?", 7, 7, 226, 10, 0},
        first,
        {DlgItemKind::RadioButton, 1800, "Remove kerning for all pairs in the &string", 14, 33, 210, 10, 0},
        {DlgItemKind::RadioButton, 1801, "Remove kerning for all glyphs in the s&tring", 14, 46, 210, 10, 0},
        {DlgItemKind::RadioButton, 1802, "&Limit the number of kerning pairs to", 14, 59, 150, 10, 0},
        {DlgItemKind::Edit, kPairLimit, "", 170, 58, 50, 12, 0},
        {DlgItemKind::RadioButton, 1803, "Delete all pairs that are les&s than", 14, 73, 150, 10, 0},
        {DlgItemKind::Edit, kThreshold, "", 170, 72, 50, 12, 0},
        {DlgItemKind::RadioButton, 1804, "Completely &remove kerning in the current font", 14, 87, 210, 10, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 129, 109, 50, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 183, 109, 50, 14, 0},
    };
    RegisterDialogTemplate(t);
}
} // namespace

DRESET::DRESET(CWnd* parent) : CDialog(kTemplate, parent) { RegisterTemplate(); }

void DRESET::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kPairLimit, m_pairLimit);
    DDX_Text(pDX, kThreshold, m_threshold);
    int choice = m_choice;
    DDX_Radio(pDX, kFirstChoice, choice);
    m_choice = choice;
}

bool DRESET::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The current pair is offered only when there is one.
    if (CWnd* pair = GetDlgItem(kFirstChoice))
        pair->EnableWindow(m_choice == 0);
    return true;
}

void DRESET::OnOK()
{
    // Set before the exchange, so that focus reaching an edit from here on no longer changes the
    // choice.
    m_closing = 1;
    if (!UpdateData(TRUE))
        return;
    CDialog::OnOK();
}

LRESULT DRESET::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_SETFOCUS && !m_closing &&
        (LOWORD(wParam) == kPairLimit || LOWORD(wParam) == kThreshold))
    {
        // Saves what has been typed so far; without it the UpdateData(FALSE) below would overwrite
        // it with the older members.
        UpdateData(TRUE);
        m_choice = LOWORD(wParam) == kPairLimit ? kChoiceLimit : kChoiceThreshold;
        UpdateData(FALSE);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

bool RunRemoveKerningDialog(SRemoveKerningChoice& choice)
{
    DRESET dialog(nullptr);
    // A starting choice of 0 also tells OnInitDialog that there is a current pair; with another
    // value the first button is disabled.
    dialog.m_choice = choice.choice;
    dialog.m_pairLimit = static_cast<uint32_t>(choice.pairLimit);
    dialog.m_threshold = static_cast<uint32_t>(choice.threshold);
    // With Cancel, or with no button selected (-1), the caller's structure is left as it was.
    if (dialog.DoModal() != IDOK || dialog.m_choice < 0)
        return false;
    choice.choice = dialog.m_choice;
    // The fields are unsigned and the result is signed, so 3000000000 is cut to 2147483647 instead
    // of turning negative.
    choice.pairLimit = static_cast<int32_t>(std::min<uint32_t>(dialog.m_pairLimit, INT32_MAX));
    choice.threshold = static_cast<int32_t>(std::min<uint32_t>(dialog.m_threshold, INT32_MAX));
    return true;
}
