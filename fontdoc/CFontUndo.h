#pragma once
// The undo records of a font. Most keep a saved state in a temporary stream
// in the font model's own stream forms; undo and redo are then one swap: the
// current state goes into a new stream, the saved one is read back, and the
// new stream is kept for the next swap. After restoring, a record tells the
// font's document (when the font has one) what changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "core/BitSet.h"
#include "core/LHandleStream.h"
#include "fontdoc/TOperation.h"

class CFontDocument;
class CGlyph;
class CTmpFileStream;
class LStream;

// The document that shows the font, or null.
CFontDocument* FontDocumentOf(const CBmpFont* font);

// The chart selection of the font's document when the record was made,
// swapped with the current one when the record runs (nothing without a document).
class CChartSelectionKeeper
{
public:
    explicit CChartSelectionKeeper(CBmpFont* font);
    void Swap();

private:
    CFontDocument* mDocument;
    LHandleStream mData;
};

// A whole-font state kept in a temporary stream; undo and redo swap it.
class CFontStateOperation : public TOperation<CBmpFont>
{
public:
    ~CFontStateOperation() override;
    bool Undo() override;
    bool Redo() override;

protected:
    explicit CFontStateOperation(CBmpFont* font);
    // Subclasses call it at the end of their constructor.
    void Record();
    virtual void WriteState(LStream& stream) const = 0;
    virtual void ReadState(LStream& stream) = 0;
    virtual void AfterRestore(CFontDocument& document) = 0;

private:
    std::unique_ptr<CTmpFileStream> Snapshot() const;
    void Swap();

    std::unique_ptr<CTmpFileStream> mStored;
};

// One font metric moved by a delta (CBmpFont::ShiftMetric ids).
class CChangeFontMetricsOperation : public TOperation<CBmpFont>
{
public:
    CChangeFontMetricsOperation(CBmpFont* font, int32_t metric, int32_t delta);
    bool Undo() override;
    bool Redo() override;

private:
    void Shift(int32_t delta);
    int32_t mMetric;
    int32_t mDelta;
};

// Names and code points of all glyphs.
class CFontEncodingOperation : public CFontStateOperation
{
public:
    explicit CFontEncodingOperation(CBmpFont* font);

protected:
    void WriteState(LStream& stream) const override;
    void ReadState(LStream& stream) override;
    void AfterRestore(CFontDocument& document) override;
};

// The whole font.
class CFullFontOperation : public CFontStateOperation
{
public:
    explicit CFullFontOperation(CBmpFont* font);

protected:
    void WriteState(LStream& stream) const override;
    void ReadState(LStream& stream) override;
    void AfterRestore(CFontDocument& document) override;
};

// The glyph data of all glyphs.
class CFontTransformOperation : public CFontStateOperation
{
public:
    explicit CFontTransformOperation(CBmpFont* font);

protected:
    void WriteState(LStream& stream) const override;
    void ReadState(LStream& stream) override;
    void AfterRestore(CFontDocument& document) override;
};

// Dimensions, glyph data and kerning (size and resolution changes).
class CChangePPMOperation : public CFontStateOperation
{
public:
    explicit CChangePPMOperation(CBmpFont* font);

protected:
    void WriteState(LStream& stream) const override;
    void ReadState(LStream& stream) override;
    void AfterRestore(CFontDocument& document) override;
};

// The metrics of all glyphs and the kerning.
class CFullMetricsOperation : public CFontStateOperation
{
public:
    explicit CFullMetricsOperation(CBmpFont* font);

protected:
    void WriteState(LStream& stream) const override;
    void ReadState(LStream& stream) override;
    void AfterRestore(CFontDocument& document) override;
};

// The kerning list.
class CFullKerningOperation : public CFontStateOperation
{
public:
    explicit CFullKerningOperation(CBmpFont* font);

protected:
    void WriteState(LStream& stream) const override;
    void ReadState(LStream& stream) override;
    void AfterRestore(CFontDocument& document) override;
};

