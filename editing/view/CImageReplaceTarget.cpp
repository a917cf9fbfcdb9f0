/*
 * Swaps the view's image for the newly built one when an action commits, after registering an undo
 * operation with the view.
 */
#include "editing/view/CImageReplaceTarget.h"

#include "editing/actions/CImageUndoOperations.h"
#include "editing/view/CEditableZoomView.h"

CImageReplaceTarget::CImageReplaceTarget(CEditableZoomView* view)
    : CImageActionTarget(view ? view->GetImage() : nullptr, nullptr, nullptr, 1, 0, 0, 0), m_view(view)
{
}

void CImageReplaceTarget::CommitAction(int)
{
    // Without a new image nothing is replaced and nothing is recorded.
    if (!m_view || !m_newImage)
        return;
    // Created while the view still holds the old image; after ReplaceImage the operation would
    // meet the new one.
    m_view->AddUndoOperation(new CImageReplaceOperation(m_view));
    CPixMap* image = TakeNewImage();
    m_pixmap = image;
    m_view->ReplaceImage(image);
}
