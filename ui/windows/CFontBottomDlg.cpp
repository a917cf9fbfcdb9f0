#include "ui/windows/CFontBottomDlg.h"

#include <algorithm>

#include <QString>
#include <QWidget>

#include "platform/CContextMenuManager.h"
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

// The controls of template 199 in dialog units, in the order WM_SIZE places them.
struct SBarControl
{
    UINT id;
    int x, cx;
};
constexpr SBarControl kButtons[] = {
    {CFontBottomDlg::IDC_SIZE, 0, 36},      {CFontBottomDlg::IDC_SMALLER, 37, 12},
    {CFontBottomDlg::IDC_LARGER, 50, 12},   {CFontBottomDlg::IDC_CAPTION, 63, 72},
    {CFontBottomDlg::IDC_TEMPLATE, 136, 110}, {CFontBottomDlg::IDC_MODE, 247, 62},
};
constexpr SBarControl kInfo = {CFontBottomDlg::IDC_INFO, 311, 206};

// The first popup of a menu resource.
std::vector<SBevelMenuItem> FirstPopup(UINT resourceId)
{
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
        if (it->id == 0 && !it->text)
            item.flags = CBevelButton::MF_SEPARATOR;
        else
            item.text = it->text ? it->text : "";
        menu.push_back(item);
    }
    return menu;
}

CRect DialogRect(int x, int y, int cx, int cy)
{
    int left = x, top = y, right = x + cx, bottom = y + cy;
    CDialog::DialogUnitsToPixels(left, top);
    CDialog::DialogUnitsToPixels(right, bottom);
    return CRect(left, top, right, bottom);
}

void SetTip(CWnd& control, const char* tip)
{
    if (QWidget* w = control.GetSafeHwnd())
        w->setToolTip(QString::fromUtf8(tip));
}

} // namespace

const UINT CFontBottomDlg::kCaptionCommands[15] = {32902, 32903, 32904, 32908, 32797, 32906, 32911, 32907,
                                                   32912, 32913, 32914, 32808, 32809, 32806, 32807};

BEGIN_MESSAGE_MAP(CFontBottomDlg, CDialog)
ON_WM_CREATE()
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
}

CFontBottomDlg::~CFontBottomDlg() = default;

BOOL CFontBottomDlg::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    if (parent)
        m_pParentWnd = parent;
    m_ended = false;
    const CRect rect = DialogRect(0, 0, kWidthDU, kHeightDU);
    if (!CWnd::Create("", "", WS_CHILD, rect, m_pParentWnd, templateId))
        return FALSE;
    SendMessage(WM_INITDIALOG, 0, 0);
    OnInitDialog();
    return TRUE;
}

int CFontBottomDlg::OnCreate(LPCREATESTRUCT cs)
{
    if (DefWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(cs)) == -1)
        return -1;
    // The template's controls.
    const DWORD style = WS_CHILD | WS_VISIBLE;
    for (const SBarControl& c : kButtons) {
        const CRect r = DialogRect(c.x, 0, c.cx, kHeightDU);
        switch (c.id) {
        case IDC_SIZE: m_btnSize.Create("Size", style, r, this, c.id); break;
        case IDC_SMALLER: m_btnSmaller.Create("", style, r, this, c.id); break;
        case IDC_LARGER: m_btnLarger.Create("", style, r, this, c.id); break;
        case IDC_CAPTION: m_btnCaption.Create("Caption", style, r, this, c.id); break;
        case IDC_TEMPLATE: m_btnTemplate.Create("", style, r, this, c.id); break;
        case IDC_MODE: m_btnMode.Create("Name", style, r, this, c.id); break;
        default: break;
        }
    }
    m_stInfo.Create("STATIC", "", style, DialogRect(kInfo.x, 0, kInfo.cx, kHeightDU), this, kInfo.id);
    m_controlsMade = true;
    return 0;
}

bool CFontBottomDlg::OnInitDialog()
{
    m_strInfo.clear();
    m_stInfo.SetWindowText(m_strInfo);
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
    CBevelButton* bevel[] = {&m_btnSize, nullptr, nullptr, &m_btnCaption, &m_btnTemplate, &m_btnMode};
    CCheckButton* plain[] = {nullptr, &m_btnSmaller, &m_btnLarger, nullptr, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
        CWnd* control = bevel[i] ? static_cast<CWnd*>(bevel[i]) : static_cast<CWnd*>(plain[i]);
        if (!control->IsWindow())
            continue;
        CRect r = control->GetWindowRect();
        ScreenToClient(&r);
        control->MoveWindow(r.left, 0, r.Width(), cy);
    }
    if (m_stInfo.IsWindow()) {
        CRect r = m_stInfo.GetWindowRect();
        ScreenToClient(&r);
        m_stInfo.MoveWindow(r.left, 0, std::max(0, cx - int(r.left)), cy);
    }
}

void CFontBottomDlg::FocusView()
{
    if (m_pFontView)
        if (CWnd* view = m_pFontView->GetViewWnd(); view && view->IsWindow())
            view->SetFocus();
}

void CFontBottomDlg::OnLarger()
{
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
    SetMappingMode(mode - 1);
    FocusView();
}

void CFontBottomDlg::OnTemplateItem(UINT id)
{
    if (m_pFontView)
        m_pFontView->SelectTemplateItem(id);
    FocusView();
}

void CFontBottomDlg::CheckOnly(std::vector<SBevelMenuItem>& menu, int position)
{
    for (size_t i = 0; i < menu.size(); ++i) {
        menu[i].flags &= ~CBevelButton::MF_CHECKED;
        if (int(i) == position && !(menu[i].flags & CBevelButton::MF_SEPARATOR))
            menu[i].flags |= CBevelButton::MF_CHECKED;
    }
}

int CFontBottomDlg::CheckedPosition(const std::vector<SBevelMenuItem>& menu)
{
    for (size_t i = 0; i < menu.size(); ++i)
        if (menu[i].flags & CBevelButton::MF_CHECKED)
            return int(i);
    return -1;
}

void CFontBottomDlg::ShowMenuOn(CBevelButton& button, const std::vector<SBevelMenuItem>& menu)
{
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
    CheckOnly(m_captionMenu, position);
    ShowMenuOn(m_btnCaption, m_captionMenu);
    if (index < 0 || position >= int(m_captionMenu.size()))
        return;
    std::string text;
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
    if (position < 0 || position > 3)
        return;
    m_btnMode.SetWindowText(kModeNames[position]);
    if (m_btnMode.IsWindow())
        m_btnMode.Invalidate(FALSE);
}
