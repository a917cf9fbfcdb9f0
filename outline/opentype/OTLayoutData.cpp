// The layout container: lookups, features and scripts of GPOS and GSUB read
// into one model, and the glyph classes of GDEF.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

namespace {

// Turns the binary GPOS and GSUB tables into one shared model of lookups, features and scripts,
// turns GDEF into a lookup of classes by glyph, and then lets callers search, move and extend that
// model. Each layout table is appended to what is already there, with firstLookup and firstFeature
// marking where its own entries start. Lookups are read first, then features, then scripts, since
// each list refers by index to the one before it. Low-level reads throw OT_EXCEPTION, and the list
// readers turn that into a return code. Features and languages refer to each other, by index one
// way and by pointer the other, so both live on the heap and keep their addresses.
constexpr uint16_t kGposExtension = 9;
constexpr uint16_t kGsubExtension = 7;

// Gives the first letter of a lookup's tag; types outside the strings give U. An extension type
// also gives U, which happens when an extension lookup has no subtables to name its real type.
char LookupLetter(uint16_t kind, uint16_t type)
{
    static const char gpos[] = "spcblmtxUU";
    static const char gsub[] = "smaltxUUU";
    if (kind == OT_LOOKUP::kGPOS)
        return type >= 1 && type <= 10 ? gpos[type - 1] : 'U';
    return type >= 1 && type <= 9 ? gsub[type - 1] : 'U';
}

} // namespace

// The total builds up from call to call until Clear sets it to zero, so everything counted in
// between shares one limit. A total equal to maxGlyphRefs still passes. The throw means callers
// must run inside one of the try blocks of the readers.
void OT_DATA::CountGlyphRefs(int64_t n)
{
    glyphRefs += n;
    if (glyphRefs > maxGlyphRefs)
        throw OT_EXCEPTION{kOTErrCounts};
}

// Class 0 is the answer for a negative index, for a glyph past the end of the array and for a
// glyph GDEF does not list, so callers need no range check of their own.
int16_t OT_DATA::GlyphClassOf(int32_t g) const
{
    return g >= 0 && size_t(g) < gdefClasses.size() ? gdefClasses[size_t(g)] : 0;
}

// Returns null for a type with no class here, which includes both extension types: ReadLookup must
// replace those with the real type first. Any kind other than kGPOS is taken as GSUB.
std::unique_ptr<OT_LOOKUP_SUBTABLE> OT_DATA::CreateSubtable(uint16_t kind, uint16_t type)
{
    if (kind == OT_LOOKUP::kGPOS) {
        switch (type) {
        case 1: return std::make_unique<OT_LSP_SINGLE>();
        case 2: return std::make_unique<OT_LSP_PAIR>();
        case 3: return std::make_unique<OT_LSP_CURSIVE>();
        case 4: return std::make_unique<OT_LSP_MARKTOBASE>();
        case 5: return std::make_unique<OT_LSP_MARKTOLIGATURE>();
        // Mark-to-mark shares the mark-to-base class and differs by the flag; the two contextual
        // types below share their classes with GSUB in the same way.
        case 6: return std::make_unique<OT_LSP_MARKTOBASE>(true);
        case 7: return std::make_unique<OT_LSS_CONTEXT>(true);
        case 8: return std::make_unique<OT_LSS_CHAINED_CONTEXT>(true);
        default: return nullptr;
        }
    }
    switch (type) {
    case 1: return std::make_unique<OT_LSS_SINGLE>();
    case 2: return std::make_unique<OT_LSS_MULTIPLE>();
    case 3: return std::make_unique<OT_LSS_ALTERNATE>();
    case 4: return std::make_unique<OT_LSS_LIGATURE>();
    case 5: return std::make_unique<OT_LSS_CONTEXT>();
    case 6: return std::make_unique<OT_LSS_CHAINED_CONTEXT>();
    default: return nullptr;
    }
}

