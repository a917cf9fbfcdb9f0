/*
 * Keeps two lists, the font handlers and the open project documents, and runs the operations that
 * reach across them. A font file goes from its path to a storage converter and then to a handler,
 * which is looked up by location first, so a file that is already listed shares its handler.
 * Adding and removing fonts choose candidate projects by the handler's reference count in each of
 * them. Export walks a list of fonts and uses ProgressCancelFlag to carry a cancel from one step
 * to the next. The table deletes the handlers still listed when it goes, but not the projects.
 */
#include "fontdoc/CFontHandlersTable.h"

#include <cstdio>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/KeptFileBytes.h"
#include "core/Errors.h"
#include "core/LFile.h"
#include "core/LStream.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CFontFileConverter.h"
#include "outline/bridge/COutlineFont.h"

namespace
{
// The first table constructed; null before that and again once that table is destroyed.
CFontHandlersTable* gTable = nullptr;

constexpr const char* kTitleRemoveFonts = "Remove Fonts";
constexpr const char* kTitleAddFonts = "Add Fonts";
constexpr const char* kPromptRemoveFonts = "Remove font(s) from projects:";
constexpr const char* kPromptAddFonts = "Add font(s) to projects:";
constexpr int32_t kStrReadingTrueType = 50414;
constexpr int kStyleRemoveQuestion = 0x34;
constexpr int kStyleContinueQuestion = 0x24;

// The text with each "%s" replaced by the next value.
std::string Format(const char* text, std::initializer_list<std::string> values)
{
    std::string out;
    auto value = values.begin();
    for (const char* p = text; *p; ++p)
    {
        // A "%s" beyond the last value is copied as it stands. With a '%' at the very end, p[1] is
        // the terminating zero, so the test stays inside the text.
        if (p[0] == '%' && p[1] == 's' && value != values.end())
        {
            // The value goes straight to the output and is not scanned again, so a font name that
            // itself contains "%s" does not use up the next value.
            out += *value++;
            ++p;
        }
        else
            out += *p;
    }
    return out;
}

std::string DocumentName(const LDocument& document)
{
    std::string name;
    document.GetDocumentName(name);
    return name;
}

// The format for a handler that has no project to take one from: a new font outside a project, or
// a font detached from its project.
uint32_t DefaultFontFormat() { return CFontHandler::GetDefaultFontType(); }

void RequireHandler(const CFontHandler* handler)
{
    if (!handler)
        ThrowAssert();
}
} // namespace

CFontHandlersTable* CFontHandlersTable::Global() { return gTable; }

CFontHandlersTable::CFontHandlersTable()
{
    // A second table leaves the global pointer alone, and for the same reason the destructor
    // clears it only when it points to the table being destroyed.
    if (!gTable)
        gTable = this;
}

CFontHandlersTable::~CFontHandlersTable()
{
    mDestroying = true;
    // Handlers remove themselves from the table they were listed in.
    while (mHandlers.GetCount() > 0)
    {
        CFontHandler* h = mHandlers[1];
        // The entry goes before the handler is deleted, so the list holds no dangling pointer
        // during the delete, and each pass shortens the list even if the handler's own removal
        // finds nothing.
        mHandlers.RemoveItems(1, 1);
        delete h;
    }
    if (gTable == this)
        gTable = nullptr;
}

void CFontHandlersTable::ListenToMessage(int32_t message, void* parameter)
{
    // Only the window held in the first hook word is forgotten; the message for another window
    // changes nothing.
    if (message == kMsgForgetWindow && reinterpret_cast<uintptr_t>(parameter) == mHookWords[0])
        mHookWords[0] = 0;
}

void CFontHandlersTable::Add(CFontHandler* handler)
{
    // Null and repeated handlers are ignored. Each handler must be listed once, because the
    // destructor deletes entry by entry.
    if (handler && !Contains(handler))
        mHandlers.Append(handler);
}

void CFontHandlersTable::Remove(CFontHandler* handler) { mHandlers.Remove(handler); }

void CFontHandlersTable::AddProjectDocument(CFamilyDocument* document)
{
    // Array positions start at 1, so an IndexOf of 0 means the project is not listed yet.
    if (document && mProjects.IndexOf(document) == 0)
        mProjects.Append(document);
}

void CFontHandlersTable::RemoveProjectDocument(CFamilyDocument* document) { mProjects.Remove(document); }

bool CFontHandlersTable::Contains(const CFontHandler* handler) const
{
    for (int32_t i = 1; i <= mHandlers.GetCount(); ++i)
        if (mHandlers[i] == handler)
            return true;
    return false;
}

