/*
 * Carries fonts between family files and projects: it opens a family file as a project or as a
 * single font, saves either one through a family converter, and turns a storage into write items
 * or project records and back. Opening and saving run the converter's ReadFamily or WriteFamily on
 * a storage, which is a document's own or that of a temporary project. The fonts belong to
 * handlers that may be shared through the global table, so much of the code decides who keeps,
 * unloads or deletes a handler. During SaveFontAsFamily, mKeepLoaded names the one handler that
 * ReleaseAllFonts must leave in memory.
 */
#include "fontdoc/CFamilyFileServices.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CProjectConverter.h"
#include "outline/bridge/COutlineFont.h"

namespace
{

CFamilyFileServices gServices;

// For work that cannot go on without the table: a missing one throws instead of giving null. The
// destructor of StTemporaryProject asks Global() itself, since it must not throw.
CFontHandlersTable& Table()
{
    CFontHandlersTable* table = CFontHandlersTable::Global();
    if (!table)
        ThrowNilPointer();
    return *table;
}

// The distinct handlers of a storage's items.
std::vector<CFontHandler*> HandlersOf(const CProjectStorage& storage)
{
    // In the order of first appearance, leaving out items without a handler. The storage is not
    // changed, so callers can go on to remove handlers from it while walking the result.
    std::vector<CFontHandler*> out;
    for (int32_t f = 1; f <= storage.GetCount(); ++f)
        for (int32_t s = 1; s <= storage.GetFamily(f)->GetCount(); ++s)
        {
            const CStyle* style = storage.GetStyle(f, s);
            for (int32_t i = 1; i <= style->GetCount(); ++i)
                if (CFontHandler* h = style->GetItem(i)->GetHandler();
                    h && std::find(out.begin(), out.end(), h) == out.end())
                    out.push_back(h);
        }
    return out;
}

// A project built for one operation, with no document: it takes the
// handlers it was read with along when it goes.
class StTemporaryProject
{
public:
    StTemporaryProject(const std::filesystem::path& path, uint32_t typeCode) : mStorage(path, typeCode, nullptr) {}
    ~StTemporaryProject()
    {
        // Listed before the storage is emptied, as afterwards no item would lead to the handlers.
        const std::vector<CFontHandler*> handlers = HandlersOf(mStorage);
        for (CFontHandler* h : handlers)
            mStorage.RemoveFontHandler(h);
        mStorage.Clear();
        CFontHandlersTable* table = CFontHandlersTable::Global();
        // Contains comes before any call on the handler: one that has left the table may be
        // deleted already, and its pointer may only be compared. A handler that has a document or
        // is listed by another project belongs to them and stays.
        for (CFontHandler* h : handlers)
            if (h != mKeep && table && table->Contains(h) && !h->HasDocument() && !h->IsInProject())
                delete h;
    }
    StTemporaryProject(const StTemporaryProject&) = delete;
    StTemporaryProject& operator=(const StTemporaryProject&) = delete;

    CProjectStorage& Storage() { return mStorage; }
    // A handler that outlives the project (the caller's own).
    void Keep(CFontHandler* handler) { mKeep = handler; }

private:
    CProjectStorage mStorage;
    CFontHandler* mKeep = nullptr;
};

// Gives callers one thing to test: 0 is success, and an exception becomes a status like other
// failures. The storage may be partly filled after a failure, so callers drop it.
int16_t ReadInto(CFamilyFileConverter& converter, const std::filesystem::path& path, CProjectStorage& storage)
{
    try
    {
        return converter.ReadFamily(path, storage);
    }
    catch (...)
    {
        return kStatusWrongDocument;
    }
}

// The first item's handler of a storage.
CFontHandler* FirstHandler(const CProjectStorage& storage)
{
    // Goes past empty families and styles; null when the storage has no item.
    for (int32_t f = 1; f <= storage.GetCount(); ++f)
        for (int32_t s = 1; s <= storage.GetFamily(f)->GetCount(); ++s)
            if (storage.GetStyle(f, s)->GetCount() > 0)
                return storage.GetStyle(f, s)->GetFontHandler(1);
    return nullptr;
}

// A name in the folder that no file has yet: the font's file-name base cut
// to 27 characters, then 26 and 25 when a number follows.
std::filesystem::path FreeMemberPath(const std::filesystem::path& folder, const CBmpFont& font,
                                     const std::string& family, uint32_t styleBits, const std::string& extension)
{
    const int32_t pixelSize = font.GetDimensions().GetPixelSize(false);
    const int32_t depth = static_cast<int32_t>(font.GetDepth());
    // The first try has no number, the other 99 append 1 to 99. The limits keep the base and its
    // number within 27 characters together: 26 + 1 up to 9, 25 + 2 from 10 on.
    for (int32_t i = 0; i < 100; ++i)
    {
        const int32_t limit = i == 0 ? 27 : (i < 10 ? 26 : 25);
        std::string name = CFontHandler::MakeFileNameBase(false, depth, pixelSize, family, styleBits, limit);
        if (i > 0)
            name += std::to_string(i);
        const std::filesystem::path path = folder / SanitizedFontFileName(name + extension);
        // A missing file is no error and leaves ec clear. When the path cannot be examined the
        // name counts as taken, so an unreadable folder ends in the assertion after a hundred
        // tries.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) && !ec)
            return path;
    }
    ThrowAssert();
}

} // namespace

