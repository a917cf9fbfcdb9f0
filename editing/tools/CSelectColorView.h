#pragma once
// The colour chooser strip of an editable view's top panel: a square with
// the current drawing colour, an opacity strip and the current palette. It
// follows the view's image and colour, tells its parent of picks with
// WM_COMMAND 1035, and measures the colour under the pointer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/LBroadcaster.h"
#include "editing/zoom/CColorMeterMixIn.h"
#include "platform/CWnd.h"

class CDrawCanvas;
class CPixMap;
class CPixMapPalette;
class QMenu;
class QRubberBand;
class CToolTipCtrl;
struct PixColorTable;

// The strip tells its parent that the user changed the colour.
constexpr UINT kCmdColorStripChanged = 1035;
// Control id of the strip in the top panel.
constexpr UINT kColorStripId = 888;
// Cursor resource of the strip and of the palette view.
constexpr int kColorStripCursor = 161;
// Height of the opacity strip.
constexpr int kOpacityStripHeight = 8;

class CSelectColorView : public CWnd, public LBroadcaster, public CColorMeterMixIn
{
public:
    CSelectColorView();
    ~CSelectColorView() override;

    // Nonzero when both coordinate differences are at most 2 pixels.
    virtual int IsNearPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void Draw(CDrawCanvas& canvas);

    // Follows an image (null: none); 0 when the program has no palettes.
    int SetImage(CPixMap* image);
    // Takes a palette (deleted later when owned) and builds the display pixmap.
    void SetPalette(CPixMapPalette* palette, int owned);
    void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_currentColor; }

    // Colour meter.
    int Measure(SColorReading& reading) override;

    // Layout from the client rectangle.
    CRect ColorSquareRect() const;
    CRect PaletteAreaRect() const;
    // A pick at (x, y) of the palette area into a colour: alpha in the
    // opacity strip, else red, green and blue of the palette.
    void PickAt(const CRect& area, int32_t x, int32_t y, int inStrip, uint32_t& color) const;

    const CPixMapPalette* GetPalette() const { return m_palette; }
    const CPixMap* GetDisplayPixMap() const { return m_displayPixMap; }
    bool HasAlphaStrip() const { return m_hasAlpha != 0; }
    bool IsIndexed() const { return m_indexed != 0; }
    const std::string& GetToolTipText() const { return m_toolTipText; }
    bool IsMenuTracking() const { return m_menuTracking != 0; }
    CToolTipCtrl* GetToolTip() const { return m_toolTip; }

    // Updates the tool tip for a client point (as the pointer moves over it).
    void UpdateToolTip(CPoint point);

    // Tests: replaces the modal palette menu (answers a command or 0).
    using MenuHook = std::function<UINT(QMenu&)>;
    static void SetMenuHook(MenuHook hook);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnCaptureChanged(CWnd* wnd);
    void OnPaint();
    void OnPaletteCommand(UINT id);
    // Sends the strip's notification to the parent.
    void NotifyParent(UINT id);
    // Makes the palette for an image kind from the current palette setting.
    CPixMapPalette* ChoosePalette(int& owned) const;

    void EndTracking(int kind, CPoint point);
    void ShowDragRect(const CRect& screenRect);
    void HideDragRect();

    CPixMapPalette* m_palette = nullptr;
    int32_t m_paletteOwned = 0;
    CPixMap* m_displayPixMap = nullptr;
    int32_t m_hasAlpha = 0;
    int32_t m_indexed = 0;
    PixColorTable* m_colorTable = nullptr;
    HCURSOR m_cursor = nullptr;
    int32_t m_menuTracking = 0;
    CToolTipCtrl* m_toolTip = nullptr;
    std::string m_toolTipText;
    uint32_t m_currentColor = 0xFF000000u;

    // The press being tracked: 0 none, 1 the colour square, 2 the palette area.
    int m_trackKind = 0;
    // The client point of the press or of the last move while tracking.
    CPoint m_trackPoint;
    int m_inStrip = 0;
    uint32_t m_colorAtPress = 0;
    bool m_restored = false;
    bool m_dragShown = false;
    QRubberBand* m_dragRect = nullptr;

    DECLARE_MESSAGE_MAP()
};

// The strip as the top panel creates it (child window id 888).
class CColorWnd : public CSelectColorView
{
public:
    CColorWnd() = default;
    ~CColorWnd() override = default;

    DECLARE_MESSAGE_MAP()
};
