#pragma once
// Installed fonts into bitmap fonts: a font file that fontconfig lists is
// read through FreeType into glyph outlines at an em of 1000 units (those of
// TrueType glyphs read from the font's tables as FreeType would load them),
// text metrics, glyph bitmaps at every chosen size and the Unicode values of
// each glyph; then one bitmap font is built per size.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/CBlockArena.h"
#include "outline/bridge/COutlineContour.h"

class CBmpFont;
class StatusViewer;

// One listed face: its font type (bit 0 raster, bit 1 device, bit 2
// TrueType), full name, family and style, and where FreeType finds it.
struct InstalledFontEntry
{
    int32_t type = 0;
    std::string fullName;
    std::string family;
    std::string style;
    std::filesystem::path file;
    int32_t faceIndex = 0;
};

// The choices of the Open Installed dialog that the reading and the building use.
struct InstalledFontSettings
{
    std::vector<int32_t> sizes; // points
    int32_t resolutionX = 72;
    int32_t resolutionY = 72;
    int32_t colorMode = 1; // 1 black and white, 2 grays, 3 colours
    int32_t depth = 1;     // the depth asked for: 1, 2, 4, 8, 16 or 32
    int32_t readDepth = 1; // the depth read at: 1, 2, 4 or 8
    int32_t palette = 1;   // 1-based standard colour table of the depth
    bool outlines = true;  // keep each glyph's outline
};

// Limits of the settings: sizes in points and pixels, resolutions in dpi.
constexpr int32_t kInstalledMinPoints = 1;
constexpr int32_t kInstalledMaxPoints = 1024;
constexpr int32_t kInstalledMaxPixels = 2048;
constexpr int32_t kInstalledMaxResolution = 4800;
constexpr size_t kInstalledMaxSizes = 77;

// Empty when the settings can be read with; otherwise what is wrong with them.
std::string CheckInstalledFontSettings(const InstalledFontSettings& settings);

// Black box, origin and advance of a glyph, as the rendering gave them.
struct InstalledGlyphMetrics
{
    int32_t blackBoxX = 0, blackBoxY = 0;
    int32_t originX = 0, originY = 0;
    int16_t cellIncX = 0, cellIncY = 0;
};

// A glyph rendered at one size: rows from the top, each padded to 4 bytes;
// one bit a pixel (most significant bit leftmost) at depth 1, otherwise a
// grey level a byte (0..4 at depth 2, 0..16 at depth 4, 0..255 at depth 8).
struct InstalledGlyphBitmap
{
    int32_t pixelSize = 0;
    int32_t depth = 1;
    InstalledGlyphMetrics metrics;
    std::span<const uint8_t> bytes; // in the data's pixel store
};

struct InstalledGlyph
{
    COutlineContour outline; // 1000-unit em, y up; empty unless outlines were asked for
    InstalledGlyphMetrics emMetrics;
    uint32_t unicodeStart = 0, unicodeCount = 0; // in the data's unicodes
    // The face's name of a glyph without a character of the 16-bit range;
    // empty when it has none.
    std::string name;
};

// The font's text metrics at one size (the em of 1000 units, or a pixel size).
struct InstalledTextMetrics
{
    int32_t ascent = 0, descent = 0, lineGap = 0; // descent is negative
    int32_t maxCharWidth = 0, weight = 400;
    int32_t italicAngle = 0; // tenths of a degree, negative for a forward slant
    int32_t subscriptSizeX = 0, subscriptSizeY = 0, subscriptOffsetX = 0, subscriptOffsetY = 0;
    int32_t superscriptSizeX = 0, superscriptSizeY = 0, superscriptOffsetX = 0, superscriptOffsetY = 0;
    uint32_t strikeoutSize = 0;
    int32_t strikeoutPosition = 0;
    int32_t underscoreSize = 0, underscorePosition = 0;
};

// A glyph that could not be rendered at a size.
struct InstalledGlyphFailure
{
    int32_t glyph = 0;
    int32_t pixelSize = 0;
};

struct InstalledFontData
{
    InstalledTextMetrics emMetrics;
    std::vector<InstalledTextMetrics> sizeMetrics; // in the order of the size list
    std::vector<int32_t> pixelSizes;
    int32_t type = 0;
    std::string familyName, styleName;
    bool fixedPitch = false; // every glyph of the face has one advance
    std::vector<InstalledGlyph> glyphs; // glyph-index order, perhaps one added space
    std::vector<int32_t> unicodes;      // each glyph's code points (to U+10FFFF): at most 16, ascending
    // Per size index, one per glyph; a bitmap with pixelSize 0 means none at that size.
    std::vector<std::vector<InstalledGlyphBitmap>> bitmaps;
    CBlockArenaRef pixels; // the bitmaps' bytes
    std::vector<InstalledGlyphFailure> failures;
    // Glyphs left empty at a size because drawing them would pass the
    // rendering work of that size (see CRenderWork).
    std::vector<InstalledGlyphFailure> overworked;
    // What names the glyphs left without outline and pictures (composites
    // the limits cut, glyphs of too many points, the glyphs past what one
    // font's outlines may hold); empty for none.
    std::string leftOut;

    std::span<const int32_t> UnicodesOf(size_t glyph) const
    {
        if (glyph >= glyphs.size() || glyphs[glyph].unicodeStart > unicodes.size() ||
            glyphs[glyph].unicodeCount > unicodes.size() - glyphs[glyph].unicodeStart)
            return {};
        return {unicodes.data() + glyphs[glyph].unicodeStart, glyphs[glyph].unicodeCount};
    }
};

constexpr int32_t kStrProcessingGlyphs = 50380;
constexpr int32_t kInstalledMaxUnicodes = 16;
constexpr int32_t kInstalledSpaceAdvance = 200;

// Reads the face with the settings, with progress and its Cancel from the
// start; null when the settings are refused, the face cannot be opened or
// the user cancelled (then *cancelled is set). The settings' read depth
// becomes 8 in colour mode. The glyphs whose outlines cost without bound
// are left out (see CompositeLimits.h), before FreeType loads them. Failures
// such as running out of memory are thrown, never taken for a cancel.
std::unique_ptr<InstalledFontData> ReadInstalledFont(const InstalledFontEntry& entry, InstalledFontSettings& settings,
                                                     bool* cancelled = nullptr);
// The bitmap font of one size index at the settings' read depth, whatever
// depth the data was read at; null without data, for an index out of range
// or a read depth other than 1, 2, 4 or 8.
std::unique_ptr<CBmpFont> BuildInstalledFontSize(const InstalledFontData* data, const InstalledFontSettings& settings,
                                                 size_t sizeIndex);
// The bitmap fonts of every size, in the order of the size list, leaving out
// a size that cannot be built. The glyphs' outlines are handed to the last
// font built (the others copy them): the data keeps none afterwards.
std::vector<std::unique_ptr<CBmpFont>> BuildInstalledFonts(InstalledFontData& data,
                                                           const InstalledFontSettings& settings);
// The message of the glyphs left out and of those that could not be
// rendered; empty when there were none.
std::string InstalledFontFailureText(const InstalledFontData& data);

// The faces of a font file that FreeType reads (TrueType, OpenType, Type 1),
// named as fontconfig names installed faces; empty when it reads none.
std::vector<InstalledFontEntry> ListFontFileFaces(const std::filesystem::path& file);