// Kerning pairs as (left, right, value) triples; running it sets every pair
// back to its recorded value and records the values it replaced.
class CKerningOperation : public TOperation<CBmpFont>
{
public:
    explicit CKerningOperation(CBmpFont* font);
    ~CKerningOperation() override;
    // right -1: every pair of the left glyph.
    void RecordPair(int32_t left, int32_t right);
    void Finish();
    int32_t GetCount() const { return mCount; }
    bool Undo() override { return Replay(); }
    bool Redo() override { return Replay(); }

private:
    bool Replay();
    void WriteTriple(int32_t left, int32_t right, int32_t value);

    std::unique_ptr<CTmpFileStream> mStored;
    int32_t mCount = 0;
};

// Records listed glyphs, one record per glyph, in chunks of whole records of
// at least 64 KB (but the last) in a temporary stream. Recording: for each
// glyph BeginGlyph, EndGlyph; then Finish.
class CGlyphsTransformOperation : public TOperation<CBmpFont>
{
public:
    static constexpr int32_t kChunkSize = 65536;

    explicit CGlyphsTransformOperation(CBmpFont* font);
    ~CGlyphsTransformOperation() override;
    bool Undo() override;
    bool Redo() override;

    void BeginGlyph(int32_t number, const CGlyph* glyph);
    void EndGlyph();
    void Finish();
    // BeginGlyph and EndGlyph for a glyph of the font.
    void RecordGlyph(int32_t number);
    const GlyphIndexesArray& GetGlyphs() const { return mGlyphs; }

protected:
    virtual void AfterRestore() {}
    virtual void WriteGlyph(const CGlyph& glyph, LStream& stream) const
    {
        (void)glyph, (void)stream;
    }
    virtual void ReadGlyph(CGlyph& glyph, LStream& stream) { (void)glyph, (void)stream; }

private:
    std::unique_ptr<CTmpFileStream> Snapshot() const;
    void Restore(CTmpFileStream& stream);
    void Swap();
    void FlushStaging();

    std::unique_ptr<CTmpFileStream> mStored;
    GlyphIndexesArray mGlyphs;
    std::unique_ptr<LHandleStream> mStaging;
    int32_t mStagingLength = 0;
    int32_t mRecording = -1;
};

// The bitmaps (with outlines and metrics) of listed glyphs.
class CGlyphsImageOperation : public CGlyphsTransformOperation
{
public:
    explicit CGlyphsImageOperation(CBmpFont* font) : CGlyphsTransformOperation(font) {}

protected:
    void WriteGlyph(const CGlyph& glyph, LStream& stream) const override;
    void ReadGlyph(CGlyph& glyph, LStream& stream) override;
};

// Name, code points and bitmap of a glyph, with the glyph it was made for.
class COneGlyphChangeOperation : public CGlyphsTransformOperation
{
public:
    explicit COneGlyphChangeOperation(CBmpFont* font) : CGlyphsTransformOperation(font) {}
    int32_t GetGlyphNumber() const { return mGlyphNumber; }
    void SetGlyphNumber(int32_t number) { mGlyphNumber = number; }

protected:
    void WriteGlyph(const CGlyph& glyph, LStream& stream) const override;
    void ReadGlyph(CGlyph& glyph, LStream& stream) override;

private:
    int32_t mGlyphNumber = -1;
};

// Parts of a set of glyphs in the glyph list's block form (parts: 1 names
// and code points, 2 metrics, 4 bitmaps).
class CBlockGlyphsTransformOperation : public TOperation<CBmpFont>
{
public:
    CBlockGlyphsTransformOperation(CBmpFont* font, const BitSet& glyphs, uint32_t parts);
    CBlockGlyphsTransformOperation(CBmpFont* font, const GlyphIndexesArray& glyphs, uint32_t parts);
    ~CBlockGlyphsTransformOperation() override;
    bool Undo() override;
    bool Redo() override;

protected:
    virtual void AfterRestore() {}

private:
    std::unique_ptr<CTmpFileStream> Snapshot() const;
    void Swap();

    BitSet mSet;
    uint32_t mParts;
    std::unique_ptr<CTmpFileStream> mStored;
};

