#pragma once
// CDlgViewTop: the panel above a zoom view: the colour well across its
// width and, below it, the horizontal ruler when the view shows rulers.
#include "editing/zoom/CDlgViewPanel.h"
#include "editing/zoom/CRuler.h"

class CColorWnd;

constexpr UINT IDC_ST_HRULER = 51495;
constexpr UINT IDC_COLOR_WELL = 888;
constexpr UINT IDC_COLOR_WELL_CHANGED = 1035;
constexpr UINT IDC_BUTTON_PALETTE_FIRST = 51480;
constexpr UINT IDC_BUTTON_PALETTE_LAST = 51485;

class CDlgViewTop : public CDlgViewPanel
{
public:
    CDlgViewTop();
    ~CDlgViewTop() override;

    bool OnInitDialog() override;
    // Lays the children out for the width; answers the panel's height
    // (18, or 36 with the ruler).
    int Layout(int width);
    void SetRulersShown(int shown) { m_rulersShown = shown ? 1 : 0; }
    int GetRulersShown() const { return m_rulersShown; }
    CRuler* GetRuler() { return m_ruler.IsWindow() ? &m_ruler : nullptr; }
    CColorWnd* GetColorWell();

    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnColorWellChanged();
    void OnPaletteButton(UINT id);

    DECLARE_MESSAGE_MAP()

protected:
    CSize m_lastSize;
    CSize m_laidOutSize;
    int32_t m_rulersShown = 0;
    CRuler m_ruler{true};
    CColorWnd* m_colorWell = nullptr;
};
