#pragma once
// The OpenType layout model: glyph references and lists, class definitions,
// value records and anchors, the lookup-subtable root, lookups, features,
// scripts with their language systems, and the container OT_DATA that reads
// GPOS and then GSUB into one list of features and one of lookups.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "outline/opentype/OTBuffer.h"

class AATKerningReader;
class FONT;
class OT_DATA;
class OT_FEATURE;
class OT_LANGUAGE;
class OT_LOOKUP;

// Codes the layout adds to those of the container.
enum : int32_t {
    kOTErrFeatureIndex = -5,   // a feature index the feature remap does not cover
    kOTErrFormat = -101,       // unsupported table format
    kOTErrCounts = -200,       // inconsistent counts (or more glyphs than the model holds)
};

class OT_OBJECT
{
public:
    OT_OBJECT() = default;
    explicit OT_OBJECT(const char* n) { SetName(n); }
    virtual ~OT_OBJECT() = default;
    void SetName(const char* n) { name = n ? n : ""; }

    std::string name;
};

class OT_TAGOBJECT : public OT_OBJECT
{
public:
    OT_TAGOBJECT() = default;
    explicit OT_TAGOBJECT(OTTAG t) : tag(t) {}
    OT_TAGOBJECT(OTTAG t, const char* n) : OT_OBJECT(n), tag(t) {}
    void SetNote(const char* n) { note = n ? n : ""; }

    OTTAG tag = 0;
    std::string note;
};

// One glyph, by its index in the engine font and by name.
struct OT_GLYPHREF
{
    static constexpr size_t kMaxName = 64;

    // Fills the reference from engine glyph g; names an unnamed engine glyph.
    void Set(FONT* font, int32_t g, const OT_DATA* data = nullptr);
    void Init() { *this = OT_GLYPHREF(); }
    // Glyph index -1, the name (cut to 64 characters) and its name index.
    void SetName(const char* text);
    // The name (cut to 64 characters) and its name index; the glyph index stays.
    void Rename(const char* text);
    // The first engine glyph of the reference: by name index through the
    // table (one entry a glyph of the font, the glyph's name index), by name
    // without a table, or where the entry is negative and the reference has
    // no name index. The glyph index becomes the one found (0 when none);
    // answers it, -1 when none.
    int32_t FindInFont(const FONT* font, const std::vector<int32_t>* nameIndexes = nullptr);
    bool Equals(const OT_GLYPHREF& other) const
    {
        if (glyphIndex >= 0 && other.glyphIndex >= 0)
            return glyphIndex == other.glyphIndex;
        return name == other.name;
    }
    bool Differs(const OT_GLYPHREF& other) const { return !Equals(other); }
    bool NameEquals(const OT_GLYPHREF& other) const { return name == other.name; }

    uint16_t nameIndex = 0xFFFF;
    // 32-bit here: glyph ids reach 65535.
    int32_t glyphIndex = -1;
    std::string name;
    int16_t glyphClass = 0;   // GDEF class: 0 none, 1 base, 2 ligature, 3 mark, 4 component
};

// True when the engine glyph has no name or its name is "_" and digits.
bool IsGeneratedGlyphName(const char* name);

class OT_COVERAGE : public OT_OBJECT
{
public:
    // Reads a Coverage table at offset and appends its glyphs in stored order.
    void Read(OT_BUFFER& buffer, uint32_t offset, FONT* font, OT_DATA* data);
    void Append(FONT* font, int32_t g, OT_DATA* data);
    // The list of the names of the text (separated by blanks, commas, tabs
    // or line ends), references by name only; answers their count.
    int32_t FromNames(const char* text);
    // The reference at index, the list grown to hold it; the default item
    // (empty) for a negative index or one past the glyph ids a list holds.
    OT_GLYPHREF& ItemAt(int32_t index);
    int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
    bool Equals(const OT_COVERAGE& other) const;
    int32_t IndexOf(const OT_GLYPHREF& ref) const;
    int32_t IndexOfGlyph(int32_t g) const;
    // True when the run holds this list's first n glyphs from start on.
    bool MatchesRun(const OT_COVERAGE& run, int32_t start, int32_t n) const;
    void RefreshNames(FONT* font, const OT_DATA* data);
    // The list in feature-file text: "@" and its class name when it has a
    // class (start 0 only); else the range [start, start + count) (count -1:
    // to the end), one glyph bare unless bracket mode is 2, several in
    // brackets unless bracket mode is 0.
    void WriteGlyphs(std::ostream& out, const OT_DATA& data, int32_t start, int32_t count, int32_t bracketMode) const;
    // The positional form of the glyph at index, a feature mask: 8 alone, 1
    // joined to what follows only, 2 to what precedes only, 4 to both; 0
    // outside the run or for the break glyph. Glyphs of classes 2 to 4 are
    // passed over; the break glyph or the run's end joins nothing.
    int32_t JoiningForm(int32_t index, int32_t breakGlyph) const;

