/*
 * Keeps a project as a tree of families, styles and items, addressed by one-based positions in
 * which a zero widens the position to the whole level. Queries and flag changes run forwards
 * through ForEachItem, while Walk runs backwards so that a visitor may remove what it is shown.
 * Removing fonts takes two steps: items are marked first, then RemoveMarked takes them out. Font
 * handlers belong to the global table and may vanish when a document closes, so code that could
 * lose one asks the table before touching it again. ToFileData and FromFileData translate between
 * the tree and the plain records a converter reads and writes.
 */
#include "fontdoc/CProjectStorage.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "bmpfont/CBmpFont.h"
#include "core/BitSet.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "formats/CProjectConverter.h"

namespace
{

// Ids below 0x4000 give script 0; from there on each block of 512 ids is one script. For 0x4200
// the difference is 512, which shifted right by 9 gives 1, plus 1 gives script 2. The cast to 16
// bits comes first so that an id stored as a negative number lands in the upper range.
int32_t ScriptOfFondId(int32_t id)
{
    const int32_t v = static_cast<uint16_t>(id);
    return v < 0x4000 ? 0 : ((v - 0x4000) >> 9) + 1;
}

int32_t KindOf(const CFontHandler* h) { return const_cast<CFontHandler*>(h)->GetLocation().kind; }

// Relies on the order of the location kinds: the bitmap ones must stay below kLocationOutlineSfnt.
// A null handler counts as not bitmap.
bool IsBitmapKind(const CFontHandler* h) { return h && KindOf(h) < kLocationOutlineSfnt; }

} // namespace

CProjectStorage::CProjectStorage(const std::filesystem::path& path, uint32_t typeCode, CFamilyDocument* owner)
    : mOwner(owner)
{
    SetFile(path, typeCode);
    if (owner)
        if (CFontHandlersTable* table = CFontHandlersTable::Global())
            table->AddProjectDocument(owner);
}

CProjectStorage::~CProjectStorage() { Clear(); }

// File.

void CProjectStorage::SetFile(const std::filesystem::path& path, uint32_t typeCode)
{
    mPath = path;
    mTypeCode = typeCode;
    // The three flags follow from the type's reading converter and are all false when there is
    // none, so they are worked out again whenever the file or type is set.
    const CFamilyFileConverter* converter = GetFamilyConverter(kCanRead);
    mKeepsReferences = converter && converter->GetStorageOption();
    mFontsInOwnFiles = converter && converter->KeepsFontsInSeparateFiles();
    mSharesItems = converter && converter->CanShareFonts();
}

CFamilyFileConverter* CProjectStorage::GetFamilyConverter(uint32_t capability) const
{
    CStorageManager* manager = CFontHandler::GetFontManager();
    if (!manager)
        return nullptr;
    // The cast also gives null for a storage that is not a family converter, so callers have to
    // test the result.
    return dynamic_cast<CFamilyFileConverter*>(manager->FindStorage(mTypeCode, capability));
}

// Works from a collected list, because letting go of one handler can delete others or change the
// tree. With an owner, each handler is told to drop the project; without one, a handler that no
// project or document holds is deleted here.
void CProjectStorage::Clear()
{
    std::vector<SHandlerRec> handlers;
    CollectHandlers(handlers, false);
    std::set<CFontHandler*> done;
    for (const SHandlerRec& r : handlers)
    {
        CFontHandler* h = r.handler;
        // The list can name a handler twice, once embedded and once not; the set keeps the second
        // record from releasing it again.
        if (!done.insert(h).second)
            continue;
        // A handler deleted on the way (by an earlier one's document, or with
        // its table) is not touched again.
        CFontHandlersTable* table = CFontHandlersTable::Global();
        if (!table || !table->Contains(h))
            continue;
        if (mOwner)
            h->RemoveProject(mOwner);
        else if (!h->IsInProject() && !h->HasDocument())
            delete h; // one that a project or a document holds is theirs
    }
    // Families leave the array before they are deleted: items that give back
    // their references may make handlers look the project up again.
    std::vector<std::unique_ptr<CFamily>> families;
    families.swap(mFamilies);
    families.clear();
}

// Access.

