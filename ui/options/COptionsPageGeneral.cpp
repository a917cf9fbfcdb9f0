/*
 * Edits the general options: start-up and tooltips, undo depth and import settings, and the hiding
 * of inactive windows. Each page copies options into its fields, exchanges the fields with its
 * controls and copies them back on a store. Two things go beyond that: the start-up box is enabled
 * only if the main window answers for the new font command, and the undo depth is held in range
 * while the user types.
 */
#include "ui/options/COptionsPageGeneral.h"

#include <string>

#include "platform/CDataExchange.h"
#include "platform/CWinApp.h"

// A result passed in again comes back unchanged, which lets OnChangeUndoLevels compare input and
// result to see whether the text needs rewriting.
int32_t ClampUndoLevels(int32_t levels)
{
    if (levels <= 0)
        return 1;
    if (levels >= 1000)
        return 999;
    return levels;
}

// ---- CGeneralInterfaceOptionsPage

BEGIN_MESSAGE_MAP(CGeneralInterfaceOptionsPage, COptionsPage)
ON_BN_CLICKED(1058, OnPageChanged)
ON_BN_CLICKED(1060, OnPageChanged)
END_MESSAGE_MAP()

bool CGeneralInterfaceOptionsPage::OnInitDialog()
{
    // There are no combo lines to prepare, so the base runs first; its result is returned whatever
    // the probe below finds.
    const bool result = COptionsPage::OnInitDialog();
    constexpr UINT kNewFontCommand = 57600;
    CWnd* main = AfxGetMainWnd();
    // The command is only probed here. With no main window the answer is false and the box turns
    // grey, but its value is still exchanged and stored.
    const bool canCreate = main && main->OnCmdMsg(kNewFontCommand, CN_PROBE, nullptr);
    if (QWidget* box = GetDlgItemWidget(1058))
        box->setEnabled(canCreate);
    return result;
}

void CGeneralInterfaceOptionsPage::LoadFromOptions()
{
    m_CreateAtStartup = m_pOptions->CreateAtStartup;
    m_EnableToolTips = m_pOptions->EnableToolTips;
}

void CGeneralInterfaceOptionsPage::StoreToOptions()
{
    m_pOptions->CreateAtStartup = m_CreateAtStartup;
    m_pOptions->EnableToolTips = m_EnableToolTips;
}

void CGeneralInterfaceOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CheckField(pDX, 1058, m_CreateAtStartup);
    DDX_CheckField(pDX, 1060, m_EnableToolTips);
}

// ---- CGeneralOptionsPage

BEGIN_MESSAGE_MAP(CGeneralOptionsPage, COptionsPage)
ON_EN_CHANGE(1062, OnChangeUndoLevels)
ON_BN_CLICKED(1064, OnPageChanged)
ON_CBN_SELCHANGE(1066, OnPageChanged)
ON_BN_CLICKED(1068, OnPageChanged)
END_MESSAGE_MAP()

bool CGeneralOptionsPage::OnInitDialog()
{
    // The line index is the stored mode, 0 to 2. The template creates this combo hidden, yet its
    // value still goes through the exchange.
    FillDlgComboBox(this, 1066,
                    {"Use internal PNG/TIFF converters", "Always use QuickTime converters",
                     "Never use QuickTime converters"});
    return COptionsPage::OnInitDialog();
}

void CGeneralOptionsPage::LoadFromOptions()
{
    m_UndoLevels = m_pOptions->UndoLevels;
    m_VerticalScaleBar = m_pOptions->VerticalScaleBar;
    m_ImgConvertersMode = m_pOptions->ImgConvertersMode;
    m_UseTEC = m_pOptions->UseTEC;
}

void CGeneralOptionsPage::StoreToOptions()
{
    m_pOptions->UndoLevels = m_UndoLevels;
    m_pOptions->VerticalScaleBar = m_VerticalScaleBar;
    m_pOptions->ImgConvertersMode = m_ImgConvertersMode;
    m_pOptions->UseTEC = m_UseTEC;
}

void CGeneralOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    // No clamping happens in this exchange; the range is applied by OnChangeUndoLevels when the
    // text changes.
    DDX_TextInt(pDX, 1062, m_UndoLevels);
    DDX_CheckField(pDX, 1064, m_VerticalScaleBar);
    DDX_CBIndexOffset(pDX, 1066, m_ImgConvertersMode, 0);
    DDX_CheckField(pDX, 1068, m_UseTEC);
}

void CGeneralOptionsPage::OnChangeUndoLevels()
{
    // Only a text that is a number is clamped: an emptied field stays empty
    // while the user types.
    if (GetDlgItemText(1062).empty())
        return;
    // A local takes the parsed number, so m_UndoLevels is left to the page's own save exchange.
    int levels = m_UndoLevels;
    {
        // Reads this one control; UpdateData would pull in the whole page.
        CDataExchange dx(this, TRUE);
        DDX_TextInt(&dx, 1062, levels);
    }
    int clamped = ClampUndoLevels(levels);
    // Typing 1000 rewrites the text as 999, while 12 is left alone. Should the rewrite raise
    // another change, that pass finds 999 equal to its clamped value and writes nothing.
    if (clamped != levels)
        SetDlgItemText(1062, std::to_string(clamped));
    OnPageChanged();
}

// ---- CGeneralWindowsOptionsPage

BEGIN_MESSAGE_MAP(CGeneralWindowsOptionsPage, COptionsPage)
ON_BN_CLICKED(1070, OnPageChanged)
ON_BN_CLICKED(1072, OnPageChanged)
ON_BN_CLICKED(1074, OnPageChanged)
END_MESSAGE_MAP()

void CGeneralWindowsOptionsPage::LoadFromOptions()
{
    // Three separate flags: the page neither derives one from another nor disables a box because
    // of another.
    m_HideInactiveWindows = m_pOptions->HideInactiveWindows;
    m_HideInactiveFontWindows = m_pOptions->HideInactiveFontWindows;
    m_HideInactiveGlyphWindows = m_pOptions->HideInactiveGlyphWindows;
}

void CGeneralWindowsOptionsPage::StoreToOptions()
{
    m_pOptions->HideInactiveWindows = m_HideInactiveWindows;
    m_pOptions->HideInactiveFontWindows = m_HideInactiveFontWindows;
    m_pOptions->HideInactiveGlyphWindows = m_HideInactiveGlyphWindows;
}

void CGeneralWindowsOptionsPage::DoDataExchange(CDataExchange* pDX)
{
    COptionsPage::DoDataExchange(pDX);
    DDX_CheckField(pDX, 1070, m_HideInactiveWindows);
    DDX_CheckField(pDX, 1072, m_HideInactiveFontWindows);
    DDX_CheckField(pDX, 1074, m_HideInactiveGlyphWindows);
}
