#pragma once
// A check box drawn from a strip of check-box images (13 x 13 cells:
// columns unchecked and checked, rows enabled and disabled).
#include "ui/controls/CCheckButton.h"

class CMyCheckBox : public COwnerDrawButton
{
public:
    CMyCheckBox() = default;
    ~CMyCheckBox() override = default;

    void PreSubclassWindow() override;
    void DrawItem(SButtonDrawItem& item) override;

    int32_t m_checked = 0;
    int32_t m_pressed = 0;
    int32_t m_autoToggle = 0;

    // The shared strip (26 x 26), made once.
    static HBITMAP CheckStrip();

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
