/*
 * Reads OpenType and Type 1 fonts into an outline FONT and copies its glyphs and naming data into
 * a bitmap font's structures. COTFReader and CT1Reader each supply a ReadFont that leaves either a
 * finished font in mFont or none, and turns exceptions from parsing into a false result. The
 * shared methods work on mFont and give up when EnsureFont fails. DetachFont hands the font away,
 * so it belongs after the other uses.
 */
#include "bmpfont/CFONTReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "core/Rounding.h"
#include "core/StatusViewer.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/files/Type1KeyTable.h"
#include "outline/font/ENCODING.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

namespace {

constexpr int32_t kStrReadingFont = 51574;
// The units of the outlines the glyphs keep.
constexpr double kOutlineUnitsPerEm = 1000.0;

// Limits the value instead of letting it wrap: 40000 becomes 32767.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The whole stream, its position kept; empty when it cannot be read.
std::vector<uint8_t> StreamBytes(TTF_FILE* stream)
{
    std::vector<uint8_t> bytes;
    if (!stream)
        return bytes;
    const int64_t position = stream->Tell();
    const int64_t size = stream->Size();
    // The size is checked before the buffer is made, so an empty or oversized stream allocates
    // nothing.
    if (size > 0 && size <= TYPE1PARSER::kMaxProgramBytes && stream->Seek(0, 0) == 0) {
        bytes.resize(static_cast<size_t>(size));
        // A short read counts as a failure, so that a partial program never reaches the parser.
        if (stream->Read(bytes.data(), size) != size)
            bytes.clear();
    }
    stream->Seek(position, 0);
    return bytes;
}

} // namespace

CFONTReader::CFONTReader(TTF_FILE* stream) : mStream(stream) {}

CFONTReader::~CFONTReader() = default;

FONT* CFONTReader::DetachFont()
{
    if (!EnsureFont())
        return nullptr;
    // The caller becomes the owner, and the reader holds no font afterwards.
    return mFont.release();
}

bool CFONTReader::ImportGlyphs(CBmpFont* target, StatusViewer* progress)
{
    if (!target || !EnsureFont())
        return false;
    const FONT& font = *mFont;
    const size_t n = font.glyphs.size();
    if (progress)
        progress->Restart(0, static_cast<int32_t>(std::min<size_t>(n, 0x7FFFFFFF)), kStrReadingFont);
    // A font that states 0 units per em is taken as 1000, which also keeps the divisions below
    // away from zero.
    const double upm = font.info.unitsPerEm ? font.info.unitsPerEm : 1000;
    const double px = target->GetDimensions().GetPixelSize(false);
    bool cancelled = false;
    for (size_t i = 0; i < n; ++i) {
        // A cancel takes effect one glyph late: the current glyph is still finished and appended,
        // and the next round returns. Glyphs appended so far stay in the target. A cancel on the
        // last glyph is caught by the final return.
        if (cancelled)
            return false;
        if (progress && progress->Step())
            cancelled = true;
        const GLYPH* outline = font.glyphs[i];
        // An empty entry is skipped, not filled, so glyphs keep their order but not always their
        // index.
        if (!outline)
            continue;
        auto glyph = std::make_unique<CGlyph>(target->GetDepth());
        // The outline at 1000 units per em, as the sfnt reader gives it.
        auto contour = std::make_unique<COutlineContour>(kOutlineUnitsPerEm);
        contour->SetFromCONTOUR(outline, kOutlineUnitsPerEm);
        // With 2048 units per em the factor is 1000 / 2048, about 0.488, in both directions.
        if (upm != kOutlineUnitsPerEm)
            contour->Scale(kOutlineUnitsPerEm / upm, kOutlineUnitsPerEm / upm, 0, 0);
        if (!contour->IsEmpty()) // a blank glyph keeps no outline
            glyph->SetOutline(contour.release());
        const int32_t adv = outline->advances[0].x;
        // An advance of 1024 at 2048 units per em becomes 500 here. At a pixel size of 16 one
        // pixel is 128 units, so the pixel width below is 8; without a pixel size it is 0.
        const int32_t scalable = font.info.unitsPerEm == 1000 ? adv : RoundHalfDownToInt(adv * (1000.0 / upm));
        const int32_t pixels = px > 0 ? RoundHalfDownToInt(adv / (upm / px)) : 0;
        glyph->SetWidths(Clamp16(scalable), Clamp16(pixels));
        // Values beyond U+FFFF: the first is the code of a glyph without others.
        int64_t wide = -1;
        for (int32_t u = 0; u < outline->GetUnicodeCount(); ++u)
            if (!glyph->AddUnicode(static_cast<uint32_t>(outline->GetUnicode(u))) && wide < 0 &&
                outline->GetUnicode(u) > 0xFFFF)
                wide = outline->GetUnicode(u);
        // With no value beyond U+FFFF either, the code is set to -1.
        if (!glyph->HasUnicode())
            glyph->SetCode(wide);
        if (outline->name)
            glyph->SetName(outline->name);
        target->AppendGlyph(glyph.release());
    }
    return !cancelled;
}

