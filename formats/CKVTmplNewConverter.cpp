/*
 * Converts between a bitmap font and a compressed glyph template. Reading loads an STemplateFont
 * from the path and passes it to FontFromTemplate; writing fills one through TemplateFromFont and
 * saves it only when that has succeeded. A template keeps the pixels of all its glyphs in one
 * block, and an entry holds its offset into that block beside single-byte sizes, so both
 * directions test ranges before they use them. Unicode values beyond 16 bits travel in the glyph
 * name, which ParseUniGlyphName turns back into a number on writing. ImportFile and ExportFile
 * catch what is thrown on the way and answer null or a status.
 */
#include "formats/CKVTmplNewConverter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CNameTable.h"
#include "core/TextUtilities.h"
#include "formats/SaveLosses.h"
#include "outline/files/STemplateFont.h"
#include "pixmap/CPixMap.h"

namespace
{

bool ParseHexRun(const char* text, size_t length, uint32_t& value)
{
    uint32_t v = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "25C6" grows as 0x2, 0x25, 0x25C,
        // 0x25C6. The callers pass at most eight digits, which just fill the 32 bits.
        v = (v << 4) | uint32_t(digit);
    }
    // Written only after the whole run has parsed, so a caller's default survives a failure.
    value = v;
    return true;
}

bool FitsByte(int32_t value) { return value >= 0 && value <= 255; }
bool FitsSignedByte(int32_t value) { return value >= -128 && value <= 127; }

std::string HexName(const char* pattern, uint32_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, pattern, static_cast<unsigned>(value));
    return buffer;
}

} // namespace

bool ParseUniGlyphName(const char* name, uint32_t& value)
{
    if (!name)
        return false;
    const size_t length = std::strlen(name);
    // Longer words such as "universe" go on to the next test and fail there at the 'n', which is
    // no hexadecimal digit.
    if (length == 7 && std::strncmp(name, "uni", 3) == 0)
        return ParseHexRun(name + 3, 4, value);
    if (length >= 5 && length <= 9 && name[0] == 'u')
        return ParseHexRun(name + 1, length - 1, value);
    return false;
}

CKVTmplNewConverter::CKVTmplNewConverter()
    : CFontFileConverter(kStrKVTmplNewName, kTypeKVTmplNew, kStrKVTmplNewExtension, kCanRead | kCanWrite,
                         "Vectorion 5 Glyph Template", ".dat")
{
}

bool CKVTmplNewConverter::RecognizeFile(const std::filesystem::path& path)
{
    return IsCompressedTemplateFile(path);
}

CBmpFont* CKVTmplNewConverter::FontFromTemplate(const STemplateFont& tmpl, const std::filesystem::path& path)
{
    const uint16_t depth = tmpl.depthByte;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
        return nullptr;
    // The smart pointer frees a half-built font if anything below throws; the release at the end
    // hands the finished one to the caller.
    auto font = std::make_unique<CBmpFont>();
    font->GetNaming().FAMILY_NAME = tmpl.name;
    font->GetNaming().COPYRIGHT = tmpl.text2;
    font->GetNaming().NOTICE = tmpl.text3;
    CFontDimensions& dims = font->GetDimensions();
    dims.SetResolution(72, 72);
    dims.SetPixelSize(tmpl.sizeByte, 0);
    font->SetDepth(depth);

    std::string base = path.stem().string();
    if (!base.empty() && base[0] >= 'a' && base[0] <= 'z')
        base[0] = static_cast<char>(base[0] - 'a' + 'A');
    // The file name replaces the family name taken from the template above: "roman.dat" gives the
    // family, face and menu name "Roman".
    font->GetNaming().FAMILY_NAME = base;
    font->GetStyle().FACE_NAME = base;
    font->GetStyle().MENU_NAME = base;
    std::string fontName;
    // The unsigned cast keeps bytes above 0x7F, which a signed char would make negative and drop
    // with the control characters. "My Font[1]" becomes "MyFont1".
    for (char c : base)
        if (static_cast<unsigned char>(c) > ' ' && c != 0x7F && !std::strchr("[]{}/\\'\"&*%", c))
            fontName += c;
    font->GetStyle().FONT_NAME = fontName;

    for (const STemplateGlyph& g : tmpl.entries)
    {
        std::unique_ptr<CGlyph> glyph;
        const uint64_t bytes = static_cast<uint64_t>(g.rowBytes) * g.height;
        // An entry with a zero side, or with pixels reaching past the block, still becomes a
        // glyph, only an empty one with its code and advance, so glyph indices match the
        // template's entries. The product is 64 bits wide and cannot overflow.
        if (g.rowBytes && g.width && g.height && g.bitmap + bytes <= tmpl.bitmapBlock.size())
        {
            SGlyphBox box;
            box.width = g.width;
            box.height = g.height;
            box.xOffset = g.xOffset;
            box.yOffset = g.yOffset;
            // The glyph's own row length; rows shorter in the file leave paper.
            glyph = std::make_unique<CGlyph>(box, depth, 0, tmpl.GlyphBits(g), static_cast<uint32_t>(bytes), 0);
        }
        else
            glyph = std::make_unique<CGlyph>(depth);
        glyph->SetAdvance(*font, g.advance);
        const uint32_t code = static_cast<uint32_t>(g.code);
        if (code > 0xFFFF)
            glyph->SetName(HexName("u%X", code).c_str());
        else
        {
            // Padded to four digits, "uni0041" for 0x41, because ParseUniGlyphName accepts no
            // shorter form.
            glyph->SetName(HexName("uni%.4X", code).c_str());
            glyph->AddUnicode(code);
        }
        font->AppendGlyph(glyph.release());
    }
    // The measuring has to wait until the glyphs are in the font.
    dims.MeasureAscentDescent();
    dims.UpdateAverageWidth();
    dims.FillDefaults();
    return font.release();
}

