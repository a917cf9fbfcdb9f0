/*
 * Turns a bitmap font into an outline font whose pixels are drawn as shapes, writes that font as
 * ZNB bytes in memory and delivers the bytes over a link to the outline editor or into a file.
 * RunDialog copies the shared settings into mSettings, Prepare derives step, ratio and inset from
 * the copy, ChangeGlyph adds the built glyphs to mOutline, and EndGlyphs writes and delivers the
 * result. The steps have to be computed before the first glyph is built, because the shapes are
 * drawn with them.
 */
#include "fontdoc/CKVExportFFAction.h"

#include <algorithm>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/CSafeFileWriter.h"
#include "core/SaveFailure.h"
#include "core/Rounding.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/KeroviaExport.h"
#include "fontdoc/PixelPrimitives.h"
#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"

namespace
{
constexpr const char* kTextTooManyPixels =
    "This font contains glyphs with too many pixels. It cannot be exported into a Flash-like pixelfont because "
    "this may cause problems with the outline font editor.";
constexpr const char* kTextCannotWrite = "Cannot write to the file.\nCheck for insufficient disk space.";
// Radians in one degree, pi / 180: an angle in degrees times this gives radians.
constexpr double kDegrees = 0.017453292519943295;
} // namespace

SPixelFontExportSettings& PixelFontExportSettings()
{
    static SPixelFontExportSettings settings;
    return settings;
}

CKVExportFFAction::CKVExportFFAction(bool detached, CBmpFont* font, int32_t pingFlag)
    : CFontTransformAction(detached, font, kTitle), mOutline(std::make_unique<FONT>(0)), mPingFlag(pingFlag)
{
    mOutline->codePageMode = 1;
    mOutline->mapMode = FONT::kMapCodeTable;
    // Replaces the struct's default of 10 until RunDialog overwrites the whole of mSettings.
    mSettings.width = 0;
}

CKVExportFFAction::CKVExportFFAction(bool detached, CBmpFont* font, int32_t pingFlag, const SKVPresetTarget& preset)
    : CKVExportFFAction(detached, font, pingFlag)
{
    mHasPreset = true;
    mPreset = preset;
}

// Defined here because FONT is only declared in the header, and the unique_ptr needs the complete
// type to delete it.
CKVExportFFAction::~CKVExportFFAction() = default;

bool CKVExportFFAction::RunDialog()
{
    // A font without a window has no selection: the whole font goes.
    if (mTarget->IsBareFont())
        gApplyToWholeFont = 1;
    if (!mFont)
        return false;
    const bool ok = RunNamedDialog("CKeroviaExportFFDialog");
    SPixelFontExportSettings& s = PixelFontExportSettings();
    // The shared settings are brought into range before the dialog's result is looked at, so this
    // happens after a cancel too. A targetSize of 5000 becomes 2048, and 0 becomes 1.
    s.targetSize = std::clamp(s.targetSize, 1, 2048);
    s.kind = std::clamp(s.kind, 1, 10);
    s.horizontalScale = std::clamp(s.horizontalScale, 0, 1000);
    s.verticalScale = std::clamp(s.verticalScale, 0, 1000);
    s.width = std::clamp(s.width, 0, 10000);
    mSettings = s;
    mRotation = 0 * kDegrees;
    if (!ok)
        return false;
    if (TooManyPixels())
    {
        ShowMessageBox(0, kTextTooManyPixels, kStrCaption, kMbIconStop);
        return false;
    }
    if (KeroviaOptions().SaveZNB())
        return true;
    return ChooseKeroviaTarget(mTargetFont);
}

// Walks the selected positions, or the whole font when gApplyToWholeFont is set, and stops at the
// first glyph over the limit. The loop tests tooMany before it asks for another position.
bool CKVExportFFAction::TooManyPixels()
{
    mTarget->ReadSelection();
    const bool whole = gApplyToWholeFont != 0;
    CPixMap work;
    mFont->SetupPixMap(work);
    bool tooMany = false;
    for (int32_t position = -1; !tooMany && mTarget->NextPosition(position, whole);)
    {
        const GlyphIndexEx entry = mTarget->GetEntry(position);
        CGlyph* glyph = entry.glyph >= 0 ? mFont->GetGlyph(entry.glyph) : nullptr;
        if (!glyph || !glyph->HasBitmap())
            continue;
        glyph->GetPixMap(work, false);
        const PixRect b = work.Bounds();
        int64_t ink = 0;
        for (int32_t y = b.top; y < b.bottom; ++y)
            ink += work.CountInkPixels(b.left, b.right, y, false);
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
        // The factor 4 stands on both sides and cancels out: 750 inked pixels give 3000 against
        // 3000 and pass, 751 give 3004 and are refused.
        tooMany = ink * 4 > kMaxPixelFontInk * 4;
    }
    return tooMany;
}

void CKVExportFFAction::ComputeSteps()
{
    // A target size of 8 gives a step of 1000 / 8 = 125, and 10 gives 100. The lower bound of 1
    // guards the division, since this method is public and can be called before RunDialog has
    // clamped the size.
    mStep = RoundHalfDownToInt(1000.0 / std::max(mSettings.targetSize, 1));
    const int32_t pixels = mFont ? mFont->GetDimensions().GetPixelSize(false) : 0;
    // A 16 pixel font at target size 8 has a ratio of 2.0; without a font the ratio is 0.
    mRatio = static_cast<double>(pixels) / std::max(mSettings.targetSize, 1);
    mInset = mSettings.overlap ? 3 : 0;
}

bool CKVExportFFAction::Prepare()
{
    if (!CFontTransformAction::Prepare())
        return false;
    ComputeSteps();
    return true;
}

