/*
 * Runs the clipboard and removal commands on a project's selected rows. Run sets the fixed order:
 * Prepare, Confirm, a walk that reports positions through Visit, Finish, then Commit, with
 * mChanged collecting whether any step altered the project. Copy fills its stream during the walk
 * and hands it over in Finish; paste and duplicate read such a stream back in Finish, when the
 * walk is over. WriteFontItem and ReadFontItems must keep the same field order.
 */
#include "fontdoc/CItemActions.h"

#include <algorithm>
#include <cstdio>

#include "core/AppServices.h"
#include "core/Errors.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CStyle.h"

namespace
{
constexpr int kStyleRemoveQuestion = 0x34;

// Reads from the start whatever the current position is, then puts the position back, so the
// stream looks untouched to the caller. The cast is needed because reading moves the position.
std::vector<uint8_t> StreamBytes(const LStream& source)
{
    LStream& stream = const_cast<LStream&>(source);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int32_t>(0, stream.GetLength())));
    const int32_t at = stream.GetPosition();
    stream.SetPosition(0);
    int32_t count = static_cast<int32_t>(bytes.size());
    if (count > 0)
        stream.GetBytes(bytes.data(), count);
    stream.SetPosition(at);
    bytes.resize(static_cast<size_t>(std::max<int32_t>(0, count)));
    return bytes;
}
} // namespace

// ---- the stream

void WriteFontItem(LStream& stream, const SFontNamingInfo& naming, const CStyleInfo& style, bool embedded,
                   CFontHandler& handler)
{
    stream.WriteInt32(kTagFontItemsFont);
    naming.Write(stream);
    style.Write(stream);
    stream.WriteUInt8(embedded ? 1 : 0);
    handler.WriteToStream(stream);
    // The error is thrown as an int16_t, so a handler that wants the code must catch that type.
    if (stream.GetWriteError() != 0)
        throw static_cast<int16_t>(stream.GetWriteError());
}

int32_t ReadFontItems(LStream& stream, const std::function<void(SFontItemRecord&)>& sink)
{
    int32_t read = 0;
    try
    {
        // A tag takes four bytes; a shorter tail cannot start a record and ends the loop.
        while (stream.GetLength() - stream.GetPosition() >= 4)
        {
            int32_t tag = 0;
            stream.ReadInt32(tag);
            if (tag != kTagFontItemsFamily && tag != kTagFontItemsFont)
                continue;
            SFontItemRecord record;
            record.naming.Read(stream);
            if (tag == kTagFontItemsFont)
            {
                record.style.Read(stream);
                uint8_t embedded = 0;
                stream.ReadUInt8(embedded);
                // The writer stores 0 or 1 here, so a value such as 2 means the fields are out of
                // step, and the reading stops before a handler is built from the wrong bytes.
                if (embedded > 1)
                    ThrowReadError();
                record.embedded = embedded != 0;
                record.handler = std::make_unique<CFontHandler>(stream);
            }
            // Counted before the sink runs, so a record whose sink throws is still in the result,
            // though the throw ends the reading.
            ++read;
            sink(record);
        }
    }
    catch (...)
    {
        // A record cut short or damaged ends the stream; what came before stays.
    }
    return read;
}

// ---- the base

bool CItemAction::Visit(const SProjectPosition& position, CFontHandler* handler)
{
    // Selected rows can overlap, for example a family and a font inside it; a position reached
    // twice is handled once.
    if (std::find(mVisited.begin(), mVisited.end(), position) != mVisited.end())
        return false;
    mVisited.push_back(position);
    if (VisitPosition(position, handler))
        mChanged = true;
    return true;
}

bool CItemAction::Run()
{
    if (Prepare())
        mChanged = true;
    int32_t families = 0, repeats = 0, fonts = 0;
    mDocument.CountSelectedSources(families, repeats, fonts);
    // Families count as items too: 3 fonts and 1 family give 4. With 0 there is neither a question
    // nor a walk.
    const int32_t count = fonts + families;
    if (count > 0 && Confirm(count))
    {
        // The list is taken before the first walk and worked from last to first, so a family
        // removed during a walk does not disturb the rows listed before it.
        const std::vector<SProjectPosition> positions = mDocument.GetSelectedPositions();
        for (size_t i = positions.size(); i-- > 0;)
            mDocument.GetStorage().Walk(positions[i], *this);
    }
    // Runs even with no selection or after a refused Confirm; paste depends on this, since its
    // work needs no selected rows.
    if (Finish())
        mChanged = true;
    return Commit();
}

// Rows marked during the walk stay in the storage until this point, and go only if some step
// reported a change.
bool CItemAction::Commit()
{
    if (!mChanged)
        return false;
    mDocument.GetStorage().RemoveMarked();
    mDocument.MarkChanged(true);
    return true;
}

// ---- Copy

bool CCopyFontsAction::VisitPosition(const SProjectPosition& position, CFontHandler* handler)
{
    if (position.family < 1)
        ThrowAssert();
    CProjectStorage& storage = mDocument.GetStorage();
    const SFontNamingInfo& naming = storage.GetFamily(position.family)->GetNaming();
    // A visit without a handler leaves just the family's naming in the stream, whatever
    // position.style says.
    if (!handler)
    {
        mStream.WriteInt32(kTagFontItemsFamily);
        naming.Write(mStream);
        return false;
    }
    WriteFontItem(mStream, naming, storage.GetStyle(position.family, position.style)->GetRecord(),
                  storage.IsEmbedded(position), *handler);
    return false;
}