    std::vector<OT_GLYPHREF> glyphs;
    int32_t classIndex = -1;
    int32_t secondIndex = -1;
};

class OT_CLASSDEFINITION : public OT_OBJECT
{
public:
    void Read(OT_BUFFER& buffer, uint32_t offset, FONT* font, OT_DATA* data);
    // Appends every glyph of the class value, in stored order; answers how many.
    int32_t GlyphsOfClass(OT_COVERAGE& target, uint16_t value) const;
    // The class of glyph g, 0 when the definition does not list it.
    uint16_t ClassOf(int32_t g) const;
    // The number of distinct class values listed (0 among them when listed).
    int32_t CountClasses() const;
    int32_t MaxClass() const;

    std::vector<OT_GLYPHREF> glyphs;
    std::vector<uint16_t> classes;
};

class OT_VALUE : public OT_TAGOBJECT
{
public:
    enum Field { XPlacement, YPlacement, XAdvance, YAdvance, XPlaDevice, YPlaDevice, XAdvDevice, YAdvDevice,
                 XIdPlacement, YIdPlacement, XIdAdvance, YIdAdvance, kFieldCount };
    // Reads one value per set format bit from 0x0001 to 0x0800, in that order.
    void Read(OT_BUFFER& buffer, uint32_t offset, uint16_t format);
    bool IsZero() const { return !v[XPlacement] && !v[YPlacement] && !v[XAdvance] && !v[YAdvance]; }
    void Clear()
    {
        for (int16_t& x : v)
            x = 0;
    }
    // "<xpla ypla xadv yadv>"; the short form is the x advance alone when the
    // other three are 0.
    void WriteText(std::ostream& out) const;
    void WriteShortText(std::ostream& out) const;

    int16_t v[kFieldCount] = {};
};

// An attachment point as the layout reads it.
struct OT_ANCHOR
{
    static constexpr int32_t kNoPoint = -2;

    // Formats 1 to 3; other formats leave the anchor at (0, 0).
    void ReadOpenType(OT_BUFFER& buffer, uint32_t offset);

    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t point = kNoPoint;
    int32_t format = 0;
};

// A candidate class of the feature texts: a glyph list shared by name.
// The position of one glyph of a run as positioning lookups leave it.
struct OT_POSITION
{
    int32_t glyph = 0;
    int32_t xPlacement = 0, yPlacement = 0, xAdvance = 0, yAdvance = 0;
};

struct OT_GLYPHCLASS
{
    OT_COVERAGE* glyphs = nullptr;   // borrowed from its subtable
    int32_t useCount = 0;
    std::string name;
    int32_t featureIndex = -1;

    // "name: glyph glyph ...", the first glyph marked "'" for a name that
    // begins with "_"; empty without a list.
    std::string Text() const;
};

