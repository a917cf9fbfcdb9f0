/*
 * Keeps what the edits of a font replace and puts it back on undo. Most records hold the other
 * state in a temporary stream and work by swapping: write the current state, read the stored one,
 * keep the new stream, so undo and redo must alternate. Records that add, remove or renumber
 * glyphs move them out of the font and back, which needs a fixed order to keep the numbers right.
 * A stream is written, closed for reading, then rewound before it is read. Afterwards the font's
 * document, if it has one, is told.
 */
#include "fontdoc/CFontUndo.h"

#include <algorithm>

#include "bmpfont/CGlyph.h"
#include "core/CTmpFileStream.h"
#include "core/Errors.h"
#include "core/MemoryHandle.h"
#include "fontdoc/CFontDocument.h"

namespace
{
void CheckWrite(const LStream& stream)
{
    if (const int16_t error = stream.GetWriteError())
        throw error;
}

void WriteInt(LStream& stream, int32_t value)
{
    if (const int16_t error = stream.WriteInt32(value))
        throw error;
}

int32_t ReadInt(LStream& stream)
{
    int32_t value = 0;
    stream.ReadInt32(value);
    return value;
}

// A count read back from a record's own stream: never negative, never more
// than the stream can hold at minSize bytes an item.
int32_t ReadCount(LStream& stream, int32_t minSize)
{
    const int32_t count = ReadInt(stream);
    // Multiplied in 64 bits so a large count cannot wrap. With 100 bytes left and minSize 8, 12
    // items pass and 13 throw.
    if (count < 0 || static_cast<int64_t>(count) * minSize > stream.GetLength() - stream.GetPosition())
        ThrowReadError();
    return count;
}

std::unique_ptr<CTmpFileStream> NewStream() { return std::make_unique<CTmpFileStream>(); }

// Ends writing: checks the writes and lets the file go until it is read.
void CloseForReading(CTmpFileStream& stream)
{
    CheckWrite(stream);
    stream.CloseFile(false);
}

// Glyph-changed notifications for the glyphs of a set: one for all when the
// set is at least half the font.
void NotifyGlyphs(CFontDocument* document, const CBmpFont& font, const std::vector<int32_t>& glyphs)
{
    if (!document)
        return;
    // -1 stands for all glyphs. Integer halving rounds down: in a font of 9, 4 restored glyphs
    // already send the single notice.
    if (static_cast<int32_t>(glyphs.size()) >= font.GetGlyphCount() / 2)
        document->NotifyGlyphChanged(-1, 0);
    else
        for (int32_t glyph : glyphs)
            document->NotifyGlyphChanged(glyph, 0);
}

void AfterGlyphSetChange(CBmpFont* font)
{
    if (CFontDocument* document = FontDocumentOf(font))
    {
        // The index is refreshed before the notice, so a listener that looks up a glyph finds the
        // new set.
        document->RefreshGlyphIndex(false, true);
        document->NotifyFontChanged();
    }
}
} // namespace

// Null for a null font, and also when the font's document is absent or of another type, so callers
// test the result.
CFontDocument* FontDocumentOf(const CBmpFont* font)
{
    return font ? dynamic_cast<CFontDocument*>(font->GetDocument()) : nullptr;
}

// ---------------------------------------------------------------- selection keeper

CChartSelectionKeeper::CChartSelectionKeeper(CBmpFont* font) : mDocument(FontDocumentOf(font))
{
    // The selection is taken at construction, so the keeper has to exist before the edit changes
    // it.
    if (mDocument)
        mDocument->WriteSelection(mData);
}

// Saves the current selection before reading the stored one, then keeps it in its place; a second
// call brings the first selection back. Empty stored data is not read.
void CChartSelectionKeeper::Swap()
{
    if (!mDocument)
        return;
    LHandleStream current;
    mDocument->WriteSelection(current);
    mData.SetPosition(0);
    if (mData.GetLength() > 0)
        mDocument->ReadSelection(mData);
    mData.SetDataHandle(current.DetachDataHandle());
}

// ---------------------------------------------------------------- whole-font states

CFontStateOperation::CFontStateOperation(CBmpFont* font) : TOperation<CBmpFont>(font) {}

CFontStateOperation::~CFontStateOperation() = default;

// Called from the derived constructors: the base constructor could not reach their WriteState,
// since the derived part does not exist yet.
void CFontStateOperation::Record() { mStored = Snapshot(); }

