#pragma once
// The outline engine's glyph: its packed outline (the CONTOUR base) with a
// name, Unicode values, per-master advances, stem hints, guidelines,
// components, keyed values, a 1-bit image, TrueType data and stored hinting
// bytes; the glyph record reader and writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPHMARK.h"
#include "outline/engine/GLYPHPREVIEW.h"
#include "outline/engine/IMAGE.h"
#include "outline/engine/IMAGELIST.h"
#include "outline/engine/MMWEIGHTS.h"

struct BYTESTREAM;
struct DRAGSTATE;
struct GLYPHLIST;
struct MASTERVIEW;
struct GLYPHANCHORS;
struct GLYPHHINTS;
struct HINTDATA;
struct ITEM4A;
struct STEMFINDERPARAMS;
struct STEMZONE;
struct TTGLYPHDATA;
struct TRANSFORM;

// A per-master advance: x, then the vertical advance.
struct GLYPHADVANCE
{
    int16_t x = 0;
    int16_t y = 0;
};

// The Unicode values a glyph name stands for (count answered, out filled);
// installed by the outline font library's global name table, null without one.
using GlyphNameUnicodesLookup = int32_t (*)(const char* name, std::vector<int32_t>& out);
extern GlyphNameUnicodesLookup GlyphNameUnicodes;

class GLYPH final : public CONTOUR
{
public:
    // Glyphs come from a pool of slots of their size (core/SlotPool.h).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;

    static constexpr int32_t kMaxUnicodes = 64;
    static constexpr int32_t kNoKeyedValue = 22222;

    char nameBuffer[16] = {};
    char* name = nullptr;
    int32_t unicode = 0;              // single value (0 none), or the list's count
    int32_t* unicodeList = nullptr;   // kMaxUnicodes entries when present
    int32_t nameAgrees = 1;
    GLYPHADVANCE inlineAdvance;
    int16_t inlineMasterValue = 0;
    int32_t changed = 0;
    int16_t mark = 0;                 // 245: made for a class member the font lacked
    int16_t undoKind = 0;             // the kind of the undo entry the glyph was restored from; 0 none
    GLYPHADVANCE* advances = &inlineAdvance;
    int16_t* masterValues = &inlineMasterValue;
    GLYPHHINTS* hints = nullptr;
    HINTDATA* guides = nullptr;
    std::vector<COMPONENT>* components = nullptr;
    GLYPHANCHORS* anchors = nullptr; // layout class, anchors and carets; not in the glyph record
    std::vector<int32_t> keys;
    std::vector<int16_t>* keyedValues = nullptr; // one row of masters values per key
    IMAGE image;
    SRECT imageBox;
    TTGLYPHDATA* ttData = nullptr;
    uint8_t* hintingBytes = nullptr;
    int32_t hintingSize = 0;
    uint32_t flags = 0xC0000004;
    int32_t layersSwapped = 0; // the second layer is on show: hinting is kept
    SPOINT accumulatedShift;   // the sum of the offsets of Shift
    IMAGELIST imageList;       // positioned images
    std::string text2;         // the two note texts the outline editor's file keeps
    std::string text3;
    std::array<std::vector<uint8_t>, 2> storedBlocks; // two byte blocks the file keeps as they are
    // The second outline layer (in this glyph's masters), the weights it was
    // blended at and its advances per master (x = kUnsetAdvance: unset). The
    // weights are held apart, as few glyphs have any: LayerWeights answers
    // the default weights (master 0 alone) until EditLayerWeights makes them.
    static constexpr int16_t kUnsetAdvance = -32000;
    CONTOUR* secondLayer = nullptr;
    int16_t word = 0;                  // kept for the outline editor's file
    int16_t closingValues[2] = {};     // the two 16-bit values after the record
    std::unique_ptr<MMWEIGHTS> layerWeights;
    const MMWEIGHTS& LayerWeights() const;
    MMWEIGHTS& EditLayerWeights();
    GLYPHADVANCE secondAdvances[MAXMASTERS] = {{kUnsetAdvance, 0}};
    int32_t selectedNode = -1;
    int32_t selectedPart = 0;
    int32_t selectedItem = -1;
    int16_t selectedKind = 0;
    int16_t selectedPoint = 0;
    DRAGSTATE* drag = nullptr; // the current interactive drag, made by BeginDrag
    GLYPHMARKS marks;       // objects marked on the glyph, copied with it
    GLYPHPREVIEW preview;   // the painter's preview picture, copied with the glyph
    std::vector<int32_t> classKeys; // the keyed classes whose key glyph this is (class indexes)
    // A one-master instance of the outline for the last master selection
    // (BuildInstanceCache), or null.
    CONTOUR* instanceCache = nullptr;
    // A scratch block and the cached bounds kept beside it, copied with the glyph.
    std::vector<uint8_t> scratch;
    SRECT cachedBox;

