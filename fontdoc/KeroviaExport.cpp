/*
 * Holds the settings the outline exports share and turns a bitmap font's names and metrics into
 * those of an outline font. The options, hooks and target index are function-local statics handed
 * out by reference, so what a caller writes there lasts until the program ends. The dialog helpers
 * show no message on a cancel and leave its handling to the caller. FillFontInfo fixes the em at
 * 1000 units while FillFontMetrics takes its scale from the caller, so the two must agree.
 */
#include "fontdoc/KeroviaExport.h"

#include <cstring>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/Rounding.h"
#include "fontdoc/ActionDialogs.h"
#include "outline/bridge/KVClient.h"
#include "outline/font/FONT.h"
#include "outline/font/FONTINFO.h"

SKeroviaOptions& KeroviaOptions()
{
    static SKeroviaOptions options;
    return options;
}

SKeroviaHooks& KeroviaHooks()
{
    static SKeroviaHooks hooks;
    return hooks;
}

std::filesystem::path AskZnbPath(const std::string& proposedName)
{
    // An installed hook replaces the dialog entirely: its path is returned as it is, without the
    // extension added below.
    if (KeroviaHooks().askZnbPath)
        return KeroviaHooks().askZnbPath(proposedName);
    SSaveDialogRequest request;
    request.title = "Save As";
    request.proposedName = std::filesystem::path(proposedName).stem().string();
    request.filter = "ZNB files (*.znb)|*.znb|All files (*.*)|*.*||";
    request.defaultExtension = ".znb";
    std::filesystem::path chosen;
    if (!RunInstalledSaveDialog(request, chosen))
        return {};
    // Only a name without an extension gets one: "Demo" becomes "Demo.znb", while "Demo.txt"
    // stays.
    if (!chosen.has_extension())
        chosen += ".znb";
    return chosen;
}

void ReportLinkError(int code) { ShowMessageBox(0, KVLinkErrorText(code), kStrCaption, kMbIconStop); }

bool OfferZnbInstead(int code)
{
    const std::string text = std::string(KVLinkErrorText(code)) + "\n\n" + kTextOfferZnb;
    return AnsweredYes(ShowMessageBox(0, text, kStrCaption, kMbYesNo | kMbIconQuestion));
}

int32_t& KeroviaTargetIndex()
{
    static int32_t index = 1;
    return index;
}

bool ChooseKeroviaTarget(int32_t& target)
{
    SKeroviaTargetChoice choice;
    SActionDialogRequest request;
    request.dialogName = "CKeroviaTargetDialog";
    request.extra = &choice;
    // On a cancel, target keeps the value the caller gave it.
    if (RunActionDialog(request) != kIdOk)
        return false;
    target = choice.target;
    return true;
}

void FillFontInfo(const CBmpFont& font, FONT& outline)
{
    outline.SetUnitsPerEm(1000, 0);
    outline.tt.Clear();
    outline.tt.SetDefaults(1000);
    const CStyleInfo& style = font.GetStyle();
    FONTINFO& info = outline.info;
    info.fontName = style.FONT_NAME;
    info.fullName = style.FONT_NAME;
    info.familyName = font.GetNaming().FAMILY_NAME;
    info.menuName = style.MENU_NAME;
    info.weightName = style.WEIGHT_NAME;
    info.styleName = style.FACE_NAME;
    info.preferredStyle = style.ADD_STYLE_NAME;
    info.widthName = style.SETWIDTH_NAME.empty() ? std::string("Normal") : style.SETWIDTH_NAME;
    info.uniqueFontId = style.UNIQUE_FONT_ID;
    const char* weight = style.WEIGHT_NAME.c_str();
    // An unknown name, and one that starts with "any" or "all", gives 400.
    int32_t weightClass = WeightClassFromName(weight);
    if (weightClass <= 0)
        weightClass = 400;
    info.weightClass = weightClass;
    // Weight 400 gives 64, and the style "Italic" then clears 0x40 and sets 0x01, leaving 1;
    // weight 700 gives 32, and 33 with "Italic".
    info.styleFlags = weightClass <= 400 ? 64 : 32;
    if (style.ADD_STYLE_NAME == "Italic")
        info.styleFlags = static_cast<uint16_t>((info.styleFlags & ~0x40) | 0x01);
}

void FillFontMetrics(const CBmpFont& font, FONT& outline, double scale)
{
    const CFontDimensions& d = font.GetDimensions();
    // Example for a scale of 50: ascent 15 gives 750, descent 4 gives -200, and an average width
    // of 83 tenths gives 4150, then 415. That last step truncates instead of rounding.
    auto r = [scale](double v) { return RoundHalfDownToInt(v * scale); };
    for (MASTERVALUES& m : outline.masterValues)
    {
        m.ascender = r(d.FONT_ASCENT);
        m.descender = -r(d.FONT_DESCENT);
        m.xHeight = r(d.X_HEIGHT);
        m.capHeight = r(d.CAP_HEIGHT);
        // The bitmap font keeps the average width in tenths of a pixel.
        m.averageWidth = static_cast<int32_t>(r(d.AVERAGE_WIDTH) * 0.1);
    }
    outline.info.underlinePosition = static_cast<int16_t>(r(d.UNDERLINE_POSITION));
    outline.info.underlineThickness = static_cast<int16_t>(r(d.UNDERLINE_THICKNESS));
}
