#pragma once
// CImageAction: one command that changes one bitmap (a flip, a rotation, a
// filter...). It runs its parameter dialog, then its bitmap and outline
// steps on a CImageActionTarget, which records the undo state and writes the
// result back; the same object makes the live previews of the dialogs.
#include <cstdint>

#include "core/CRunnable.h"
#include "editing/actions/CImageActionTarget.h"
#include "pixmap/PixRect.h"

class COutlineContour;
class CPixMap;

// Messages of the action's worker thread.
constexpr uint32_t kImageActionWorkMessage = 0x414; // WM_USER + 20
constexpr uint32_t kImageActionStopMessage = 0x415; // WM_USER + 21

// The process-wide "Apply to outline layer too" flag (1 at start).
int32_t GetApplyToOutlineLayer();
void SetApplyToOutlineLayer(int32_t value);

class CImageAction : public CRunnable
{
public:
    CImageAction(CImageActionTarget* target, int32_t applyToMask, int32_t mayEditOutline, int32_t outlineFirst,
                 int32_t alwaysEditsOutline);
    ~CImageAction() override;

    // The worker thread's loop: work items until the stop message.
    void Run() override { ThreadProc(); }
    virtual void ThreadProc();
    int32_t Start() override;
    virtual void Stop();
    virtual void DoWork(intptr_t first, intptr_t second);
    virtual int PreviewNeedsWholeImage() { return 0; }
    // The parameter dialog; zero when cancelled.
    virtual int RunDialog();
    virtual CPixMap* CreateWorkPixMap(const CPixMap& source, const PixRect& rect);
    virtual int ReplacesImage() { return 0; }
    virtual int GetKind() { return kImageActionValues; }
    virtual CPixMap* BuildNewImage(CPixMap* pixmap) { return pixmap; }
    // Changes the pixmap; the source is the whole bitmap during a preview and
    // null during Execute.
    virtual void ApplyToPixMap(CPixMap* /*pixmap*/, const CPixMap* /*source*/) {}
    virtual int ApplyToOutline(COutlineContour* /*outline*/) { return 0; }

    // Runs the action on its target: 0 when the dialog was cancelled or the
    // action failed (then the target is as before and the error was shown).
    int Execute();
    // A new bitmap (the caller's) with the action applied around the
    // rectangle of the source; null when there is nothing to show.
    CPixMap* MakePreview(const CPixMap& source, const PixRect& rect);
    int OffersOutlineOption() const;
    void PostWork(intptr_t first, intptr_t second);

    CImageActionTarget* GetTarget() const { return m_target; }
    bool IsTargetYFlipped() const { return m_target && m_target->IsYFlipped(); }
    bool IsBusy() const { return m_busy != 0; }
    bool IsWorkerRunning() const { return m_workerRunning != 0; }
    const PixRect& GetActionBounds() const { return m_bounds; }

protected:
    // The bitmap, mask and outline steps between BeginAction and CommitAction.
    void ApplySteps();

    uint32_t m_workerThreadId = 0;
    volatile int32_t m_workerRunning = 0;
    int32_t m_busy = 0;
    CImageActionTarget* m_target = nullptr;
    PixRect m_bounds;
    int32_t m_applyToMask = 0;
    int32_t m_mayEditOutline = 0;
    int32_t m_outlineFirst = 0;
    int32_t m_alwaysEditsOutline = 0;
};
