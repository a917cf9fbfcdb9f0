#pragma once
// Canvas targets: what the painting tools and the fill and invert commands
// draw through. They draw into the selection's floating layer when there is a
// selection, else into the image, repaint what they touch and record one undo
// operation for the whole gesture or command.
#include <cstdint>

#include "pixmap/PixRect.h"
#include "platform/PlatformTypes.h"

class CEditableZoomView;
class CFullImageOperation;
class CPixMap;

// The background colour the targets give their pixmap: white, alpha 0.
constexpr uint32_t kCanvasTargetBackground = 0x00FFFFFF;

// A target for one command: the whole view state is recorded at construction
// and goes into the undo list when the target is destroyed.
class CCanvasTarget
{
public:
    explicit CCanvasTarget(CEditableZoomView* view);
    ~CCanvasTarget();
    CCanvasTarget(const CCanvasTarget&) = delete;
    CCanvasTarget& operator=(const CCanvasTarget&) = delete;

    // Repaints and marks the rectangle (pixmap coordinates) as changed.
    void MarkChanged(const PixRect& rect);
    // Inverts the whole pixmap.
    void Invert();
    // Repaints what changed; the destructor runs it when needed.
    void Finish();
    // Drops the pending record; nothing is recorded.
    void Discard();

    CPixMap* GetPixMap() const { return m_pixmap; }
    bool IsChanged() const { return m_changed != 0; }
    bool IsFinished() const { return m_finished != 0; }
    const RECT& ChangedRect() const { return m_changedRect; }

private:
    CEditableZoomView* m_view = nullptr;
    CPixMap* m_pixmap = nullptr;
    int32_t m_useSelection = 0;
    int32_t m_finished = 0;
    RECT m_changedRect{};
    RECT m_selectionRect{};
    int32_t m_changed = 0;
    CFullImageOperation* m_undoOperation = nullptr;
};

// A target for one tool gesture: the pixmap is copied at construction, every
// drawing step starts from that copy, and the gesture either commits (one
// difference record of the changed rectangle) or reverts.
class CBufferedCanvasTarget
{
public:
    explicit CBufferedCanvasTarget(CEditableZoomView* view);
    ~CBufferedCanvasTarget();
    CBufferedCanvasTarget(const CBufferedCanvasTarget&) = delete;
    CBufferedCanvasTarget& operator=(const CBufferedCanvasTarget&) = delete;

    void MarkChanged(const PixRect& rect);
    // Paints the foreground colour through the coverage inside rect, starting
    // from the snapshot.
    void ApplyCoverage(const CPixMap& coverage, const PixRect& rect);
    // Erases through the coverage inside rect, starting from the snapshot.
    void EraseCoverage(const CPixMap& coverage, const PixRect& rect);
    // A filled shape, or a one-pixel outline when outlineOnly is set.
    void DrawEllipse(const PixRect& rect, int outlineOnly);
    void FillRect(const PixRect& rect, int outlineOnly);
    // A filled polygon through a coverage of its bounds.
    void FillPolygon(const PixPoint* points, int count);
    // A one-pixel line of the value, anti-aliased when the tool options say so.
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value);
    // Fills from the point with the tool options' tolerance.
    void FloodFill(PixPoint point);
    // Puts the snapshot back; nothing is recorded.
    void Revert();
    // Records the change in the undo list and repaints.
    void Commit();

    CPixMap* GetPixMap() const { return m_pixmap; }
    const CPixMap* GetSnapshot() const { return m_snapshot; }
    bool IsChanged() const { return m_changed != 0; }
    bool IsFinished() const { return m_finished != 0; }
    const RECT& ChangedRect() const { return m_changedRect; }

private:
    void Repaint();

    CEditableZoomView* m_view = nullptr;
    CPixMap* m_pixmap = nullptr;
    CPixMap* m_snapshot = nullptr;
    int32_t m_finished = 0;
    RECT m_changedRect{};
    RECT m_selectionRect{};
    int32_t m_changed = 0;
    int32_t m_useSelection = 0;
};
