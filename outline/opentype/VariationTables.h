#pragma once
// The variation tables of a variable font: fvar (axes and named instances),
// avar (per-axis segment maps) and gvar (glyph deltas), read bounds-checked
// from the container.
#include <cstdint>
#include <string>
#include <vector>

#include "outline/opentype/OTF_FONT.h"

class FONT;
class TTF;

struct OT_VARIATION_AXIS
{
    OTTAG tag = 0;
    double minValue = 0.0;
    double defaultValue = 0.0;
    double maxValue = 0.0;
    uint16_t flags = 0;
    uint16_t nameID = 0;
};

struct OT_NAMED_INSTANCE
{
    uint16_t subfamilyNameID = 0;
    uint16_t flags = 0;
    std::vector<double> coordinates; // one per axis, user values
    int32_t postScriptNameID = -1;   // -1 when the record has none
};

class FVAR_TABLE : public OTF_TABLE
{
public:
    using OTF_TABLE::OTF_TABLE;
    // Parses the table from the owner's source; throws OT_EXCEPTION -4, -3
    // or -100 (a record beyond the table).
    int32_t Read(TTF_FILE* stream) override;
    // Written back only as raw bytes.
    int32_t Write(TTF_FILE*) override { return 0; }
    // Adds the axes (at most four, while the font has fewer than 16 masters)
    // to the font, doubling its masters per axis, and the named instances to
    // its instance list. -8 without a font.
    int32_t AddToFont(FONT* font, const std::vector<std::string>& instanceNames) const;
    // For a font that has its axes already (a multiple-master CFF font's):
    // their design ranges and the named instances. -8 without a font.
    int32_t DescribeAxes(FONT* font, const std::vector<std::string>& instanceNames) const;

    uint32_t version = 0;
    std::vector<OT_VARIATION_AXIS> axes;
    std::vector<OT_NAMED_INSTANCE> instances;
};

class AVAR_TABLE : public OTF_TABLE
{
public:
    using OTF_TABLE::OTF_TABLE;
    int32_t Read(TTF_FILE* stream) override;
    int32_t Write(TTF_FILE*) override { return 0; }

    uint32_t version = 0;
    // Per axis the (from, to) pairs of normalised coordinates.
    std::vector<std::vector<std::pair<double, double>>> segments;
};

// gvar: per glyph, tuple variations of its points and its four phantom
// points. Read keeps the bytes and checks the header, the shared tuples and
// the glyph data offsets against the table.
class GVAR_TABLE : public OTF_TABLE
{
public:
    using OTF_TABLE::OTF_TABLE;
    int32_t Read(TTF_FILE* stream) override;
    int32_t Write(TTF_FILE*) override { return 0; }
    // Sets every master of the font's glyphs (after the axes were added;
    // master bit i: axis i at its maximum, else at its minimum) to the
    // outline and advance the deltas give at that corner of the design
    // space. Points a tuple leaves out are interpolated (IUP). The TrueType
    // glyphs give the point order; a composite kept as components varies
    // their offsets; a glyph whose outline does not match its points (a
    // decomposed composite) varies only its advance. Throws OT_EXCEPTION -9 when the axis counts
    // differ, -100 for data beyond the table.
    void ApplyToFont(FONT& font, const TTF& ttf, const std::vector<OT_VARIATION_AXIS>& axes) const;

    uint32_t version = 0;
    uint16_t axisCount = 0;
    std::vector<std::vector<double>> sharedTuples;
    std::vector<uint32_t> glyphData;   // glyphCount + 1 offsets into bytes
    std::vector<uint8_t> bytes;
};

// Point numbers of packed form at offset at (advanced past them): an empty
// list with all set means every point. Throws OT_EXCEPTION -100 past end.
std::vector<uint16_t> ReadPackedPointNumbers(const std::vector<uint8_t>& bytes, uint32_t& at, uint32_t end, bool& all);

// The variation tables of a font whose directory has been read: each is read
// when present and not read yet (none: an empty record). Throws OT_EXCEPTION
// for a damaged one.
struct OT_VARIATIONS
{
    bool hasFvar = false;
    bool hasAvar = false;
    bool hasGvar = false;
    FVAR_TABLE fvar;
    AVAR_TABLE avar;
    GVAR_TABLE gvar;
};
void ReadVariationTables(OTF_FONT& font, OT_VARIATIONS& out);
// One of them: false when the font has no such table; a table read before
// is kept. Throws OT_EXCEPTION for a damaged one.
bool ReadVariationTable(OTF_FONT& font, OTTAG tag, OTF_TABLE& table);

// Each master's corner of the design space in normalised coordinates: bit a
// of the master number puts axis a at its maximum (1, or 0 when the maximum
// is the default), else at its minimum (-1, or 0 when that is the default).
std::vector<std::vector<double>> MasterCorners(const std::vector<OT_VARIATION_AXIS>& axes, int32_t axisCount,
                                               int32_t masters);

// The design space of a font with CFF2 outlines, before they are read: the
// font takes fvar's axes (its masters doubling with each) and named
// instances, and locations each master's corner. 0, or kCFFErrNoFont (-110)
// without a font.
int32_t ReadFvarAxes(const FVAR_TABLE& fvar, FONT* font, const std::vector<std::string>& instanceNames,
                     std::vector<std::vector<double>>& locations);