CBmpFont* CKVTmplNewConverter::ImportFile(SFontLocation& location, CFontHandlerLink* handler)
{
    location.ClearCache();
    SetCurrent(&location, handler);
    SetFileNameFromPath(location.path);
    StWaitCursor wait(*this, GetReadTitleId());
    STemplateFont tmpl;
    if (!tmpl.Read(location.path))
        return nullptr;
    try
    {
        return FontFromTemplate(tmpl, location.path);
    }
    catch (...)
    {
        return nullptr;
    }
}

bool CKVTmplNewConverter::TemplateFromFont(CBmpFont& font, STemplateFont& tmpl, SSaveLosses* losses)
{
    // Collected locally and copied out only on success: after a false return the caller's losses
    // are unchanged, while tmpl may be half filled.
    SSaveLosses lost;
    const SFontNamingInfo& naming = font.GetNaming();
    tmpl.name = naming.FAMILY_NAME;
    tmpl.text2 = naming.COPYRIGHT;
    tmpl.text3 = naming.NOTICE;
    // A size the byte cannot hold is left empty: the reader then measures the glyphs.
    const int32_t pixelSize = font.GetDimensions().GetPixelSize(false);
    tmpl.sizeByte = FitsByte(pixelSize) ? static_cast<uint8_t>(pixelSize) : 0;
    if (!FitsByte(pixelSize))
        lost.fontSize = pixelSize;
    tmpl.depthByte = static_cast<uint8_t>(font.GetDepth());
    tmpl.entries.clear();
    tmpl.entries.reserve(static_cast<size_t>(font.GetGlyphCount()));
    tmpl.bitmapBlock.clear();
    CPixMap work;
    font.SetupPixMap(work);
    // A font depth of 0 is counted as one bit per pixel when row lengths are computed.
    const uint32_t depth = font.GetDepth() ? font.GetDepth() : 1;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
    {
        CGlyph* glyph = font.GetGlyph(i);
        STemplateGlyph e;
        // Trimming comes before the size tests, so a glyph with wide blank margins is judged by
        // its ink alone and may still fit the byte fields.
        glyph->TrimBitmap(work);
        // The glyph's own value places it; the name gives the code only to a
        // glyph without one (a "u1F600" beyond 16 bits). A name of another
        // value ("uni25C6" on the glyph of slot 0x01 of an ISO 8859-1 X font)
        // must not move the glyph.
        uint32_t code = 0xFFFF;
        const char* name = glyph->GetRawName();
        if (glyph->HasUnicode())
            code = glyph->GetFirstUnicode();
        else if (!ParseUniGlyphName(name, code))
        {
            // A name that is not in hexadecimal form is looked up in the glyph name table. Without
            // a name or a table the code is 0xFFFF.
            if (glyph->HasName() && CNameTable::Global())
                code = CNameTable::Global()->FindUnicode(name, false);
            else
                code = 0xFFFF;
        }
        e.code = static_cast<int32_t>(code);
        // Sizes, offsets and the advance are single bytes: a glyph beyond
        // them is left out rather than written cut to its low bytes.
        const uint32_t rowBytes = glyph->HasBitmap() ? (glyph->GetWidth() * depth + 7) / 8 : 0;
        // rowBytes is the packed length: 10 pixels at depth 2 are 20 bits, so (20 + 7) / 8 = 3
        // bytes. A glyph without a bitmap needs only its advance to fit.
        if (!FitsByte(glyph->GetAdvance()) ||
            (glyph->HasBitmap() && (!FitsByte(glyph->GetWidth()) || !FitsByte(glyph->GetHeight()) ||
                                    !FitsByte(static_cast<int32_t>(rowBytes)) || !FitsSignedByte(glyph->GetXOffset()) ||
                                    !FitsSignedByte(glyph->GetYOffset()))))
        {
            ++lost.tooLarge;
            continue;
        }
        e.advance = static_cast<uint8_t>(glyph->GetAdvance());
        e.rowBytes = 0;
        if (glyph->HasBitmap())
        {
            // Rows shorter than their packed length would make the copy below read beyond them, so
            // the whole template is refused.
            if (glyph->GetRowBytes() < rowBytes)
                return false;
            e.rowBytes = static_cast<uint8_t>(rowBytes);
            e.xOffset = static_cast<int8_t>(glyph->GetXOffset());
            e.yOffset = static_cast<int8_t>(glyph->GetYOffset());
            e.width = static_cast<uint8_t>(glyph->GetWidth());
            e.height = static_cast<uint8_t>(glyph->GetHeight());
            // The block's length before the copy is where this glyph's first row will start.
            e.bitmap = tmpl.bitmapBlock.size();
            const uint8_t* bits = glyph->GetBitmap();
            // Takes only the packed part of each row and leaves the padding behind, since the
            // entry's row length has no room for it.
            for (uint32_t row = 0; row < e.height; ++row)
                tmpl.bitmapBlock.insert(tmpl.bitmapBlock.end(), bits + static_cast<size_t>(row) * glyph->GetRowBytes(),
                                        bits + static_cast<size_t>(row) * glyph->GetRowBytes() + rowBytes);
        }
        tmpl.entries.push_back(e);
    }
    tmpl.glyphCount = static_cast<uint32_t>(tmpl.entries.size());
    // The box of the glyphs written, each side held in its byte.
    bool any = false;
    int32_t left = 0, bottom = 0, right = 0, top = 0;
    for (const STemplateGlyph& e : tmpl.entries)
    {
        if (!e.rowBytes)
            continue;
        // The first glyph with pixels sets the sides and later ones only widen them, so the
        // initial zeros do not count. Offsets -2 and 0 with widths 10 and 12 give left -2, right
        // 12 and a box width of 14.
        left = any ? std::min<int32_t>(left, e.xOffset) : e.xOffset;
        bottom = any ? std::min<int32_t>(bottom, e.yOffset) : e.yOffset;
        right = any ? std::max<int32_t>(right, e.xOffset + e.width) : e.xOffset + e.width;
        top = any ? std::max<int32_t>(top, e.yOffset + e.height) : e.yOffset + e.height;
        any = true;
    }
    // Two glyphs far apart can span more than 255 although each one fits, hence the cap. The left
    // and bottom sides need none, as each offset was tested against a signed byte.
    tmpl.fontBox[0] = static_cast<uint8_t>(std::min(right - left, 255));
    tmpl.fontBox[1] = static_cast<uint8_t>(std::min(top - bottom, 255));
    tmpl.fontBox[2] = static_cast<uint8_t>(static_cast<int8_t>(left));
    tmpl.fontBox[3] = static_cast<uint8_t>(static_cast<int8_t>(bottom));
    if (losses)
        *losses = lost;
    return true;
}

int16_t CKVTmplNewConverter::ExportFile(CFontHandlerLink& handler)
{
    CBmpFont* font = handler.GetLoadedFont();
    if (!font)
        return kStatusNoFont;
    StWaitCursor wait(*this, GetWriteTitleId());
    handler.GetLocation().ClearCache();
    SetCurrent(&handler.GetLocation(), &handler);
    SetFileNameFromPath(handler.GetLocation().path);
    try
    {
        STemplateFont tmpl;
        SSaveLosses losses;
        if (!TemplateFromFont(*font, tmpl, &losses))
            return kStatusWriteRestored;
        if (losses.Any())
            ReportError(DescribeSaveLosses(losses, "the template"));
        // Written through a temporary file: a failure leaves the old file.
        if (!tmpl.Write(handler.GetLocation().path))
            return kStatusWriteRestored;
    }
    catch (...)
    {
        return kStatusWriteRestored;
    }
    return 0;
}
