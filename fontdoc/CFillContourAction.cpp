/*
 * Renders the current outline to a pixmap and uses it as a mask to composite the fill colour onto
 * the glyph's bitmap. The work pixmap carries that bitmap from GetPixMap to SetBitmap.
 */
#include "fontdoc/CFillContourAction.h"

#include <memory>

#include "bmpfont/CGlyph.h"
#include "fontdoc/ActionParameters.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"

CFillContourAction::CFillContourAction(bool detached, CBmpFont* font) : CRasterizeAction(detached, font, kTitle) {}

bool CFillContourAction::RunDialog() { return RunNamedDialog("CFillContourDialog"); }

int32_t CFillContourAction::ChangeGlyph(bool)
{
    std::unique_ptr<CPixMap> rendered(RenderCurrentOutline());
    if (!rendered || rendered->IsEmpty())
        return 0;
    // The shift is in pixels with y up; pixmap rows go down.
    rendered->Offset(gFillShiftX, -gFillShiftY);
    const CAlphaChannel mask(*rendered, true, true);
    mCurrentGlyph->GetPixMap(mWork, true);
    // The canvas grows to hold both areas: a bitmap over columns 0 to 10 and an outline over 8 to
    // 14 give 0 to 14. An empty bitmap leaves the outline's bounds alone.
    const PixRect area = mWork.IsEmpty() ? rendered->Bounds() : UnionPixRect(mWork.Bounds(), rendered->Bounds());
    if (!mWork.ResizeCanvas(area.left, area.top, area.right, area.bottom, 0, 1))
        throw int16_t(2005);
    // The fill colour is borrowed for one composite, then the old one returns before the bitmap is
    // stored.
    const RGBAColor saved = mWork.fForeColor;
    mWork.fForeColor = gFillColor;
    mWork.CompositeMasked(mWork, mask, rendered->Bounds());
    mWork.fForeColor = saved;
    mCurrentGlyph->SetBitmap(mWork);
    return 1;
}
