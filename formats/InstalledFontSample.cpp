/*
 * Draws a line of text in one font face into an 8-bit coverage picture. The constructor opens the
 * face, selects its Unicode charmap and plans which glyphs the limits leave out. Render then sizes
 * the face, turns the whole text into glyph indices, and only after that loads, renders and merges
 * the glyphs from left to right at a pen position. A refused call leaves the output reset and its
 * reason in mRefusal. Calls share the face's current size and its single glyph slot, so they must
 * not overlap.
 */
#include "formats/InstalledFontSample.h"

#include <algorithm>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "formats/InstalledFontFace.h"

const char* const kSampleGlyphsPastLimits = "Not shown: glyphs of its sample pass the limits of the import.";
const char* const kSampleFaceUnreadable = "Not shown: the font cannot be read.";

namespace
{
// The code points of UTF-8 text, at most `most`; a byte that begins no
// character stands for itself.
std::vector<char32_t> CodePoints(std::string_view text, size_t most)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size() && out.size() < most;)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length; 0 marks a continuation byte or another byte
        // that starts nothing. For C3 A9, C3 >> 5 is 6, so two bytes: 3 shifted by 6, with 29 hex
        // added, gives U+00E9.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(whole ? c : lead);
        // A broken sequence uses up one byte only, so the bytes after it are tried again as leads.
        i += whole ? length : 1;
    }
    return out;
}

// Whole pixels of a 26.6 value, rounded up.
int32_t CeilPixels(FT_Pos v) { return static_cast<int32_t>((v + 63) >> 6); }
} // namespace

CInstalledFontSampler::CInstalledFontSampler(const std::filesystem::path& file, int32_t faceIndex)
    : mFace(std::make_unique<CFreeTypeFace>(file, faceIndex))
{
    if (FT_Face face = mFace->Get())
    {
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        mPlan = PlanFaceOutlines(face, static_cast<int32_t>(std::max<FT_Long>(0, face->num_glyphs)));
    }
}

CInstalledFontSampler::~CInstalledFontSampler() = default;

