#pragma once
// The colour buttons of the Options pages: a button showing one colour; a
// click offers the colour chooser ("Other...") and, when a colour is chosen,
// tells the page as a click.
#include <functional>

#include "ui/controls/CColorPickerButton.h"

class COptionsColorButton : public CKitColorButton
{
public:
    // Answers the chosen colour, or false when the choice was cancelled.
    using Chooser = std::function<bool(COptionsColorButton& button, COLORREF& color)>;
    // Tests replace the system colour dialog; null restores it.
    static void SetChooser(Chooser chooser);

    // Offers the chooser; a chosen colour is set and reported as a click.
    void ChooseColor();

protected:
    void OnLButtonUp(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