// With mPreview set, ChangeGlyph and EndGlyphs return at once, so a preview adds no glyph and
// neither writes nor sends anything.
void CKVExportFFAction::ProcessSample(CGlyph*)
{
    // The dialog builds its own sample; the action collects nothing.
    mPreview = 1;
}

int32_t CKVExportFFAction::ChangeGlyph(bool alreadyDone)
{
    if (alreadyDone || !mOutline || mPreview || !mCurrentGlyph)
        return 0;
    GLYPH* glyph = BuildPixelGlyph(mWork, *mCurrentGlyph, mSettings.kind, mInset, mSettings.horizontalScale,
                                   mSettings.verticalScale, mStep, mRatio, mRotation, mSettings.width,
                                   mSettings.overlap);
    ReleaseWork();
    // AddGlyph takes the glyph over unless it returns -1; then it still belongs to this method and
    // has to be deleted.
    if (glyph && mOutline->AddGlyph(glyph, 0) == -1)
        delete glyph;
    return 0;
}

bool CKVExportFFAction::WriteFontBytes()
{
    FONT& font = *mOutline;
    FillFontInfo(*mFont, font);
    font.notes[0] = "<grid_step=\"" + std::to_string(mStep) + "\"/>";
    const CFontDimensions& d = mFont->GetDimensions();
    for (MASTERVALUES& m : font.masterValues)
    {
        // Font rows become outline units. With a step of 125, an ascent of 7 gives 875, and a
        // descent of 2 gives -(2 - 1) * 125 = -125.
        m.ascender = d.FONT_ASCENT * mStep;
        m.capHeight = d.FONT_ASCENT * mStep;
        m.descender = -(d.FONT_DESCENT - 1) * mStep;
    }
    const std::string stemName = std::to_string(mStep);
    // The stem width is a 16-bit value, so the step is capped at 32767 before the cast.
    STEM x(static_cast<int16_t>(std::min(mStep, 32767)), 1000);
    x.name = "X: " + stemName;
    STEM y = x;
    y.name = "Y: " + stemName;
    font.tt.horizontalStems.push_back(x);
    font.tt.verticalStems.push_back(y);
    TTF_FILE_RAM ram(4096);
    ZNBWriter writer(&ram);
    // What the outline editor reads: the extended font information, no encodings block, caller tag 0.
    writer.options = 4;
    writer.originTag = 0;
    const bool written = writer.WriteFont(&font, nullptr) != 0;
    writer.Close();
    // Emptied before the checks, so that a failed write does not leave the bytes of an earlier one
    // behind.
    mBytes.clear();
    if (!written || !ram.IsOk() || ram.Size() <= 0)
        return false;
    mBytes.assign(ram.GetBuffer(), ram.GetBuffer() + ram.Size());
    return true;
}

std::string CKVExportFFAction::ProposedName() const
{
    std::string name = mFont ? mFont->GetStyle().FACE_NAME : std::string();
    if (name.empty() && mFont)
        name = mFont->GetNaming().FAMILY_NAME;
    // A face named "Tiny" at size 8 gives "Tiny 8.znb". With no name at all, SafeFileName trims
    // the leading space and "8.znb" remains.
    name = SafeFileName(name + " " + std::to_string(mSettings.targetSize));
    return name + ".znb";
}

void CKVExportFFAction::EndGlyphs()
{
    if (mPreview || !mFont || !WriteFontBytes())
        return;
    const SKeroviaOptions& options = KeroviaOptions();
    KVLinkHandle* link = nullptr;
    if (!options.SaveZNB())
    {
        const int code = mHasPreset ? KVLinkOpenEx(mPreset.linkValue, 0, &link)
                                    : KVLinkOpen(options.Get(options.serverMode, 0), nullptr, 0, &link);
        if (code != 0)
        {
            // No editor answers: the file is offered instead.
            mLinkResult = code;
            // A failed open may still have set the handle. It is closed here and set to null,
            // which sends the code below down the file branch.
            if (link)
                KVLinkClose(link);
            link = nullptr;
            if (!OfferZnbInstead(code))
                return;
        }
    }
    if (!link)
    {
        const std::filesystem::path path = AskZnbPath(ProposedName());
        // An empty path ends the export quietly; mSavedPath is set only after a successful write.
        if (path.empty())
            return;
        StSaveReport report;
        if (!CSafeFileWriter::WriteFile(path, mBytes.data(), mBytes.size()))
        {
            ShowMessageBox(0, WithSaveFailure(kTextCannotWrite), kStrCaption, kMbIconStop);
            return;
        }
        mSavedPath = path;
        return;
    }
    // An exception must not skip KVLinkClose at the end, so it is caught here and reported as
    // kKVNoInterface.
    try
    {
        int32_t index = -1;
        int code = KVLinkSendBlock(link, -1, 0, 1, static_cast<int32_t>(mBytes.size()), mBytes.data(), &index);
        // The ping follows only a block that was accepted with a valid index.
        if (code == 0 && index >= 0 && mPingFlag)
            code = KVLinkPing(link);
        if (code != 0)
        {
            mLinkResult = code;
            ReportLinkError(code);
        }
    }
    catch (...)
    {
        mLinkResult = kKVNoInterface;
        ReportLinkError(kKVNoInterface);
    }
    KVLinkClose(link);
}

bool CanExportOutlinePixelFont(const CFontDocument& document)
{
    const CBmpFont* font = document.GetFont();
    return font && font->GetGlyphCount() > 0;
}

void RunExportOutlinePixelFont(CFontDocument& document)
{
    if (!CanExportOutlinePixelFont(document))
        return;
    CKVExportFFAction action(false, document.GetFont(), 1);
    action.Run();
}
