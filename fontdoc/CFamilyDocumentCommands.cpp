// The commands of a project window that work on the project's list: new
// families, new fonts, the embedded flag, the project's information, Font
// Info, Verify Project, the export of the selected fonts and the item actions
// (Delete, Copy, Cut, Paste, Duplicate).
#include <algorithm>
#include <cstdio>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "core/CommandFailure.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "core/StatusViewer.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CItemActions.h"
#include "fontdoc/PictureFileHooks.h"
#include "fontdoc/CStyle.h"
#include "fontdoc/FontInfoCommand.h"
#include "fontdoc/FontReencodeCommand.h"

namespace
{
// The ids from here to kCmdProjectFontInfo are those that RunProjectCommand carries out and
// UpdateProjectCommand enables, so a new one needs a case in both.
constexpr uint32_t kCmdCreateNewFamily = 32955;
constexpr uint32_t kCmdCreateProjectFont = 32956;
constexpr uint32_t kCmdEmbedded = 32957;
constexpr uint32_t kCmdProperties = 3410;
constexpr uint32_t kCmdDelete = 57632;
constexpr uint32_t kCmdCopy = 57634;
constexpr uint32_t kCmdCut = 57635;
constexpr uint32_t kCmdPaste = 57637;
constexpr uint32_t kCmdDuplicate = 3404;
constexpr uint32_t kCmdVerifyProject = 32889;
constexpr uint32_t kCmdProjectFontInfo = 40553;
// The project's picture exports of the selected fonts; the outline export
// waits for the outline editor's link and stays grey.
constexpr uint32_t kCmdExportImageOfSelection = 32896;
constexpr uint32_t kCmdExportImageSetOfSelection = 32898;
constexpr uint32_t kCmdExportOutlineOfSelection = 32897;
// Caption of information messages: the product name and version with " Information".
constexpr int kStrInformationCaption = 139;

// A function-local static, built on first use, so SetListHooks works whenever it is called. All
// documents share the one pair of hooks, and since either of them may be empty, callers test a
// hook before calling it.
CFamilyDocument::SListHooks& ListHooks()
{
    static CFamilyDocument::SListHooks hooks;
    return hooks;
}

// A family name of new families; a number follows from the second on.
constexpr const char* kUntitledFamily = "Untitled";
// Number 1 is the plain name, so the names tried run "Untitled", "Untitled2" and so on to
// "Untitled97".
constexpr int32_t kLastFamilyNumber = 97;
} // namespace

// Replaces both hooks together: one left empty in the argument is gone afterwards, even if it was
// installed before.
void CFamilyDocument::SetListHooks(SListHooks hooks) { ListHooks() = std::move(hooks); }

// Without a hook the result is the same as with nothing selected, and the commands that work on
// the selection then find no rows to work on.
std::vector<SProjectPosition> CFamilyDocument::GetSelectedPositions() const
{
    return ListHooks().selected ? ListHooks().selected(*this) : std::vector<SProjectPosition>{};
}

// Takes the first name that no family has, so gaps are filled: with "Untitled" and "Untitled2"
// present the new one is "Untitled3", but with only "Untitled2" present it is "Untitled". When all
// 97 are taken it beeps and leaves the project as it was; 0 can mean failure because family
// numbers start at 1.
int32_t CFamilyDocument::CreateNewFamily()
{
    for (int32_t n = 1; n <= kLastFamilyNumber; ++n)
    {
        const std::string name = n == 1 ? std::string(kUntitledFamily) : kUntitledFamily + std::to_string(n);
        if (mStorage.FindFamily(name) != 0)
            continue;
        SFontNamingInfo naming;
        naming.SetFamilyName(name.c_str());
        naming.SetCodePageByName(FontEncodingVectorOption().c_str(), true);
        const int32_t family = mStorage.AddFamily(naming);
        // Set before MarkChanged broadcasts, so that a listener that rebuilds its list already
        // finds the family open.
        mStorage.GetFamily(family)->expanded = 1;
        MarkChanged(true);
        // The row is selected after the broadcast, when a list that rebuilds itself on the change
        // has a row for the new family.
        if (ListHooks().select)
            ListHooks().select(*this, SProjectPosition{family, 0, 0});
        return family;
    }
    StatusViewer::Beep();
    return 0;
}

