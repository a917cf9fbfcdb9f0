// The feature-file lines of each lookup subtable. Rules the syntax written
// here cannot carry are written as comment lines.
#include <algorithm>
#include <ostream>
#include <sstream>

#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"
#include "outline/opentype/OTSubstSubtables.h"

void OT_LOOKUP_SUBTABLE::MarkAll(OT_DATA& data, int32_t feature) const
{
    ForEachList([&](const OT_COVERAGE& list) {
        if (list.classIndex >= 0 && size_t(list.classIndex) < data.classRecords.size() &&
            data.classRecords[size_t(list.classIndex)].featureIndex < 0)
            data.classRecords[size_t(list.classIndex)].featureIndex = feature;
    });
}

void OT_COVERAGE::WriteGlyphs(std::ostream& out, const OT_DATA& data, int32_t start, int32_t count,
                              int32_t bracketMode) const
{
    if (classIndex >= 0 && size_t(classIndex) < data.classRecords.size()) {
        if (start == 0)
            out << '@' << data.classRecords[size_t(classIndex)].name;
        return;
    }
    const int64_t end = count < 0 ? Count() : std::min<int64_t>(int64_t{start} + count, Count());
    if (start < 0 || start >= end)
        return;
    if (end - start == 1 && bracketMode != 2) {
        out << glyphs[size_t(start)].name;
        return;
    }
    if (bracketMode)
        out << '[';
    for (int64_t i = start; i < end; ++i)
        out << (i > start ? " " : "") << glyphs[size_t(i)].name;
    if (bracketMode)
        out << ']';
}

void OT_VALUE::WriteText(std::ostream& out) const
{
    out << '<' << v[XPlacement] << ' ' << v[YPlacement] << ' ' << v[XAdvance] << ' ' << v[YAdvance] << '>';
}

void OT_VALUE::WriteShortText(std::ostream& out) const
{
    if (!v[XPlacement] && !v[YPlacement] && !v[YAdvance])
        out << v[XAdvance];
    else
        WriteText(out);
}

namespace {

// Sequence form: the class name, or the names without brackets.
void WriteSequence(std::ostream& out, const OT_COVERAGE& list, const OT_DATA& data)
{
    list.WriteGlyphs(out, data, 0, -1, 0);
}

} // namespace

namespace {

// The glyphs of the list (with the parallel ones of a second list) that no
// earlier rule of the lookup shadows; false when none is shadowed.
bool UnshadowedGlyphs(const OT_DATA& data, const OT_COVERAGE& list, OT_COVERAGE& kept,
                      const OT_COVERAGE* parallel = nullptr, OT_COVERAGE* keptParallel = nullptr)
{
    bool any = false;
    for (int32_t i = 0; i < list.Count() && !any; ++i)
        any = data.IsShadowed(i);
    if (!any)
        return false;
    for (int32_t i = 0; i < list.Count(); ++i)
        if (!data.IsShadowed(i)) {
            kept.glyphs.push_back(list.glyphs[size_t(i)]);
            if (parallel && keptParallel && i < parallel->Count())
                keptParallel->glyphs.push_back(parallel->glyphs[size_t(i)]);
        }
    return true;
}

} // namespace

void OT_LSS_SINGLE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    OT_COVERAGE keptInput, keptOutput;
    const bool shadowed = UnshadowedGlyphs(data, input, keptInput, &output, &keptOutput);
    const OT_COVERAGE& from = shadowed ? keptInput : input;
    const OT_COVERAGE& to = shadowed ? keptOutput : output;
    if (from.classIndex < 0 && to.classIndex < 0) {
        for (int32_t i = 0; i < from.Count(); i += 4) {
            out << "    sub ";
            from.WriteGlyphs(out, data, i, 4, 1);
            out << " by ";
            to.WriteGlyphs(out, data, i, 4, 1);
            out << ";\n";
        }
        return;
    }
    out << "    sub ";
    from.WriteGlyphs(out, data, 0, -1, 1);
    out << " by ";
    to.WriteGlyphs(out, data, 0, -1, 1);
    out << ";\n";
}