std::unique_ptr<CTmpFileStream> CFontStateOperation::Snapshot() const
{
    auto stream = NewStream();
    WriteState(*stream);
    CloseForReading(*stream);
    return stream;
}

// The snapshot comes before anything is read, so a failed write leaves both the font and the
// stored state as they were. mStored is replaced only after the restore, since ReadState still
// reads from it.
void CFontStateOperation::Swap()
{
    if (!mStored)
        ThrowNilPointer();
    std::unique_ptr<CTmpFileStream> current = Snapshot();
    mStored->Rewind();
    ReadState(*mStored);
    mStored = std::move(current);
    if (CFontDocument* document = FontDocumentOf(mOwner))
        AfterRestore(*document);
}

bool CFontStateOperation::Undo()
{
    Swap();
    return true;
}

bool CFontStateOperation::Redo()
{
    Swap();
    return true;
}

CChangeFontMetricsOperation::CChangeFontMetricsOperation(CBmpFont* font, int32_t metric, int32_t delta)
    : TOperation<CBmpFont>(font), mMetric(metric), mDelta(delta)
{
}

void CChangeFontMetricsOperation::Shift(int32_t delta)
{
    mOwner->ShiftMetric(mMetric, delta);
    if (CFontDocument* document = FontDocumentOf(mOwner))
        document->NotifyFontChanged();
}

bool CChangeFontMetricsOperation::Undo()
{
    // Negated as unsigned, where wrapping is defined: 3 becomes -3, and the lowest 32-bit value
    // gives itself instead of overflowing.
    Shift(static_cast<int32_t>(0u - static_cast<uint32_t>(mDelta)));
    return true;
}

bool CChangeFontMetricsOperation::Redo()
{
    Shift(mDelta);
    return true;
}

CFontEncodingOperation::CFontEncodingOperation(CBmpFont* font) : CFontStateOperation(font) { Record(); }

void CFontEncodingOperation::WriteState(LStream& stream) const { mOwner->WriteGlyphNames(stream); }

void CFontEncodingOperation::ReadState(LStream& stream) { mOwner->ReadGlyphNames(stream); }

void CFontEncodingOperation::AfterRestore(CFontDocument& document)
{
    document.NotifyFontChanged();
    document.RefreshGlyphIndex(false, true);
    document.SetModified(true);
}

CFullFontOperation::CFullFontOperation(CBmpFont* font) : CFontStateOperation(font) { Record(); }

void CFullFontOperation::WriteState(LStream& stream) const { mOwner->Write(stream); }

void CFullFontOperation::ReadState(LStream& stream)
{
    // The whole font is built aside first; if that throws, the live font has not been touched yet.
    const CBmpFont saved(stream);
    // The font keeps its identity and its document.
    mOwner->Copy(saved, true);
}

void CFullFontOperation::AfterRestore(CFontDocument& document)
{
    document.RefreshGlyphIndex(false, true);
    document.NotifyDepthChanged();
    document.NotifyFontChanged();
}

CFontTransformOperation::CFontTransformOperation(CBmpFont* font) : CFontStateOperation(font) { Record(); }

void CFontTransformOperation::WriteState(LStream& stream) const { mOwner->WriteGlyphData(stream); }

void CFontTransformOperation::ReadState(LStream& stream) { mOwner->ReadGlyphData(stream); }

void CFontTransformOperation::AfterRestore(CFontDocument& document)
{
    document.NotifyDepthChanged();
    document.NotifyFontChanged();
}

CChangePPMOperation::CChangePPMOperation(CBmpFont* font) : CFontStateOperation(font) { Record(); }

// Dimensions, glyph data and kerning follow each other in one stream, so ReadState must take them
// in this same order.
void CChangePPMOperation::WriteState(LStream& stream) const
{
    mOwner->WriteDimensions(stream);
    mOwner->WriteGlyphData(stream);
    mOwner->GetGlyphs().WriteKerning(stream);
}

void CChangePPMOperation::ReadState(LStream& stream)
{
    mOwner->ReadDimensions(stream);
    mOwner->ReadGlyphData(stream);
    mOwner->GetGlyphs().ReadKerning(stream);
}

void CChangePPMOperation::AfterRestore(CFontDocument& document)
{
    document.NotifyDepthChanged();
    document.NotifyFontChanged();
}

CFullMetricsOperation::CFullMetricsOperation(CBmpFont* font) : CFontStateOperation(font) { Record(); }