// The position only supplies the starting values for the dialog: the family name, the style bits
// and perhaps an outline source. The project row (family 0) gives an empty name and style 0. Null
// comes back when nothing is selected, when there is no handlers table, or when the table made no
// handler.
CFontHandler* CFamilyDocument::CreateProjectFont(const SProjectPosition* position, bool rasterize)
{
    SProjectPosition at;
    if (position)
        at = *position;
    else
    {
        const std::vector<SProjectPosition> selected = GetSelectedPositions();
        if (selected.empty())
            return nullptr;
        // With several rows selected the first one decides.
        at = selected.front();
    }
    std::string familyName;
    uint32_t styleBits = 0;
    CFontHandler* source = nullptr;
    if (at.family != 0)
    {
        familyName = mStorage.GetFamily(at.family)->GetNaming().FAMILY_NAME;
        // Going through 16 bits keeps a negative style value from spreading its sign over the
        // upper half: -32768 becomes 0x8000, not 0xFFFF8000.
        if (at.style != 0)
            styleBits = static_cast<uint16_t>(mStorage.GetStyle(at.family, at.style)->GetRecord().MAC_FONT_STYLE);
        // An outline font of the item is the source the new font is made from.
        if (at.style != 0 && at.item != 0)
            if (CFontHandler* item = mStorage.GetFontHandler(at); item && item->GetLocation().IsOutline())
                source = item;
    }
    CFontHandlersTable* table = CFontHandlersTable::Global();
    if (!table)
        return nullptr;
    SProjectPosition made;
    CFontHandler* handler = table->CreateNewFontHandler(familyName, styleBits, this, &made, source, rasterize);
    // Only a handler that this project's storage lists has a row to select; otherwise the
    // selection stays, and the handler is still returned.
    if (handler && mStorage.FindHandler(handler, made) && ListHooks().select)
        ListHooks().select(*this, made);
    return handler;
}

// CollectSelectedSources counts in repeats only the second and later meetings of a font. Adding
// the distinct fonts turns that into the total of meetings: three items of which two are the same
// font give fonts 2 and repeats 1 + 2 = 3.
bool CFamilyDocument::CountSelectedSources(int32_t& families, int32_t& repeats, int32_t& fonts) const
{
    const std::vector<SSourceFont> sources = CollectSelectedSources(families, repeats);
    fonts = static_cast<int32_t>(sources.size());
    repeats += fonts;
    return fonts > 0;
}

// Expands family and style rows into their items and keeps the first meeting of each font. It
// relies on the selection being in row order, with a family before its styles and a style before
// its items; otherwise a font below two selected rows would be walked twice and counted as a
// repeat.
std::vector<SSourceFont> CFamilyDocument::CollectSelectedSources(int32_t& families, int32_t& repeats) const
{
    families = repeats = 0;
    std::vector<SSourceFont> sources;
    auto take = [&](const SProjectPosition& p) {
        const SSourceFont source = mStorage.GetSourceFont(p);
        if (std::find(sources.begin(), sources.end(), source) != sources.end())
            ++repeats;
        else
            sources.push_back(source);
    };
    // Numbers that no row has, so the first row is not taken for a part of an earlier one.
    SProjectPosition last{-1, -1, -1};
    for (const SProjectPosition& p : GetSelectedPositions())
    {
        // A row inside the row just handled is part of it.
        if (p.family == last.family && ((last.style == 0 && last.item == 0) || (p.style == last.style && last.item == 0)))
            continue;
        last = p;
        // The project row adds no fonts; selecting it does not mean the whole project.
        if (p.family < 1)
            continue;
        CFamily* family = mStorage.GetFamily(p.family);
        if (p.style == 0)
        {
            // Counted even when the family is empty, which is how UpdateProjectCommand can offer
            // Delete, Copy and Cut for a family without fonts.
            ++families;
            for (int32_t s = 1; s <= family->GetCount(); ++s)
                for (int32_t i = 1; i <= family->GetStyle(s)->GetCount(); ++i)
                    take(SProjectPosition{p.family, s, i});
        }
        else if (p.item == 0)
        {
            for (int32_t i = 1; i <= family->GetStyle(p.style)->GetCount(); ++i)
                take(SProjectPosition{p.family, p.style, i});
        }
        else
            take(p);
    }
    return sources;
}

// Does nothing without fonts or without the handlers table. The export collects its error text
// instead of stopping to report, so the console comes up once, after the last font.
void CFamilyDocument::ExportSelection(uint32_t command)
{
    int32_t families = 0, repeats = 0;
    std::vector<SSourceFont> sources = CollectSelectedSources(families, repeats);
    CFontHandlersTable* table = CFontHandlersTable::Global();
    if (sources.empty() || !table)
        return;
    std::string errors;
    table->ExportProjectFonts(sources, static_cast<int32_t>(command), &errors);
    if (!errors.empty())
        table->ShowErrorConsole(errors);
}

