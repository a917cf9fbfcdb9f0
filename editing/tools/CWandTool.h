#pragma once
// The magic wand: a click selects the 4-connected region of pixels whose
// colour lies within the tolerance of the clicked pixel's colour, combined
// with the selection in the mode of the modifiers.
#include "editing/tools/CSelectionHelper.h"
#include "editing/tools/CStEditTool.h"

constexpr int32_t kWandToolId = 1438;
constexpr int32_t kWandToolCursors[4] = {179, 181, 20037, 183};

class CWandTool : public CSelectionHelper<CStEditTool>
{
public:
    explicit CWandTool(CEditableZoomView* editView, int32_t flags = 0);
    void UpdateForModifiers(uint16_t flags) override;
    bool HandlesModifiers() override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    bool IsPlainTool() override;
    int OnKeyDown(UINT key, UINT repeat, uint16_t flags) override;
    // ---- operation added ----
    virtual void SelectAt(const PixPoint& point, uint16_t flags);
};
