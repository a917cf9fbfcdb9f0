#include "fontdoc/CChangeFontDepthAction.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "pixmap/CNeuralQuantizator.h"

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

CChangeFontDepthAction::~CChangeFontDepthAction() { DeleteFontColorTable(mOwnTable); }

bool CChangeFontDepthAction::Prepare()
{
    mTable = nullptr;
    DeleteFontColorTable(mOwnTable);
    mOwnTable = nullptr;
    if (!Indexed(gColorModeDepth))
        return true;
    if (gColorModeAdaptive && mFont->GetDepth() != 1)
    {
        // Learnt from every glyph; the sample room is the font's bitmap area.
        const int64_t area = std::max<int64_t>(mFont->GetGlyphs().GetTotalBitmapArea(), 1);
        CNeuralQuantizator collector(static_cast<int32_t>(std::min<int64_t>(area, INT32_MAX)));
        mOwnTable = mFont->BuildColorTableForDepth(gColorModeDepth, gColorModeQuality, MatteColorOpaque(), collector);
        mTable = mOwnTable;
    }
    else
        mTable = StandardColorTable(gColorModeDepth, gColorModeTableIndex);
    return mTable != nullptr;
}

void CChangeFontDepthAction::ProcessAllGlyphs()
{
    const int32_t depth = gColorModeDepth;
    // Table index 0 hands the font the adaptive table, which it adopts.
    const int32_t index = !Indexed(depth) ? 1 : mOwnTable ? 0 : gColorModeTableIndex;
    // Down to one bit the glyphs go through the dialog's threshold; the
    // font's own threshold record stays as it was.
    mFont->ChangeColorMode(static_cast<uint16_t>(depth), index, mOwnTable, gUseDithering != 0,
                           MatteColorOpaque().value, gColorModeThreshold);
    mOwnTable = nullptr;
    mChanged = 1;
    if (mDocument)
        mDocument->NotifyDepthChanged();
}

void CChangeFontDepthAction::BeginUndo()
{
    if (mDocument && mFont)
        mDocument->AddUndoOperation(new CFontTransformOperation(mFont));
}