    explicit GLYPH(int32_t masterCount = 1);
    // A one-master glyph, then a whole copy of the source (null: empty).
    explicit GLYPH(const GLYPH* source);
    // The one-master instance of the source: its master, or for -1 the
    // blend at the weights (without weights master 0's values); a
    // one-master source is copied whole. Image, image list, TrueType data,
    // flags, swapped layers, marks and preview stay behind.
    GLYPH(const GLYPH* source, int32_t master, const MMWEIGHTS* weights);
    GLYPH(const GLYPH&) = delete;
    GLYPH& operator=(const GLYPH&) = delete;
    ~GLYPH() override;

    void Reset(int32_t masterCount);
    void Clear();

    // Copying. Assign makes this glyph a whole copy of the source (the
    // selection kept while it fits, the drag state dropped). CopyParts takes
    // the parts the flags select from a source of the same masters count,
    // working on the real outline while the layers are swapped; stem hints
    // are not taken. Sidebearings are matched per master on the bounds (or,
    // with kCopySidebearingsAtHeight, where the outlines cross the heights);
    // kCopyMetrics acts last.
    static constexpr uint32_t kCopyOutline = 0x1;
    static constexpr uint32_t kCopyLeftSidebearing = 0x2;
    static constexpr uint32_t kCopyRightSidebearing = 0x4;
    static constexpr uint32_t kCopyMetrics = 0x8;
    static constexpr uint32_t kCopyGuides = 0x40;
    static constexpr uint32_t kCopySecondBlock = 0x80; // storedBlocks[1]
    static constexpr uint32_t kCopyImageList = 0x100;
    static constexpr uint32_t kCopyImage = 0x200;
    static constexpr uint32_t kCopySecondLayer = 0x400;
    static constexpr uint32_t kCopyAsComponent = 0x800;
    static constexpr uint32_t kCopySidebearingsAtHeight = 0x1000;
    static constexpr uint32_t kCopyOutlineKeepHinting = 0x2000;
    static constexpr uint32_t kCopyWord = 0x8000;
    void Assign(const GLYPH& source);
    void CopyParts(const GLYPH* source, uint32_t partFlags, int32_t componentGlyph, const GLYPHLIST* glyphs,
                   const GLYPHLIST* sourceGlyphs, int32_t sourceHeight, int32_t height);
    // Selection cleared, TrueType data, hinting bytes and hint sets dropped.
    void ResetHinting();

    // Interactive drags in the view's master (a blend refuses: -1, no drag
    // state). BeginDrag prepares the drag of node i's point or handle
    // (part 0, 1, 2; parameter 1) or of the segment ending at node i at the
    // parameter (options 1: points without their handles, 2: segment drags
    // keep or free the handles' directions against the preference, 4:
    // segment drags move the segment's nodes, 0x100: wider snapping); it
    // answers the segment end acted on (0 start, 1 end, 2 both handles) and
    // 0 for point and handle drags. DragTo applies the drag for the pointer
    // (glyph units) and answers the point used; without a drag the point.
    int32_t BeginDrag(MASTERVIEW* view, int32_t i, int32_t part, double parameter, int32_t options);
    SPOINT DragTo(MASTERVIEW* view, SPOINT point);
    void FreeDrag();

    int32_t SetName(const char* text, int32_t refresh);
    // The name (null for none), the bytes the packed nodes use, and the
    // first note text (null when it is empty).
    const char* GetName() const { return name; }
    int32_t GetNodeBytes() const { return used; }
    const char* GetFirstNote() const { return text2.empty() ? nullptr : text2.c_str(); }
    // nameAgrees: 0 when the glyph's Unicode values contradict its name.
    void UpdateNameAgreement();

    int32_t GetUnicode(int32_t i) const;
    int32_t GetUnicodeCount() const;
    int32_t FindUnicode(int32_t u) const;
    int32_t AddUnicode(int32_t u);
    int32_t SetUnicode(int32_t u, int32_t i);
    int32_t RemoveUnicode(int32_t i);
    void ClearUnicodes();
    void CopyUnicodesFrom(const GLYPH* other);

