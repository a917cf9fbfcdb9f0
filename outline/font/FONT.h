#pragma once
// The outline font: font and TrueType information, the glyph array, the
// encoding with its slot map, the design space, classes and the callbacks by
// which a host hears of renumbered glyphs and of the modified state.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/STEMFINDER.h"
#include "outline/engine/UNDOHISTORY.h"
#include "outline/font/ENCODING.h"
#include "outline/font/FONTINFO.h"
#include "outline/font/FONTPARAMS.h"
#include "outline/font/FontClasses.h"
#include "outline/font/MASTERVALUES.h"
#include "outline/font/MMAXES.h"
#include "outline/font/NAMETABLE.h"
#include "outline/font/TTINFO.h"

class GLYPH;
class CONTOUR;
struct HINTDATA;


// Settings of the slot view (the host copies its preferences here).
struct OutlineFontSettings
{
    // 0: code-less glyphs first, then codes outside the encoding; 1: codes
    // first; 2: both in glyph order; 3: both by glyph name, ".notdef" first.
    int32_t unencodedPlacement = 0;
    // Sorted views: 0 by name, 1 by slot, 2 by Unicode.
    int32_t sortMode = 0;
};
OutlineFontSettings& FontSettings();

class FONT : public UNDOFONT
{
public:
    // Notification codes.
    static constexpr int32_t kGlyphDeleted = 1;
    static constexpr int32_t kGlyphMoved = 2;
    static constexpr int32_t kGlyphsRenumbered = 3;

    // Map modes.
    static constexpr int32_t kMapEncoding = 1;
    static constexpr int32_t kMapCodeRange = 2;
    static constexpr int32_t kMapCodeTable = 3;
    static constexpr int32_t kMapGlyphOrder = 4;

    // Slot values: empty, and the base of a code-less glyph's value.
    static constexpr int32_t kEmptySlot = 0xFFFF;
    static constexpr uint32_t kGlyphValueBase = 0xFFFF0000u;
    // The mark of glyphs made for class members the font lacked.
    static constexpr int16_t kMissingGlyphMark = 245;
    // Marks of a glyph import: imported glyphs, existing glyphs whose name clashed.
    static constexpr int16_t kImportedMark = 80;
    static constexpr int16_t kClashingMark = 170;

    using NotifyCallback = void (*)(int32_t code, FONT* font, intptr_t argument);
    using ModifiedCallback = void (*)(FONT* font);
    // Values 0 to 32767.
    using RandomSource = std::function<int32_t()>;

    explicit FONT(int32_t createEncoding);
    FONT(const FONT&) = delete;
    FONT& operator=(const FONT&) = delete;
    virtual ~FONT();

    // The hint settings that travel with glyph snapshots: the font's
    // guidelines, each master's BlueValues and OtherBlues with their counts,
    // BlueShift, BlueFuzz, StdHW and StdVW, and the hinting value. Reading
    // sets change bits 8 (guidelines), 0x80 (zones and per-master values)
    // and 0x10 (hinting value) where they differ; a part for other masters
    // or one the data cannot hold changes nothing.
    void WriteHintSettings(BYTESTREAM& stream) const override;
    void ReadHintSettings(BYTESTREAM& stream, uint8_t& change) override;

    virtual void OnGlyphDeleted(int32_t index);
    virtual void OnGlyphsRenumbered(const int32_t* table);
    virtual void OnGlyphMoved(int32_t oldIndex, int32_t newIndex);

    // "StandardEncoding", "SymbolEncoding" and "ISOLatin1Encoding" (any
    // case) give the slots that encoding's names and the code-page mode 1, 7
    // or 3 (answer 1); another name sets the mode 1 alone and answers
    // non-zero too.
    int32_t SetEncodingByName(const char* name);

    void SetModified(int32_t value);
    int32_t IsModified() const { return modified; }
    void SetCallbacks(NotifyCallback notify, ModifiedCallback onModified);
    void SetRandomSource(RandomSource source) { random_ = std::move(source); }