bool CFONTReader::ReadFontInfo(SFontNamingInfo& naming, CStyleInfo& style)
{
    if (!EnsureFont())
        return false;
    const FONTINFO& info = mFont->info;
    naming.SetFamilyName(info.familyName.c_str());
    naming.MS_CHARSET = info.windowsCharset;
    // A Macintosh family id decides the script when there is one. Otherwise the code page follows
    // from the Windows character set.
    if (info.macFondId != 0)
        naming.SetMacScript(ScriptFromFondId(info.macFondId), true);
    else
        naming.SetCodePageByName(CodePageNameForCharset(info.windowsCharset), true);
    style.HI_VERSION = info.versionMajor;
    style.LO_VERSION = info.versionMinor;
    style.VERSION = info.versionText;
    naming.CREATION_YEAR = info.copyrightYear;
    naming.COPYRIGHT = info.notice;
    naming.FOUNDRY = info.manufacturer;
    naming.NOTICE = info.copyright;
    naming.TRADEMARK = info.trademark;
    style.ADD_STYLE_NAME = info.styleName;
    style.WEIGHT_NAME = info.weightName;
    // Without a positive class the style keeps the weight it already has, just as the spacing
    // below changes only for a fixed-pitch font.
    if (info.weightClass > 0)
        style.SetWeightClass(info.weightClass);
    if (info.fixedPitch)
        style.SetSpacing(true, false);
    style.SETWIDTH_NAME = info.widthName;
    style.MENU_NAME = info.menuName;
    style.FACE_NAME = info.fullName;
    style.FONT_NAME = info.fontName;
    style.UNIQUE_FONT_ID = info.uniqueFontId;
    naming.DESIGNER = info.designer;
    naming.DESIGNER_URL = info.designerUrl;
    // The id is a fixed-size array that may be full with no terminator, so the length search stops
    // at its end.
    naming.VENDOR.assign(info.vendorId.data(), strnlen(info.vendorId.data(), info.vendorId.size()));
    naming.VENDOR_URL = info.vendorUrl;
    // Mode 0 makes code lookups read the style's own encoding, so the mode and the encoding are
    // set together. The style is given a plain pointer, and the FONT stays the owner of what it
    // points to.
    if (mFont->savedEncoding) {
        naming.ENC_MODE = 0;
        style.SetEncoding(mFont->savedEncoding.get());
    }
    return true;
}

