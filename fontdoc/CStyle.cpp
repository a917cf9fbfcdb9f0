#include "fontdoc/CStyle.h"

#include <algorithm>

#include "core/Errors.h"
#include "fontdoc/CFontHandler.h"
#include "formats/SFontLocation.h"

namespace
{

std::string Trimmed(std::string s)
{
    const size_t at = s.find_first_not_of(" \t");
    return at == std::string::npos ? std::string() : s.substr(at);
}

} // namespace

CStyle::CStyle(CFamilyDocument* owner, const CStyleInfo& record) : mOwner(owner), mRecord(record)
{
    mName = Trimmed(CFontHandler::StyleNames(static_cast<uint16_t>(record.MAC_FONT_STYLE), true, false));
}

CStyle::CStyle(CFamilyDocument* owner, int32_t flags) : mOwner(owner)
{
    mRecord.MAC_FONT_STYLE = static_cast<int16_t>(flags);
    mName = Trimmed(CFontHandler::StyleNames(static_cast<uint16_t>(flags), true, false));
}

CProjectItem* CStyle::GetItem(int32_t n) const
{
    if (n < 1 || n > GetCount() || !mItems[static_cast<size_t>(n) - 1])
        ThrowAssert();
    return mItems[static_cast<size_t>(n) - 1].get();
}

CFontHandler* CStyle::GetFontHandler(int32_t n) const
{
    CFontHandler* h = GetItem(n)->GetHandler();
    if (!h)
        ThrowAssert();
    return h;
}

int64_t CStyle::SortKey(const CProjectItem& item)
{
    const CFontHandler* h = item.GetHandler();
    if (!h)
        ThrowAssert();
    const bool heavy = item.IsEmbedded() || const_cast<CFontHandler*>(h)->GetLocation().kind >= kLocationOutlineSfnt;
    const int64_t pixel = static_cast<uint16_t>(h->GetPixelSize());
    const int64_t depth = static_cast<uint16_t>(h->GetDepth());
    return (((pixel << 16) | depth) << 1) | (heavy ? 1 : 0);
}

int32_t CStyle::FindHandler(const CFontHandler* handler) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (!mItems[i]->IsMarked())
        {
            if (!mItems[i]->GetHandler())
                ThrowAssert();
            if (mItems[i]->GetHandler() == handler)
                return static_cast<int32_t>(i) + 1;
        }
    return 0;
}

int32_t CStyle::AddFont(CFontHandler* handler, bool embedded)
{
    if (!handler)
        ThrowAssert();
    if (const int32_t found = FindHandler(handler))
        return found;
    auto item = std::make_unique<CProjectItem>(mOwner, handler, embedded);
    const int64_t key = SortKey(*item);
    auto at = std::upper_bound(mItems.begin(), mItems.end(), key,
                               [](int64_t k, const std::unique_ptr<CProjectItem>& e) { return k < SortKey(*e); });
    at = mItems.insert(at, std::move(item));
    return static_cast<int32_t>(at - mItems.begin()) + 1;
}

int32_t CStyle::CountFonts(bool bitmapOnly, bool passedOnly) const
{
    int32_t n = 0;
    for (const auto& item : mItems)
    {
        if (bitmapOnly)
            n += item->GetHandler() && item->GetHandler()->GetLocation().kind < kLocationOutlineSfnt;
        else if (passedOnly)
            n += item->HasCheckResult() && item->PassedCheck(true);
        else
            ++n;
    }
    return n;
}

bool CStyle::RemoveMarked()
{
    const size_t before = mItems.size();
    std::erase_if(mItems, [](const std::unique_ptr<CProjectItem>& i) { return i->IsMarked(); });
    return mItems.size() != before;
}

void CStyle::Sort()
{
    std::stable_sort(mItems.begin(), mItems.end(),
                     [](const auto& a, const auto& b) { return SortKey(*a) < SortKey(*b); });
}
