// AAT metamorphosis tables into GSUB lookups of the layout.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CMORPH.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTSubstSubtables.h"

// Returns 0 for a glyph the conversion must leave out: no font, no such glyph, no name, or a name
// starting with a dot, such as .notdef. When bit 0x10000 of the options is set, glyphs mapped to
// U+200C or U+200D, the zero-width joiners, are left out too. The AddMorph methods call this on
// the glyphs they are given before they change a list.
int32_t OT_DATA::IsMorphGlyph(int32_t glyph) const
{
    const GLYPH* g = morph.font ? morph.font->GetGlyph(glyph) : nullptr;
    if (!g || !g->name || !g->name[0] || g->name[0] == '.')
        return 0;
    if (morph.options & 0x10000)
        for (int32_t i = 0; i < g->GetUnicodeCount(); ++i)
            if (g->GetUnicode(i) == 0x200C || g->GetUnicode(i) == 0x200D)
                return 0;
    return 1;
}

// Opens one metamorphosis subtable: picks a tag, adds an empty GSUB lookup with one subtable and a
// feature that points at it, and leaves morph.current for the AddMorph calls to fill. Returns -1
// with nothing added for a kind other than 2 or 4, or for a feature that gets no tag. The three
// pointers are cleared first, so a refused subtable cannot write into the one before it.
int32_t OT_DATA::BeginMorphFeature(uint16_t featureType, uint16_t selector, uint32_t coverage, int32_t descending)
{
    morph.current = morph.context = morph.partial = nullptr;
    morph.kind = int32_t(coverage & 0xFF);
    if (morph.kind != 4 && morph.kind != 2)
        return -1;
    const int32_t row = FindAATFeatureIndex(featureType, selector);
    char tag[8];
    if (row >= 0) {
        bool numbered = false;
        const uint32_t t = AATFeatureRowTag(row, numbered);
        std::snprintf(tag, sizeof tag, "%c%c%c%c", char(t >> 24), char(t >> 16), char(t >> 8), char(t));
        // A numbered row has its last two tag characters replaced by a running count. The counter
        // is raised before use, so the first gives 01 and the seventh 07; the hundredth wraps to
        // 00.
        if (numbered) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%.2d", ++morph.counters[0] % 100);
            tag[2] = digits[0];
            tag[3] = digits[1];
        }
    } else {
        // A feature the AAT table does not list is kept only when the low 16 bits of the options
        // are at least 16. It then gets a made-up tag: the first is X300, the 37th X336, and after
        // X399 the numbers start again.
        if ((morph.options & 0xFFFF) < 16)
            return -1;
        const int32_t n = morph.generatedTags++ % 100;
        std::snprintf(tag, sizeof tag, "X3%c%c", char('0' + n / 10), char('0' + n % 10));
    }
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = OT_LOOKUP::kGSUB;
    // Kind 4 maps one glyph to one glyph, GSUB type 1; kind 2 joins several into one, GSUB type 4.
    // The subtable class chosen below has to agree, because the AddMorph methods find their target
    // by dynamic_cast.
    lookup->type = lookup->storedType = morph.kind == 4 ? 1 : 4;
    lookup->flag = (descending & 0xFF) ? 1 : 0;
    lookup->tag = MakeTag(tag);
    lookup->used = 1;
    lookup->storedSubtables = 1;
    std::unique_ptr<OT_LOOKUP_SUBTABLE> subtable;
    if (morph.kind == 4)
        subtable = std::make_unique<OT_LSS_SINGLE>();
    else
        subtable = std::make_unique<OT_LSS_LIGATURE>();
    // The raw pointer is taken before ownership moves into the lookup. It stays good when the
    // lookups vector grows, since the subtable itself does not move, but it must be cleared once
    // the lookup is dropped.
    morph.current = subtable.get();
    lookup->subtables.push_back(std::move(subtable));
    // A feature of its own for every subtable, linked to latn's default language system.
    auto feature = std::make_unique<OT_FEATURE>(MakeTag(tag));
    char note[96];
    std::snprintf(note, sizeof note, "from AAT '%s'; type %d, sel: %d, cvrg: %.8X", morph.origin ? "morx" : "mort",
                  featureType, selector, coverage);
    feature->SetNote(note);
    // The size before the push is the index the new lookup is about to get, so this has to come
    // before the push_back.
    feature->lookupIndexes.push_back(static_cast<int32_t>(lookups.size()));
    lookups.push_back(std::move(lookup));
    AddLatinFeature(std::move(feature));
    return 0;
}