class OT_LOOKUP_SUBTABLE : public OT_OBJECT
{
public:
    // Reads the subtable at offset o; throws OT_EXCEPTION.
    virtual void Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data) = 0;
    // Adds a class record for every glyph list of two or more glyphs.
    virtual void RegisterClasses(OT_DATA&) {}
    // Appends the subtable's input glyphs.
    virtual void CollectInputGlyphs(OT_COVERAGE&) const {}
    virtual void GetSequenceLengths(int32_t& in, int32_t& out) const
    {
        in = 1;
        out = 1;
    }
    // Every glyph list of the subtable, for walks that treat them alike.
    virtual void ForEachList(const std::function<void(const OT_COVERAGE&)>&) const {}
    // Gives the class of each of its lists (that has one) the feature, unless
    // the class has one already.
    virtual void MarkClassesUsed(OT_DATA&, int32_t) const {}
    // Runs the subtable at position p of the run: appends what it produces to
    // out, advances p and answers how many glyphs it produced (0: not applied).
    virtual int32_t ApplySubstitution(const OT_COVERAGE&, OT_COVERAGE&, OT_DATA&, int32_t&) { return 0; }
    // Adds the subtable's values to the position records (one a glyph of the
    // run, the first n looked at) from position p on; moves p past a pair
    // it applied to. Answers 1 when it applied a value.
    virtual int32_t ApplyPositioning(const OT_COVERAGE&, std::vector<OT_POSITION>&, int32_t, OT_DATA&, int32_t&)
    {
        return 0;
    }
    // The rules as feature-file lines.
    virtual void WriteFeatureText(std::ostream& out, OT_DATA& data) = 0;
    // The rules as VOLT project text, each line ended by a carriage return.
    virtual void WriteVoltText(std::ostream&, OT_DATA&, FONT*) {}
    // Names the glyphs the rules produce after their sources and the feature tag.
    virtual void NameSubstituteGlyphs(OT_DATA&, OTTAG, FONT*) {}
    // Makes every glyph reference of the subtable again from the font.
    virtual void RefreshGlyphNames(FONT*, const OT_DATA&) {}

    uint16_t format = 0;
    int32_t commentFlag = 0;

protected:
    // MarkClassesUsed over every list of ForEachList.
    void MarkAll(OT_DATA& data, int32_t feature) const;
};

class OT_LOOKUP : public OT_TAGOBJECT
{
public:
    enum : uint16_t { kGPOS = 1, kGSUB = 2 };

    uint16_t kind = 0;
    uint16_t type = 0;
    uint16_t flag = 0;
    // The GDEF mark glyph set of flag bit 0x0010, -1.
    int32_t markFilteringSet = -1;
    // The lookup type as stored, before an extension was resolved.
    uint16_t storedType = 0;
    // Subtables of a type the model does not keep are counted only.
    uint16_t storedSubtables = 0;
    int32_t used = 0;
    // Values already in the font's units (lookups converted from 'kern').
    bool fontUnits = false;
    // The 'kern' subtable a converted lookup was made from: its index among
    // the subtables its reader keeps; -1 for a lookup read from GPOS.
    int32_t kernSubtable = -1;
    std::vector<std::unique_ptr<OT_LOOKUP_SUBTABLE>> subtables;

    // Runs the lookup over the input run into the output run (feature mask
    // 0: every position). Lookups applied from inside themselves, or nested
    // deeper than the container allows, leave their run unchanged.
    void ApplySubstitution(const OT_COVERAGE& in, OT_COVERAGE& out, OT_DATA& data, int32_t mask);
    // Runs the lookup's positioning over the run into its position records
    // (feature mask 0: every position; else the positions whose joining form
    // shares a bit with it).
    void ApplyPositioning(const OT_COVERAGE& run, std::vector<OT_POSITION>& records, OT_DATA& data, int32_t mask);
    // True when the lookup flag passes over a glyph of this GDEF class.
    bool Ignores(int16_t glyphClass) const
    {
        return (glyphClass == 1 && (flag & 0x0002)) || (glyphClass == 2 && (flag & 0x0004)) ||
               (glyphClass == 3 && (flag & 0x0008));
    }
};

// The text of one feature block and the (language system, lookup) pairs it is written from.
class OT_FEATURE_INFO : public OT_TAGOBJECT
{
public:
    using OT_TAGOBJECT::OT_TAGOBJECT;
    bool hasText = false;
    // The 'size' feature's parameters (see OT_FEATURE), empty otherwise.
    std::vector<uint16_t> sizeParameters;
    std::vector<std::pair<const OT_LANGUAGE*, int32_t>> pairs;
};

