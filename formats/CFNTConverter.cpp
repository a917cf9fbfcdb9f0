/*
 * Turns a stream holding one Windows raster font into a bitmap font and back. Identification looks
 * at the first 68 bytes alone, while reading loads the whole stream and leaves the closer checks
 * to CWinFontResource and ReadFntResource. Writing builds the complete resource in memory before
 * the stream is touched.
 */
#include "formats/CFNTConverter.h"

#include <vector>

#include "bmpfont/CBmpFont.h"
#include "core/LStream.h"
#include "formats/CWinFontResource.h"

CFNTConverter::CFNTConverter()
    : CFontFileConverter(kStrFNTName, kTypeFNT, kStrFNTExtension, kCanRead | kCanWrite, "Windows Font", ".fnt")
{
}

bool CFNTConverter::IdentifyStream(LStream& stream)
{
    const int32_t length = stream.GetLength();
    if (length < 68)
        return false;
    uint8_t head[68];
    stream.SetPosition(0);
    int32_t count = 68;
    if (stream.GetBytes(head, count) != 0 || count != 68)
        return false;
    SWinResReader in(head, sizeof head);
    const uint16_t version = ResReadU16(in);
    if (version != 0x0200 && version != 0x0300 && version != 0x030A)
        return false;
    // The size field may be smaller than the stream, so trailing bytes are accepted, but a font
    // cut short is refused.
    if (ResReadU32(in) > static_cast<uint32_t>(length))
        return false;
    // The type word fills bytes 66 and 67, hence the minimum of 68; a vector font has bit 0 set
    // and fails here.
    in.Seek(66);
    return (ResReadU16(in) & 0xFF) == 0;
}

CBmpFont* CFNTConverter::ReadFont(LStream& stream)
{
    stream.SetPosition(0);
    const int32_t length = stream.GetLength();
    if (length <= 0)
        return nullptr;
    std::vector<uint8_t> data(static_cast<size_t>(length));
    stream.ReadBlock(data.data(), length);
    SWinResReader in(data.data(), data.size());
    CWinFontResource resource(in, 0, static_cast<uint32_t>(data.size()));
    if (!resource.IsValid())
        return nullptr;
    return ReadFntResource(resource, this).release();
}

void CFNTConverter::WriteFont(LStream& stream, CBmpFont& font, int32_t)
{
    SSaveLosses losses;
    std::unique_ptr<CWinFontResource> resource = BuildFntResource(font, nullptr, nullptr, &losses);
    std::vector<uint8_t> bytes;
    resource->Write(bytes);
    if (stream.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size())) != 0)
        throw static_cast<int16_t>(-20);
    if (losses.Any())
        ReportError(DescribeSaveLosses(
            losses, WindowsSetName(font.GetNaming().MS_CHARSET, font.GetNaming().ENC_MODE != 2)));
}