namespace {

// Whether a rule that the syntax reads as a single substitution (one, or
// not) is written in the part of the lookup being written.
bool InPart(const OT_DATA& data, bool single)
{
    const int32_t part = data.writer.singleRules;
    return !((part == 1 && single) || (part == 2 && !single));
}

} // namespace

void OT_LSS_MULTIPLE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    // The glyphs one by one: a class name cannot stand for a sequence.
    for (size_t i = 0; i < sequences.size() && i < input.glyphs.size(); ++i) {
        if (data.IsShadowed(static_cast<int32_t>(i)) || !InPart(data, sequences[i]->glyphs.size() == 1))
            continue;
        out << "    sub " << input.glyphs[i].name << " by";
        for (const OT_GLYPHREF& g : sequences[i]->glyphs)
            out << ' ' << g.name;
        out << (sequences[i]->glyphs.empty() ? " NULL;\n" : ";\n");
    }
}

void OT_LSS_ALTERNATE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    // Always "from" with brackets: a rule of one alternate written with
    // "by" would be a single substitution, which an alternate lookup
    // cannot hold beside the others. A set of no alternate says nothing.
    for (size_t i = 0; i < sequences.size() && i < input.glyphs.size(); ++i) {
        if (!sequences[i]->Count() || data.IsShadowed(static_cast<int32_t>(i)))
            continue;
        out << "    sub " << input.glyphs[i].name << " from ";
        sequences[i]->WriteGlyphs(out, data, 0, -1, 2);
        out << ";\n";
    }
}

void OT_LSS_LIGATURE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    for (size_t i = 0; i < components.size() && i < ligatures.glyphs.size(); ++i) {
        if (data.IsShadowed(static_cast<int32_t>(i)) || !InPart(data, components[i]->Count() == 1))
            continue;
        out << "    sub ";
        WriteSequence(out, *components[i], data);
        out << " by " << ligatures.glyphs[i].name << ";\n";
    }
}

namespace {

// Whether a lookup that a rule calls acts on the glyph at its position
// alone, keeping the glyph count: such calls at different positions give
// the same result in any order.
bool ActsInPlace(const OT_LOOKUP& lookup)
{
    if (lookup.kind == OT_LOOKUP::kGSUB)
        return lookup.type == 1 || lookup.type == 3;
    return lookup.type == 1 || lookup.type == 2;
}

// Whether the rule's lookups, in record order, go back to an earlier
// position where the order can change the result: the file lists the
// lookups by position and a compiler applies them so.
bool AppliesOutOfOrder(const OT_CONTEXT& rule, const OT_DATA& data, int32_t n)
{
    int32_t last = -1;
    bool back = false, inPlace = true;
    for (const OT_LOOKUPRECORD& r : rule.records) {
        const int64_t callee = rule.Callee(r, data);
        if (r.sequenceIndex >= n || callee < 0 || callee >= int64_t(data.lookups.size()))
            continue;
        back = back || r.sequenceIndex < last;
        last = std::max<int32_t>(last, r.sequenceIndex);
        inPlace = inPlace && ActsInPlace(*data.lookups[size_t(callee)]);
    }
    return back && !inPlace;
}

} // namespace

