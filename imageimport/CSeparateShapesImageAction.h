#pragma once
// The image action of Separate Shapes: it asks for the parameters in the
// Separate Shapes dialogs, draws the dialog's preview (the separation mask
// of the shown part of the image) and, run through Execute, separates the
// whole image into the cells of a shapes list as one undo step of the view.
// The image itself is never changed.
#include "editing/actions/CImageAction.h"
#include "imageimport/separation/SeparationRun.h"

class CImgImportView;
class CShapesList;

class CSeparateShapesImageAction : public CImageAction
{
public:
    using CImageAction::Run;
    // The view takes the undo record and the list the cells; a preview-only
    // action may have neither.
    CSeparateShapesImageAction(CImgImportView* view, CImageActionTarget* target, CShapesList* shapes);

    // The short dialog for a 1-bit image, else the full one; 1 on OK.
    int RunDialog() override;
    // A white 1-bit pixmap over the rectangle; null for an empty one.
    CPixMap* CreateWorkPixMap(const CPixMap& source, const PixRect& rect) override;
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override { Run(pixmap, source); }

    // During a preview (source given): the source thresholded into the
    // pixmap, inverted and cleaned of small spots as the separation does.
    // Run for real (the target's image, no source): the image separated
    // into the list; the list changes only when the whole run succeeded,
    // after the view recorded the cells for undo.
    void Run(CPixMap* pixmap, const CPixMap* source);

    // What the last real run did, and whether it changed the cells.
    const SeparationOutcome& GetOutcome() const { return m_outcome; }
    bool ChangedCells() const { return m_changedCells; }

private:
    CImgImportView* m_view;
    CShapesList* m_shapes;
    SeparationOutcome m_outcome;
    bool m_changedCells = false;
};