    // The name table's codes for the glyph's name in table order (none for
    // a nameless glyph, or without a table).
    void SetUnicodesFromName();

    GLYPHADVANCE GetAdvance(int32_t master) const;
    // The advances (x) of another glyph of the same masters count, and its
    // TrueType metrics block (this glyph's is dropped when it has none).
    void CopyMetricsFrom(const GLYPH* other);
    int32_t FindKeyedValue(int32_t key) const;
    // The key's value in the view's master (or blend), scaled by the view's
    // x scale when it has one; kNoKeyedValue for an absent key.
    int32_t GetKeyedValueScaled(const MASTERVIEW& view, int32_t key) const;
    int32_t HasParts(uint32_t mask) const;
    int32_t FreeImage();

    // Selection: none (answers 0); whether a node item (kinds 1, 17, 18) is
    // selected; whether nothing or a kind 0, 17 or 18 item is.
    int32_t ClearSelection();
    int32_t HasSelectedNodeItem() const;
    int32_t SelectionIsNoneOr17Or18() const;
    // Selects an item (kind 0: none) and adds the areas of the old and the
    // new selection to the view's touched box (view may be null); the point
    // within the node is kept for node items (kinds 1, 17, 18) only. 0 when
    // nothing was and nothing is selected, else 1.
    int32_t SelectItem(MASTERVIEW* view, int16_t kind, int32_t index, int16_t point);
    // The accumulated shift packed as x in the low half, y in the high half.
    uint32_t GetAccumulatedShift() const { return accumulatedShift.Packed(); }

    // A one-master copy of the view's master (or blend) with its smooth
    // marks, replacing the previous one.
    void BuildInstanceCache(const MASTERVIEW& view);
    void FreeInstanceCache();
    // The scratch block freed and the cached bounds emptied.
    void ResetCachedBox();

    // The triple block (the second stored block): a list of int32 triples
    // as a count and the values in the stream's number coding; an empty
    // list leaves the block empty. Reading answers false for a block that
    // does not hold what its count says (the list then stays empty).
    using TRIPLE = std::array<int32_t, 3>;
    void WriteTripleBlock(const std::vector<TRIPLE>& list);
    bool ReadTripleBlock(std::vector<TRIPLE>& list) const;

    // Second layer. SetSecondLayer stores the source's outline in this
    // glyph's masters: node for node when the masters agree and no weights
    // are given, else the source's blend at the weights (default weights
    // without), mapped through the transform (null: unchanged); a null
    // source frees the layer. CheckLayers sets the layer flags (0x08000000
    // compared, 0x04000000 same structure). SwapSecondLayer shows the second
    // layer in place of the outline and back (keep: the exchange is final).
    static constexpr uint32_t kLayersCompared = 0x08000000;
    static constexpr uint32_t kLayersCompatible = 0x04000000;
    // The engine preference that gives each layer its own advance.
    static bool separateLayerAdvances;
    void SetSecondLayer(const GLYPH* source, const MMWEIGHTS* weights, const TRANSFORM* transform);
    void FreeSecondLayer();
    void CheckLayers();
    void SwapSecondLayer(int32_t keep);
    int32_t HasSecondLayerNodes() const { return secondLayer != nullptr && secondLayer->count > 0 ? 1 : 0; }
    // The second layer, its weights and advances taken over from another glyph.
    void CopySecondLayerFrom(const GLYPH& other);
    // The glyph-stream part of the second layer: the byte 1, the weights,
    // the nodes, each master's advance and (with nodeFlags) the layer's
    // node selection; the byte 0 without a layer. The reader refuses a
    // layer of other masters or counts the data cannot hold.
    void WriteSecondLayerPart(BYTESTREAM& stream, bool nodeFlags = false) const;
    bool ReadSecondLayerPart(BYTESTREAM& stream, bool nodeFlags = false);
    // Whether the glyph holds data that a flags word and a mask select
    // (lists: null, or two optional counted lists whose first int32 is the count).
    struct FLAGGEDLISTS
    {
        const int32_t* first = nullptr;
        const int32_t* second = nullptr;
    };
    int32_t HasFlaggedData(uint32_t flagWord, const FLAGGEDLISTS* lists, uint32_t mask) const;