void OT_LSS_CHAINED_CONTEXT::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    const char* keyword = positioning ? "pos" : "sub";
    for (size_t ruleIndex = 0; ruleIndex < rules.size(); ++ruleIndex) {
        OT_CONTEXT* rule = rules[ruleIndex].get();
        const int32_t n = static_cast<int32_t>(rule->input.size());
        if (n == 0)
            continue;
        // An input position that a lookup acts on and that lists no glyph
        // takes the lookup's input glyphs.
        for (int32_t i = 0; i < n; ++i) {
            const int32_t l = rule->LookupAt(i, data);
            OT_COVERAGE& list = *rule->input[size_t(i)];
            if (l >= 0 && list.glyphs.empty() && list.classIndex < 0)
                for (const auto& s : data.lookups[size_t(l)]->subtables)
                    s->CollectInputGlyphs(list);
        }
        // A position that can hold no glyph never matches: the rule is left out.
        bool empty = false;
        for (const OT_LISTS* lists : {&rule->backtrack, &rule->input, &rule->lookahead})
            for (const auto& list : *lists)
                empty = empty || (list->glyphs.empty() && list->classIndex < 0);
        if (empty)
            continue;
        // The lookups each input position calls, by name, in record order,
        // and by index for the message. Records past the input or of no
        // lookup do nothing in the font.
        std::vector<std::vector<std::string>> calls(static_cast<size_t>(n));
        std::vector<std::string> called(static_cast<size_t>(n));
        bool calling = false;
        for (const OT_LOOKUPRECORD& r : rule->records) {
            const int64_t callee = rule->Callee(r, data);
            if (r.sequenceIndex >= n || callee < 0 || callee >= int64_t(data.lookups.size()))
                continue;
            called[r.sequenceIndex] += " (" + data.LookupInWords(static_cast<int32_t>(callee)) + ")";
            for (std::string& name : data.CalledLookupNames(callee)) {
                calls[r.sequenceIndex].push_back(std::move(name));
                calling = true;
            }
        }
        // A rule that calls nothing (or only lookups without rules) still
        // ends the search of the lookup where it matches.
        std::ostringstream line, context;
        line << (calling ? "    " : "    ignore ") << keyword;
        for (size_t k = rule->backtrack.size(); k-- > 0;) {
            context << ' ';
            rule->backtrack[k]->WriteGlyphs(context, data, 0, -1, 1);
        }
        line << context.str();
        std::string said = keyword + context.str();
        for (int32_t i = 0; i < n; ++i) {
            std::ostringstream glyphs;
            glyphs << ' ';
            rule->input[size_t(i)]->WriteGlyphs(glyphs, data, 0, -1, 1);
            glyphs << '\'';
            line << glyphs.str();
            said += glyphs.str() + called[size_t(i)];
            for (const std::string& name : calls[size_t(i)])
                line << " lookup " << name;
        }
        std::ostringstream ahead;
        for (const auto& l : rule->lookahead) {
            ahead << ' ';
            l->WriteGlyphs(ahead, data, 0, -1, 1);
        }
        line << ahead.str() << ";\n";
        if (calling && AppliesOutOfOrder(*rule, data, n)) {
            data.NoteUnwrittenRule(static_cast<int32_t>(ruleIndex), said + ahead.str(),
                                   "it applies its lookups out of position order");
            out << '#';
        }
        out << line.str();
    }
}

void OT_LSP_SINGLE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    if (values.size() == 1) {
        OT_COVERAGE kept;
        const OT_COVERAGE& list = UnshadowedGlyphs(data, glyphs, kept) ? kept : glyphs;
        if (list.classIndex >= 0) {
            out << "    pos ";
            list.WriteGlyphs(out, data, 0, -1, 1);
            out << ' ';
            values[0].WriteText(out);
            out << ";\n";
            return;
        }
        for (int32_t i = 0; i < list.Count(); i += 4) {
            out << "    pos ";
            list.WriteGlyphs(out, data, i, 4, 1);
            out << ' ';
            values[0].WriteText(out);
            out << ";\n";
        }
        return;
    }
    for (size_t i = 0; i < values.size() && i < glyphs.glyphs.size(); ++i) {
        if (data.IsShadowed(static_cast<int32_t>(i)))
            continue;
        out << "    pos " << glyphs.glyphs[i].name << ' ';
        values[i].WriteText(out);
        out << ";\n";
    }
}

namespace {

// One pair rule: a value for the second glyph follows it and the first
// glyph's value (or none) follows the first ("pos A B <v>" would give the
// value to the first glyph).
void WritePair(std::ostream& out, const OT_DATA& data, const OT_PAIR& p, int32_t mode, uint16_t firstFormat,
               uint16_t secondFormat)
{
    out << "    pos ";
    p.first.WriteGlyphs(out, data, 0, -1, mode);
    if (secondFormat) {
        out << ' ';
        if (firstFormat)
            p.firstValue.WriteText(out);
        else
            out << "<NULL>";
        out << ' ';
        p.second.WriteGlyphs(out, data, 0, -1, mode);
        out << ' ';
        p.secondValue.WriteText(out);
        out << ";\n";
        return;
    }
    out << ' ';
    p.second.WriteGlyphs(out, data, 0, -1, mode);
    if (firstFormat) {
        out << ' ';
        p.firstValue.WriteShortText(out);
    }
    out << ";\n";
}

} // namespace

