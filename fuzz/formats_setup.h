#pragma once
// The font model needs code pages before a font can exist: the built-in
// pages, set up once for the fuzz targets that build fonts.
#include "bmpfont/CodePageArray.h"

inline void SetUpFormatsFuzzing()
{
    static CodePageArray* pages = [] {
        auto* p = new CodePageArray();
        p->AddBuiltInCodePages();
        p->ResolveDefaults();
        p->RecomputeScripts();
        return p;
    }();
    (void)pages;
}

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "core/LHandleStream.h"

// Reads the input with a converter of one font per stream; a font that comes
// out is written and read again. With checkCount the second reading must
// give as many glyphs as the first.
template <class Converter>
int FuzzReadWriteRead(const uint8_t* data, size_t size, bool identifyFirst, bool checkCount)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size);
    if (n)
        in.PutBytes(data, n);
    in.SetPosition(0);
    Converter converter;
    std::unique_ptr<CBmpFont> font;
    try
    {
        if (identifyFirst)
            converter.IdentifyStream(in);
        font.reset(converter.ReadFont(in));
    }
    catch (...)
    {
        return 0;
    }
    if (!font || (identifyFirst && font->GetGlyphCount() == 0))
        return 0;
    try
    {
        LHandleStream out;
        converter.WriteFont(out, *font, 0);
        out.SetPosition(0);
        std::unique_ptr<CBmpFont> again(converter.ReadFont(out));
        if (checkCount && (!again || again->GetGlyphCount() != font->GetGlyphCount()))
            __builtin_trap();
    }
    catch (...)
    {
    }
    return 0;
}