    // The glyph record: signature 1 9 7 1, tagged parts, end tag 15.
    int32_t Write(BYTESTREAM& stream) const;
    // 0 for a wrong signature (glyph untouched) or a malformed part (glyph
    // cleared); 1 otherwise.
    int32_t Read(BYTESTREAM& stream);
    // The node list alone: masters, buffer size, node count, delta-coded nodes.
    static void WriteNodes(const CONTOUR& contour, BYTESTREAM& stream);
    static int32_t ReadNodes(CONTOUR& contour, BYTESTREAM& stream);
    // Image box (four ints) and the image's packed form; nothing for an empty image.
    int32_t WriteImage(BYTESTREAM& stream) const;
    int32_t ReadImage(BYTESTREAM& stream);

    // Hinting resets; all keep their data while the layers are swapped.
    void FreeTrueTypeData();
    void ClearHinting();
    void ClearHintingBytes();

    // Components (glyph indexes resolve in the list).
    // Appends the outlines of the components (nested ones resolved) and
    // drops the stored hinting bytes; flags 1 deletes the components, 4
    // merges their stem hints. 0 when a reference lay outside the list, had
    // another masters count or led round a cycle (those add nothing).
    int32_t DecomposeComponents(const GLYPHLIST& glyphs, int32_t flags);
    int32_t DecomposeComponent(int32_t i, const GLYPHLIST& glyphs);
    // One reference per master offset (positions, null for none); a
    // composite's own components are taken over instead. Refuses (0) a
    // glyph outside the list, one with both nodes and components, another
    // masters count, and one that refers back to this glyph. Flags: 2 only
    // tests, 4 copies the referenced advances.
    int32_t AddComponent(int32_t index, const GLYPHLIST& glyphs, const SPOINT* positions, int32_t flags);
    int32_t HasComponentOf(int32_t g) const;
    // Whether this glyph is target or refers to it through components.
    bool ReferencesGlyph(const GLYPH* target, const GLYPHLIST& glyphs, int32_t depth) const;
    // Appends a component's stems whose nodes start at nodeOffset, in a
    // hint set of their own from there.
    void MergeStems(const GLYPHHINTS& other, int32_t nodeOffset);
    // Box of one master's points within the band of y (cubics by their
    // exact bounds clipped to it), slanted by x + round(slant * y); the
    // components' outlines with a list. The empty box when nothing is in it.
    SRECT GetMasterBoundsInBand(int32_t master, const GLYPHLIST* glyphs, double slant, int32_t y0, int32_t y1) const;
    SRECT GetMasterBounds(int32_t master, const GLYPHLIST* glyphs, double slant) const
    {
        return GetMasterBoundsInBand(master, glyphs, slant, -1000000, 1000000);
    }
    // Keys and component indexes through an old-to-new map (-1 deleted).
    // Flag 1 keeps the old indexes, flag 2 decomposes components of deleted
    // glyphs instead of dropping them. True when references were dropped.
    bool RemapGlyphReferences(const int32_t* map, int32_t mapCount, const GLYPHLIST& glyphs, int32_t flags);
    bool RemoveGlyphRange(int32_t first, int32_t last, const GLYPHLIST& glyphs, int32_t flags);

