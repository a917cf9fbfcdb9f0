/*
 * Builds a bar of buttons under a font view, passes their commands to that view and redraws the
 * button popups with their check marks. Each popup is held as a vector of items in the bar, and
 * ShowMenuOn copies it to the button, so a change of check marks must be followed by that copy.
 * The constructor registers the menus and the template that OnInitDialog and dialog creation look
 * up by id. OnInitDialog then binds the buttons and sets m_controlsMade, before which OnSize moves
 * nothing.
 */
#include "ui/windows/CFontBottomDlg.h"

#include <algorithm>

#include <QString>
#include <QWidget>

#include "platform/CContextMenuManager.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/windows/CFontViewLink.h"

namespace {

// The bar's menus (resources 272, 267 and 275).
const MENUITEMDEF kCellSizeMenu[] = {
    {0, 0, "CellSize"},
    {1, 32948, "16X16"},
    {1, 32949, "24X24"},
    {1, 32950, "32X32"},
    {1, 32951, "48X48"},
    {1, 32952, "64X64"},
    {1, 32953, "96X96"},
    {1, 32954, "128X128"},
    {-1, 0, nullptr},
};

const MENUITEMDEF kCaptionMenu[] = {
    {0, 0, "Caption"},
    {1, 32902, "None"},
    {1, 0, nullptr},
    {1, 32903, "Name"},
    {1, 32904, "Unicode"},
    {1, 32908, "Index"},
    {1, 32797, "ASCII"},
    {1, 32906, "Decimal Code"},
    {1, 32911, "Octal Code"},
    {1, 32907, "Hex Code"},
    {1, 32912, "Width"},
    {1, 32913, "Left Sidebearing"},
    {1, 32914, "Right Sidebearing"},
    {1, 32808, "Bottom Sidebearing"},
    {1, 32809, "Body Width"},
    {1, 32806, "Body Height"},
    {1, 32807, "Unicodes Count"},
    {-1, 0, nullptr},
};

const MENUITEMDEF kCellModeMenu[] = {
    {0, 0, "CellMode"},
    {1, 32915, "Name Table"},
    {1, 32918, "Unicode Range"},
    {1, 32917, "Codepage"},
    {1, 32916, "Glyph Index"},
    {-1, 0, nullptr},
};

const char* const kModeNames[4] = {"Names mode", "Ranges mode", "Pages mode", "Index mode"};

// The bar's template (resource 199): the buttons in the order WM_SIZE
// places them, then the information text.
const UINT kButtonIds[] = {CFontBottomDlg::IDC_SIZE,    CFontBottomDlg::IDC_SMALLER,  CFontBottomDlg::IDC_LARGER,
                           CFontBottomDlg::IDC_CAPTION, CFontBottomDlg::IDC_TEMPLATE, CFontBottomDlg::IDC_MODE};

// The lookup comes first, so a second bar finds the template in place and does not register it
// again.
void RegisterBarTemplate()
{
    if (FindDialogTemplate(CFontBottomDlg::IDD))
        return;
    // Offsets are in dialog units and leave a one-unit gap between buttons: Size covers 0 to 36
    // and the next starts at 37. The information text ends at 311 + 206 = 517, which is kWidthDU,
    // so a change of width here must be carried over to that constant.
    DLGTEMPLATEDEF def{CFontBottomDlg::IDD, "", CFontBottomDlg::kWidthDU, CFontBottomDlg::kHeightDU, {}, WS_CHILD};
    def.items = {
        {DlgItemKind::Button, CFontBottomDlg::IDC_SIZE, "Size", 0, 0, 36, 12, 0},
        {DlgItemKind::Button, CFontBottomDlg::IDC_SMALLER, "", 37, 0, 12, 12, 0},
        {DlgItemKind::Button, CFontBottomDlg::IDC_LARGER, "", 50, 0, 12, 12, 0},
        {DlgItemKind::Button, CFontBottomDlg::IDC_CAPTION, "Caption", 63, 0, 72, 12, 0},
        {DlgItemKind::Button, CFontBottomDlg::IDC_TEMPLATE, "", 136, 0, 110, 12, 0},
        {DlgItemKind::Button, CFontBottomDlg::IDC_MODE, "Name", 247, 0, 62, 12, 0},
        {DlgItemKind::Static, CFontBottomDlg::IDC_INFO, "", 311, 0, 206, 12, 0},
    };
    RegisterDialogTemplate(def);
}

// The first popup of a menu resource.
std::vector<SBevelMenuItem> FirstPopup(UINT resourceId)
{
    // Rows are read up to the one with a negative level. The first level 0 row opens the popup and
    // a second one ends it; rows deeper than level 1 are skipped. An unknown resource gives an
    // empty menu.
    std::vector<SBevelMenuItem> menu;
    bool inFirst = false;
    for (const MENUITEMDEF* it = CContextMenuManager::FindMenuResource(resourceId); it && it->level >= 0; ++it) {
        if (it->level == 0) {
            if (inFirst)
                break;
            inFirst = true;
            continue;
        }
        if (!inFirst || it->level != 1)
            continue;
        SBevelMenuItem item;
        item.id = it->id;
        // The separator stays in the vector as an item, so later positions count it.
        if (it->id == 0 && !it->text)
            item.flags = CBevelButton::MF_SEPARATOR;
        else
            item.text = it->text ? it->text : "";
        menu.push_back(item);
    }
    return menu;
}

// A control without a widget is passed over silently.
void SetTip(CWnd& control, const char* tip)
{
    if (QWidget* w = control.GetSafeHwnd())
        w->setToolTip(QString::fromUtf8(tip));
}

} // namespace