// Returns 0 or the code of the first list that fails. A failure keeps the later lists from being
// read, but entries already added stay in the model.
int32_t OT_DATA::ReadLayoutTable(const uint8_t* bytes, uint32_t length, uint16_t kind, FONT* font)
{
    Init(bytes, length);
    tableKind = kind;
    // Indexes in the file count from zero within their own table, so these bases turn them into
    // model indexes. If 12 lookups are present already, lookup 3 of this table becomes 15.
    firstFeature = static_cast<int32_t>(features.size());
    firstLookup = static_cast<int32_t>(lookups.size());
    // A table without a FeatureList has no features its language systems may name.
    tableFeatureCount = 0;
    uint16_t scriptList = 0, featureList = 0, lookupList = 0;
    try {
        scriptList = ReadUShort(4);
        featureList = ReadUShort(6);
        lookupList = ReadUShort(8);
    } catch (const OT_EXCEPTION& e) {
        return OnException(e.code);
    }
    // A null offset is a list the table does not have.
    int32_t r = lookupList ? ReadLookups(lookupList, font) : 0;
    // ReadFeatures checks each lookup index against the lookups loaded and marks them as used, so
    // they must be in place by now.
    if (!r && featureList)
        r = ReadFeatures(featureList);
    // Language systems find their features through featureRemap, which ReadFeatures has just
    // filled for this table.
    if (!r && scriptList)
        r = ReadScripts(scriptList);
    return r;
}

// The old classes and sets are emptied before anything is read, so a failed read never leaves
// those of a previous font behind.
int32_t OT_DATA::ReadGDEF(const uint8_t* bytes, uint32_t length, FONT* font)
{
    Init(bytes, length);
    glyphClassDef = OT_CLASSDEFINITION();
    markAttachClassDef = OT_CLASSDEFINITION();
    markGlyphSets.clear();
    gdefClasses.clear();
    try {
        const uint16_t classes = ReadUShort(4);
        const uint16_t markAttach = ReadUShort(10);
        if (classes)
            glyphClassDef.Read(*this, classes, font, this);
        if (markAttach)
            markAttachClassDef.Read(*this, markAttach, font, this);
    } catch (const OT_EXCEPTION& e) {
        // Nothing of a table whose classes cannot be read stays.
        glyphClassDef = OT_CLASSDEFINITION();
        markAttachClassDef = OT_CLASSDEFINITION();
        return OnException(e.code);
    }
    // Version 1.2 and later: the mark glyph sets of filtering lookups. Damaged
    // sets are left out; the classes stand.
    try {
        if (ReadUShort(0) == 1 && ReadUShort(2) >= 2)
            if (const uint16_t sets = ReadUShort(12)) {
                const uint16_t count = ReadUShort(OTOffset(*this, 0, sets) + 2u);
                // The result is dropped because the call is made for its check: the whole offset
                // array must fit before count entries are allocated. For three sets that is 4 + 12
                // = 16 bytes.
                OTOffset(*this, sets, 4u + 4u * count);
                markGlyphSets.resize(count);
                // The offsets are 32 bits wide and count from the start of the sets table, not
                // from the start of GDEF.
                for (uint16_t i = 0; i < count; ++i)
                    markGlyphSets[i].Read(*this, OTOffset(*this, sets, ReadULong(sets + 4u + 4u * i)), font, this);
            }
    } catch (const OT_EXCEPTION&) {
        // One bad set empties the whole list, because lookups name a set by its position and a gap
        // would shift or blank the others.
        markGlyphSets.clear();
    }
    // The definition keeps glyphs and classes as parallel lists; this spreads them into an array
    // indexed by glyph. Glyphs 5 and 9 give ten slots, with 0 to 4 and 6 to 8 left at class 0. A
    // glyph listed twice keeps its last class.
    for (size_t i = 0; i < glyphClassDef.glyphs.size(); ++i) {
        const size_t g = size_t(glyphClassDef.glyphs[i].glyphIndex);
        if (g >= gdefClasses.size())
            gdefClasses.resize(g + 1, 0);
        gdefClasses[g] = static_cast<int16_t>(glyphClassDef.classes[i]);
    }
    // The references of the definition itself carry their classes too.
    for (OT_GLYPHREF& r : glyphClassDef.glyphs)
        r.glyphClass = GlyphClassOf(r.glyphIndex);
    return 0;
}

