/*
 * Makes glyphs from the cells of a picture and puts them into a font document.
 * PlaceRecordsIntoDocument gives the import action a callback, which fills in the frame of a
 * record and has MakePlacedGlyph build its glyph from the picture's pixels and the options. The
 * options are loaded from and stored to the application's settings. MakeNewFontDocument supplies a
 * font without glyphs when there is none to place into.
 */
#include "imageimport/PlaceIntoFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "core/Errors.h"
#include "core/NameRange.h"
#include "core/Rounding.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontUndo.h"
#include "fontdoc/CPictureImport.h"
#include "pixmap/CPixMap.h"

SGlyphImportOptions SGlyphImportOptions::Load()
{
    SGlyphImportOptions o;
    // Without application settings the defaults of the struct stand.
    if (const SAppOptions* a = SAppOptions::Current()) {
        o.skipEmpty = a->SkipEmpty;
        o.prefix = a->Prefix;
        o.suffix = a->Suffix;
        o.nameRange = a->NameRange;
        o.startNumber = a->NameIndexStartFrom;
        o.base = a->NameIndexNumericBase;
        o.digits = a->NameIndexDigits;
        o.assignMode = a->AssignMode;
        o.startUnicode = a->StartUnicodesFrom;
        o.metricsMode = a->MetricsGenerationMode;
        o.metricsLeft = a->MetricsLSB;
        o.metricsRight = a->MetricsRSB;
        o.dontScale = a->MetricsDontScaleBitmaps;
        o.replace = a->Replace;
    }
    return o;
}

void SGlyphImportOptions::Store() const
{
    SAppOptions* a = SAppOptions::Current();
    if (!a)
        return;
    // The metrics, scaling and replace settings are not written back; a change to those in this
    // struct does not reach the application's settings.
    a->SkipEmpty = skipEmpty;
    a->Prefix = prefix;
    a->Suffix = suffix;
    a->NameRange = nameRange;
    a->NameIndexStartFrom = startNumber;
    a->NameIndexNumericBase = base;
    a->NameIndexDigits = digits > 0 ? digits : 1;
    a->AssignMode = assignMode;
    a->StartUnicodesFrom = startUnicode;
}

std::string MakeGlyphNumberFormat(int32_t digits, int32_t base)
{
    // Base 2 gives octal, 3 gives hexadecimal, and other values give decimal. Digits 4 and base 3
    // make "%s%.4X%s", which turns 65 with the prefix "uni" into "uni0041".
    const char letter = base == 2 ? 'o' : base == 3 ? 'X' : 'd';
    return "%s%." + std::to_string(std::clamp(digits, 1, 64)) + letter + "%s";
}

std::string MakeTemplateName(const SGlyphImportOptions& options, int32_t number)
{
    char text[256];
    // The buffer bounds the name: a long prefix or suffix is cut so that 255 characters remain.
    std::snprintf(text, sizeof text, MakeGlyphNumberFormat(options.digits, options.base).c_str(),
                  options.prefix.c_str(), number, options.suffix.c_str());
    return text;
}

std::string NameFromRange(const std::string& rangeName, int32_t index)
{
    const NameRangeList& ranges = TheNameRangeList();
    const NameRange* range = ranges.GetAt(ranges.FindByName(rangeName.c_str()));
    const char* name = range ? range->GetGlyphName(index) : nullptr;
    return name ? std::string(name, strnlen(name, 79)) : std::string();
}

