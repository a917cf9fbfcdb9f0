#include "formats/CPCFConverter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdint>
#include <filesystem>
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
#include "formats/XFontCodes.h"
#include "formats/XTwoByteCharset.h"
#include "core/CBufferedFileStream.h"
#include "core/CSharedBytesStream.h"
#include "core/KeptFileBytes.h"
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
    // Only the bytes the tables need are read: those of a file on disk
    // piece by piece (a file padded to gigabytes costs what its tables
    // declare), an unpacked file in memory where it is. Any other stream is
    // read whole.
    std::unique_ptr<CPCFSource> source;
    std::unique_ptr<uint8_t[]> copy;
    // A file whose bytes were kept for its probing is in memory already.
    std::shared_ptr<const std::vector<uint8_t>> kept;
    if (const auto* bytes = dynamic_cast<const CSharedBytesStream*>(&stream))
        source = std::make_unique<CPCFMemorySource>(bytes->GetData(), static_cast<size_t>(bytes->GetLength()));
    else if (const auto* file = dynamic_cast<const CBufferedFileStream*>(&stream))
    {
        if ((kept = KeptFileBytes(file->GetPath())))
            source = std::make_unique<CPCFMemorySource>(kept->data(), kept->size());
        else
        {
            auto onDisk = std::make_unique<CPCFFileSource>();
            if (onDisk->Open(file->GetPath()))
                source = std::move(onDisk);
        }
    }
    if (!source)
    {
        stream.SetPosition(0);
        const int32_t length = stream.GetLength();
        if (length <= 0)
        {
            mLastError = "empty file";
            return nullptr;
        }
        copy.reset(new uint8_t[static_cast<size_t>(length)]);
        stream.ReadBlock(copy.get(), length);
        source = std::make_unique<CPCFMemorySource>(copy.get(), static_cast<size_t>(length));
    }
    CPCFTables pcf;
    bool tooLarge = false;
    if (!pcf.Parse(*source, mLastError, &tooLarge))
    {
        // A font refused for its size says so; a damaged one gets the
        // general message.
        if (tooLarge)
            NoteFailureReason(mLastError);
        return nullptr;
    }
    std::string notice;
    CBmpFont* font = BuildFontFromPCF(pcf, &notice);
    if (!notice.empty())
        ReportError(notice);
    return font;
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

CBmpFont* BuildFontFromPCF(const CPCFTables& pcf, std::string* notice)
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

    // The FONT property is the font's XLFD name.
    CFormatSpecificInfo& format = font->GetFormat();
    for (const SPCFProperty& p : pcf.properties)
        if (p.isString && p.name == "FONT" && format.xlfdName.empty())
            format.xlfdName = p.text;

    // The codes are of the set the XLFD name gives, where the program knows
    // it, else of the one the properties give (XCharsetInUse). Codes of a
    // known single-byte character set go through its code page, those of a
    // known two-byte set through its table, those of a Unicode font are
    // values; in a set the program does not know, each glyph keeps its code
    // and gets a value only from a standard glyph name.
    std::string registry, encoding;
    XCharsetInUse(format, registry, encoding);
    const CXFontCodes codes(nullptr, registry, encoding);
    const CCodePage* page = codes.Page();
    if (page)
        font->GetNaming().SetCodePageByName(page->Name(), true);
    else if (!codes.TwoByte())
        font->GetProperties().AddPropertyLine("NO_UNICODES");
    if (notice)
        *notice = UnknownXCharsetMessage(codes);

    if (pcf.constantWidth)
        font->GetStyle().SetSpacing(true, false);
    CFontDimensions& dims = font->GetDimensions();
    dims.FONT_ASCENT = pcf.fontAscent;
    dims.FONT_DESCENT = pcf.fontDescent;
    // PCF has no SIZE line: the whole points come from the properties, as
    // pcf2bdf gives them.
    if (dims.POINT_SIZE > 0)
        dims.pointSize = static_cast<int32_t>(std::min<uint32_t>((dims.POINT_SIZE + 5) / 10, 0x7FFF));
    else if (dims.PIXEL_SIZE > 0 && dims.RESOLUTION_Y > 0 && dims.RESOLUTION_Y <= 0x7FFF)
        dims.pointSize = static_cast<int32_t>(std::min<int64_t>(
            (int64_t{dims.PIXEL_SIZE} * 72 + dims.RESOLUTION_Y / 2) / dims.RESOLUTION_Y, 0x7FFF));

    const size_t count = pcf.GetGlyphCount();
    font->GetGlyphs().Reserve(static_cast<int32_t>(count));
    // The glyphs and their bitmaps come from one arena; the rows of a bitmap
    // take the bytes its width needs, without the file's padding.
    CGlyphBatch batch(CGlyphBatch::EstimateBytes(count, 0) + pcf.GetBitmapDataSize());
    int32_t lastAdvance = INT32_MIN;
    int16_t lastScalable = 0;
    // The default character's value: the value of the glyph at its code.
    uint16_t defaultValue = 0xFFFF;
    for (size_t i = 0; i < count; ++i)
    {
        const SPCFMetric m = pcf.GetMetric(i);
        const SPCFGlyphImage img = pcf.GetImage(m);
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
            // The file's rows as they are, cut or padded to the glyph's row bytes.
            uint8_t* rows = nullptr;
            glyph.reset(batch.NewOneBitGlyph(box, rows));
            if (rows)
            {
                const uint32_t rowBytes = glyph->GetRowBytes();
                const uint32_t n = std::min(img.rowBytes, rowBytes);
                CopyRows(img.rows.data(), img.rowBytes, rows, rowBytes, n, static_cast<uint32_t>(img.height));
                if (rowBytes > n)
                    for (int32_t y = 0; y < img.height; ++y)
                        std::memset(rows + static_cast<size_t>(y) * rowBytes + n, 0, rowBytes - n);
            }
        }
        // Glyphs mostly share a few advances: each scalable width is worked out once.
        if (m.characterWidth != lastAdvance)
        {
            lastAdvance = m.characterWidth;
            lastScalable = static_cast<int16_t>(
                static_cast<uint16_t>(font->GetDimensions().PixelsToScalable(m.characterWidth, true)));
        }
        glyph->SetWidths(lastScalable, m.characterWidth);
        // Each glyph keeps its code, and the value it stands for where the
        // font model holds one.
        const std::string_view name = pcf.GetName(i);
        if (m.code >= 0)
        {
            glyph->SetCode(m.code);
            glyph->AddUnicode(codes.GlyphModelValue(m.code, name));
            if (m.code == pcf.defaultChar && glyph->HasUnicode())
                defaultValue = glyph->GetFirstUnicode();
        }
        if (!name.empty())
            batch.SetName(*glyph, name.data(), name.size());
        font->AppendGlyph(glyph.release());
    }
    font->GetNaming().DEFAULT_CHAR = defaultValue != 0xFFFF ? defaultValue : codes.CodeToModelValue(pcf.defaultChar);
    return font.release();
}