// Closes the subtable: whatever was opened but received no entries is taken out, then the pointers
// are cleared so that later AddMorph calls for substitutions and ligatures find no target.
void OT_DATA::EndMorphFeature()
{
    // The lookups and the feature a subtable that received nothing made go again.
    auto drop = [this](size_t lookupCount) {
        // The feature to remove is taken to be the last one, so nothing may append a feature
        // between opening a subtable and closing it. Its index is erased from the default language
        // systems before the feature goes; otherwise they would point past the end of the list.
        const int32_t f = static_cast<int32_t>(features.size()) - 1;
        for (const auto& s : scripts)
            if (s->defaultLanguage) {
                auto& idx = s->defaultLanguage->featureIndexes;
                idx.erase(std::remove(idx.begin(), idx.end(), f), idx.end());
            }
        lookups.resize(lookups.size() - std::min(lookupCount, lookups.size()));
        if (!features.empty())
            features.pop_back();
    };
    if (auto* context = dynamic_cast<OT_LSS_CHAINED_CONTEXT*>(morph.context)) {
        // Two lookups go here because the contextual one and the ligature lookup it calls are
        // created as a pair.
        if (context->rules.empty())
            drop(2);
    } else if (morph.current) {
        const auto* single = dynamic_cast<OT_LSS_SINGLE*>(morph.current);
        const auto* ligature = dynamic_cast<OT_LSS_LIGATURE*>(morph.current);
        // The output list is the one to test for single substitutions, since it is filled last.
        const bool received = single ? single->output.Count() > 0 : ligature && ligature->ligatures.Count() > 0;
        if (!received)
            drop(1);
    }
    morph.current = morph.context = morph.partial = nullptr;
}

// Appends one glyph pair to the open single substitution subtable. Input and output are parallel
// lists, entry i of one belonging to entry i of the other, so both must change or neither. A pair
// is silently ignored when either glyph is left out or the open subtable is of another kind.
void OT_DATA::AddMorphSubstitution(uint16_t glyph, uint16_t substitute)
{
    auto* single = dynamic_cast<OT_LSS_SINGLE*>(morph.current);
    if (!single || morph.kind != 4 || !IsMorphGlyph(glyph) || !IsMorphGlyph(substitute))
        return;
    single->input.Append(morph.font, glyph, this);
    try {
        single->output.Append(morph.font, substitute, this);
    } catch (...) {
        // The lists stay in step.
        single->input.glyphs.pop_back();
        throw;
    }
}

void OT_DATA::AddMorphLigature(const std::vector<uint16_t>& components, uint16_t ligature)
{
    auto* target = dynamic_cast<OT_LSS_LIGATURE*>(morph.current);
    if (!target || morph.kind == 4 || components.empty() || !IsMorphGlyph(ligature))
        return;
    for (uint16_t g : components)
        if (!IsMorphGlyph(g))
            return;
    // The component list is finished before the target is touched. If a reference is refused
    // halfway, the exception releases this list and the subtable stays as it was.
    auto list = std::make_unique<OT_COVERAGE>();
    for (uint16_t g : components)
        list->Append(morph.font, g, this);
    // Both lists grow together, also when a glyph reference is refused.
    target->ligatures.Append(morph.font, ligature, this);
    target->components.push_back(std::move(list));
}

