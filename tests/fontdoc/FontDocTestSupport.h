#pragma once
// Set-up shared by the font-document tests.
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"

// The built-in code pages while the object lives (naming records need them);
// code pages that are already installed are kept.
class StBuiltInCodePages
{
public:
    StBuiltInCodePages()
    {
        if (CodePageArray::Global())
            return;
        mPages = std::make_unique<CodePageArray>();
        mPages->AddBuiltInCodePages();
        mPages->ResolveDefaults();
        mPages->RecomputeScripts();
    }

private:
    std::unique_ptr<CodePageArray> mPages;
};

// A 1-bit font of one 3x3 glyph for U+0041.
inline std::unique_ptr<CBmpFont> OneGlyphFont(const std::string& family)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = family;
    auto* g = new CGlyph();
    g->SetBBox(3, 3, 3, 0);
    g->SetDepth(1);
    g->GetBitmap()[0] = 0xA0;
    g->AddUnicode(0x41);
    font->AppendGlyph(g);
    return font;
}