void CFullMetricsOperation::WriteState(LStream& stream) const
{
    mOwner->GetGlyphs().WriteMetrics(stream);
    mOwner->GetGlyphs().WriteKerning(stream);
}

void CFullMetricsOperation::ReadState(LStream& stream)
{
    mOwner->GetGlyphs().ReadMetrics(stream);
    mOwner->GetGlyphs().ReadKerning(stream);
    // The read replaces metrics directly, so the glyph list is told once both parts are in.
    mOwner->GetGlyphs().MarkMetricsChanged();
}

void CFullMetricsOperation::AfterRestore(CFontDocument& document) { document.NotifyFontChanged(); }

CFullKerningOperation::CFullKerningOperation(CBmpFont* font) : CFontStateOperation(font) { Record(); }

void CFullKerningOperation::WriteState(LStream& stream) const { mOwner->GetGlyphs().WriteKerning(stream); }

void CFullKerningOperation::ReadState(LStream& stream) { mOwner->GetGlyphs().ReadKerning(stream); }

void CFullKerningOperation::AfterRestore(CFontDocument& document) { document.NotifyFontChanged(); }

// ---------------------------------------------------------------- kerning pairs

CKerningOperation::CKerningOperation(CBmpFont* font) : TOperation<CBmpFont>(font), mStored(NewStream()) {}

CKerningOperation::~CKerningOperation() = default;

// A triple is three 32-bit values, the 12 bytes Replay counts on.
void CKerningOperation::WriteTriple(int32_t left, int32_t right, int32_t value)
{
    WriteInt(*mStored, left);
    WriteInt(*mStored, right);
    WriteInt(*mStored, value);
    ++mCount;
}

// Call before the pair changes, since it stores the present value. A right of -1 is spread into
// one triple for each pair of left, none if left has no kerning; a left of -1 is stored with 0 and
// not looked up.
void CKerningOperation::RecordPair(int32_t left, int32_t right)
{
    const CKerningList& kerning = mOwner->GetGlyphs().GetKerningList();
    if (right == -1)
    {
        const int32_t record = kerning.FindRecord(left);
        if (record < 0)
            return;
        // A copy: the list is not touched while writing, but stays safe if it were.
        const std::vector<SKerningListRecord> pairs = kerning.Records()[static_cast<size_t>(record)].pairs;
        for (const SKerningListRecord& pair : pairs)
            WriteTriple(left, pair.right, pair.value);
        return;
    }
    WriteTriple(left, right, left == -1 ? 0 : mOwner->GetKerning(left, right));
}

void CKerningOperation::Finish() { CloseForReading(*mStored); }

// Puts the stored values back while recording the ones they replace, then takes over that new
// record. Example: with (5, 9, -2) stored and 3 in the font, the font gets -2 and the record (5,
// 9, 3).
bool CKerningOperation::Replay()
{
    mStored->Rewind();
    // Checked before the loop, so a short stream fails with no pair changed.
    if (static_cast<int64_t>(mCount) * 12 > mStored->GetLength())
        ThrowReadError();
    CKerningOperation current(mOwner);
    CFontDocument* document = FontDocumentOf(mOwner);
    for (int32_t i = 0; i < mCount; ++i)
    {
        const int32_t left = ReadInt(*mStored);
        const int32_t right = ReadInt(*mStored);
        const int32_t value = ReadInt(*mStored);
        current.RecordPair(left, right);
        // With a document the change goes through it; on the bare font a value of 0 means no pair
        // and is removed.
        if (document)
            document->SetKerningPair(left, right, value, false);
        else if (value == 0)
            mOwner->GetGlyphs().RemoveKerningPair(left, right);
        else
            mOwner->GetGlyphs().SetKerning(left, right, value);
    }
    current.Finish();
    mStored = std::move(current.mStored);
    mCount = current.mCount;
    return true;
}

// ---------------------------------------------------------------- listed glyphs in chunks

CGlyphsTransformOperation::CGlyphsTransformOperation(CBmpFont* font)
    : TOperation<CBmpFont>(font), mStored(NewStream()), mStaging(std::make_unique<LHandleStream>())
{
}

CGlyphsTransformOperation::~CGlyphsTransformOperation() = default;

// Stages the glyph's old data before the change. Only EndGlyph keeps it, and after Finish no glyph
// can be begun.
void CGlyphsTransformOperation::BeginGlyph(int32_t number, const CGlyph* glyph)
{
    if (!mStaging || !glyph)
        ThrowAssert();
    // Writing starts at the end of the last kept glyph, so one begun without an EndGlyph is
    // overwritten.
    mStaging->SetPosition(mStagingLength);
    mRecording = number;
    WriteGlyph(*glyph, *mStaging);
    CheckWrite(*mStaging);
}