class OT_LANGUAGE;

class OT_FEATURE : public OT_TAGOBJECT
{
public:
    using OT_TAGOBJECT::OT_TAGOBJECT;
    std::vector<int32_t> lookupIndexes;
    // A 'size' feature holds no lookups, only its parameters: design size
    // and range ends in decipoints, subfamily id and menu name id.
    std::vector<uint16_t> sizeParameters;
    std::vector<OT_LANGUAGE*> languages;   // borrowed
};

class OT_LANGUAGE : public OT_TAGOBJECT
{
public:
    using OT_TAGOBJECT::OT_TAGOBJECT;
    std::vector<int32_t> featureIndexes;   // positions in the features list, ascending
    int32_t requiredFeature = -1;
    int32_t script = -1;
};

class OT_SCRIPT : public OT_TAGOBJECT
{
public:
    using OT_TAGOBJECT::OT_TAGOBJECT;
    std::vector<std::unique_ptr<OT_LANGUAGE>> languages;
    std::unique_ptr<OT_LANGUAGE> defaultLanguage;
};

class OT_DATA : public OT_BUFFER
{
public:
    // Glyph references one container may hold; class-pair and range
    // expansions of a hostile table stop there.
    static constexpr int64_t kMaxGlyphRefs = int64_t{1} << 22;

    OT_DATA() = default;
    virtual ~OT_DATA() = default;
    OT_DATA(const OT_DATA&) = delete;
    OT_DATA& operator=(const OT_DATA&) = delete;

    // Reads one whole GPOS (kind 1) or GSUB (kind 2) table: lookups, features,
    // scripts. 0, or the code of the first failure.
    int32_t ReadLayoutTable(const uint8_t* bytes, uint32_t length, uint16_t kind, FONT* font);
    // Reads the GlyphClassDef and MarkAttachClassDef of a GDEF table. On a
    // failure (its code) neither stays: the layout has no glyph classes.
    int32_t ReadGDEF(const uint8_t* bytes, uint32_t length, FONT* font);
    // After ReadGDEF: the glyph classes, attachment points (anchors named
    // "x" and the point number) and ligature carets into the glyphs' anchor
    // records. Throws OT_EXCEPTION past the table's end or beyond 2^18 points.
    void StoreGDEFInGlyphs(const uint8_t* bytes, uint32_t length, FONT* font);
    // A GDEF table (version 1.0, no attachment points, no mark attachment
    // classes) of the first 65535 glyphs: with flag bit 0 their glyph
    // classes (1 to 4; other values are no class), with flag bit 2 their
    // ligature carets by coordinate. Empty when neither part has content,
    // and also, with kOTErrCounts in error, when 16-bit offsets cannot hold it.
    static std::vector<uint8_t> BuildGDEFTable(const FONT* font, uint32_t flags, int32_t* error = nullptr);
    // The flags of the classes the "kern" pairs use into the font's class
    // data (with keep). FindFeature's negative answer without "kern", else 0.
    int32_t StoreKerningClassFlags(FONT* font, bool keep) const;

    int32_t ReadLookups(uint32_t listOffset, FONT* font);
    int32_t ReadFeatures(uint32_t listOffset);
    int32_t ReadScripts(uint32_t listOffset);

    virtual int32_t OnException(int32_t code) { return code; }

    static std::unique_ptr<OT_LOOKUP_SUBTABLE> CreateSubtable(uint16_t kind, uint16_t type);
    int32_t FindFeature(OTTAG tag) const;
    int32_t FindClass(const char* className) const;
    // Appends a class record named "class%d" ("_kern%d" with the kerning flag)
    // for a list of two or more glyphs.
    void RegisterClass(OT_COVERAGE& list, bool kerning);
    void Clear();
    // Drops this layout's scripts, features, lookups, feature blocks and class
    // text, then copies the other's feature blocks (tag, note and text) and
    // its class text.
    void AssignFrom(const OT_DATA& other);
    // Drops this layout's scripts, features and lookups and takes the other's,
    // with their first feature and lookup and the class records their lists
    // refer to; with withBlocks its feature blocks
    // and class text too. The other's lists are left empty.
    void TakeFrom(OT_DATA& other, bool withBlocks);

