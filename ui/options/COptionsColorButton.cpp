/*
 * Each button gets its "Other..." entry as soon as it is constructed.
 */
#include "ui/options/COptionsColorButton.h"

COptionsColorButton::COptionsColorButton() { EnableOtherButton("Other..."); }