CFamily* CProjectStorage::GetFamily(int32_t n) const
{
    // Family n sits in slot n - 1. An empty slot is refused just like a number out of range, so
    // the result is never null.
    if (n < 1 || n > GetCount() || !mFamilies[static_cast<size_t>(n) - 1])
        ThrowAssert();
    return mFamilies[static_cast<size_t>(n) - 1].get();
}

CFontHandler* CProjectStorage::GetFontHandler(const SProjectPosition& p) const
{
    return GetFamily(p.family)->GetStyle(p.style)->GetFontHandler(p.item);
}

SSourceFont CProjectStorage::GetSourceFont(const SProjectPosition& p) const
{
    CFamily* family = GetFamily(p.family);
    CStyle* style = family->GetStyle(p.style);
    // The result points into the family and the style, so it must not outlive either of them.
    return SSourceFont{style->GetFontHandler(p.item), &family->GetNaming(), &style->GetRecord()};
}

// {0,0,0} covers the project, {2,0,0} family 2, {2,3,0} one style and {2,3,4} one item. A field
// counts only when those before it are set, so {0,3,1} covers everything too. The upper bounds are
// read once per level, so f must not remove families, styles or items.
template <typename F>
void CProjectStorage::ForEachItem(const SProjectPosition& p, F&& f) const
{
    const int32_t f0 = p.family ? p.family : 1;
    const int32_t f1 = p.family ? p.family : GetCount();
    for (int32_t fi = f0; fi <= f1; ++fi)
    {
        CFamily* family = GetFamily(fi);
        const int32_t s0 = p.family && p.style ? p.style : 1;
        const int32_t s1 = p.family && p.style ? p.style : family->GetCount();
        for (int32_t si = s0; si <= s1; ++si)
        {
            CStyle* style = family->GetStyle(si);
            const bool one = p.family && p.style && p.item;
            const int32_t i0 = one ? p.item : 1;
            const int32_t i1 = one ? p.item : style->GetCount();
            for (int32_t ii = i0; ii <= i1; ++ii)
                f(SProjectPosition{fi, si, ii}, *style->GetItem(ii));
        }
    }
}

// Counting.

int32_t CProjectStorage::CountFonts(bool bitmapOnly) const
{
    int32_t n = 0;
    for (const auto& f : mFamilies)
        n += f->CountFonts(0, bitmapOnly);
    return n;
}

int32_t CProjectStorage::CountFontsAt(const SProjectPosition& p) const
{
    // A family number past the end gives 0 here instead of the assertion in GetFamily, and zero or
    // less counts the whole project. The item number is not looked at.
    if (p.family > GetCount())
        return 0;
    if (p.family <= 0)
        return CountFonts(false);
    return GetFamily(p.family)->CountFonts(p.style, false);
}

int32_t CProjectStorage::CountFontsDetailed(int32_t& embedded, int32_t& notEmbedded, int32_t& passed) const
{
    // The families share these three counters, so they are zeroed once, before the loop.
    embedded = notEmbedded = passed = 0;
    int32_t n = 0;
    for (const auto& f : mFamilies)
        n += f->CountFontsDetailed(embedded, notEmbedded, passed);
    return n;
}

// Finding.

int32_t CProjectStorage::FindFamily(const std::string& name) const
{
    // The comparison is exact, byte for byte, and the first match wins. Since numbers start at 1,
    // 0 is free to mean not found, and AddFamily relies on that to avoid a second family of the
    // same name.
    for (size_t i = 0; i < mFamilies.size(); ++i)
        if (mFamilies[i]->GetNaming().FAMILY_NAME == name)
            return static_cast<int32_t>(i) + 1;
    return 0;
}

bool CProjectStorage::FindHandler(const CFontHandler* handler, SProjectPosition& position) const
{
    for (int32_t f = 1; f <= GetCount(); ++f)
    {
        // The search fills a local position, so the caller's one is unchanged when the handler is
        // not found.
        SProjectPosition p{f, 0, 0};
        if (GetFamily(f)->FindHandler(handler, p))
        {
            position = p;
            return true;
        }
    }
    return false;
}

bool CProjectStorage::ContainsFile(const std::filesystem::path& path) const
{
    bool found = false;
    ForEachItem({}, [&](const SProjectPosition&, const CProjectItem& item) {
        // ForEachItem cannot stop early; testing found first at least spares the remaining path
        // comparisons.
        if (!found && item.GetHandler() && item.GetHandler()->IsLocatedAt(path))
            found = true;
    });
    return found;
}