// Converts a ligature formed from only some glyphs of a sequence. The glyphs with a nonzero mark
// are the components, the others are context. It adds the ligature to a helper lookup and a
// chaining rule that calls that lookup when the surroundings match. Both vectors must have the
// same length, and at least one mark must be set.
void OT_DATA::AddMorphPartialLigature(const std::vector<uint16_t>& glyphs, const std::vector<uint8_t>& marks,
                                      uint16_t ligature)
{
    if (glyphs.empty() || marks.size() != glyphs.size() || !IsMorphGlyph(ligature) || lookups.empty() ||
        features.empty())
        return;
    for (uint16_t g : glyphs)
        if (!IsMorphGlyph(g))
            return;
    const size_t first = size_t(std::find_if(marks.begin(), marks.end(), [](uint8_t m) { return m != 0; }) -
                                marks.begin());
    if (first == marks.size())
        return;
    // The chaining lookup, its feature and the helper lookup are made once per subtable, at the
    // first partial ligature; later ones add only a ligature and a rule. Flag and tag are copied
    // from the last lookup, which is the one opened for this subtable.
    if (!morph.context) {
        const OT_LOOKUP& last = *lookups.back();
        auto chaining = std::make_unique<OT_LOOKUP>();
        chaining->kind = OT_LOOKUP::kGSUB;
        chaining->type = chaining->storedType = 6;
        chaining->flag = last.flag;
        chaining->tag = last.tag;
        chaining->used = 1;
        chaining->storedSubtables = 1;
        auto context = std::make_unique<OT_LSS_CHAINED_CONTEXT>();
        morph.context = context.get();
        chaining->subtables.push_back(std::move(context));
        auto feature = std::make_unique<OT_FEATURE>(last.tag);
        feature->SetNote(features.back()->note.c_str());
        feature->lookupIndexes.push_back(static_cast<int32_t>(lookups.size()));
        // Saved now because chaining is null after the move below, and the helper lookup needs the
        // same flag.
        const uint16_t flag = chaining->flag;
        lookups.push_back(std::move(chaining));
        AddLatinFeature(std::move(feature));
        auto partial = std::make_unique<OT_LOOKUP>();
        partial->kind = OT_LOOKUP::kGSUB;
        partial->type = partial->storedType = 4;
        partial->flag = flag;
        // No feature lists this lookup; it is reached only through the records of the chaining
        // rules, so its tag is a mere placeholder.
        partial->tag = MakeTag("----");
        partial->used = 1;
        partial->storedSubtables = 1;
        auto ligatures = std::make_unique<OT_LSS_LIGATURE>();
        morph.partial = ligatures.get();
        partial->subtables.push_back(std::move(ligatures));
        lookups.push_back(std::move(partial));
    }
    auto* target = static_cast<OT_LSS_LIGATURE*>(morph.partial);
    auto* context = static_cast<OT_LSS_CHAINED_CONTEXT*>(morph.context);
    auto components = std::make_unique<OT_COVERAGE>();
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (marks[i])
            components->Append(morph.font, glyphs[i], this);
    target->ligatures.Append(morph.font, ligature, this);
    target->components.push_back(std::move(components));
    auto one = [&](uint16_t g) {
        auto list = std::make_unique<OT_COVERAGE>();
        list->Append(morph.font, g, this);
        return list;
    };
    auto rule = std::make_unique<OT_CONTEXT>();
    // The sequence is split around the first marked run. Glyphs a b c d with marks 0 1 1 0 give
    // backtrack a, input b c and lookahead d. Backtrack is filled walking away from the input,
    // nearest glyph first, which is the order OpenType uses.
    for (size_t i = first; i-- > 0;)
        rule->backtrack.push_back(one(glyphs[i]));
    size_t end = first;
    for (; end < glyphs.size() && marks[end]; ++end)
        rule->input.push_back(one(glyphs[end]));
    for (; end < glyphs.size() && !marks[end]; ++end)
        rule->lookahead.push_back(one(glyphs[end]));
    // A side without context still gets one entry, an empty list, so neither vector is left
    // without an element.
    if (rule->backtrack.empty())
        rule->backtrack.push_back(std::make_unique<OT_COVERAGE>());
    if (rule->lookahead.empty())
        rule->lookahead.push_back(std::make_unique<OT_COVERAGE>());
    // Lookup records count from the first GSUB lookup.
    const int64_t index = int64_t(lookups.size()) - 1 - firstLookup;
    rule->records.push_back({0, uint16_t(std::clamp<int64_t>(index, 0, 0xFFFF))});
    context->rules.push_back(std::move(rule));
}

