// Fuzz target of both glyph-template readers: the input is read as an older
// record file and as a compressed template; a compressed template that reads
// becomes a font, and that font a template again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "fuzz/formats_setup.h"
#include "core/LHandleStream.h"
#include "formats/CKVTmplConverter.h"
#include "formats/CKVTmplNewConverter.h"
#include "outline/files/STemplateFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size);
    if (size)
        in.PutBytes(data, n);
    in.SetPosition(0);
    CKVTmplConverter older;
    try
    {
        std::unique_ptr<CBmpFont> font(older.ReadFont(in));
    }
    catch (...)
    {
    }
    STemplateFont tmpl;
    if (!tmpl.ReadBytes(data, size))
        return 0;
    try
    {
        std::unique_ptr<CBmpFont> font(CKVTmplNewConverter::FontFromTemplate(tmpl, "fuzz.dat"));
        if (font && font->GetGlyphCount() > 0)
        {
            STemplateFont again;
            if (CKVTmplNewConverter::TemplateFromFont(*font, again))
                again.ToBytes();
        }
    }
    catch (...)
    {
    }
    return 0;
}
