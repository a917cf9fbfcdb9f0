/*
 * Collects a font's glyphs as outlines with images and hands them to the outline editor or to a
 * ZNB file. RunDialog settles the trace settings and the target, ChangeGlyph then adds one
 * KVLinkGlyph per glyph to mList, and EndGlyphs passes the list to SaveZNB or SendOverLink. When
 * the link cannot be opened, SendOverLink may fall back to SaveZNB. The trace mode and the
 * don't-ask flag live with the caller and are reached through pointers, so answers given in a
 * dialog outlast the action. The functions at the end wrap the action for a font window and for a
 * project.
 */
#include "fontdoc/CKVExportAction.h"

#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CGlyphsList.h"
#include "core/AppServices.h"
#include "core/Rounding.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/KeroviaExport.h"
#include "fontdoc/TraceFailure.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "outline/bridge/TracerSettings.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/IMAGE.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "pixmap/ThresholdSettings.h"

namespace
{
constexpr const char* kTextCannotWrite = "Cannot write to the file.\nCheck for insufficient disk space.";

// Converts pixels to font units and clamps before the cast, so a large glyph stops at the int16_t
// limits and does not wrap. With 62.5 units per pixel, 10 pixels become 625.
int16_t Units(double pixels, double unitsPerPixel)
{
    return static_cast<int16_t>(RoundHalfDownClamped(pixels * unitsPerPixel, -32768, 32767));
}
} // namespace

CKVExportAction::CKVExportAction(bool detached, CBmpFont* font, int32_t* alwaysApply, int32_t* traceMode)
    : CFontTransformAction(detached, font, kTitle), mAlwaysApply(alwaysApply), mTraceMode(traceMode)
{
    if (font)
    {
        const int32_t pixels = font->GetDimensions().GetPixelSize(false);
        // Units per pixel on an em of 1000: a pixel size of 16 gives 62.5. A size of 0 makes one
        // pixel a whole em.
        mScale = pixels > 0 ? 1000.0 / pixels : 1000.0;
    }
    if (KVLinkNewGlyphList(&mList) != 0)
        throw kKVNoMemory;
}

CKVExportAction::CKVExportAction(bool detached, CBmpFont* font, const SKVPresetTarget& preset,
                                 int32_t* alwaysApply, int32_t* traceMode)
    : CKVExportAction(detached, font, alwaysApply, traceMode)
{
    mHasPreset = true;
    mPreset = preset;
    // Target 1 means a new font and 2 upwards an open one, so font index 0 is stored as 2.
    // SendOverLink takes the 2 off again.
    mTargetFont = preset.fontIndex + 2;
}

CKVExportAction::~CKVExportAction()
{
    if (mList)
    {
        // The glyphs are freed while the list still exists. Handles whose outline SaveZNB passed
        // to its FONT hold a null glyph by now, so that outline is not freed twice.
        KVLinkFreeGlyphList(mList);
        KVLinkDeleteList(mList);
    }
}

bool CKVExportAction::RunDialog()
{
    // A font without a window has no selection: the whole font goes.
    if (mTarget->IsBareFont())
        gApplyToWholeFont = 1;
    if (!mFont || !AskTraceSettings())
        return false;
    // A file needs no target font, and a preset already names one, so the target dialog is left
    // out for both.
    if (KeroviaOptions().SaveZNB() || mHasPreset)
        return true;
    return ChooseKeroviaTarget(mTargetFont);
}