// The ids do not rise with the index (32908 is index 3, 32797 is index 4), so OnCaption has to
// search this table instead of subtracting a base.
const UINT CFontBottomDlg::kCaptionCommands[15] = {32902, 32903, 32904, 32908, 32797, 32906, 32911, 32907,
                                                   32912, 32913, 32914, 32808, 32809, 32806, 32807};

// The caption ids lie in five separate runs, each with its own range entry. A new caption needs
// its id inside one of them as well as in kCaptionCommands, or its command never reaches
// OnCaption.
BEGIN_MESSAGE_MAP(CFontBottomDlg, CDialog)
ON_WM_SIZE()
ON_COMMAND(IDC_LARGER, OnLarger)
ON_COMMAND(IDC_SMALLER, OnSmaller)
ON_COMMAND(IDC_SIZE, OnMenuButton)
ON_COMMAND(IDC_CAPTION, OnMenuButton)
ON_COMMAND(IDC_MODE, OnMenuButton)
ON_COMMAND(IDC_TEMPLATE, OnTemplateButton)
ON_COMMAND_RANGE(ID_CELLSIZE_FIRST, ID_CELLSIZE_LAST, OnCellSize)
ON_COMMAND_RANGE(32902, 32904, OnCaption)
ON_COMMAND_RANGE(32906, 32908, OnCaption)
ON_COMMAND_RANGE(32911, 32914, OnCaption)
ON_COMMAND_RANGE(32806, 32809, OnCaption)
ON_COMMAND_RANGE(32797, 32797, OnCaption)
ON_COMMAND_RANGE(ID_MODE_NAMES, ID_MODE_RANGES, OnMode)
ON_COMMAND_RANGE(ID_TEMPLATE_FIRST, ID_TEMPLATE_LAST, OnTemplateItem)
END_MESSAGE_MAP()

CFontBottomDlg::CFontBottomDlg(CWnd* parent) : CDialog(IDD, parent)
{
    CContextMenuManager::RegisterMenuResource(IDR_CELLSIZE, kCellSizeMenu);
    CContextMenuManager::RegisterMenuResource(IDR_CAPTION, kCaptionMenu);
    CContextMenuManager::RegisterMenuResource(IDR_CELLMODE, kCellModeMenu);
    RegisterBarTemplate();
}

CFontBottomDlg::~CFontBottomDlg() = default;

