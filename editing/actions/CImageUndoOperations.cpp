/*
 * Puts earlier states of an editable view back from what each record saved when it was made.
 * MakeRecord does the saving for all records that use a stream. The records of the whole view, the
 * image and the selection save the present state to a fresh stream, load the old one and then keep
 * the fresh one, which is why their Redo just calls Undo. Strokes, moves and mode changes hold
 * only a difference, an offset or a number. Each record expects the view as the step before left
 * it, so they have to be undone and redone strictly in order.
 */
#include "editing/actions/CImageUndoOperations.h"

#include <memory>

#include "core/CTmpFileStream.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"

namespace {

// A record that could not be written whole would give back a damaged state:
// the write error is thrown instead.
void CheckWritten(const LStream& stream)
{
    // Thrown as a plain int16_t, so a handler has to catch that type. Zero means no error.
    if (const int16_t error = stream.GetWriteError())
        throw error;
}

// Writes a state into a new stream and closes it at the written length.
template <typename Writer>
std::unique_ptr<CTmpFileStream> MakeRecord(Writer write)
{
    // Held by a smart pointer while it is written: if the writer or the check throws, the stream
    // is freed and no record comes into being.
    auto stream = std::make_unique<CTmpFileStream>();
    write(*stream);
    CheckWritten(*stream);
    stream->CloseFile(true);
    return stream;
}

void WriteImage(CEditableZoomView* view, LStream& stream)
{
    // Without a view or an image nothing is written, and the caller gets a valid but empty stream.
    if (view && view->GetImage())
        WritePixMapToStream(*view->GetImage(), stream, nullptr);
}

} // namespace

// ---------------------------------------------------------------- stroke

CImageOperation::CImageOperation(CEditableZoomView* view, const CPixMap& before, const CPixMap& after,
                                 const PixRect& rect)
    : CViewOperation(view)
{
    // The destructor deletes the released stream. If the writing throws, nothing has been assigned
    // yet and nothing leaks.
    m_differences = MakeRecord([&](LStream& s) { before.WriteDifferences(after, rect, s); }).release();
}

CImageOperation::~CImageOperation() { delete m_differences; }

bool CImageOperation::Undo()
{
    if (!mOwner || !m_differences)
        return false;
    // The stream is read from its start each time and is never written again, since the same
    // differences lead both ways.
    m_differences->Rewind();
    mOwner->RestoreImageDifferences(*m_differences);
    m_differences->CloseFile(false);
    return true;
}

bool CImageOperation::Redo() { return Undo(); }

// ---------------------------------------------------------------- whole view state

CFullImageOperation::CFullImageOperation(CEditableZoomView* view) : CViewOperation(view)
{
    m_state = MakeRecord([&](LStream& s) {
                  if (view)
                      view->WriteState(s);
              }).release();
}

CFullImageOperation::~CFullImageOperation() { delete m_state; }

bool CFullImageOperation::Undo()
{
    if (!mOwner || !mOwner->GetImage() || !m_state)
        return false;
    // The present state has to be saved before ReadState overwrites it. If saving throws, the view
    // and the old record are still whole.
    auto fresh = MakeRecord([&](LStream& s) { mOwner->WriteState(s); });
    m_state->Rewind();
    mOwner->ReadState(*m_state);
    // The old stream is given up only after it has been read completely.
    delete m_state;
    m_state = fresh.release();
    return true;
}

bool CFullImageOperation::Redo() { return Undo(); }

// ---------------------------------------------------------------- image only

CImageReplaceOperation::CImageReplaceOperation(CEditableZoomView* view) : CViewOperation(view)
{
    m_image = MakeRecord([&](LStream& s) { WriteImage(view, s); }).release();
}

CImageReplaceOperation::~CImageReplaceOperation() { delete m_image; }

bool CImageReplaceOperation::Undo()
{
    if (!mOwner || !mOwner->GetImage() || !m_image)
        return false;
    auto fresh = MakeRecord([&](LStream& s) { WriteImage(mOwner, s); });
    m_image->Rewind();
    // Read into a separate bitmap first, so an error while reading leaves the view's image in
    // place. The release hands the bitmap over to the view.
    auto image = std::make_unique<CPixMap>();
    ReadPixMapFromStream(*image, *m_image, nullptr);
    mOwner->ReplaceImage(image.release());
    delete m_image;
    m_image = fresh.release();
    return true;
}

bool CImageReplaceOperation::Redo() { return Undo(); }

