// Fonts dragged between projects: send events, their delivery and filing.
#include <algorithm>
#include <exception>
#include <vector>

#include "core/Errors.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CProjectItem.h"
#include "fontdoc/CProjectStorage.h"
#include "fontdoc/CStyle.h"
#include "formats/CProjectConverter.h"

namespace
{
// The items below a position, family by family and style by style.
std::vector<CProjectItem*> ItemsBelow(const CProjectStorage& storage, const SSendFontEvent& event)
{
    // The whole list is collected before the first delivery. A delivery into this same storage
    // changes the tree, and a walk still under way would then run over shifting numbers.
    std::vector<CProjectItem*> items;
    auto addStyle = [&](CStyle& style) {
        for (int32_t i = 1; i <= style.GetCount(); ++i)
            items.push_back(style.GetItem(i));
    };
    auto addFamily = [&](CFamily& family) {
        for (int32_t s = 1; s <= family.GetCount(); ++s)
            addStyle(*family.GetStyle(s));
    };
    // The levels are tested from the outside in, and the first 0 decides. (0, 0, 0) yields the
    // whole project, (2, 0, 0) every item of family 2, (2, 3, 0) the items of its style 3, and (2,
    // 3, 4) a single item.
    if (event.family == 0)
    {
        for (int32_t f = 1; f <= storage.GetCount(); ++f)
            addFamily(*storage.GetFamily(f));
    }
    else if (event.style == 0)
        addFamily(*storage.GetFamily(event.family));
    else if (event.item == 0)
        addStyle(*storage.GetStyle(event.family, event.style));
    else
        items.push_back(storage.GetItem(SProjectPosition{event.family, event.style, event.item}));
    return items;
}

// Where the item is now: filing fonts can re-sort families and items.
bool FindItem(const CProjectStorage& storage, const CProjectItem* item, SProjectPosition& position)
{
    // Only the pointers are compared and the item itself is not read. The position is written on a
    // match and left alone otherwise.
    for (int32_t f = 1; f <= storage.GetCount(); ++f)
    {
        const CFamily* family = storage.GetFamily(f);
        for (int32_t s = 1; s <= family->GetCount(); ++s)
        {
            const CStyle* style = family->GetStyle(s);
            for (int32_t i = 1; i <= style->GetCount(); ++i)
                if (style->GetItem(i) == item)
                {
                    position = SProjectPosition{f, s, i};
                    return true;
                }
        }
    }
    return false;
}
} // namespace

void CProjectStorage::SendFont(const SSendFontEvent& event, bool now)
{
    // A deferred send needs a document, since the queue lives there. ProcessPendingEvents later
    // comes back with now set to true.
    if (!now)
    {
        if (!mOwner)
            ThrowAssert();
        mOwner->QueueSendFont(event);
        return;
    }
    if (!event.target)
        ThrowAssert();
    // Each item's position is looked up just before its delivery, because the delivery before it
    // may have moved it. An item no longer in the tree is skipped.
    for (CProjectItem* item : ItemsBelow(*this, event))
    {
        SProjectPosition from;
        if (FindItem(*this, item, from))
            event.target->ReceiveItem(*this, from, event.mode, event.targetFamily, event.targetStyle);
    }
}

bool CProjectStorage::ReceiveItem(CProjectStorage& source, const SProjectPosition& from, int16_t mode,
                                  int32_t targetFamily, int32_t targetStyle)
{
    // A drop onto the font's own place is refused in every mode. For a font at (2, 1, 3) of this
    // storage, target family 0 is refused, and so is family 2 with style 0 or 1; family 2 with
    // style 2 goes ahead.
    if (&source == this &&
        (targetFamily == 0 || (targetFamily == from.family && (targetStyle == 0 || targetStyle == from.style))))
        return false;
    CProjectItem* item = source.GetItem(from);
    const CFamily* sourceFamily = source.GetFamily(from.family);
    // The style record is taken as a copy, since AddStyle below may change the very tree that
    // holds it when the source is this storage.
    const CStyleInfo sourceStyle = sourceFamily->GetStyle(from.style)->GetRecord();
    SProjectPosition to;
    if (targetFamily)
    {
        GetFamily(targetFamily); // a bad number throws
        to.family = targetFamily;
    }
    else
    {
        // Families are matched by FAMILY_NAME alone; 0 means none was found, and a new one then
        // takes over the source's naming.
        to.family = FindFamily(sourceFamily->GetNaming().FAMILY_NAME);
        if (to.family == 0)
            to.family = AddFamily(sourceFamily->GetNaming());
    }
    if (targetStyle)
    {
        // The result is not used: the call checks the style number, which counts within the family
        // settled above, even when that one was found by name.
        GetStyle(to.family, targetStyle);
        to.style = targetStyle;
    }
    else
        to.style = AddStyle(to.family, sourceStyle);
    TransferItem(source, *item, to, mode);
    if (to.item == 0)
        return true; // the copy could not be made; nothing was added
    // With both targets 0 the font was filed by its own names, so only a chosen family or style
    // calls for new naming.
    if (targetFamily || targetStyle)
        ApplyNaming(to);
    Expand(to);
    return true;
}