// Builds the lookup aside and adds it to the model as the last step, so a throw leaves no
// half-read lookup. The class records it has registered by then are taken back by ReadLookups. The
// number counts from one and serves only for the tag.
void OT_DATA::ReadLookup(uint32_t at, int32_t number, FONT* font)
{
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = tableKind;
    // storedType keeps what the file says, while type is replaced below by the real type of an
    // extension lookup.
    lookup->type = lookup->storedType = ReadUShort(at);
    lookup->flag = ReadUShort();
    const uint16_t count = ReadUShort();
    // The count of the file is kept because subtables can end up shorter when types without a
    // class are skipped.
    lookup->storedSubtables = count;
    OTOffset(*this, at, 6u + 2u * count);
    // A filtering set the lookup has no room for is none.
    if ((lookup->flag & 0x0010) && uint64_t{at} + 8u + 2u * count <= GetSize())
        lookup->markFilteringSet = ReadUShort(at + 6u + 2u * count);
    const uint16_t extension = tableKind == OT_LOOKUP::kGPOS ? kGposExtension : kGsubExtension;
    for (uint16_t j = 0; j < count; ++j) {
        // Positions are worked out from the lookup start each time, since reading a subtable moves
        // the read cursor. The third offset, j = 2, lies at byte 10 of the lookup.
        uint32_t o = OTOffset(*this, at, ReadUShort(at + 6u + 2u * j));
        // The test must use storedType: after the first extension subtable, type already holds the
        // real type and would no longer match.
        if (lookup->storedType == extension) {
            // An extension subtable names the real type and a 32-bit offset;
            // every subtable of the lookup must name the same type, and an
            // extension never leads to another one.
            const uint16_t fmt = ReadUShort(o);
            const uint16_t type = ReadUShort();
            const uint32_t offset = ReadULong();
            if (fmt != 1 || type == extension || (j > 0 && type != lookup->type))
                throw OT_EXCEPTION{kOTErrFormat};
            lookup->type = type;
            // The 32-bit offset counts from the extension subtable itself, not from the lookup.
            o = OTOffset(*this, o, offset);
        }
        std::unique_ptr<OT_LOOKUP_SUBTABLE> subtable = CreateSubtable(tableKind, lookup->type);
        // A subtable of an unsupported type is skipped but the lookup stays, even if empty, so the
        // lookup indexes of the features still hold.
        if (!subtable)
            continue;
        subtable->Read(*this, o, font, *this);
        lookup->subtables.push_back(std::move(subtable));
        // Class records keep pointers to glyph lists. The subtable stays at its heap address when
        // its owning pointer moves, so those pointers remain valid as the vectors grow.
        lookup->subtables.back()->RegisterClasses(*this);
    }
    char tag[16];
    // The twelfth lookup of the model, if it is a GSUB ligature lookup, is tagged l012.
    std::snprintf(tag, sizeof tag, "%c%.3d", LookupLetter(tableKind, lookup->type), number);
    lookup->tag = MakeTag(tag);
    lookups.push_back(std::move(lookup));
}