// Names and code points (and metrics) of a set of glyphs.
class CGlyphsInfoOperation : public CBlockGlyphsTransformOperation
{
public:
    static constexpr uint32_t kParts = 3;
    CGlyphsInfoOperation(CBmpFont* font, const BitSet& glyphs) : CBlockGlyphsTransformOperation(font, glyphs, kParts)
    {
    }
    CGlyphsInfoOperation(CBmpFont* font, const GlyphIndexesArray& glyphs)
        : CBlockGlyphsTransformOperation(font, glyphs, kParts)
    {
    }

protected:
    void AfterRestore() override;
};

// Glyphs appended to the font: made before they are appended, finished after
// (an undo before Finish counts every glyph from the first new one).
class CAddNewGlyphsOperation : public TOperation<CBmpFont>
{
public:
    explicit CAddNewGlyphsOperation(CBmpFont* font);
    ~CAddNewGlyphsOperation() override;
    void Finish();
    bool Undo() override;
    bool Redo() override;
    int32_t GetFirst() const { return mFirst; }
    int32_t GetEnd() const { return mEnd; }

private:
    void Notify();
    int32_t mFirst;
    int32_t mEnd;
    bool mFinished = false;
    std::vector<CGlyph*> mHeld;
};

// Glyphs removed from the font: the constructor writes and deletes them.
class CRemoveGlyphsOperation : public TOperation<CBmpFont>
{
public:
    CRemoveGlyphsOperation(CBmpFont* font, const GlyphIndexesArray& glyphs);
    ~CRemoveGlyphsOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    // Takes the remembered glyphs out of the font into a new stream.
    void RemoveAndWrite();
    void Notify();

    CChartSelectionKeeper mSelection;
    GlyphIndexesArray mNumbers;
    std::unique_ptr<CTmpFileStream> mStored;
};

// Glyphs the chart changed, removed or appended, recorded before the change.
class CChangeOrRemoveGlyphsOperation : public TOperation<CBmpFont>
{
public:
    CChangeOrRemoveGlyphsOperation(CBmpFont* font, const BitSet& changed, const BitSet& removed);
    ~CChangeOrRemoveGlyphsOperation() override;
    bool Undo() override;
    bool Redo() override;

private:
    void SwapChanged();
    void Notify();

    CChartSelectionKeeper mSelection;
    BitSet mChanged;
    BitSet mRemoved;
    int32_t mCount;
    std::unique_ptr<CTmpFileStream> mChangedData;
    std::unique_ptr<CTmpFileStream> mRemovedData;
    std::unique_ptr<CTmpFileStream> mAddedData;
};

// Glyphs the chart inserted at first .. first + count - 1.
class CInsertGlyphsOperation : public TOperation<CBmpFont>
{
public:
    CInsertGlyphsOperation(CBmpFont* font, int32_t first, int32_t count);
    ~CInsertGlyphsOperation() override;
    bool Undo() override;
    // Throws kErrNilPointer unless undone before.
    bool Redo() override;

private:
    void Notify();
    CChartSelectionKeeper mSelection;
    int32_t mFirst;
    int32_t mCount;
    std::unique_ptr<CTmpFileStream> mStored;
};

// A renumbering of the glyphs (the table gives each old number's new number),
// recorded after it was done; running it applies the inverse table.
class CRemapGlyphsOperation : public TOperation<CBmpFont>
{
public:
    CRemapGlyphsOperation(CBmpFont* font, const GlyphIndexesArray& table);
    bool Undo() override { return Remap(); }
    bool Redo() override { return Remap(); }
    const GlyphIndexesArray& GetTable() const { return mTable; }

private:
    bool Remap();
    CChartSelectionKeeper mSelection;
    GlyphIndexesArray mTable;
};

// A glyph import: glyphs replaced in place and glyphs appended.
class CGlyphsImportOperation : public TOperation<CBmpFont>
{
public:
    explicit CGlyphsImportOperation(CBmpFont* font);
    CAddNewGlyphsOperation& GetAddRecord() { return mAdd; }
    CGlyphsImageOperation& GetImageRecord() { return mImage; }
    bool Undo() override;
    bool Redo() override;

private:
    CAddNewGlyphsOperation mAdd;
    CGlyphsImageOperation mImage;
};