// Two flags are enough: only embedded rows give 1, only plain rows give 0, and one of each gives
// 2. An empty selection also gives 2, so UpdateProjectCommand asks only when some selected row has
// a font.
int CFamilyDocument::EmbeddedCheckState() const
{
    bool embedded = false, plain = false;
    for (const SProjectPosition& p : GetSelectedPositions())
        (mStorage.IsEmbedded(p) ? embedded : plain) = true;
    return embedded && !plain ? 1 : plain && !embedded ? 0 : 2;
}

// Throws when no converter can write the project's file type; UpdateProjectCommand greys the
// command by the same test. A project can pass and still have remarks, in which case the console
// shows them and the result is true.
bool CFamilyDocument::VerifyProject()
{
    CStorageManager* manager = Manager();
    CDocumentStorage* converter = manager ? manager->FindStorage(mFileType, kCanWrite) : nullptr;
    if (!converter)
        ThrowAssert();
    std::string errors;
    const bool passed = mStorage.Verify(converter, &errors);
    if (passed && errors.empty())
        ShowMessageBox(0, "The project does not have any known problems.", kStrInformationCaption,
                       kMbIconInformation);
    else
        FontDocServices().ShowErrorConsole(errors);
    return passed;
}

// The set points at the project's own naming and style records and at locals of this method, so
// the dialog must be finished with all of them when RunActionDialog returns. Nothing happens for
// the project row or while Font Info cannot be shown.
void CFamilyDocument::ShowFontInfo(const SProjectPosition& position)
{
    if (position.family == 0 || !CanShowFontInfo())
        return;
    // OnFontInfoApplied gets no position with its call and uses this one.
    mFontInfoPosition = position;
    CFamily* family = mStorage.GetFamily(position.family);
    SFontInfoSet set;
    set.owner = this;
    set.familyId = position.family;
    set.styleId = position.style;
    set.fontId = position.item;
    set.naming = &family->GetNaming();
    if (position.style != 0)
    {
        set.style = &family->GetStyle(position.style)->GetRecord();
        set.flags |= kFontInfoStyleEdited;
    }
    CFontHandler* handler = nullptr;
    if (position.style != 0 && position.item != 0)
    {
        handler = mStorage.GetFontHandler(position);
        set.flags |= kFontInfoProjectFont;
        set.handler = handler;
        set.resourceName = handler->GetName();
        // A font that does not load ends the command before the dialog; one that was in memory
        // already is used as it is.
        if (!handler->IsLoaded() && !handler->Load(true))
            return;
        if (CBmpFont* font = handler->GetLoadedFont(); font && !handler->GetLocation().IsOutline())
            SetFontOwnRecords(set, *font);
        // The family and style records go with a font only while Ctrl is held.
        const auto& hooks = CFontDocument::EditingHooks();
        // A missing hook counts as Ctrl not held, so the font then shows its own records alone.
        if (!(hooks.isControlDown && hooks.isControlDown()))
        {
            set.naming = nullptr;
            set.style = nullptr;
        }
    }
    SFontInfoRequest request;
    request.set = &set;
    request.receiver = this;
    SActionDialogRequest dialog;
    dialog.dialogName = kFontInfoDialogName;
    dialog.extra = &request;
    RunActionDialog(dialog);
    // A font loaded for the dialog goes back out of memory, with its changes.
    if (handler && handler->IsLoaded() && !handler->GetDocument())
        handler->UnloadFont();
}

// The fonts get the new records first, so that the redrawn list and the listeners to the broadcast
// find them in place.
void CFamilyDocument::OnFontInfoApplied()
{
    mStorage.ApplyNaming(mFontInfoPosition);
    InvalidateView();
    MarkChanged(true);
}