void CProjectStorage::CollectHandlers(std::vector<SHandlerRec>& out, bool bitmapOnly) const
{
    // The key is the handler together with the embedded flag, so a handler used both ways gives
    // two records. Seeding the set from out lets a caller gather several storages into one list
    // without repeats.
    std::set<std::pair<CFontHandler*, bool>> seen;
    for (const SHandlerRec& r : out)
        seen.insert({r.handler, r.embedded});
    ForEachItem({}, [&](const SProjectPosition&, const CProjectItem& item) {
        CFontHandler* h = item.GetHandler();
        if (!h)
            ThrowAssert();
        if (bitmapOnly && !IsBitmapKind(h))
            return;
        if (seen.insert({h, item.IsEmbedded()}).second)
            out.push_back(SHandlerRec{h, item.IsEmbedded()});
    });
}

void CProjectStorage::CollectSourcesOf(const CFontHandler* handler, std::vector<SSourceFont>& out) const
{
    // There is one entry for each use: a handler placed in two styles is listed twice, each time
    // with that style's record.
    ForEachItem({}, [&](const SProjectPosition& p, const CProjectItem& item) {
        if (item.GetHandler() == handler)
            out.push_back(GetSourceFont(p));
    });
}

void CProjectStorage::IsHandlerShared(const CFontHandler* handler, const SProjectPosition& position,
                                      int32_t& shared, int32_t& atPosition) const
{
    int32_t count = 0;
    bool firstAt = false;
    ForEachItem({}, [&](const SProjectPosition& p, const CProjectItem& item) {
        if (item.GetHandler() != handler)
            return;
        // Only the first use is compared with the position, so atPosition tells whether the caller
        // stands at the first of several uses. With uses at {1,1,1} and {2,1,1}, asking for the
        // first gives 1 and 1, asking for the second gives 1 and 0. A single use gives 0 and 0.
        if (count++ == 0)
            firstAt = p == position;
    });
    shared = count > 1 ? 1 : 0;
    atPosition = count > 1 && firstAt ? 1 : 0;
}

bool CProjectStorage::IsSingleFamilyStyle() const
{
    if (GetCount() != 1)
        return false;
    const CFamily* family = GetFamily(1);
    int32_t withItems = 0;
    // Empty styles do not count: a family whose styles hold 0, 3 and 0 items passes.
    for (int32_t s = 1; s <= family->GetCount(); ++s)
        withItems += family->GetStyle(s)->GetCount() > 0;
    return withItems == 1;
}

bool CProjectStorage::HasMultiBitFonts() const
{
    for (const auto& f : mFamilies)
        for (int32_t s = 1; s <= f->GetCount(); ++s)
            if (f->GetStyle(s)->HasMultiBitFonts())
                return true;
    return false;
}

// Building.

int32_t CProjectStorage::AddFamily(const SFontNamingInfo& naming)
{
    // An existing family is returned as it is; its naming is not updated from the argument.
    if (const int32_t found = FindFamily(naming.FAMILY_NAME))
        return found;
    auto family = std::make_unique<CFamily>(mOwner, naming);
    // The binary search presumes that the array is already in CompareFamilies order. A family that
    // compares equal to others goes behind them.
    auto at = std::upper_bound(mFamilies.begin(), mFamilies.end(), family, [](const auto& x, const auto& e) {
        return CompareFamilies(*x, *e) < 0;
    });
    // The iterator is taken from insert, since the old one may be invalid once the array has
    // grown. Its distance from the start plus 1 is the family's number.
    at = mFamilies.insert(at, std::move(family));
    return static_cast<int32_t>(at - mFamilies.begin()) + 1;
}

void CProjectStorage::AddStandardStyles()
{
    for (auto& f : mFamilies)
        f->AddStandardStyles();
}

SProjectPosition CProjectStorage::AddFont(const SFontNamingInfo& naming, const CStyleInfo& record,
                                          CFontHandler* handler, bool embedded, bool replaceNaming)
{
    SProjectPosition p;
    p.family = FindFamily(naming.FAMILY_NAME);
    // Noted before AddFamily fills in the number. A new family already has the given naming, so
    // AssignShared is for existing ones; the style step is told to replace for a new family even
    // when replaceNaming is false.
    const bool made = p.family == 0;
    if (made)
        p.family = AddFamily(naming);
    else if (replaceNaming)
        GetFamily(p.family)->GetNaming().AssignShared(naming);
    GetFamily(p.family)->AddFontToStyle(record, handler, embedded, replaceNaming || made, p);
    return p;
}

