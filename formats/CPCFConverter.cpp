#include "formats/CPCFConverter.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyphBatch.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphNames.h"
#include "formats/XCharsetTable.h"
#include "formats/XTwoByteCharset.h"
#include "core/LStream.h"
#include "formats/PCFFile.h"

CPCFConverter::CPCFConverter() : CFontFileConverter(kStrPCFName, kTypePCF, kStrPCFExtension, kCanRead, "X11 Font", ".pcf")
{
}

bool CPCFConverter::IdentifyStream(LStream& stream)
{
    uint8_t head[4];
    stream.SetPosition(0);
    if (stream.ReadAvailable(head, 4) != 4)
        return false;
    return IsPCFData(head, 4);
}

CBmpFont* CPCFConverter::ReadFont(LStream& stream)
{
    mLastError.clear();
    stream.SetPosition(0);
    const int32_t length = stream.GetLength();
    if (length <= 0)
    {
        mLastError = "empty file";
        return nullptr;
    }
    std::vector<uint8_t> data(static_cast<size_t>(length));
    stream.ReadBlock(data.data(), length);
    SPCFFont pcf;
    if (!ParsePCF(std::move(data), pcf, mLastError))
        return nullptr;
    return BuildFontFromPCF(pcf);
}

namespace
{

std::string QuotedPropertyText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        // Line breaks would end the property line; quotes are doubled.
        if (c == '\r' || c == '\n' || c == '\0')
            continue;
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

bool ValidPropertyName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) <= ' ')
            return false;
    return true;
}

} // namespace

CBmpFont* BuildFontFromPCF(const SPCFFont& pcf)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    for (const SPCFProperty& p : pcf.properties)
    {
        if (!ValidPropertyName(p.name))
            continue;
        std::string line = p.name + " " + (p.isString ? QuotedPropertyText(p.text) : std::to_string(p.value));
        font->GetProperties().AddPropertyLine(line.c_str());
    }

    CFormatSpecificInfo& format = font->GetFormat();
    for (const SPCFProperty& p : pcf.properties)
        if (p.isString && p.name == "FONT")
            TakeXCharsetFromXlfd(format, p.text);

    // Codes of a known single-byte character set go through its code page,
    // those of a known two-byte set through its table; any other code is
    // kept as its value.
    const CCodePage* page = XCharsetCodePage(format);
    const CXTwoByteCharset* twoByte = page ? nullptr : CXTwoByteCharset::Find(format);
    if (page)
        font->GetNaming().SetCodePageByName(page->Name(), true);
    else if (!twoByte)
        font->GetProperties().AddPropertyLine("NO_UNICODES");

    if (page)
        font->GetNaming().DEFAULT_CHAR =
            pcf.defaultChar <= 255 ? CodePageToUnicode(page, pcf.defaultChar) : pcf.defaultChar;
    else if (twoByte)
        font->GetNaming().DEFAULT_CHAR = twoByte->CodeToModelValue(pcf.defaultChar);
    else
        font->GetNaming().DEFAULT_CHAR = pcf.defaultChar;
    if (pcf.constantWidth)
        font->GetStyle().SetSpacing(true, false);
    font->GetDimensions().FONT_ASCENT = pcf.fontAscent;
    font->GetDimensions().FONT_DESCENT = pcf.fontDescent;

    font->GetGlyphs().Reserve(static_cast<int32_t>(pcf.metrics.size()));
    // The glyphs and their bitmaps come from one arena.
    CGlyphBatch batch(CGlyphBatch::EstimateBytes(pcf.metrics.size(), 0) + pcf.bitmapBlock.size());
    int32_t lastAdvance = INT32_MIN;
    int16_t lastScalable = 0;
    for (size_t i = 0; i < pcf.metrics.size(); ++i)
    {
        const SPCFMetric& m = pcf.metrics[i];
        const SPCFGlyphImage& img = pcf.images[i];
        std::unique_ptr<CGlyph> glyph;
        if (img.rows.empty() || img.width > 0x7FFF || img.height > 0x7FFF || img.rowBytes > 0x7FFF)
            glyph.reset(batch.NewGlyph(static_cast<uint16_t>(1)));
        else
        {
            SGlyphBox box;
            box.width = static_cast<int16_t>(img.width);
            box.height = static_cast<int16_t>(img.height);
            box.xOffset = m.leftSideBearing;
            box.yOffset = static_cast<int16_t>(-static_cast<int32_t>(m.descent));
            glyph.reset(batch.NewGlyph(box, 1, static_cast<uint16_t>(img.rowBytes), img.rows.data(),
                                       static_cast<uint32_t>(img.rows.size()), 0));
        }
        // Glyphs mostly share a few advances: each scalable width is worked out once.
        if (m.characterWidth != lastAdvance)
        {
            lastAdvance = m.characterWidth;
            lastScalable = static_cast<int16_t>(
                static_cast<uint16_t>(font->GetDimensions().PixelsToScalable(m.characterWidth, true)));
        }
        glyph->SetWidths(lastScalable, m.characterWidth);
        if (m.code >= 0 && page)
        {
            if (m.code <= 255)
                glyph->AddUnicode(CodePageToUnicode(page, m.code));
        }
        else if (m.code >= 0 && twoByte)
            glyph->AddUnicode(twoByte->CodeToModelValue(m.code));
        else if (m.code >= 0)
            glyph->AddUnicode(static_cast<uint32_t>(m.code));
        if (i < pcf.names.size() && !pcf.names[i].empty())
            batch.SetName(*glyph, pcf.names[i].data(), pcf.names[i].size());
        font->AppendGlyph(glyph.release());
    }
    return font.release();
}