void CGlyphsTransformOperation::EndGlyph()
{
    if (!mStaging || mRecording < 0)
        ThrowAssert();
    mGlyphs.Add(mRecording);
    mRecording = -1;
    mStagingLength = mStaging->GetPosition();
    // Flushed only between glyphs, so a glyph never spans two chunks; Restore relies on this.
    if (mStagingLength >= kChunkSize)
        FlushStaging();
}

void CGlyphsTransformOperation::FlushStaging()
{
    if (mStagingLength <= 0)
        return;
    // A chunk is its length and then its bytes. mStagingLength is used because data of a glyph
    // that was not ended may lie beyond it.
    WriteInt(*mStored, mStagingLength);
    if (const int16_t error = mStored->WriteBlock(mStaging->GetDataHandle()->Bytes(), mStagingLength))
        throw error;
    mStaging->SetLength(0);
    mStaging->SetPosition(0);
    mStagingLength = 0;
}

// Writes the last chunk and ends recording. A second call returns at once, and Swap calls it if
// the owner did not.
void CGlyphsTransformOperation::Finish()
{
    if (!mStaging)
        return;
    FlushStaging();
    CloseForReading(*mStored);
    mStaging.reset();
}

// For a glyph known to change: staged and kept in one call, before the change is made.
void CGlyphsTransformOperation::RecordGlyph(int32_t number)
{
    const CGlyph* glyph = mOwner->GetGlyph(number);
    if (!glyph)
        ThrowAssert();
    BeginGlyph(number, glyph);
    EndGlyph();
}

// Writes the listed glyphs as they are now, in the order of mGlyphs and in the same chunk form, so
// that Restore can read either kind of stream.
std::unique_ptr<CTmpFileStream> CGlyphsTransformOperation::Snapshot() const
{
    auto stream = NewStream();
    LHandleStream chunk;
    auto flush = [&]() {
        const int32_t length = chunk.GetPosition();
        if (length <= 0)
            return;
        WriteInt(*stream, length);
        if (const int16_t error = stream->WriteBlock(chunk.GetDataHandle()->Bytes(), length))
            throw error;
        chunk.SetLength(0);
        chunk.SetPosition(0);
    };
    // Fills the place of a number that has no glyph, so the data keeps one entry for each listed
    // number.
    CGlyph missing;
    for (int32_t i = 0; i < mGlyphs.GetCount(); ++i)
    {
        const CGlyph* glyph = mOwner->GetGlyph(mGlyphs[i]);
        WriteGlyph(glyph ? *glyph : missing, chunk);
        CheckWrite(chunk);
        if (chunk.GetPosition() > 0xFFFF)
            flush();
    }
    flush();
    CloseForReading(*stream);
    return stream;
}

void CGlyphsTransformOperation::Restore(CTmpFileStream& stream)
{
    stream.Rewind();
    LHandleStream chunk;
    bool loaded = false;
    std::vector<int32_t> restored;
    for (int32_t i = 0; i < mGlyphs.GetCount(); ++i)
    {
        // The current chunk is used up exactly at a glyph's end, which is when the next one is
        // loaded.
        if (!loaded || chunk.GetPosition() >= chunk.GetLength())
        {
            const int32_t length = ReadCount(stream, 1);
            MemoryHandle* block = AllocMemoryHandle(static_cast<uint32_t>(length));
            chunk.SetDataHandle(block);
            if (length > 0)
                stream.ReadBlock(block->Bytes(), length);
            chunk.SetPosition(0);
            loaded = true;
        }
        // Takes the data of a number without a glyph, to keep the reading position right for the
        // next one.
        CGlyph scratch;
        CGlyph* glyph = mOwner->GetGlyph(mGlyphs[i]);
        ReadGlyph(glyph ? *glyph : scratch, chunk);
        if (glyph)
            restored.push_back(mGlyphs[i]);
    }
    mOwner->GetGlyphs().MarkMetricsChanged();
    NotifyGlyphs(FontDocumentOf(mOwner), *mOwner, restored);
    AfterRestore();
    stream.CloseFile(false);
}