// Picks the questions by font and settings. A set don't-ask flag skips them all. A font with
// outlines gets the export dialog if askEachTime is on, or else the tracing options if the mode is
// 1, which traces every bitmap. A font without outlines can only be traced, so it gets the tracing
// options.
bool CKVExportAction::AskTraceSettings()
{
    if (!mFont)
        return false;
    const SKeroviaOptions& options = KeroviaOptions();
    const bool always = mAlwaysApply && *mAlwaysApply;
    if (!always)
    {
        const bool deep = mFont->GetDepth() > 1;
        auto traceOptions = [&] {
            SActionDialogRequest request;
            request.dialogName = "CTracingOptionsDialog";
            request.fontAction = this;
            // The dialog works on a copy, written back after OK, so Cancel leaves the caller's
            // flag as it was.
            int32_t dontAsk = mAlwaysApply ? *mAlwaysApply : 0;
            request.extra = &dontAsk;
            const int answer = RunActionDialog(request);
            if (answer != kIdOk)
                return false;
            if (mAlwaysApply)
                *mAlwaysApply = dontAsk;
            return true;
        };
        if (mFont->GetGlyphs().HasOutlines())
        {
            if (options.Get(options.askEachTime, 1))
            {
                // Filled with the current settings and, like dontAsk, copied back only after OK.
                SKeroviaExportChoice choice;
                choice.traceMode = TraceMode();
                choice.alwaysApply = mAlwaysApply ? *mAlwaysApply : 0;
                choice.deepFont = deep;
                SActionDialogRequest request;
                request.dialogName = "CKeroviaExportDialog";
                request.fontAction = this;
                request.extra = &choice;
                const int answer = RunActionDialog(request);
                if (answer != kIdOk)
                    return false;
                if (mAlwaysApply)
                    *mAlwaysApply = choice.alwaysApply;
                if (mTraceMode)
                    *mTraceMode = choice.traceMode;
            }
            else if (TraceMode() == 1 && !traceOptions())
                return false;
        }
        else if (!traceOptions())
            return false;
    }
    return true;
}

// Setting mPreview also makes EndGlyphs return at once, so a preview neither sends nor saves.
void CKVExportAction::ProcessSample(CGlyph* glyph)
{
    // A preview shows the glyph's pixels: nothing is traced or collected.
    mPreview = 1;
    if (!mFont || !glyph)
        return;
    mFont->SetupPixMap(mWork);
    glyph->GetPixMap(mWork, false);
    ReleaseWork();
}

// Builds one link glyph and appends it to mList. The result is 0 on every path because the font
// itself is not altered. A glyph that fails at any step is dropped, and the export goes on with
// the next one.
int32_t CKVExportAction::ChangeGlyph(bool alreadyDone)
{
    if (alreadyDone || !mCurrentGlyph || !mList)
        return 0;
    KVLinkGlyph* handle = nullptr;
    if (KVLinkNewGlyph(&handle) != 0)
        return 0;
    // Frees the handle on every early return or exception until the list has taken it over.
    std::unique_ptr<KVLinkGlyph, int (*)(KVLinkGlyph*)> owned(handle, KVLinkFreeGlyph);
    try
    {
        CGlyph& glyph = *mCurrentGlyph;
        const double px = mFont->GetDimensions().GetPixelSize(true);
        const double py = mFont->GetDimensions().GetPixelSize(false);
        // Each axis has its own scale, since pixels need not be square: sizes of 8 across and 16
        // down give 125 and 62.5 units per pixel.
        const double ux = px > 0 ? 1000.0 / px : 1000.0, uy = py > 0 ? 1000.0 / py : 1000.0;
        if (glyph.HasBitmap())
        {
            CONTOUR contour(1);
            const STracingOptions tracing = CurrentTracerSettings();
            const int32_t mode = TraceMode();
            // Mode 1 always traces. Mode 2 uses the kept outline and never traces, so a glyph
            // without one goes with no contour. Any other mode, such as 0, prefers the kept
            // outline and traces where there is none.
            if (mode != 1 && glyph.HasOutline())
                glyph.GetOutline()->ToCONTOUR(&contour, 1000.0, true);
            else if (mode != 2)
            {
                glyph.GetPixMap(mWork, false);
                COutlineContour traced;
                // Without a pixel size a pixel is an em, as for the units above.
                const auto pixels = [](double v) { return v > 0 ? static_cast<int32_t>(v) : 1; };
                const bool done = traced.TraceSmooth(mWork, pixels(px), pixels(py), 1000.0, tracing, true);
                ReleaseWork();
                if (done)
                    traced.ToCONTOUR(&contour, 1000.0, true);
                else
                {
                    // The glyph goes with the outline it keeps, when it has one.
                    ++mTraceFailures;
                    if (glyph.HasOutline())
                        glyph.GetOutline()->ToCONTOUR(&contour, 1000.0, true);
                }
            }
            // The image is drawn in every trace mode, with the same threshold the tracing settings
            // hold.
            IMAGE image;
            glyph.DrawMask(mWork, tracing.Threshold(), &image, true);
            ReleaseWork();
            if (!image.IsEmpty())
            {
                const SGlyphRect r = glyph.GetBoundsRect();
                // Pixel rows count downwards and font units upwards, so the bottom edge is
                // negated. With bottom 2, height 12 and 62.5 units per pixel, the box runs from
                // -125 up to 625.
                const int32_t x0 = r.left, y0 = -r.bottom;
                KVImageRecord record;
                record.width = static_cast<int16_t>(image.width);
                record.height = static_cast<int16_t>(image.height);
                record.rowBytes = static_cast<int16_t>(image.rowBytes);
                // Points into the image's own buffer, so image has to live until
                // KVLinkSetGlyphImage returns.
                record.rows = image.data;
                record.box[0] = Units(x0, ux);
                record.box[1] = Units(y0, uy);
                record.box[2] = Units(x0 + image.width, ux);
                record.box[3] = Units(y0 + image.height, uy);
                if (KVLinkSetGlyphImage(handle, &record) != 0)
                    return 0;
            }
            if (contour.count > 0)
                handle->glyph->AppendNodesFrom(&contour, 0, contour.count);
        }
        // Reached without a bitmap too: such a glyph goes with its name, Unicode values and
        // advance, but with neither contour nor image.
        KVLinkSetGlyphName(handle, glyph.GetName().c_str());
        const auto& values = glyph.GetUnicodes().values;
        for (size_t i = 0; i < values.size(); ++i)
            KVLinkAddUnicode(handle, values[i]);
        KVLinkSetAdvance(handle, Units(glyph.GetAdvance(), ux));
        if (KVLinkAppendGlyph(mList, handle) != 0)
            return 0;
        // The list owns the handle once the append has succeeded. Releasing earlier would leak it
        // on failure, and not releasing would free it twice.
        owned.release();
        ++mCount;
    }
    catch (...)
    {
        // A glyph that cannot be transferred is left out.
        ReleaseWork();
    }
    return 0;
}