void CProjectStorage::AddItemByReference(SProjectPosition& position, CFontHandler* handler, bool embedded)
{
    // Only the item number is written; family and style must name the target style beforehand.
    position.item = GetStyle(position.family, position.style)->AddFont(handler, embedded);
}

// Removing.

void CProjectStorage::MarkAt(const SProjectPosition& p)
{
    // Marking leaves the tree as it is, so positions stay valid until RemoveMarked runs.
    ForEachItem(p, [](const SProjectPosition&, CProjectItem& item) { item.SetMarked(true); });
}

bool CProjectStorage::RemoveMarked()
{
    bool any = false;
    // The call stands before the || on purpose: with any in front, the first family that removed
    // something would keep the remaining ones from being swept.
    for (int32_t f = GetCount(); f >= 1; --f)
        any = GetFamily(f)->RemoveMarked() || any;
    return any;
}

void CProjectStorage::RemoveHandler(const CFontHandler* handler)
{
    SProjectPosition p;
    // The loop ends only if CFamily::FindHandler passes over marked items; if it still reported
    // them, the same position would come back forever.
    while (FindHandler(handler, p))
        MarkAt(p);
}

bool CProjectStorage::RemoveFontHandler(const CFontHandler* handler)
{
    RemoveHandler(handler);
    return RemoveMarked();
}

void CProjectStorage::RemoveFamily(int32_t n)
{
    // Called just for its range check, before the slot is used directly.
    GetFamily(n);
    // Moving the family out first means that it is destroyed on return, after the array has closed
    // up. Items giving back their references then find no half-removed entry.
    std::unique_ptr<CFamily> gone = std::move(mFamilies[static_cast<size_t>(n) - 1]);
    mFamilies.erase(mFamilies.begin() + (n - 1));
}

// Flags.

bool CProjectStorage::IsEmbedded(const SProjectPosition& p) const
{
    bool any = false;
    // One embedded item is enough for a style, a family or the whole project; a range without
    // items gives false.
    ForEachItem(p, [&](const SProjectPosition&, const CProjectItem& item) { any = any || item.IsEmbedded(); });
    return any;
}

void CProjectStorage::SetEmbedded(const SProjectPosition& p, bool value)
{
    ForEachItem(p, [value](const SProjectPosition&, CProjectItem& item) { item.SetEmbedded(value); });
}

void CProjectStorage::Expand(const SProjectPosition& p)
{
    if (p.family > 0 && p.style > 0)
    {
        CStyle* style = GetStyle(p.family, p.style);
        // An empty style is not opened here; for a family or the whole project CFamily::Expand
        // decides.
        if (style->GetCount() > 0)
            style->expanded = 1;
    }
    else if (p.family > 0)
        GetFamily(p.family)->Expand();
    else
        for (auto& f : mFamilies)
            f->Expand();
}

void CProjectStorage::SetStyleExpanded(int32_t family, int32_t style, int32_t value)
{
    GetStyle(family, style)->expanded = value;
}

void CProjectStorage::ClearCheckResults()
{
    for (auto& f : mFamilies)
        f->ClearCheckResults();
}

void CProjectStorage::SetCheckResults(bool value)
{
    for (auto& f : mFamilies)
        f->SetCheckResults(value);
}

bool CProjectStorage::AllPassed(bool strict) const
{
    // A project without families passes, even when strict, because all_of is true for an empty
    // range.
    return std::all_of(mFamilies.begin(), mFamilies.end(), [strict](const auto& f) { return f->AllPassed(strict); });
}

// Naming.

void CProjectStorage::GetNamingAndStyle(const SProjectPosition& p, SFontNamingInfo& naming, CStyleInfo& record) const
{
    CFamily* family = GetFamily(p.family);
    naming = family->GetNaming();
    // For a position without a style the caller's record is left untouched.
    if (p.style != 0)
        record = family->GetStyle(p.style)->GetRecord();
}

