// The image actions of the bitmap and outline layers: clear bitmap,
// rasterize, fill, trace and clear outline.
#include <memory>
#include <string>

#include "editing/actions/CImageActions.h"
#include "editing/actions/ImageActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/TraceFailure.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/TracerSettings.h"
#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"
#include "platform/CWnd.h"

CImageClearBitmapAction::CImageClearBitmapAction(CImageActionTarget* target) : CImageAction(target, 0, 0, 0, 0) {}

void CImageClearBitmapAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*) { pixmap->EraseToWhite(); }

// ---------------------------------------------------------------- rasterize

CImageRasterizeAction::CImageRasterizeAction(CImageActionTarget* target) : CImageAction(target, 0, 1, 1, 0) {}

// The rendering belongs to the action. The fill action inherits it and relies on this destructor
// to free it.
CImageRasterizeAction::~CImageRasterizeAction() { delete m_rendering; }

// Renders at the target's pixels per em in both directions. The caller owns the bitmap that comes
// back. Null means no target or an empty outline, so callers have to test the result.
CPixMap* CImageRasterizeAction::RenderOutline(const COutlineContour& outline) const
{
    const CImageActionTarget* target = GetTarget();
    if (!target || outline.IsEmpty())
        return nullptr;
    const double ppem = target->GetPixelsPerEm();
    const CPixMap* pixmap = target->GetPixMap();
    // The rasterizer follows the depth of the target's bitmap: one bit per pixel gets pure black
    // and white, any other depth, or no bitmap at all, gets grays.
    if (pixmap && pixmap->Depth() == 1) {
        CBlackWhiteRasterizer rasterizer;
        return outline.Render(ppem, ppem, 0.0, &rasterizer, target->IsYFlipped(), 0);
    }
    CGraysRasterizer rasterizer(100);
    return outline.Render(ppem, ppem, 0.0, &rasterizer, target->IsYFlipped(), 0);
}

// Has to run before ApplyToPixMap, which only places the rendering made here.
int CImageRasterizeAction::ApplyToOutline(COutlineContour* outline)
{
    // The old rendering is freed and the pointer cleared before anything else, so that a null
    // outline leaves no dangling pointer for ApplyToPixMap or the destructor.
    delete m_rendering;
    m_rendering = nullptr;
    if (outline)
        m_rendering = RenderOutline(*outline);
    // Zero because the outline was only read; the methods that change it return 1.
    return 0;
}

void CImageRasterizeAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // Erasing comes before the test, so an empty outline, which gives no rendering, results in a
    // white bitmap and not in the old one.
    pixmap->EraseToWhite();
    if (!m_rendering || pixmap->IsEmpty())
        return;
    // The source point and the corner of the destination are the same, so each pixel of the
    // rendering keeps its own coordinates in the pixmap.
    const PixRect b = pixmap->Bounds();
    pixmap->BlitRect(*m_rendering, PixPoint{b.left, b.top}, b, nullptr, kTransferCopy);
    pixmap->MakeAlphaFromInk(1);
}

// ---------------------------------------------------------------- fill

CImageFillContourAction::CImageFillContourAction(CImageActionTarget* target) : CImageRasterizeAction(target) {}

int CImageFillContourAction::RunDialog() { return RunImageActionDialog("CFillContourDialog", this); }

void CImageFillContourAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // Points at whichever rendering is used, and does not own it. The preview's own bitmap is held
    // by previewRendering and freed on return.
    CPixMap* rendering = nullptr;
    std::unique_ptr<CPixMap> previewRendering;
    if (IsBusy()) {
        // The real run uses the rendering that ApplyToOutline left behind.
        rendering = m_rendering;
    } else if (GetTarget() && GetTarget()->HasOutline()) {
        // A preview has no stored rendering and makes one from the target's outline, then moves it
        // by the target's origin.
        previewRendering.reset(RenderOutline(*GetTarget()->GetOutline()));
        if (previewRendering)
            previewRendering->Offset(GetTarget()->OriginX(), GetTarget()->OriginY());
        rendering = previewRendering.get();
    }
    // Without a rendering the bitmap stays untouched, where the inherited version would have
    // whitened it.
    if (!rendering || pixmap->IsEmpty())
        return;
    // The vertical shift is negated for the bitmap: a shift of (3, 2) moves the rendering by (3,
    // -2). This has to happen before the mask and the bounds are taken from it.
    rendering->Offset(gFillShiftX, -gFillShiftY);
    const CAlphaChannel mask(*rendering, true, true);
    // The pixmap's drawing colour is borrowed for the composite and then put back, so a fill does
    // not change it for later drawing.
    const RGBAColor saved = pixmap->fForeColor;
    pixmap->fForeColor = gFillColor;
    pixmap->CompositeMasked(*pixmap, mask, rendering->Bounds());
    pixmap->fForeColor = saved;
    // The rendering of the real run is used once: put it back where it was.
    if (rendering == m_rendering)
        rendering->Offset(-gFillShiftX, gFillShiftY);
}