// Only the address is handed over; the object has static storage and stays valid while the program
// runs.
void InstallFamilyFileServices() { SetFamilyServices(&gServices); }

// True for a bitmap font that a project file could not refer to on its own: one with no file, or
// one inside a family file next to others. Outline fonts keep their reference, and so does a font
// whose path has no known reader.
bool CFamilyFileServices::NeedsOwnFile(CFontHandler& handler)
{
    if (handler.GetLocation().IsOutline())
        return false;
    if (!handler.HasFilePath())
        return true;
    const CDocumentStorage* reader = handler.GetReader();
    return reader && reader->GetKind() == kKindFamily;
}

// Gives back a project document, a font document when the file holds one font and its converter
// wants that, or null when reading or opening fails. Until release() the unique_ptr deletes the
// project on each early return.
LDocument* CFamilyFileServices::OpenFamilyFile(CFamilyFileConverter& converter, CStorageManager& manager,
                                               const std::filesystem::path& named)
{
    const std::filesystem::path path = AbsoluteFilePath(named);
    auto document = std::make_unique<CFamilyDocument>(&manager, path, converter.GetTypeCode());
    if (ReadInto(converter, path, document->GetStorage()) != 0)
        return nullptr;
    CProjectStorage& storage = document->GetStorage();
    if (storage.CountFonts(false) == 1 && converter.OpensSingleFontDirectly())
    {
        // The font leaves the project and opens as the font of the file.
        CFontHandler* handler = FirstHandler(storage);
        if (!handler)
            return nullptr;
        // Taken out before the project is destroyed below, so that the font can live on without
        // it.
        storage.RemoveFontHandler(handler);
        // The handler now stands for the family file itself, with its path and type, instead of
        // for a member within it.
        handler->Relocate(path, converter.GetTypeCode());
        LDocument* fontDocument = handler->OpenDocument();
        // Without a document nothing keeps the handler any more.
        handler->PurgeProjects();
        document.reset();
        return fontDocument;
    }
    document->SetFile(path, converter.GetTypeCode());
    return document.release();
}

// Reads the file into a temporary project and takes the font out of it. Null unless the file has
// exactly one font and that font is a bitmap font whose data the read left at hand. The caller
// owns the result.
CBmpFont* CFamilyFileServices::OpenAsSingleFont(CFamilyFileConverter& converter, CFontHandlerLink& link)
{
    const std::filesystem::path path = AbsoluteFilePath(link.GetLocation().path);
    StTemporaryProject project(path, converter.GetTypeCode());
    if (ReadInto(converter, path, project.Storage()) != 0 || project.Storage().CountFonts(false) != 1)
        return nullptr;
    CFontHandler* handler = FirstHandler(project.Storage());
    // The member holds its font in memory or in its temporary stream; one
    // that would have to be read from this file again is not there.
    if (!handler || handler->GetLocation().IsOutline() || !(handler->IsLoaded() || handler->HasTempStream()) ||
        !handler->Load(false))
        return nullptr;
    // The font leaves its handler before the temporary project is destroyed, which may delete the
    // handler.
    return handler->TakeBitmapFont();
}