// Code pages are 1-based here and in the result, while the dialog's selection is 0-based:
// selection 4 means code page 5. Every way out before the user's Yes returns -1 with the family
// untouched.
int32_t CFamilyDocument::ReencodeFamily(int32_t codePage, int32_t familyId)
{
    if (familyId < 1 || familyId > mStorage.GetCount())
        return -1;
    CFamily* family = mStorage.GetFamily(familyId);
    SReencodeRequest request;
    request.kind = kReencodeCodePage;
    // A family without a code page (0 or less) starts the dialog at the first one.
    request.source = std::max(codePage, 1);
    SActionDialogRequest dialog;
    dialog.dialogName = "CReencodeFontDialog";
    dialog.extra = &request;
    if (RunActionDialog(dialog) != kIdOk || request.selection < 0)
        return -1;
    const CodePageArray* pages = CodePageArray::Global();
    const CCodePage* target = pages ? pages->GetCodePage(request.selection + 1) : nullptr;
    if (!target)
        return -1;
    // A long family name is cut to fit; snprintf ends the text within the 512 bytes either way.
    char question[512];
    std::snprintf(question, sizeof question,
                  "By pressing the Yes button you will reencode %d font(s) from the family '%s'. This operation is "
                  "not undoable.\n\nDo you want to continue?",
                  family->CountFonts(0, true), family->GetNaming().FAMILY_NAME.c_str());
    if (!AnsweredYes(ShowMessageBox(0, question, kStrCaption, kMbYesNo | kMbIconExclamation)))
        return -1;
    std::string errors;
    // The fonts in memory stay there: Font Info may be editing one of them.
    const uint32_t options = kReencodeKeepLoaded | (request.readingOrder ? kReencodeByOrder : 0);
    const int32_t result = family->Reencode(target, options, &errors);
    // The family's record follows its fonts, whatever the Font Info dialog does next.
    family->GetNaming().SetCodePage(request.selection + 1, false);
    // Only the low 16 bits of the result bring up the console. Such a failure does not take back
    // the rest: the family record already has the new code page, and the project is marked changed
    // with some fonts possibly still in the old one.
    if ((result & 0xFFFF) != 0)
        FontDocServices().ShowErrorConsole(errors.empty() ? "The fonts of the family could not all be reencoded."
                                                          : errors);
    InvalidateView();
    MarkChanged(true);
    return request.selection + 1;
}

void CFamilyDocument::CountUnicodeRanges(int32_t familyId, int32_t styleId, int32_t* counts, int32_t n)
{
    // The family number is tested first because GetFamily is called with it for the style count.
    // On a number out of range the counts stay as the caller passed them.
    if (familyId < 1 || familyId > mStorage.GetCount() || styleId < 1 ||
        styleId > mStorage.GetFamily(familyId)->GetCount())
        return;
    mStorage.CountUnicodeRanges({familyId, styleId, 0}, counts, n);
}

void CFamilyDocument::ToggleEmbedded()
{
    // Decided over the whole selection before any row is changed, so a mixed selection becomes
    // uniform: embedded, plain, plain turns all three off, and the next call turns all three on.
    const std::vector<SProjectPosition> selected = GetSelectedPositions();
    bool anyEmbedded = false;
    for (const SProjectPosition& p : selected)
        anyEmbedded = anyEmbedded || mStorage.IsEmbedded(p);
    for (const SProjectPosition& p : selected)
        mStorage.SetEmbedded(p, !anyEmbedded);
    InvalidateView();
    SetModified(true);
}

// A command that throws still returns true: it was one of the project's commands, and false would
// tell the caller that the id is unknown here.
bool CFamilyDocument::ExecuteProjectCommand(uint32_t command)
{
    try
    {
        return RunProjectCommand(command);
    }
    catch (...)
    {
        ReportCommandFailure("The command could not be completed", std::current_exception());
        return true;
    }
}

// True means that the id belongs to the project, not that anything was done: a cancelled dialog or
// an empty selection gives true as well.
bool CFamilyDocument::RunProjectCommand(uint32_t command)
{
    switch (command)
    {
    case kCmdCreateNewFamily: CreateNewFamily(); return true;
    case kCmdCreateProjectFont: CreateProjectFont(nullptr, false); return true;
    case kCmdEmbedded: ToggleEmbedded(); return true;
    case kCmdVerifyProject: VerifyProject(); return true;
    case kCmdProjectFontInfo:
    {
        const std::vector<SProjectPosition> selected = GetSelectedPositions();
        if (!selected.empty())
            ShowFontInfo(selected.front());
        return true;
    }
    case kCmdExportImageOfSelection:
    case kCmdExportOutlineOfSelection:
    case kCmdExportImageSetOfSelection: ExportSelection(command); return true;
    case kCmdProperties: FontDocServices().RunProjectInfo(*this); return true;
    case kCmdDelete: CRemoveFontsAction(*this, true).Run(); return true;
    case kCmdCopy: CCopyFontsAction(*this).Run(); return true;
    case kCmdCut: CCutFontsAction(*this).Run(); return true;
    case kCmdDuplicate: CDuplicateFontsAction(*this).Run(); return true;
    case kCmdPaste:
    {
        // Kept in a local until Run returns, because the paste action is given a pointer to its
        // first element. A null pointer tells it that no row is selected.
        const std::vector<SProjectPosition> selected = GetSelectedPositions();
        CPasteFontsAction(*this, selected.empty() ? nullptr : &selected.front()).Run();
        return true;
    }
    default: return false;
    }
}

