/*
 * Writes the choices made for a new font into a CBmpFont. ApplyNewFontChoice sets the depth, then
 * the dimensions, then a colour table for depths 2, 4 and 8; it does not set the naming, which
 * needs its own call to ApplyNewFontNaming.
 */
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/ColorTableArray.h"
#include "fontdoc/CFontDocServices.h"

void ApplyNewFontNaming(CBmpFont& font, const SNewFontChoice& choice)
{
    SFontNamingInfo& naming = font.GetNaming();
    naming.SetFamilyName(choice.familyName.c_str());
    naming.SetCodePage(choice.codePage, true);
    // Keeps the two lowest bits: 5 becomes 1.
    font.GetStyle().SetMacFontStyle(choice.style & 3);
}

void ApplyNewFontDimensions(CBmpFont& font, const SNewFontChoice& choice)
{
    font.GetStyle().SPACING = choice.spacing;
    CFontDimensions& dimensions = font.GetDimensions();
    // A vertical resolution of 0 stands for the horizontal one: 96 and 0 give 96 by 96.
    dimensions.SetResolution(static_cast<int16_t>(choice.resolution),
                             static_cast<int16_t>(choice.resolutionY ? choice.resolutionY : choice.resolution));
    dimensions.SetPointSize(static_cast<int16_t>(choice.pointSize), 0);
    dimensions.SetPixelSize(static_cast<int16_t>(choice.pixelSize), 0);
    dimensions.SetAscentDescent(static_cast<int16_t>(choice.ascent), static_cast<int16_t>(choice.descent), 0);
}

void ApplyNewFontChoice(CBmpFont& font, const SNewFontChoice& choice)
{
    const int32_t depth = (choice.depth == 2 || choice.depth == 4 || choice.depth == 8 || choice.depth == 16 ||
                           choice.depth == 32)
                              ? choice.depth
                              : 1;
    font.SetDepth(static_cast<uint16_t>(depth));
    ApplyNewFontDimensions(font, choice);
    if (depth < 2 || depth > 8)
        return;
    const ColorTableArray* tables = ColorTableArray::Global();
    int32_t index = choice.tableIndex;
    // An index that is not positive, or not found for this depth, gives way to the default.
    // Without the global tables a positive index is used unchecked, and any other becomes -1.
    if (index <= 0 || (tables && !tables->FindTable(depth, index)))
        index = tables ? tables->GetDefaultIndex(depth, choice.gray) : -1;
    if (index >= 0)
        font.SetStandardColorTable(index);
    else
        font.SetDefaultColorTable();
}