// Stops at the first lookup that fails and keeps those read before it.
int32_t OT_DATA::ReadLookups(uint32_t listOffset, FONT* font)
{
    // The class records of a lookup that fails point into lists that go with it.
    size_t classes = classRecords.size();
    try {
        const uint16_t count = ReadUShort(listOffset);
        OTOffset(*this, listOffset, 2u + 2u * count);
        for (uint16_t i = 0; i < count; ++i) {
            // Marks the state before each lookup. If five records exist and the failing lookup
            // adds two more, the handler cuts back to five, and the records of earlier lookups
            // survive.
            classes = classRecords.size();
            const uint32_t at = OTOffset(*this, listOffset, ReadUShort(listOffset + 2u + 2u * i));
            ReadLookup(at, static_cast<int32_t>(lookups.size()) + 1, font);
        }
    } catch (const OT_EXCEPTION& e) {
        classRecords.resize(classes);
        return OnException(e.code);
    }
    return 0;
}

// Collects feature and lookup pairs, sorts them by lookup, and lets the first appearance of each
// feature decide its new position. featureRemap records where each raw index went, so ReadLangSys
// can translate the file's numbering.
int32_t OT_DATA::ReadFeatures(uint32_t listOffset)
{
    try {
        struct Pair
        {
            int32_t feature;
            int32_t lookup;
        };
        std::vector<Pair> pairs;
        for (size_t f = 0; f < features.size(); ++f)
            if (features[f])
                for (int32_t l : features[f]->lookupIndexes)
                    pairs.push_back({int32_t(f), l});
        const uint16_t count = ReadUShort(listOffset);
        OTOffset(*this, listOffset, 2u + 6u * count);
        // Counts only the lookups this table added. Without a lookup list it is zero, and every
        // index below is skipped rather than treated as an error.
        const int32_t tableLookups = static_cast<int32_t>(lookups.size()) - firstLookup;
        const int32_t before = static_cast<int32_t>(features.size());
        for (uint16_t k = 0; k < count; ++k) {
            const uint32_t record = listOffset + 2u + 6u * k;
            auto feature = std::make_unique<OT_FEATURE>();
            feature->tag = ReadULong(record);
            // A feature read with a blank tag can afterwards be found only as REQD.
            if (feature->tag == MakeTag("    "))
                feature->tag = MakeTag("REQD");
            const uint32_t at = OTOffset(*this, listOffset, ReadUShort(record + 4));
            const uint16_t params = ReadUShort(at);
            const uint16_t n = ReadUShort();
            if (feature->tag == MakeTag("size") && params != 0) {
                // Design size, subfamily id, menu name id, range start and
                // end; parameters the table does not hold are left out.
                try {
                    const uint32_t p = OTOffset(*this, at, params);
                    for (uint32_t v = 0; v < 5; ++v)
                        feature->sizeParameters.push_back(ReadUShort(p + 2 * v));
                } catch (const OT_EXCEPTION&) {
                    feature->sizeParameters.clear();
                }
            }
            OTOffset(*this, at, 4u + 2u * n);
            for (uint16_t i = 0; i < n; ++i) {
                // Addressed from the feature start because reading the size parameters may have
                // moved the cursor.
                const uint16_t index = ReadUShort(at + 4u + 2u * i);
                if (index >= tableLookups)
                    continue;
                const int32_t lookup = firstLookup + index;
                feature->lookupIndexes.push_back(lookup);
                // Every record pushes exactly one feature, even one without lookups, so before + k
                // is the position this feature takes in the list until the reordering.
                pairs.push_back({before + k, lookup});
                lookups[size_t(lookup)]->used = 1;
            }
            features.push_back(std::move(feature));
        }
        // Features in the order of their smallest lookup; pairs of equal
        // lookup keep the order they were added in.
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.lookup < b.lookup; });
        std::vector<std::unique_ptr<OT_FEATURE>> ordered;
        // A feature with several lookups appears in several pairs; this flag makes sure it is
        // moved once, as its old slot is null afterwards.
        std::vector<bool> placed(features.size(), false);
        // Every raw index of this table is covered; a dropped feature maps to -1.
        tableFeatureCount = count;
        // Entries an earlier table left at these raw indexes are not this table's.
        if (featureRemap.size() < size_t(before) + count)
            featureRemap.resize(size_t(before) + count, -1);
        // If an earlier table had five features and kept three, before is 3 and slots 3 and 4
        // still hold that table's values, which would mislead this table's language systems.
        std::fill(featureRemap.begin() + before, featureRemap.begin() + before + count, -1);
        // An earlier table's features keep their positions, which its language
        // systems hold; their lookups all come before this table's.
        for (size_t f = 0; f < size_t(before); ++f) {
            placed[f] = true;
            featureRemap[f] = static_cast<int32_t>(f);
            ordered.push_back(std::move(features[f]));
        }
        // With nothing read before, let feature 0 use lookup 4 and feature 1 use lookups 1 and 6.
        // The sorted pairs name features 1, 0, 1, so feature 1 moves to position 0, feature 0 to
        // position 1, and featureRemap holds 1, 0.
        for (const Pair& p : pairs) {
            if (placed[size_t(p.feature)])
                continue;
            placed[size_t(p.feature)] = true;
            featureRemap[size_t(p.feature)] = static_cast<int32_t>(ordered.size());
            ordered.push_back(std::move(features[size_t(p.feature)]));
        }
        // Features of parameters alone stay, after those with lookups.
        for (size_t f = size_t(before); f < features.size(); ++f)
            if (!placed[f] && features[f] && !features[f]->sizeParameters.empty()) {
                placed[f] = true;
                featureRemap[f] = static_cast<int32_t>(ordered.size());
                ordered.push_back(std::move(features[f]));
            }
        // Features not moved over, having neither lookups nor size parameters, are destroyed here;
        // their remap entry is still -1.
        features = std::move(ordered);
    } catch (const OT_EXCEPTION& e) {
        return OnException(e.code);
    }
    return 0;
}