CFontHandler* CFontHandlersTable::FindHandler(const SFontLocation& location) const
{
    LFile file(location.path);
    for (int32_t i = 1; i <= mHandlers.GetCount(); ++i)
    {
        CFontHandler* h = mHandlers[i];
        // A handler with fontId -1 matches whatever font is asked for in its file, but not the
        // other way round: own -1 matches a request for 128, while own 128 does not match a
        // request for -1. Path and kind must agree in both cases.
        const SFontLocation& own = h->GetLocation();
        if (file.PathEquals(own.path) && (own.fontId == -1 || own.fontId == location.fontId) &&
            own.kind == location.kind)
            return h;
    }
    return nullptr;
}

CFontHandler* CFontHandlersTable::FindHandlerForFont(const CBmpFont* font) const
{
    // Without this test, null would match a handler whose loaded font pointer is null.
    if (!font)
        return nullptr;
    for (int32_t i = 1; i <= mHandlers.GetCount(); ++i)
        if (mHandlers[i]->GetLoadedFont() == font)
            return mHandlers[i];
    return nullptr;
}

CFontHandler* CFontHandlersTable::FindOrCreateHandler(const std::string& name, const SFontLocation& location,
                                                      uint32_t typeCode, int16_t pixelSize, int16_t depth, bool gray,
                                                      LDocument* document)
{
    // The lookup happens only when a document is given. An existing handler then takes that
    // document and keeps its own name, type and sizes; the other arguments are ignored. Without a
    // document a new handler is made even if the location is already listed.
    if (document)
        if (CFontHandler* existing = FindHandler(location))
        {
            existing->SetDocument(document);
            return existing;
        }
    return new CFontHandler(name, location, typeCode, pixelSize, depth, gray, document);
}

CFontHandler* CFontHandlersTable::FindOrOpenFileHandler(const std::filesystem::path& named,
                                                        CDocumentStorage& converter)
{
    // The path is made absolute first, so the lookup and the location stored in a new handler use
    // the same form.
    const std::filesystem::path path = AbsoluteFilePath(named);
    const SFontLocation location(path, -1, -1, 0);
    if (CFontHandler* existing = FindHandler(location))
        return existing;
    // This test must come before the cast below, which is valid only for a converter of the font
    // kind.
    if (converter.GetKind() != kKindFont)
        return nullptr;
    std::unique_ptr<CBmpFont> font(static_cast<CFontFileConverter&>(converter).ImportPath(path));
    if (!font)
        return nullptr;
    return new CFontHandler(font.release(), location, converter.GetTypeCode());
}

bool CFontHandlersTable::OpenFontFile(const std::filesystem::path& path)
{
    CStorageManager* manager = CFontHandler::GetFontManager();
    // The reader reads the bytes the converters probed.
    StKeepFileBytes keep;
    // With no manager the converter is null too, and the file counts as not opened.
    CDocumentStorage* converter = manager ? manager->FindStorageForFile(path) : nullptr;
    if (!converter)
        return false;
    // Other kinds of storage open the file themselves and get no handler here; a null result means
    // failure.
    if (converter->GetKind() != kKindFont)
        return converter->OpenFile(*manager, path) != nullptr;
    CFontHandler* handler = FindOrOpenFileHandler(path, *converter);
    if (!handler)
        return false;
    handler->OpenDocument();
    return true;
}

// The index is checked again on each pass because one purge may shorten the list by several
// entries. If the purge at 5 leaves 2 entries, 4 and 3 are skipped and the walk goes on at 2.
void CFontHandlersTable::PurgeAllHandlers()
{
    // A purge may delete its handler, which leaves the entries before it in place.
    for (int32_t i = mHandlers.GetCount(); i >= 1; --i)
        if (i <= mHandlers.GetCount())
            mHandlers[i]->PurgeProjects();
}

void CFontHandlersTable::ShowErrorConsole(const std::string& text) { FontDocServices().ShowErrorConsole(text); }

void CFontHandlersTable::ShowErrorConsole(LStream& stream)
{
    std::string text;
    // Reading starts at the beginning, wherever the last write or read left the position.
    stream.SetPosition(0);
    try
    {
        while (stream.GetPosition() < stream.GetLength())
        {
            std::string line;
            stream.ReadCString(line);
            // Strings are joined with nothing between them, so line breaks must be part of the
            // strings. A string that fails halfway is dropped, while those before it are still
            // shown.
            text += line;
        }
    }
    catch (...)
    {
        // A cut stream shows what it holds.
    }
    ShowErrorConsole(text);
}

