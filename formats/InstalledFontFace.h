#pragma once
// A face of a font file opened through FreeType, and what the import of
// installed fonts and the samples drawn of them learn of it the same way:
// the account of its outlines (planned from a 'glyf' face's glyph records
// before any glyph is loaded), its size and its glyph names.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "formats/CompositeLimits.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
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

// Sets the face to the pixel size; a face of bitmap strikes only takes the
// strike nearest to it.
bool SetFacePixelSize(FT_FaceRec_* face, int32_t pixels);

// The glyph's name in the face ('post', a CFF charset, a Type 1 font's
// names); empty when it has none.
std::string FaceGlyphName(FT_FaceRec_* face, uint32_t glyph);

// Whether every glyph of a face is within the import's limits (none cut,
// none of too many points, none past the budget of its file's size): what a
// font engine without those limits may be given. A 'glyf' face is judged by
// its glyph records before any glyph is loaded; the outlines of other
// scalable faces (CFF, Type 1) are counted as FreeType loads them, up to the
// first past the budget. A face FreeType cannot open, or of bitmaps only,
// passes.
bool FaceWithinImportLimits(const std::filesystem::path& file, int32_t faceIndex);