void CGlyphsTransformOperation::Swap()
{
    // The last staged glyphs are not in mStored until Finish has run.
    if (mStaging)
        Finish();
    std::unique_ptr<CTmpFileStream> current = Snapshot();
    Restore(*mStored);
    mStored = std::move(current);
}

bool CGlyphsTransformOperation::Undo()
{
    Swap();
    return true;
}

bool CGlyphsTransformOperation::Redo()
{
    Swap();
    return true;
}

// ReadGlyph must consume exactly what this writes, because the glyphs of a chunk follow each other
// with no length of their own.
void CGlyphsImageOperation::WriteGlyph(const CGlyph& glyph, LStream& stream) const { glyph.WriteBitmap(stream); }

void CGlyphsImageOperation::ReadGlyph(CGlyph& glyph, LStream& stream) { glyph.ReadBitmapAndOutline(stream); }

void COneGlyphChangeOperation::WriteGlyph(const CGlyph& glyph, LStream& stream) const
{
    glyph.WriteNameAndUnicodes(stream);
    glyph.WriteBitmap(stream);
}

void COneGlyphChangeOperation::ReadGlyph(CGlyph& glyph, LStream& stream)
{
    glyph.ReadNameAndUnicodes(stream);
    glyph.ReadBitmapAndOutline(stream);
}

// ---------------------------------------------------------------- glyph sets in block form

CBlockGlyphsTransformOperation::CBlockGlyphsTransformOperation(CBmpFont* font, const BitSet& glyphs,
                                                               uint32_t parts)
    : TOperation<CBmpFont>(font), mSet(font->GetGlyphCount()), mParts(parts)
{
    // The cast is needed to call NextSetBit. The scan starts at -1, ends on a negative result, and
    // drops numbers past the last glyph.
    BitSet& source = const_cast<BitSet&>(glyphs);
    for (int32_t i = source.NextSetBit(-1); i >= 0 && i < font->GetGlyphCount(); i = source.NextSetBit(i))
        mSet.SetBit(i);
    mStored = Snapshot();
}

CBlockGlyphsTransformOperation::CBlockGlyphsTransformOperation(CBmpFont* font, const GlyphIndexesArray& glyphs,
                                                               uint32_t parts)
    : TOperation<CBmpFont>(font), mSet(font->GetGlyphCount()), mParts(parts)
{
    for (int32_t i = 0; i < glyphs.GetCount(); ++i)
        mSet.SetBit(glyphs[i]);
    mStored = Snapshot();
}

CBlockGlyphsTransformOperation::~CBlockGlyphsTransformOperation() = default;

std::unique_ptr<CTmpFileStream> CBlockGlyphsTransformOperation::Snapshot() const
{
    auto stream = NewStream();
    mOwner->GetGlyphs().WriteGlyphs(*stream, mParts, &mSet);
    CloseForReading(*stream);
    return stream;
}

void CBlockGlyphsTransformOperation::Swap()
{
    std::unique_ptr<CTmpFileStream> current = Snapshot();
    mStored->Rewind();
    // No set is passed: the stream itself determines which glyphs are read, and the returned count
    // chooses the notices below.
    const int32_t read = mOwner->GetGlyphs().ReadGlyphs(*mStored, nullptr);
    mStored->CloseFile(false);
    mStored = std::move(current);
    mOwner->GetGlyphs().MarkMetricsChanged();
    if (CFontDocument* document = FontDocumentOf(mOwner))
    {
        // In a font of 100, 49 glyphs are announced singly and 50 by one notice for all.
        if (read < mOwner->GetGlyphCount() / 2)
        {
            BitSet& set = mSet;
            for (int32_t i = set.NextSetBit(-1); i >= 0; i = set.NextSetBit(i))
                document->NotifyGlyphChanged(i, 0);
        }
        else
            document->NotifyGlyphChanged(-1, 0);
    }
    AfterRestore();
}

bool CBlockGlyphsTransformOperation::Undo()
{
    Swap();
    return true;
}

bool CBlockGlyphsTransformOperation::Redo()
{
    Swap();
    return true;
}

void CGlyphsInfoOperation::AfterRestore() { AfterGlyphSetChange(mOwner); }

// ---------------------------------------------------------------- appended glyphs

CAddNewGlyphsOperation::CAddNewGlyphsOperation(CBmpFont* font)
    : TOperation<CBmpFont>(font), mFirst(font->GetGlyphCount()), mEnd(font->GetGlyphCount())
{
}