// Links both ways: the language gets feature positions, and each feature gets a pointer to the
// language. The language object must therefore keep its address for as long as the features are
// used.
void OT_DATA::ReadLangSys(OT_LANGUAGE& language, uint32_t offset)
{
    const int64_t bound = tableFeatureCount;
    ReadUShort(offset); // lookupOrder
    const uint16_t required = ReadUShort();
    language.requiredFeature = -1;
    // Translates an index of the file into a position in the reordered list. With firstFeature 10,
    // index 2 is looked up in slot 12 of featureRemap. The feature is linked to the language as a
    // side effect, so call this once per reference.
    auto resolve = [&](uint16_t index) {
        const int64_t raw = int64_t{firstFeature} + index;
        if (raw >= int64_t(featureRemap.size()))
            throw OT_EXCEPTION{kOTErrFeatureIndex};
        const int32_t position = featureRemap[size_t(raw)];
        // A feature dropped for want of lookups is not referred to.
        if (position < 0 || size_t(position) >= features.size() || !features[size_t(position)])
            return -1;
        features[size_t(position)]->languages.push_back(&language);
        return position;
    };
    // 0xFFFF is the format's mark for no required feature. An index past the feature count is
    // ignored, and a dropped feature leaves -1.
    if (required != 0xFFFF && required < bound)
        language.requiredFeature = resolve(required);
    const uint16_t count = ReadUShort();
    OTOffset(*this, offset, 6u + 2u * count);
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t index = ReadUShort(offset + 6u + 2u * i);
        if (index >= bound)
            continue;
        const int32_t position = resolve(index);
        if (position >= 0)
            language.featureIndexes.push_back(position);
    }
    // Reordering the features breaks the ascending order of the file, and the list may already
    // hold positions from an earlier table.
    std::sort(language.featureIndexes.begin(), language.featureIndexes.end());
}

