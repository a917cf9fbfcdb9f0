#pragma once
// The thin bar below the font window's cell chart: cell size, cell caption,
// arrangement ("mapping") mode and the arrangement's encoding, code page or
// Unicode range. It only forwards the choices to the font view, which keeps
// the state and calls back to update the buttons.
#include <string>
#include <vector>

#include "platform/CDialog.h"
#include "ui/controls/CBevelButton.h"
#include "ui/controls/CCheckButton.h"

class CFontViewLink;

class CFontBottomDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 199,
        IDC_SIZE = 243,
        IDC_SMALLER = 148,
        IDC_LARGER = 151,
        IDC_CAPTION = 244,
        IDC_MODE = 245,
        IDC_TEMPLATE = 246,
        IDC_INFO = 266,
        IDR_CAPTION = 267,
        IDR_CELLSIZE = 272,
        IDR_CELLMODE = 275,
        IDB_SMALLER = 304,
        IDB_LARGER = 667,
        ID_CELLSIZE_FIRST = 32948,
        ID_CELLSIZE_LAST = 32954,
        ID_MODE_NAMES = 32915,
        ID_MODE_INDEX = 32916,
        ID_MODE_PAGES = 32917,
        ID_MODE_RANGES = 32918,
        ID_TEMPLATE_FIRST = 52001,
        ID_TEMPLATE_LAST = 53900,
    };
    // The caption commands in caption-index order (0 "None" to 14 "Unicodes Count").
    static const UINT kCaptionCommands[15];
    // Size of the bar's template in dialog units.
    static constexpr int kWidthDU = 517;
    static constexpr int kHeightDU = 12;

    explicit CFontBottomDlg(CWnd* parent = nullptr);
    ~CFontBottomDlg() override;

    // The font view it drives; set before creation.
    void SetFontView(CFontViewLink* view) { m_pFontView = view; }
    CFontViewLink* GetFontView() const { return m_pFontView; }
    // Checks the size popup's item at the index (0-6) alone.
    void CheckCellSize(int index);
    // Checks the caption (0-14) alone and shows its name on the caption button.
    void ShowCaptionMode(int index);
    // Checks the arrangement popup's position (0-3) alone and names the mode
    // on the mode button.
    void SetMappingMode(int position);
    // Called by the font view after it updated the bar.
    void Refresh() {}

    // Enter and Escape never end the bar.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnInitDialog() override;

    // The popups as the user sees them.
    const std::vector<SBevelMenuItem>& GetSizeMenu() const { return m_sizeMenu; }
    const std::vector<SBevelMenuItem>& GetCaptionMenu() const { return m_captionMenu; }
    const std::vector<SBevelMenuItem>& GetModeMenu() const { return m_modeMenu; }
    // The position checked in a popup (-1 when none).
    static int CheckedPosition(const std::vector<SBevelMenuItem>& menu);

    CBevelButton m_btnSize;
    CCheckButton m_btnSmaller;
    CCheckButton m_btnLarger;
    CBevelButton m_btnCaption;
    CBevelButton m_btnMode;
    CBevelButton m_btnTemplate;
    std::string m_strInfo;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnSmaller();
    void OnLarger();
    void OnMenuButton();
    void OnTemplateButton();
    void OnCellSize(UINT id);
    void OnCaption(UINT id);
    void OnMode(UINT id);
    void OnTemplateItem(UINT id);

private:
    void FocusView();
    // Shows a popup's items (with their checks) on its button.
    static void ShowMenuOn(CBevelButton& button, const std::vector<SBevelMenuItem>& menu);
    static void CheckOnly(std::vector<SBevelMenuItem>& menu, int position);

    CFontViewLink* m_pFontView = nullptr;
    std::vector<SBevelMenuItem> m_captionMenu;
    std::vector<SBevelMenuItem> m_sizeMenu;
    std::vector<SBevelMenuItem> m_modeMenu;
    bool m_controlsMade = false;

    DECLARE_MESSAGE_MAP()
};