    // Boxes through a view: the touched box of one master (or the blend) of
    // the outline and the placed components, in the view's device units;
    // GetBounds unites the selection's master and the masters of its mask,
    // in glyph units; GetBoundsWithAdvance adds the origin and the advance
    // (slanted, or selection flag 0x800) and the image box (flag 0x80).
    SRECT GetBoundsSelected(MASTERVIEW& view, const GLYPHLIST* glyphs, double slant, int32_t flags) const;
    SRECT GetBounds(const MASTERVIEW& selection, const GLYPHLIST* glyphs, double slant, int32_t flags) const;
    using CONTOUR::GetBounds;
    SRECT GetBoundsWithAdvance(const MASTERVIEW& selection, double slant, const GLYPHLIST* glyphs) const;
    // Component queries. GetViewBounds is the view's box of the glyph with its
    // components; GetCrossingRange the least and greatest x where one master's
    // outline (components decomposed) crosses the line at the height (0 when
    // it does not); the components whose view box meets the rectangle; the
    // component or other shown master with an outline under the point (-1).
    SRECT GetViewBounds(MASTERVIEW& view, const GLYPHLIST* glyphs, double slant, int32_t flags) const
    {
        return GetBoundsSelected(view, glyphs, slant, flags);
    }
    int32_t GetCrossingRange(int32_t master, int32_t height, int32_t& least, int32_t& greatest,
                             const GLYPHLIST* glyphs) const;
    int32_t CollectComponentsInRect(MASTERVIEW& view, const SRECT& rect, std::vector<int32_t>& out,
                                    const GLYPHLIST& glyphs) const;
    int32_t FindComponentAt(const MASTERVIEW& view, int32_t tolerance, LPOINT point, const GLYPHLIST& glyphs) const;
    int32_t FindMasterAt(const MASTERVIEW& view, int32_t tolerance, LPOINT point, const GLYPHLIST* glyphs) const;
    // Moves every part of one master (-1: all) by (dx, dy). Unless flag 2,
    // components of this glyph in the list's composites move back in x and
    // those glyphs are marked changed (their indexes appended to the list).
    void Shift(int32_t master, int32_t dx, int32_t dy, int32_t flags, const GLYPHLIST* glyphs,
               std::vector<int32_t>* changed);
    // A point operation (result, point, two parameters, doubled centre) on
    // master m: nodes and component offsets; flags 1 stems, 4 guidelines,
    // 2 metrics (origin kept, advance and keyed values mapped).
    using PointOperation = SPOINT& (*)(SPOINT& r, SPOINT p, double a, double b, SPOINT c2);
    void TransformMaster(int32_t m, PointOperation op, double a, double b, SPOINT centre2, int32_t flags);
    // The same after dropping the hinting (kept with flag 0x20).
    void ScaleMaster(int32_t m, double sx, double sy, SPOINT centre2, int32_t flags);
    void RotateMaster(int32_t m, double sinA, double cosA, SPOINT centre2, int32_t flags);
    void SlantMaster(int32_t m, double kx, double ky, SPOINT centre2, int32_t flags);
    void TranslateMaster(int32_t m, SPOINT offset, int32_t flags);

    // Case by the Unicode values (fixed tables, not the locale), or without
    // any by the name: its base (up to the first "_" or ".") through the
    // name table, else its first ASCII letter; names "afii..." are neither.
    int32_t IsUppercase() const;
    int32_t IsLowercase() const; // also caseless glyphs
    int32_t IsDigit() const;
    // Ends in "small", ".smcp" or ".sc" (any case) after something.
    int32_t IsSmallCapName() const;

    // Node editing. InsertNode puts a node into the segment that ends at
    // node i at t (mode 3: a quadratic control point into a straight
    // segment) and answers its index or -1; DeleteNode removes node i (handle
    // 1 or 2: a cubic's control points) with the repairs that keep the
    // contour well formed. Both drop the TrueType data and the
    // hint-replacement list; the stored hinting bytes follow the nodes.
    int32_t InsertNode(MASTERVIEW* view, int32_t i, double t, int32_t mode);
    void DeleteNode(MASTERVIEW* view, int32_t i, int32_t handle);
    using CONTOUR::InsertNode;
    // Contour edits. SetContourStart makes node i the start of its closed
    // contour (an off-curve point: the implied midpoint before it); 1 when
    // the start changed, 0 when it already was, or for an open contour.
    // ReverseContour rewrites node i's contour the other way round (with a
    // map: old index -> new index, and the hinting kept); answers the
    // node-count change.
    int32_t SetContourStart(int32_t i, int32_t* change);
    int32_t ReverseContour(int32_t i, std::vector<int32_t>* map);
    // Clears the hint-error and replacement bits and sets the one that holds.
    void UpdateHintFlags();

    // Automatic stem hints for one master (glyphs of over 1000 nodes are
    // left alone), hint replacement where stems in force together overlap.
    void ProcessHints(int32_t master, const STEMZONE* zones, int32_t zoneCount, const GLYPHLIST* glyphs,
                      int32_t emSize, const STEMFINDERPARAMS& parameters);
    void BuildHintReplacement();
    // 1 when two stems in force together overlap.
    int32_t CheckHintOverlaps() const;
    int32_t HasHintError() const { return (flags & 0x10000000u) != 0 ? 1 : 0; }
    // Rebuilds the hint sets of a glyph whose stems overlap, then the flags.
    void RecheckHints();
    // Node references (node-pair stems, set markers, selection) around node
    // insertion, removal and renumbering (map: old -> new, -1 removed).
    // The stored hinting bytes follow the nodes through the hinting editor.
    void AdjustHintPointIndices(int32_t first, int32_t n);
    void OnPointsRemoved(MASTERVIEW* view, int32_t first, int32_t n);
    void RemapPoints(const int32_t* map, int32_t mapCount);
    void ReverseContours();
    // The stored hinting bytes alone kept in step with a point edit (see
    // HINTINGEDIT.h): n points inserted before first, n points from first
    // removed (both run just before the edit), or points renumbered.
    void InsertHintingPoints(int32_t first, int32_t n);
    void RemoveHintingPoints(int32_t first, int32_t n);
    void RemapHintingPoints(const int32_t* map, int32_t mapCount);