// Merges by tag: a script or language that both GSUB and GPOS describe becomes one object holding
// the features of both.
int32_t OT_DATA::ReadScripts(uint32_t listOffset)
{
    try {
        const uint16_t count = ReadUShort(listOffset);
        OTOffset(*this, listOffset, 2u + 6u * count);
        for (uint16_t i = 0; i < count; ++i) {
            const uint32_t record = listOffset + 2u + 6u * i;
            const OTTAG tag = ReadULong(record);
            // Continues at the cursor, right after the tag, so no other read may come between the
            // two.
            const uint32_t at = OTOffset(*this, listOffset, ReadUShort());
            int32_t index = -1;
            for (size_t s = 0; s < scripts.size(); ++s)
                if (scripts[s]->tag == tag)
                    index = static_cast<int32_t>(s);
            if (index < 0) {
                // Languages store this index, so scripts must not be reordered or removed one by
                // one later.
                index = static_cast<int32_t>(scripts.size());
                scripts.push_back(std::make_unique<OT_SCRIPT>(tag));
            }
            OT_SCRIPT& script = *scripts[size_t(index)];
            const uint16_t defaultLangSys = ReadUShort(at);
            const uint16_t langCount = ReadUShort();
            OTOffset(*this, at, 4u + 6u * langCount);
            if (defaultLangSys) {
                // The default language may exist from an earlier table; replacing it would leave
                // that table's features pointing at a destroyed object.
                if (!script.defaultLanguage)
                    script.defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("DFLT"));
                script.defaultLanguage->script = index;
                ReadLangSys(*script.defaultLanguage, OTOffset(*this, at, defaultLangSys));
            }
            for (uint16_t h = 0; h < langCount; ++h) {
                const OTTAG langTag = ReadULong(at + 4u + 6u * h);
                const uint32_t langAt = OTOffset(*this, at, ReadUShort());
                OT_LANGUAGE* language = nullptr;
                for (const auto& l : script.languages)
                    if (l->tag == langTag)
                        language = l.get();
                if (!language) {
                    script.languages.push_back(std::make_unique<OT_LANGUAGE>(langTag));
                    // The pointer outlives growth of the vector because the vector holds owning
                    // pointers, not the languages themselves.
                    language = script.languages.back().get();
                    language->script = index;
                }
                ReadLangSys(*language, langAt);
            }
        }
    } catch (const OT_EXCEPTION& e) {
        return OnException(e.code);
    }
    return 0;
}

// Returns the first match only, though several features can carry one tag, and -1 when there is
// none. Null slots are passed over.
int32_t OT_DATA::FindFeature(OTTAG tag) const
{
    for (size_t i = 0; i < features.size(); ++i)
        if (features[i] && features[i]->tag == tag)
            return static_cast<int32_t>(i);
    return -1;
}

// A null name matches nothing and gives -1.
int32_t OT_DATA::FindClass(const char* className) const
{
    for (size_t i = 0; i < classRecords.size(); ++i)
        if (className && classRecords[i].name == className)
            return static_cast<int32_t>(i);
    return -1;
}

// Lists of fewer than two glyphs get no record. The record points at the caller's list without
// owning it, so the list must stay in place for as long as the record does.
void OT_DATA::RegisterClass(OT_COVERAGE& list, bool kerning)
{
    if (list.Count() < 2)
        return;
    OT_GLYPHCLASS record;
    record.glyphs = &list;
    // Nine glyphs start with a use count of 1, eight with 0.
    record.useCount = list.Count() > 8 ? 1 : 0;
    char name[32];
    // The number is the index the record is about to take, so with seven records present the name
    // is class7 or _kern7.
    std::snprintf(name, sizeof name, kerning ? "_kern%d" : "class%d", static_cast<int32_t>(classRecords.size()));
    record.name = name;
    classRecords.push_back(record);
}

// Empties the layout model and restarts the glyph reference count. The GDEF classes, the feature
// infos and the class text are left as they are.
void OT_DATA::Clear()
{
    classRecords.clear();
    scripts.clear();
    features.clear();
    lookups.clear();
    featureRemap.clear();
    firstFeature = firstLookup = 0;
    tableFeatureCount = 0;
    glyphRefs = 0;
    kerningStoredFlat = false;
}