    // Sorts, merges and names the class records (after their key glyphs or
    // the first feature that uses them) and gives lists their classes.
    void NameClasses();
    // Rebuilds the feature infos; with texts, writes every block and the class text.
    void WriteFeatureFile(bool texts);
    void WriteFeatureBlock(std::ostream& out, int32_t info);
    void WriteFeatureLookups(std::ostream& out, const std::vector<int32_t>& lookupIndexes, OTTAG tag,
                             std::vector<int32_t>& named, bool kern);
    void WriteLookupFlag(std::ostream& out, uint16_t flag);
    // The same with the lookup's mark filtering set (-1: none): the mark
    // attachment class (flag bits 8 to 15) and the filtering set (flag bit
    // 0x0010) are written as the glyph lists GDEF gives them.
    void WriteLookupFlag(std::ostream& out, uint16_t flag, int32_t markSet);
    void WriteClasses(std::ostream& out);
    // The class definitions and every feature block but the one of the tag.
    // When the layout holds no class definitions (the import handed them to
    // the font), those of the font are written.
    void WriteWholeFeatureFile(std::ostream& out, OTTAG leaveOut, const FONT* font = nullptr);
    // Splits a feature-file text of length characters into feature infos,
    // one a block (tag and text), and keeps the text before the first block
    // as the prologue when it holds more than blanks and line ends.
    void ReadFeatureBlocks(std::istream& in, int32_t length);
    // Replaces a whole word in the class text and every feature text;
    // answers the number of feature infos visited.
    int32_t ReplaceWordInTexts(const std::string& word, const std::string& replacement);
    // Adds a "vert" block of the substitutions (from, to) unless one exists;
    // pairs of glyph 0xFFFF or of a glyph with itself are left out.
    void WriteVertFeature(FONT* font, const std::vector<std::pair<uint16_t, uint16_t>>& pairs);
    // The feature block (-1: the class definitions) and the line within it
    // of line number line (from 1) of the whole feature file; 0 when the
    // file has fewer lines.
    int32_t FindFeatureLine(int32_t line, int32_t& block, int32_t& lineInBlock);
    // The "aalt" block over the features of single and alternate substitutions.
    void WriteAaltFeature();
    // Names substitute and ligature glyphs that came without a name, then
    // refreshes the glyph names of every subtable.
    void NameSubstituteGlyphs(FONT* font);
    // The GSUB lookups with the font's glyphs and classes as a VOLT project.
    void WriteVoltProject(std::ostream& out, FONT* font);
    int32_t FindFeatureInfo(OTTAG tag) const;

    // Converts the noncontextual and ligature subtables of a 'morx' (origin
    // 1) or 'mort' (origin 0) table into single and ligature substitution
    // lookups, each under the feature its AAT feature type and setting stand for.
    // With options whose low half is 1 only a vertical 'mort' is taken (ConvertVerticalMort).
    void ConvertMorphTable(FONT* font, const uint8_t* bytes, int32_t length, int32_t origin, uint32_t options);
    // A 'mort' of one vertical noncontextual subtable (the shape
    // BuildVerticalMortTable writes) into a single substitution tagged
    // "MORT" under its own feature; any other table changes nothing.
    void ConvertVerticalMort(FONT* font, const uint8_t* bytes, int32_t length);
    // The pairs of the feature "MORT" as such a 'mort' table; empty without it.
    std::vector<uint8_t> BuildVerticalMortTable() const;
    // Opens the lookup and feature of one AAT subtable: 0, or -1 to pass it over.
    int32_t BeginMorphFeature(uint16_t featureType, uint16_t selector, uint32_t coverage, int32_t descending);
    // Drops the lookup and feature of a subtable that received nothing.
    void EndMorphFeature();
    void AddMorphSubstitution(uint16_t glyph, uint16_t substitute);
    void AddMorphLigature(const std::vector<uint16_t>& components, uint16_t ligature);
    // A ligature of the marked glyphs of the sequence, the others its
    // context: a chaining rule that calls a ligature lookup tagged "----".
    void AddMorphPartialLigature(const std::vector<uint16_t>& glyphs, const std::vector<uint8_t>& marks,
                                 uint16_t ligature);
    // 1 when the glyph may take part: it exists and has a name not beginning
    // with "." (with option bit 16, and is not mapped to U+200C or U+200D).
    int32_t IsMorphGlyph(int32_t glyph) const;