void DecomposeAccentComponents(FONT& font)
{
    // Which glyphs were built of others before any is decomposed: a part
    // that is itself built would nest, and nested parts can double a
    // glyph's size at every level.
    std::vector<bool> built(font.glyphs.size());
    for (size_t i = 0; i < font.glyphs.size(); ++i)
        built[i] = font.glyphs[i] && font.glyphs[i]->components;
    const GLYPHLIST list(font.glyphs.data(), static_cast<int32_t>(font.glyphs.size()));
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        GLYPH* g = font.glyphs[i];
        // A true entry also implies that the glyph and its components are not null, so g needs no
        // test of its own below.
        if (!built[i])
            continue;
        // Tests the record made beforehand, not the current components, so the order of glyphs
        // does not matter. If glyph 5 uses 3 and 3 uses 1, then 5 is nested even when 3 has
        // already been decomposed. Part indexes outside the font are passed over.
        const bool nested = std::any_of(g->components->begin(), g->components->end(), [&](const COMPONENT& c) {
            return c.glyph >= 0 && static_cast<size_t>(c.glyph) < built.size() && built[static_cast<size_t>(c.glyph)];
        });
        // A nested glyph loses its components and keeps only the contours it has itself.
        if (nested) {
            delete g->components;
            g->components = nullptr;
            continue;
        }
        g->DecomposeComponents(list, 7);
    }
}

bool COTFReader::ReadFont()
{
    // Drops an earlier font first, so that a failed read cannot leave it behind as the result.
    mFont.reset();
    if (!mStream)
        return false;
    const int64_t position = mStream->Tell();
    try {
        auto font = std::make_unique<FONT>(1);
        OTF_READER reader;
        // Without the variation step: a variable font's default outlines.
        reader.atInstance = true;
        if (ImportOpenTypeFont(reader, mStream, font.get(), 0x2FF) == 0) {
            // ReadFontInfo looks at savedEncoding, so the encoding found by the import is copied
            // there.
            if (font->encoding) {
                font->savedEncoding = std::make_unique<ENCODING>();
                font->savedEncoding->Assign(font->encoding.get());
            }
            mFont = std::move(font);
        }
    } catch (...) {
        mFont.reset(); // an outline that could not grow
    }
    // Outside the try block, so the position is put back after success, failure and exception
    // alike.
    mStream->Seek(position, 0);
    return mFont != nullptr;
}

CT1Reader::CT1Reader(TTF_FILE* stream) : CFONTReader(stream) { InitType1KeyTable(); }

bool CT1Reader::ReadFont()
{
    mFont.reset();
    if (!mStream || !mStream->IsOk())
        return false;
    const std::vector<uint8_t> bytes = StreamBytes(mStream);
    if (bytes.empty())
        return false;
    try {
        TYPE1PARSER parser(bytes.data(), bytes.size());
        FONT* read = nullptr;
        const int32_t ok = parser.ReadType1Font(read, nullptr, 2);
        // Takes ownership before the result is tested, so a font handed back along with a failure
        // is freed too.
        std::unique_ptr<FONT> font(read);
        if (ok != 1 || !font)
            return false;
        // A multiple-master font becomes its instance at its own weights.
        if (font->GetMasterCount() > 1) {
            FONT* instance = nullptr;
            font->MakeInstance(&instance, nullptr, 1, nullptr);
            // Leaving here frees the multiple-master font, and mFont stays empty from the reset at
            // the top.
            if (!instance)
                return false;
            // The glyphs the read left out stay out of the instance.
            instance->outlineBudget = font->outlineBudget;
            instance->outlinesPastBudget = font->outlinesPastBudget;
            font.reset(instance);
        }
        // Accented letters built with seac are components of their base and
        // accent: each becomes an outline of its own.
        DecomposeAccentComponents(*font);
        font->BuildEncodingMap();
        font->AssignAllUnicodesFromNames();
        font->ComputePanose();
        // Comes after ComputePanose so that this digit is the one that stays. In PANOSE for Latin
        // text the fourth digit is the proportion, and 9 means monospaced.
        if (font->info.fixedPitch)
            font->info.panose[3] = 9;
        mFont = std::move(font);
    } catch (...) {
        mFont.reset();
    }
    return mFont != nullptr;
}
