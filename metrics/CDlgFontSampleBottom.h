#pragma once
// The bottom bar under the sample view: the Mode, Options and Tools menus,
// the preview-text combo box and the "&Table" item that shows or hides the
// table (Metrics window) or glyph pane (font window). It does no work of its
// own: the sample view runs the commands it can, the main window the rest.
#include <functional>
#include <string>
#include <vector>

#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CWnd.h"
#include "ui/controls/CBevelButton.h"
#include "ui/controls/CCheckButton.h"

constexpr int kSampleBottomHeight = 20;
constexpr int kGlyphPaneShownImage = 364;
constexpr int kGlyphPaneHiddenImage = 366;
constexpr UINT ID_SAMPLE_TABLE = 33016;
// Room left at the bar's right for the restore grip while the glyph pane is hidden.
constexpr int kSampleBottomGripRoom = 6;

class CFontSampleView;

// A menu button whose items are enabled and checked by their handlers each
// time the menu opens.
class CSampleMenuButton : public CBevelButton
{
public:
    std::function<void(CSampleMenuButton&)> m_onOpen;
    UINT TrackDropDownMenu(int x, int y) override;
};

class CDlgFontSampleBottom : public CWnd
{
public:
    static constexpr UINT IDC_MODE = 1221, IDC_OPTIONS = 1175, IDC_TOOLS = 1301, IDC_PREVIEW = 2100,
                          IDC_LOAD = 2166, IDC_TABLE = 2167, IDC_SIZE = 32946, IDC_ZOOM_OUT = 1274,
                          IDC_ZOOM_IN = 1275;
    // The pictures of the zoom steps.
    static constexpr UINT kZoomOutImage = 304, kZoomInImage = 667;
    // The Size menu's items: zoom codes 1 to 10.
    static constexpr UINT ID_ZOOM_FIRST = 51448, ID_ZOOM_LAST = 51457;
    // The preview combo's choice (the view sets the chosen sample line).
    static constexpr UINT ID_PREVIEW_LINE = 51692;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // The table button's picture and the check mark of the "&Table" item
    // from whether the owner shows its table (Metrics window) or glyph pane
    // (font window); shown when there is no owner.
    void UpdateTableButton();
    int GetPaneButtonImage() const { return m_paneImage; }
    bool IsTableChecked() const { return m_tableChecked; }
    // The table button: shown only outside the font window.
    CCheckButton& GetTableButton() { return m_btnTable; }

    // Set by the container: the bar belongs to a font window.
    int m_fontWindow = 0;
    // The glyph pane is hidden: the bar leaves room for the restore grip.
    bool m_glyphPaneHidden = false;
    // The owner's toggle of the glyph pane (the pane button), and whether
    // it shows the pane.
    std::function<void()> m_onTogglePane;
    std::function<bool()> m_paneShown;

    // The view whose commands the menus give; set by the container.
    CFontSampleView* m_pView = nullptr;
    // The preview texts offered by the combo box.
    void FillPreviewCombo(const std::vector<std::string>& lines);
    int GetPreviewIndex() const;
    void SelectPreviewLine(int index);
    // Shows the view's sample text in the combo box's (read-only) field.
    void ShowSampleText(const std::string& text);
    // Checks the Size menu's item (zoom code − 1) alone and shows its text.
    void SetZoomItem(int position);
    CBevelButton& GetSizeButton() { return m_btnSize; }
    CBevelButton& GetModeButton() { return m_btnMode; }
    CSampleMenuButton& GetOptionsButton() { return m_btnOptions; }
    CSampleMenuButton& GetToolsButton() { return m_btnTools; }
    // Greys the items of a menu whose command nothing would run, and checks
    // those their handlers check.
    void UpdateMenuItems(CBevelButton& button);
    CComboBox& GetPreviewCombo() { return m_preview; }
    // A menu item: the view's command when it has one, else the main
    // window's (posted).
    void RunMenuCommand(UINT id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(UINT id) override;

private:
    void Layout(int cx, int cy);
    void ShowOptionsChecks();

    CBevelButton m_btnSize, m_btnMode;
    CSampleMenuButton m_btnOptions, m_btnTools;
    CCheckButton m_btnZoomOut, m_btnZoomIn, m_btnTable;
    CComboBox m_preview;
    CButton m_btnLoad;
    int m_mode = 0;
    int m_paneImage = kGlyphPaneShownImage;
    bool m_tableChecked = true;
};
