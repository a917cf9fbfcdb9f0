/*
 * Runs an image command on its target and makes previews of it. Execute goes from the dialog
 * through KeepForAbort and BeginAction to ApplySteps, and then to CommitAction, or to AbortAction
 * when one of the steps throws. MakePreview applies the same pixmap step to a work copy and leaves
 * the target alone. Apart from both, a worker thread takes messages in ThreadProc and passes work
 * to DoWork until it gets the stop message.
 */
#include "editing/actions/CImageAction.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <functional>
#include <new>
#include <thread>

#include "core/CommandFailure.h"
#include "fontdoc/CFontAction.h"
#include "pixmap/CPixMap.h"

namespace {

// The wait cursor for the length of a run, also when a step throws.
class StWaitCursor
{
public:
    StWaitCursor()
    {
        if (qApp)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore.
    ~StWaitCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
    StWaitCursor(const StWaitCursor&) = delete;
    StWaitCursor& operator=(const StWaitCursor&) = delete;
};

// The sum is taken in 64 bits, since two large 32-bit edges could overflow.
int32_t CentreX(const PixRect& r) { return static_cast<int32_t>((int64_t(r.left) + r.right) / 2); }
int32_t CentreY(const PixRect& r) { return static_cast<int32_t>((int64_t(r.top) + r.bottom) / 2); }

} // namespace

// One flag for the image and the font actions and their dialogs.
int32_t GetApplyToOutlineLayer() { return gApplyToOutlineLayer; }
void SetApplyToOutlineLayer(int32_t value) { gApplyToOutlineLayer = value; }

CImageAction::CImageAction(CImageActionTarget* target, int32_t applyToMask, int32_t mayEditOutline,
                           int32_t outlineFirst, int32_t alwaysEditsOutline)
    : m_target(target), m_applyToMask(applyToMask), m_mayEditOutline(mayEditOutline), m_outlineFirst(outlineFirst),
      m_alwaysEditsOutline(alwaysEditsOutline)
{
}

CImageAction::~CImageAction()
{
    // A worker left running would call into a half-destroyed object: ask it
    // to end before the members go.
    StopAndWait();
}

void CImageAction::ThreadProc()
{
    m_workerThreadId = static_cast<uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    m_workerRunning = 1;
    Message message;
    while (GetMessage(message)) {
        if (message.message == kImageActionStopMessage)
            break;
        if (message.message == kImageActionWorkMessage)
            DoWork(message.first, message.second);
    }
    m_workerRunning = 0;
}

int32_t CImageAction::Start()
{
    const int32_t result = CRunnable::Start();
    if (result == 0 && !m_workerRunning)
        std::this_thread::yield();
    return result;
}

void CImageAction::Stop()
{
    if (m_workerRunning)
        PostMessage(kImageActionStopMessage);
    WaitForEnd();
}

void CImageAction::PostWork(intptr_t first, intptr_t second)
{
    // Without a running worker the item is dropped, and the caller is not told.
    if (m_workerRunning)
        PostMessage(kImageActionWorkMessage, first, second);
}

void CImageAction::DoWork(intptr_t first, intptr_t second)
{
    // The message values are plain pointers, so both pixmaps must stay alive until the worker has
    // handled the message.
    ApplyToPixMap(reinterpret_cast<CPixMap*>(first), reinterpret_cast<const CPixMap*>(second));
}

int CImageAction::RunDialog()
{
    // An action without a dialog of its own counts as accepted and turns the shared outline flag
    // on, which ApplySteps reads later.
    SetApplyToOutlineLayer(1);
    return 1;
}

CPixMap* CImageAction::CreateWorkPixMap(const CPixMap& source, const PixRect& rect)
{
    if (rect.IsEmpty())
        return nullptr;
    try {
        return new CPixMap(source, &rect, true);
    } catch (const std::bad_alloc&) {
        // Both kinds of failure become null, which MakePreview passes on as nothing to show.
        return nullptr;
    } catch (int16_t) {
        return nullptr;
    }
}

int CImageAction::OffersOutlineOption() const
{
    return m_mayEditOutline && (m_alwaysEditsOutline || (m_target && m_target->HasOutline())) ? 1 : 0;
}

int CImageAction::Execute()
{
    if (!RunDialog())
        return 0;
    const int kind = GetKind();
    // A target that cannot take the action is no failure: the answer is 1 and nothing is changed.
    if (!m_target || !m_target->CanApply(kind))
        return 1;
    StWaitCursor wait;
    try {
        // Has its own try block because the action has not begun yet: a failure here must return
        // without calling AbortAction.
        m_target->KeepForAbort();
    } catch (...) {
        ReportCommandFailure("The action could not be started", std::current_exception());
        return 0;
    }
    m_busy = 1;
    try {
        m_target->BeginAction(kind);
        ApplySteps();
    } catch (...) {
        // Nothing half done stays: the image is put back and the user told.
        const std::exception_ptr error = std::current_exception();
        m_busy = 0;
        // An exception from the abort is swallowed, so the error that caused it is the one
        // reported.
        try {
            m_target->AbortAction(kind);
        } catch (...) {
        }
        ReportCommandFailure("The action failed and was taken back", error);
        return 0;
    }
    m_busy = 0;
    m_target->CommitAction(kind);
    return 1;
}

void CImageAction::ApplySteps()
{
    CPixMap* pixmap = m_target->GetPixMap();
    CPixMap* mask = m_target->GetMask();
    // Noted before the steps run, since they may change the size of the pixmap.
    m_bounds = pixmap ? pixmap->Bounds() : PixRect{};
    // A replaced image takes neither the mask step nor the outline step.
    if (ReplacesImage()) {
        m_target->SetNewImage(BuildNewImage(pixmap));
    } else if (m_outlineFirst) {
        // In this order the outline step runs whatever the shared flag and HasOutline say.
        if (ApplyToOutline(m_target->GetOutline()))
            m_target->SetOutlineChanged(true);
        if (pixmap)
            ApplyToPixMap(pixmap, nullptr);
        if (m_applyToMask && mask)
            ApplyToPixMap(mask, nullptr);
    } else {
        if (pixmap)
            ApplyToPixMap(pixmap, nullptr);
        if (m_applyToMask && mask)
            ApplyToPixMap(mask, nullptr);
        // m_alwaysEditsOutline skips both the user's choice and the check for an outline.
        if (m_alwaysEditsOutline || (m_mayEditOutline && GetApplyToOutlineLayer() && m_target->HasOutline())) {
            if (ApplyToOutline(m_target->GetOutline()))
                m_target->SetOutlineChanged(true);
        }
    }
}

CPixMap* CImageAction::MakePreview(const CPixMap& source, const PixRect& rect)
{
    const PixRect sourceBounds = source.Bounds();
    PixRect work;
    if (PreviewNeedsWholeImage()) {
        work = sourceBounds;
    } else {
        // The work area grows by the rectangle's own width and height on each side, then is cut to
        // the source: 10 to 30 becomes -10 to 50, and with a source starting at 0 it is 0 to 50.
        // The 64-bit sums are clamped, so extreme edges do not wrap.
        const int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
        const PixRect grown{static_cast<int32_t>(std::max<int64_t>(int64_t(rect.left) - w, INT32_MIN)),
                            static_cast<int32_t>(std::max<int64_t>(int64_t(rect.top) - h, INT32_MIN)),
                            static_cast<int32_t>(std::min<int64_t>(int64_t(rect.right) + w, INT32_MAX)),
                            static_cast<int32_t>(std::min<int64_t>(int64_t(rect.bottom) + h, INT32_MAX))};
        if (!IntersectPixRect(grown, sourceBounds, work))
            return nullptr;
    }
    // The action sees the bounds of the whole source, as in Execute, and not those of the smaller
    // work copy.
    m_bounds = sourceBounds;
    CPixMap* result = CreateWorkPixMap(source, work);
    if (!result)
        return nullptr;
    const PixRect before = result->Bounds();
    ApplyToPixMap(result, &source);
    const PixRect after = result->Bounds();
    // Puts the centre back where it was when the step changed the size: 0 to 100 turned into 0 to
    // 60 moves the centre from 50 to 30, so the result is shifted by 20.
    result->Offset(CentreX(before) - CentreX(after), CentreY(before) - CentreY(after));
    return result;
}
