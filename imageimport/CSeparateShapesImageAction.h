#pragma once
// The image action of Separate Shapes: it asks for the parameters in the
// Separate Shapes dialogs and draws the dialog's preview, the separation
// mask of the shown part of the image. The image view runs the separation
// itself with the options the dialog stored.
#include "editing/actions/CImageAction.h"

class CSeparateShapesImageAction : public CImageAction
{
public:
    explicit CSeparateShapesImageAction(CImageActionTarget* target);

    // The short dialog for a 1-bit image, else the full one; 1 on OK.
    int RunDialog() override;
    // A white 1-bit pixmap over the rectangle; null for an empty one.
    CPixMap* CreateWorkPixMap(const CPixMap& source, const PixRect& rect) override;
    // During a preview: the source thresholded into the pixmap, inverted and
    // cleaned of small spots as the separation does with the present options.
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override;
};
