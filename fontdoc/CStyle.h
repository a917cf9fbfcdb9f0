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

class CStyle
{
public:
    CStyle(CFamilyDocument* owner, const CStyleInfo& record);
    CStyle(CFamilyDocument* owner, int32_t flags);

    int32_t GetCount() const { return static_cast<int32_t>(mItems.size()); }
    CProjectItem* GetItem(int32_t n) const;
    CFontHandler* GetFontHandler(int32_t n) const;
    // The index of the unmarked item of the handler, or of a new item in sorted order.
    int32_t AddFont(CFontHandler* handler, bool embedded);
    int32_t FindHandler(const CFontHandler* handler) const;
    int32_t CountFonts(bool bitmapOnly, bool passedOnly) const;
    bool RemoveMarked();
    void Sort();

    // The sort key of an item: ((pixel size << 16 | depth) << 1) | heavy.
    static int64_t SortKey(const CProjectItem& item);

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