void CProjectStorage::SetNamingAndStyle(const SProjectPosition& p, const SFontNamingInfo& naming,
                                        const CStyleInfo& record)
{
    CFamily* family = GetFamily(p.family);
    // The style is looked up before anything is written, so a lookup that throws leaves the
    // family's naming unchanged.
    CStyle* style = p.style != 0 ? family->GetStyle(p.style) : nullptr;
    family->GetNaming() = naming;
    if (style)
    {
        // The style's flags survive the assignment; the MAC_FONT_STYLE of the incoming record is
        // ignored.
        const int32_t flags = style->GetRecord().MAC_FONT_STYLE;
        style->GetRecord() = record;
        style->GetRecord().MAC_FONT_STYLE = flags;
    }
    if (mOwner)
        mOwner->MarkChanged(true);
}

void CProjectStorage::ApplyNaming(const SProjectPosition& p)
{
    ForEachItem(p, [this](const SProjectPosition& at, CProjectItem& item) {
        CFontHandler* h = item.GetHandler();
        if (!h)
            ThrowAssert();
        // The position passed in is complete even where p has zeros, so each handler gets the
        // naming of its own family and style.
        CFamily* family = GetFamily(at.family);
        h->StoreNamingInProject(mOwner, at, &family->GetNaming(), &family->GetStyle(at.style)->GetRecord());
    });
}

void CProjectStorage::AssignUniqueFondIds()
{
    // One set with a bit for each 16-bit id serves the whole loop, so what one call records in it
    // is seen by the next. The cast below turns a negative id into its unsigned form, for example
    // -32768 into 32768.
    BitSet used(65536);
    for (auto& f : mFamilies)
    {
        SFontNamingInfo& naming = f->GetNaming();
        naming.SetUniqueFondId(static_cast<uint16_t>(naming.macFamilyId), &used);
    }
}

int32_t CProjectStorage::FreeFontId() const
{
    std::vector<bool> used(65536, false);
    ForEachItem({}, [&](const SProjectPosition&, const CProjectItem& item) {
        const CFontHandler* h = item.GetHandler();
        if (!h)
            ThrowAssert();
        const int32_t id = const_cast<CFontHandler*>(h)->GetLocation().fontId;
        // Ids outside the 16-bit range cannot clash with a result and are skipped, which also
        // keeps the index within the vector.
        if (id >= 0 && id <= 65535)
            used[static_cast<size_t>(id)] = true;
    });
    // Gives the lowest free id from 128 up: with 128, 129 and 131 taken the result is 130. Ids
    // below 128 are not handed out, and a project that uses all the others ends in the assertion.
    for (int32_t id = 128; id <= 65535; ++id)
        if (!used[static_cast<size_t>(id)])
            return id;
    ThrowAssert();
}

// Walking.

void CProjectStorage::Walk(const SProjectPosition& p, CProjectVisitor& visitor)
{
    // Families, styles and items are visited from last to first, so removing the one just shown
    // does not shift the numbers still to come: without item 5 of 5, items 1 to 4 stay where they
    // were. An empty project can be reported once, with an all-zero position and a null handler.
    if (p.family == 0)
    {
        if (GetCount() == 0)
        {
            if (visitor.WantsEmptyContainers())
                visitor.Visit(SProjectPosition{}, nullptr);
            return;
        }
        for (int32_t f = GetCount(); f >= 1; --f)
            if (f <= GetCount()) // a visit may remove a family
                WalkFamily(f, visitor);
    }
    else if (p.style == 0)
        WalkFamily(p.family, visitor);
    else if (p.item == 0)
        WalkStyle(p.family, p.style, visitor);
    else
        WalkItem(p, visitor);
}

void CProjectStorage::WalkFamily(int32_t f, CProjectVisitor& visitor)
{
    CFamily* family = GetFamily(f);
    // A family with no items at all is reported once for itself; its empty styles are not reported
    // one by one.
    if (visitor.WantsEmptyContainers() && !family->HasItems())
    {
        visitor.Visit(SProjectPosition{f, 0, 0}, nullptr);
        return;
    }
    for (int32_t s = family->GetCount(); s >= 1; --s)
        WalkStyle(f, s, visitor);
}

