#pragma once
// The variation tables of a variable font: fvar (axes and named instances)
// and avar (per-axis segment maps), read bounds-checked from the container.
#include <cstdint>
#include <string>
#include <vector>

#include "outline/opentype/OTF_FONT.h"

class FONT;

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
    // Adds the axes (at most four) to the font's design space and the named
    // instances to its instance list. -8 without a font.
    int32_t AddToFont(FONT* font, const std::vector<std::string>& instanceNames) const;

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

// The variation tables of a font whose directory has been read: each is read
// when present (none: an empty record). Throws OT_EXCEPTION for a damaged one.
struct OT_VARIATIONS
{
    bool hasFvar = false;
    bool hasAvar = false;
    FVAR_TABLE fvar;
    AVAR_TABLE avar;
};
void ReadVariationTables(OTF_FONT& font, OT_VARIATIONS& out);