CFontHandler* CFontHandlersTable::CreateNewFontHandler(const std::string& familyName, uint32_t styleBits,
                                                       CFamilyDocument* project, SProjectPosition* position,
                                                       CFontHandler* outlineSource, bool rasterize)
{
    SNewFontChoice choice;
    choice.familyName = familyName;
    // Only the two lowest style bits reach the dialog: 7 becomes 3, and 4 becomes 0.
    choice.style = static_cast<int32_t>(styleBits & 3);
    if (project)
        choice.targetFormat = project->GetFileType();
    // The dialog runs before anything is created, so Cancel leaves nothing to undo.
    if (!FontDocServices().RunNewFontDialog(choice, false))
        return nullptr;

    auto font = std::make_unique<CBmpFont>();
    ApplyNewFontNaming(*font, choice);
    ApplyNewFontChoice(*font, choice);

    // The outlines are optional: if the source does not load or has no outline data, the new font
    // is still made without them.
    if (outlineSource && outlineSource->Load(true))
        if (const COutlineFont* outline = outlineSource->GetOutlineFont(); outline && outline->HasData())
        {
            StatusViewer progress(0, 100, kStrReadingTrueType);
            outline->LoadGlyphOutlines(font.get(), rasterize, &progress);
        }

    SFontLocation location;
    uint32_t typeCode = DefaultFontFormat();
    if (project)
    {
        std::filesystem::path path;
        project->GetProjectPath(path);
        typeCode = project->GetFileType();
        location.Set(path, static_cast<int32_t>(font->id), project->GetStorage().FreeFontId(), 0);
    }
    // The plain pointer is kept because the naming and style are still needed after the font has
    // been passed to the handler.
    CBmpFont* raw = font.release();
    auto* handler = new CFontHandler(raw, location, typeCode, true);

    if (project)
    {
        CProjectStorage& storage = project->GetStorage();
        SProjectPosition at = storage.AddFont(raw->GetNaming(), raw->GetStyle(), handler, false, false);
        storage.GetStyle(at.family, at.style)->expanded = 1;
        storage.Sort();
        // Sorting moves items: the handler's place is looked up again.
        storage.FindHandler(handler, at);
        if (position)
            *position = at;
        project->MarkChanged(true);
        // This must follow the sort and the second lookup, since the position returned by AddFont
        // may no longer be the handler's.
        handler->SetCurrentProject(project, &at, true);
        handler->Save(false, nullptr, nullptr, false);
    }
    return handler;
}

LDocument* CFontHandlersTable::NewFontDocument()
{
    CFontHandler* handler = CreateNewFontHandler(std::string(), 0, nullptr, nullptr, nullptr, false);
    return handler ? handler->GetDocument() : nullptr;
}

std::vector<CFamilyDocument*> CFontHandlersTable::ProjectsToAddTo(CFontHandler* handler) const
{
    RequireHandler(handler);
    std::vector<CFamilyDocument*> out;
    CDocumentStorage* reader = handler->GetReader();
    // A handler without a reader has no format to judge by, so no project is offered.
    if (!reader)
        return out;
    if (reader->GetKind() == kKindFamily)
    {
        auto* family = static_cast<CFamilyFileConverter*>(reader);
        // A family format qualifies if it meets either condition; it is refused only when it fails
        // both.
        if (!family->CanShareFonts() && !family->OpensSingleFontDirectly())
            return out;
    }
    else if (reader->GetKind() != kKindFont)
        return out;
    // Projects that already refer to the handler are left out, so the same font is not offered to
    // a project twice.
    for (int32_t i = 1; i <= mProjects.GetCount(); ++i)
        if (handler->GetProjectRefCount(mProjects[i]) < 1)
            out.push_back(mProjects[i]);
    return out;
}

bool CFontHandlersTable::HasProjectToAddTo(CFontHandler* handler) const { return !ProjectsToAddTo(handler).empty(); }

void CFontHandlersTable::AddFontToProjects(CFontHandler* handler)
{
    const std::vector<CFamilyDocument*> candidates = ProjectsToAddTo(handler);
    if (candidates.empty())
        return;
    // The font's present embedded state is the starting value for the chooser; without a valid
    // position it starts as false.
    bool embedded = handler->IsPositionValid() ? handler->IsEmbedded() : false;
    CFamilyDocument* chosen = nullptr;
    if (!FontDocServices().ChooseProject(kTitleAddFonts, kPromptAddFonts, candidates, true, embedded, chosen) ||
        !chosen)
        return;
    handler->AddFontToProject(chosen, embedded, true);
}