// Takes the first name that is not empty: face, family, then document.
std::string CKVExportAction::ProposedName() const
{
    std::string name = mFont ? mFont->GetStyle().FACE_NAME : std::string();
    if (name.empty() && mFont)
        name = mFont->GetNaming().FAMILY_NAME;
    if (name.empty() && mDocument)
        mDocument->GetDocumentName(name);
    name = SafeFileName(name);
    // Tested again after SafeFileName, which may leave nothing of a name.
    if (name.empty())
        name = "Untitled";
    return name + ".znb";
}

void CKVExportAction::EndGlyphs()
{
    if (mPreview)
        return;
    // Reported before the count is checked, so the user hears of failed traces even when no glyph
    // was collected.
    if (mTraceFailures > 0)
        ReportTraceFailure();
    // With no glyphs collected, neither an empty file nor an empty font is made.
    if (mCount == 0)
        return;
    if (KeroviaOptions().SaveZNB())
        SaveZNB();
    else
        SendOverLink();
}

void CKVExportAction::SaveZNB()
{
    FONT outline(0);
    FillFontInfo(*mFont, outline);
    FillFontMetrics(*mFont, outline, mScale);
    // Moves the outlines from the list into the FONT. A glyph that AddGlyph refuses with -1 stays
    // with its handle and is freed with the list. Afterwards the list has lost the moved outlines
    // and can't be sent over the link.
    for (KVLinkGlyph* handle : *mList->items)
        if (handle && handle->glyph && outline.AddGlyph(handle->glyph, 0) != -1)
            handle->glyph = nullptr; // the font owns it now
    const std::filesystem::path path = AskZnbPath(ProposedName());
    // A cancelled file dialog ends the export without a message and leaves mSavedPath as it was.
    if (path.empty())
        return;
    ZNBWriter writer(path);
    // What the outline editor reads: the extended font information, no encodings block, caller tag 0.
    writer.options = 4;
    writer.originTag = 0;
    const bool written = writer.WriteFont(&outline, nullptr) != 0;
    // Close stands first so that it runs even after a failed write; a failure of either one brings
    // the message.
    if (!writer.Close() || !written)
    {
        ShowMessageBox(0, kTextCannotWrite, kStrCaption, kMbIconStop);
        return;
    }
    mSavedPath = path;
}

