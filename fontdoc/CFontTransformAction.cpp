/*
 * Runs glyph bitmap changes with a shared work pixmap and one undo record for the run.
 * BeforeGlyphChange stages the old image, ChangeGlyph, supplied by the derived action, rewrites
 * the glyph, AfterGlyphChange trims the result, and CommitGlyphChange keeps the staged image if
 * something changed. The canvas class adds a scratch pixmap that a glyph is loaded into and stored
 * back from. ProcessSample runs a single change and stages nothing for undo itself.
 */
#include "fontdoc/CFontTransformAction.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"

// ---------------------------------------------------------------- transform

CFontTransformAction::CFontTransformAction(bool detached, CBmpFont* font, int32_t titleId)
    : CFontAction(detached, font, titleId)
{
}

CFontTransformAction::~CFontTransformAction()
{
    // A run cut short by an exception may leave its record open.
    delete mUndo;
    mUndo = nullptr;
    ReleaseWork();
}

void CFontTransformAction::ReleaseWork() { mWork.Clear(); }

void CFontTransformAction::ProcessSample(CGlyph* glyph)
{
    mPreview = 1;
    if (mFont)
        mFont->SetupPixMap(mWork);
    mCurrentGlyph = glyph;
    if (glyph)
        ChangeGlyph(false);
    ReleaseWork();
}

bool CFontTransformAction::Prepare()
{
    if (mFont)
        mFont->SetupPixMap(mWork);
    return true;
}

void CFontTransformAction::BeforeGlyphChange()
{
    if (mUndo && mCurrentGlyph)
        mUndo->BeginGlyph(mCurrentGlyphNumber, mCurrentGlyph);
}

void CFontTransformAction::AfterGlyphChange()
{
    if (mLastStepResult && mCurrentGlyph)
        mCurrentGlyph->TrimBitmap(mWork);
    ReleaseWork();
}

void CFontTransformAction::CommitGlyphChange()
{
    // Without EndGlyph the staged image is dropped: the next BeginGlyph writes over it, so
    // unchanged glyphs take no room in the record.
    if (mUndo && mLastStepResult)
        mUndo->EndGlyph();
}

void CFontTransformAction::BeginUndo()
{
    // Only a font in a document gets a record, since EndUndo has nowhere else to put it.
    if (mDocument && mFont)
        mUndo = new CGlyphsImageOperation(mFont);
}

void CFontTransformAction::EndUndo()
{
    if (!mUndo)
        return;
    CGlyphsImageOperation* record = mUndo;
    // Let go first, so the destructor cannot delete it again.
    mUndo = nullptr;
    record->Finish();
    if (record->GetGlyphs().GetCount() > 0 && mDocument)
        mDocument->AddUndoOperation(record);
    else
        delete record;
}

// ---------------------------------------------------------------- canvas

CFontTransformCanvasAction::CFontTransformCanvasAction(bool detached, CBmpFont* font, int32_t titleId)
    : CFontTransformAction(detached, font, titleId)
{
}

CFontTransformCanvasAction::~CFontTransformCanvasAction()
{
    // The work pixmap may point into the canvas or a glyph: let go first.
    ReleaseWork();
    delete mCanvas;
}

// One pixel is added on each side: bounds 0, 0, 10, 12 become -1, -1, 11, 13 with the centre at 5,
// 6.
void CFontTransformCanvasAction::GetCanvasRect(SGlyphRect& rect)
{
    rect = mFont ? mFont->GetBoundsRect() : SGlyphRect{};
    rect.left -= 1;
    rect.top -= 1;
    rect.right += 1;
    rect.bottom += 1;
    mCenterX = (rect.left + rect.right) * 0.5;
    mCenterY = (rect.top + rect.bottom) * 0.5;
}

bool CFontTransformCanvasAction::CreateCanvas()
{
    delete mCanvas;
    mCanvas = nullptr;
    SGlyphRect r;
    GetCanvasRect(r);
    const int depth = mWork.Depth() ? mWork.Depth() : 1;
    PixColorTable* table = (depth >= 2 && depth <= 8) ? mWork.ColorTable() : nullptr;
    try
    {
        mCanvas = new CPixMap(PixRect{r.left, r.top, r.right, r.bottom}, depth, table, 0, nullptr, false);
    }
    catch (...)
    {
        mCanvas = nullptr;
    }
    // An empty pixmap is treated like a failed allocation, so callers need to test only for null.
    if (mCanvas && mCanvas->IsEmpty())
    {
        delete mCanvas;
        mCanvas = nullptr;
    }
    return mCanvas != nullptr;
}

bool CFontTransformCanvasAction::Prepare()
{
    // The base sets up mWork first, because the canvas takes its depth and colour table from it.
    CFontTransformAction::Prepare();
    return CreateCanvas();
}

void CFontTransformCanvasAction::ProcessSample(CGlyph* glyph)
{
    mPreview = 1;
    if (mFont)
        mFont->SetupPixMap(mWork);
    mCurrentGlyph = glyph;
    if (glyph && CreateCanvas())
        ChangeGlyph(false);
    ReleaseWork();
    delete mCanvas;
    mCanvas = nullptr;
}

void CFontTransformCanvasAction::LoadGlyphIntoCanvas(CGlyph* glyph)
{
    if (!mCanvas || !glyph)
        return;
    // Pixels the glyph does not cover must be white, not left from the previous glyph.
    mCanvas->EraseToWhite();
    ReleaseWork();
    glyph->GetPixMap(mWork, false);
    if (!mWork.IsEmpty())
        mCanvas->BlitRect(mWork, PixPoint{mWork.Bounds().left, mWork.Bounds().top}, mWork.Bounds(), nullptr,
                          kTransferCopy);
}

void CFontTransformCanvasAction::StoreCanvasInGlyph(CGlyph* glyph)
{
    if (!mCanvas || !glyph)
        return;
    ReleaseWork();
    glyph->CopyBitmapFrom(mWork, *mCanvas, 0, 0, nullptr, nullptr, false);
    ReleaseWork();
}