void CFontHandlersTable::RemoveFontFromProjects(CFontHandler* handler)
{
    RequireHandler(handler);
    std::vector<CFamilyDocument*> candidates;
    for (int32_t i = 1; i <= mProjects.GetCount(); ++i)
        if (handler->GetProjectRefCount(mProjects[i]) > 0)
            candidates.push_back(mProjects[i]);
    CFamilyDocument* picked = nullptr;
    if (candidates.empty())
        return;
    // A single candidate needs only a Yes or No question. With several, the chooser itself is the
    // confirmation and no further question follows.
    if (candidates.size() == 1)
    {
        const std::string text =
            Format("By pressing the Yes button you will remove the font '%s' from the project '%s'. This operation "
                   "is not undoable.\n\nDo you want to continue?",
                   {handler->GetName(), DocumentName(*candidates.front())});
        if (!AnsweredYes(ShowMessageBox(0, text, kStrCaption, kStyleRemoveQuestion)))
            return;
        picked = candidates.front();
    }
    else
    {
        bool embedded = false;
        if (!FontDocServices().ChooseProject(kTitleRemoveFonts, kPromptRemoveFonts, candidates, false, embedded,
                                             picked))
            return;
    }
    if (!picked)
        return;
    picked->RemoveFontHandler(handler);
    handler->DetachToNewHandler(nullptr, DefaultFontFormat());
    // The purge comes last because it may delete the handler. Callers must not use the pointer
    // after this method returns.
    handler->PurgeProjects();
}

void CFontHandlersTable::ExportProjectFonts(std::vector<SSourceFont>& list, int32_t command, std::string* errors)
{
    // Entries without a handler and outline fonts are erased from the caller's own list. Walking
    // backwards keeps the indexes still to be visited valid: a list of 3 is visited as 2, 1, 0.
    for (size_t i = list.size(); i-- > 0;)
        if (!list[i].handler || list[i].handler->GetLocation().IsOutline())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    if (list.empty())
        return;
    if (command != kCmdExportImage && command != kCmdExportOutlineFont && command != kCmdExportImageSet)
        return;
    // A cancel answered No in an earlier run must not stop this one before it starts.
    ProgressCancelFlag = 0;

    // The options need a loaded font to work on, so the list is searched from its end for the
    // first that loads. Image export skips this step.
    if (command != kCmdExportImage)
    {
        CFontHandler* sample = nullptr;
        bool sampleWasLoaded = false;
        for (size_t i = list.size(); i-- > 0 && !sample;)
        {
            // Noted before Load, which would otherwise hide whether the font was in memory
            // already.
            sampleWasLoaded = list[i].handler->IsLoaded();
            if (list[i].handler->Load(true))
                sample = list[i].handler;
        }
        if (!sample)
            return;
        if (!FontExportServices().RunExportOptions(command, *sample->GetLoadedFont()))
        {
            // On Cancel, a sample loaded only for the options is released again.
            if (!sampleWasLoaded)
                sample->ReleaseFont(false);
            return;
        }
    }

    for (const SSourceFont& entry : list)
    {
        if (ProgressCancelFlag != 0)
            break;
        CFontHandler* handler = entry.handler;
        if (handler->GetLocation().IsOutline())
            continue;
        // A font that was in memory before stays there: it may be held
        // nowhere else.
        const bool wasLoaded = handler->IsLoaded();
        // With no error text to collect into, Load is told to report failures itself; otherwise a
        // line is added to errors and the loop goes on.
        if (handler->Load(errors == nullptr))
        {
            // The project's naming is applied only when both parts are present; otherwise the font
            // is exported under the naming it has.
            if (entry.naming && entry.style)
                handler->ApplyNaming(*entry.naming, *entry.style);
            FontExportServices().RunExportCommand(command, *handler->GetLoadedFont());
            if (ProgressCancelFlag != 0)
            {
                const std::string text = Format("Processing of the font '%s' from the file '%s' has been "
                                                "canceled.\nDo you want to process remaining fonts?",
                                                {handler->FormatTitle(), handler->GetLocation().path.string()});
                // Yes clears the flag and the loop continues. Any other answer leaves it set, so
                // the loop stops at its next pass, after the current font has been dealt with
                // below.
                if (AnsweredYes(ShowMessageBox(0, text, kStrCaption, kStyleContinueQuestion)))
                    ProgressCancelFlag = 0;
            }
            if (!wasLoaded)
                handler->ReleaseFont(false);
        }
        else if (errors)
            *errors += Format("The font '%s' from the file '%s' cannot be handled.\n",
                              {handler->FormatTitle(), handler->GetLocation().path.string()});
    }
}
