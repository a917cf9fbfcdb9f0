#pragma once
// A service button that drags a line on the screen and measures its angle;
// the parent reads m_angle when notified.
#include "ui/controls/CServiceButton.h"

class CHorizontalButton : public CServiceButton
{
public:
    CHorizontalButton();
    ~CHorizontalButton() override = default;

    void OnDragBegin(UINT nFlags, int x, int y) override;
    void OnDragMove(UINT nFlags, int x, int y) override;
    void OnDragEnd(UINT nFlags, int x, int y) override;

    // Degrees; screen y grows downward, so down-right is positive.
    double m_angle = 0.0;
    POINT m_start{0, 0};
    POINT m_end{0, 0};

protected:
    void OnCancelMode();
    // Drawn with NOTXOR: a second draw erases it.
    void DrawRubberBand();
    POINT ToScreen(int x, int y) const;

    DECLARE_MESSAGE_MAP()
};
