/*
 * Asks what to kern and how tightly, and turns the answers into an SAutoKerningChoice.
 * RunAutoKerningDialog presets the base width and whether a current pair exists, runs the dialog
 * and converts its results. OnInitDialog drops target entries that cannot be used, so a position
 * in the target combo is not a fixed meaning; m_removed records the shift and OnOK undoes it. The
 * numeric fields are exchanged directly with static members and so carry over to the next dialog.
 */
#include "metrics/DAKG.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/KerningPairLists.h"
#include "outline/font/FindDataFile.h"
#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CDataExchange.h"

namespace
{
constexpr UINT kSpacing = 1240, kKeep = 1241, kTarget = 1243, kCustom = 1606, kPercent = 1609;
constexpr UINT kPositive = 1703, kMaxPairs = 1706, kSmallest = 1707, kLists = 1708;
// The position of "Custom" in the spacing combo, right after the five entries that have a divisor.
constexpr int32_t kCustomSpacing = 5;
// One divisor per spacing entry, from Very Tight to Very Loose; a smaller divisor leaves more
// space. A base of 500 gives 20, 29, 50, 71 and 100 in whole units.
const int32_t kSpacingDivisors[] = {25, 17, 10, 7, 5};

void RegisterTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    DLGTEMPLATEDEF t{DAKG::kTemplate, "Automatic Kerning Generation", 260, 185, {}};
    // Enabled when pair-list files are found.
    DLGITEMDEF lists{DlgItemKind::ComboDropList, kLists, "", 70, 36, 183, 100, DI_DISABLED};
    t.items = {
        {DlgItemKind::Static, 0xFFFF, "You want to generate kerning &for:", 7, 7, 246, 10, 0},
        {DlgItemKind::ComboDropList, kTarget, "", 7, 18, 246, 100, 0},
        {DlgItemKind::Static, 0xFFFF, "Pairs &list:", 7, 38, 60, 10, 0},
        lists,
        {DlgItemKind::Static, 0xFFFF, "How much white &space do you want to leave between glyphs?", 7, 56, 246, 10, 0},
        {DlgItemKind::ComboDropList, kSpacing, "", 7, 67, 120, 100, 0},
        {DlgItemKind::Static, 0xFFFF, "Custom:", 135, 69, 35, 10, 0},
        {DlgItemKind::Edit, kCustom, "", 172, 67, 40, 12, 0},
        {DlgItemKind::Static, 0xFFFF, "When do you want to &keep existing kerning?", 7, 86, 246, 10, 0},
        {DlgItemKind::ComboDropList, kKeep, "", 7, 97, 180, 100, 0},
        {DlgItemKind::Edit, kPercent, "", 192, 97, 40, 12, 0},
        {DlgItemKind::Static, 0xFFFF, "%", 236, 99, 10, 10, 0},
        {DlgItemKind::CheckBox, kPositive, "Allow for &positive kerning", 7, 116, 200, 10, 0},
        {DlgItemKind::Static, 0xFFFF, "Ma&ximum number of pairs to generate:", 7, 132, 180, 10, 0},
        {DlgItemKind::Edit, kMaxPairs, "", 192, 130, 50, 12, 0},
        {DlgItemKind::Static, 0xFFFF, "Smallest allowable kern (absolute value):", 7, 148, 180, 10, 0},
        {DlgItemKind::Edit, kSmallest, "", 192, 146, 50, 12, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 149, 166, 50, 14, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 203, 166, 50, 14, 0},
    };
    RegisterDialogTemplate(t);
}

// Positions follow the order of the texts, and the rest of the code relies on those positions.
void Fill(CWnd& dialog, UINT id, std::initializer_list<const char*> texts)
{
    if (auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(id)))
    {
        combo->ResetContent();
        for (const char* text : texts)
            combo->AddString(text);
    }
}
} // namespace

uint32_t DAKG::s_maxPairs = 1024;
uint32_t DAKG::s_smallestKern = 10;
uint32_t DAKG::s_keepPercent = 10;
int32_t DAKG::s_customSpace = 40;

DAKG::DAKG(CWnd* parent) : CDialog(kTemplate, parent) { RegisterTemplate(); }

void DAKG::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    int target = m_targetChoice, spacing = m_spacingChoice, keep = m_keepChoice, list = m_listChoice;
    int positive = m_positive;
    DDX_CBIndex(pDX, kTarget, target);
    DDX_CBIndex(pDX, kSpacing, spacing);
    DDX_CBIndex(pDX, kKeep, keep);
    DDX_CBIndex(pDX, kLists, list);
    DDX_Check(pDX, kPositive, positive);
    // These four go straight into the static members, so any saving transfer keeps the typed
    // numbers, even when the dialog is cancelled afterwards.
    DDX_Text(pDX, kCustom, s_customSpace);
    DDX_Text(pDX, kPercent, s_keepPercent);
    DDX_Text(pDX, kMaxPairs, s_maxPairs);
    DDX_Text(pDX, kSmallest, s_smallestKern);
    if (pDX->m_bSaveAndValidate)
    {
        m_targetChoice = target < 0 ? 0 : target;
        // A missing selection falls back to position 2, Medium, the same as the member's initial
        // value.
        m_spacingChoice = spacing < 0 ? 2 : spacing;
        m_keepChoice = keep < 0 ? 0 : keep;
        // Left at -1 when nothing is selected; RunAutoKerningDialog uses that to tell that there
        // is no list.
        m_listChoice = list;
        m_positive = positive ? 1 : 0;
    }
}

