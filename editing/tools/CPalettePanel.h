#pragma once
// The palette panel: a floating panel of the main frame where the drawing
// colour of the active glyph or image window is picked from a named palette
// or from the image's own colour table, with an opacity bar.
#include <cstdint>

#include "editing/zoom/CColorMeterMixIn.h"
#include "ui/controls/CPanelDlg.h"

class CBevelButton;
class CDrawCanvas;
class CPalettePanel;
class CPixMap;
class CTableModeButton;
struct PixColorTable;

// Template and controls of the palette panel.
constexpr UINT kPalettePanelTemplate = 27428;
constexpr UINT kPaletteViewId = 1215;
constexpr UINT kTableModeButtonId = 1221;
constexpr UINT kPaletteMenuButtonId = 1222;
constexpr UINT kPaletteNameId = 1203;
// Pictures of the two buttons.
constexpr int kTableModeImage = 786;
constexpr int kPaletteMenuImage = 787;

// Swatch grid of the table mode.
constexpr int kSwatchPitch = 12;
constexpr int kSwatchMargin = 4;
// Height of the opacity bar under the palette.
constexpr int kPaletteBarHeight = 10;

// A panel view that follows the active editing view.
class CCmdZoomViewPalette : public CWnd
{
public:
    CCmdZoomViewPalette() = default;
    ~CCmdZoomViewPalette() override = default;
    virtual CSize GetDefaultSize() { return CSize(150, 0); }
    virtual void Retarget() {}
    virtual void OnViewEvent(int32_t, int32_t, void*) {}
};

class CCmdPaletteView : public CCmdZoomViewPalette, public CColorMeterMixIn
{
public:
    CCmdPaletteView();
    ~CCmdPaletteView() override;

    void Retarget() override;
    virtual void Draw(CDrawCanvas& canvas);
    // Builds the palette pixmap again for the view's size.
    virtual void RebuildPalette();
    int Measure(SColorReading& reading) override;

    // Drops the palette pixmap and the attached image (the next retarget
    // builds both again).
    void Detach();
    void SetPanel(CPalettePanel* panel) { m_panel = panel; }

    // Layout of the table mode: columns and count of the swatch grid
    // (throws 'asrt' for an image deeper than 8 bits).
    void LayoutSwatches();
    // The swatch under a client point, -1 for none.
    int SwatchAt(CPoint point) const;
    // The rectangle of swatch k.
    CRect SwatchRect(int k) const;
    uint32_t SwatchColor(int k) const;

    bool IsAttached() const { return m_attached != 0; }
    bool IsTableMode() const { return m_tableMode != 0; }
    void SetTableMode(bool on) { m_tableMode = on ? 1 : 0; }
    bool IsIndexed() const { return m_indexed != 0; }
    bool IsOneBit() const { return m_oneBit != 0; }
    uint32_t GetColor() const { return m_currentColor; }
    const CPixMap* GetPalettePixMap() const { return m_palettePixMap; }
    const CPixMap* GetAttachedImage() const { return m_image; }
    int GetColumns() const { return m_columns; }
    int GetSwatchCount() const { return m_count; }
    CRect GetBarRect() const { return m_barRect; }
    CRect GetPaletteRect() const { return m_paletteRect; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnIdleUpdate(WPARAM, LPARAM);

    void BuildPalettePixMap();
    void TrackAt(CPoint point);
    // Gives the colour to the active view and repaints at once.
    void ApplyColor();

    CPixMap* m_palettePixMap = nullptr;
    CPixMap* m_image = nullptr;
    uint32_t m_currentColor = 0xFF000000u;
    int32_t m_tableMode = 0;
    int32_t m_indexed = 0;
    int32_t m_layoutValid = 0;
    int16_t m_columns = 0;
    int16_t m_count = 0;
    PixColorTable* m_colorTable = nullptr;
    int16_t m_pressedSwatch = -1;
    CPalettePanel* m_panel = nullptr;
    HCURSOR m_cursor = nullptr;
    int32_t m_attached = 0;
    int32_t m_oneBit = 0;
    CRect m_barRect;
    CRect m_paletteRect;
    // The press being tracked: 0 none, 1 swatches, 2 bar and palette.
    int m_trackKind = 0;

    DECLARE_MESSAGE_MAP()
};

class CPalettePanel : public CPanelDlg
{
public:
    CPalettePanel();
    ~CPalettePanel() override;

    bool OnInitDialog() override;
    // Follows the active window: palette menu, palette index, view, controls.
    void UpdateForView();
    void OnSelectPalette(UINT id);
    void OnToggleTableMode();
    // Shows, enables and places the controls.
    void EnableControls();
    void LayoutControls(int cx, int cy);

    CCmdPaletteView* GetView() const { return m_view; }
    CBevelButton* GetMenuButton() const { return m_menuButton; }
    CWnd* GetTableButton() const;
    int32_t GetPaletteIndex() const { return m_paletteIndex; }
    void SetPaletteIndex(int32_t index) { m_paletteIndex = index; }
    bool IsInitialised() const { return m_initialised != 0; }

protected:
    void OnSize(UINT type, int cx, int cy);

    CCmdPaletteView* m_view = nullptr;
    CTableModeButton* m_tableButton = nullptr;
    CBevelButton* m_menuButton = nullptr;
    int32_t m_paletteIndex = 1;
    int32_t m_showTableButton = 0;
    int32_t m_showPaletteControls = 0;

    DECLARE_MESSAGE_MAP()
};

// Registers the panel's dialog template (its view, buttons and name).
void RegisterPalettePanelTemplate();
