/*
 * Surrounds the base target's steps with an undo record of the view, made before BeginAction moves
 * anything, dropped on abort or destruction, and handed to the view once the base commit is done.
 */
#include "editing/view/CEZVFullImageTarget.h"

#include "editing/view/CEditableZoomView.h"

CEZVFullImageTarget::CEZVFullImageTarget(CEditableZoomView* view, bool wholeImage)
    : CEZVBaseTarget(view, !wholeImage && view && view->HasSelection())
{
}

CEZVFullImageTarget::~CEZVFullImageTarget()
{
    // An action that never committed leaves no record.
    delete m_undoOperation;
}

int CEZVFullImageTarget::CanApply(int kind) { return m_view && m_view->CanApplyImageAction(kind) ? 1 : 0; }

void CEZVFullImageTarget::BeginAction(int kind)
{
    if (m_view) {
        // Beginning again without a commit replaces the earlier record.
        delete m_undoOperation;
        m_undoOperation = m_view->MakeImageUndoOperation(kind);
    }
    CEZVBaseTarget::BeginAction(kind);
}

void CEZVFullImageTarget::AbortAction(int kind)
{
    // Nothing changed in the end: no record.
    delete m_undoOperation;
    m_undoOperation = nullptr;
    CEZVBaseTarget::AbortAction(kind);
}

void CEZVFullImageTarget::CommitAction(int kind)
{
    CEZVBaseTarget::CommitAction(kind);
    if (m_view && m_undoOperation) {
        TOperation<CEditableZoomView>* operation = m_undoOperation;
        // Cleared before the hand-over, because the destructor deletes whatever this member still
        // holds.
        m_undoOperation = nullptr;
        m_view->AddUndoOperation(operation);
    }
}
