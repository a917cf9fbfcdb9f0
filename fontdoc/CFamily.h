#pragma once
// A family of a project: its naming record and its styles in the order they
// were added. Indexes count from 1; a bad index throws kErrAssert.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/SFontNamingInfo.h"
#include "fontdoc/CStyle.h"
#include "fontdoc/SProjectPosition.h"

class CCodePage;

class CFamily
{
public:
    CFamily(CFamilyDocument* owner, const SFontNamingInfo& naming) : mOwner(owner), mNaming(naming) {}
    CFamily(const CFamily&) = delete;
    CFamily& operator=(const CFamily&) = delete;

    int32_t GetCount() const { return static_cast<int32_t>(mStyles.size()); }
    CStyle* GetStyle(int32_t n) const;
    CProjectItem* GetItem(int32_t style, int32_t item) const { return GetStyle(style)->GetItem(item); }
    CFontHandler* GetFontHandler(int32_t style, int32_t item) const { return GetStyle(style)->GetFontHandler(item); }
    CFamilyDocument* GetOwner() const { return mOwner; }

    // The first style whose flags word equals the 16-bit value; 0 when none.
    int32_t FindStyle(int32_t flags) const;
    // The style with the record's flags, or a new one; its index.
    int32_t AddStyle(const CStyleInfo& record);
    // Appends the styles 0 to 3 that the family lacks, in that order.
    void AddStandardStyles();
    // Adds the font to the style of the record's flags (made when missing;
    // with replaceStyle the record replaces the found one's); writes the
    // style and item numbers into the position.
    void AddFontToStyle(const CStyleInfo& record, CFontHandler* handler, bool embedded, bool replaceStyle,
                        SProjectPosition& position);
    // Finds the handler style by style; writes style and item numbers.
    bool FindHandler(const CFontHandler* handler, SProjectPosition& position) const;

    // One style (0 past the count), or all styles for 0.
    int32_t CountFonts(int32_t style, bool bitmapOnly) const;
    int32_t CountFontsDetailed(int32_t& embedded, int32_t& notEmbedded, int32_t& passed) const;
    bool HasItems() const;

    bool RemoveMarked();
    bool IsEmbedded() const;
    void SetEmbedded(bool value);
    void ClearCheckResults();
    void SetCheckResults(bool value);
    bool AllPassed(bool strict) const;
    // Sets expanded on every style with items.
    void Expand();
    // Every bitmap font of every style with items to the code page; stops at
    // the first error (low 16 bits non-zero) and returns it.
    int32_t Reencode(const CCodePage* codePage, uint32_t options, std::string* errors);

    // The font-items stream form of the naming record. The reader throws the
    // read error on a short stream and keeps the naming then.
    void WriteNaming(LStream& stream) const;
    void ReadNaming(LStream& stream);

    SFontNamingInfo& GetNaming() { return mNaming; }
    const SFontNamingInfo& GetNaming() const { return mNaming; }
    int32_t expanded = 0;

private:
    CFamilyDocument* mOwner = nullptr;
    SFontNamingInfo mNaming;
    std::vector<std::unique_ptr<CStyle>> mStyles;
};