// Glyphs taken out by Undo belong to this record until Redo gives them back; a record dropped
// while undone has to free them.
CAddNewGlyphsOperation::~CAddNewGlyphsOperation()
{
    for (CGlyph* glyph : mHeld)
        delete glyph;
}

// Closes the range of added glyphs, mFirst up to but not including mEnd; glyphs appended later are
// not part of it.
void CAddNewGlyphsOperation::Finish()
{
    mEnd = mOwner->GetGlyphCount();
    mFinished = true;
}

void CAddNewGlyphsOperation::Notify() { AfterGlyphSetChange(mOwner); }

bool CAddNewGlyphsOperation::Undo()
{
    // Never finished: every glyph after the first new one was added.
    if (!mFinished)
        Finish();
    if (CFontDocument* document = FontDocumentOf(mOwner))
        document->NotifyFontClosing();
    for (CGlyph* glyph : mHeld)
        delete glyph;
    mHeld.clear();
    const int32_t end = std::min(mEnd, mOwner->GetGlyphCount());
    // The number stays mFirst because the later glyphs move down: with 10 glyphs and 3 added,
    // number 10 is detached three times. mHeld ends up in the original order.
    for (int32_t i = mFirst; i < end; ++i)
        if (CGlyph* glyph = mOwner->DetachGlyph(mFirst))
            mHeld.push_back(glyph);
    Notify();
    return true;
}

bool CAddNewGlyphsOperation::Redo()
{
    mFirst = mOwner->GetGlyphCount();
    std::vector<CGlyph*> held;
    // Emptied first, so glyphs already appended are no longer held here if a later append throws.
    held.swap(mHeld);
    for (size_t i = 0; i < held.size(); ++i)
    {
        try
        {
            mOwner->AppendGlyph(held[i]);
        }
        catch (...)
        {
            // The glyphs not appended stay with the record.
            mHeld.assign(held.begin() + static_cast<std::ptrdiff_t>(i), held.end());
            throw;
        }
    }
    mEnd = mOwner->GetGlyphCount();
    Notify();
    return true;
}

// ---------------------------------------------------------------- removed glyphs

CRemoveGlyphsOperation::CRemoveGlyphsOperation(CBmpFont* font, const GlyphIndexesArray& glyphs)
    : TOperation<CBmpFont>(font), mSelection(font)
{
    for (int32_t i = 0; i < glyphs.GetCount(); ++i)
        if (glyphs[i] >= 0 && glyphs[i] < font->GetGlyphCount())
            mNumbers.Add(glyphs[i]);
    // Each number once, so no glyph is detached twice.
    mNumbers.SortUnique();
    RemoveAndWrite();
}

CRemoveGlyphsOperation::~CRemoveGlyphsOperation() = default;

// Shared by the constructor and Redo. The stream holds the kerning, a count, then number and data
// of each glyph, in the order Undo reads them.
void CRemoveGlyphsOperation::RemoveAndWrite()
{
    auto stream = NewStream();
    // The kerning goes first: the pairs of the removed glyphs come back with them.
    mOwner->GetGlyphs().WriteKerning(*stream);
    std::vector<SDetachedGlyph> removed;
    mOwner->DetachGlyphs(mNumbers, removed);
    try
    {
        // Highest number first, as detached.
        WriteInt(*stream, static_cast<int32_t>(removed.size()));
        for (const SDetachedGlyph& entry : removed)
        {
            WriteInt(*stream, entry.number);
            entry.glyph->Write(*stream);
        }
        CloseForReading(*stream);
    }
    catch (...)
    {
        // Nothing may be lost: the glyphs go back where they were.
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            mOwner->InsertGlyph(it->number, it->glyph);
        throw;
    }
    for (const SDetachedGlyph& entry : removed)
        delete entry.glyph;
    mStored = std::move(stream);
}

void CRemoveGlyphsOperation::Notify()
{
    mSelection.Swap();
    AfterGlyphSetChange(mOwner);
}