    // Appends a converted lookup to the lookups and lists it in the feature
    // of the tag, which is made (and linked to script "latn", language
    // system "DFLT") when there is none.
    OT_FEATURE& AttachConvertedLookup(std::unique_ptr<OT_LOOKUP> lookup, OTTAG featureTag);
    // Appends the feature, listed by the default language system of script
    // "latn" (both made when missing).
    OT_FEATURE& AddLatinFeature(std::unique_ptr<OT_FEATURE> feature);
    // The "kern" pair lookups a shaper applies: one set a script whose
    // default language system names a "kern" feature ("latn" first, then
    // by tag; equal sets once), each in lookup order; when no default
    // language system names one, the lookups of every "kern" feature.
    std::vector<std::vector<int32_t>> KerningLookupSets() const;
    // The pair lookups of "kern" features made from a 'kern' table, in
    // lookup order; the sets above leave them out.
    std::vector<int32_t> ConvertedKerningLookups() const;
    // Every lookup of both, in lookup order.
    std::vector<int32_t> KerningLookups() const;
    // The kerning of the "kern" lookups into the glyphs as a shaper applies
    // it: in a lookup the first subtable that takes a pair gives its value,
    // the values of a set's lookups add up, and a pair takes the value of
    // the first set that gives one; the lookups made from a 'kern' table
    // come after every set. Every pair goes on its left glyph; pairs the
    // lookups do not take keep the font's own (its 'kern' table's).
    // With a reader and keys, a lookup made from the 'kern' table gives the
    // masters whose key is its subtable's the subtable's values, the others 0. Past the bounds of pairs held, class pairs are
    // stored on their key glyphs instead.
    void TransferKerning(FONT* font, const AATKerningReader* reader, const int32_t* keys);
    // After the kerning classes are flagged: the glyph pairs that the
    // classes of the font repeat go, pairs the classes would give wrongly
    // get a row of zeros, so that the classes expanded say what the glyph
    // pairs said. Without a flat transfer before, false and nothing done;
    // when the classes would spread past the bound, they stop kerning.
    bool SettleKerning(FONT* font) const;

    // The GDEF class of glyph g (0 when GDEF does not list it).
    int16_t GlyphClassOf(int32_t g) const;
    // Counts glyph references against kMaxGlyphRefs; throws -200 beyond.
    void CountGlyphRefs(int64_t n);