    // Glyph array.
    int32_t GetGlyphCount() const { return static_cast<int32_t>(glyphs.size()); }
    GLYPH* GetGlyph(int32_t i) const;
    int32_t GetMasterCount() const { return axes.masterCount; }
    // The k-th master's Type 1 hinting record; null outside the records.
    MASTERVALUES* GetMasterHinting(int32_t k)
    {
        return k >= 0 && k < static_cast<int32_t>(masterValues.size()) ? &masterValues[static_cast<size_t>(k)] : nullptr;
    }
    void SetFlagWord(uint32_t word) { flagWord = word; }
    uint32_t GetFlagWord() const { return flagWord; }
    // The blend weights of the font information become the current weights.
    void CopyInfoWeights() { weights.CopyFrom(&info.weights); }

    // Glyph array operations.
    void SwapGlyphs(int32_t a, int32_t b);
    int32_t MoveGlyph(int32_t from, int32_t to);
    // Takes the glyph only when the answer is not -1; a refused glyph stays
    // the caller's and the font is unchanged.
    int32_t InsertGlyph(int32_t position, GLYPH* glyph, int32_t flags, int32_t slot);
    void RemoveSlotRange(int32_t first, int32_t last, const uint32_t* selection);
    void RemoveGlyphAtSlot(int32_t slot, int32_t flags);
    int32_t RemoveEmptyGlyphs();
    void ImportGlyphs(const FONT& other, int32_t flags);
    int32_t PreviousGlyphIndex(int32_t i) const;
    int32_t NextGlyphIndex(int32_t i) const;

    // Removal, reordering and kerning upkeep.
    void AdjustGlyphIndexList(int32_t first, int32_t last);
    void RemapGlyphIndexList(const int32_t* table, int32_t n);
    void DeleteGlyphs(int32_t first, int32_t last);
    int32_t RemoveGlyphSelection(int32_t first, int32_t last, const uint32_t* bits, int32_t flags);
    void ReorderGlyphs(const int32_t* order, int32_t n);
    int32_t CountKerningPairsWith(int32_t right) const;
    int32_t CountKerningValues(int32_t master) const;
    int32_t HasKerning() const;
    void ZeroSmallKerning(int32_t threshold, int32_t master);
    void LimitKerningPairs(int32_t maximum, int32_t master);
    void RemoveKerningMaster(int32_t master);
    void ClearAllKerning();
    int32_t FindGlyphWithSameOutline(const CONTOUR* contour, int32_t skip, int32_t* deltas) const;
    int32_t AssignAllUnicodesFromNames();

    // Lookup and the encoding map of modes 1 and 4.
    int32_t FindGlyph(const char* name, int32_t& index, int32_t useIndex);
    void BuildSortedNameIndex();
    // Builds the hash index of names when no two glyphs share one; answers
    // whether it did (none built when a name repeats).
    bool BuildUniqueNameHash();
    void DropNameIndex()
    {
        nameIndex.clear();
        nameHash.clear();
    }
    GLYPH* GetGlyphByName(const char* name);
    GLYPH* GetGlyphByNameOrUnicode(const char* name, int32_t code);
    int32_t FindGlyphByUnicode(int32_t code) const;
    int32_t FindGlyphWithUnicode(int32_t code, int32_t& index) const;
    int32_t FindGlyphForSlot(int32_t slot, ENCODING* names) const;
    int32_t BuildEncodingMap();
    int32_t MapGlyphOrder();
    void ClearMapSlot(int32_t slot);
    void SetUnicodeTableEntry(int32_t code, int32_t glyph);
    void UnicodeTableGlyphRemoved(int32_t glyph);
    int32_t SetCodePageEncoding(int32_t mode);
    ENCODING* EncodingFromGlyphs(int32_t firstSlot, int32_t firstGlyph, const int32_t* order) const;
    void AssignUnicodesFromName(GLYPH* glyph);
    void ClearAllUnicodes();
    void ClearGlyphChangedFlags();
    void ResetGlyphCaches();

