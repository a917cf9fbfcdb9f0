#pragma once
// A family of a project: its naming record and its styles in the order they
// were added. Indexes count from 1; a bad index throws kErrAssert.
#include <cstdint>
#include <memory>
#include <vector>

#include "bmpfont/SFontNamingInfo.h"
#include "fontdoc/CStyle.h"

class CFamily
{
public:
    CFamily(CFamilyDocument* owner, const SFontNamingInfo& naming) : mOwner(owner), mNaming(naming) {}

    int32_t GetCount() const { return static_cast<int32_t>(mStyles.size()); }
    CStyle* GetStyle(int32_t n) const;
    CProjectItem* GetItem(int32_t style, int32_t item) const { return GetStyle(style)->GetItem(item); }
    int32_t FindStyle(int32_t flags) const;
    // The style with the record's flags, or a new one; its index.
    int32_t AddStyle(const CStyleInfo& record);
    void AddStandardStyles();
    // Adds the font to the style of the record's flags; style and item numbers out.
    void AddFontToStyle(const CStyleInfo& record, CFontHandler* handler, bool embedded, bool replaceStyle,
                        int32_t& style, int32_t& item);
    int32_t CountFonts(int32_t style, bool bitmapOnly) const;

    SFontNamingInfo& GetNaming() { return mNaming; }
    const SFontNamingInfo& GetNaming() const { return mNaming; }
    int32_t expanded = 0;

private:
    CFamilyDocument* mOwner = nullptr;
    SFontNamingInfo mNaming;
    std::vector<std::unique_ptr<CStyle>> mStyles;
};
