#pragma once
// Unhinted outlines of a TrueType face read straight from its 'glyf' table
// and scaled with FreeType's own arithmetic at the face's current size, so
// that a glyph comes out point for point as FreeType loads it unhinted,
// without FreeType's per-glyph loader. A glyph whose load depends on what
// this reader does not follow (a left side bearing other than the glyph's
// left edge, point matching, component offsets scaled by their transform,
// 2x2 transforms, deep nesting, damage) is refused and left to FreeType.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct FT_FaceRec_;
struct FT_Outline_;

// The length of a table of an sfnt face; false when the face has no such
// table or names one longer than its file.
bool SfntTableLength(FT_FaceRec_* face, unsigned long tag, unsigned long& length);
// A table of an sfnt face, with padding bytes of 0 after it; false as
// SfntTableLength.
bool LoadSfntTable(FT_FaceRec_* face, unsigned long tag, size_t padding, std::vector<uint8_t>& bytes);

// The 'glyf' and 'loca' tables of an sfnt face, each read from the file once,
// when first asked for, and shared by every reader of the face's glyph
// records. glyf keeps kGlyfPadding readable bytes of 0 past its end.
class SfntGlyphTables
{
public:
    static constexpr size_t kGlyfPadding = 2;
    explicit SfntGlyphTables(FT_FaceRec_* face) : mFace(face) {}
    SfntGlyphTables(const SfntGlyphTables&) = delete;
    SfntGlyphTables& operator=(const SfntGlyphTables&) = delete;

    // The table's bytes (glyf's without the padding); false as LoadSfntTable.
    bool Glyf(std::span<const uint8_t>& bytes);
    bool Loca(std::span<const uint8_t>& bytes);

private:
    struct Table
    {
        std::unique_ptr<uint8_t[]> bytes; // read over, not cleared first
        size_t size = 0;                  // without the padding
        int8_t state = 0;                 // 0 not read yet, 1 read, -1 none
    };
    bool Get(Table& table, unsigned long tag, size_t padding, std::span<const uint8_t>& bytes);

    FT_FaceRec_* mFace;
    Table mGlyf, mLoca;
};

class TrueTypeEmOutlines
{
public:
    // Reads the tables of the face as it is sized now; Usable() is false for
    // a face that is not a plain 'glyf' font (variations, tricky fonts, CFF).
    explicit TrueTypeEmOutlines(FT_FaceRec_* face);
    // The same, taking 'glyf' and 'loca' from tables read once for the face
    // (which outlive this reader).
    TrueTypeEmOutlines(FT_FaceRec_* face, SfntGlyphTables& tables);
    ~TrueTypeEmOutlines();
    TrueTypeEmOutlines(const TrueTypeEmOutlines&) = delete;
    TrueTypeEmOutlines& operator=(const TrueTypeEmOutlines&) = delete;

    bool Usable() const;
    // Loads glyph g; false when FreeType has to load it instead.
    bool Load(uint32_t g);
    // The loaded glyph as FreeType's outline record, valid until the next Load.
    void GetOutline(FT_Outline_& outline) const;

    // The loaded glyph's box and advance as FreeType gives them unhinted (26.6).
    struct Metrics
    {
        long width = 0, height = 0, left = 0, top = 0, advance = 0;
    };
    const Metrics& GetMetrics() const;

private:
    class Reader;
    std::unique_ptr<SfntGlyphTables> mOwnTables; // when not given
    std::unique_ptr<Reader> mReader;
};