    // Encoding map of the code modes, slot lookup and text to glyphs.
    void BuildCodeMap(int32_t first, int32_t last, const int32_t* codes);
    void RebuildMap();
    int32_t GlyphForCode(uint32_t value) const;
    int32_t GlyphForSlot(int32_t slot) const;
    GLYPH* GlyphAtSlot(int32_t slot) const;
    int32_t SlotOfGlyph(int32_t index) const;
    int32_t SlotOfGlyphObject(const GLYPH* glyph) const;
    void ClearCodeSlot(int32_t slot);
    void MapGlyphDeleted(int32_t index, int32_t flags);
    int32_t GlyphForCharCode(int32_t code);
    int32_t CompareGlyphs(const GLYPH* glyph, const GLYPH* other) const;
    int32_t CompareGlyphsAt(int32_t index, int32_t otherIndex, const GLYPH* glyph, const GLYPH* other,
                            const int32_t* slots) const;
    int32_t AverageAdvance(int32_t master, int32_t all) const;

    // Whole-font names and Unicode values.
    void NameGlyphFromUnicodes(GLYPH* glyph, int32_t number);
    void GenerateGlyphNames(int32_t flags, const uint32_t* selection);
    void GenerateUnicodes(int32_t flags, const uint32_t* selection);
    int32_t MakeNamesUnique();
    int32_t ApplySlotNames(const std::vector<const char*>* names, int32_t flags);
    int32_t ApplySlotUnicodes(const int32_t* codes, int32_t flags);
    int32_t GetGlyphCode(int32_t index) const;

    // Naming.
    void MakeGlyphName(int32_t n, std::string& out, int32_t hex);
    int32_t MakeUniqueGlyphName(int32_t n, std::string& out, int32_t hex);
    int32_t MakeUniqueName(const char* name, std::string& out);
    int32_t SetGlyphNameAndUnicodes(int32_t index, const char* name, int32_t count, const int32_t* codes,
                                    int32_t flags);
    int32_t AllGlyphNamesExist(const char* text);

    // A new glyph (the caller's) built from a recipe of this font's glyphs:
    // "base+accent", "f_i" joins, "name.suffix" copies, "recipe=name".
    // Options bit 0 joins by components. Null for a null recipe or for the
    // name of an existing glyph without a new name.
    GLYPH* BuildComposite(const char* recipe, const char* name, int32_t rightToLeft, int32_t options);

    // Adding glyphs and placing them in slots. The font owns the glyph from
    // the call on unless the answer is -1.
    int32_t AddGlyph(GLYPH* glyph, int32_t flags);
    int32_t CreateGlyph(const char* name, const int16_t* advances);
    int32_t CreateHalfEmGlyph(const char* name);
    int32_t SetSlotGlyph(int32_t slot, GLYPH* glyph, int32_t flags, int32_t index);
    void SetSlotGlyphs(int32_t firstSlot, int32_t count, const std::function<GLYPH*(int32_t)>& produce,
                       int32_t flags);
    int32_t SetCodeSlotGlyph(int32_t slot, GLYPH* glyph, int32_t flags, int32_t index);
    int32_t ReleaseSlotCode(int32_t slot);

    // Moving, clearing and renaming slots.
    void ClearSlots(int32_t first, int32_t last, const uint32_t* selection, int32_t flags);
    void ClearCodeSlots(int32_t first, int32_t last, const uint32_t* selection, int32_t flags);
    int32_t DetachSlot(int32_t slot);
    int32_t MoveSlot(int32_t from, int32_t to, int32_t flags);
    int32_t MoveCodeSlot(int32_t from, int32_t to, int32_t flags);
    int32_t RenameGlyph(int32_t glyph, const char* name);
    int32_t RenameSlotGlyph(int32_t glyph, const char* name, int32_t flags);
    const char* GetSlotName(int32_t slot);