void CProjectStorage::TransferItem(CProjectStorage& source, CProjectItem& item, SProjectPosition& position,
                                   int16_t mode)
{
    CFontHandler* handler = item.GetHandler();
    if (!handler)
        ThrowAssert();
    const bool embedded = item.IsEmbedded();
    const bool cross = &source != this;
    // Between projects a link needs the consent of both sides, within one project only the
    // storage's sharing rule. A link request that fails this becomes a copy without any error.
    const bool mayLink = cross ? source.FontsStayInOwnFiles() && KeepsFontReferences() : SharesItemsInProject();
    bool link = false;
    bool moved = false;
    switch (mode)
    {
    case SSendFontEvent::kCopy:
        break;
    case SSendFontEvent::kLink:
        link = mayLink;
        break;
    // A move, or any unknown mode, lands here. Between projects the source item stays and the
    // target gets a reference or a copy; within one, a second reference is added and the old item
    // is marked for RemoveMarked to take away.
    default:
        if (cross)
            link = !handler->IsFamilyFile() && GetTypeCode() == kTypeProject;
        else
            link = moved = true;
        break;
    }
    if (link)
        AddItemByReference(position, handler, embedded);
    else
        AddFontCopy(position, handler, embedded);
    // The old place goes only once the new one holds the font.
    if (moved)
        item.SetMarked(true);
}

void CFamilyDocument::QueueSendFont(const SSendFontEvent& event)
{
    // The event carries a bare target pointer, so the target storage must still exist when the
    // queue is processed.
    mSendQueue.push_back(event);
}

void CFamilyDocument::ProcessPendingEvents()
{
    // A nested call during a delivery returns at once, so it cannot clear the queue that the loop
    // below is still walking.
    if (mSendQueue.empty() || mProcessing)
        return;
    mProcessing = true;
    std::vector<CProjectStorage*> targets;
    std::exception_ptr failure;
    try
    {
        for (const SSendFontEvent& event : mSendQueue)
        {
            // The target is noted before the delivery, so it is settled below even if its own
            // event throws halfway. Each target is listed once.
            if (event.target && std::find(targets.begin(), targets.end(), event.target) == targets.end())
                targets.push_back(event.target);
            mStorage.SendFont(event, true);
        }
    }
    catch (...)
    {
        // The exception is held until the cleanup is done. Events after the failed one are dropped
        // with the queue: if the second of three throws, the third is not delivered.
        failure = std::current_exception();
    }
    // What was delivered is settled even when a later event failed: moved
    // items leave their old places.
    mSendQueue.clear();
    for (CProjectStorage* target : targets)
    {
        target->RemoveMarked();
        target->ReleaseAllFonts(false);
        if (CFamilyDocument* document = target->GetOwner())
            document->MarkChanged(true);
    }
    // When this storage was a target itself, the loop above has already settled it. Otherwise its
    // document counts as changed only if marked items really went.
    if (std::find(targets.begin(), targets.end(), &mStorage) == targets.end())
    {
        mStorage.ReleaseAllFonts(false);
        if (mStorage.RemoveMarked())
            MarkChanged(true);
    }
    // This must precede the rethrow, or every later call would return at the guard above.
    mProcessing = false;
    if (failure)
        std::rethrow_exception(failure);
}