    int64_t maxGlyphRefs = kMaxGlyphRefs;
    uint16_t tableKind = 0;
    std::vector<std::unique_ptr<OT_SCRIPT>> scripts;
    std::vector<std::unique_ptr<OT_FEATURE>> features;
    std::vector<int32_t> featureRemap;
    int32_t firstFeature = 0;
    // Features of the table now being read, as stored (the bound of language systems).
    int32_t tableFeatureCount = 0;
    int32_t breakGlyph = -1;
    std::vector<std::unique_ptr<OT_LOOKUP>> lookups;
    int32_t firstLookup = 0;
    std::vector<OT_GLYPHCLASS> classRecords;
    std::vector<std::unique_ptr<OT_FEATURE_INFO>> featureInfos;
    std::string classText;
    bool hasClassText = false;
    // The text before the first block of a feature file read by ReadFeatureBlocks.
    std::string prologueText;
    // The flag and, above bit 16, the mark filtering set plus one.
    int64_t lastLookupFlag = 0;
    // What the feature-file writer keeps while it writes one block: the
    // block's tag text, the name of the lookup and the subtable being
    // written (mark class names are made from them), and the mark glyphs
    // the lookup has given a class.
    struct FeatureWriterState
    {
        std::string blockTag;
        std::string lookupName;
        // The lookup being written and the index of the subtable in it.
        const OT_LOOKUP* lookup = nullptr;
        int32_t subtable = 0;
        int32_t lookupIndex = -1;
        std::vector<int32_t> markGlyphs;
        // Rules written of a ligature or multiple substitution: 0 all, 1
        // those that keep the lookup's type, 2 those that read as single
        // substitutions (a ligature of one component, a sequence of one glyph).
        int32_t singleRules = 0;
        // By lookup index, subtable and rule (an input glyph of a single,
        // multiple or alternate substitution or of single positioning, a
        // ligature): whether an earlier rule of the lookup takes all it
        // takes, so that it never applies. A file holds each such rule once
        // and orders ligatures longest first: the shadowed rules are left
        // out. Empty while not known.
        std::vector<std::vector<std::vector<char>>> shadowed;
        // By lookup index, for each of its parts (LookupParts, in order)
        // whether it writes a rule; empty while not known. A part without
        // rules is neither defined nor referred to.
        std::vector<std::vector<char>> partRules;
        // Lookups that features of two or more tags use: each is written
        // once, as a named block in the first feature block that uses it,
        // and the later blocks refer to it by that name (a copy in each
        // would apply it twice). By lookup index, the tag text of the block
        // that wrote it (empty until then).
        std::vector<char> shared;
        std::map<int32_t, std::string> sharedWrittenBy;
        // A shaper applies a language system's lookups in the order in
        // which the file defines them. When the blocks would define the
        // lookups of a table out of their order, every lookup of that table
        // that a feature uses is defined on its own, in lookup order, before
        // the first block, and the blocks refer to it: by lookup index, its
        // name there (empty: written in the blocks).
        std::vector<std::string> hoisted;
        bool hoistedWritten = false;
        // What the blocks define, counted as they are written: the place of
        // each lookup definition (by its name; the unnamed ones only
        // counted), and the lookups each section uses with their places.
        struct Use
        {
            int32_t block;
            OTTAG script, language;
            int32_t lookup, place;
        };
        int32_t definitions = 0;
        std::map<std::string, int32_t> definedAt;
        std::vector<Use> uses;
        // The sections (block, script, language) that take the default's lookups.
        std::vector<Use> inheriting;
        int32_t block = -1;
        OTTAG sectionScript = 0, sectionLanguage = 0;
    } writer;
    // Rules the file cannot state as the font applies them (left out as
    // comments, or written as near as the syntax allows): by lookup index,
    // subtable and rule (-1: the whole lookup), where that is in words
    // ("GSUB lookup 3, subtable 1, rule 2"), the rule's text and why.
    // Filled by WriteFeatureFile; they go with the blocks.
    struct UnwrittenRule
    {
        int32_t lookup, subtable, rule;
        std::string where, text, reason;
    };
    std::vector<UnwrittenRule> unwrittenRules;
    // Notes a rule (-1: the whole lookup) of the lookup and subtable being
    // written, once.
    void NoteUnwrittenRule(int32_t rule, const std::string& text, const char* reason);
    // Whether rule i of the subtable being written is shadowed (above).
    bool IsShadowed(int32_t i) const;
    // Lookup n by its table and its index there ("GSUB lookup 3").
    std::string LookupInWords(int32_t n) const;
    // What the feature file leaves out, in a few lines; empty when nothing.
    std::string FeatureFileMessage() const;
    // The name under which a block defines, before its feature, a lookup
    // that its contextual rules call.
    std::string CalledLookupName(int64_t lookup) const;
    // The names of the file's lookups it becomes there, in the order a rule applies them.
    std::vector<std::string> CalledLookupNames(int64_t lookup) const;
    // Lookups being applied (nested through contextual rules), outermost first.
    std::vector<const OT_LOOKUP*> applying;
    static constexpr size_t kMaxApplyDepth = 8;
    // The state of a morph conversion.
    struct MorphState
    {
        int32_t generatedTags = 0;
        int32_t kind = 0;          // low byte of the subtable's coverage
        uint32_t options = 0;
        FONT* font = nullptr;
        int32_t origin = 0;        // 1 'morx', 0 'mort'
        int32_t counters[64] = {};
        OT_LOOKUP_SUBTABLE* current = nullptr;
        OT_LOOKUP_SUBTABLE* context = nullptr;   // the chaining subtable of partial ligatures
        OT_LOOKUP_SUBTABLE* partial = nullptr;   // the ligature subtable it calls
    } morph;
    OT_CLASSDEFINITION glyphClassDef;       // GDEF GlyphClassDef
    OT_CLASSDEFINITION markAttachClassDef;  // GDEF MarkAttachClassDef
    std::vector<OT_COVERAGE> markGlyphSets; // GDEF MarkGlyphSetsDef

