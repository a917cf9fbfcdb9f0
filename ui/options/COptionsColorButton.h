#pragma once
// The colour buttons of the Options pages: kit colour buttons with their
// palette and the "Other..." entry; a chosen colour is told to the page as
// a click.
#include "ui/controls/CKitColorButton.h"

class COptionsColorButton : public CKitColorButton
{
public:
    COptionsColorButton();

    // The "Other..." entry: the colour dialog; a chosen colour is set and
    // reported as a click.
    void ChooseColor() { ChooseOtherColor(); }
};
