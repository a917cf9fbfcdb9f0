#pragma once
// CDlgViewLeft: the panel at the left of a zoom view, carrying the vertical
// ruler when the view shows rulers (else it takes no room).
#include "editing/zoom/CDlgViewPanel.h"
#include "editing/zoom/CRuler.h"

constexpr UINT IDC_ST_VRULER = 51496;

class CDlgViewLeft : public CDlgViewPanel
{
public:
    CDlgViewLeft();
    ~CDlgViewLeft() override;

    bool OnInitDialog() override;
    // The ruler and the panel take the height: 18 wide with rulers, 0 x 0
    // without.
    void SetHeight(int height);
    void SetRulersShown(int shown) { m_rulersShown = shown ? 1 : 0; }
    int GetRulersShown() const { return m_rulersShown; }
    // The ruler, when the panel was made with one.
    CRuler* GetRuler() { return m_ruler.IsWindow() ? &m_ruler : nullptr; }
    int GetPanelWidth() const;
    int GetPanelHeight() const;

    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

protected:
    int32_t m_rulersShown = 0;
    CRuler m_ruler{false};
};
