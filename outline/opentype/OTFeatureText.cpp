// The feature-file lines of each lookup subtable. Rules the syntax written
// here cannot carry are written as comment lines.
#include <ostream>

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

void WriteAnchorText(std::ostream& out, const OT_ANCHOR& a)
{
    if (a.format == 0) {
        out << '0';
        return;
    }
    out << a.x << ' ' << a.y;
    if (a.point >= 0)
        out << ' ' << a.point;
}

// Sequence form: the class name, or the names without brackets.
void WriteSequence(std::ostream& out, const OT_COVERAGE& list, const OT_DATA& data)
{
    list.WriteGlyphs(out, data, 0, -1, 0);
}

} // namespace

void OT_LSS_SINGLE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    if (input.classIndex < 0 && output.classIndex < 0) {
        for (int32_t i = 0; i < input.Count(); i += 4) {
            out << "    sub ";
            input.WriteGlyphs(out, data, i, 4, 1);
            out << " by ";
            output.WriteGlyphs(out, data, i, 4, 1);
            out << ";\n";
        }
        return;
    }
    out << "    sub ";
    input.WriteGlyphs(out, data, 0, -1, 1);
    out << " by ";
    output.WriteGlyphs(out, data, 0, -1, 1);
    out << ";\n";
}

void OT_LSS_MULTIPLE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    for (size_t i = 0; i < sequences.size() && i < input.glyphs.size(); ++i) {
        out << "#    sub " << input.glyphs[i].name << " by ";
        WriteSequence(out, *sequences[i], data);
        out << ";\n";
    }
}

void OT_LSS_ALTERNATE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    for (size_t i = 0; i < sequences.size() && i < input.glyphs.size(); ++i) {
        out << "    sub " << input.glyphs[i].name << (sequences[i]->Count() == 1 ? " by " : " from ");
        sequences[i]->WriteGlyphs(out, data, 0, -1, 1);
        out << ";\n";
    }
}

void OT_LSS_LIGATURE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    for (size_t i = 0; i < components.size() && i < ligatures.glyphs.size(); ++i) {
        out << "    sub ";
        WriteSequence(out, *components[i], data);
        out << " by " << ligatures.glyphs[i].name << ";\n";
    }
}

void OT_LSS_CHAINED_CONTEXT::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    for (const auto& rule : rules) {
        const int32_t n = static_cast<int32_t>(rule->input.size());
        std::vector<int32_t> at(size_t(n), -1);
        int32_t applied = 0;
        bool lastIsLigature = false;
        for (int32_t i = 0; i < n; ++i) {
            at[size_t(i)] = rule->LookupAt(i, data);
            if (at[size_t(i)] < 0)
                continue;
            const OT_LOOKUP& lookup = *data.lookups[size_t(at[size_t(i)])];
            ++applied;
            lastIsLigature = lookup.type == 4;
            OT_COVERAGE& list = *rule->input[size_t(i)];
            if (list.glyphs.empty())
                for (const auto& s : lookup.subtables)
                    s->CollectInputGlyphs(list);
        }
        const bool several = applied > 1;
        if (several && !lastIsLigature)
            out << '#';
        const bool substitutes = !rule->records.empty();
        out << (substitutes ? "    sub" : "    ignore sub");
        for (size_t k = rule->backtrack.size(); k-- > 0;) {
            out << ' ';
            rule->backtrack[k]->WriteGlyphs(out, data, 0, -1, 1);
        }
        for (int32_t i = 0; i < n; ++i) {
            out << ' ';
            rule->input[size_t(i)]->WriteGlyphs(out, data, 0, -1, 1);
            if (substitutes ? at[size_t(i)] >= 0 : i == 0)
                out << '\'';
        }
        for (const auto& l : rule->lookahead) {
            out << ' ';
            l->WriteGlyphs(out, data, 0, -1, 1);
        }
        if (substitutes) {
            out << " by";
            for (int32_t p = 0; p < n;) {
                const int32_t l = at[size_t(p)];
                if (l < 0) {
                    ++p;
                    continue;
                }
                int32_t m = 0;
                for (int32_t q = p; q < n; ++q)
                    m += at[size_t(q)] == l;
                OT_COVERAGE result;
                const OT_COVERAGE& first = *rule->input[size_t(p)];
                for (int32_t k = 0; k < first.Count(); ++k) {
                    OT_COVERAGE sequence, produced;
                    for (int32_t q = p; q < p + m && q < n; ++q) {
                        const OT_COVERAGE& list = *rule->input[size_t(q)];
                        if (list.Count())
                            sequence.glyphs.push_back(list.glyphs[size_t(std::min(k, list.Count() - 1))]);
                    }
                    data.lookups[size_t(l)]->ApplySubstitution(sequence, produced, data, 0);
                    result.glyphs.insert(result.glyphs.end(), produced.glyphs.begin(), produced.glyphs.end());
                }
                out << ' ';
                if (several && lastIsLigature) {
                    if (!result.glyphs.empty())
                        out << result.glyphs.front().name;
                    break;
                }
                result.WriteGlyphs(out, data, 0, -1, 1);
                p += std::max(m, 1);
            }
        }
        out << ";\n";
    }
}