    // Font-wide measurements.
    void InitMasterValues();
    MASTERVALUES BlendMasterValues(const MMWEIGHTS& w) const;
    void ComputeFontBox(int32_t master, int32_t apply, int32_t per1000);
    void ComputeAverageWidth(int32_t master);
    int32_t IsMonospaced() const;
    void ComputePanose();
    void MeasureReferenceHeights(int32_t master, int32_t flags);
    void ComputeAlignmentZones();
    void SetUnitsPerEm(uint16_t units, int32_t flags);
    // New master j = old master order[j]; 0 for anything but a permutation.
    int32_t ReorderMasters(const int32_t* order, int32_t n);

    // Design axes. AddAxis doubles every master (0 with 16 masters or four
    // axes, the font unchanged); InstantiateAxis fixes an axis at a position
    // from 0 to 1 and halves them (0 without axes).
    int32_t AddAxis(const char* name);
    int32_t InstantiateAxis(int32_t axis, double position);
    // A single-master instance at the weights (the font's own when null)
    // into *out, created when null; fullCopy carries the map, classes,
    // tables and blended glyphs; a style word builds the instance's names.
    void MakeInstance(FONT** out, const MMWEIGHTS* weights, int32_t fullCopy, const char* style);

    // Font queries.
    void MasterRange(int32_t master, int32_t& first, int32_t& last) const;
    int32_t MasterMetric(int32_t master, int32_t type) const;
    int32_t BlueValue(int32_t master, int32_t index) const;
    // The reference-height type (2 to 5) within 4 units of the point's y in
    // a view showing metric lines; -1 otherwise. The second argument is unused.
    int32_t MetricLineAt(const struct MASTERVIEW* view, int32_t unused, LPOINT point) const;
    // The blue value within the tolerance of the point's y (BlueValues, then
    // OtherBlues numbered after them) in a view showing blue zones; -1 otherwise.
    int32_t BlueZoneAt(const struct MASTERVIEW* view, int32_t tolerance, LPOINT point) const;
    // Target weights whose width coordinate gives the glyph the advance of
    // the file's character at index (nothing without a width axis or glyph).
    void WeightsForCharWidth(MMWEIGHTS& target, const GLYPH* glyph, const class METRICSFILE* file, int32_t index) const;
    // (position, width) pairs of the zones of a master.
    std::vector<std::pair<int16_t, int16_t>> BlueZones(int32_t master) const;
    int32_t SameBlues(const FONT* other) const;
    int32_t AdoptBlues(const FONT* other);
    int32_t IsForceBold(const MMWEIGHTS& w) const;
    std::string GetWeightName(const MMWEIGHTS& w) const;
    const std::string& DisplayName() const { return info.fullName.empty() ? info.fontName : info.fullName; }
    int32_t CodeForSlot(int32_t slot) const { return CodeOfSlot(slot); }
    int32_t SlotForCode(int32_t code) const;
    int32_t HasUnicodeIndex() const { return mapMode == kMapCodeRange || mapMode == kMapCodeTable; }
    int32_t HasPanose() const;
    const std::vector<int32_t>& BeginRenumbering();
    int32_t RenumberedIndex(int32_t old) const;
    // Refills an existing table with i at entry i; answers its count.
    int32_t ResetRenumbering();
    void FreeSortedNameIndex() { DropNameIndex(); }
    void RenumberDelete(int32_t index);
    void EndRenumbering();
    int32_t Equals(const FONT& other) const;

    // Metric-file import and standard stems.
    int32_t ImportMetrics(const class METRICSFILE* file, int32_t flags, double tolerance, int32_t master);
    void CollectStandardStems(int32_t master, int32_t maxHorizontal, int32_t maxVertical);