// Answers for the same ids as RunProjectCommand; false leaves the state of other commands to the
// caller.
bool CFamilyDocument::UpdateProjectCommand(CCmdUI& ui)
{
    switch (ui.m_nID)
    {
    case kCmdCreateNewFamily:
    case kCmdProperties: ui.Enable(true); return true;
    // Verifying needs a format that writes the project.
    case kCmdVerifyProject:
    {
        CStorageManager* manager = Manager();
        ui.Enable(manager && manager->FindStorage(mFileType, kCanWrite));
        return true;
    }
    case kCmdCreateProjectFont: ui.Enable(!GetSelectedPositions().empty()); return true;
    case kCmdProjectFontInfo: ui.Enable(CanShowFontInfo() && !GetSelectedPositions().empty()); return true;
    case kCmdDelete:
    case kCmdCopy:
    case kCmdCut:
    case kCmdDuplicate:
    case kCmdExportImageOfSelection:
    case kCmdExportOutlineOfSelection:
    case kCmdExportImageSetOfSelection:
    {
        int32_t families = 0, repeats = 0, fonts = 0;
        const bool any = CountSelectedSources(families, repeats, fonts);
        // Duplicate and the exports take fonts only; the others also take empty families.
        const bool fontsOnly = ui.m_nID != kCmdDelete && ui.m_nID != kCmdCopy && ui.m_nID != kCmdCut;
        // Export Image saves through the application's picture writer.
        const bool writer = ui.m_nID != kCmdExportImageOfSelection || PictureFileHooks().Installed();
        // An empty selected family has fonts 0 and families 1, so Delete, Copy and Cut are on
        // while Duplicate and the exports are off. An empty selected style has 0 of both and turns
        // all of them off.
        ui.Enable(writer && (fontsOnly ? fonts > 0 : any || families > 0));
        return true;
    }
    case kCmdPaste: ui.Enable(FontDocServices().HasFontItemsOnClipboard()); return true;
    case kCmdEmbedded:
    {
        // A selected row without a font below it has nothing to embed.
        bool any = false;
        for (const SProjectPosition& p : GetSelectedPositions())
            any = any || mStorage.CountFontsAt(p) > 0;
        ui.Enable(any);
        ui.SetCheck(any ? EmbeddedCheckState() : 0);
        return true;
    }
    default: return false;
    }
}

// Matches the family by name and then the style by its flags, and makes the font agree with
// whatever records it finds. It neither adds the font nor marks the project changed; the result
// tells the caller that the project has grown.
bool CFamilyDocument::FindOrCreateFamilyAndStyle(CBmpFont& font, SProjectPosition& position)
{
    CProjectStorage& storage = GetStorage();
    bool created = false;
    int32_t family = storage.FindFamily(font.GetNaming().FAMILY_NAME);
    // The project's record wins over the font's: the whole naming is replaced, not just the name
    // that matched.
    if (family)
        font.GetNaming() = storage.GetFamily(family)->GetNaming();
    else
    {
        family = storage.AddFamily(font.GetNaming());
        created = true;
    }
    CFamily* record = storage.GetFamily(family);
    int32_t style = record->FindStyle(static_cast<uint16_t>(font.GetStyle().MAC_FONT_STYLE));
    if (style)
        font.GetStyle() = record->GetStyle(style)->GetRecord();
    else
    {
        style = record->AddStyle(font.GetStyle());
        created = true;
    }
    position.family = family;
    position.style = style;
    // Item 0 names the style row, as the font is not yet an item of it.
    position.item = 0;
    return created;
}

std::vector<std::pair<std::string, std::string>> CFamilyDocument::ListProjectUses(const CFontHandler* handler) const
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (!handler)
        return rows;
    std::vector<SSourceFont> places;
    GetStorage().CollectSourcesOf(handler, places);
    const std::string file = GetStorage().GetPath().filename().string();
    // Stand in for a place that carries no naming or style, so that FormatTitle gets valid
    // references.
    static const SFontNamingInfo kNoNaming;
    static const CStyleInfo kNoStyle;
    for (const SSourceFont& place : places)
        rows.emplace_back(handler->FormatTitle(place.naming ? *place.naming : kNoNaming,
                                               place.style ? *place.style : kNoStyle),
                          file);
    return rows;
}
