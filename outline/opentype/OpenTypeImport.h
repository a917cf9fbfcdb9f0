#pragma once
// The import of a whole sfnt font (CFF or TrueType outlines) into an engine FONT.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outline/opentype/OTF_FONT.h"

class FONT;
class TTF_FILE;

class OT_DATA;

// What the layout steps of the import do; every switch is on by default.
struct OT_IMPORT_SWITCHES
{
    bool layout = true;           // any layout step
    bool kerningTransfer = true;  // the "kern" feature's pairs and class flags into the font
    bool substituteNaming = true; // unnamed substitutes named after their sources
    bool morphImport = true;      // 'morx' and 'mort' into lookups
    bool releaseClassText = true; // the container's class text goes at the end
};

// The reader of the import: the container and, when set, the layout
// container the GDEF, GPOS, GSUB, 'morx'/'mort' and 'kern' tables are read
// into (not owned).
class OTF_READER : public OTF_FONT
{
public:
    OT_DATA* layout = nullptr;
    OT_IMPORT_SWITCHES switches;
    // When set, a variable font is read as its instance at these user
    // coordinates (fvar axis tag and value; axes left out at their
    // defaults): one master, without axes or named instances.
    bool atInstance = false;
    std::vector<std::pair<OTTAG, double>> instance;
    // The face read from a font collection ('ttcf'), counting from 0.
    int32_t face = 0;
    // The points and subroutine calls a CFF font's glyphs may draw in all
    // (OutlineBudget.h); 0 takes the budget of a font file of the source's
    // size.
    uint64_t outlineBudget = 0;
};

// 0 on success; kOTErrDirectory (-2) for a bad directory (also a collection
// without the reader's face, or whose header does not fit), kOTErrNoSource
// (-3) without a stream; -1 for unreadable outlines, vertical metrics (a
// CFF font's vhea or vmtx cut short) or variation tables; 1 for a font
// without outlines the import reads; 2 for a TrueType font of more than
// 1000 glyphs that kTTRefuseLarge refuses. With a layout container, a GPOS
// or GSUB table that cannot be read gives its layout code (kOTErrPastEnd
// for a read past its end, kOTErrFormat, kOTErrCounts); a damaged GDEF or
// 'kern' table ends only its own step.
// Options: the TrueType reader's bits (TTReaderOptions.h; a CFF font takes
// only the kept tables of them); any of 0x0E (the outlines are to be
// changed) skips the variation tables of TrueType outlines. CFF2 outlines
// always take the axes of fvar, their glyphs one master per corner (see
// EngineAxes), or the reader's instance.
int32_t ImportOpenTypeFont(OTF_READER& reader, TTF_FILE* source, FONT* font, int32_t options);

// The layout steps of the import into the reader's layout container. The
// version text is the font's name 5; hasFvar tells which 'kern' subtables
// count. 0, or the code of the first table that could not be read.
int32_t ImportOpenTypeLayout(OTF_READER& reader, FONT* font, const std::string& version, bool hasFvar);

// The table's bytes from the reader's source; false when they are not all there.
bool ReadTableBytes(const OTF_FONT& font, const OTF_TABLE& table, std::vector<uint8_t>& bytes);