// Builds a project of one font around the caller's handler, so that the converter can write it
// like any family. Needs the bitmap font in memory; exceptions of the converter come back as a
// status.
int16_t CFamilyFileServices::SaveFontAsFamily(CFamilyFileConverter& converter, CFontHandlerLink& link, bool)
{
    auto* handler = dynamic_cast<CFontHandler*>(&link);
    CBmpFont* font = link.GetLoadedFont();
    if (!handler || !font)
        return kStatusWrongDocument;
    const std::filesystem::path path = link.GetLocation().path;
    StTemporaryProject project(path, converter.GetTypeCode());
    // The caller goes on using this handler after the save. Without the call, a handler with no
    // document and no other project would be deleted together with the temporary project.
    project.Keep(handler);
    CProjectStorage& storage = project.Storage();
    const SFontNamingInfo& naming = font->GetNaming();
    // A family file has texts of its own, and with no project to take them from they come from the
    // font.
    storage.project = naming.FAMILY_NAME;
    storage.copyright = naming.COPYRIGHT;
    storage.foundry = naming.FOUNDRY;
    storage.notice = naming.NOTICE;
    storage.version = font->GetStyle().VERSION;
    storage.AddFont(naming, font->GetStyle(), handler, false, true);
    struct StKeep
    {
        CFontHandler*& slot;
        CFontHandler* old;
        ~StKeep() { slot = old; }
    } keep{mKeepLoaded, mKeepLoaded};
    // Writing a family may release the fonts of the storage through ReleaseAllFonts, and this one
    // must still be loaded when the save returns. StKeep puts the previous value back on every way
    // out, so a nested save does not lose the outer one's handler.
    mKeepLoaded = handler;
    try
    {
        return converter.WriteFamily(path, storage);
    }
    catch (...)
    {
        return kStatusWriteFailed;
    }
}

// Needs a document that offers a project storage; a null document fails the cast too and gives the
// wrong-document status. Unlike in SaveFontAsFamily, an exception from the converter reaches the
// caller.
int16_t CFamilyFileServices::SaveFamilyDocument(CFamilyFileConverter& converter, const std::filesystem::path& named,
                                                LDocument* document)
{
    const std::filesystem::path path = AbsoluteFilePath(named);
    auto* project = dynamic_cast<CFamilyDocumentLink*>(document);
    CProjectStorage* storage = project ? project->GetProjectStorage() : nullptr;
    if (!storage)
        return kStatusWrongDocument;
    // The project file refers to every font and writes every item; the other
    // family files hold what passed the check, once the user let it go on.
    if (!dynamic_cast<CProjectConverter*>(&converter) && !storage->Verify(&converter, nullptr))
        return kStatusAbandoned;
    return converter.WriteFamily(path, *storage);
}

void CFamilyFileServices::AddMembers(CFamilyFileConverter&, CProjectStorage& storage, SFamilyContents& contents)
{
    CFontHandlersTable& table = Table();
    if (contents.setProjectName)
        storage.project = contents.projectName;
    if (contents.setCopyright)
        storage.copyright = contents.copyright;
    for (SFamilyMember& m : contents.members)
    {
        // The table may return a handler it already has for this location, which then becomes an
        // item here as well.
        CFontHandler* handler = table.FindOrCreateHandler(m.name, m.location, m.typeCode, m.pixelSize, m.depth,
                                                          m.gray, nullptr);
        storage.AddFont(m.naming, m.style, handler, m.embedded, m.replaceNaming);
        if (m.font)
        {
            // The handler keeps the font outside memory until it is needed.
            handler->SetFont(m.font.release());
            handler->UnloadFont();
        }
        else if (!m.outlineBytes.empty())
        {
            const int16_t kind =
                m.location.kind == kLocationOutlineType1 ? COutlineFont::kKindType1 : COutlineFont::kKindSfnt;
            auto outline = std::make_unique<COutlineFont>(m.outlineBytes.data(), m.outlineBytes.size(), kind);
            // Bytes that give no outline data are dropped, and the member stays in the project as
            // an item without a font.
            if (outline->HasData())
            {
                handler->SetOutlineFont(outline.release());
                handler->UnloadFont();
            }
        }
    }
}