// ---------------------------------------------------------------- selection

CSelectionOperation::CSelectionOperation(CEditableZoomView* view, bool lift) : CViewOperation(view)
{
    // The lift has to come before the state is written, so that the record holds the selection
    // with its pixels already lifted.
    if (view && lift)
        view->GetSelection().Lift();
    m_selection = MakeRecord([&](LStream& s) {
                      if (view)
                          view->GetSelection().WriteState(s);
                  }).release();
}

CSelectionOperation::~CSelectionOperation() { delete m_selection; }

bool CSelectionOperation::Undo()
{
    if (!mOwner || !m_selection)
        return false;
    CEditViewSelection& selection = mOwner->GetSelection();
    auto fresh = MakeRecord([&](LStream& s) { selection.WriteState(s); });
    m_selection->Rewind();
    selection.ReadState(*m_selection);
    delete m_selection;
    m_selection = fresh.release();
    // The selection was changed directly and not through the view, so the redraw is asked for
    // here.
    mOwner->InvalidateClient(1);
    return true;
}

bool CSelectionOperation::Redo() { return Undo(); }

// ---------------------------------------------------------------- selection move

CSelectionDragOperation::CSelectionDragOperation(CEditableZoomView* view, int32_t dx, int32_t dy)
    : CViewOperation(view), m_dx(dx), m_dy(dy)
{
}

bool CSelectionDragOperation::Undo()
{
    if (!mOwner)
        return false;
    // Negated through unsigned arithmetic: the smallest offset wraps instead of overflowing.
    mOwner->MoveSelection(static_cast<int32_t>(0u - static_cast<uint32_t>(m_dx)),
                          static_cast<int32_t>(0u - static_cast<uint32_t>(m_dy)), true);
    return true;
}

bool CSelectionDragOperation::Redo()
{
    if (!mOwner)
        return false;
    mOwner->MoveSelection(m_dx, m_dy, true);
    return true;
}

// ---------------------------------------------------------------- draw mode

CSetDrawModeOperation::CSetDrawModeOperation(CEditableZoomView* view, int32_t previousMode)
    : CViewOperation(view), m_mode(previousMode)
{
}

bool CSetDrawModeOperation::Undo()
{
    if (!mOwner)
        return false;
    // Read before it is overwritten. With 2 stored and 5 current, Undo sets 2 and keeps 5, and the
    // next Redo sets 5 and keeps 2.
    const int32_t current = mOwner->GetDrawMode();
    mOwner->SetDrawMode(m_mode);
    m_mode = current;
    return true;
}

bool CSetDrawModeOperation::Redo() { return Undo(); }

// ---------------------------------------------------------------- paste

CPasteOperation::CPasteOperation(CEditableZoomView* view) : CViewOperation(view), m_selection(view, true)
{
    // The member m_selection is built before this body runs, so the selection is already lifted
    // when the image is saved.
    if (view && view->GetImage())
        m_image = MakeRecord([&](LStream& s) { WriteImage(view, s); }).release();
}

CPasteOperation::~CPasteOperation() { delete m_image; }

bool CPasteOperation::Undo()
{
    m_selection.Undo();
    if (!mOwner || !mOwner->GetImage() || !m_image)
        return false;
    m_image->Rewind();
    CPixMap stored;
    ReadPixMapFromStream(stored, *m_image, nullptr);
    m_image->CloseFile(false);
    // The pixels go into the existing image and the bitmap object itself stays, unlike in
    // CImageReplaceOperation.
    mOwner->GetImage()->CopyPixelsFrom(stored, 0, 0);
    mOwner->InvalidateClient(1);
    return true;
}

bool CPasteOperation::Redo()
{
    if (!m_image)
        return false;
    // The same stream is used again, so its image has to be read out before the stream is reset
    // and rewritten.
    m_image->Rewind();
    CPixMap stored;
    ReadPixMapFromStream(stored, *m_image, nullptr);
    m_image->Reset();
    CPixMap* image = mOwner ? mOwner->GetImage() : nullptr;
    if (image) {
        WritePixMapToStream(*image, *m_image, nullptr);
        // A write error is thrown here, before the view's image is touched.
        CheckWritten(*m_image);
    }
    m_image->CloseFile(true);
    if (image)
        image->CopyPixelsFrom(stored, 0, 0);
    // The image comes first and the selection last, the reverse of Undo.
    m_selection.Redo();
    return true;
}
