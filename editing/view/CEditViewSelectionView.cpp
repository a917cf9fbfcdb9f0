// The editable view's selection operations: each change of the selection is
// recorded in the view's undo list before it is made.
#include "editing/view/CEditableZoomView.h"

#include "app/KeyboardState.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "editing/actions/CImageUndoOperations.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "ui/canvas/CContour.h"

// ---------------------------------------------------------------- links

void CEditableZoomView::ResetSelection()
{
    // Clear runs first, so mask and lifted layers are gone before Reset shows the frame again. No
    // undo record is made, and pixels already composited stay in the image.
    m_selection.Clear();
    m_selection.Reset();
}

int CEditableZoomView::SelectionHasPixels() { return m_selection.HasSelection() ? 1 : 0; }

void CEditableZoomView::WriteSelectionState(LStream& stream)
{
    // GetFloating lifts the pixels when needed, so merely writing the state can turn a plain mask
    // into a lifted selection. It gives null only without a selection.
    CPixMap* floating = m_selection.GetFloating();
    if (!floating)
        ThrowNilPointer();
    // A non-zero result is thrown as an int16_t, so a handler has to catch that type.
    if (const int16_t error = WritePixMapToStream(*floating, stream, &m_selection.GetMask()))
        throw error;
    // This byte tells ReadSelectionState whether outline data follows. Both methods must keep the
    // order layer with mask, flag, outline.
    const uint8_t outline = m_outline.IsEmpty() ? 0 : 1;
    stream.WriteUInt8(outline);
    if (outline)
        m_outline.Write(stream);
}

void CEditableZoomView::ReadSelectionState(LStream& stream)
{
    // Invalidated while the mask still has its old bounds; after the read below the old area could
    // no longer be found.
    m_selection.Invalidate();
    // The record is read into existing layers, so a selection must be present already. ReadState
    // checks this before it calls here.
    CPixMap* floating = m_selection.GetFloating();
    if (!floating)
        ThrowNilPointer();
    ReadPixMapFromStream(*floating, stream, &m_selection.GetMask());
    m_selection.GetMask().SetAlphaFlags(true);
    m_selection.Refresh();
    // Cleared whatever the flag says, so a record without an outline leaves the view without one.
    ClearOutline();
    uint8_t outline = 0;
    stream.ReadUInt8(outline);
    if (outline)
        m_outline.Read(stream);
}

void CEditableZoomView::DrawSelectionFrame(CDrawCanvas& canvas, const PixRect&, const CRect&)
{
    // The whole frame is drawn whatever rectangles are passed; the phase was advanced by
    // DrawSelection just before.
    m_selection.DrawFrame(canvas, m_antsPhase);
}

void CEditableZoomView::RedrawFloatingSelection()
{
    // A selection that is only a mask has no background layer to composite over, so there is
    // nothing to redo for it.
    if (m_selection.IsLifted())
        m_selection.Recompose(nullptr, true);
}

// ---------------------------------------------------------------- hooks of the view

CEditableZoomView::UndoOperation* CEditableZoomView::MakeImageUndoOperation(int)
{
    return new CFullImageOperation(this);
}

int32_t CEditableZoomView::UpdateCombineMode(uint16_t keyFlags)
{
    // Both keys are tested before either one alone, or Shift+Alt would end as add. With neither
    // key the mode falls back to the default, undoing an earlier override.
    const bool shift = (keyFlags & kModShift) != 0, alt = (keyFlags & kModAlt) != 0;
    int32_t mode = m_defaultCombineMode;
    if (shift && alt)
        mode = kCombineIntersect;
    else if (shift)
        mode = kCombineAdd;
    else if (alt)
        mode = kCombineSubtract;
    if (mode != m_combineMode)
        m_combineMode = mode;
    return mode;
}

PixRect CEditableZoomView::GetSelectionBounds() { return m_selection.GetBounds(); }

void CEditableZoomView::SelectAll()
{
    if (m_image)
        SelectRect(m_image->Bounds(), kCombineReplace);
}

void CEditableZoomView::SaveSelectionUndo()
{
    if (!m_selection.HasSelection())
        return;
    // The operation is built while the selection still exists, and the area is invalidated before
    // Clear empties the mask that gives its bounds.
    AddUndoOperation(new CSelectionOperation(this, false));
    m_selection.Invalidate();
    m_selection.Clear();
}