// Runs the whole conversion: the reader walks the chains and calls back into the methods above,
// then features are reordered and glyph classes registered. Low option bits equal to 1 select the
// fixed-layout vertical table instead, and only for origin 0. A layout that already has feature
// infos is not touched.
void OT_DATA::ConvertMorphTable(FONT* font, const uint8_t* bytes, int32_t length, int32_t origin, uint32_t options)
{
    if ((options & 0xFFFF) == 1) {
        if (origin == 0)
            ConvertVerticalMort(font, bytes, length);
        return;
    }
    if (!featureInfos.empty() || length < 0)
        return;
    CMORPH reader(font, origin);
    reader.options = options;
    // A fresh state restarts the tag counters, so numbering begins again with each converted
    // table.
    morph = MorphState();
    morph.font = font;
    morph.options = options;
    morph.origin = origin;
    if (reader.Read(bytes, uint32_t(length)) != 0)
        return;
    const size_t firstConverted = lookups.size();
    CMORPH_HANDLERS handlers;
    handlers.begin = [this](uint16_t type, uint16_t setting, uint32_t coverage, int32_t descending) {
        return BeginMorphFeature(type, setting, coverage, descending);
    };
    handlers.substitution = [this](uint16_t g, uint16_t s) { AddMorphSubstitution(g, s); };
    handlers.ligature = [this](const std::vector<uint16_t>& c, uint16_t l) { AddMorphLigature(c, l); };
    handlers.partialLigature = [this](const std::vector<uint16_t>& g, const std::vector<uint8_t>& m, uint16_t l) {
        AddMorphPartialLigature(g, m, l);
    };
    handlers.end = [this] { EndMorphFeature(); };
    // Only OT_EXCEPTION is handled here; other exceptions go on to the caller. Subtables finished
    // before the exception keep their lookups, and the steps below still run on them.
    try {
        reader.ProcessChains(handlers);
    } catch (const OT_EXCEPTION&) {
        // Too many glyph references: the subtable being converted goes.
        EndMorphFeature();
    }
    // The ligature features in the order rlig, liga, dlig.
    const OTTAG order[] = {MakeTag("rlig"), MakeTag("liga"), MakeTag("dlig")};
    std::vector<int32_t> at;
    for (OTTAG t : order) {
        const int32_t f = FindFeature(t);
        if (f >= 0)
            at.push_back(f);
    }
    // The features trade places among the slots they already hold; the rest stay put. With rlig at
    // 5, liga at 2 and dlig at 7, the sorted slots are 2, 5, 7, so rlig goes to 2, liga to 5 and
    // dlig remains at 7.
    std::vector<int32_t> sorted = at;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::unique_ptr<OT_FEATURE>> taken;
    // All are moved out before any is put back, as writing straight into a slot could destroy a
    // feature not yet moved.
    for (int32_t f : at)
        taken.push_back(std::move(features[size_t(f)]));
    for (size_t i = 0; i < sorted.size(); ++i)
        features[size_t(sorted[i])] = std::move(taken[i]);
    // The lookups features use, and those their contextual rules call, get named classes.
    std::vector<uint8_t> used(lookups.size(), 0);
    for (const auto& f : features)
        for (int32_t l : f->lookupIndexes) {
            if (l < 0 || size_t(l) >= lookups.size() || !lookups[size_t(l)])
                continue;
            used[size_t(l)] = 1;
            const OT_LOOKUP& lookup = *lookups[size_t(l)];
            if (lookup.type != 5 && lookup.type != 6)
                continue;
            for (const auto& s : lookup.subtables)
                if (const auto* c = dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(s.get()))
                    for (const auto& rule : c->rules)
                        for (const OT_LOOKUPRECORD& r : rule->records) {
                            // Undoes the subtraction made when the record was written: record
                            // index 4 with firstLookup 3 means lookup 7.
                            const int64_t at = int64_t{firstLookup} + r.lookupIndex;
                            if (at >= 0 && at < int64_t(lookups.size()))
                                used[size_t(at)] = 1;
                        }
        }
    // Lookups that were there before the conversion are skipped, even when marked as used.
    for (size_t l = firstConverted; l < lookups.size(); ++l)
        if (used[l])
            for (const auto& s : lookups[l]->subtables)
                s->RegisterClasses(*this);
}

