#pragma once
// The Cell Select tool of the image window: selects cells by click and
// rubber band, moves and resizes them, drags baselines, makes new cells from
// rectangles (Ctrl) and drags selected cells out onto font windows.
#include <cstdint>
#include <memory>

#include "editing/tools/CBoxTool.h"
#include "pixmap/PixRect.h"

class CImgImportView;
class CShapesList;

// Drag kind of separated cells.
constexpr int32_t kCellsDragKind = 1006;
// Pointer travel (image pixels) before a press on a selected cell moves it.
constexpr int32_t kCellMoveDeadZone = 3;

class CCellSelectTool : public CBoxTool
{
public:
    CCellSelectTool(CImgImportView* view, int32_t toolId);
    ~CCellSelectTool() override;

    bool HandlesModifiers() override { return true; }
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnDoubleClick(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    void ApplyCursor() override;
    void ApplyRect(const PixRect& rect, uint16_t flags) override;

    // ---- operations added, in slot order ----
    virtual bool ShowsActiveCell() { return true; }
    // 0 new selection, 1 toggle (Shift), 2 remove (Alt), 3 new cell (Ctrl).
    virtual int32_t SelectionModeFromFlags(uint16_t flags);
    // A band wider or higher than one pixel selects the cells it touches;
    // a click selects the cell at its corner.
    virtual void SelectInRect(const PixRect& rect, int32_t mode);
    virtual void UpdateCursor();

    int32_t GetHitPart() const { return m_hitPart; }
    int32_t GetMoveState() const { return m_moveState; }

protected:
    CImgImportView* CellView() const { return m_cellView; }
    // Pushes the gesture's undo record once, at its first change.
    bool FirstChange();
    void EndGesture();
    // The pointer is over a window other than the view.
    bool PointerOutsideView() const;
    void MoveDragged(const PixPoint& point);

    CImgImportView* m_cellView = nullptr;
    PixPoint m_press{0, 0};
    PixPoint m_previous{0, 0};
    int32_t m_hitPart = 0;
    int32_t m_baselineCell = 0;
    int32_t m_undoPushed = 0;
    int32_t m_resize = 0;
    PixRect m_resizeRect;
    int32_t m_moveState = 0;
    PixPoint m_lastMove{0, 0};
    std::unique_ptr<CShapesList> m_saved;
    int32_t m_changed = 0;
};