void CProjectStorage::WalkStyle(int32_t f, int32_t s, CProjectVisitor& visitor)
{
    CStyle* style = GetStyle(f, s);
    // Reached for an empty style in a family that has items elsewhere, or when the walk was
    // started at this style.
    if (visitor.WantsEmptyContainers() && style->GetCount() == 0)
    {
        visitor.Visit(SProjectPosition{f, s, 0}, nullptr);
        return;
    }
    for (int32_t i = style->GetCount(); i >= 1; --i)
        WalkItem(SProjectPosition{f, s, i}, visitor);
}

void CProjectStorage::WalkItem(const SProjectPosition& p, CProjectVisitor& visitor)
{
    CProjectItem* item = GetItem(p);
    // A marked item is already due for removal, so it is not shown to the visitor.
    if (item->IsMarked())
        return;
    CFontHandler* h = item->GetHandler();
    if (!h)
        ThrowAssert();
    // The item is fetched again by position, since the visit may have made the earlier pointer
    // stale. A visitor that removes the item itself must not ask for the mark, or the position
    // would name another item or none.
    if (visitor.Visit(p, h) && visitor.MarksVisitedItems())
        GetItem(p)->SetMarked(true);
}

// Fonts and their documents.

bool CProjectStorage::CloseFontDocuments()
{
    // The counts are read again on every turn, because closing a document can take its handler,
    // and with it items, out of the tree. Stopping with false does not reopen the documents closed
    // so far.
    for (int32_t f = 1; f <= GetCount(); ++f)
        for (int32_t s = 1; s <= GetFamily(f)->GetCount(); ++s)
            for (int32_t i = 1; i <= GetStyle(f, s)->GetCount(); ++i)
            {
                CFontHandler* h = GetStyle(f, s)->GetFontHandler(i);
                if (!h->HasDocument())
                    continue;
                if (!h->AskDocumentToSave())
                    return false;
                // A handler that went with its document is not asked again.
                CFontHandlersTable* table = CFontHandlersTable::Global();
                if (table && table->Contains(h) && h->HasDocument())
                    return false;
            }
    return true;
}

void CProjectStorage::SaveFontDocuments()
{
    for (int32_t f = 1; f <= GetCount(); ++f)
        for (int32_t s = 1; s <= GetFamily(f)->GetCount(); ++s)
            for (int32_t i = 1; i <= GetStyle(f, s)->GetCount(); ++i)
            {
                CFontHandler* h = GetStyle(f, s)->GetFontHandler(i);
                if (h->HasDocument())
                    h->SaveDocumentIfModified();
            }
}

int32_t CProjectStorage::ReleaseAllFonts(bool store)
{
    // Without an owner nothing is released. Otherwise the result is the number of families, not of
    // fonts.
    if (!mOwner)
        return 0;
    ForEachItem({}, [store](const SProjectPosition&, CProjectItem& item) {
        if (!item.GetHandler())
            ThrowAssert();
        item.GetHandler()->ReleaseFont(store);
    });
    return GetCount();
}

// Glyph data.

namespace
{
// Lends f each bitmap font of the style in turn. A font that was not loaded is loaded for the call
// and released again without storing, so f must not keep the reference; one that was loaded stays
// so. Fonts that fail to load are skipped, and the callers' results then cover just the others.
template <typename F>
void ForEachBitmapFont(CStyle& style, F&& f)
{
    for (int32_t i = 1; i <= style.GetCount(); ++i)
    {
        CFontHandler* h = style.GetFontHandler(i);
        if (!IsBitmapKind(h))
            continue;
        const bool wasLoaded = h->IsLoaded();
        if (!wasLoaded && !h->Load(true))
            continue;
        if (const CBmpFont* font = h->GetLoadedFont())
            f(*font);
        if (!wasLoaded)
            h->ReleaseFont(false);
    }
}
} // namespace

void CProjectStorage::GetEncodedUnicodes(const SProjectPosition& p, CUnicodeMap& set)
{
    // Works on one style only: a position without one returns with the set unchanged. The fonts of
    // the style share the one set, which is not cleared here.
    if (p.family == 0 || p.style == 0)
        return;
    ForEachBitmapFont(*GetStyle(p.family, p.style), [&](const CBmpFont& font) { font.GetEncodedUnicodes(set); });
}

void CProjectStorage::CountUnicodeRanges(const SProjectPosition& p, int32_t* counts, int32_t n)
{
    // The array must hold n counters; they are not zeroed here, so the caller sets their starting
    // values.
    if (p.family == 0 || p.style == 0 || !counts || n <= 0)
        return;
    ForEachBitmapFont(*GetStyle(p.family, p.style), [&](const CBmpFont& font) { font.CountUnicodeRanges(counts, n); });
}

