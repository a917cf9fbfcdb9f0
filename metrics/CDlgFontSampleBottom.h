#pragma once
// The bottom bar under the sample view: it shows the view's mode and, in a
// font window, the button that shows or hides the glyph pane (with the
// "&Table" item of its menu).
#include <functional>

#include "platform/CWnd.h"

constexpr int kSampleBottomHeight = 20;
constexpr int kGlyphPaneShownImage = 364;
constexpr int kGlyphPaneHiddenImage = 366;
constexpr UINT ID_SAMPLE_TABLE = 33016;
// Room left at the bar's right for the restore grip while the glyph pane is hidden.
constexpr int kSampleBottomGripRoom = 6;

class CDlgFontSampleBottom : public CWnd
{
public:
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // The glyph-pane button's image and the check mark of its "&Table" item.
    void UpdatePaneButton(bool glyphPaneShown);
    int GetPaneButtonImage() const { return m_paneImage; }
    bool IsTableChecked() const { return m_tableChecked; }

    // Set by the container: the bar belongs to a font window.
    int m_fontWindow = 0;
    // The glyph pane is hidden: the bar leaves room for the restore grip.
    bool m_glyphPaneHidden = false;
    // The owner's toggle of the glyph pane (the pane button).
    std::function<void()> m_onTogglePane;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCommand(UINT id) override;

private:
    int m_mode = 0;
    int m_paneImage = kGlyphPaneShownImage;
    bool m_tableChecked = true;
};
