// VOLT project text of the substitution subtables and the naming of the
// glyphs their rules produce. Every VOLT line ends with a carriage return.
#include <cstdio>
#include <ostream>
#include <string>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

namespace {

constexpr char kEnd = '\r';

void GlyphItem(std::ostream& out, const OT_GLYPHREF& ref) { out << " GLYPH \"" << ref.name << '"'; }

// A context set: its glyph when it has exactly one, else its context group.
void SetItem(std::ostream& out, const OT_COVERAGE& set)
{
    if (set.Count() == 1) {
        GlyphItem(out, set.glyphs[0]);
        return;
    }
    char group[24];
    // secondIndex holds the group number WriteVoltProject gave the set, so that numbering must
    // have run first; number 7 gives cntx007, the name its DEF_GROUP carries.
    std::snprintf(group, sizeof group, "cntx%.3d", set.secondIndex);
    out << " GROUP \"" << group << '"';
}

// The feature tag without its padding blanks.
std::string TagText(OTTAG tag)
{
    std::string t = TagToString(tag);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

// The font's glyph g, null outside the glyph array or for an empty slot.
GLYPH* FontGlyph(FONT* font, int32_t g)
{
    return font && g >= 0 && g < font->GetGlyphCount() ? font->GetGlyph(g) : nullptr;
}

// The font has to be non-null here; the callers get this far only after FontGlyph has found a
// glyph in it.
bool NameTaken(FONT* font, const std::string& name)
{
    int32_t at = -1;
    return font->FindGlyph(name.c_str(), at, 0) != 0;
}

// The lookup a record names, when it is one a context block can hold.
const OT_LOOKUP* RecordLookup(const OT_DATA& data, const OT_LOOKUPRECORD& record)
{
    // Sixty-four bits keep the sum from overflowing before the range check. With firstLookup 4, a
    // record's index 2 means lookup 6 of the container.
    const int64_t index = int64_t{data.firstLookup} + record.lookupIndex;
    if (index < 0 || index >= int64_t(data.lookups.size()) || !data.lookups[size_t(index)])
        return nullptr;
    const OT_LOOKUP* lookup = data.lookups[size_t(index)].get();
    // Contextual lookups inside a context would nest without end.
    return lookup->type == 5 || lookup->type == 6 ? nullptr : lookup;
}

} // namespace

void OT_LSS_SINGLE::WriteVoltText(std::ostream& out, OT_DATA&, FONT*)
{
    for (size_t i = 0; i < input.glyphs.size() && i < output.glyphs.size(); ++i)
        out << "SUB GLYPH \"" << input.glyphs[i].name << '"' << kEnd << "WITH GLYPH \"" << output.glyphs[i].name << '"'
            << kEnd << "END_SUB" << kEnd;
}

void OT_LSS_MULTIPLE::WriteVoltText(std::ostream& out, OT_DATA&, FONT*)
{
    // One entry holds the whole sequence of an input glyph, and an empty sequence leaves nothing
    // after WITH.
    for (size_t i = 0; i < input.glyphs.size() && i < sequences.size(); ++i) {
        out << "SUB GLYPH \"" << input.glyphs[i].name << '"' << kEnd << "WITH";
        for (const OT_GLYPHREF& g : sequences[i]->glyphs)
            GlyphItem(out, g);
        out << kEnd << "END_SUB" << kEnd;
    }
}

void OT_LSS_ALTERNATE::WriteVoltText(std::ostream& out, OT_DATA&, FONT*)
{
    // Each alternate gets an entry of its own, so a glyph with three alternates writes three SUB
    // blocks with the same input.
    for (size_t i = 0; i < input.glyphs.size() && i < sequences.size(); ++i)
        for (const OT_GLYPHREF& g : sequences[i]->glyphs) {
            out << "SUB GLYPH \"" << input.glyphs[i].name << '"' << kEnd << "WITH";
            GlyphItem(out, g);
            out << kEnd << "END_SUB" << kEnd;
        }
}

void OT_LSS_LIGATURE::WriteVoltText(std::ostream& out, OT_DATA&, FONT*)
{
    for (size_t i = 0; i < components.size() && i < ligatures.glyphs.size(); ++i) {
        out << "SUB";
        for (const OT_GLYPHREF& g : components[i]->glyphs)
            GlyphItem(out, g);
        out << kEnd << "WITH GLYPH \"" << ligatures.glyphs[i].name << '"' << kEnd << "END_SUB" << kEnd;
    }
}

// The input position the first record acts on becomes the text being substituted, and the other
// input positions join the context to its left and right. Later records are not written, and a
// rule whose first record names no usable lookup writes nothing.
void OT_CONTEXT::WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font) const
{
    // An "ignore" rule has no lookup to write; VOLT text has no form for it.
    if (records.empty())
        return;
    const OT_LOOKUP* lookup = RecordLookup(data, records[0]);
    if (!lookup)
        return;
    // With one backtrack set, three input sets, one lookahead set and sequenceIndex 1, LEFT gets
    // the backtrack set and input 0, and RIGHT gets input 2 and the lookahead set. An index past
    // the input is clamped to its size, which puts every input set on the left.
    const size_t s = std::min<size_t>(records[0].sequenceIndex, input.size());
    out << "IN_CONTEXT" << kEnd;
    if (s + backtrack.size() > 0) {
        out << " LEFT";
        for (const auto& set : backtrack)
            SetItem(out, *set);
        for (size_t i = 0; i < s; ++i)
            SetItem(out, *input[i]);
        out << kEnd;
    }
    // The test keeps the unsigned subtraction from wrapping when s equals the input size.
    const size_t after = s < input.size() ? input.size() - s - 1 : 0;
    if (after + lookahead.size() > 0) {
        out << " RIGHT";
        for (size_t i = s + 1; i < input.size(); ++i)
            SetItem(out, *input[i]);
        for (const auto& set : lookahead)
            SetItem(out, *set);
        out << kEnd;
    }
    out << "END_CONTEXT" << kEnd << "AS_SUBSTITUTION" << kEnd;
    for (const auto& sub : lookup->subtables)
        sub->WriteVoltText(out, data, font);
    out << "END_SUBSTITUTION" << kEnd;
}

