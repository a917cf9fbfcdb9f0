#include "fontdoc/CChangeFontDepthAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"

namespace
{
bool Indexed(int32_t depth) { return depth >= 2 && depth <= 8; }
} // namespace

bool CChangeFontDepthAction::RunDialog()
{
    if (!mFont || !RunNamedDialog("CChangeDepthDialog"))
        return false;
    const int32_t depth = gColorModeDepth;
    if (depth != 1 && !Indexed(depth) && depth != 16 && depth != 32)
        return false;
    return depth != mFont->GetDepth() || (Indexed(depth) && gColorModeTableIndex != mFont->GetColorTableIndex());
}

bool CChangeFontDepthAction::Prepare()
{
    mTable = nullptr;
    if (!Indexed(gColorModeDepth))
        return true;
    // An adaptive table needs the colour collector of the font: not offered,
    // so the standard table of the depth and index stands.
    mTable = StandardColorTable(gColorModeDepth, gColorModeTableIndex);
    return mTable != nullptr;
}

void CChangeFontDepthAction::ProcessAllGlyphs()
{
    const int32_t depth = gColorModeDepth;
    const int32_t index = Indexed(depth) ? gColorModeTableIndex : 1;
    // Down to one bit the glyphs go through the font's threshold settings.
    if (depth == 1)
        mFont->GetThreshold() = gColorModeThreshold;
    // Dithered copies are not offered: one bit always goes through the threshold.
    mFont->ChangeColorMode(static_cast<uint16_t>(depth), index, nullptr, false, MatteColorOpaque().value);
    mChanged = 1;
    if (mDocument)
        mDocument->NotifyDepthChanged();
}

void CChangeFontDepthAction::BeginUndo()
{
    if (mDocument && mFont)
        mDocument->AddUndoOperation(new CFontTransformOperation(mFont));
}
