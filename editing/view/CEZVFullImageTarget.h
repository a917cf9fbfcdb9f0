#pragma once
// CEZVFullImageTarget: the target of the editable view's image commands. The
// whole state of the view is recorded before the change and goes into the
// view's undo list when the action commits; a cancelled action leaves no
// record.
#include "editing/view/CEZVBaseTarget.h"
#include "fontdoc/TOperation.h"

class CEZVFullImageTarget : public CEZVBaseTarget
{
public:
    // With wholeImage the image is worked on even when there is a selection.
    CEZVFullImageTarget(CEditableZoomView* view, bool wholeImage);
    ~CEZVFullImageTarget() override;

    int CanApply(int kind) override;
    void BeginAction(int kind) override;
    void CommitAction(int kind) override;
    void AbortAction(int kind) override;

protected:
    TOperation<CEditableZoomView>* m_undoOperation = nullptr;
};