    // Stored tables and TrueType hinting.
    int32_t FindTableBlock(const char* tag) const;
    int32_t RemoveLayoutTables(int32_t query);
    void DropTrueTypeHinting();
    void ResetTrueTypeInfo();
    int32_t HasTrueTypeHinting(const std::vector<int32_t>* list) const;
    void ComputeZoneDeltas();
    // The glyphs TrueType expects first, the per-master values asked for
    // and, with flag 0x04, automatic stem hints for glyphs without stems;
    // answers the master count.
    int32_t PrepareForTrueType(int32_t flags);
    // The outlines of the other font's glyphs of the same names become the
    // second layers of this font's glyphs, scaled to this font's units per
    // em (blended at the weights, or master for master without). Flag 1
    // walks the other font and adds the glyphs this one lacks; without it
    // this font's glyphs are walked, only those of the slots set in
    // slotBits (a bit a slot, as many words as the slot list needs) when given.
    void CopyOutlinesFrom(FONT* other, const MMWEIGHTS* weights, int32_t flags, const uint32_t* slotBits);
    // Automatic stem hints of every glyph for one master, in the master's
    // alignment zones, with the font's hint parameters.
    void AutoHintMaster(int32_t master);
    STEMFINDERPARAMS HintParameters() const;
    std::vector<STEMZONE> HintZones(int32_t master) const;

    // Classes: records, resolution, key glyphs, class kerning and class texts.
    // The missing-glyph callback answers 1 (create them) or 6 (keep only the
    // members the font has); anything else keeps the classes as read.
    using MissingCallback = std::function<int32_t(std::vector<std::string>&)>;
    struct FLATPAIR
    {
        int32_t left = 0;
        int32_t right = 0;
        std::vector<int32_t> values; // one per master
    };
    void LoadKerningClasses(std::vector<KERNCLASS>& list) const;
    void LoadMetricsClasses(std::vector<METRICSCLASS>& list) const;
    void StoreKerningClasses(const std::vector<KERNCLASS>& list);
    void StoreMetricsClasses(const std::vector<METRICSCLASS>& list);
    int32_t FindClass(const char* name) const;
    int32_t FindClassByMembers(const char* members, int32_t underscore, int32_t dot) const;
    int32_t ResolveClass(std::vector<int32_t>& out, const char* definition);
    int32_t IndexClassKeyGlyphs();
    void CopyClassesFrom(FONT& other, int32_t flags, const MissingCallback& missing);
    std::vector<uint8_t> GetKerningClassFlags(const std::vector<KERNCLASS>* list);
    void FindGlyphClasses(std::vector<int32_t>& keys, int32_t glyph, std::vector<int32_t>* members, char prefix);
    void CompactClassKerning(int32_t flags);
    int32_t WriteFeatureClasses(std::ostream& out, bool withPointClasses = false) const;
    int32_t WriteClasses(std::ostream& out) const;
    // 0 when the text was taken over; -1 for a first line of no known kind
    // (the font unchanged).
    int32_t ReadClasses(const std::string& text, const MissingCallback& missing);
    int32_t ReadClassList(const std::string& text);
    int32_t ReadKerningAssistance(const std::string& text);
    int32_t ReadMetricsAssistance(const std::string& text);
    void FlattenKerning(std::vector<FLATPAIR>& pairs, int32_t flags, int32_t maxPairs, const int32_t* codes,
                        int32_t codeCount, const char* const* names, int32_t nameCount);

    // The slot map value of a slot (kEmptySlot outside the map).
    uint32_t GetSlotValue(int32_t slot) const;
    // The code a code-mode slot stands for; 0xFFFF beyond the slot count.
    int32_t CodeOfSlot(int32_t slot) const;