// Order.

void CProjectStorage::Sort()
{
    // Sorting moves the owning pointers, not the families: a CFamily pointer stays good, while
    // family numbers and stored positions may now mean something else. Families that compare equal
    // keep their order.
    std::stable_sort(mFamilies.begin(), mFamilies.end(),
                     [](const auto& a, const auto& b) { return CompareFamilies(*a, *b) < 0; });
    for (auto& f : mFamilies)
        for (int32_t s = 1; s <= f->GetCount(); ++s)
            f->GetStyle(s)->Sort();
}

// Orders by script, then by the bytes of the name, then by length. A family with id 20 (script 0)
// precedes one with id 0x4000 (script 1) whatever their names, and "Foo" precedes "Foo Bar"
// because the three shared bytes match and it is shorter. Comparing bytes keeps the order
// independent of the locale.
int32_t CProjectStorage::CompareFamilies(const CFamily& a, const CFamily& b)
{
    if (&a == &b)
        return 0;
    const int32_t sa = ScriptOfFondId(a.GetNaming().macFamilyId);
    const int32_t sb = ScriptOfFondId(b.GetNaming().macFamilyId);
    if (sa != sb)
        return sa < sb ? -1 : 1;
    const std::string& na = a.GetNaming().FAMILY_NAME;
    const std::string& nb = b.GetNaming().FAMILY_NAME;
    const int c = std::memcmp(na.data(), nb.data(), std::min(na.size(), nb.size()));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na.size() < nb.size() ? -1 : (na.size() > nb.size() ? 1 : 0);
}

// Lines.

const std::string& CProjectStorage::GetCommentLine(int32_t n) const
{
    if (n < 1 || n > static_cast<int32_t>(mComments.size()))
        ThrowAssert();
    return mComments[static_cast<size_t>(n) - 1];
}

const std::string& CProjectStorage::GetPropertyLine(int32_t n) const
{
    // The 0 that FindPropertyLine gives for a missing key asserts here, so it has to be tested
    // first.
    if (n < 1 || n > static_cast<int32_t>(mProperties.Count()))
        ThrowAssert();
    return mProperties.At(static_cast<size_t>(n) - 1);
}

void CProjectStorage::SetPropertyLine(const std::string& line)
{
    // The same key word, not merely a line that starts with its bytes:
    // FOUNDRY never replaces FOUNDRY_URL.
    SetProjectPropertyLine(mProperties, line);
}

int32_t CProjectStorage::FindPropertyLine(const std::string& key) const
{
    // The whole key word, as lines are kept: FOUNDRY never finds FOUNDRY_URL.
    const std::string word = ProjectPropertyKey(key);
    if (word.empty())
        return 0;
    const int64_t at = mProperties.Find(word);
    return at < 0 ? 0 : static_cast<int32_t>(at) + 1;
}

void CProjectStorage::ToFileData(SProjectFileData& d) const
{
    // Starting from a fresh record keeps anything from an earlier use of d out of the file.
    d = SProjectFileData();
    d.comments = mComments;
    d.project = project;
    d.copyright = copyright;
    d.notice = notice;
    d.foundry = foundry;
    d.version = version;
    d.longVersion = longVersion;
    d.versMajor = versMajor;
    d.versMinor = versMinor;
    d.versFix = versFix;
    d.versStage = versStage;
    d.versBuild = versBuild;
    d.countryCode = countryCode;
    d.properties = mProperties.Lines();
    for (const auto& f : mFamilies)
    {
        SProjectFamilyRecord fr;
        const SFontNamingInfo& n = f->GetNaming();
        fr.name = n.FAMILY_NAME;
        fr.encoding = n.GetCodePageName();
        fr.msCharset = n.MS_CHARSET;
        fr.pclCharset = n.PCL_CHARSET;
        fr.fondId = n.macFamilyId;
        fr.expanded = f->expanded;
        for (int32_t s = 1; s <= f->GetCount(); ++s)
        {
            const CStyle* style = f->GetStyle(s);
            SProjectStyleRecord sr;
            sr.style = style->GetFlags();
            sr.expanded = style->expanded;
            for (int32_t i = 1; i <= style->GetCount(); ++i)
            {
                // Fonts are recorded by reference, as location, type and measures taken from the
                // handler, without glyph data. The embedded flag comes from the item, since a
                // shared handler can be embedded in one place and not in another.
                CFontHandler* h = style->GetFontHandler(i);
                SProjectFontRecord r;
                r.name = h->GetName();
                r.path = h->GetLocation().path;
                r.secondIndex = h->GetLocation().secondaryId;
                r.index = h->GetLocation().fontId;
                r.kind = h->GetLocation().kind;
                r.type = h->GetTypeCode();
                r.size = h->GetPixelSize();
                r.colors = h->GetDepth();
                r.gray = h->IsGray() ? 1 : 0;
                r.embedded = style->GetItem(i)->IsEmbedded() ? 1 : 0;
                sr.fonts.push_back(r);
            }
            fr.styles.push_back(std::move(sr));
        }
        d.families.push_back(std::move(fr));
    }
}

