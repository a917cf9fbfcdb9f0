#pragma once
// The hinting simulator: one glyph's outline as TrueType-style points, the
// font's zones and stems, all scaled to one size in pixels per em; runs the
// glyph's visual hint commands over the points and interpolates the points
// no command touched, as a TrueType interpreter finishes a glyph. Its tools
// query and edit the program, dump the state as text and load it back.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/DYNARRAY.h"
#include "outline/hinting/TTH_BASIC_INTERPRETER.h"
#include "outline/hinting/TTH_POINT.h"

class FONT;
class GLYPH;
struct GLYPHLIST;

// A zone: position and width (font units, or 26.6 position and whole pixels).
struct HINTZONE
{
    int32_t position = 0;
    int32_t width = 0;
};

class TTH_INTERPRETER : public TTH_BASIC_INTERPRETER
{
public:
    DYNARRAY<TTH_POINT> currentPoints;
    DYNARRAY<TTH_POINT> referencePoints;
    // Points loaded from a text dump (font units x 64), used without a glyph.
    DYNARRAY<TTH_POINT> textPoints;
    DYNARRAY<HINTZONE> topZonesPx;
    DYNARRAY<HINTZONE> bottomZonesPx;
    DYNARRAY<HINTZONE> topZones;
    DYNARRAY<HINTZONE> bottomZones;
    DYNARRAY<int32_t> hStemsPx;
    DYNARRAY<int32_t> vStemsPx;
    DYNARRAY<int32_t> hStems;
    DYNARRAY<int32_t> vStems;
    GLYPH* glyph = nullptr;
    FONT* font = nullptr;
    int32_t unitsPerEm = 1000;
    int32_t ppem = 0;
    // Leaves out contours whose move node carries the mark flag.
    bool excludeMarkedContours = false;

    TTH_INTERPRETER();
    ~TTH_INTERPRETER() override;

    TTH_COMMAND* CreateCommand(int32_t type) override;

    void BuildPoints(const GLYPHLIST* glyphs);
    void SetFont(FONT* f);
    void SetGlyph(GLYPH* g, const GLYPHLIST* glyphs);
    void SetFontAndGlyph(GLYPH* g, FONT* f);
    void SetPPEM(int32_t size);
    void Run(int32_t size, int32_t sortFirst);

    // The glyph flag of a hinting error.
    static constexpr uint32_t kGlyphHintError = 0x10000000;

    // The glyph's stored program checked against its points, zones and
    // stems; a stream that names anything else is refused (0, empty list,
    // and the glyph's hinting-error flag set).
    int32_t LoadProgram();
    TTH_LIMITS Limits() const;

    void InterpolateUntouchedX();
    void InterpolateUntouchedY();
    void InterpolateRangeX(int32_t first, int32_t last, int32_t ref1, int32_t ref2);
    void InterpolateRangeY(int32_t first, int32_t last, int32_t ref1, int32_t ref2);
    void GetContourRange(int32_t i, int32_t& first, int32_t& last) const;
    static void GetPointsBounds(HRECT& rect, const DYNARRAY<TTH_POINT>& points);
    void CheckVStemFit(int32_t& stem, int32_t distance) const;
    void CheckHStemFit(int32_t& stem, int32_t distance) const;

    // Checked access for the commands: an index outside the list gives a
    // scratch point, so a program never reaches outside its arrays.
    TTH_POINT& Current(int32_t i);
    const TTH_POINT& Reference(int32_t i);
    // A zone in pixels, null outside the list.
    const HINTZONE* TopZonePx(int32_t i) const;
    const HINTZONE* BottomZonePx(int32_t i) const;
    // A stem width in whole pixels, -1 outside the list.
    int32_t HStemPx(int32_t i) const;
    int32_t VStemPx(int32_t i) const;

    // Program queries and edits.
    int32_t UsesPhantomPoints() const;
    int32_t HasVerticalCommands() const;
    int32_t HasVerticalDeltas() const;
    void RemoveCommandsByDirection(int32_t horizontal);
    void RemoveFinalDeltas();
    void RemoveDeltas();
    int32_t FindCommandMovingPoint(int32_t horizontal, int32_t skip, int32_t point) const;
    int32_t FindCommandReferencingPoint(int32_t horizontal, int32_t skip, int32_t point) const;
    int32_t FindCommand(int32_t type, int32_t p0, int32_t p2, int32_t p3) const;
    int32_t FindDeltaCommand(int32_t type, int32_t point, int32_t shift, int32_t first, int32_t last, int32_t slack) const;
    int32_t FindAlignCommand(int32_t horizontal, int32_t point) const;
    void DeleteCommandAt(int32_t i);
    static int32_t CompareByTypeRank(const TTH_COMMAND* a, const TTH_COMMAND* b);
    static int32_t CompareDeltaKeys(const TTH_COMMAND* a, const TTH_COMMAND* b);
    // Canonical program order: by type rank (stable on list position), each
    // direction's middle deltas, single links and interpolations after the
    // commands that place their reference points.
    void SortCommands();
    // One delta command per type, point, amount and run of sizes.
    void NormaliseDeltas();
    // Normalised and sorted, the program goes into the glyph's stream when it
    // differs from what the glyph holds; 1 when the glyph changed.
    int32_t StoreProgram(GLYPH* target);
    void RevalidateZoneAligns();
    void ReassignLinkStems();
    int32_t FindZoneAt(int32_t y) const;
    int32_t FindNearestStem(int32_t horizontal, int32_t dx, int32_t dy) const;
    int32_t FindStemForLink(int32_t horizontal, int32_t p0, int32_t p1) const;

    // The glyph's stored program (made in sourceFont) rewritten for this
    // interpreter's font: zone and stem references point at equal ones of
    // this font, which gains the ones it lacks.
    void ImportProgram(FONT* sourceFont, GLYPH* target, const GLYPHLIST* glyphs);
    // Zones by combined index (bottom zones first): 1 equal, 2 or 3 they share
    // a position or overlap, 0 otherwise. Stems: 1 when equal.
    int32_t CompareZone(int32_t index, const TTH_INTERPRETER& other, int32_t otherIndex) const;
    int32_t CompareHStem(int32_t index, const TTH_INTERPRETER& other, int32_t otherIndex) const;
    int32_t CompareVStem(int32_t index, const TTH_INTERPRETER& other, int32_t otherIndex) const;

    // A program for the glyph from its outline and stem hints (the low byte
    // of the control word is the tolerance in thousandths of the em; the
    // bits are those of AutoHint.h). Nothing happens for a glyph without
    // hints or nodes, or with a marked contour.
    void AutoHint(GLYPH* target, uint32_t control);

    // The state as text and back; LoadText answers 0, or -1 (no file),
    // -2 (an unknown command name), -3 (a name without a command kind).
    bool DumpText(const std::filesystem::path& path) const;
    int32_t LoadText(const std::filesystem::path& path);
    // The same from the file's text.
    int32_t LoadTextFrom(const std::string& text);

private:
    template <typename Deleting>
    void RemoveCommandsIf(Deleting test);
    void InterpolateUntouched(bool alongX);
    TTH_POINT scratchCurrent;
    TTH_POINT scratchReference;
};
