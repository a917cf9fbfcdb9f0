#pragma once
// The sfnt reading that a held outline font asks of this library: names and
// style through the sfnt resource, glyph outlines through the sfnt reader,
// and the rendering of those outlines into the glyph bitmaps.
#include <string>

#include "outline/bridge/COutlineFont.h"

class FONT;

class COutlineFontReaders : public COutlineFontServices
{
public:
    bool ReadNaming(const COutlineFont& font, SFontNamingInfo& naming, CStyleInfo& style) override;
    bool LoadGlyphOutlines(const COutlineFont& font, CBmpFont* target, bool render, StatusViewer* progress) override;
};

// Renders the outlines of the glyphs from index first on into their bitmaps:
// 1-bit below depth 2, anti-aliased otherwise.
void RenderGlyphOutlines(CBmpFont& font, int32_t first = 0);

// The warning naming the glyphs whose outlines a Type 1 or CFF reader left
// out past the font's budget (as the TrueType import names its own); empty
// for none.
std::string DescribeOutlinesPastBudget(const FONT* font);

// Makes the held outline fonts use these readers (called at registration).
void InstallOutlineFontServices();
