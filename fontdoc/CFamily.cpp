/*
 * Owns the styles of one font family and passes most questions and changes on to them. Style
 * numbers start at 1, which leaves 0 free to mean "not found" in a lookup and "all styles" in a
 * count. The adding methods look up the flags word first, so they do not make a second style with
 * flags that are already there.
 */
#include "fontdoc/CFamily.h"

#include <algorithm>

#include "core/Errors.h"
#include "fontdoc/CFontHandler.h"

CStyle* CFamily::GetStyle(int32_t n) const
{
    if (n < 1 || n > GetCount() || !mStyles[static_cast<size_t>(n) - 1])
        ThrowAssert();
    return mStyles[static_cast<size_t>(n) - 1].get();
}

int32_t CFamily::FindStyle(int32_t flags) const
{
    // Only the low 16 bits of the argument count: 0x10001 finds the style with flags 1.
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
    // New styles go to the end, not into numeric order: a family holding 0 and 2 ends up as 0, 2,
    // 1, 3.
    for (int32_t flags : {0, 1, 2, 3})
        if (!FindStyle(flags))
            mStyles.push_back(std::make_unique<CStyle>(mOwner, flags));
}

void CFamily::AddFontToStyle(const CStyleInfo& record, CFontHandler* handler, bool embedded, bool replaceStyle,
                             SProjectPosition& position)
{
    int32_t style = FindStyle(static_cast<uint16_t>(record.MAC_FONT_STYLE));
    if (style && replaceStyle)
        GetStyle(style)->GetRecord() = record;
    if (!style)
        style = AddStyle(record);
    position.style = style;
    position.item = GetStyle(style)->AddFont(handler, embedded);
}

bool CFamily::FindHandler(const CFontHandler* handler, SProjectPosition& position) const
{
    for (int32_t s = 1; s <= GetCount(); ++s)
    {
        int32_t i = 0;
        if (GetStyle(s)->FindHandler(handler, i))
        {
            position.style = s;
            position.item = i;
            return true;
        }
    }
    return false;
}

int32_t CFamily::CountFonts(int32_t style, bool bitmapOnly) const
{
    // A number past the end counts as nothing here, because GetStyle would throw for it. Zero and
    // negative numbers fall through to the sum over all styles.
    if (style > GetCount())
        return 0;
    if (style > 0)
        return GetStyle(style)->CountFonts(bitmapOnly, false);
    int32_t n = 0;
    for (const auto& s : mStyles)
        n += s->CountFonts(bitmapOnly, false);
    return n;
}

int32_t CFamily::CountFontsDetailed(int32_t& embedded, int32_t& notEmbedded, int32_t& passed) const
{
    int32_t n = 0;
    for (const auto& s : mStyles)
        n += s->CountFontsDetailed(embedded, notEmbedded, passed);
    return n;
}

bool CFamily::HasItems() const
{
    return std::any_of(mStyles.begin(), mStyles.end(), [](const auto& s) { return s->GetCount() > 0; });
}

bool CFamily::RemoveMarked()
{
    bool any = false;
    // The call stands before the "||" on purpose: the other way round, the first style that
    // removed something would stop the rest from being visited.
    for (int32_t s = GetCount(); s >= 1; --s)
        any = GetStyle(s)->RemoveMarked() || any;
    return any;
}

bool CFamily::IsEmbedded() const
{
    // One embedded style is enough for the family to count as embedded.
    return std::any_of(mStyles.begin(), mStyles.end(), [](const auto& s) { return s->IsEmbedded(); });
}

void CFamily::SetEmbedded(bool value)
{
    for (auto& s : mStyles)
        s->SetEmbedded(value);
}

void CFamily::ClearCheckResults()
{
    for (auto& s : mStyles)
        s->ClearCheckResults();
}

void CFamily::SetCheckResults(bool value)
{
    for (auto& s : mStyles)
        s->SetCheckResults(value);
}

bool CFamily::AllPassed(bool strict) const
{
    // A family without styles passes, since all_of is true for an empty range.
    return std::all_of(mStyles.begin(), mStyles.end(), [strict](const auto& s) { return s->AllPassed(strict); });
}

void CFamily::Expand()
{
    for (auto& s : mStyles)
        if (s->GetCount() > 0)
            s->expanded = 1;
}

void CFamily::WriteNaming(LStream& stream) const { mNaming.Write(stream); }

void CFamily::ReadNaming(LStream& stream)
{
    // Reading into a local record means that an exception leaves mNaming untouched.
    SFontNamingInfo naming;
    naming.Read(stream);
    mNaming = naming;
}