// Sends the list in steps that each run only while code is 0, so the first error skips the rest
// and is the one reported. The link is closed on every path that opened one.
void CKVExportAction::SendOverLink()
{
    KVLinkHandle* link = nullptr;
    const SKeroviaOptions& options = KeroviaOptions();
    int code = mHasPreset ? KVLinkOpenEx(mPreset.linkValue, 0, &link)
                          : KVLinkOpen(options.Get(options.serverMode, 0), nullptr, 0, &link);
    auto fail = [&](int failure) {
        mLinkResult = failure;
        ReportLinkError(failure);
    };
    if (code != 0)
    {
        // No editor answers: the file is offered instead.
        mLinkResult = code;
        // A failed open may still have set the link, so it is tested and closed before the file is
        // offered.
        if (link)
            KVLinkClose(link);
        if (OfferZnbInstead(code))
            SaveZNB();
        return;
    }
    {
        try
        {
            code = KVLinkPing(link);
            int32_t font = -1;
            if (code == 0)
            {
                // Target 4 means the open font with index 2; target 1 asks the editor for a new
                // font and takes the index it returns.
                if (mTargetFont >= 2)
                    font = mTargetFont - 2;
                else
                    code = KVLinkNewFont(link, &font);
            }
            // An answer without an error but also without a font index is treated as a failure,
            // since no later call could name the font.
            if (code == 0 && font < 0)
                code = kKVNoInterface;
            // Names and metrics go to a newly made font alone; an existing font keeps its own.
            if (code == 0 && mTargetFont == 1 && !mHasPreset)
            {
                const CStyleInfo& style = mFont->GetStyle();
                const SFontNamingInfo& naming = mFont->GetNaming();
                // The table holds pointers into mFont's naming and style, so no text is copied.
                // Empty strings are skipped below, leaving the editor's own values.
                const std::pair<int32_t, const std::string*> strings[] = {
                    {kKVStrFamilyName, &naming.FAMILY_NAME}, {kKVStrFontName, &style.FONT_NAME},
                    {kKVStrFaceName, &style.FACE_NAME},      {kKVStrMenuName, &style.MENU_NAME},
                    {kKVStrAddStyleName, &style.ADD_STYLE_NAME}, {kKVStrWeightName, &style.WEIGHT_NAME},
                    {kKVStrSetWidthName, &style.SETWIDTH_NAME},  {kKVStrVersion, &style.VERSION},
                    {kKVStrCopyright, &naming.COPYRIGHT},        {kKVStrFoundry, &naming.FOUNDRY},
                    {kKVStrNotice, &naming.NOTICE},              {kKVStrUniqueId, &style.UNIQUE_FONT_ID}};
                for (const auto& [id, text] : strings)
                    if (code == 0 && !text->empty())
                        code = KVLinkSetStringProperty(link, font, id, 0, text->c_str());
                const CFontDimensions& d = mFont->GetDimensions();
                auto r = [this](int32_t v) { return RoundHalfDownToInt(v * mScale); };
                // The average width is sent as a tenth of the scaled value, cut to a whole number:
                // 6 pixels at 62.5 give 375, sent as 37.
                const int32_t averageRounded = r(d.AVERAGE_WIDTH);
                const std::pair<int32_t, int32_t> metrics[] = {
                    {kKVNumAscender, r(d.FONT_ASCENT)},
                    {kKVNumDescender, -r(d.FONT_DESCENT)},
                    {kKVNumXHeight, r(d.X_HEIGHT)},
                    {kKVNumCapHeight, r(d.CAP_HEIGHT)},
                    {kKVNumAverageWidth, static_cast<int32_t>(averageRounded * 0.1)},
                    {kKVNumUnderlinePosition, r(d.UNDERLINE_POSITION)},
                    {kKVNumUnderlineThickness, r(d.UNDERLINE_THICKNESS)}};
                for (const auto& [id, value] : metrics)
                {
                    // The average width is judged by its value before the division, so a scaled 6
                    // is still sent although its tenth is 0. Other metrics are skipped when they
                    // are 0.
                    const bool send = id == kKVNumAverageWidth ? averageRounded != 0 : value != 0;
                    if (code == 0 && send)
                        code = KVLinkSetNumberProperty(link, font, id, 0, value);
                }
                if (code == 0 && !naming.TRADEMARK.empty())
                    code = KVLinkSetStringProperty(link, font, kKVStrTrademark, 0, naming.TRADEMARK.c_str());
                // These are plain numbers, not lengths, so they are sent without scaling.
                const std::pair<int32_t, int32_t> numbers[] = {{kKVNumMajorVersion, style.HI_VERSION},
                                                               {kKVNumMinorVersion, style.LO_VERSION},
                                                               {kKVNumMacStyle, style.MAC_FONT_STYLE},
                                                               {kKVNumCreationYear, naming.CREATION_YEAR},
                                                               {kKVNumWindowsCharset, naming.MS_CHARSET}};
                for (const auto& [id, value] : numbers)
                    if (code == 0 && value != 0)
                        code = KVLinkSetNumberProperty(link, font, id, 0, value);
            }
            const uint8_t replace = static_cast<uint8_t>(options.Get(options.replace, 0));
            if (code == 0 && mHasPreset)
            {
                code = KVLinkReplaceGlyphs(link, font, mPreset.replaceTarget, mList, replace, 1, 1000, nullptr);
                // Just this one code leads to adding the glyphs; any other error from the
                // replacing stands and is reported.
                if (code == kKVCannotReplace)
                    code = KVLinkPutGlyphs(link, font, mList, replace, 1, 1000);
            }
            else if (code == 0)
                code = KVLinkPutGlyphs(link, font, mList, replace, 1, 1000);
            // The font is closed off only once all glyphs have gone through without an error.
            if (code == 0)
                code = KVLinkEndFont(link, font);
            if (code != 0)
                fail(code);
        }
        catch (...)
        {
            // An exception has no link code of its own, so it is shown as a missing interface, and
            // the link is still closed below.
            fail(kKVNoInterface);
        }
    }
    if (link)
        KVLinkClose(link);
}

