#pragma once
// The variation tables of a variable font: fvar (axes and named instances),
// avar (per-axis segment maps) and gvar (glyph deltas), read bounds-checked
// from the container.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outline/opentype/OTF_FONT.h"

class FONT;
class TTF;
class AVAR_TABLE;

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
    // Adds the engine axes of EngineAxes to the font, doubling its masters
    // per axis (avar, when given, places the design coordinates between the
    // default and each end), and the named instances to its instance list,
    // each at its coordinates on every engine axis. -8 without a font.
    int32_t AddToFont(FONT* font, const std::vector<std::string>& instanceNames, const AVAR_TABLE* avar) const;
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
    // Sets master m of every glyph of the font to the outline and advance
    // the deltas give at locations[m], as an instance of the font at that
    // location draws them: each tuple's deltas scaled axis by axis, the
    // points it leaves out interpolated (IUP), the sums rounded with halves
    // up, the outline moved with its left side bearing. The TrueType glyphs
    // give the point order; a composite kept as components varies their
    // offsets; one drawn as an outline is drawn again from its parts at each
    // master. Throws OT_EXCEPTION -9 when gvar's axis count is not fvar's,
    // -100 for data beyond the table.
    void ApplyToFont(FONT& font, const TTF& ttf, const std::vector<OT_VARIATION_AXIS>& axes,
                     const std::vector<std::vector<double>>& locations) const;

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

// The engine's design space of a variable font. Master 0 is the default
// outline, and each side of an axis on which the font varies is an engine
// axis of its own, from the default (0) to that end of the axis (1): an axis
// whose default lies inside its range gives two, the lower side first. The
// engine blends masters linearly between the corners of its axes, and a
// variable font is linear on each side of its default, so that the default
// and every location whose tuples peak at the ends blend exactly. At most
// four engine axes; the sides beyond them are left out.
struct OT_ENGINE_AXIS
{
    int32_t axis = 0; // the fvar axis
    int32_t side = 1; // 1 towards its maximum, -1 towards its minimum
};
std::vector<OT_ENGINE_AXIS> EngineAxes(const std::vector<OT_VARIATION_AXIS>& axes);

// Each master's location in normalised coordinates, one per fvar axis: bit
// e of the master number puts engine axis e at its end. A corner that puts
// an axis at both of its ends, which no location of the font reaches, is
// taken at that axis's default.
std::vector<std::vector<double>> MasterLocations(const std::vector<OT_VARIATION_AXIS>& axes, int32_t masters);

// The normalised location of user coordinates (fvar axis tag and value;
// axes left out at their defaults, tags the font lacks ignored), as the
// instancer of font tools takes it: clamped to the axis, from the default
// to either end, through avar when given, held to 2.14.
std::vector<double> NormalizedLocation(const FVAR_TABLE& fvar, const AVAR_TABLE* avar,
                                       const std::vector<std::pair<OTTAG, double>>& user);

// The design space of a font with CFF2 outlines, before they are read: the
// font takes the engine axes of fvar (its masters doubling with each) and
// the named instances, and locations each master's location. 0, or
// kCFFErrNoFont (-110) without a font.
int32_t ReadFvarAxes(const FVAR_TABLE& fvar, const AVAR_TABLE* avar, FONT* font,
                     const std::vector<std::string>& instanceNames, std::vector<std::vector<double>>& locations);