namespace {

uint16_t Word(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

void PutWord(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

} // namespace

// Accepts just one exact layout of the vertical table, the one BuildVerticalMortTable writes, and
// turns its glyph pairs into a single substitution under the tag MORT. Anything else is ignored
// without an error.
void OT_DATA::ConvertVerticalMort(FONT* font, const uint8_t* bytes, int32_t length)
{
    static const uint8_t kHeader[12] = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
    static const uint8_t kSubtable[8] = {0x80, 0x04, 0, 0, 0, 1, 0, 6};
    // The offsets follow from the layout: 12 bytes of header, 8 more of chain header, three
    // feature entries of 12 bytes up to 56, a 2-byte subtable length, then coverage at 58. Unit
    // size is at 66, unit count at 68, and the pairs start at 76.
    if (!bytes || length <= 76 || std::memcmp(bytes, kHeader, 12) != 0 || std::memcmp(bytes + 58, kSubtable, 8) != 0 ||
        Word(bytes + 66) != 4)
        return;
    const uint32_t units = Word(bytes + 68);
    // Every pair must lie inside the table before anything is added.
    if (units < 2 || 76 + 4ull * (units - 1) > uint64_t(length))
        return;
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = OT_LOOKUP::kGSUB;
    lookup->type = lookup->storedType = 1;
    lookup->tag = MakeTag("MORT");
    lookup->used = 1;
    lookup->storedSubtables = 1;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    for (uint32_t u = 0; u + 1 < units; ++u) {
        const uint8_t* e = bytes + 76 + 4 * u;
        single->input.Append(font, Word(e), this);
        single->output.Append(font, Word(e + 2), this);
    }
    lookup->subtables.push_back(std::move(single));
    AttachConvertedLookup(std::move(lookup), MakeTag("MORT"));
}

// Writes the pairs of the MORT feature back as a binary table that ConvertVerticalMort can read.
// The result is empty when there is no such feature.
std::vector<uint8_t> OT_DATA::BuildVerticalMortTable() const
{
    const int32_t f = FindFeature(MakeTag("MORT"));
    if (f < 0)
        return {};
    // A format 6 lookup is searched by glyph: the pairs in glyph order, once each.
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    for (int32_t l : features[size_t(f)]->lookupIndexes) {
        if (l < 0 || size_t(l) >= lookups.size() || !lookups[size_t(l)] || lookups[size_t(l)]->type != 1)
            continue;
        for (const auto& s : lookups[size_t(l)]->subtables)
            if (const auto* single = dynamic_cast<const OT_LSS_SINGLE*>(s.get()))
                for (size_t i = 0; i < single->input.glyphs.size() && i < single->output.glyphs.size(); ++i) {
                    const int32_t in = single->input.glyphs[i].glyphIndex, out = single->output.glyphs[i].glyphIndex;
                    // Input glyph 0xFFFF is refused because that value marks the end of the units.
                    if (in >= 0 && in < 0xFFFF && out >= 0 && out <= 0xFFFF)
                        pairs.emplace_back(uint16_t(in), uint16_t(out));
                }
    }
    // The sort is stable, so for a glyph listed twice the earliest pair survives: 5 to 9 followed
    // by 5 to 12 keeps 9.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                pairs.end());
    // At the cap there are 16369 units, and the subtable length is 20 + 4 * 16369 = 65496, which
    // still fits.
    if (pairs.size() > 0x3FF0)
        pairs.resize(0x3FF0); // the subtable length is 16-bit
    const uint32_t units = uint32_t(pairs.size()) + 1;
    const uint32_t total = 76 + 4 * units;
    std::vector<uint8_t> t;
    for (uint32_t w : {1u, 0u, 0u, 1u, 0u, 1u})   // version 1.0, one chain, default flags 1
        PutWord(t, w);
    // The chain starts at byte 8 and the subtable at byte 56, hence the total less 8 here and less
    // 56 further down.
    PutWord(t, (total - 8) >> 16);
    PutWord(t, (total - 8) & 0xFFFF);
    PutWord(t, 3);   // feature entries
    PutWord(t, 1);   // subtables
    const uint32_t features[3][6] = {{4, 0, 0, 1, 0xFFFF, 0xFFFF}, {4, 1, 0, 0, 0xFFFF, 0xFFFE}, {8, 0, 0, 0, 0, 0}};
    for (const auto& row : features)
        for (uint32_t w : row)
            PutWord(t, w);
    PutWord(t, total - 56);
    PutWord(t, 0x8004);   // vertical, noncontextual
    PutWord(t, 0);
    PutWord(t, 1);
    PutWord(t, 6);        // lookup format 6
    uint32_t selector = 0;
    // Finds the largest power of two not above the unit count, for the binary search fields. Five
    // units give selector 2, range 16 and a remainder of 20 - 16 = 4.
    while ((2u << selector) <= units)
        ++selector;
    const uint32_t range = 4u << selector;
    for (uint32_t w : {4u, units, range, selector, 4 * units - range})
        PutWord(t, w);
    for (const auto& [in, out] : pairs) {
        PutWord(t, in);
        PutWord(t, out);
    }
    PutWord(t, 0xFFFF);   // the end of the units
    PutWord(t, 0xFFFF);
    return t;
}