    // Removes the overlaps of the outline (all contours with 0x1000 or when
    // nothing is selected, else the contours with a selected node; the low
    // two bits are the remover's mode). Every master is united on its own:
    // when the masters' results differ in their nodes the glyph is left as
    // it was and kOverlapMastersDiffer comes back. 0 or the remover's code.
    static constexpr int32_t kOverlapAllContours = 0x1000;
    static constexpr int32_t kOverlapMastersDiffer = 10008;
    int32_t RemoveOverlap(int32_t flags);

    // Keyed values: one row of per-master values per key (22222: no value).
    // With dropZeroRows (an engine preference, off by default) a value of 0
    // for an absent key adds nothing, and a row whose values all become 0 goes.
    static bool dropZeroRows;
    int16_t GetKeyedValue(int32_t row, int32_t master, const MMWEIGHTS* weights) const;
    void SetKeyedValue(int32_t key, int16_t value, int32_t master, bool allMasters, const int16_t* rowValues);
    // SetKeyedValue of one master for n keys that the glyph does not have,
    // none of them twice (a table's rows read at once): each row appended.
    void AddNewKeyedValues(const int32_t* newKeys, const int16_t* values, size_t n, int32_t master);
    void ClearKeyedValuesOfMaster(int32_t master);
    void RemoveEmptyKeyedValues();
    void RemoveKeyedValue(int32_t key);
    void ClearKeyedValues();
    // Renumbering of glyph references: the keys and the component indexes alike.
    void MoveKey(int32_t from, int32_t to);
    void ShiftKeys(int32_t first, int32_t delta);
    void SwapKeys(int32_t a, int32_t b);

    // Whole-outline rewrites. MakeExtremes cuts the cubics at the extremes of
    // one master, every master at the same parameters (merge: the shared
    // merge setting of the cutter); 1 when the node count changed, and
    // kMastersDiffer, the glyph unchanged, when the masters' cut outlines
    // differ in their nodes. AddExtremes is MakeExtremes without merging.
    static constexpr int32_t kMastersDiffer = kOverlapMastersDiffer;
    int32_t MakeExtremes(int32_t master, double merge);
    int32_t AddExtremes(int32_t master) { return MakeExtremes(master, 0.0); }
    // Cubic curves to quadratic splines, compatible in every master; the
    // stored hinting bytes and TrueType data go (they number the old points).
    void ConvertToSplines();
    // Clears the selection and frees the TrueType data.
    void ClearEditState();

    // Multiple masters (new glyphs the caller owns; null for one master):
    // every master doubled for a new axis, or n masters each between the two
    // source masters of its pair at t (also null for a pair naming a master
    // the glyph lacks, or beyond the 16 masters a glyph can have).
    GLYPH* AddAxisMasters() const;
    GLYPH* InterpolateMasterPairs(int32_t n, const int32_t (*pairs)[2], double t) const;

    // Selection and hit tests in a view (device tolerance, |dx| and |dy| at
    // most it). Parts: 0 the point or the segment ending at the node, 1 and 2
    // a cubic's handles, 3 a quadratic control leg.
    int32_t SetSelectedNode(MASTERVIEW* view, int32_t node, int32_t part, int32_t force);
    int32_t HitSelectedNode(const MASTERVIEW& view, int32_t tolerance, LPOINT probe, int32_t* part) const;
    // Options: 1 points and handles, 2 segments, 4 selected nodes only.
    int32_t HitTest(const MASTERVIEW& view, int32_t tolerance, LPOINT probe, int32_t options, int32_t* part,
                    double* parameter, int32_t skipped) const;
    // Moves the selected nodes and their handles in the view's master
    // (options 1: handles of nodes that are not smooth stay).
    void MoveSelected(MASTERVIEW* view, SPOINT delta, int32_t options);

