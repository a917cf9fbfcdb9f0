#include "fontdoc/CFamily.h"

#include "core/Errors.h"

CStyle* CFamily::GetStyle(int32_t n) const
{
    if (n < 1 || n > GetCount() || !mStyles[static_cast<size_t>(n) - 1])
        ThrowAssert();
    return mStyles[static_cast<size_t>(n) - 1].get();
}

int32_t CFamily::FindStyle(int32_t flags) const
{
    for (size_t i = 0; i < mStyles.size(); ++i)
        if (mStyles[i]->GetFlags() == static_cast<uint16_t>(flags))
            return static_cast<int32_t>(i) + 1;
    return 0;
}

int32_t CFamily::AddStyle(const CStyleInfo& record)
{
    if (const int32_t found = FindStyle(static_cast<uint16_t>(record.MAC_FONT_STYLE)))
        return found;
    mStyles.push_back(std::make_unique<CStyle>(mOwner, record));
    return GetCount();
}

void CFamily::AddStandardStyles()
{
    for (int32_t flags : {0, 1, 2, 3})
        if (!FindStyle(flags))
            mStyles.push_back(std::make_unique<CStyle>(mOwner, flags));
}

void CFamily::AddFontToStyle(const CStyleInfo& record, CFontHandler* handler, bool embedded, bool replaceStyle,
                             int32_t& style, int32_t& item)
{
    style = FindStyle(static_cast<uint16_t>(record.MAC_FONT_STYLE));
    if (style && replaceStyle)
        GetStyle(style)->GetRecord() = record;
    if (!style)
        style = AddStyle(record);
    item = GetStyle(style)->AddFont(handler, embedded);
}

int32_t CFamily::CountFonts(int32_t style, bool bitmapOnly) const
{
    if (style > GetCount())
        return 0;
    if (style > 0)
        return GetStyle(style)->CountFonts(bitmapOnly, false);
    int32_t n = 0;
    for (const auto& s : mStyles)
        n += s->CountFonts(bitmapOnly, false);
    return n;
}
