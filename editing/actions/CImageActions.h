#pragma once
// The image actions: one CImageAction per image command of the editable view
// (the Tools and Filters menus of the glyph and image windows) and the three
// image-window commands Color Mode, Image Size and Canvas Size. Each reads its
// parameters from fontdoc/ActionParameters.h after its dialog.
//
// Dialogs are found by class name through RunActionDialog
// (fontdoc/ActionDialogs.h): IDOK goes ahead; IDCANCEL and kNoActionDialog
// (no dialog installed) cancel.
// The `extra` pointer of the request is null except for:
//   "CChangeDepthDialog"     -> SColorModeDialogInfo*
//   "CImageSizeDialog"       -> SImageSizeDialogInfo* (the dialog fills newWidth/newHeight)
//   "CCanvasSizeDialog"      -> SImageSizeDialogInfo* (same; the anchor is gCanvasAnchor)
//   "CTracingOptionsDialog"  -> STraceDialogInfo*
#include <cstdint>
#include <memory>

#include "editing/actions/CImageAction.h"
#include "platform/PlatformTypes.h"

class CAlphaChannel;
class CColorTable;
class CInvColorTable;
class CPixMapBackgroundRemover;

// What the colour-mode dialog is told: the image's depth, the 1-based index of
// its colour table among the standard tables of that depth (1 when none
// matches), its inverse table, and its size (for the size check). The dialog
// writes its choice into gColorModeDepth, gColorModeTableIndex, gUseDithering,
// gColorModeAdaptive, gColorModeQuality, gMatteColor and gColorModeThreshold.
struct SColorModeDialogInfo
{
    int32_t depth = 1;
    int32_t colorTableIndex = 1;
    const CInvColorTable* inverseTable = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

// What the Image Size and Canvas Size dialogs are told and answer: the
// present size, depth and grey flag of the bitmap (for the size check); the
// new size starts equal to the old and holds the answer after IDOK.
struct SImageSizeDialogInfo
{
    uint32_t oldWidth = 0;
    uint32_t oldHeight = 0;
    int32_t depth = 1;
    int32_t gray = 0;
    uint32_t newWidth = 0;
    uint32_t newHeight = 0;
};

// What the tracing options dialog is told: whether the bitmap is not 1-bit.
struct STraceDialogInfo
{
    int32_t depthIsNotOne = 0;
};

// The catalogue's action for a command id, over the target; null for ids it
// does not know.
std::unique_ptr<CImageAction> MakeImageAction(UINT commandId, CImageActionTarget& target);
// The parameter dialog a command's action asks for (null: none), and whether
// it is installed; a command whose dialog is missing stays grey.
const char* ImageActionDialogName(UINT commandId);
bool ImageActionDialogAvailable(UINT commandId);

// ---- transforms ----

class CImageFlipHorizontalAction : public CImageAction
{
public:
    explicit CImageFlipHorizontalAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

class CImageFlipVerticalAction : public CImageAction
{
public:
    explicit CImageFlipVerticalAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

class CImageScaleAction : public CImageAction
{
public:
    explicit CImageScaleAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

class CImageFreeRotateAction : public CImageAction
{
public:
    explicit CImageFreeRotateAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

class CImageRotate180Action : public CImageAction
{
public:
    explicit CImageRotate180Action(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

// 90 degrees clockwise; sets the target's keep-bounds flag.
class CImageRotate90Action : public CImageAction
{
public:
    explicit CImageRotate90Action(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

// 90 degrees counter-clockwise; sets the target's keep-bounds flag.
class CImageRotateMinus90Action : public CImageAction
{
public:
    explicit CImageRotateMinus90Action(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

// Slant.
class CImageItalizeAction : public CImageAction
{
public:
    explicit CImageItalizeAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

class CImageBoldAction : public CImageAction
{
public:
    explicit CImageBoldAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

class CImageShiftAction : public CImageAction
{
public:
    explicit CImageShiftAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;
};

// ---- bitmap and outline layer ----

class CImageClearBitmapAction : public CImageAction
{
public:
    explicit CImageClearBitmapAction(CImageActionTarget* target);
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

// Renders the outline (outline step, run first) and puts the rendering in
// place of the bitmap.
class CImageRasterizeAction : public CImageAction
{
public:
    explicit CImageRasterizeAction(CImageActionTarget* target);
    ~CImageRasterizeAction() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;

protected:
    // A new rendering of the outline at the target's pixels per em; null when
    // there is nothing to render.
    CPixMap* RenderOutline(const COutlineContour& outline) const;

    CPixMap* m_rendering = nullptr;
};

// Composites the rendered outline in gFillColor over the bitmap.
class CImageFillContourAction : public CImageRasterizeAction
{
public:
    explicit CImageFillContourAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

// Traces the bitmap into smooth outlines with the options' "Tracer"
// settings; the preview shows the thresholded bitmap.
class CImageTraceAction : public CImageAction
{
public:
    explicit CImageTraceAction(CImageActionTarget* target);
    ~CImageTraceAction() override;
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;

protected:
    COutlineContour* m_ownOutline;
    int32_t m_traced = 0;
};

// Traces the pixel edges of a 1-bit bitmap into the outline.
class CImagePixelsTraceAction : public CImageAction
{
public:
    explicit CImagePixelsTraceAction(CImageActionTarget* target);
    ~CImagePixelsTraceAction() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;

protected:
    COutlineContour* m_ownOutline;
    int32_t m_traced = 0;
};

class CImageClearOutlineAction : public CImageAction
{
public:
    explicit CImageClearOutlineAction(CImageActionTarget* target);
    int ApplyToOutline(COutlineContour* outline) override;
};

// ---- filters and adjustments ----

// Brightness/Contrast.
class CImageContrastAction : public CImageAction
{
public:
    explicit CImageContrastAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

// Hue/Saturation.
class CImageAdjustAction : public CImageAction
{
public:
    explicit CImageAdjustAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageTresholdAction : public CImageAction
{
public:
    explicit CImageTresholdAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageColorizeAction : public CImageAction
{
public:
    explicit CImageColorizeAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageRemoveBackgroundAction : public CImageAction
{
public:
    explicit CImageRemoveBackgroundAction(CImageActionTarget* target);
    ~CImageRemoveBackgroundAction() override;
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;

protected:
    CPixMapBackgroundRemover* m_remover = nullptr;
};

class CImageEmbossAction : public CImageAction
{
public:
    explicit CImageEmbossAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageSmartBlurAction : public CImageAction
{
public:
    explicit CImageSmartBlurAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageGaussianBlurAction : public CImageAction
{
public:
    explicit CImageGaussianBlurAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

// Enhance.
class CImageSmartDeNoiseAction : public CImageAction
{
public:
    explicit CImageSmartDeNoiseAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

// Reduce Noise.
class CImageSquareFilterAction : public CImageAction
{
public:
    explicit CImageSquareFilterAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageMedianFilterAction : public CImageAction
{
public:
    explicit CImageMedianFilterAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageSharpenAction : public CImageAction
{
public:
    explicit CImageSharpenAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageSoftenAction : public CImageAction
{
public:
    explicit CImageSoftenAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageCustomFilterAction : public CImageAction
{
public:
    explicit CImageCustomFilterAction(CImageActionTarget* target);
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

class CImageFindEdgesAction : public CImageAction
{
public:
    explicit CImageFindEdgesAction(CImageActionTarget* target);
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};

// ---- image-window commands ----

// Color Mode: builds a whole new image of the chosen depth and colour table.
class CImageChangeColorAction : public CImageAction
{
public:
    explicit CImageChangeColorAction(CImageActionTarget* target);
    ~CImageChangeColorAction() override;
    int RunDialog() override;
    CPixMap* CreateWorkPixMap(const CPixMap& source, const PixRect& rect) override;
    int ReplacesImage() override { return 1; }
    CPixMap* BuildNewImage(CPixMap* pixmap) override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;

protected:
    void FreeBuiltTable();

    CColorTable* m_colorTable = nullptr;
    int32_t m_builtHere = 0;
    const CPixMap* m_source = nullptr;
};

class CImageSizeAction : public CImageAction
{
public:
    explicit CImageSizeAction(CImageActionTarget* target);
    int PreviewNeedsWholeImage() override { return 1; }
    int GetKind() override { return kImageActionGeometry; }
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
    int ApplyToOutline(COutlineContour* outline) override;

    double HorizontalFactor() const { return m_horizontalFactor; }
    double VerticalFactor() const { return m_verticalFactor; }

protected:
    double m_horizontalFactor = 1.0;
    double m_verticalFactor = 1.0;
};

class CCanvasSizeAction : public CImageAction
{
public:
    explicit CCanvasSizeAction(CImageActionTarget* target);
    int GetKind() override { return kImageActionGeometry; }
    int RunDialog() override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;

    // The new bounds for an old rectangle, a new size and an anchor 0..8.
    static PixRect CanvasRect(const PixRect& old, int32_t width, int32_t height, int32_t anchor);

    int32_t m_anchor = 4;
    int32_t m_newWidth = 0;
    int32_t m_newHeight = 0;
};