    // Deletes the nodes (and handles) whose device points lie in the rectangle.
    void DeleteNodesInRect(MASTERVIEW* view, const SRECT& rect);
    // Drops the selected nodes in one pass, joining the cubics around them.
    int32_t DeleteFlaggedNodes();
    // Snap kinds: 0x8 grid, 0x20 metrics, 0x40 outline, 0x2 guidelines,
    // 0x10 point list (else the glyph's outline), 0x200 anchors; each also
    // needs its view flag. Moves the point within the tolerance (view units).
    int32_t SnapPoint(const MASTERVIEW& view, int32_t tolerance, int32_t kinds, SPOINT& point,
                      const HINTDATA* furtherGuides, const CONTOUR* outline, const std::vector<SPOINT>* points) const;

    // Contour edits; all refuse (0, -1 or no change) an index outside the outline.
    // Mode 0: closed contours start at their first selected node; mode 1:
    // a selection wrapping round a start becomes one run from the start.
    void SetStartsAtSelection(int32_t mode);
    // Corner 0 top left, 1 top right, 2 bottom right, else bottom left.
    int32_t AutoContourStarts(int32_t master, int32_t corner, int32_t all, int32_t test);
    // Makes node i's contour contour number k (-1: the last).
    int32_t MoveContour(int32_t i, int32_t k);
    // Opens or splits node i's contour at node i (i follows the node).
    int32_t CutAt(MASTERVIEW* view, int32_t& i, int32_t test);
    void DeleteSegmentTo(MASTERVIEW* view, int32_t i);
    // Removes node i and opens its contour there; where to go on visiting.
    int32_t OpenContourAt(int32_t i);
    int32_t OpenContoursAtSelection();
    // Joins two ends of open contours (one contour: it closes).
    int32_t JoinEnds(MASTERVIEW* view, int32_t& a, int32_t& b, int32_t test);
    int32_t JoinSelectedEnds(MASTERVIEW* view, int32_t tolerance);
    int32_t JoinNearEnds(MASTERVIEW* view, int32_t tolerance);
    void DeleteSelectedSegments(int32_t master);
    // Cuts the outline where it crosses the line (walked in one master, the
    // others cut at the same parameters); flag 1 opens the contours at every
    // cut; flag 2, with exactly two cuts on the line, splits their closed
    // contour along it or joins their two closed contours through it. 1 when
    // the node count changed; 0, the glyph unchanged, without a cut or when
    // the masters' cut outlines differ in their nodes.
    int32_t CutWithLine(MASTERVIEW* view, const VECTOR& line, int32_t master, int32_t flags);
    // Unites node i's contour with the rest of the outline, every master on
    // its own; kOverlapMastersDiffer (glyph unchanged) when their results differ.
    int32_t CombineContourWithRest(int32_t i, int32_t master);
    int32_t DuplicateSelection();

    // Segment and node edits. MakeLine turns the segment ending at node i
    // into a line (i follows when the node becomes its contour's start);
    // LineToCurve makes a straight segment a cubic (flag 1: controls on the
    // ends, else at the thirds); 0 where they do not apply.
    int32_t MakeLine(MASTERVIEW* view, int32_t& i);
    int32_t LineToCurve(MASTERVIEW* view, int32_t& i, int32_t flags);
    void DuplicateNode(MASTERVIEW* view, int32_t i);
    void DeleteContour(int32_t i);
    // Whether the contour holding the highest point runs clockwise.
    int32_t TopContourClockwise(int32_t master) const;
    // Turns the outgoing tangent of node i square to the incoming one
    // (apply: moves the point); 0 for a nearly straight join or no change.
    int32_t SquareCorner(MASTERVIEW* view, int32_t i, int32_t apply);
    // The selected nodes go onto the left (narrower than tall) or the bottom
    // of their box, with their handles.
    int32_t AlignSelectedNodes(MASTERVIEW* view);
    // The first caret or anchor under the device point (anchors within
    // 3/2 of the tolerance), or -1 unless the view shows anchors.
    int32_t HitCaret(const MASTERVIEW& view, int32_t tolerance, LPOINT point) const;
    int32_t HitAnchor(const MASTERVIEW& view, LPOINT point, int32_t tolerance) const;
    // Master j becomes the old master map[j] in every part.
    void ReorderMasters(const int32_t* map);