// The steps depend on their order: pixels and advance first, then scaling, then the outline fitted
// to the scaled glyph, then the test for emptiness, the name and code, and last the side bearings.
CGlyph* MakePlacedGlyph(const CBmpFont& font, CPixMap& work, CPixMap& picture, const SPlacedCell& r,
                        const SGlyphImportOptions& options, const std::function<void(CGlyph&)>& fitOutline)
{
    auto glyph = std::make_unique<CGlyph>(font.GetDepth());
    const int32_t ascent = RoundHalfDownToInt(r.ascent);
    const SGlyphRect rect{r.left, r.top, r.right, r.bottom};
    // The row passed is the baseline, the cell's top plus the rounded ascent. The cell rectangle
    // and the mask limit which pixels are taken.
    glyph->CopyBitmapFrom(work, picture, r.left, r.top + ascent, &rect, r.mask, false);
    glyph->SetAdvance(font, r.width);
    const CFontDimensions& dims = font.GetDimensions();
    // Scaling is skipped when the record's scale already rounds to the font's pixel size, which
    // spares a needless resampling. A font pixel size of 24 and a cell scale of 48 give the factor
    // 0.5.
    if (r.scale != 0 && !options.dontScale && dims.GetPixelSize(false) != RoundHalfDownToInt(r.scale))
        glyph->Scale(dims.GetPixelSize(true) / r.scale, dims.GetPixelSize(false) / r.scale, 2, 0, work, false);
    if (fitOutline)
        fitOutline(*glyph);
    if (options.skipEmpty && !glyph->HasBitmap())
        return nullptr;
    const int32_t index = r.index;
    // Codes past U+FFFF are not given (the glyph holds 16-bit values).
    const int64_t code = int64_t(index) + options.startUnicode;
    // 0xFFFF stands for "no code", so the highest code given is 0xFFFE. With startUnicode 65,
    // record index 0 gets 65 and index 2 gets 67.
    const uint16_t unicode = (code >= 0 && code < 0xFFFF) ? uint16_t(code) : uint16_t(0xFFFF);
    const CNameTable* names = CNameTable::Global();
    if (options.assignMode == 1 || options.assignMode == 3) {
        // Names from the chosen name range (empty past its end), or by template.
        const std::string name = options.assignMode == 1 ? NameFromRange(options.nameRange, index)
                                                         : MakeTemplateName(options, index + options.startNumber);
        if (!name.empty()) {
            glyph->SetName(name.c_str());
            // Here the name leads and the code follows from it; a lookup result of 0 adds no code.
            if (names)
                if (const uint16_t u = names->FindUnicode(name.c_str(), true))
                    glyph->AddUnicode(u);
        }
    } else if (options.assignMode == 2 && unicode != 0xFFFF) {
        // Here the code leads, and the name is looked up from it. The glyph keeps its code even
        // when the table has no name for it.
        glyph->AddUnicode(unicode);
        if (names) {
            const std::string name = names->GetGlyphName(unicode);
            if (!name.empty())
                glyph->SetName(name.c_str());
        }
    }
    glyph->GenerateMetrics(work, font, 1, 1, options.metricsMode, options.metricsLeft, options.metricsRight, 0);
    return glyph.release();
}

int32_t PlaceRecordsIntoDocument(CFontDocument& document, const std::vector<SPlacedCell>& records,
                                 CPixMap& picture, const SGlyphImportOptions& options,
                                 const COutlineContour* outline, int32_t outlinePixelsPerEm)
{
    CBmpFont* font = document.GetFont();
    if (!font || records.empty())
        return -1;
    // The callback captures the records, options and picture by reference. That holds because the
    // action is local and runs before this function returns.
    CPictureImport action(
        false, font, int32_t(records.size()),
        [&](int32_t i, CPixMap& work, SPlacedGlyphFrame& frame, const PlacedOutlineFitter& fitOutline) {
            const SPlacedCell& r = records[size_t(i)];
            frame.code = r.code;
            frame.cell = PixRect{r.left, r.top, r.right, r.bottom};
            frame.scale = r.scale;
            frame.originX = r.left;
            // The frame takes the unrounded ascent, while MakePlacedGlyph rounds its own copy for
            // the pixel rows.
            frame.originY = r.top + r.ascent;
            return MakePlacedGlyph(*font, work, picture, r, options, fitOutline);
        });
    // The option is inverted: keeping the replaced glyphs is on when "Replace" is off. This and
    // the outline are set before Run, which does the placing.
    action.SetKeepReplacedOption(options.replace == 0);
    action.SetPictureOutline(outline, outlinePixelsPerEm);
    action.Run();
    const int32_t first = action.GetFirstPlaced();
    document.SelectGlyphCell(first);
    return first;
}

CFontDocument* MakeNewFontDocument(const CPixMap& picture, double meanScale, bool& cancelled)
{
    cancelled = false;
    SNewFontChoice choice;
    choice.forPicture = true;
    // The dialog proposes the cells' scale as point size.
    const double size = std::ceil(meanScale - 0.5);
    choice.pointSize = size >= 1 ? int32_t(std::min(size, 1000.0)) : 1; // NaN gives 1
    if (!FontDocServices().RunNewFontDialog(choice, false)) {
        cancelled = true;
        return nullptr;
    }
    try {
        // The unique_ptr owns the font through the naming and dimension steps, so an exception
        // there frees it.
        auto font = std::make_unique<CBmpFont>(picture);
        ApplyNewFontNaming(*font, choice);
        ApplyNewFontDimensions(*font, choice);
        CFontHandler* handler = CFontHandler::CreateForFont(font.get(), true);
        font.release();
        return handler ? dynamic_cast<CFontDocument*>(handler->GetDocument()) : nullptr;
    } catch (...) {
        // The cancelled flag stays false here, which lets the caller tell a failure from the
        // user's Cancel.
        return nullptr;
    }
}
