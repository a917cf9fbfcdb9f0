// A bitmap font's metrics as an outline-library metrics file (AFM or PFM).
#include <algorithm>
#include <cmath>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CKerningList.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "outline/font/METRICSFILE.h"

namespace
{

// Halves round downward, because ceil(x - 0.5) is used: 2.5 gives 2 and -2.5 gives -3. The
// standard rounding functions treat halves differently, so swapping one in would shift metrics
// that land on a half.
int32_t Round(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }
// Clamping comes before the narrowing cast, so a scaled value outside the 16-bit range sticks at
// its limit instead of wrapping to the other sign.
int16_t Round16(double x) { return static_cast<int16_t>(std::clamp(Round(x), -32768, 32767)); }

} // namespace

// Copies names and style values into a record that already exists. It reads the record's
// unitsPerEm to scale the underline, so that field must be set before the call.
void CBmpFont::FillMetricsFileInfo(METRICSFILE& file) const
{
    const SFontNamingInfo& naming = GetNaming();
    const CStyleInfo& style = GetStyle();
    const CFontDimensions& dim = GetDimensions();
    FONTINFO& info = file.info;
    info.familyName = naming.FAMILY_NAME;
    info.windowsCharset = static_cast<int16_t>(naming.MS_CHARSET);
    info.macFondId = static_cast<int16_t>(ScriptFromFondId(naming.macFamilyId));
    info.extraText = naming.PCL_CHARSET;
    info.versionMajor = static_cast<uint16_t>(style.HI_VERSION);
    info.versionMinor = static_cast<uint16_t>(style.LO_VERSION);
    info.versionText = style.VERSION;
    info.copyright = naming.COPYRIGHT;
    info.notice = naming.NOTICE;
    info.manufacturer = naming.FOUNDRY;
    info.trademark = naming.TRADEMARK;
    info.designer = naming.DESIGNER;
    info.designerUrl = naming.DESIGNER_URL;
    info.vendorUrl = naming.VENDOR_URL;
    info.copyrightYear = static_cast<int16_t>(naming.CREATION_YEAR);
    // The vendor id is a fixed-size field: a longer VENDOR is cut to fit, and a shorter one is
    // padded with zeros.
    for (size_t i = 0; i < info.vendorId.size(); ++i)
        info.vendorId[i] = i < naming.VENDOR.size() ? naming.VENDOR[i] : 0;
    // An empty style, weight or width name leaves whatever the record already holds. The names
    // assigned further down are copied even when empty.
    if (!style.ADD_STYLE_NAME.empty())
        info.styleName = style.ADD_STYLE_NAME;
    if (!style.WEIGHT_NAME.empty())
        info.weightName = style.WEIGHT_NAME;
    if (!style.SETWIDTH_NAME.empty())
        info.widthName = style.SETWIDTH_NAME;
    info.menuName = style.MENU_NAME;
    info.fullName = style.FACE_NAME;
    info.fontName = style.FONT_NAME;
    info.uniqueFontId = style.UNIQUE_FONT_ID;
    info.fixedPitch = style.IsFixedPitch() ? 1 : 0;
    info.italicAngle = dim.ITALIC_ANGLE;
    const int16_t pixels = dim.GetPixelSize(false);
    // Units per font pixel: with 1000 units per em and a pixel size of 20, s is 50, and an
    // underline position of -2 becomes -100. A pixel size of zero or less makes s 0, which avoids
    // the division and zeroes the underline values.
    const double s = pixels > 0 ? static_cast<double>(info.unitsPerEm) / pixels : 0.0;
    info.underlinePosition = Round16(dim.UNDERLINE_POSITION * s);
    info.underlineThickness = Round16(dim.UNDERLINE_THICKNESS * s);
}