// ---------------------------------------------------------------- trace

CImageTraceAction::CImageTraceAction(CImageActionTarget* target)
    : CImageAction(target, 0, 1, 0, 1), m_ownOutline(new COutlineContour())
{
}

CImageTraceAction::~CImageTraceAction() { delete m_ownOutline; }

// GetKeyState has its high bit set while a key is down, so a held Ctrl reads as a negative number.
int CImageTraceAction::RunDialog()
{
    // The options only with Ctrl held; otherwise straight on.
    if (GetKeyState(VK_CONTROL) < 0) {
        STraceDialogInfo info;
        const CPixMap* pixmap = GetTarget() ? GetTarget()->GetPixMap() : nullptr;
        // Stays 0 when there is no target or no bitmap, just as for a bitmap of depth 1.
        info.depthIsNotOne = pixmap && pixmap->Depth() != 1 ? 1 : 0;
        return RunImageActionDialog("CTracingOptionsDialog", this, &info);
    }
    return CImageAction::RunDialog();
}

void CImageTraceAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The preview shows the thresholded bitmap; the run traces it.
    if (!IsBusy()) {
        pixmap->ApplyThreshold(gTracePreviewThreshold);
        return;
    }
    const CImageActionTarget* target = GetTarget();
    if (!target || !pixmap)
        return;
    const int32_t ppem = target->GetPixelsPerEm();
    // A trace that cannot run leaves the outline as it was.
    if (!m_ownOutline->TraceSmooth(*pixmap, ppem, ppem, ppem == 1 ? 1.0 : 1000.0, CurrentTracerSettings(),
                                   target->IsYFlipped())) {
        ReportTraceFailure();
        return;
    }
    // Set only after a successful trace. ApplyToOutline depends on it, so in a trace ApplyToPixMap
    // has to run first, the reverse of the order that rasterizing needs.
    m_traced = 1;
}

int CImageTraceAction::ApplyToOutline(COutlineContour* outline)
{
    // After a preview or a failed trace nothing was traced, and returning 0 here keeps the empty
    // m_ownOutline from replacing the real outline.
    if (!m_traced)
        return 0;
    outline->Assign(*m_ownOutline);
    return 1;
}

CImagePixelsTraceAction::CImagePixelsTraceAction(CImageActionTarget* target)
    : CImageAction(target, 0, 1, 0, 1), m_ownOutline(new COutlineContour())
{
}

CImagePixelsTraceAction::~CImagePixelsTraceAction() { delete m_ownOutline; }

void CImagePixelsTraceAction::ApplyToPixMap(CPixMap* pixmap, const CPixMap*)
{
    // The preview shows nothing; the run traces the pixel edges.
    const CImageActionTarget* target = GetTarget();
    // The run flag is tested first, so a preview leaves both the pixmap and m_traced as they were.
    if (!IsBusy() || !target || !pixmap)
        return;
    const int32_t ppem = target->GetPixelsPerEm();
    m_ownOutline->TraceFromPixMap(*pixmap, ppem, ppem, ppem == 1 ? 1.0 : 1000.0, target->IsYFlipped());
    m_traced = 1;
}

int CImagePixelsTraceAction::ApplyToOutline(COutlineContour* outline)
{
    // Same gate as in the smooth trace: 0 until a run has filled m_ownOutline.
    if (!m_traced)
        return 0;
    outline->Assign(*m_ownOutline);
    return 1;
}

// ---------------------------------------------------------------- clear outline

CImageClearOutlineAction::CImageClearOutlineAction(CImageActionTarget* target) : CImageAction(target, 0, 1, 0, 0) {}

int CImageClearOutlineAction::ApplyToOutline(COutlineContour* outline)
{
    outline->Clear();
    return 1;
}
