#pragma once
// A face of a font file opened through FreeType, and what the import of
// installed fonts and the samples drawn of them learn of it the same way:
// the account of its outlines (planned from a 'glyf' face's glyph records
// before any glyph is loaded), its size and its glyph names.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/CompositeLimits.h"
#include "outline/bridge/RasterWork.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_GlyphSlotRec_;
class SfntGlyphTables;

// A FreeType library and one face of a file, released together.
class CFreeTypeFace
{
public:
    CFreeTypeFace(const std::filesystem::path& file, int32_t faceIndex);
    ~CFreeTypeFace();
    CFreeTypeFace(const CFreeTypeFace&) = delete;
    CFreeTypeFace& operator=(const CFreeTypeFace&) = delete;

    // Null when the file holds no such face.
    FT_FaceRec_* Get() const { return mFace; }

private:
    FT_LibraryRec_* mLibrary = nullptr;
    FT_FaceRec_* mFace = nullptr;
};

// The bytes of the face's file.
uint64_t FaceFileBytes(FT_FaceRec_* face);

// The account of a TrueType face's outlines, planned from its glyph records
// before any glyph is loaded, with the budget of its file's size; none for
// other faces.
std::optional<COutlineAccount> PlanFaceOutlines(FT_FaceRec_* face, int32_t glyphCount);
// The same, with the face's 'glyf' and 'loca' taken from tables read once.
std::optional<COutlineAccount> PlanFaceOutlines(FT_FaceRec_* face, int32_t glyphCount, SfntGlyphTables& tables);

// The rendering work of one size of a face (or of one sample drawn of it),
// each picture charged what FreeType's rasterisers spend on it (RasterWork)
// and what keeping it costs (PictureAreaCost). A size may cost what the
// points a face of its file's size may hold would, each covering the size's
// rows and two more (SizeDrawingBudget): real glyphs stay well within that,
// a glyph that reaches far beyond its em or crowds its rows with edges does
// not.
class CRenderWork
{
public:
    CRenderWork(FT_FaceRec_* face, int32_t pixels, bool grey);
    // Charges the picture of the outline loaded in the slot; false, and
    // nothing charged, when it passes what is left (it is not to be drawn).
    // A picture of a bitmap strike costs nothing.
    bool Charge(const FT_GlyphSlotRec_* slot);
    // Charges keeping a picture of that many pixels drawn before (a glyph
    // that repeats another); false, and nothing charged, past what is left.
    bool Keep(uint64_t pixels);

private:
    CRasterWork mWork;
    bool mGrey;
    std::vector<int64_t> mRows; // the cells of each row, as differences
};

// Sets the face to the pixel size; a face of bitmap strikes only takes the
// strike nearest to it.
bool SetFacePixelSize(FT_FaceRec_* face, int32_t pixels);

// The glyph's name in the face ('post', a CFF charset, a Type 1 font's
// names); empty when it has none.
std::string FaceGlyphName(FT_FaceRec_* face, uint32_t glyph);

// Whether every glyph of a face is within the import's limits (none cut,
// none of too many points, none past the budget of its file's size, and
// the face drawn whole at any size within the rendering work of that size:
// its outlines' points, each counted once for every em-height its glyph
// covers, within the budget, and its grey rasteriser's walk at a size of
// 256 pixels or a little more within that size's work): what a font engine
// without those limits may be given. A 'glyf' face's composites and points are judged by its glyph
// records before any glyph is loaded, and its outlines' reach then by
// loading them unscaled; the outlines of other scalable faces (CFF, Type 1)
// are counted as FreeType loads them, up to the first past the budget. A
// face FreeType cannot open, or of bitmaps only, passes.
bool FaceWithinImportLimits(const std::filesystem::path& file, int32_t faceIndex);