void OT_LSS_CHAINED_CONTEXT::WriteVoltText(std::ostream& out, OT_DATA& data, FONT* font)
{
    for (const auto& rule : rules)
        rule->WriteVoltText(out, data, font);
}

// Names a substitute after its source and the feature: "a" with smcp gives "a.smcp". The source
// must have a real name and the target a generated one, so names already chosen stay. Names are
// read from the glyphs, not from the references, so a name set for one pair can serve as the
// source of a later one.
void OT_LSS_SINGLE::NameSubstituteGlyphs(OT_DATA&, OTTAG feature, FONT* font)
{
    const std::string tag = TagText(feature);
    for (size_t i = 0; i < input.glyphs.size() && i < output.glyphs.size(); ++i) {
        GLYPH* source = FontGlyph(font, input.glyphs[i].glyphIndex);
        GLYPH* target = FontGlyph(font, output.glyphs[i].glyphIndex);
        if (!source || !target || IsGeneratedGlyphName(source->name) || !IsGeneratedGlyphName(target->name))
            continue;
        std::string n = source->name;
        std::vector<std::string> candidates;
        // Each further candidate keeps more of the source's name, with dots after the first turned
        // into "_". For "a.alt.x" and smcp they are "a.smcp", "a.alt_smcp" and "a.alt_x_smcp".
        const size_t firstDot = n.find('.');
        if (firstDot == std::string::npos) {
            candidates.push_back(n + "." + tag);
        } else {
            candidates.push_back(n.substr(0, firstDot) + "." + tag);
            for (size_t dot = n.find('.', firstDot + 1); dot != std::string::npos; dot = n.find('.', dot + 1)) {
                candidates.push_back(n.substr(0, dot) + "_" + tag);
                n[dot] = '_';
            }
            candidates.push_back(n + (n.find('.') != std::string::npos ? "_" : ".") + tag);
        }
        // The first free name wins; when all are taken the glyph keeps its generated name.
        for (const std::string& c : candidates)
            if (!NameTaken(font, c)) {
                target->SetName(c.c_str(), 1);
                break;
            }
    }
}

// Joins the component names with "_", so f and i give "f_i"; the feature tag plays no part. One
// component without a real name stops the naming, and so does a joined name that is already in
// use.
void OT_LSS_LIGATURE::NameSubstituteGlyphs(OT_DATA&, OTTAG, FONT* font)
{
    for (size_t i = 0; i < components.size() && i < ligatures.glyphs.size(); ++i) {
        GLYPH* ligature = FontGlyph(font, ligatures.glyphs[i].glyphIndex);
        if (!ligature || !IsGeneratedGlyphName(ligature->name) || components[i]->glyphs.empty())
            continue;
        std::string joined;
        bool named = true;
        for (const OT_GLYPHREF& c : components[i]->glyphs) {
            const GLYPH* g = FontGlyph(font, c.glyphIndex);
            if (!g || IsGeneratedGlyphName(g->name)) {
                named = false;
                break;
            }
            joined += (joined.empty() ? "" : "_") + std::string(g->name);
        }
        if (named && !NameTaken(font, joined))
            ligature->SetName(joined.c_str(), 1);
    }
}