void CEditableZoomView::SelectInverse()
{
    if (!m_image)
        return;
    const CPixMap& mask = m_selection.GetMask();
    const bool selected = m_selection.HasSelection();
    CPixMap inverse;
    inverse.SetAlphaFlags(true);
    // Taking depth and colour table from the mask keeps the copied pixel values meaning the same
    // coverage.
    inverse.Init(m_image->Bounds(), selected ? mask.Depth() : 1, 0, selected ? mask.ColorTable() : nullptr, nullptr,
                 false);
    if (selected) {
        const PixRect& b = mask.Bounds();
        // The mask is copied to its own coordinates. In an image 10 pixels wide with columns 0 to
        // 3 selected, the inversion leaves columns 4 to 9.
        inverse.BlitRect(mask, PixPoint{b.left, b.top}, b, nullptr, kTransferCopy);
    }
    inverse.Invert();
    inverse.TrimToContent(1);
    SelectMask(inverse, kCombineReplace);
}

// ---------------------------------------------------------------- selection operations

void CEditableZoomView::SelectRect(const PixRect& rect, int32_t mode)
{
    if (!m_image)
        return;
    PixRect inside;
    // Replacing with an area wholly outside the image is a deselect. The other modes go on to
    // SetRect even then.
    if (mode == kCombineReplace && !IntersectPixRect(rect, m_image->Bounds(), inside)) {
        SaveSelectionUndo();
        return;
    }
    AddUndoOperation(new CSelectionOperation(this, false));
    m_selection.SetRect(rect, mode);
}

void CEditableZoomView::SelectPolygon(CContour& contour, int32_t mode)
{
    if (!m_image)
        return;
    const CRect bounds = contour.GetBounds();
    PixRect inside;
    // Only the contour's bounding rectangle is tested, so a contour that misses the image while
    // its box touches it still reaches SetPolygon.
    if (mode == kCombineReplace &&
        !IntersectPixRect(PixRect{bounds.left, bounds.top, bounds.right, bounds.bottom}, m_image->Bounds(), inside)) {
        SaveSelectionUndo();
        return;
    }
    AddUndoOperation(new CSelectionOperation(this, false));
    m_selection.SetPolygon(contour, mode);
}

void CEditableZoomView::SelectMask(const CPixMap& mask, int32_t mode)
{
    if (!m_image)
        return;
    AddUndoOperation(new CSelectionOperation(this, false));
    m_selection.SetMask(mask, mode, false);
}

void CEditableZoomView::MagicWandSelect(int32_t x, int32_t y, int32_t mode)
{
    if (!m_image)
        return;
    CPixMap region;
    region.SetAlphaFlags(true);
    // A point outside the image leaves the region without pixels. It still goes through
    // SelectMask, so the click is recorded for undo.
    if (m_image->ContainsPoint(x, y))
        m_image->MakeFillRegionMask(x, y, ToolToleranceLevel(), region, nullptr);
    SelectMask(region, mode);
}

void CEditableZoomView::MoveSelection(int32_t dx, int32_t dy, bool noRecord)
{
    if ((dx == 0 && dy == 0) || !m_selection.HasSelection())
        return;
    m_selection.Offset(dx, dy);
    // This record holds just the distance, so it can follow the move, unlike the others, which are
    // made before the change. With noRecord the dirty flag is left alone too.
    if (!noRecord) {
        AddUndoOperation(new CSelectionDragOperation(this, dx, dy));
        SetImageDirty(1);
    }
}

int CEditableZoomView::HitTestSelection(const PixPoint& point) const { return m_selection.HitTest(point); }

void CEditableZoomView::RestoreImageDifferences(LStream& stream)
{
    // Uses the layer as it is and does not lift: the differences belong to the floating layer only
    // if the pixels were already lifted.
    CPixMap* floating = m_selection.IsLifted() ? m_selection.FloatingLayer() : nullptr;
    PixRect changed;
    if (floating && m_selection.HasSelection()) {
        floating->RestoreDifferences(stream, changed);
        const PixRect& fb = floating->Bounds();
        PixRect area{changed.left + fb.left, changed.top + fb.top, changed.right + fb.left, changed.bottom + fb.top};
        // The layer may be offset from the mask: show its pixels where the mask puts them.
        const PixRect& mb = m_selection.GetMask().Bounds();
        // With the layer at left 10, the mask at left 15 and a change at column 2, the left edge
        // goes from 12 to 17.
        area.left += mb.left - fb.left;
        area.right += mb.left - fb.left;
        area.top += mb.top - fb.top;
        area.bottom += mb.top - fb.top;
        m_selection.Recompose(&area, true);
        return;
    }
    if (!m_image)
        return;
    m_image->RestoreDifferences(stream, changed);
    // The changed rectangle counts from the image's top left pixel, so the origin is added before
    // invalidating.
    const PixRect& ib = m_image->Bounds();
    InvalidateImageRect(
        PixRect{changed.left + ib.left, changed.top + ib.top, changed.right + ib.left, changed.bottom + ib.top});
}