// The base class is called first, while the combos are still empty, so the UpdateData(FALSE) at
// the end is what selects the entries.
bool DAKG::OnInitDialog()
{
    CDialog::OnInitDialog();
    Fill(*this, kTarget, {"Current pair only", "All pairs in the current string", "All pairs in the following list"});
    Fill(*this, kSpacing, {"Very Tight", "Tight", "Medium", "Loose", "Very Loose", "Custom"});
    Fill(*this, kKeep, {"Never", "If new value will differ not more than"});
    auto* target = dynamic_cast<CComboBox*>(GetDlgItem(kTarget));
    // Without a current pair its entry goes away and the others move up by one: the string is then
    // position 0 and the list position 1.
    if (m_target != 1 && target)
    {
        target->DeleteString(0);
        m_removed = 1;
        m_targetChoice = 1;
    }
    std::vector<std::filesystem::path> folders = m_folders;
    if (folders.empty())
    {
        // The program's folders come user-first; pair lists are read
        // machine-first so that the user's list of a name wins.
        folders = GetDataFolders();
        std::reverse(folders.begin(), folders.end());
    }
    auto* lists = dynamic_cast<CComboBox*>(GetDlgItem(kLists));
    m_listPaths.clear();
    if (lists)
    {
        lists->ResetContent();
        // Name and path are added in the same loop, so a combo position is also the index into
        // m_listPaths.
        for (const SKerningPairList& list : FindKerningPairLists(folders))
        {
            lists->AddString(list.name.c_str());
            m_listPaths.push_back(list.path);
        }
    }
    if (!m_listPaths.empty())
    {
        m_listChoice = 0;
        if (CWnd* combo = GetDlgItem(kLists))
            combo->EnableWindow(TRUE);
        // Without a current pair the list is the first offer.
        if (m_removed)
            m_targetChoice = 2 - m_removed;
    }
    else
    {
        if (CWnd* combo = GetDlgItem(kLists))
            combo->EnableWindow(FALSE);
        // The list entry is the last one: position 2 normally, or 1 when the current pair was
        // removed before it.
        if (target)
            target->DeleteString(2 - m_removed);
        // The first entry that is left: the current pair if it is offered, otherwise the string.
        m_targetChoice = 0;
    }
    UpdateData(FALSE);
    return true;
}

void DAKG::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A base of 0 would make all five preset spacings 0, so 500 stands in for it.
    const int32_t base = m_baseValue == 0 ? 500 : m_baseValue;
    // Custom space is taken as typed; the presets divide the base. The clamp keeps the index
    // inside the five divisors.
    m_whiteSpace = m_spacingChoice == kCustomSpacing
                       ? s_customSpace
                       : base / kSpacingDivisors[std::clamp(m_spacingChoice, 0, 4)];
    // Stored as a fraction: 10 percent becomes 0.1, and "Never" becomes 0.
    m_keepTolerance = m_keepChoice == 0 ? 0.0 : s_keepPercent / 100.0;
    m_listIndex = m_listChoice;
    // Turns the position into a fixed number, 1 to 3. With all entries present, position 2 gives 2
    // + 0 + 1 = 3, the list; with the first one removed, position 1 gives 1 + 1 + 1 = 3 as well.
    m_resultTarget = m_targetChoice + m_removed + 1;
    m_maxPairs = s_maxPairs;
    m_smallestKern = s_smallestKern;
    CDialog::OnOK();
}

LRESULT DAKG::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
    {
        const UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // Entering a number field selects the combo entry that uses it, so the user need not set
        // both.
        if (code == EN_SETFOCUS && (id == kCustom || id == kPercent))
        {
            // Takes over the other controls first, since the transfer back below would otherwise
            // overwrite them with older values.
            UpdateData(TRUE);
            if (id == kCustom)
                m_spacingChoice = kCustomSpacing;
            else
                m_keepChoice = 1;
            UpdateData(FALSE);
            return 0;
        }
        if (id == kTarget && code == CBN_SELCHANGE)
        {
            UpdateData(TRUE);
            return 0;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// False can also come after OK, when the list is the target but no list is selected. By then the
// other members of choice have been written, so the caller must not use them.
bool RunAutoKerningDialog(SAutoKerningChoice& choice)
{
    DAKG dialog(nullptr);
    dialog.m_baseValue = choice.averageWidth;
    dialog.m_target = choice.currentPairOffered ? 1 : 0;
    if (dialog.DoModal() != IDOK)
        return false;
    // The default branch covers result 2, the string.
    switch (dialog.m_resultTarget)
    {
    case 1: choice.scope = SAutoKerningChoice::kCurrentPair; break;
    case 3: choice.scope = SAutoKerningChoice::kList; break;
    default: choice.scope = SAutoKerningChoice::kString; break;
    }
    choice.spacing = dialog.m_whiteSpace;
    // The document's generation takes the tolerance as a percentage.
    choice.tolerance = dialog.m_keepTolerance * 100.0;
    choice.allowPositive = dialog.m_positive != 0;
    // The dialog counts unsigned and the choice signed, so larger numbers are capped: 3000000000
    // becomes 2147483647 instead of turning negative.
    choice.smallestKern = static_cast<int32_t>(std::min<uint32_t>(dialog.m_smallestKern, INT32_MAX));
    choice.maxPairs = static_cast<int32_t>(std::min<uint32_t>(dialog.m_maxPairs, INT32_MAX));
    // The file is filled in whenever a list is selected, whatever the scope; it is required only
    // for the list scope.
    if (dialog.m_listIndex >= 0 && dialog.m_listIndex < static_cast<int32_t>(dialog.m_listPaths.size()))
        choice.listFile = dialog.m_listPaths[static_cast<size_t>(dialog.m_listIndex)].string();
    else if (choice.scope == SAutoKerningChoice::kList)
        return false;
    return true;
}
