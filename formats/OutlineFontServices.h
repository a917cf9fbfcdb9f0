#pragma once
// The sfnt reading that a held outline font asks of this library: names and
// style through the sfnt resource, glyph outlines through the sfnt reader,
// and the rendering of those outlines into the glyph bitmaps.
#include <cstdint>
#include <string>
#include <vector>

#include "outline/bridge/COutlineFont.h"

class CBmpFont;
class FONT;

class COutlineFontReaders : public COutlineFontServices
{
public:
    bool ReadNaming(const COutlineFont& font, SFontNamingInfo& naming, CStyleInfo& style) override;
    bool LoadGlyphOutlines(const COutlineFont& font, CBmpFont* target, bool render, StatusViewer* progress) override;
};

// Renders the outlines of the glyphs from index first on into their bitmaps:
// 1-bit below depth 2, anti-aliased otherwise, within the rendering work
// outlines of as many points may cost at the font's size. Returns the
// glyphs left as they were because drawing them would cost more.
std::vector<int32_t> RenderGlyphOutlines(CBmpFont& font, int32_t first = 0);

// The warning naming those glyphs of the font, left empty or (`kept`)
// keeping the bitmaps they had; empty for none.
std::string DescribeOutlinesPastDrawing(const CBmpFont& font, const std::vector<int32_t>& glyphs, bool kept = false);
// The points the outlines of the font's glyphs from index first on hold.
uint64_t OutlinePointCount(const CBmpFont& font, int32_t first = 0);
// The warning naming glyphs left undrawn because drawing them would cost
// more than outlines of their font's size may (`names` as GlyphNameList
// gives them): left empty, or (`kept`) keeping the bitmaps they had.
std::string PastDrawingText(const std::string& names, bool kept);

// The warning naming the glyphs whose outlines a Type 1 or CFF reader left
// out past the font's budget (as the TrueType import names its own); empty
// for none.
std::string DescribeOutlinesPastBudget(const FONT* font);

// Makes the held outline fonts use these readers (called at registration).
void InstallOutlineFontServices();