bool CFontBottomDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The program's buttons take the places of the template's.
    m_btnSize.SubclassDlgItem(IDC_SIZE, this);
    m_btnSmaller.SubclassDlgItem(IDC_SMALLER, this);
    m_btnLarger.SubclassDlgItem(IDC_LARGER, this);
    m_btnCaption.SubclassDlgItem(IDC_CAPTION, this);
    m_btnTemplate.SubclassDlgItem(IDC_TEMPLATE, this);
    m_btnMode.SubclassDlgItem(IDC_MODE, this);
    // From here on OnSize may look up and move the controls.
    m_controlsMade = true;
    m_strInfo.clear();
    SetDlgItemText(IDC_INFO, m_strInfo);
    // The texts in the drawing resources' font 4.
    if (CDrawResources* resources = DrawResources())
        if (HFONT handle = resources->GetFont(4))
            if (CFont* font = CFont::FromHandle(handle)) {
                // The smaller and larger buttons are left out because they carry a picture or a
                // sign. GetDlgItem can return null, hence the test in the loop.
                CWnd* texts[] = {&m_btnMode, &m_btnTemplate, &m_btnSize, &m_btnCaption, GetDlgItem(IDC_INFO)};
                for (CWnd* w : texts)
                    if (w && w->IsWindow())
                        w->SetFont(font, FALSE);
            }
    SetTip(m_btnMode, "Select mapping mode");
    SetTip(m_btnTemplate, "Choose encoding or codepage");
    SetTip(m_btnSize, "Choose cell size");
    SetTip(m_btnCaption, "Choose the cell caption");
    // The pictures of the two size buttons, with a sign in their place when
    // the program has none.
    if (!m_btnLarger.SetBitmap(IDB_LARGER))
        m_btnLarger.SetWindowText("+");
    SetTip(m_btnLarger, "Increase text size");
    if (!m_btnSmaller.SetBitmap(IDB_SMALLER))
        m_btnSmaller.SetWindowText("-");
    SetTip(m_btnSmaller, "Decrease text size");

    m_captionMenu = FirstPopup(IDR_CAPTION);
    m_sizeMenu = FirstPopup(IDR_CELLSIZE);
    m_modeMenu = FirstPopup(IDR_CELLMODE);
    // The size popup has no separator, so the view's size index is also the popup position. The
    // caption and mode popups start without a check mark.
    if (m_pFontView)
        CheckOnly(m_sizeMenu, m_pFontView->GetCellSizeIndex());
    ShowMenuOn(m_btnCaption, m_captionMenu);
    ShowMenuOn(m_btnSize, m_sizeMenu);
    ShowMenuOn(m_btnMode, m_modeMenu);
    return true;
}

void CFontBottomDlg::OnSize(UINT type, int cx, int cy)
{
    DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy));
    if (!m_controlsMade)
        return;
    // Buttons keep their left edge and width and only take the bar's new height.
    for (UINT id : kButtonIds) {
        CWnd* control = GetDlgItem(int(id));
        if (!control)
            continue;
        CRect r = control->GetWindowRect();
        // The rectangle comes in screen coordinates, while MoveWindow expects the bar's own.
        ScreenToClient(&r);
        control->MoveWindow(r.left, 0, r.Width(), cy);
    }
    if (CWnd* info = GetDlgItem(IDC_INFO)) {
        CRect r = info->GetWindowRect();
        ScreenToClient(&r);
        // The text gets the width left over at the right, or zero when the bar ends before the
        // text begins.
        info->MoveWindow(r.left, 0, std::max(0, cx - int(r.left)), cy);
    }
}

// Returns the keyboard to the chart after a command; without a view or a live window the focus
// stays where it is.
void CFontBottomDlg::FocusView()
{
    if (m_pFontView)
        if (CWnd* view = m_pFontView->GetViewWnd(); view && view->IsWindow())
            view->SetFocus();
}

void CFontBottomDlg::OnLarger()
{
    // The test keeps the index at or below the last size. The popup's check mark is not moved
    // here; that is CheckCellSize's work.
    if (m_pFontView && m_pFontView->GetCellSizeIndex() < kFontCellSizeCount - 1)
        m_pFontView->SetCellSize(m_pFontView->GetCellSizeIndex() + 1);
    FocusView();
}

void CFontBottomDlg::OnSmaller()
{
    if (m_pFontView && m_pFontView->GetCellSizeIndex() > 0)
        m_pFontView->SetCellSize(m_pFontView->GetCellSizeIndex() - 1);
    FocusView();
}

void CFontBottomDlg::OnMenuButton()
{
    // The menu buttons hand their chosen command to the bar themselves.
    FocusView();
}

void CFontBottomDlg::OnTemplateButton() { FocusView(); }