// Passes on the calling feature's tag, so substitutes are named for the feature that reaches them.
// All records are followed, not just the first as in WriteVoltText. RecordLookup gives null for
// contextual lookups, which ends the recursion after one level.
void OT_LSS_CHAINED_CONTEXT::NameSubstituteGlyphs(OT_DATA& data, OTTAG feature, FONT* font)
{
    for (const auto& rule : rules)
        for (const OT_LOOKUPRECORD& r : rule->records)
            if (const OT_LOOKUP* lookup = RecordLookup(data, r))
                for (const auto& sub : lookup->subtables)
                    sub->NameSubstituteGlyphs(data, feature, font);
}

// The writers print the name held in each reference, so the references have to be renewed once
// glyphs have been renamed.
void OT_LSS_SINGLE::RefreshGlyphNames(FONT* font, const OT_DATA& data)
{
    input.RefreshNames(font, &data);
    output.RefreshNames(font, &data);
}

void OT_LSS_MULTIPLE::RefreshGlyphNames(FONT* font, const OT_DATA& data)
{
    input.RefreshNames(font, &data);
    for (const auto& s : sequences)
        s->RefreshNames(font, &data);
}

void OT_LSS_LIGATURE::RefreshGlyphNames(FONT* font, const OT_DATA& data)
{
    ligatures.RefreshNames(font, &data);
    for (const auto& c : components)
        c->RefreshNames(font, &data);
}

void OT_LSS_CHAINED_CONTEXT::RefreshGlyphNames(FONT* font, const OT_DATA& data)
{
    for (const auto& rule : rules)
        for (const OT_LISTS* lists : {&rule->backtrack, &rule->input, &rule->lookahead})
            for (const auto& l : *lists)
                l->RefreshNames(font, &data);
}

void OT_LSP_SINGLE::RefreshGlyphNames(FONT* font, const OT_DATA& data) { glyphs.RefreshNames(font, &data); }

void OT_LSP_CURSIVE::RefreshGlyphNames(FONT* font, const OT_DATA& data) { glyphs.RefreshNames(font, &data); }

void OT_LSP_PAIR::RefreshGlyphNames(FONT* font, const OT_DATA& data)
{
    // The covered glyphs without a pair are written too.
    coverage.RefreshNames(font, &data);
    for (const auto& pair : pairs) {
        pair->first.RefreshNames(font, &data);
        pair->second.RefreshNames(font, &data);
    }
}

void OT_LSP_MARKTOBASE::RefreshGlyphNames(FONT* font, const OT_DATA& data)
{
    marks.RefreshNames(font, &data);
    bases.RefreshNames(font, &data);
}

void OT_LSP_MARKTOLIGATURE::RefreshGlyphNames(FONT* font, const OT_DATA& data)
{
    marks.RefreshNames(font, &data);
    ligatures.RefreshNames(font, &data);
}

// All naming comes before the refresh, because a later feature may rename a glyph that an earlier
// lookup refers to.
void OT_DATA::NameSubstituteGlyphs(FONT* font)
{
    for (const auto& feature : features) {
        // aalt gathers the alternates of other features, so its tag would say little about a glyph
        // and could take the place of a better one.
        if (!feature || TagEquals(feature->tag, "aalt") || feature->languages.empty() ||
            feature->lookupIndexes.empty())
            continue;
        for (int32_t l : feature->lookupIndexes) {
            if (l < 0 || size_t(l) >= lookups.size() || !lookups[size_t(l)] ||
                lookups[size_t(l)]->kind != OT_LOOKUP::kGSUB)
                continue;
            for (const auto& sub : lookups[size_t(l)]->subtables)
                sub->NameSubstituteGlyphs(*this, feature->tag, font);
        }
    }
    // Covers the lookups the naming skipped too, positioning ones included, since they may refer
    // to a renamed glyph.
    for (const auto& lookup : lookups)
        if (lookup)
            for (const auto& sub : lookup->subtables)
                sub->RefreshGlyphNames(font, *this);
    // The lookup flags name the glyphs of GDEF's mark classes and sets.
    for (OT_CLASSDEFINITION* def : {&glyphClassDef, &markAttachClassDef})
        for (OT_GLYPHREF& r : def->glyphs)
            r.Set(font, r.glyphIndex, this);
    for (OT_COVERAGE& set : markGlyphSets)
        set.RefreshNames(font, this);
}
