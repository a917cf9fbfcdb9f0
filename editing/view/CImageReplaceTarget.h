#pragma once
// CImageReplaceTarget: the target of actions that build a whole new image; the
// commit records the old image and hands the new one to the view.
#include "editing/actions/CImageActionTarget.h"

class CEditableZoomView;

class CImageReplaceTarget : public CImageActionTarget
{
public:
    explicit CImageReplaceTarget(CEditableZoomView* view);

    void CommitAction(int kind) override;

    CEditableZoomView* GetView() const { return m_view; }

protected:
    CEditableZoomView* m_view = nullptr;
};
