#pragma once
// A style of a project family: its style record and its font items, kept
// sorted by pixel size, then depth, then plain bitmap fonts before embedded
// or outline ones. Indexes count from 1; a bad index throws kErrAssert.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CStyleInfo.h"
#include "fontdoc/CProjectItem.h"

class CDocumentStorage;
class CSortedGlyphDataArray;
class LStream;
struct SFontNamingInfo;

class CStyle
{
public:
    CStyle(CFamilyDocument* owner, const CStyleInfo& record);
    CStyle(CFamilyDocument* owner, int32_t flags);
    CStyle(const CStyle&) = delete;
    CStyle& operator=(const CStyle&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(mItems.size()); }
    CProjectItem* GetItem(int32_t n) const;
    CFontHandler* GetFontHandler(int32_t n) const;
    CFamilyDocument* GetOwner() const { return mOwner; }

    // The index of the unmarked item of the handler, or of a new item in
    // sorted order. With an owner a new item gives the handler a project
    // reference.
    int32_t AddFont(CFontHandler* handler, bool embedded);
    // The first unmarked item of the handler; 0 when none.
    int32_t FindHandler(const CFontHandler* handler) const;
    bool FindHandler(const CFontHandler* handler, int32_t& index) const;

    // Bitmap only: items of a bitmap kind; else passed only: items with a
    // valid passing check; else all items.
    int32_t CountFonts(bool bitmapOnly, bool passedOnly) const;
    // Adds to the three counters; returns the number of items.
    int32_t CountFontsDetailed(int32_t& embedded, int32_t& notEmbedded, int32_t& passed) const;

    void MarkAll();
    // Deletes the marked items, last to first; true when any went.
    bool RemoveMarked();
    bool IsEmbedded() const;
    void SetEmbedded(bool value);
    void ClearCheckResults();
    void SetCheckResults(bool value);
    bool AllPassed(bool strict) const;
    bool HasMultiBitFonts() const;
    // Adds every named glyph of every loaded bitmap font; a bitmap font that
    // is not loaded throws kErrAssert.
    void CollectNamedGlyphs(CSortedGlyphDataArray& set) const;
    void Sort();
    // Duplicated fonts (the later one fails) and each font's check against
    // the converter's format, with the family's naming; the problems are
    // appended as lines. False when any font failed.
    bool Verify(CDocumentStorage* converter, const SFontNamingInfo& naming, std::string& errors);

    // The font-items stream form of the style record. The reader throws the
    // read error on a short stream and keeps the record then.
    void WriteStyleRecord(LStream& stream) const;
    void ReadStyleRecord(LStream& stream);

    // The sort key of an item: ((pixel size << 16 | depth) << 1) | heavy,
    // heavy for embedded items and outline kinds. Wide enough never to wrap.
    static int64_t SortKey(const CProjectItem& item);
    static int32_t CompareItems(const CProjectItem& a, const CProjectItem& b);

    CStyleInfo& GetRecord() { return mRecord; }
    const CStyleInfo& GetRecord() const { return mRecord; }
    int32_t GetFlags() const { return static_cast<uint16_t>(mRecord.MAC_FONT_STYLE); }
    const std::string& GetName() const { return mName; }
    int32_t expanded = 0;

private:
    CFamilyDocument* mOwner = nullptr;
    CStyleInfo mRecord;
    std::string mName;
    std::vector<std::unique_ptr<CProjectItem>> mItems;
};
