#pragma once
// Guide lines drawn across a view at one coordinate, with a small legend at
// the view's edge, that the user drags to change the value they stand for;
// their groups and the list of groups a view owns.
#include <cstdint>

#include "core/TArray.h"
#include "platform/GDI.h"
#include "platform/PlatformTypes.h"

class CWnd;
class CDrawCanvas;
class StSmallLegend;
class CViewTool;

// Legend strip of the lines: 9 x 9 cells.
constexpr int32_t kHotLineLegendCell = 9;
constexpr int32_t kHotLineLegendBitmap = 347;
// Distance of the legend centre from the view's edge.
constexpr int32_t kHotLineLegendInset = 7;
// Parts of Draw: the line over the clip, and the piece to the edge with the legend.
constexpr int kHotLinePartLine = 1;
constexpr int kHotLinePartLegend = 2;

// Cursor resources over a line: vertical line, horizontal line.
constexpr int kHotLineCursorShiftCtrl[2] = {193, 189};
constexpr int kHotLineCursorShift[2] = {194, 191};
constexpr int kHotLineCursorCtrl[2] = {195, 190};
constexpr int kHotLineCursorPlain[2] = {196, 192};
// The cursor of a line for the keys (0 the system arrow when not on the line).
int HotLineCursorId(bool vertical, uint16_t keyFlags, bool onLine);

class CHotLine
{
public:
    CHotLine(CWnd* view, int16_t legendIndex, int32_t vertical);
    CHotLine(const CHotLine&) = delete;
    CHotLine& operator=(const CHotLine&) = delete;

    // 1.
    virtual ~CHotLine();
    // 2. The zoom code of the view (1 by default).
    virtual int GetZoom();
    // 3. A client point to line coordinates, in place.
    virtual void ViewToValue(POINT& point);
    // 4. Line coordinates to a client point, in place.
    virtual void ValueToView(POINT& point);
    // 5.
    virtual void OnDragEnded();
    // 6. The line's coordinate in line coordinates.
    virtual int GetValue() = 0;
    // 7.
    virtual int QueryLineFlag(int32_t& out);
    // 8. Commits a drag that moved the line by delta.
    virtual void ApplyMove(int32_t delta, int ctrlHeld) = 0;
    // 9.
    virtual void OnShiftPress(POINT point, uint16_t keyFlags);
    // 10.
    virtual void OnPress(POINT point, uint16_t keyFlags);
    // 11. The value at a client point; changes in the middle of a zoomed pixel.
    virtual int ViewToLineValue(POINT point, uint16_t keyFlags);
    // 12, 13.
    virtual int IsCtrl(uint16_t keyFlags);
    virtual int IsShift(uint16_t keyFlags);
    // 14, 15.
    virtual void BeginDrag(POINT point, uint16_t keyFlags);
    virtual void EndDrag(POINT point, uint16_t keyFlags);

    // The client position of the line and its band thickness.
    int16_t GetViewPosition(int32_t& thickness);
    void GetBandRect(const RECT& clientRect, RECT& rect, int inflate);
    // The legend picture's rectangle.
    void GetLegendRect(const RECT& clientRect, RECT& rect);
    void Invalidate();
    void DragTo(POINT point, uint16_t keyFlags);
    // Shows the cursor for the keys (the drag's keys while dragging).
    void SetCursor(POINT point, uint16_t keyFlags, int onLine);
    void Draw(CDrawCanvas& canvas, const uint8_t rgb[3], const RECT& clientRect, const RECT& clipRect, int useBuffer,
              int parts);
    // 1 on the line (or dragging), 2 on its legend, 0 elsewhere.
    int HitTest(const RECT& clientRect, POINT point);

    CWnd* GetView() const { return m_view; }
    bool IsVertical() const { return m_vertical != 0; }
    int16_t GetLegendIndex() const { return m_legendIndex; }
    CViewTool* GetTool() const { return m_tool; }
    void SetTool(CViewTool* tool) { m_tool = tool; }
    bool IsDragging() const { return m_dragging != 0; }
    int32_t GetDragValue() const { return m_dragValue; }
    int32_t GetStartValue() const { return m_startValue; }
    uint16_t GetDragKeys() const { return m_dragKeys; }
    // The cursor resource last chosen by SetCursor (0 the system arrow).
    int GetShownCursorId() const { return m_shownCursorId; }

protected:
    CWnd* m_view = nullptr;
    int32_t m_vertical = 0;
    int16_t m_legendIndex = 0;
    CViewTool* m_tool = nullptr;
    int32_t m_dragging = 0;
    int32_t m_dragValue = 0;
    int32_t m_startValue = 0;
    uint16_t m_dragKeys = 0;
    StSmallLegend* m_legend = nullptr;

private:
    int m_shownCursorId = 0;
};

class CHotLinesGroup : public TArray<CHotLine*>
{
public:
    explicit CHotLinesGroup(CWnd* view);
    // Deletes every line, last first.
    ~CHotLinesGroup() override;

    virtual int IsVisible() = 0;
    // The red, green and blue bytes of the group's line colour.
    virtual void GetColor(uint8_t rgb[3]) = 0;

    int HitTest(POINT point, uint16_t keyFlags, CHotLine*& line);
    void Draw(CDrawCanvas& canvas, const RECT& clientRect, const RECT& clipRect, int useBuffer, int parts);
    int SetCursor(POINT point, uint16_t keyFlags);
    void SetTool(CViewTool* tool);

    CHotLine* GetLine(int32_t index) const { return ItemAt(index); }
    CWnd* m_view = nullptr;
    CHotLine* m_activeLine = nullptr;
    CViewTool* m_tool = nullptr;
};

class CHotLinesList : public TArray<CHotLinesGroup*>
{
public:
    explicit CHotLinesList(CWnd* view);
    // Deletes every group, last first.
    ~CHotLinesList() override;

    void Draw(CDrawCanvas& canvas, const RECT& clientRect, const RECT& clipRect, int useBuffer, int parts);
    int SetCursor(POINT point, uint16_t keyFlags);
    int BeginDrag(POINT point, uint16_t keyFlags);
    int DragTo(POINT point, uint16_t keyFlags);
    int EndDrag(POINT point, uint16_t keyFlags);
    void SetTool(CViewTool* tool);

    CHotLinesGroup* GetGroup(int32_t index) const { return ItemAt(index); }
    CWnd* m_view = nullptr;
    CHotLinesGroup* m_activeGroup = nullptr;
    CViewTool* m_tool = nullptr;
    // The client point of the press or of the last move of the drag.
    POINT m_dragPoint{0, 0};
};