    // Whether the last TransferKerning stored every pair on its left glyph.
    bool kerningStoredFlat = false;

private:
    // The flag line and the subtables' rules of lookup n (only one subtable
    // when only is 0 or more), under the name.
    void WriteLookupRules(std::ostream& out, int32_t n, const std::string& name, bool kern, int32_t only = -1);
    // The lookups of the file that lookup n becomes under the name (a
    // subtable each of a mark attachment lookup of several; its rules that
    // read as single substitutions apart), each with its subtable (-1: all)
    // and whether it is the part of those rules.
    struct LookupPart
    {
        std::string name;
        int32_t subtable;
        bool singles;
    };
    // The shadowed rules of lookup n by subtable (none while not known).
    const std::vector<std::vector<char>>& ShadowedOf(int32_t n) const;
    // The parts that write rules (all of them while that is not known).
    std::vector<LookupPart> LookupParts(int32_t n, const std::string& name) const;
    // The flag line and rules of one part of lookup n.
    void WritePartRules(std::ostream& out, int32_t n, const LookupPart& part, bool kern);
    // Finds which parts of the lookups write rules, callees first.
    void FindPartsWithRules();
    // The lookups that the contextual rules of the roots call, directly or
    // through others, each once, callees before their callers; with roots,
    // every root too (once, after its callees).
    std::vector<int32_t> CalleesFirst(const std::vector<int32_t>& roots, bool withRoots) const;
    // Defines lookup n under the name: named blocks with block, else its
    // rules inline; outside a feature (topLevel) each block starts from no flag.
    void DefineLookup(std::ostream& out, int32_t n, const std::string& name, bool kern, bool block,
                      bool topLevel = false);
    // The tables (a bit per table kind) some language system of whose
    // lookups the blocks written last define out of lookup order.
    uint32_t KindsOutOfOrder() const;
    // Writes every block of the feature infos (the first with the lookups
    // to hoist ahead of it).
    void WriteAllFeatureBlocks();
    // Top-level lookup blocks of every lookup the contextual rules of the
    // lookups call (callees before their callers), each once.
    void WriteCalledLookups(std::ostream& out, const std::vector<int32_t>& lookupIndexes);
    void ReadLangSys(OT_LANGUAGE& language, uint32_t offset);
    void ReadLookup(uint32_t at, int32_t number, FONT* font);
    // Glyph pairs on their left glyphs, class pairs on their key glyphs.
    void TransferKerningToKeyGlyphs(FONT* font, const AATKerningReader* reader, const int32_t* keys) const;

    int64_t glyphRefs = 0;
    std::vector<int16_t> gdefClasses;   // by glyph index
};

// Every occurrence of word in text with a separator of the feature-file
// language (or the text's end) on either side, replaced; false (out
// untouched) when there is none.
bool ReplaceWholeWord(const std::string& text, const std::string& word, const std::string& replacement,
                      std::string& out);
// Every line of the text (runs of CR and LF split it) followed by the separator.
std::string JoinLines(const std::string& text, const std::string& separator);
// The position of the first token (split at the delimiters) equal to name,
// tokens that begin with "#" skipping to their line's end; npos when none.
size_t FindToken(const std::string& text, const std::string& name, const char* delimiters);

// Kerning values of the sfnt into the font's units: the font's units per em
// over the sfnt's (its TrueType information).
double KerningScale(const FONT* font);

// Offset base + delta inside the buffer; throws -100 when it lies beyond it.
uint32_t OTOffset(const OT_BUFFER& buffer, uint32_t base, uint32_t delta);