// Lists the items for writing without loading a font; LoadMember does that one at a time. Naming
// and style are pointers into the storage, so the set is good only as long as its families and
// styles stay as they are.
void CFamilyFileServices::CollectItems(CProjectStorage& storage, SFamilyWriteSet& set)
{
    set.projectName = storage.project;
    set.copyright = storage.copyright;
    set.items.clear();
    for (int32_t f = 1; f <= storage.GetCount(); ++f)
    {
        CFamily* family = storage.GetFamily(f);
        for (int32_t s = 1; s <= family->GetCount(); ++s)
        {
            CStyle* style = family->GetStyle(s);
            for (int32_t i = 1; i <= style->GetCount(); ++i)
            {
                CProjectItem* item = style->GetItem(i);
                // Marked items are left out but still counted, so the numbers may have gaps: with
                // item 2 marked, the set holds items 1 and 3.
                if (item->IsMarked())
                    continue;
                CFontHandler* handler = item->GetHandler();
                if (!handler)
                    ThrowAssert();
                SFamilyItem it;
                it.familyNumber = f;
                it.styleNumber = s;
                it.itemNumber = i;
                it.name = handler->GetName();
                it.location = handler->GetLocation();
                it.fileName = handler->GetLocation().path.string();
                // An item that was never checked counts as valid; only a check that ran and failed
                // sets this.
                it.notValid = item->HasCheckResult() && !item->PassedCheck(false);
                it.embedded = item->IsEmbedded();
                it.naming = &family->GetNaming();
                it.style = &style->GetRecord();
                it.handler = handler;
                set.items.push_back(it);
            }
        }
    }
}

// Fills in the outline bytes or the bitmap font of one item. Both pointers lead into the handler,
// so they end when the font is released, by ReleaseAllFonts for instance. The error text is set
// only when loading fails; the other false returns leave it as it was.
bool CFamilyFileServices::LoadMember(SFamilyItem& item, std::string& error)
{
    auto* handler = dynamic_cast<CFontHandler*>(item.handler);
    if (!handler)
        return false;
    std::string lines;
    if (!handler->EnsureLoaded(&lines))
    {
        error = lines;
        return false;
    }
    if (item.IsOutline())
    {
        COutlineFont* outline = handler->GetOutlineFont();
        item.outlineBytes = outline && outline->HasData() ? &outline->GetBytes() : nullptr;
        return item.outlineBytes != nullptr;
    }
    item.font = handler->GetLoadedFont();
    return item.font != nullptr;
}

void CFamilyFileServices::ReleaseAllFonts(CProjectStorage& storage)
{
    for (CFontHandler* h : HandlersOf(storage))
    {
        // The font that SaveFontAsFamily is writing is still in use by its caller.
        if (h == mKeepLoaded || !h->IsLoaded())
            continue;
        // Only a font that its own file holds goes without being kept: a
        // font of a multi-font file or of memory alone keeps its state.
        const CDocumentStorage* reader = h->GetReader();
        const bool inOwnFile =
            reader && reader->GetKind() == kKindFont && h->HasOwnFile() && h->GetLocation().FileExists();
        // True asks the handler to keep the font's state. A font read from a family file gets true
        // because its reader is not of the single-font kind; one whose own file exists gets false,
        // as it can be read from there again.
        h->ReleaseFont(!inOwnFile);
    }
}

