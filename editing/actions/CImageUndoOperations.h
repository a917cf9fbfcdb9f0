#pragma once
// The undo records of an editable view: every change of its bitmap, its
// selection or its draw mode is one of these, kept in the view's undo list.
// Saved states live in temporary streams, written once when the record is
// made; the swapping records exchange the saved state with the present one,
// so that Undo and Redo are the same step.
#include <cstdint>

#include "fontdoc/TOperation.h"
#include "pixmap/PixRect.h"

class CEditableZoomView;
class CPixMap;
class CTmpFileStream;

using CViewOperation = TOperation<CEditableZoomView>;

// A drawing stroke: the exclusive-or difference of two bitmaps inside a
// rectangle. Applying it to either state gives the other.
class CImageOperation : public CViewOperation
{
public:
    CImageOperation(CEditableZoomView* view, const CPixMap& before, const CPixMap& after, const PixRect& rect);
    ~CImageOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    CTmpFileStream* m_differences = nullptr;
};

// The view's whole state (its WriteState): actions on the whole image, erases.
class CFullImageOperation : public CViewOperation
{
public:
    explicit CFullImageOperation(CEditableZoomView* view);
    ~CFullImageOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    CTmpFileStream* m_state = nullptr;
};

// The image alone, given back through the view's ReplaceImage (a change of
// depth brings back the old bitmap).
class CImageReplaceOperation : public CViewOperation
{
public:
    explicit CImageReplaceOperation(CEditableZoomView* view);
    ~CImageReplaceOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    CTmpFileStream* m_image = nullptr;
};

// The selection state (mask, floating layer and background); made before the
// selection changes. With lift set, the selection lifts its pixels first.
class CSelectionOperation : public CViewOperation
{
public:
    CSelectionOperation(CEditableZoomView* view, bool lift);
    ~CSelectionOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    CTmpFileStream* m_selection = nullptr;
};

// A move of the floating selection by (dx, dy), made after the move.
class CSelectionDragOperation : public CViewOperation
{
public:
    CSelectionDragOperation(CEditableZoomView* view, int32_t dx, int32_t dy);
    bool Undo() override;
    bool Redo() override;
    int32_t OffsetX() const { return m_dx; }
    int32_t OffsetY() const { return m_dy; }

private:
    int32_t m_dx = 0;
    int32_t m_dy = 0;
};

// A change of the draw mode; holds the mode the next Undo or Redo puts back.
class CSetDrawModeOperation : public CViewOperation
{
public:
    CSetDrawModeOperation(CEditableZoomView* view, int32_t previousMode);
    bool Undo() override;
    bool Redo() override;
    int32_t StoredMode() const { return m_mode; }

private:
    int32_t m_mode = 0;
};

// A paste (or rendered text): the selection before it, and the image.
class CPasteOperation : public CViewOperation
{
public:
    explicit CPasteOperation(CEditableZoomView* view);
    ~CPasteOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    CTmpFileStream* m_image = nullptr; // null when the view had no image
    CSelectionOperation m_selection;
};
