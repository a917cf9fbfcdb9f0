#pragma once
// The eye dropper: a click arms it, a press-drag-release anywhere on the
// screen picks the colour under the mouse into a linked colour button.
#include "ui/controls/CKitColorButton.h"
#include "ui/controls/CServiceButton.h"

class CColorPickerButton : public CServiceButton
{
public:
    CColorPickerButton();
    ~CColorPickerButton() override = default;

    // Links the colour button (or none) and takes its colour as the start.
    void SetColorSource(CKitColorButton* colorButton);

    void OnDragBegin(UINT nFlags, int x, int y) override;
    void OnDragMove(UINT nFlags, int x, int y) override;
    void OnDragEnd(UINT nFlags, int x, int y) override;

    CKitColorButton* m_colorButton = nullptr;
    COLORREF m_startColor = 0;
    COLORREF m_pickedColor = 0;

protected:
    void OnCancelMode();
    // Sets the colour and tells the colour button's parent, as a click would.
    void CommitColor(COLORREF color);

    DECLARE_MESSAGE_MAP()
};