bool CInstalledFontSampler::Render(std::string_view text, int32_t pixels, bool antialiased, int32_t maxWidth,
                                   SInstalledSample& out)
{
    out = SInstalledSample{};
    mRefusal.clear();
    FT_Face face = mFace->Get();
    if (!face || !SetFacePixelSize(face, std::clamp(pixels, 1, kMaxPixels)) || !face->size)
    {
        mRefusal = kSampleFaceUnreadable;
        return false;
    }
    // The glyphs first: none is loaded unless every one is within the limits.
    std::vector<FT_UInt> glyphs;
    for (char32_t c : CodePoints(text, kMaxCharacters))
    {
        // A character the charmap lacks gives index 0, so the font's missing-glyph picture is
        // checked and drawn like the others.
        const FT_UInt g = FT_Get_Char_Index(face, c);
        if (mPlan && mPlan->IsLeftOut(g))
        {
            mRefusal = kSampleGlyphsPastLimits;
            return false;
        }
        glyphs.push_back(g);
    }
    // Loaded as the import loads them: FreeType's auto-hinter loads glyphs of
    // its own choosing, and does without on a face whose composites the
    // limits cut.
    const FT_Int32 flags = (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO) |
                           (mPlan && mPlan->Count(EOutlineLeftOut::kCut) > 0 ? FT_LOAD_NO_AUTOHINT : 0);
    const FT_Size_Metrics& metrics = face->size->metrics;
    const int32_t limit = 4 * kMaxPixels;
    out.ascent = std::clamp(CeilPixels(metrics.ascender), 0, limit);
    // The descender is negative below the baseline, hence the sign change. An ascender of 600 and
    // a descender of -150 in 26.6 units give 10 and 3 pixels, a height of 13.
    out.height = std::clamp(out.ascent + CeilPixels(-metrics.descender), 1, limit);
    // The picture starts at the full width allowed and is trimmed to the pen at the end. With a
    // width of 0 no glyph is loaded and the call still succeeds.
    out.width = std::clamp(maxWidth, 0, 8 * limit);
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    int64_t pen = 0;
    bool drawn = true;
    // The sample is drawn within the rendering work of a size of the import.
    CRenderWork drawing(face, std::clamp(pixels, 1, kMaxPixels), antialiased);
    for (FT_UInt g : glyphs)
    {
        if (pen >= out.width || FT_Load_Glyph(face, g, flags) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        // A face the composite walk does not plan is bounded glyph by glyph.
        if (!mPlan && slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0 &&
            static_cast<uint32_t>(slot->outline.n_points) > kMaxGlyphOutlinePoints)
        {
            drawn = false;
            break;
        }
        // Charged before FT_Render_Glyph, so a glyph over the allowance is refused before its
        // pixels are drawn.
        if (!drawing.Charge(slot))
        {
            drawn = false;
            break;
        }
        // Rounded to the nearest pixel: 350 gives 5, 352 gives 6.
        const int64_t advance = (slot->advance.x + 32) >> 6;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        {
            pen += advance;
            continue;
        }
        const FT_Bitmap* bitmap = &slot->bitmap;
        if (bitmap->pixel_mode != FT_PIXEL_MODE_MONO && bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
        {
            if (FT_Bitmap_Convert(slot->library, bitmap, &converted, 1) != 0)
            {
                pen += advance;
                continue;
            }
            bitmap = &converted;
        }
        const bool mono = bitmap->pixel_mode == FT_PIXEL_MODE_MONO;
        // The highest grey level maps to 255: with 4 greys, level 2 becomes 2 * 255 / 3 = 170. The
        // lower bound of 1 keeps the division below valid.
        const int32_t top = mono ? 1 : std::max(1, bitmap->num_grays - 1);
        const auto pitch = static_cast<size_t>(std::abs(bitmap->pitch));
        for (uint32_t r = 0; bitmap->buffer && r < bitmap->rows; ++r)
        {
            // The baseline lies at row out.ascent: with an ascent of 10 and a bitmap_top of 7, the
            // glyph's first row lands on row 3.
            const int64_t y = int64_t{out.ascent} - slot->bitmap_top + r;
            if (y < 0 || y >= out.height)
                continue;
            // A negative pitch is taken as rows stored bottom first.
            const uint32_t stored = bitmap->pitch < 0 ? bitmap->rows - 1 - r : r;
            const uint8_t* src = bitmap->buffer + stored * pitch;
            uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width);
            for (uint32_t c = 0; c < bitmap->width; ++c)
            {
                const int64_t x = pen + slot->bitmap_left + c;
                if (x < 0 || x >= out.width)
                    continue;
                const int32_t v = mono ? ((src[c / 8] >> (7 - c % 8)) & 1) * 255 : std::min(src[c] * 255 / top, 255);
                // The larger value wins, so a glyph overlapping its neighbour does not erase it.
                dst[x] = static_cast<uint8_t>(std::max<int32_t>(dst[x], v));
            }
        }
        pen += advance;
    }
    FT_Bitmap_Done(face->glyph->library, &converted);
    if (!drawn)
    {
        out = SInstalledSample{};
        mRefusal = kSampleGlyphsPastLimits;
        return false;
    }
    // As wide as the text is.
    const auto width = static_cast<int32_t>(std::clamp<int64_t>(pen, 0, out.width));
    if (width < out.width)
    {
        // Rows are packed in place from the top. Each target lies before its source, so no unread
        // row is overwritten: going from width 100 to 40, row 2 moves from offset 200 to 80.
        // out.width must keep the old value until this is done.
        for (int32_t y = 1; y < out.height; ++y)
            std::copy_n(out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width, width,
                        out.coverage.begin() + static_cast<ptrdiff_t>(y) * width);
        out.coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(out.height));
        out.width = width;
    }
    return true;
}