    // --- The record. ---
    FONTINFO info;
    TTINFO tt;
    std::vector<TABLEDATA> tables;
    std::vector<VALUESET> instances;
    std::vector<std::string> classes;      // "name: members"
    std::vector<uint8_t> kerningClassData; // stored kerning-class settings
    std::vector<uint8_t> metricsClassData; // stored metrics-class settings
    std::vector<int32_t> glyphIndexList;
    double boldThreshold = 0.5;
    std::vector<MASTERVALUES> masterValues; // one block per master, room for MAXMASTERS
    MMAXES axes;
    void HintGlyph(GLYPH* g, int32_t master, const std::vector<STEMZONE>& zones, const STEMFINDERPARAMS& p);
    std::vector<GLYPH*> glyphs;            // owned; entries may be null
    // Of a font read from a file: the points and components its outlines
    // were read within (OutlineBudget.h), and the glyphs (indexes, in
    // increasing order) that came without their outlines once it was spent.
    uint64_t outlineBudget = 0;
    std::vector<int32_t> outlinesPastBudget;
    std::unique_ptr<ENCODING> encoding;
    std::unique_ptr<ENCODING> savedEncoding;
    FONTEXTRA extra;                       // the block of font-level values
    uint8_t extraByte = 0;
    int32_t editorValue = 0;
    std::unique_ptr<FONTPARAMS> params;
    std::unique_ptr<HINTDATA> guides;     // guidelines shared by all glyphs, or null
    std::unique_ptr<CONTOUR> outline;     // the font's own outline layer, or null
    // Design-space items kept for the outline editor's file (four int32 and
    // one int16 each; the first byte names an axis), compared as bytes.
    std::vector<std::array<uint8_t, 18>> axisItems;
    uint16_t paramsFlags = 0;
    int32_t mapMode = kMapEncoding;
    int16_t cacheValue = 0;
    std::vector<int32_t> nameIndex;        // glyph indexes in name order; empty = dropped
    std::vector<int32_t> nameHash;         // glyph indexes by name hash (-1 free) while names are unique
    size_t nameHashGlyphs = 0;             // the glyph count nameHash was built for
    std::vector<int32_t> explicitCodes;    // the 256 codes of map mode 3
    int32_t hintingValue = 300;
    int32_t codePageMode = 1;
    int32_t slotCount = 256;
    int32_t firstCode = 0;
    int32_t lastCode = 0;
    int32_t lastSlot = -1;
    int32_t mapValid = 0;
    std::vector<uint32_t> slotMap;         // one value per slot up to lastSlot
    MMWEIGHTS weights;
    std::vector<int32_t> renumberTable;    // while glyphs are deleted; empty otherwise
    bool renumbering = false;
    std::string namePattern = "_%u";
    std::vector<uint16_t> unicodeTable;    // 65,536 cells when present
    std::vector<CODEPAIR> codePairs;       // glyph (value) per code above 0xFFFF, by code
    int32_t codePage = -1;
    int32_t modified = 0;
    int32_t kerningReplaced = 0;
    std::string metricsString; // set by metric-file import
    std::string sourceFile;    // the file the font was read from, when known
    std::string defaultGlyphName; // the glyph of the default character, when named
    uint32_t flagWord = 0;     // kept for the outline editor's file
    // Two note texts and three byte blocks the outline editor's file carries
    // unchanged; the pixel-font export puts its grid step in the first note.
    std::array<std::string, 2> notes;
    std::array<std::vector<uint8_t>, 3> storedBlocks;

private:
    friend struct FontInternals;

    int32_t Random();
    void Notify(int32_t code, intptr_t argument);
    // Slot map cell, grown with empty values as needed.
    uint32_t& SlotCell(int32_t slot);
    void ResetRenumberTable();
    void AppendTailSlot(uint32_t value);
    void RemoveSlotAt(int32_t slot);
    int32_t AppendGlyph(GLYPH* glyph);
    void TakeOverContent(int32_t target, GLYPH* glyph);
    int32_t DeleteThroughRenumbering(int32_t glyph);
    void RenumberCodeMaps();
    // The same for the code modes without taking slots out of the list.
    void RenumberCodeMapsInPlace();
    void ReportRenumberedMoves();
    int32_t FindCodeHolder(int32_t code) const;
    void FormatPattern(uint32_t number, std::string& out) const;
    void CreateMissingGlyphs(const std::vector<std::string>& names);
    // Accent offsets per master from matching anchors; false when none match.
    bool PlaceByAnchors(const GLYPH& base, const GLYPH& accent, bool low, SPOINT* offsets) const;
    std::string slotNameBuffer_;

    NotifyCallback notify_ = nullptr;
    ModifiedCallback onModified_ = nullptr;
    RandomSource random_;
};

// Order of glyph names: null last, shorter first, then byte order.
int32_t CompareShortLex(const char* a, const char* b);

// A new one-master glyph blended from every master of g at the weights.
GLYPH* BlendGlyphInstance(const GLYPH& g, const MMWEIGHTS& weights);
