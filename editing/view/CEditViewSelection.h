#pragma once
// CEditViewSelection: the selection of one editable zoom view. A coverage mask
// of the selected area and, once the selected pixels are touched, a floating
// layer: the selected pixels lifted off the image over a background copy with
// those pixels erased. The image shows the background with the floating layer
// composited through the mask. The frame (the mask's outline) is drawn with an
// 8 x 8 stripe pattern whose origin follows the view's ants phase.
#include <cstdint>

#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapMaskFrame.h"
#include "pixmap/PixRect.h"
#include "platform/GDI.h"

class CContour;
class CDrawCanvas;
class CEditableZoomView;
class LStream;

// Combine modes of the selection operations; rectangles also take
// kCombineImageMask, which makes the mask a copy of the image's own mask.
constexpr int32_t kSelectionReplace = 0;
constexpr int32_t kSelectionAdd = 1;
constexpr int32_t kSelectionSubtract = 2;
constexpr int32_t kSelectionImageMask = 3;
constexpr int32_t kSelectionIntersect = 4;

// HitTest's answer over the selection (or one pixel beside it).
constexpr int kSelectionHit = 2;

// Rows of the frame pattern, top to bottom.
constexpr uint8_t kSelectionPatternRows[8] = {0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78, 0xF0};

class CEditViewSelection
{
public:
    explicit CEditViewSelection(CEditableZoomView* view);
    virtual ~CEditViewSelection();
    CEditViewSelection(const CEditViewSelection&) = delete;
    CEditViewSelection& operator=(const CEditViewSelection&) = delete;

    // Frame shown, nothing lifted, the mask marked as coverage.
    void Reset();
    // Drops the lifted layers and empties the mask; the image keeps whatever
    // is composited into it.
    void Clear();
    // Lifts the selected pixels: background = the image with them erased,
    // floating = the image's pixels inside the mask's bounds.
    void Lift();
    // The floating layer (lifting when needed); null without a selection.
    CPixMap* GetFloating();
    // A device bitmap of the floating layer (lifting when needed), or null.
    HBITMAP CreateBitmap();
    // The floating layer's pixmap record with the mask as its mask; throws
    // 'nilP' without a selection or floating layer.
    void WriteClipboardRecord(LStream& stream);
    // The selection state record (undo records of the selection).
    void WriteState(LStream& stream);
    void ReadState(LStream& stream);
    // Invalidates the rectangle (else the mask's bounds) grown by 2 pixels;
    // nothing without a selection.
    void Invalidate(const PixRect* rect = nullptr);
    // Puts background and floating layer back into the image (inside rect,
    // or everywhere), then invalidates when asked.
    void Recompose(const PixRect* rect, bool invalidate);
    // Fits the floating layer to the mask, rebuilds the frame, recomposes.
    void Refresh();
    // Moves mask and floating layer (lifting when needed).
    void Offset(int32_t dx, int32_t dy);
    // Fills the floating layer with its background colour; throws 'nilP'
    // without a selection or floating layer.
    void EraseFloating();

    // Combine the mask with a new area in a combine mode.
    void SetMask(const CPixMap& pixmap, int32_t mode, bool keepFloating);
    void SetRect(const PixRect& rect, int32_t mode);
    void SetPolygon(CContour& contour, int32_t mode);

    // A new floating layer of the pixmap's pixels (trimmed to its non-white
    // content when asked, in width only with fullHeight) at point, masked by
    // mask or, without one, by its whole rectangle.
    void PlaceFloating(const CPixMap& pixmap, PixPoint point, const CPixMap* mask, bool keepBackground, bool trim,
                       bool fullHeight);
    // PlaceFloating of a device bitmap's pixels; nothing for a null bitmap.
    void PlaceBitmap(HBITMAP bitmap, PixPoint point);

    // kSelectionHit when the point or one of its eight neighbours is selected.
    int HitTest(PixPoint point) const;
    // Draws the frame with the pattern brush at the ants phase.
    void DrawFrame(CDrawCanvas& canvas, int32_t phase);

    // ---- state
    // The mask has pixel data and non-empty bounds.
    bool HasSelection() const;
    bool IsLifted() const { return m_lifted != 0; }
    bool IsFrameVisible() const { return m_frameVisible != 0; }
    void SetFrameVisible(bool visible) { m_frameVisible = visible ? 1 : 0; }
    PixRect GetBounds() const;
    CPixMap& GetMask() { return m_mask; }
    const CPixMap& GetMask() const { return m_mask; }
    // The layers as they are (no lifting).
    CPixMap* FloatingLayer() const { return m_floating; }
    CPixMap* Background() const { return m_background; }
    CPixMapMaskFrame& GetFrame() { return m_frame; }
    CEditableZoomView* GetView() const { return m_view; }

    // The brush every frame is drawn with (made once per process).
    static HBRUSH PatternBrush();

private:
    // Deletes background and floating layer and clears lifted.
    void DropLifted();
    // Frees the frame and rebuilds it when there is a selection.
    void RebuildFrame();
    // A new pixmap of the image's depth (and colour table for 2 to 8 bits).
    CPixMap* NewImageLike(const PixRect& bounds) const;
    // The blit mode of the view's draw mode.
    int BlitMode() const;
    CPixMap* Image() const;

    int32_t m_frameVisible = 1;
    CEditableZoomView* m_view = nullptr;
    CPixMap m_mask;
    CPixMap* m_floating = nullptr;
    CPixMap* m_background = nullptr;
    int32_t m_lifted = 0;
    CPixMapMaskFrame m_frame;
};

// The colour tolerance of the fill tool and the magic wand, in percent
// (the tool options; 10 at start), and its 0 to 128 form.
int32_t GetToolTolerance();
void SetToolTolerance(int32_t percent);
int16_t ToolToleranceLevel();