void OT_LSP_PAIR::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    // A class pair subtable takes every first glyph of its coverage, with
    // zero values where it lists no pair, and the subtables after it in
    // the lookup never see that glyph. feaLib writes the glyph pairs of a
    // lookup before its class pairs: glyph pairs that an earlier class
    // pair subtable hides are left out.
    std::vector<bool> hidden;
    if (format == 1 && data.writer.lookup)
        for (int32_t k = 0; k < data.writer.subtable && size_t(k) < data.writer.lookup->subtables.size(); ++k) {
            const auto* earlier = dynamic_cast<const OT_LSP_PAIR*>(data.writer.lookup->subtables[size_t(k)].get());
            if (!earlier || earlier->format != 2)
                continue;
            for (const OT_GLYPHREF& g : earlier->coverage.glyphs)
                if (g.glyphIndex >= 0) {
                    if (hidden.size() <= size_t(g.glyphIndex))
                        hidden.resize(size_t(g.glyphIndex) + 1, false);
                    hidden[size_t(g.glyphIndex)] = true;
                }
        }
    const int32_t space = data.FindClass("_space");
    std::vector<bool> written;
    const OT_PAIR* sample = nullptr;
    for (const auto& p : pairs) {
        if (p->first.Count() > 100 && space >= 0 && p->first.classIndex == space && p->second.Count() < 4)
            continue;
        if (format == 1 && p->first.Count() == 1) {
            const int32_t g = p->first.glyphs[0].glyphIndex;
            if (g >= 0 && size_t(g) < hidden.size() && hidden[size_t(g)])
                continue;
        }
        const int32_t mode = format == 2 || p->first.Count() > 1 || p->second.Count() > 1 ? 2 : 0;
        WritePair(out, data, *p, mode, firstFormat, secondFormat);
        if (format != 2)
            continue;
        sample = sample ? sample : p.get();
        for (const OT_GLYPHREF& g : p->first.glyphs)
            if (g.glyphIndex >= 0) {
                if (written.size() <= size_t(g.glyphIndex))
                    written.resize(size_t(g.glyphIndex) + 1, false);
                written[size_t(g.glyphIndex)] = true;
            }
    }
    if (format != 2)
        return;
    // The covered glyphs without a pair, with zero values against a second
    // class the subtable already has (or a glyph of its own), so that they
    // stay in its coverage.
    OT_PAIR rest;
    for (const OT_GLYPHREF& g : coverage.glyphs)
        if (g.glyphIndex >= 0 && (size_t(g.glyphIndex) >= written.size() || !written[size_t(g.glyphIndex)])) {
            if (written.size() <= size_t(g.glyphIndex))
                written.resize(size_t(g.glyphIndex) + 1, false);
            written[size_t(g.glyphIndex)] = true;
            rest.first.glyphs.push_back(g);
        }
    if (rest.first.glyphs.empty())
        return;
    if (sample) {
        rest.second.glyphs = sample->second.glyphs;
        rest.second.classIndex = sample->second.classIndex;
    } else {
        rest.second.glyphs.push_back(coverage.glyphs[0]);
    }
    WritePair(out, data, rest, 2, firstFormat ? firstFormat : uint16_t(secondFormat ? 0 : 4), secondFormat);
}