// Starts from the records that the storage makes of itself, then gives each font that needs a file
// a new one beside the project file and points its record there. The project's own handlers keep
// their locations, so the open project still refers to the fonts as before.
void CFamilyFileServices::MakeProjectFileData(CProjectStorage& storage, const std::filesystem::path& projectPath,
                                              uint32_t memberType, SProjectFileData& data)
{
    storage.ToFileData(data);
    // Records and storage are matched by position below, record f - 1 for family f, and likewise
    // for styles and fonts; a differing count would put a path into the wrong record.
    if (data.families.size() != static_cast<size_t>(storage.GetCount()))
        ThrowAssert();
    CStorageManager* manager = CFontHandler::GetFontManager();
    CDocumentStorage* writer = manager ? manager->FindStorage(memberType, kCanWrite) : nullptr;
    // Required even if no font turns out to need a file.
    if (!writer)
        ThrowAssert();
    const std::filesystem::path folder = projectPath.parent_path();
    // The handlers made for this write, in the order made; released last first.
    std::vector<std::pair<CFontHandler*, std::unique_ptr<CFontHandler>>> made;
    // A vector does not promise the order in which it destroys its elements, so they are popped
    // from the back. Being declared after the list, this runs before the list goes, also when a
    // save below throws.
    struct StRelease
    {
        std::vector<std::pair<CFontHandler*, std::unique_ptr<CFontHandler>>>& list;
        ~StRelease()
        {
            while (!list.empty())
                list.pop_back();
        }
    } release{made};

    for (int32_t f = 1; f <= storage.GetCount(); ++f)
    {
        CFamily* family = storage.GetFamily(f);
        SProjectFamilyRecord& familyRecord = data.families[static_cast<size_t>(f) - 1];
        if (familyRecord.styles.size() != static_cast<size_t>(family->GetCount()))
            ThrowAssert();
        for (int32_t s = 1; s <= family->GetCount(); ++s)
        {
            CStyle* style = family->GetStyle(s);
            SProjectStyleRecord& styleRecord = familyRecord.styles[static_cast<size_t>(s) - 1];
            if (styleRecord.fonts.size() != static_cast<size_t>(style->GetCount()))
                ThrowAssert();
            for (int32_t i = 1; i <= style->GetCount(); ++i)
            {
                CFontHandler* handler = style->GetFontHandler(i);
                if (!NeedsOwnFile(*handler))
                    continue;
                // A handler listed by several items is written once, with the naming and style of
                // the first item met; the later items refer to the same file.
                CFontHandler* own = nullptr;
                for (auto& [old, made_handler] : made)
                    if (old == handler)
                        own = made_handler.get();
                if (!own)
                {
                    const bool wasLoaded = handler->IsLoaded();
                    // A font that cannot be loaded keeps its reference.
                    if (!handler->Load(false) || !handler->GetLoadedFont())
                        continue;
                    // Copied because the naming and style set below are meant for the new file
                    // only, and because a font loaded just for this is released right after.
                    auto copy = std::make_unique<CBmpFont>(*handler->GetLoadedFont());
                    if (!wasLoaded)
                        handler->ReleaseFont(true);
                    copy->SetNamingInfo(family->GetNaming());
                    copy->GetStyle() = style->GetRecord();
                    // A free name is one that no file has yet, so each font must be saved before
                    // the next name is looked for; otherwise two alike fonts would get the same
                    // path.
                    const std::filesystem::path path =
                        FreeMemberPath(folder, *copy, family->GetNaming().FAMILY_NAME,
                                       static_cast<uint16_t>(style->GetRecord().MAC_FONT_STYLE), writer->GetExtension());
                    const SFontLocation location(path, family->GetNaming().macFamilyId, handler->GetLocation().fontId,
                                                 0);
                    made.emplace_back(handler, std::make_unique<CFontHandler>(copy.release(), location, memberType));
                    own = made.back().second.get();
                    // A failed save ends the whole write, as the record would name a file that
                    // does not hold the font.
                    if (!own->Save(false, &family->GetNaming(), &style->GetRecord(),
                                   style->GetItem(i)->IsEmbedded()))
                        ThrowAssert();
                }
                SProjectFontRecord& r = styleRecord.fonts[static_cast<size_t>(i) - 1];
                const SFontLocation& at = own->GetLocation();
                r.name = own->GetName();
                r.path = at.path;
                r.secondIndex = at.secondaryId;
                r.index = at.fontId;
                r.kind = at.kind;
                r.type = memberType;
                r.size = own->GetPixelSize();
                r.colors = own->GetDepth();
                r.gray = own->IsGray() ? 1 : 0;
            }
        }
    }
}

void CFamilyFileServices::AddProjectFileData(CProjectStorage& storage, const SProjectFileData& data)
{
    CFontHandlersTable& table = Table();
    // Taken before the read so that handlers it creates can be told from those that existed; only
    // the new ones get their outline data loaded below.
    std::vector<CFontHandler*> before;
    for (int32_t i = 0; i < table.GetCount(); ++i)
        before.push_back(table.GetHandler(i));
    storage.FromFileData(data, table);
    // An outline font item made by this read takes its font file along,
    // stored away: its family format cannot read it again on its own.
    for (CFontHandler* h : HandlersOf(storage))
    {
        if (!h->GetLocation().IsOutline() || h->GetOutlineFont() ||
            std::find(before.begin(), before.end(), h) != before.end() || !h->GetLocation().FileExists())
            continue;
        // Caught for each font, so that one unreadable file does not keep the remaining outline
        // fonts from loading.
        try
        {
            const int16_t kind =
                h->GetLocation().kind == kLocationOutlineSfnt ? COutlineFont::kKindSfnt : COutlineFont::kKindType1;
            // Of a font collection, the face its index in the file names.
            auto outline = std::make_unique<COutlineFont>(h->GetLocation().path, kind, h->GetLocation().fontId);
            if (!outline->HasData())
                continue;
            // The handler owns the outline from here on, and UnloadFont then moves it out of
            // memory.
            h->SetOutlineFont(outline.release());
            h->UnloadFont();
        }
        catch (...)
        {
            // the item stays without a font
        }
    }
}