void CProjectStorage::FromFileData(const SProjectFileData& d, CFontHandlersTable& handlers)
{
    // Comments and the single fields are overwritten, but properties and families are merged into
    // what is already there. The storage has to be empty beforehand if it is to match the record
    // exactly.
    mComments = d.comments;
    project = d.project;
    copyright = d.copyright;
    notice = d.notice;
    foundry = d.foundry;
    version = d.version;
    longVersion = d.longVersion;
    versMajor = d.versMajor;
    versMinor = d.versMinor;
    versFix = d.versFix;
    versStage = d.versStage;
    versBuild = d.versBuild;
    countryCode = d.countryCode;
    for (const std::string& p : d.properties)
        SetPropertyLine(p);
    for (const SProjectFamilyRecord& fr : d.families)
    {
        SFontNamingInfo naming;
        naming.FAMILY_NAME = fr.name;
        if (!fr.encoding.empty())
            naming.SetCodePageByName(fr.encoding.c_str(), false);
        // Set after the code page, so that the recorded charsets win over any values the lookup by
        // name may fill in.
        naming.MS_CHARSET = fr.msCharset;
        naming.PCL_CHARSET = fr.pclCharset;
        // An id above 32767 wraps to a negative number, as 40000 does to -25536; ScriptOfFondId
        // undoes this with its unsigned cast.
        naming.macFamilyId = static_cast<int16_t>(fr.fondId);
        // The number is turned into a pointer at once, because a family inserted later may shift
        // the numbers but not the object.
        CFamily* family = GetFamily(AddFamily(naming));
        family->expanded = fr.expanded;
        for (const SProjectStyleRecord& sr : fr.styles)
        {
            CStyleInfo record;
            record.MAC_FONT_STYLE = static_cast<int16_t>(sr.style);
            CStyle* style = family->GetStyle(family->AddStyle(record));
            style->expanded = sr.expanded;
            for (const SProjectFontRecord& r : sr.fonts)
            {
                SFontLocation location(r.path, r.secondIndex, r.index, r.kind);
                // The handler is requested from the table instead of being constructed here, so
                // that records naming the same font can share one. A record for which the table
                // gives none is left out.
                CFontHandler* h = handlers.FindOrCreateHandler(r.name, location, r.type, static_cast<int16_t>(r.size),
                                                               static_cast<int16_t>(r.colors), r.gray != 0, nullptr);
                if (h)
                    style->AddFont(h, r.embedded != 0);
            }
        }
    }
}

int16_t CProjectStorage::ReadFile(CProjectConverter& converter, const std::filesystem::path& path,
                                  CFontHandlersTable& handlers)
{
    SProjectFileData data;
    const int16_t result = converter.ReadProject(path, data);
    FromFileData(data, handlers); // what was read before a stop stays
    // After a failed read the storage keeps its former path and type, although it now holds
    // whatever was read.
    if (result == 0)
        SetFile(path, kTypeProject);
    return result;
}

int16_t CProjectStorage::SaveAs(CProjectConverter& converter, const std::filesystem::path& path)
{
    SProjectFileData data;
    ToFileData(data);
    const int16_t result = converter.WriteProject(path, data);
    // The storage moves to the new file only once that is written; after an error it still belongs
    // to the former one.
    if (result == 0)
        SetFile(path, kTypeProject);
    return result;
}