// Works in stages: the 256-code encoding, the names and style through FillMetricsFileInfo, the
// font-wide values, one character record for each glyph present, and last the kerning, which
// refers to those records by index. The caller owns the returned object.
METRICSFILE* CBmpFont::BuildMetricsFile() const
{
    auto* file = new METRICSFILE(false);
    file->encoding.Clear();
    // The encoding built below is the font's own: the writers place the
    // glyphs by it, not by the standard encoding's names.
    file->encodingId = 0;
    const CFontDimensions& dim = GetDimensions();
    const int16_t pixels = dim.GetPixelSize(false);
    const double s = pixels > 0 ? static_cast<double>(file->info.unitsPerEm) / pixels : 0.0;

    for (int32_t code = 0; code < 256; ++code) {
        // A code without a name in the font's encoding is skipped, so it gets no entry from this
        // loop.
        const std::string name = CodeToGlyphName(code);
        if (name.empty())
            continue;
        // By name, else by the code's Unicode value (the standard name of a
        // value may be one that no glyph carries), else by the name's value.
        GlyphIndexEx found = FindGlyphByName(name.c_str(), false);
        if (found.glyph < 0) {
            const uint16_t value = CodeToUnicode(code);
            if (value != 0xFFFF)
                found = FindByUnicode(value);
        }
        if (found.glyph < 0)
            found = FindGlyphByName(name.c_str(), true);
        if (const CGlyph* g = found.glyph >= 0 ? GetGlyph(found.glyph) : nullptr) {
            // The entry takes the glyph's own name, not the one it was looked up by. The character
            // records below are named from GetName() too, so code and character can be matched by
            // name even when the glyph was found through its Unicode value.
            const std::string own = g->GetName();
            if (!own.empty())
                file->encoding.SetName(code, own.c_str());
        }
    }
    FillMetricsFileInfo(*file);
    file->defaultCharacter = ".notdef";
    if (GetNaming().DEFAULT_CHAR != 0xFFFF) {
        // DEFAULT_CHAR is a Unicode value here, while the file wants a glyph name. A temporary
        // glyph holding just that value supplies the name; 0xFFFF means none is set, and ".notdef"
        // stays.
        CGlyph probe;
        probe.AddUnicode(GetNaming().DEFAULT_CHAR);
        file->defaultCharacter = probe.GetName();
    }
    int32_t maxAdvance = 0;
    for (int32_t g = 0; g < GetGlyphCount(); ++g)
        if (const CGlyph* glyph = GetGlyph(g))
            maxAdvance = std::max<int32_t>(maxAdvance, glyph->GetAdvance());
    file->values.averageWidth = Round(dim.AVERAGE_WIDTH * s);
    file->values.maxAdvance = Round(maxAdvance * s);
    file->values.ascender = Round(dim.FONT_ASCENT * s);
    // FONT_DESCENT is a depth below the baseline; a metrics file's
    // descender is a coordinate, negative below it.
    file->values.descender = -Round(dim.FONT_DESCENT * s);
    file->values.xHeight = Round(dim.X_HEIGHT * s);
    file->values.capHeight = Round(dim.CAP_HEIGHT * s);
    // The limits start reversed, so the min and max steps below take over the first glyph's box
    // without a special case.
    SRECT box{32767, 32767, -32767, -32767};

    // Maps a glyph number to its index in file->characters. The two drift apart once a null glyph
    // is skipped: if glyph 1 is null, glyphs 0, 1 and 2 map to 0, -1 and 1.
    std::vector<int32_t> characterOf(static_cast<size_t>(GetGlyphCount()), -1);
    file->characters.reserve(static_cast<size_t>(GetGlyphCount()));
    for (int32_t g = 0; g < GetGlyphCount(); ++g) {
        const CGlyph* glyph = GetGlyph(g);
        if (!glyph)
            continue;
        CHARMETRIC c;
        c.name = glyph->GetName();
        // Strips trailing control characters from the name. The unsigned cast keeps bytes of 128
        // and above from comparing as negative and being stripped as well.
        while (!c.name.empty() && static_cast<unsigned char>(c.name.back()) < 32)
            c.name.pop_back();
        // This width is stored as it comes, without the factor s that the box and the kerning
        // need.
        c.width = glyph->GetScalableWidth();
        if (glyph->HasBitmap()) {
            // Right and top edges are scaled from the pixel sum, not built from rounded parts. At
            // 12 pixels per 1000 units, offset 1 and width 1 give edges 83 and 167, where adding
            // two rounded 83s would give 166.
            c.box = SRECT{Round16(glyph->GetXOffset() * s), Round16(glyph->GetYOffset() * s),
                          Round16((glyph->GetXOffset() + glyph->GetWidth()) * s),
                          Round16((glyph->GetYOffset() + glyph->GetHeight()) * s)};
        } else {
            c.box = SRECT{0, 0, 0, 0};
        }
        box.xMin = std::min(box.xMin, c.box.xMin);
        box.yMin = std::min(box.yMin, c.box.yMin);
        box.xMax = std::max(box.xMax, c.box.xMax);
        box.yMax = std::max(box.yMax, c.box.yMax);
        // Must run before the push_back, while the size still equals the index the new record will
        // get.
        characterOf[static_cast<size_t>(g)] = static_cast<int32_t>(file->characters.size());
        file->characters.push_back(std::move(c));
    }
    file->values.fontBox = box;
    // Kerning needs its own pass, because a pair's right glyph may come later than its left one
    // and all indexes must be known. Pairs naming a glyph out of range or without a record are
    // dropped.
    for (const CKerningPairs& record : GetGlyphs().GetKerningList().Records()) {
        if (record.left < 0 || record.left >= GetGlyphCount() || characterOf[static_cast<size_t>(record.left)] < 0)
            continue;
        // The reference stays valid because no character is added after this point; growing the
        // vector here would break it.
        CHARMETRIC& left = file->characters[static_cast<size_t>(characterOf[static_cast<size_t>(record.left)])];
        for (const SKerningListRecord& pair : record.pairs)
            if (pair.right >= 0 && pair.right < GetGlyphCount() && characterOf[static_cast<size_t>(pair.right)] >= 0)
                left.kerning.push_back({characterOf[static_cast<size_t>(pair.right)], Round(pair.value * s)});
    }
    return file;
}