void CFontBottomDlg::OnCellSize(UINT id)
{
    // The ids run without gaps: 32948 (16X16) gives 0 and 32954 (128X128) gives 6.
    const int index = int(id - ID_CELLSIZE_FIRST);
    if (!m_pFontView || index == m_pFontView->GetCellSizeIndex())
        return;
    m_pFontView->SetCellSize(index);
    FocusView();
}

void CFontBottomDlg::OnCaption(UINT id)
{
    for (int index = 0; index < 15; ++index)
        if (kCaptionCommands[index] == id) {
            if (m_pFontView)
                m_pFontView->SetCaptionMode(index);
            ShowCaptionMode(index);
            break;
        }
    FocusView();
}

void CFontBottomDlg::OnMode(UINT id)
{
    // The ids are not in popup order, so a switch maps them: 32918 is mode 2 and 32916 is mode 4.
    int mode = 0;
    switch (id) {
    case ID_MODE_NAMES: mode = 1; break;
    case ID_MODE_RANGES: mode = 2; break;
    case ID_MODE_PAGES: mode = 3; break;
    case ID_MODE_INDEX: mode = 4; break;
    default: return;
    }
    if (!m_pFontView || m_pFontView->GetIndexMode() == mode)
        return;
    m_pFontView->SetIndexMode(mode);
    // The view counts modes from 1 and the popup from 0, so Codepage, mode 3, is position 2.
    SetMappingMode(mode - 1);
    FocusView();
}

void CFontBottomDlg::OnTemplateItem(UINT id)
{
    if (m_pFontView)
        m_pFontView->SelectTemplateItem(id);
    FocusView();
}

// All check marks are cleared first, so a position outside the menu, such as -1, leaves none set.
// A separator never receives one.
void CFontBottomDlg::CheckOnly(std::vector<SBevelMenuItem>& menu, int position)
{
    for (size_t i = 0; i < menu.size(); ++i) {
        menu[i].flags &= ~CBevelButton::MF_CHECKED;
        if (int(i) == position && !(menu[i].flags & CBevelButton::MF_SEPARATOR))
            menu[i].flags |= CBevelButton::MF_CHECKED;
    }
}

// The result counts separators: in the caption popup, position 2 is caption index 1.
int CFontBottomDlg::CheckedPosition(const std::vector<SBevelMenuItem>& menu)
{
    for (size_t i = 0; i < menu.size(); ++i)
        if (menu[i].flags & CBevelButton::MF_CHECKED)
            return int(i);
    return -1;
}

void CFontBottomDlg::ShowMenuOn(CBevelButton& button, const std::vector<SBevelMenuItem>& menu)
{
    // Without this, each refresh would append the items a second time.
    button.ClearMenu();
    for (const SBevelMenuItem& item : menu)
        button.AppendMenuA(item.flags, item.id, item.text.c_str());
    if (button.IsWindow())
        button.Invalidate(FALSE);
}

void CFontBottomDlg::CheckCellSize(int index)
{
    CheckOnly(m_sizeMenu, index);
    ShowMenuOn(m_btnSize, m_sizeMenu);
}

void CFontBottomDlg::ShowCaptionMode(int index)
{
    // The separator after "None" has no caption index.
    const int position = index == 0 ? 0 : index + 1;
    // Index 1 (Name) becomes position 2 and index 14 becomes 15, the last of the 16 entries.
    CheckOnly(m_captionMenu, position);
    ShowMenuOn(m_btnCaption, m_captionMenu);
    // Also stops here while the popup is still empty, before OnInitDialog has filled it.
    if (index < 0 || position >= int(m_captionMenu.size()))
        return;
    std::string text;
    // Drops the & marks and caps the label at 254 characters.
    for (char c : m_captionMenu[size_t(position)].text)
        if (c != '&' && text.size() < 254)
            text += c;
    m_btnCaption.SetWindowText(text);
    if (m_btnCaption.IsWindow())
        m_btnCaption.Invalidate(FALSE);
}

void CFontBottomDlg::SetMappingMode(int position)
{
    CheckOnly(m_modeMenu, position);
    ShowMenuOn(m_btnMode, m_modeMenu);
    // An outside position has already cleared the check mark; the button then keeps its old text.
    if (position < 0 || position > 3)
        return;
    m_btnMode.SetWindowText(kModeNames[position]);
    if (m_btnMode.IsWindow())
        m_btnMode.Invalidate(FALSE);
}