// Copies the feature infos, the class text and the unwritten rules. The scripts, features and
// lookups of this object are emptied, not copied from the other.
void OT_DATA::AssignFrom(const OT_DATA& other)
{
    // Without this test, assigning an object to itself would clear the very data it is about to
    // copy.
    if (&other == this)
        return;
    scripts.clear();
    features.clear();
    lookups.clear();
    featureInfos.clear();
    classText.clear();
    hasClassText = false;
    for (const auto& info : other.featureInfos) {
        auto copy = std::make_unique<OT_FEATURE_INFO>(info->tag, info->name.c_str());
        copy->SetNote(info->note.c_str());
        // Set after the note, so the source's value stands whatever SetNote does.
        copy->hasText = info->hasText;
        copy->sizeParameters = info->sizeParameters;
        featureInfos.push_back(std::move(copy));
    }
    classText = other.classText;
    hasClassText = other.hasClassText;
    unwrittenRules = other.unwrittenRules;
}

// Hands over ownership without copying. Pointers from features to languages and from class records
// to glyph lists stay valid, since the heap objects do not move. The text blocks follow only when
// withBlocks is set; otherwise both sides keep their own.
void OT_DATA::TakeFrom(OT_DATA& other, bool withBlocks)
{
    if (&other == this)
        return;
    scripts = std::move(other.scripts);
    features = std::move(other.features);
    lookups = std::move(other.lookups);
    // The lookups' glyph lists name their classes by index into these.
    classRecords = std::move(other.classRecords);
    other.scripts.clear();
    other.features.clear();
    other.lookups.clear();
    other.classRecords.clear();
    firstFeature = other.firstFeature;
    firstLookup = other.firstLookup;
    if (withBlocks) {
        featureInfos = std::move(other.featureInfos);
        other.featureInfos.clear();
        classText = std::move(other.classText);
        hasClassText = other.hasClassText;
        other.classText.clear();
        other.hasClassText = false;
        unwrittenRules = std::move(other.unwrittenRules);
        other.unwrittenRules.clear();
    }
}

// Puts the feature under the default language of the latn script, creating either if needed. The
// feature must not be null. The returned reference stays good when more features are added.
OT_FEATURE& OT_DATA::AddLatinFeature(std::unique_ptr<OT_FEATURE> feature)
{
    int32_t s = -1;
    for (size_t i = 0; i < scripts.size() && s < 0; ++i)
        if (scripts[i]->tag == MakeTag("latn"))
            s = static_cast<int32_t>(i);
    if (s < 0) {
        s = static_cast<int32_t>(scripts.size());
        scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag("latn")));
    }
    OT_SCRIPT& script = *scripts[size_t(s)];
    if (!script.defaultLanguage) {
        script.defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("DFLT"));
        script.defaultLanguage->script = s;
    }
    // Taken before the push, the size is the position the feature will get. It is also the largest
    // index so far, so a sorted list stays sorted.
    script.defaultLanguage->featureIndexes.push_back(static_cast<int32_t>(features.size()));
    feature->languages.push_back(script.defaultLanguage.get());
    features.push_back(std::move(feature));
    return *features.back();
}

// Adds the lookup to the first feature with this tag, whichever table that came from, and leaves
// its languages alone. Only a newly made feature is linked to latn.
OT_FEATURE& OT_DATA::AttachConvertedLookup(std::unique_ptr<OT_LOOKUP> lookup, OTTAG featureTag)
{
    const int32_t f = FindFeature(featureTag);
    OT_FEATURE& feature = f >= 0 ? *features[size_t(f)] : AddLatinFeature(std::make_unique<OT_FEATURE>(featureTag));
    // The index must be taken before the lookup is added, while the size still equals its future
    // position.
    feature.lookupIndexes.push_back(static_cast<int32_t>(lookups.size()));
    lookups.push_back(std::move(lookup));
    return feature;
}