// Also the guard of RunExportOutlineFont, so the menu rule and the command cannot disagree. A font
// without glyphs has nothing to export.
bool CanExportOutlineFont(const CFontDocument& document)
{
    // The export asks its settings in these dialogs; without them it cannot run.
    const CBmpFont* font = document.GetFont();
    return font && font->GetGlyphCount() > 0 && HasActionDialog("CTracingOptionsDialog") &&
           HasActionDialog("CKeroviaExportDialog") && HasActionDialog("CKeroviaTargetDialog");
}

void RunExportOutlineFont(CFontDocument& document)
{
    if (!CanExportOutlineFont(document))
        return;
    // Ctrl held: the document's settings are asked for again.
    const auto& hooks = CFontDocument::EditingHooks();
    // The hook may be unset. Clearing the flag before Run makes AskTraceSettings ask again, as the
    // action reads the same variable.
    if (hooks.isControlDown && hooks.isControlDown())
        document.OutlineExportAlwaysApply() = 0;
    CKVExportAction action(false, document.GetFont(), &document.OutlineExportAlwaysApply(),
                           KeroviaOptions().outlineMode);
    action.Run();
}

// The action is built just to ask: no glyph is processed and its empty list goes with it. The
// answers stay in the options, where RunProjectOutlineExport finds the trace mode. False means the
// user cancelled.
bool AskProjectOutlineExport(CBmpFont& sample)
{
    const SKeroviaOptions& options = KeroviaOptions();
    CKVExportAction action(true, &sample, options.dontAskAgain, options.outlineMode);
    return action.AskTraceSettings();
}

void RunProjectOutlineExport(CBmpFont& font)
{
    // The trace settings were asked once for all fonts; each font still
    // chooses its place in the editor, or its file.
    int32_t alwaysApply = 1;
    // The flag of 1 makes AskTraceSettings pass without a dialog. It is a local, so the user's own
    // setting stays as it is, and it must be declared before the action that points to it.
    CKVExportAction action(true, &font, &alwaysApply, KeroviaOptions().outlineMode);
    action.Run();
}