void OT_LSP_SINGLE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    if (values.size() == 1) {
        if (glyphs.classIndex >= 0) {
            out << "    pos ";
            glyphs.WriteGlyphs(out, data, 0, -1, 1);
            out << ' ';
            values[0].WriteText(out);
            out << ";\n";
            return;
        }
        for (int32_t i = 0; i < glyphs.Count(); i += 4) {
            out << "    pos ";
            glyphs.WriteGlyphs(out, data, i, 4, 1);
            out << ' ';
            values[0].WriteText(out);
            out << ";\n";
        }
        return;
    }
    for (size_t i = 0; i < values.size() && i < glyphs.glyphs.size(); ++i) {
        out << "    pos " << glyphs.glyphs[i].name << ' ';
        values[i].WriteText(out);
        out << ";\n";
    }
}

void OT_LSP_PAIR::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    const int32_t space = data.FindClass("_space");
    for (const auto& p : pairs) {
        if (p->first.Count() > 100 && space >= 0 && p->first.classIndex == space && p->second.Count() < 4)
            continue;
        const int32_t mode = format == 2 || p->first.Count() > 1 || p->second.Count() > 1 ? 2 : 0;
        out << "    pos ";
        p->first.WriteGlyphs(out, data, 0, -1, mode);
        out << ' ';
        p->second.WriteGlyphs(out, data, 0, -1, mode);
        if (firstFormat) {
            out << ' ';
            p->firstValue.WriteShortText(out);
        }
        if (secondFormat) {
            out << ' ';
            if (firstFormat)
                p->secondValue.WriteShortText(out);
            else
                out << p->secondValue.v[OT_VALUE::XAdvance];
        }
        out << ";\n";
    }
}

void OT_LSP_CURSIVE::WriteFeatureText(std::ostream& out, OT_DATA&)
{
    for (size_t i = 0; i < anchors.size() && i < glyphs.glyphs.size(); ++i) {
        out << "#    pos cursive " << glyphs.glyphs[i].name << ' ';
        WriteAnchorText(out, anchors[i].entry);
        out << ", ";
        WriteAnchorText(out, anchors[i].exit);
        out << ";\n";
    }
}

void OT_LSP_MARKTOBASE::WriteFeatureText(std::ostream& out, OT_DATA& data)
{
    for (uint16_t c = 0; c < classCount; ++c) {
        OT_COVERAGE ofClass;
        for (size_t i = 0; i < markRecords.size() && i < marks.glyphs.size(); ++i)
            if (markRecords[i].markClass == c) {
                out << "#    mark " << marks.glyphs[i].name << ' ';
                WriteAnchorText(out, markRecords[i].anchor);
                out << ";\n";
                ofClass.glyphs.push_back(marks.glyphs[i]);
            }
        for (size_t b = 0; b < bases.glyphs.size() && size_t(b) * classCount + c < baseAnchors.size(); ++b) {
            out << "#    pos " << bases.glyphs[b].name << " mark ";
            ofClass.WriteGlyphs(out, data, 0, -1, 1);
            out << ' ';
            WriteAnchorText(out, baseAnchors[b * classCount + c]);
            out << ";\n";
        }
    }
}