    // Cubic and quadratic pieces, each master converted on its own.
    // CurveToQuadratics replaces cubic node i by quadratic pieces, as many in
    // every master; QuadraticsToCurve fits the off-curve run around node i
    // with cubics (where the masters' fits differ in their pieces, each
    // quadratic piece becomes its exact cubic); ConvertToCurves does that
    // for every run and clears the selection. 0, the glyph unchanged, where
    // they do not apply.
    int32_t CurveToQuadratics(MASTERVIEW* view, int32_t i);
    int32_t QuadraticsToCurve(MASTERVIEW* view, int32_t i);
    int32_t ConvertToCurves();
    // The nodes on the old guideline (within 1 unit, in the view's master)
    // go onto the new one when the two differ there by at most the
    // tolerance (axis 1: x, else y); without apply only the answer: 1 when a
    // node lay on the old guideline.
    int32_t MoveNodesWithGuideline(MASTERVIEW* view, const ITEM4A& oldGuide, const ITEM4A& newGuide, int32_t axis,
                                   int32_t tolerance, int32_t apply);
    // Snaps every node of the view's master within the tolerance (view
    // units): kinds 0x8 the grid (view flag 0x80000), 0x1 the stem edges
    // (0x10000), 0x2 the guidelines (0x40000); a later kind overrides. 1
    // when a node moved.
    int32_t SnapNodesToHints(MASTERVIEW* view, int32_t tolerance, int32_t kinds);
    // ReverseContour with the stem hints and the replacement list renumbered
    // (the two points after the last node keep their places).
    int32_t ReverseContourAndHints(int32_t i);

    // Overlap removal keeping both result sets (the second reversed after
    // the first) or the second alone; every master on its own, as RemoveOverlap.
    int32_t RemoveOverlapBothSets(int32_t master, int32_t flags);
    int32_t RemoveOverlapSecondSet(int32_t master, int32_t flags);
    // A shape list of (kind, x, y): kind > 0 an on-curve point, 0 an
    // off-curve one, -1 the end of a contour, -2 the end of the list, in
    // 1/1024 of the size, centred on each master's half advance. Null: the
    // built-in shape. A one-master glyph unites it with its closed contours.
    static constexpr int32_t kShapeEndContour = -1;
    static constexpr int32_t kShapeEnd = -2;
    void AddShape(const int32_t (*shape)[3], int32_t size);
    // Appends the selected part (else the whole outline) to the second
    // layer; with useMaster and a master, that master's points in every
    // master and its advance as every second-layer advance.
    void CopyToSecondLayer(const int32_t* master, int32_t useMaster);
    // Places the image box so that the image's ink covers the outline's box
    // (or, without parts, stands height units tall on the origin).
    void FitImageToOutline(int32_t master, const GLYPHLIST* glyphs, int32_t height);
    // After an outline change: hinting state dropped, smooth marks anew.
    int32_t OutlineChanged();

private:
    void AllocateMasterArrays();
    void PrepareNodeEdit();
    void RemoveKeyRow(int32_t row);
    void ForEachReference(const std::function<void(int32_t&)>& f);
    // Edits refuse node lists of undefined kinds or without a move node
    // first (a hostile record can hold them).
    bool HasOnlyKnownNodes() const;
    // Replaces oldCount nodes from first by the given node bytes (false, the
    // outline unchanged, when they cannot be held). ReplaceNodes and
    // TakeOutline keep the stems on their nodes and drop the hint sets;
    // SpliceNodes leaves every node reference to the caller.
    bool ReplaceNodes(int32_t first, int32_t oldCount, const std::vector<std::vector<uint8_t>>& nodes);
    bool SpliceNodes(int32_t first, int32_t oldCount, const std::vector<std::vector<uint8_t>>& nodes);
    void TakeOutline(CONTOUR* source);
    int32_t NextInContour(int32_t i) const;
    int32_t PreviousInContour(int32_t i) const;
    // The quadratic piece around off-curve node i, in master m.
    void QuadPiece(int32_t i, int32_t m, SPOINT& start, SPOINT& control, SPOINT& end) const;
    void FreeParts();
    void AddNodeArea(MASTERVIEW* view, int32_t node, int32_t part) const;
    int32_t JoinEndsOnce(int32_t& a, int32_t& b);
    // Flag 2 of CutWithLine: the closed contour through both cut points
    // split along the line, or the two closed contours joined along it.
    int32_t SplitOrConnectAtCuts(SPOINT a, SPOINT b, int32_t master);
};
