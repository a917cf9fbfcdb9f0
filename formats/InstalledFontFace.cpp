#include "formats/InstalledFontFace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "formats/TrueTypeEmOutlines.h"
#include "outline/bridge/RasterWork.h"

CFreeTypeFace::CFreeTypeFace(const std::filesystem::path& file, int32_t faceIndex)
{
    if (FT_Init_FreeType(&mLibrary) != 0)
    {
        mLibrary = nullptr;
        return;
    }
    if (FT_New_Face(mLibrary, file.string().c_str(), faceIndex, &mFace) != 0)
        mFace = nullptr;
}

CFreeTypeFace::~CFreeTypeFace()
{
    if (mFace)
        FT_Done_Face(mFace);
    if (mLibrary)
        FT_Done_FreeType(mLibrary);
}

std::optional<COutlineAccount> PlanFaceOutlines(FT_Face face, int32_t glyphCount)
{
    SfntGlyphTables tables(face);
    return PlanFaceOutlines(face, glyphCount, tables);
}

std::optional<COutlineAccount> PlanFaceOutlines(FT_Face face, int32_t glyphCount, SfntGlyphTables& tables)
{
    const char* format = FT_Get_Font_Format(face);
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    std::span<const uint8_t> glyf, loca;
    if (!format || std::strcmp(format, "TrueType") != 0 || !head || !tables.Glyf(glyf) || !tables.Loca(loca))
        return std::nullopt;
    const CGlyfBytes glyphs(glyf, loca, head->Index_To_Loc_Format != 0, static_cast<uint32_t>(std::max(0, glyphCount)));
    return COutlineAccount(MeasureGlyphFlattening(glyphs), FontOutlineBudget(FaceFileBytes(face)));
}

uint64_t FaceFileBytes(FT_Face face)
{
    return face && face->stream ? static_cast<uint64_t>(face->stream->size) : 0;
}

namespace
{
// A glyph's points, at least one.
uint64_t PointsOf(const FT_Outline& outline)
{
    return static_cast<uint64_t>(std::max<short>(1, outline.n_points));
}

// The largest size, in pixels, at which a face given to the toolkit is judged.
constexpr int64_t kLargestToolkitPixels = 256;
} // namespace

CRenderWork::CRenderWork(FT_Face face, int32_t pixels, bool grey)
    : mWork(SizeDrawingBudget(FontOutlineBudget(FaceFileBytes(face)), std::max(1, pixels)), std::max(1, pixels)),
      mGrey(grey)
{
}

bool CRenderWork::Charge(const FT_GlyphSlotRec_* slot)
{
    // FreeType sets the picture's box as it loads an outline to be drawn
    // (and draws none reaching past 32,767 pixels).
    if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    // Its points' passes alone past what is left: not walked.
    if (PointsOf(slot->outline) * std::max<uint64_t>(1, slot->bitmap.rows) > mWork.Left())
        return false;
    return mWork.ChargePicture(
        RasterWork(slot->outline, 64, slot->bitmap_top, slot->bitmap.rows, slot->bitmap.width, mGrey, mRows),
        static_cast<uint64_t>(slot->bitmap.rows) * slot->bitmap.width);
}

bool CRenderWork::Keep(uint64_t pixels) { return mWork.ChargePicture(0, pixels); }

bool SetFacePixelSize(FT_Face face, int32_t pixels)
{
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0 || !face->available_sizes)
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixels))) == 0;
    FT_Int best = 0;
    FT_Pos distance = -1;
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i)
    {
        const FT_Pos d = std::abs((face->available_sizes[i].y_ppem >> 6) - pixels);
        if (distance < 0 || d < distance)
            best = i, distance = d;
    }
    return FT_Select_Size(face, best) == 0;
}

std::string FaceGlyphName(FT_Face face, uint32_t glyph)
{
    char name[64] = {};
    if (!FT_HAS_GLYPH_NAMES(face) || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0)
        return {};
    return name;
}

bool FaceWithinImportLimits(const std::filesystem::path& file, int32_t faceIndex)
{
    const CFreeTypeFace face(file, faceIndex);
    if (!face.Get())
        return true;
    const auto count = static_cast<int32_t>(std::max<FT_Long>(0, face.Get()->num_glyphs));
    const std::optional<COutlineAccount> plan = PlanFaceOutlines(face.Get(), count);
    if (plan && (plan->Count(EOutlineLeftOut::kCut) > 0 || plan->Count(EOutlineLeftOut::kTooManyPoints) > 0 ||
                 plan->Count(EOutlineLeftOut::kPastFontBudget) > 0))
        return false;
    if (!FT_IS_SCALABLE(face.Get()))
        return true;
    // The outlines of other faces (CFF, Type 1) are only known by loading
    // them, as the import counts them: the face passes while they all stay
    // within the budget of its file's size. A planned face's glyphs load
    // within it. Drawn at any size, each glyph's picture then costs its
    // points once for each em-height it covers.
    const uint64_t budget = FontOutlineBudget(FaceFileBytes(face.Get()));
    const auto em = static_cast<FT_Pos>(std::max<FT_UShort>(1, face.Get()->units_per_EM));
    COutlineAccount account(budget);
    COutlineWork drawing(budget);
    // The toolkit draws in greys; the walk of its grey rasteriser grows
    // with the square of the size, so the face is judged at the largest
    // size it is drawn at here, within that size's rendering work.
    const int64_t perPixel = std::max<int64_t>(1, em / kLargestToolkitPixels);
    const uint64_t walkBudget = budget * static_cast<uint64_t>(em / perPixel + 2);
    uint64_t walk = 0;
    std::vector<int64_t> rows;
    const FT_GlyphSlot slot = face.Get()->glyph;
    for (int32_t g = 0; g < count; ++g)
    {
        if (FT_Load_Glyph(face.Get(), static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
                0 ||
            slot->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        if (!plan && !account.Take(static_cast<uint32_t>(g), static_cast<uint64_t>(std::max<short>(0, slot->outline.n_points))))
            return false;
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        const auto heights = static_cast<uint64_t>(std::max<FT_Pos>(1, (box.yMax - box.yMin + em - 1) / em));
        if (!drawing.Charge(PointsOf(slot->outline) * heights))
            return false;
        walk += RasterWorkOfBox(slot->outline, box, perPixel, true, rows);
        if (walk > walkBudget)
            return false;
    }
    return true;
}