bool CRemoveGlyphsOperation::Undo()
{
    if (!mStored)
        ThrowNilPointer();
    mStored->Rewind();
    CKerningList kerning;
    kerning.Read(*mStored);
    const int32_t count = ReadCount(*mStored, 8);
    std::vector<SDetachedGlyph> entries;
    try
    {
        for (int32_t i = 0; i < count; ++i)
        {
            SDetachedGlyph entry;
            entry.number = ReadInt(*mStored);
            entry.glyph = new CGlyph();
            // Listed before it is read, so the handler below frees it if Read throws.
            entries.push_back(entry);
            entry.glyph->Read(*mStored);
        }
    }
    catch (...)
    {
        for (SDetachedGlyph& entry : entries)
            delete entry.glyph;
        throw;
    }
    // From the last pair (the lowest number) to the first.
    mNumbers.RemoveAll();
    // With 3, 7 and 9 removed from 10 glyphs, 7 remain and 9 would lie past the end; inserting 3,
    // 7, 9 puts each one at its old number. mNumbers is refilled for Redo.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        mOwner->InsertGlyph(it->number, it->glyph);
        mNumbers.Add(it->number);
    }
    // Assigned after the inserts, because its pairs use the numbers of the complete font.
    mOwner->GetGlyphs().GetKerningList().Assign(kerning);
    mStored.reset();
    Notify();
    return true;
}

bool CRemoveGlyphsOperation::Redo()
{
    RemoveAndWrite();
    Notify();
    return true;
}

// ---------------------------------------------------------------- chart edits

CChangeOrRemoveGlyphsOperation::CChangeOrRemoveGlyphsOperation(CBmpFont* font, const BitSet& changed,
                                                               const BitSet& removed)
    : TOperation<CBmpFont>(font), mSelection(font), mChanged(font->GetGlyphCount()),
      mRemoved(font->GetGlyphCount()), mCount(font->GetGlyphCount())
{
    // Both sets are copied up to mCount, the glyph count before the edit, which Undo later uses to
    // tell appended glyphs.
    BitSet& c = const_cast<BitSet&>(changed);
    for (int32_t i = c.NextSetBit(-1); i >= 0 && i < mCount; i = c.NextSetBit(i))
        mChanged.SetBit(i);
    BitSet& r = const_cast<BitSet&>(removed);
    for (int32_t i = r.NextSetBit(-1); i >= 0 && i < mCount; i = r.NextSetBit(i))
        mRemoved.SetBit(i);
    mChangedData = NewStream();
    // Every part of a changed glyph: names, metrics and bitmap.
    font->GetGlyphs().WriteGlyphs(*mChangedData, 7, &mChanged);
    CloseForReading(*mChangedData);
    mRemovedData = NewStream();
    // The kerning too: the pairs of removed glyphs come back with them.
    font->GetGlyphs().WriteKerning(*mRemovedData);
    font->WriteGlyphs(*mRemovedData, &mRemoved);
    CloseForReading(*mRemovedData);
}

CChangeOrRemoveGlyphsOperation::~CChangeOrRemoveGlyphsOperation() = default;

// Exchanges the changed glyphs with their stored form by number, so the glyphs must stand at their
// original numbers when this runs.
void CChangeOrRemoveGlyphsOperation::SwapChanged()
{
    auto current = NewStream();
    mOwner->GetGlyphs().WriteGlyphs(*current, 7, &mChanged);
    CloseForReading(*current);
    mChangedData->Rewind();
    mOwner->GetGlyphs().ReadGlyphs(*mChangedData, nullptr);
    mChangedData->CloseFile(false);
    mChangedData = std::move(current);
    mOwner->GetGlyphs().MarkMetricsChanged();
}

void CChangeOrRemoveGlyphsOperation::Notify()
{
    mSelection.Swap();
    AfterGlyphSetChange(mOwner);
}

bool CChangeOrRemoveGlyphsOperation::Undo()
{
    mRemovedData->Rewind();
    CKerningList kerning;
    kerning.Read(*mRemovedData);
    if (!mRemoved.IsEmpty())
        mOwner->ReadGlyphs(*mRemovedData, &mRemoved, true);
    mRemovedData->CloseFile(false);
    // After the removed glyphs are back, when the numbers in mChanged fit again.
    SwapChanged();
    // Glyphs appended by the change go aside until it is redone.
    mAddedData.reset();
    // Glyphs past the old count were appended. With 100 before, 2 removed and 3 appended, the font
    // has 101, then 103 with the removed ones back, so 3 go aside.
    const int32_t added = mOwner->GetGlyphCount() - mCount;
    if (added > 0)
    {
        auto stream = NewStream();
        WriteInt(*stream, added);
        for (int32_t i = mCount; i < mOwner->GetGlyphCount(); ++i)
            mOwner->GetGlyph(i)->Write(*stream);
        CloseForReading(*stream);
        mOwner->DeleteGlyphs(GlyphIndexesArray(mCount, added));
        mAddedData = std::move(stream);
    }
    mOwner->GetGlyphs().GetKerningList().Assign(kerning);
    Notify();
    return true;
}

