/*
 * Keeps the font items of one style in the order given by SortKey and answers questions about them
 * as a group. AddFont finds the place of a new item by binary search, so the list must be sorted
 * when it is called; Sort restores the order after keys have changed. Removal takes two steps:
 * items are marked, which hides them from FindHandler at once, and RemoveMarked later destroys
 * them. The style record travels to and from a stream separately from the items.
 */
#include "fontdoc/CStyle.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "fontdoc/CFontHandler.h"
#include "formats/SFontLocation.h"

namespace
{

// Strips leading blanks and tabs only; text made of nothing else becomes empty.
std::string Trimmed(std::string s)
{
    const size_t at = s.find_first_not_of(" \t");
    return at == std::string::npos ? std::string() : s.substr(at);
}

int32_t KindOf(const CFontHandler* h) { return const_cast<CFontHandler*>(h)->GetLocation().kind; }

// A null handler counts as no bitmap, which lets callers use the handler unchecked once this has
// answered true.
bool IsBitmapKind(const CFontHandler* h) { return h && KindOf(h) < kLocationOutlineSfnt; }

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

// Checks the 1-based index before it is used: 1 is mItems[0], while 0 and GetCount() + 1 both
// throw.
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

// Pixel size 12 at depth 1 gives ((12 << 16) | 1) << 1 = 1572866, or 1572867 if embedded; depth 8
// gives 1572880. So size decides first, then depth, and the heavy bit only breaks ties. Both
// 16-bit fields are read as unsigned, so a key needs 33 bits.
int64_t CStyle::SortKey(const CProjectItem& item)
{
    const CFontHandler* h = item.GetHandler();
    if (!h)
        ThrowAssert();
    const bool heavy = item.IsEmbedded() || KindOf(h) >= kLocationOutlineSfnt;
    const int64_t pixel = static_cast<uint16_t>(h->GetPixelSize());
    const int64_t depth = static_cast<uint16_t>(h->GetDepth());
    return (((pixel << 16) | depth) << 1) | (heavy ? 1 : 0);
}

int32_t CStyle::CompareItems(const CProjectItem& a, const CProjectItem& b)
{
    if (a.GetHandler() && a.GetHandler() == b.GetHandler())
        return 0;
    const int64_t d = SortKey(a) - SortKey(b);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Leaves index untouched when nothing is found; the overload below starts it at 0 for that reason.
// Marked items are passed over, so a handler whose item awaits removal can be added anew.
bool CStyle::FindHandler(const CFontHandler* handler, int32_t& index) const
{
    for (size_t i = 0; i < mItems.size(); ++i)
        if (!mItems[i]->IsMarked())
        {
            if (!mItems[i]->GetHandler())
                ThrowAssert();
            if (mItems[i]->GetHandler() == handler)
            {
                index = static_cast<int32_t>(i) + 1;
                return true;
            }
        }
    return false;
}

int32_t CStyle::FindHandler(const CFontHandler* handler) const
{
    int32_t index = 0;
    return FindHandler(handler, index) ? index : 0;
}

int32_t CStyle::AddFont(CFontHandler* handler, bool embedded)
{
    if (!handler)
        ThrowAssert();
    // An existing item keeps its own embedded flag; the argument matters only for a new one.
    if (const int32_t found = FindHandler(handler))
        return found; // the item holds its reference already
    auto item = std::make_unique<CProjectItem>(mOwner, handler, embedded);
    // upper_bound puts the new item behind those with an equal key, so equals stay in the order
    // they were added.
    auto at = std::upper_bound(mItems.begin(), mItems.end(), item, [](const auto& x, const auto& e) {
        return CompareItems(*x, *e) < 0;
    });
    at = mItems.insert(at, std::move(item));
    const int32_t index = static_cast<int32_t>(at - mItems.begin()) + 1;
    // One reference per item: it is given back when the item goes.
    if (mOwner)
        handler->AddProjectRef(mOwner);
    return index;
}

int32_t CStyle::CountFonts(bool bitmapOnly, bool passedOnly) const
{
    int32_t n = 0;
    // With both flags set bitmapOnly wins and the check results are not looked at.
    for (const auto& item : mItems)
    {
        if (bitmapOnly)
            n += IsBitmapKind(item->GetHandler());
        else if (passedOnly)
            n += item->HasCheckResult() && item->GetCheckResult();
        else
            ++n;
    }
    return n;
}

int32_t CStyle::CountFontsDetailed(int32_t& embedded, int32_t& notEmbedded, int32_t& passed) const
{
    for (const auto& item : mItems)
    {
        if (item->IsEmbedded())
            ++embedded;
        else
            ++notEmbedded;
        if (item->HasCheckResult() && item->GetCheckResult())
            ++passed;
    }
    return GetCount();
}

void CStyle::MarkAll()
{
    for (auto& item : mItems)
        item->SetMarked(true);
}

bool CStyle::RemoveMarked()
{
    bool any = false;
    // Going backwards, an erase shifts only items already visited, so no item is skipped.
    for (size_t i = mItems.size(); i-- > 0;)
        if (mItems[i]->IsMarked())
        {
            // Out of the array first: the item's destruction may reach a
            // handler that looks the project up again.
            std::unique_ptr<CProjectItem> gone = std::move(mItems[i]);
            mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(i));
            gone.reset();
            any = true;
        }
    return any;
}

// One embedded item is enough, and an empty style answers false.
bool CStyle::IsEmbedded() const
{
    return std::any_of(mItems.begin(), mItems.end(), [](const auto& i) { return i->IsEmbedded(); });
}

void CStyle::SetEmbedded(bool value)
{
    for (auto& item : mItems)
        item->SetEmbedded(value);
}

void CStyle::ClearCheckResults()
{
    for (auto& item : mItems)
        item->ClearCheckResult();
}

void CStyle::SetCheckResults(bool value)
{
    for (auto& item : mItems)
        item->SetCheckResult(value);
}

// An empty style passes, as there is no item to fail.
bool CStyle::AllPassed(bool strict) const
{
    for (const auto& item : mItems)
        if (!item->PassedCheck(strict))
            return false;
    return true;
}

// Looks for a bitmap font deeper than 1 bit that also passes the lenient check; outline fonts are
// left out whatever their depth.
bool CStyle::HasMultiBitFonts() const
{
    for (const auto& item : mItems)
    {
        const CFontHandler* h = item->GetHandler();
        if (IsBitmapKind(h) && h->GetDepth() > 1 && item->PassedCheck(false))
            return true;
    }
    return false;
}

void CStyle::CollectNamedGlyphs(CSortedGlyphDataArray& set) const
{
    for (const auto& item : mItems)
    {
        const CFontHandler* h = item->GetHandler();
        if (!IsBitmapKind(h))
            continue;
        const CBmpFont* font = h->GetLoadedFont();
        if (!font)
            ThrowAssert();
        font->GetGlyphs().CollectNamedGlyphs(set);
    }
}

// Stable, so items with equal keys keep their relative order, as they do in AddFont.
void CStyle::Sort()
{
    std::stable_sort(mItems.begin(), mItems.end(),
                     [](const auto& a, const auto& b) { return CompareItems(*a, *b) < 0; });
}

void CStyle::WriteStyleRecord(LStream& stream) const { mRecord.Write(stream); }

void CStyle::ReadStyleRecord(LStream& stream)
{
    // Read into a local first, so that a throw from Read leaves mRecord as it was.
    CStyleInfo record;
    record.Read(stream);
    mRecord = record;
}
