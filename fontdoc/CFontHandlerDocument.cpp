// The font handler's link to the font document that edits its font.
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/ColorTableArray.h"
#include "core/AppServices.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocumentHooks.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlerDetail.h"
#include "outline/bridge/COutlineFont.h"

// Returns true just when the handler has deleted itself, so the caller must not touch it after
// that. A document other than the linked one changes nothing.
bool CFontHandler::OnDocumentClosed(LDocument* document)
{
    if (!document || document != mDocument)
        return false;
    // The hooks are fetched before the link is cleared, because they are still needed below.
    CFontDocumentHooks* hooks = HooksOf(mDocument);
    mDocument = nullptr;
    SetCurrentProject(nullptr, nullptr, false);
    // The document has to drop its references into the font before the reset below frees it.
    if (hooks)
        hooks->ReleaseFontReferences();
    // The file or the temporary stream keeps the saved state.
    mFont.reset();
    // While a project still lists the handler it stays alive without a font, and a later open
    // loads the font again.
    if (!mProjects.empty())
    {
        RedrawProjectViews();
        return false;
    }
    if (hooks)
        hooks->ForgetHandler();
    DeleteSelf();
    return true;
}

bool CFontHandler::AskDocumentToSave()
{
    if (!mDocument)
        return false;
    return mDocument->AskSaveChanges(false, kSaveCloseFont);
}

void CFontHandler::SaveDocumentIfModified()
{
    if (!mDocument || !mDocument->IsModified())
        return;
    if (CFontDocumentHooks* hooks = HooksOf(mDocument))
        hooks->SaveNow();
    else
        mDocument->Save();
}

LDocument* CFontHandler::OpenDocument()
{
    if (!mDocument)
    {
        // With no loaded font, no own file and no temporary stream there is nothing to load from.
        if (!IsLoaded() && !HasOwnFile() && !mTemp)
            return nullptr;
        if (!Load(true))
            return nullptr;
        if (mLocation.IsOutline())
        {
            ShowMessageBox(0,
                           "Pixmarque cannot edit outline fonts. Use Kerovia or Quenlark applications instead.",
                           kStrCaption, kMbIconStop);
            return nullptr;
        }
        LDocument* document = FontDocServices().CreateFontDocument(*this);
        // CreateFontDocument receives the handler and may link itself, so the link is set here
        // just when it is still missing.
        if (document && !mDocument)
            SetDocument(document);
    }
    // This runs for an already open document too: the first listed project becomes current and its
    // naming is applied to the font.
    if (mDocument && !mProjects.empty())
        SetCurrentProject(mProjects.front().project, nullptr, true);
    return mDocument;
}

LDocument* CFontHandler::OpenFromProject(CFamilyDocument* project, const SProjectPosition& position)
{
    if (mDocument)
    {
        if (CFontDocumentHooks* hooks = HooksOf(mDocument))
            hooks->BringToFront();
        return mDocument;
    }
    if (!project)
        return nullptr;
    // A slot without a stored font gets a new one through the dialog. If the position is stale,
    // naming and style keep their default values.
    if (!IsLoaded() && !HasOwnFile() && !mTemp)
    {
        SFontNamingInfo naming;
        CStyleInfo style;
        ProjectNamingAt(project, position, naming, style);
        if (!CreateFontFromProjectSlot(naming, style))
            return nullptr;
    }
    else if (!Load(true))
        return nullptr;
    // The handler's real place in the project wins over the position passed in, which may be out
    // of date; the latter is the fallback.
    SProjectPosition found = position;
    if (!project->GetStorage().FindHandler(this, found))
        found = position;
    bool madeDocument = false;
    LDocument* result = nullptr;
    if (!mLocation.IsOutline())
    {
        SFontNamingInfo naming;
        CStyleInfo style;
        // The project's naming goes onto the font before the document is created, so the document
        // starts with it.
        if (ProjectNamingAt(project, found, naming, style))
            SetNamingAndStyle(naming, style);
        LDocument* document = FontDocServices().CreateFontDocument(*this);
        if (document && !mDocument)
            SetDocument(document);
        madeDocument = mDocument != nullptr;
        result = mDocument;
    }
    else
    {
        bool rasterize = false;
        if (!FontDocServices().AskMakeBitmapFromOutline(rasterize))
            return nullptr;
        // The conversion can delete this handler. The local copy of the shared flag outlives it
        // and tells whether members may still be used.
        std::shared_ptr<bool> alive = mAlive;
        result = FontDocServices().MakeBitmapFontFromOutline(*project, found, *this, rasterize);
        if (!*alive)
            return result;
    }
    // A document made above already has the project's naming, so it is applied here just when none
    // was made.
    SetCurrentProject(project, &found, !madeDocument);
    return result;
}

bool CFontHandler::CreateFontFromProjectSlot(const SFontNamingInfo& naming, const CStyleInfo& style)
{
    if (IsLoaded())
        return false;
    SNewFontChoice choice;
    choice.familyName = naming.FAMILY_NAME;
    // The dialog gets the two lowest style bits, so a value of 6 is passed as 2. The full style is
    // set on the font below.
    choice.style = style.MAC_FONT_STYLE & 3;
    choice.codePage = naming.codePageIndex;
    if (const uint32_t type = GetTypeCode())
        choice.targetFormat = type;
    if (!FontDocServices().RunNewFontDialog(choice, true))
        return false;
    auto font = std::make_unique<CBmpFont>();
    font->SetNamingInfo(naming);
    font->GetStyle() = style;
    // The dialog's choices come after the project's naming and style, so they can override them.
    ApplyNewFontChoice(*font, choice);
    mFont = std::move(font);
    SetSizeInfo(mFont->GetDimensions().GetPixelSize(false), static_cast<int16_t>(mFont->GetDepth()),
                mFont->IsGrayscale());
    return true;
}
