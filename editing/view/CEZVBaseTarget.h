#pragma once
// CEZVBaseTarget: an image-action target on an editable zoom view. It works on
// the selection's floating layer when there is a selection, else on the whole
// image, and moves it so that the action sees it from (0, 0).
#include <cstdint>

#include "editing/actions/CImageActionTarget.h"
#include "platform/PlatformTypes.h"

class CEditableZoomView;

class CEZVBaseTarget : public CImageActionTarget
{
public:
    CEZVBaseTarget(CEditableZoomView* view, bool useSelection);

    int CanApply(int kind) override;
    void BeginAction(int kind) override;
    void CommitAction(int kind) override;
    void AbortAction(int kind) override;
    void OnImageScaled(double sx, double sy) override;

    CEditableZoomView* GetView() const { return m_view; }
    bool UsesSelection() const { return m_useSelection != 0; }

protected:
    CEditableZoomView* m_view = nullptr;
    int32_t m_useSelection = 0;
    RECT m_savedBounds{};
    RECT m_contentBounds{};
    int32_t m_originShifted = 0; // the view's origin was moved by BeginAction
};