namespace {

// An anchor in feature-file form.
void WriteAnchor(std::ostream& out, const OT_ANCHOR& a)
{
    if (a.format == 0) {
        out << "<anchor NULL>";
        return;
    }
    out << "<anchor " << a.x << ' ' << a.y;
    if (a.point >= 0)
        out << " contourpoint " << a.point;
    out << '>';
}

bool SameAnchor(const OT_ANCHOR& a, const OT_ANCHOR& b)
{
    return a.format == b.format && a.x == b.x && a.y == b.y && a.point == b.point;
}

// The mark classes of an attachment subtable, each mark with its anchor;
// answers the class names, empty for a class without marks. A mark that an
// earlier subtable of the lookup gave a class keeps that one.
std::vector<std::string> WriteMarkClasses(std::ostream& out, OT_DATA& data, const OT_COVERAGE& marks,
                                          const std::vector<OT_MARKRECORD>& records, uint16_t classCount)
{
    std::vector<std::string> names(classCount);
    std::vector<char> done(records.size(), 0);
    auto& taken = data.writer.markGlyphs;
    for (size_t i = 0; i < records.size() && i < marks.glyphs.size(); ++i) {
        const uint16_t c = records[i].markClass;
        if (done[i] || c >= classCount)
            continue;
        // The marks of the class with the same anchor, in one statement.
        OT_COVERAGE group;
        for (size_t j = i; j < records.size() && j < marks.glyphs.size(); ++j)
            if (!done[j] && records[j].markClass == c && SameAnchor(records[j].anchor, records[i].anchor)) {
                done[j] = 1;
                const int32_t g = marks.glyphs[j].glyphIndex;
                if (std::find(taken.begin(), taken.end(), g) != taken.end())
                    continue;
                taken.push_back(g);
                group.glyphs.push_back(marks.glyphs[j]);
            }
        if (group.glyphs.empty())
            continue;
        if (names[c].empty())
            names[c] = "@MC_" + data.writer.lookupName + "_" + std::to_string(data.writer.subtable) + "_" +
                       std::to_string(c);
        out << "    markClass ";
        group.WriteGlyphs(out, data, 0, -1, 2);
        out << ' ';
        WriteAnchor(out, records[i].anchor);
        out << ' ' << names[c] << ";\n";
    }
    return names;
}

// " <anchor> mark @class" for each class of the row that has marks and an anchor.
bool WriteMarkAnchors(std::ostream& out, const std::vector<std::string>& names, const OT_ANCHOR* row)
{
    bool any = false;
    for (size_t c = 0; c < names.size(); ++c)
        if (!names[c].empty() && row[c].format != 0) {
            out << ' ';
            WriteAnchor(out, row[c]);
            out << " mark " << names[c];
            any = true;
        }
    return any;
}

} // namespace

void OT_LSP_CURSIVE::WriteFeatureText(std::ostream& out, OT_DATA&)
{
    for (size_t i = 0; i < anchors.size() && i < glyphs.glyphs.size(); ++i) {
        if (anchors[i].entry.format == 0 && anchors[i].exit.format == 0)
            continue;
        out << "    pos cursive " << glyphs.glyphs[i].name << ' ';
        WriteAnchor(out, anchors[i].entry);
        out << ' ';
        WriteAnchor(out, anchors[i].exit);
        out << ";\n";
    }
}

void OT_LSP_MARKTOBASE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    const std::vector<std::string> names = WriteMarkClasses(out, data, marks, markRecords, classCount);
    if (!classCount)
        return;
    for (size_t b = 0; b < bases.glyphs.size() && (b + 1) * classCount <= baseAnchors.size(); ++b) {
        std::ostringstream rule;
        if (WriteMarkAnchors(rule, names, &baseAnchors[b * classCount]))
            out << (toMark ? "    pos mark " : "    pos base ") << bases.glyphs[b].name << rule.str() << ";\n";
    }
}

void OT_LSP_MARKTOLIGATURE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    const std::vector<std::string> names = WriteMarkClasses(out, data, marks, markRecords, classCount);
    if (!classCount)
        return;
    for (size_t l = 0; l < ligatures.glyphs.size() && l < componentAnchors.size(); ++l) {
        const std::vector<OT_ANCHOR>& anchors = componentAnchors[l];
        std::ostringstream rule;
        bool any = false;
        for (size_t k = 0; k * classCount < anchors.size(); ++k) {
            if (k)
                rule << " ligComponent";
            std::ostringstream component;
            if (WriteMarkAnchors(component, names, &anchors[k * classCount])) {
                rule << component.str();
                any = true;
            } else {
                rule << " <anchor NULL>";
            }
        }
        if (any)
            out << "    pos ligature " << ligatures.glyphs[l].name << rule.str() << ";\n";
    }
}
