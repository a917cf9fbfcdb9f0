/*
 * Renders an imported OT_DATA as lines of text, so that a test can compare it line by line with a
 * reference dump. DumpLayout walks the container in a fixed order (class definitions, lookups,
 * features, scripts) and passes each subtable to DumpSubtable, which picks the line format by the
 * subtable's dynamic type. Glyph names go through NameOf, which reads the list behind
 * DumpGlyphNames. That list is shared state: a caller fills it before dumping and clears it
 * afterwards.
 */
#pragma once
// The layout model as text, in the form tools/outline_layout_dump.py gives
// for a ttx dump: glyph lists that stand for sets sorted by glyph id,
// mappings by their input glyph.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

namespace ottest {

// Names by glyph index that the dump prints in place of the model's (the
// engine import may name glyphs differently from the font's post table).
inline std::vector<std::string>& DumpGlyphNames()
{
    // One list for the whole program, which lives on between tests. Names left in it would show up
    // in the dump of the next font.
    static std::vector<std::string> names;
    return names;
}

// An index that is negative or beyond the list falls back to the model's own name, so with an
// empty list the model's names are printed throughout.
inline std::string NameOf(const OT_GLYPHREF& g)
{
    const auto& names = DumpGlyphNames();
    return g.glyphIndex >= 0 && size_t(g.glyphIndex) < names.size() ? names[size_t(g.glyphIndex)] : g.name;
}

// Sorts a copy, so the model keeps its order: indexes 7, 3, 5 print as 3, 5, 7. Pass keepOrder
// where the list is a sequence rather than a set.
inline std::string Names(const OT_COVERAGE& list, bool keepOrder = false)
{
    std::vector<OT_GLYPHREF> g = list.glyphs;
    if (!keepOrder)
        std::stable_sort(g.begin(), g.end(),
                         [](const OT_GLYPHREF& a, const OT_GLYPHREF& b) { return a.glyphIndex < b.glyphIndex; });
    std::string s = "[";
    for (size_t i = 0; i < g.size(); ++i)
        s += (i ? " " : "") + NameOf(g[i]);
    return s + "]";
}

// Format 0 prints a lone dash, which keeps it apart from an anchor at the origin without a contour
// point, printed as "0,0,-".
inline std::string AnchorText(const OT_ANCHOR& a)
{
    if (a.format == 0)
        return "-";
    return std::to_string(a.x) + "," + std::to_string(a.y) + "," +
           (a.point == OT_ANCHOR::kNoPoint ? std::string("-") : std::to_string(a.point));
}

inline std::string ValueText(const OT_VALUE& v)
{
    return std::to_string(v.v[OT_VALUE::XPlacement]) + "," + std::to_string(v.v[OT_VALUE::YPlacement]) + "," +
           std::to_string(v.v[OT_VALUE::XAdvance]) + "," + std::to_string(v.v[OT_VALUE::YAdvance]);
}

// Positions of a rule keep their order, while the glyphs within one position are a set and get
// sorted. An empty part prints nothing between its blanks, so a rule without lookahead reads "la
// rec" with two blanks.
inline void DumpRules(std::vector<std::string>& out, const OT_LSS_CHAINED_CONTEXT& s)
{
    auto lists = [](const OT_LISTS& l) {
        std::string t;
        for (size_t i = 0; i < l.size(); ++i)
            t += (i ? " " : "") + Names(*l[i]);
        return t;
    };
    // Rules stay in stored order, because the first one that matches is the one applied.
    for (const auto& r : s.rules) {
        std::string rec;
        for (size_t i = 0; i < r->records.size(); ++i)
            rec += (i ? " " : "") + std::to_string(r->records[i].sequenceIndex) + ":" +
                   std::to_string(r->records[i].lookupIndex);
        out.push_back("  rule bt " + lists(r->backtrack) + " in " + lists(r->input) + " la " + lists(r->lookahead) +
                      " rec " + rec);
    }
}

inline void DumpSubtable(std::vector<std::string>& out, const OT_LOOKUP& lookup, const OT_LOOKUP_SUBTABLE& sub)
{
    using Lines = std::vector<std::pair<int32_t, std::string>>;
    // Sorts by glyph index alone, and stably: lines that share a glyph keep their stored order,
    // which for ligatures is their order of preference.
    auto byGlyph = [&](Lines lines) {
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& l : lines)
            out.push_back(l.second);
    };
    if (auto* s = dynamic_cast<const OT_LSS_SINGLE*>(&sub)) {
        Lines lines;
        // Input and output run in parallel; the loop stops at the shorter one.
        for (size_t i = 0; i < s->input.glyphs.size() && i < s->output.glyphs.size(); ++i)
            lines.push_back({s->input.glyphs[i].glyphIndex,
                             "  single " + NameOf(s->input.glyphs[i]) + " > " + NameOf(s->output.glyphs[i])});
        byGlyph(lines);
    } else if (auto* m = dynamic_cast<const OT_LSS_MULTIPLE*>(&sub)) {
        // Both lookup types arrive in the same class, so only the lookup's type tells them apart.
        const char* what = lookup.type == 2 ? "multiple" : "alternate";
        Lines lines;
        // Sequence i belongs to input glyph i. Its glyphs are printed unsorted, since the order is
        // the output order or the numbering of the alternates.
        for (size_t i = 0; i < m->sequences.size(); ++i)
            lines.push_back({m->input.glyphs[i].glyphIndex, std::string("  ") + what + " " + NameOf(m->input.glyphs[i]) +
                                                                " > " + Names(*m->sequences[i], true)});
        byGlyph(lines);
    } else if (auto* l = dynamic_cast<const OT_LSS_LIGATURE*>(&sub)) {
        Lines lines;
        // The first component is the sort key, so each component list must hold at least one
        // glyph.
        for (size_t i = 0; i < l->components.size(); ++i)
            lines.push_back({l->components[i]->glyphs[0].glyphIndex,
                             "  ligature " + Names(*l->components[i], true) + " > " + NameOf(l->ligatures.glyphs[i])});
        byGlyph(lines);
    } else if (auto* c = dynamic_cast<const OT_LSS_CHAINED_CONTEXT*>(&sub)) {
        DumpRules(out, *c);
    } else if (auto* ps = dynamic_cast<const OT_LSP_SINGLE*>(&sub)) {
        // A single value serves every covered glyph; otherwise value i belongs to glyph i, and
        // glyphs beyond the last value print no line.
        for (size_t i = 0; i < ps->glyphs.glyphs.size(); ++i)
            if (ps->values.size() == 1 || i < ps->values.size())
                out.push_back("  possingle " + NameOf(ps->glyphs.glyphs[i]) + " " +
                              ValueText(ps->values[ps->values.size() == 1 ? 0 : i]));
    } else if (auto* p = dynamic_cast<const OT_LSP_PAIR*>(&sub)) {
        // Either side of a pair may be a whole set of glyphs, so there is no single glyph to sort
        // by; the finished lines are sorted as text.
        std::vector<std::string> lines;
        for (const auto& r : p->pairs)
            lines.push_back("  pair " + Names(r->first) + " " + Names(r->second) + " " + ValueText(r->firstValue) + " " +
                            ValueText(r->secondValue));
        std::sort(lines.begin(), lines.end());
        out.insert(out.end(), lines.begin(), lines.end());
    } else if (auto* cu = dynamic_cast<const OT_LSP_CURSIVE*>(&sub)) {
        for (size_t i = 0; i < cu->anchors.size(); ++i)
            out.push_back("  cursive " + NameOf(cu->glyphs.glyphs[i]) + " " + AnchorText(cu->anchors[i].entry) + " " +
                          AnchorText(cu->anchors[i].exit));
    } else if (auto* mb = dynamic_cast<const OT_LSP_MARKTOBASE*>(&sub)) {
        for (size_t i = 0; i < mb->markRecords.size() && i < mb->marks.glyphs.size(); ++i)
            out.push_back("  mark " + NameOf(mb->marks.glyphs[i]) + " " + std::to_string(mb->markRecords[i].markClass) + " " +
                          AnchorText(mb->markRecords[i].anchor));
        // The anchors are one flat array with classCount entries per base: with 3 classes, index 7
        // is base 2, class 1.
        for (size_t i = 0; i < mb->baseAnchors.size(); ++i)
            out.push_back("  base " + NameOf(mb->bases.glyphs[i / mb->classCount]) + " " +
                          std::to_string(i % mb->classCount) + " " + AnchorText(mb->baseAnchors[i]));
    } else if (auto* ml = dynamic_cast<const OT_LSP_MARKTOLIGATURE*>(&sub)) {
        for (size_t i = 0; i < ml->markRecords.size() && i < ml->marks.glyphs.size(); ++i)
            out.push_back("  mark " + NameOf(ml->marks.glyphs[i]) + " " + std::to_string(ml->markRecords[i].markClass) + " " +
                          AnchorText(ml->markRecords[i].anchor));
        // Each ligature has its own flat array, classCount entries per component: with 2 classes,
        // index 5 is component 2, class 1, both counted from 0.
        for (size_t l = 0; l < ml->componentAnchors.size(); ++l)
            for (size_t i = 0; i < ml->componentAnchors[l].size(); ++i)
                out.push_back("  ligature " + NameOf(ml->ligatures.glyphs[l]) + " " + std::to_string(i / ml->classCount) +
                              " " + std::to_string(i % ml->classCount) + " " + AnchorText(ml->componentAnchors[l][i]));
    }
}