bool CCopyFontsAction::Finish()
{
    mPut = FontDocServices().PutFontItemsOnClipboard(StreamBytes(mStream));
    if (!mPut)
        ShowMessageBox(0, "The fonts could not be put on the clipboard.", kStrCaption, kMbOk | kMbIconStop);
    return false;
}

// ---- Paste

bool CPasteFontsAction::Prepare()
{
    std::vector<uint8_t> bytes;
    if (FontDocServices().GetFontItemsFromClipboard(bytes) && !bytes.empty())
    {
        int32_t count = static_cast<int32_t>(bytes.size());
        mStream.PutBytes(bytes.data(), count);
        // Writing left the position at the end; PasteStream reads from the current position.
        mStream.SetPosition(0);
    }
    return false;
}

bool CPasteFontsAction::Finish() { return PasteStream(); }

bool CPasteFontsAction::PasteStream()
{
    CProjectStorage& storage = mDocument.GetStorage();
    std::filesystem::path path;
    mDocument.GetProjectPath(path);
    const int32_t read = ReadFontItems(mStream, [&](SFontItemRecord& record) {
        if (!record.handler)
        {
            // A family that already exists under this name is left as it is, so pasting an empty
            // family twice adds it once.
            if (storage.FindFamily(record.naming.FAMILY_NAME) == 0)
                storage.AddFamily(record.naming);
            return;
        }
        if (mTarget)
        {
            if (mTarget->family < 1 || mTarget->family > storage.GetCount())
                ThrowAssert();
            // A target on a style row gives its style record as well; a target on a family or font
            // row gives the family naming alone, and the font keeps its own style.
            if (mTarget->style != 0 && mTarget->item == 0)
                record.style = storage.GetStyle(mTarget->family, mTarget->style)->GetRecord();
            record.naming = storage.GetFamily(mTarget->family)->GetNaming();
        }
        // The free id is asked for per record, after the previous font was added or dropped. The
        // kind is carried over from the source font.
        const SFontLocation location(path, record.naming.macFamilyId, storage.FreeFontId(),
                                     record.handler->GetLocation().kind);
        CFontHandler* clone = record.handler->Duplicate(location, mDocument.GetFileType());
        record.handler.reset();
        if (!clone)
            return;
        // The clone joins the project before it is saved, so a failed or throwing Save has to take
        // it out again below.
        storage.AddFont(record.naming, record.style, clone, record.embedded, true);
        bool saved = false;
        try
        {
            saved = clone->Save(true, &record.naming, &record.style, record.embedded);
        }
        catch (...)
        {
            saved = false;
        }
        if (saved)
            clone->ReleaseFont(false);
        else
        {
            // No item may point to a font without a file.
            storage.RemoveFontHandler(clone);
            clone->PurgeProjects();
        }
    });
    return read > 0;
}

// ---- Duplicate

bool CDuplicateFontsAction::VisitPosition(const SProjectPosition& position, CFontHandler* handler)
{
    // Empty families and styles are not duplicated; only fonts are written.
    if (!handler)
        return false;
    CProjectStorage& storage = mDocument.GetStorage();
    WriteFontItem(mStream, storage.GetFamily(position.family)->GetNaming(),
                  storage.GetStyle(position.family, position.style)->GetRecord(), storage.IsEmbedded(position),
                  *handler);
    return false;
}

// Pasting waits until the walk has ended, so new fonts cannot be visited and copied in turn. With
// no target set, each copy keeps the naming and style it was written with.
bool CDuplicateFontsAction::Finish()
{
    mStream.SetPosition(0);
    return PasteStream();
}

// ---- Delete and Cut

bool CRemoveFontsAction::VisitPosition(const SProjectPosition& position, CFontHandler* handler)
{
    // A bare family row is removed at once. Fonts are left to the marks that MarksVisitedItems
    // asks for, which the base Commit clears out.
    if (!handler && position.family >= 1 && position.style == 0 && position.item == 0)
        mDocument.GetStorage().RemoveFamily(position.family);
    return true;
}

bool CRemoveFontsAction::Confirm(int32_t count)
{
    if (!mConfirm)
        return true;
    char text[512];
    std::snprintf(text, sizeof text,
                  "By pressing the Yes button you will remove %d item(s) from the project. This operation is not "
                  "undoable.\n\nDo you want to continue?",
                  static_cast<int>(count));
    return AnsweredYes(ShowMessageBox(0, text, kStrCaption, kStyleRemoveQuestion));
}

bool CRemoveFontsAction::Commit()
{
    const bool changed = CItemAction::Commit();
    // Purging comes after the base Commit has dropped the marked rows, and runs even if nothing
    // changed.
    if (CFontHandlersTable* table = CFontHandlersTable::Global())
        table->PurgeAllHandlers();
    return changed;
}

bool CCutFontsAction::Prepare()
{
    // A complete copy command with its own walk and stream, finished before the removal is
    // confirmed.
    mCopy.Run();
    return false;
}

bool CCutFontsAction::Confirm(int32_t count)
{
    // A cut passes false for mConfirm, so the base asks nothing and the clipboard result alone
    // decides.
    return mCopy.WasPut() && CRemoveFontsAction::Confirm(count);
}