bool CChangeOrRemoveGlyphsOperation::Redo()
{
    // Before the deletion, which would shift the numbers in mChanged.
    SwapChanged();
    if (!mRemoved.IsEmpty())
        mOwner->DeleteGlyphs(GlyphIndexesArray(mRemoved));
    if (mAddedData)
    {
        mAddedData->Rewind();
        const int32_t count = ReadCount(*mAddedData, 1);
        for (int32_t i = 0; i < count; ++i)
        {
            // Owned here until the font takes it, so a failing Read leaves no stray glyph.
            auto glyph = std::make_unique<CGlyph>();
            glyph->Read(*mAddedData);
            mOwner->AppendGlyph(glyph.release());
        }
        mAddedData.reset();
    }
    Notify();
    return true;
}

// ---------------------------------------------------------------- inserted glyphs

CInsertGlyphsOperation::CInsertGlyphsOperation(CBmpFont* font, int32_t first, int32_t count)
    : TOperation<CBmpFont>(font), mSelection(font), mFirst(first), mCount(count)
{
}

CInsertGlyphsOperation::~CInsertGlyphsOperation() = default;

void CInsertGlyphsOperation::Notify()
{
    mSelection.Swap();
    AfterGlyphSetChange(mOwner);
}

bool CInsertGlyphsOperation::Undo()
{
    // Held to what the font still has: 5 from number 10 in a font of 12 gives 2, and never below
    // 0.
    const int32_t count = std::max(0, std::min(mCount, mOwner->GetGlyphCount() - mFirst));
    auto stream = NewStream();
    WriteInt(*stream, count);
    for (int32_t i = 0; i < count; ++i)
        mOwner->GetGlyph(mFirst + i)->Write(*stream);
    CloseForReading(*stream);
    if (count > 0)
        mOwner->DeleteGlyphs(GlyphIndexesArray(mFirst, count));
    mStored = std::move(stream);
    Notify();
    return true;
}

bool CInsertGlyphsOperation::Redo()
{
    // Redo needs the stream an Undo wrote; it is used once and dropped.
    if (!mStored)
        ThrowNilPointer();
    mStored->Rewind();
    const int32_t count = ReadCount(*mStored, 1);
    for (int32_t i = 0; i < count; ++i)
    {
        auto glyph = std::make_unique<CGlyph>();
        glyph->Read(*mStored);
        mOwner->InsertGlyph(mFirst + i, glyph.release());
    }
    mStored.reset();
    Notify();
    return true;
}

// ---------------------------------------------------------------- renumbering

CRemapGlyphsOperation::CRemapGlyphsOperation(CBmpFont* font, const GlyphIndexesArray& table)
    : TOperation<CBmpFont>(font), mSelection(font), mTable(table.Data(), table.GetCount())
{
}

// Reorders the glyphs by the inverse of mTable, then keeps that inverse, so the next call turns
// the order back again. Example: {2, 0, 1} gives {1, 2, 0}, whose inverse is {2, 0, 1}.
bool CRemapGlyphsOperation::Remap()
{
    const int32_t n = mTable.GetCount();
    // Only a permutation of the glyph numbers can be inverted.
    if (n != mOwner->GetGlyphCount())
        ThrowAssert();
    GlyphIndexesArray inverse(0, n);
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int32_t i = 0; i < n; ++i)
    {
        // A target out of range or met twice throws before the font is touched.
        const int32_t target = mTable[i];
        if (target < 0 || target >= n || seen[static_cast<size_t>(target)])
            ThrowAssert();
        seen[static_cast<size_t>(target)] = true;
        inverse[target] = i;
    }
    mOwner->ReorderGlyphs(inverse);
    mTable = inverse;
    AfterGlyphSetChange(mOwner);
    mSelection.Swap();
    return true;
}

// ---------------------------------------------------------------- imports

CGlyphsImportOperation::CGlyphsImportOperation(CBmpFont* font)
    : TOperation<CBmpFont>(font), mAdd(font), mImage(font)
{
}

bool CGlyphsImportOperation::Undo()
{
    // Neither step moves the number of an older glyph, as the added ones stand at the end.
    mImage.Undo();
    mAdd.Undo();
    return true;
}

bool CGlyphsImportOperation::Redo()
{
    mImage.Redo();
    mAdd.Redo();
    return true;
}