inline std::string DumpLayout(const OT_DATA& data)
{
    std::vector<std::string> out;
    // Class 0 is skipped because it is also the class of glyphs a definition doesn't list, so
    // naming them would add a difference without meaning.
    auto classDef = [&](const char* label, const OT_CLASSDEFINITION& cd) {
        std::vector<std::pair<int32_t, std::string>> lines;
        for (size_t i = 0; i < cd.glyphs.size(); ++i)
            if (cd.classes[i])
                lines.push_back({cd.glyphs[i].glyphIndex,
                                 std::string(label) + " " + NameOf(cd.glyphs[i]) + " " + std::to_string(cd.classes[i])});
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& l : lines)
            out.push_back(l.second);
    };
    classDef("gdef", data.glyphClassDef);
    classDef("markattach", data.markAttachClassDef);
    // Lookups are not sorted: features and rule records refer to them by index.
    for (const auto& l : data.lookups) {
        // With a four-character tag the fixed text takes 40 characters and four ints at most 44,
        // which fits.
        char head[96];
        std::snprintf(head, sizeof head, "lookup %s kind %d type %d flag %d subtables %d", TagToString(l->tag).c_str(),
                      l->kind, l->type, l->flag, l->storedSubtables);
        out.push_back(head);
        for (const auto& s : l->subtables)
            DumpSubtable(out, *l, *s);
    }
    // The index is printed because the language lines below refer to features by it.
    for (size_t i = 0; i < data.features.size(); ++i) {
        std::string line = "feature " + std::to_string(i) + " " + TagToString(data.features[i]->tag) + " lookups";
        for (int32_t x : data.features[i]->lookupIndexes)
            line += " " + std::to_string(x);
        // The reference dump prints "lookups " and the list joined by blanks.
        if (data.features[i]->lookupIndexes.empty())
            line += " ";
        out.push_back(line);
    }
    for (const auto& s : data.scripts) {
        // The key serves only for sorting; the line prints the language's own tag. "DFLT*" puts
        // the default language after "AZE " and before "ROM ". The pointers are borrowed from the
        // script.
        std::vector<std::pair<std::string, const OT_LANGUAGE*>> langs;
        if (s->defaultLanguage)
            langs.push_back({"DFLT*", s->defaultLanguage.get()});
        for (const auto& l : s->languages)
            langs.push_back({TagToString(l->tag), l.get()});
        std::sort(langs.begin(), langs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, l] : langs) {
            std::string line = "script " + TagToString(s->tag) + " lang " + TagToString(l->tag) + " req " +
                               std::to_string(l->requiredFeature) + " features";
            for (int32_t x : l->featureIndexes)
                line += " " + std::to_string(x);
            // An empty list leaves a trailing blank here too, as on the feature lines.
            if (l->featureIndexes.empty())
                line += " ";
            out.push_back(line);
        }
    }
    std::string text;
    for (const std::string& l : out)
        text += l + "\n";
    return text;
}

} // namespace ottest
