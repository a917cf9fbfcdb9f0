/*
 * Parses single, multiple, ligature and contextual substitution subtables from a font buffer into
 * glyph lists, then hands those lists to class registration and to visitor callbacks. A Read picks
 * its layout by the leading format word and resolves offsets from the subtable start o, or from
 * the enclosing set for nested ones. Contextual formats 1 and 2 run through RuleSetReader, so
 * rules given by glyph, by class or by coverage all end up as OT_CONTEXT records of the same
 * shape. Parsing leans on the shared buffer position: the array helpers must leave it just past
 * their array, because the next count is often read from there.
 */
#include "outline/opentype/OTSubstSubtables.h"

#include <algorithm>

#include "outline/font/FONT.h"

namespace {

void RegisterList(OT_DATA& data, OT_COVERAGE& list) { data.RegisterClass(list, false); }

// The vector is const but the lists its pointers own are not, which lets them bind to
// RegisterList's non-const reference. No entry may be null, since each is dereferenced unchecked.
void RegisterLists(OT_DATA& data, const OT_LISTS& lists)
{
    for (const auto& l : lists)
        RegisterList(data, *l);
}

void VisitLists(const OT_LISTS& lists, const std::function<void(const OT_COVERAGE&)>& f)
{
    for (const auto& l : lists)
        f(*l);
}

// A list of count glyph ids read at the buffer's position.
std::unique_ptr<OT_COVERAGE> ReadGlyphArray(OT_BUFFER& buffer, uint16_t count, FONT* font, OT_DATA& data)
{
    // The end of the whole array is computed before any element is read. The result is dropped, so
    // the call is here only for how OTOffset treats an end it cannot accept.
    OTOffset(buffer, buffer.GetPosition(), 2u * count);
    auto list = std::make_unique<OT_COVERAGE>();
    for (uint16_t i = 0; i < count; ++i)
        list->Append(font, buffer.ReadUShort(), &data);
    return list;
}

// count Coverage offsets (relative to o) at the buffer's position, read into lists.
void ReadCoverages(OT_BUFFER& buffer, uint32_t o, uint16_t count, FONT* font, OT_DATA& data, OT_LISTS& into)
{
    OTOffset(buffer, buffer.GetPosition(), 2u * count);
    for (uint16_t i = 0; i < count; ++i) {
        // Reading the coverage table moves the buffer elsewhere, so the place of the offset is
        // kept and the loop seeks to the next one. After the last pass the buffer stands just past
        // the offsets, where format 3 callers read their next count or records.
        const uint32_t at = buffer.GetPosition();
        auto list = std::make_unique<OT_COVERAGE>();
        list->Read(buffer, OTOffset(buffer, o, buffer.ReadUShort(at)), font, &data);
        into.push_back(std::move(list));
        buffer.Seek(at + 2);
    }
}

// Class 0 must not be asked for here, since it also includes glyphs the definition does not list;
// Position sends that case to ClassZero. The number returned by the definition goes to the running
// count of glyph references in data.
std::unique_ptr<OT_COVERAGE> GlyphsOfClass(const OT_CLASSDEFINITION& def, uint16_t value, OT_DATA& data)
{
    auto list = std::make_unique<OT_COVERAGE>();
    data.CountGlyphRefs(def.GlyphsOfClass(*list, value));
    return list;
}

// The reference is pushed directly instead of through Append, so it has to be counted by hand.
std::unique_ptr<OT_COVERAGE> SingleGlyph(const OT_GLYPHREF& ref, OT_DATA& data)
{
    data.CountGlyphRefs(1);
    auto list = std::make_unique<OT_COVERAGE>();
    list->glyphs.push_back(ref);
    return list;
}

} // namespace

// Single substitution.

void OT_LSS_SINGLE::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    const uint16_t fmt = buffer.ReadUShort(o);
    const uint16_t coverage = buffer.ReadUShort();
    if (fmt != 1 && fmt != 2)
        throw OT_EXCEPTION{kOTErrFormat};
    input.Read(buffer, OTOffset(buffer, o, coverage), font, &data);
    if (fmt == 1) {
        // The delta is signed and the sum wraps modulo 65536. A stored 0xFFF6 is -10, so glyph 5
        // gives -5, which the uint16_t cast turns into glyph 65531.
        const int16_t delta = static_cast<int16_t>(buffer.ReadUShort(OTOffset(buffer, o, 4)));
        for (const OT_GLYPHREF& g : input.glyphs)
            output.Append(font, int32_t(uint16_t(g.glyphIndex + delta)), &data);
    } else {
        const uint16_t count = buffer.ReadUShort(OTOffset(buffer, o, 4));
        // The shorter of the two lengths wins: 5 covered glyphs with 3 substitutes leave 3 inputs,
        // and a count above the coverage length has its surplus ignored.
        const uint16_t n = count < input.Count() ? count : static_cast<uint16_t>(input.Count());
        // Coverage glyphs without a substitute are not substituted.
        input.glyphs.resize(n);
        // The buffer still stands right after the count, at o + 6, where the substitutes begin;
        // cutting the input list does not move it.
        OTOffset(buffer, buffer.GetPosition(), 2u * n);
        for (uint16_t i = 0; i < n; ++i)
            output.Append(font, buffer.ReadUShort(), &data);
    }
}

void OT_LSS_SINGLE::RegisterClasses(OT_DATA& data)
{
    RegisterList(data, input);
    RegisterList(data, output);
}

// Appends to target without clearing it or removing duplicates, so one list can gather the inputs
// of several subtables.
void OT_LSS_SINGLE::CollectInputGlyphs(OT_COVERAGE& target) const
{
    target.glyphs.insert(target.glyphs.end(), input.glyphs.begin(), input.glyphs.end());
}

void OT_LSS_SINGLE::ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const
{
    f(input);
    f(output);
}

// Multiple and alternate substitution.

void OT_LSS_MULTIPLE::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    const uint16_t fmt = buffer.ReadUShort(o);
    const uint16_t coverage = buffer.ReadUShort();
    if (fmt != 1)
        throw OT_EXCEPTION{kOTErrFormat};
    input.Read(buffer, OTOffset(buffer, o, coverage), font, &data);
    const uint16_t count = buffer.ReadUShort(OTOffset(buffer, o, 4));
    // Sequence i belongs to coverage glyph i, so more sequences than covered glyphs cannot be
    // matched up and the subtable is rejected.
    if (count > input.Count())
        throw OT_EXCEPTION{kOTErrCounts};
    for (uint16_t i = 0; i < count; ++i) {
        // The slot is addressed from o on every pass because reading the previous sequence moved
        // the buffer. For i = 2 the offset is read at o + 10.
        const uint32_t set = OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 6u + 2u * i)));
        const uint16_t n = buffer.ReadUShort(set);
        sequences.push_back(ReadGlyphArray(buffer, n, font, data));
    }
}

void OT_LSS_MULTIPLE::RegisterClasses(OT_DATA& data)
{
    RegisterList(data, input);
    RegisterLists(data, sequences);
}

void OT_LSS_MULTIPLE::CollectInputGlyphs(OT_COVERAGE& target) const
{
    target.glyphs.insert(target.glyphs.end(), input.glyphs.begin(), input.glyphs.end());
}

void OT_LSS_MULTIPLE::GetSequenceLengths(int32_t& in, int32_t& out) const
{
    in = 1;
    // Only the first sequence is measured. Sequences of 2 and 3 glyphs report 2, and a subtable
    // with none reports 0.
    out = sequences.empty() ? 0 : sequences.front()->Count();
}

void OT_LSS_MULTIPLE::ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const
{
    f(input);
    VisitLists(sequences, f);
}

// Ligature substitution.

void OT_LSS_LIGATURE::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    const uint16_t fmt = buffer.ReadUShort(o);
    const uint16_t coverage = buffer.ReadUShort();
    if (fmt != 1)
        throw OT_EXCEPTION{kOTErrFormat};
    // Coverage holds only the first component of each ligature. It stays local because its glyphs
    // are copied into the component lists below.
    OT_COVERAGE first;
    first.Read(buffer, OTOffset(buffer, o, coverage), font, &data);
    const uint16_t sets = buffer.ReadUShort(OTOffset(buffer, o, 4));
    // Set i belongs to first glyph i, so sets beyond the end of the coverage have no first glyph
    // and are ignored.
    for (uint16_t i = 0; i < sets && i < first.Count(); ++i) {
        const uint32_t set = OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 6u + 2u * i)));
        const uint16_t count = buffer.ReadUShort(set);
        for (uint16_t k = 0; k < count; ++k) {
            const uint32_t lig = OTOffset(buffer, set, buffer.ReadUShort(OTOffset(buffer, set, 2u + 2u * k)));
            ligatures.Append(font, buffer.ReadUShort(lig), &data);
            // Follows the ligature glyph directly in the buffer, and the remaining components
            // follow it. Nothing that moves the buffer may be put between these reads.
            const uint16_t compCount = buffer.ReadUShort();
            auto list = SingleGlyph(first.glyphs[i], data);
            // The component count includes the first glyph, which is not stored: a count of 3
            // means two more ids to read. The test also keeps a count of 0 from wrapping to 65535
            // in the subtraction.
            if (compCount > 1) {
                auto rest = ReadGlyphArray(buffer, uint16_t(compCount - 1), font, data);
                list->glyphs.insert(list->glyphs.end(), rest->glyphs.begin(), rest->glyphs.end());
            }
            components.push_back(std::move(list));
        }
    }
}

// Gathers all components of every ligature, not just the glyphs that start one.
void OT_LSS_LIGATURE::CollectInputGlyphs(OT_COVERAGE& target) const
{
    for (const auto& c : components)
        target.glyphs.insert(target.glyphs.end(), c->glyphs.begin(), c->glyphs.end());
}

void OT_LSS_LIGATURE::GetSequenceLengths(int32_t& in, int32_t& out) const
{
    in = components.empty() ? 0 : components.front()->Count();
    out = 1;
}

void OT_LSS_LIGATURE::ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const
{
    f(ligatures);
    VisitLists(components, f);
}

// Contextual and chaining contextual substitution.

void OT_LSS_CHAINED_CONTEXT::ReadRecords(OT_BUFFER& buffer, OT_CONTEXT& rule, uint16_t count)
{
    // Each record takes 4 bytes, two 16-bit values, with the sequence index stored before the
    // lookup index.
    OTOffset(buffer, buffer.GetPosition(), 4u * count);
    for (uint16_t i = 0; i < count; ++i) {
        OT_LOOKUPRECORD r;
        r.sequenceIndex = buffer.ReadUShort();
        r.lookupIndex = buffer.ReadUShort();
        rule.records.push_back(r);
    }
}

namespace {

// Marks, by glyph index, the glyphs the definition gives a class other than 0.
std::vector<bool> ClassedGlyphs(const OT_CLASSDEFINITION& def)
{
    // A flag per glyph index makes later membership tests constant time instead of a search
    // through the definition. The vector grows only to the highest classed glyph: glyphs 3 and 7
    // give 8 flags. A glyph listed explicitly with class 0 stays unmarked, just like an unlisted
    // one.
    std::vector<bool> classed;
    for (size_t i = 0; i < def.glyphs.size() && i < def.classes.size(); ++i) {
        const int32_t g = def.glyphs[i].glyphIndex;
        if (def.classes[i] == 0 || g < 0)
            continue;
        if (classed.size() <= size_t(g))
            classed.resize(size_t(g) + 1, false);
        classed[size_t(g)] = true;
    }
    return classed;
}

// Indices past the end of the vector count as unmarked, since the vector stops at the highest
// marked glyph.
bool Marked(const std::vector<bool>& marks, int32_t g)
{
    return g >= 0 && size_t(g) < marks.size() && marks[size_t(g)];
}

// The rule sets of format 1 (by glyph, first = coverage glyph i) or 2 (by
// class, first = the covered glyphs of class i), chained or not: each rule
// becomes one OT_CONTEXT whose positions are single glyphs or the glyphs of
// a class. Class 0 holds every glyph its definition gives no other class.
struct RuleSetReader
{
    OT_BUFFER& buffer;
    FONT* font;
    OT_DATA& data;
    bool chained;
    // Format 2: the class definitions of backtrack, input and lookahead.
    const OT_CLASSDEFINITION* defs[3] = {nullptr, nullptr, nullptr};
    // Class 0 of each definition, made when a rule first names it.
    std::unique_ptr<OT_COVERAGE> classZero[3] = {};

    // A null definition means value is a glyph id (format 1); otherwise it is a class number. The
    // caller receives a list of its own each time, as every rule owns its positions.
    std::unique_ptr<OT_COVERAGE> Position(int which, uint16_t value)
    {
        if (defs[which] && value == 0)
            return Copy(ClassZero(which));
        if (defs[which])
            return GlyphsOfClass(*defs[which], value, data);
        auto list = std::make_unique<OT_COVERAGE>();
        list->Append(font, value, &data);
        return list;
    }

    std::unique_ptr<OT_COVERAGE> Copy(const OT_COVERAGE& list)
    {
        data.CountGlyphRefs(list.Count());
        return std::make_unique<OT_COVERAGE>(list);
    }

    // Building this list walks the whole font, so it is done once per definition and copied
    // afterwards. Empty glyph slots are left out, and without a font the list is empty.
    const OT_COVERAGE& ClassZero(int which)
    {
        if (!classZero[which]) {
            classZero[which] = std::make_unique<OT_COVERAGE>();
            const std::vector<bool> classed = ClassedGlyphs(*defs[which]);
            const int32_t count = font ? font->GetGlyphCount() : 0;
            for (int32_t g = 0; g < count; ++g)
                if (font->GetGlyph(g) && !Marked(classed, g))
                    classZero[which]->Append(font, g, &data);
        }
        return *classZero[which];
    }

    // Format 2: the glyphs of the coverage whose input class is value.
    std::unique_ptr<OT_COVERAGE> FirstOfClass(const OT_COVERAGE& coverage, uint16_t value)
    {
        auto list = std::make_unique<OT_COVERAGE>();
        // Unlike ClassZero, this takes only covered glyphs that have no other class, so the first
        // position never matches outside the coverage.
        if (value == 0) {
            const std::vector<bool> classed = ClassedGlyphs(*defs[1]);
            for (const OT_GLYPHREF& g : coverage.glyphs)
                if (!Marked(classed, g.glyphIndex))
                    list->glyphs.push_back(g);
        } else {
            // Intersects the class with the coverage by flags, avoiding a nested search. With
            // coverage 10, 12, 15 and a class holding 12 and 20, only 12 remains. The result keeps
            // the order in which the definition returns the glyphs.
            std::vector<bool> covered;
            for (const OT_GLYPHREF& g : coverage.glyphs)
                if (g.glyphIndex >= 0) {
                    if (covered.size() <= size_t(g.glyphIndex))
                        covered.resize(size_t(g.glyphIndex) + 1, false);
                    covered[size_t(g.glyphIndex)] = true;
                }
            OT_COVERAGE all;
            defs[1]->GlyphsOfClass(all, value);
            for (const OT_GLYPHREF& g : all.glyphs)
                if (Marked(covered, g.glyphIndex))
                    list->glyphs.push_back(g);
        }
        data.CountGlyphRefs(list->Count());
        return list;
    }

    void ReadSequence(int which, uint16_t count, OT_LISTS& into)
    {
        OTOffset(buffer, buffer.GetPosition(), 2u * count);
        for (uint16_t i = 0; i < count; ++i) {
            const uint32_t at = buffer.GetPosition();
            const uint16_t value = buffer.ReadUShort();
            into.push_back(Position(which, value));
            buffer.Seek(at + 2);
        }
    }

    template <class Records>
    void ReadSets(uint32_t o, uint32_t setsAt, const std::function<std::unique_ptr<OT_COVERAGE>(uint16_t)>& first,
                  std::vector<std::unique_ptr<OT_CONTEXT>>& rules, Records readRecords)
    {
        const uint16_t sets = buffer.ReadUShort(setsAt);
        // The index i is a coverage index in format 1 and a class number in format 2; first
        // translates it. A null set offset means no rules for that glyph or class, and i still
        // advances so later sets keep their meaning.
        for (uint16_t i = 0; i < sets; ++i) {
            const uint16_t setOffset = buffer.ReadUShort(OTOffset(buffer, setsAt, 2u + 2u * i));
            if (!setOffset)
                continue;
            const uint32_t set = OTOffset(buffer, o, setOffset);
            const uint16_t count = buffer.ReadUShort(set);
            for (uint16_t k = 0; k < count; ++k) {
                // Rule offsets count from the start of their set, whereas set offsets count from
                // the subtable start o.
                const uint32_t at = OTOffset(buffer, set, buffer.ReadUShort(OTOffset(buffer, set, 2u + 2u * k)));
                auto rule = std::make_unique<OT_CONTEXT>();
                buffer.Seek(at);
                if (chained) {
                    const uint16_t nb = buffer.ReadUShort();
                    ReadSequence(0, nb, rule->backtrack);
                }
                const uint16_t ni = buffer.ReadUShort();
                uint16_t nr = 0;
                // The two layouts place the record count differently: unchained rules store it
                // right after the input count, chained rules at the very end, after the lookahead.
                // Reading it at the wrong point would shift everything that follows.
                if (!chained)
                    nr = buffer.ReadUShort();
                // Called again for each rule because the list is moved into that rule. Null comes
                // back in format 1 when the set has no coverage glyph, and the rest of the set is
                // then dropped, including this unfinished rule.
                auto head = first(i);
                if (!head)
                    break;
                rule->input.push_back(std::move(head));
                // The stored input array omits the first position, already supplied by head, so an
                // input count of 3 reads two values.
                if (ni > 1)
                    ReadSequence(1, uint16_t(ni - 1), rule->input);
                if (chained) {
                    const uint16_t nl = buffer.ReadUShort();
                    ReadSequence(2, nl, rule->lookahead);
                    nr = buffer.ReadUShort();
                }
                readRecords(*rule, nr);
                rules.push_back(std::move(rule));
            }
        }
    }

    // Format 1: the rule sets of the coverage glyphs, from o + 4.
    template <class Records>
    void ReadGlyphSets(uint32_t o, std::vector<std::unique_ptr<OT_CONTEXT>>& rules, Records readRecords)
    {
        OT_COVERAGE coverage;
        coverage.Read(buffer, OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 2))), font, &data);
        auto first = [&](uint16_t i) {
            return i < coverage.Count() ? SingleGlyph(coverage.glyphs[i], data) : nullptr;
        };
        ReadSets(o, OTOffset(buffer, o, 4), first, rules, readRecords);
    }
};

} // namespace

namespace {

// The rules call lookups of the table being read.
void SetLookupBase(std::vector<std::unique_ptr<OT_CONTEXT>>& rules, const OT_DATA& data)
{
    // A base that is already set is kept; only rules still holding a negative one take the first
    // lookup of the current table.
    for (auto& r : rules)
        if (r->lookupBase < 0)
            r->lookupBase = data.firstLookup;
}

} // namespace

void OT_LSS_CHAINED_CONTEXT::Read(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    // The base is assigned after parsing, in one place, so the format branches need not set it on
    // the rules they create.
    ReadRules(buffer, o, font, data);
    SetLookupBase(rules, data);
}

void OT_LSS_CHAINED_CONTEXT::ReadRules(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    format = buffer.ReadUShort(o);
    auto records = [&](OT_CONTEXT& rule, uint16_t n) { ReadRecords(buffer, rule, n); };
    RuleSetReader reader{buffer, font, data, true};
    if (format == 1) {
        reader.ReadGlyphSets(o, rules, records);
    } else if (format == 2) {
        OT_COVERAGE coverage;
        coverage.Read(buffer, OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 2))), font, &data);
        OT_CLASSDEFINITION defs[3];
        // The offsets for backtrack, input and lookahead lie at o + 4, o + 6 and o + 8, matching
        // the indices ReadSequence is given.
        for (int k = 0; k < 3; ++k) {
            const uint16_t at = buffer.ReadUShort(OTOffset(buffer, o, 4u + 2u * k));
            if (at)
                defs[k].Read(buffer, OTOffset(buffer, o, at), font, &data);
            // Set even when the offset is null: the empty definition then puts every glyph in
            // class 0, while a null pointer would make Position read class numbers as glyph ids.
            // The definitions are borrowed and must outlive the ReadSets call.
            reader.defs[k] = &defs[k];
        }
        auto first = [&](uint16_t i) { return reader.FirstOfClass(coverage, i); };
        reader.ReadSets(o, OTOffset(buffer, o, 10), first, rules, records);
    } else if (format == 3) {
        auto rule = std::make_unique<OT_CONTEXT>();
        const uint16_t nb = buffer.ReadUShort(OTOffset(buffer, o, 2));
        ReadCoverages(buffer, o, nb, font, data, rule->backtrack);
        // With this flag bit set, lists stored as A, B, C become C, B, A. Only the lists are
        // turned; the buffer position stays put for the input count read next.
        if (buffer.flags & 1)
            std::reverse(rule->backtrack.begin(), rule->backtrack.end());
        const uint16_t ni = buffer.ReadUShort();
        ReadCoverages(buffer, o, ni, font, data, rule->input);
        const uint16_t nl = buffer.ReadUShort();
        ReadCoverages(buffer, o, nl, font, data, rule->lookahead);
        const uint16_t nr = buffer.ReadUShort();
        ReadRecords(buffer, *rule, nr);
        rules.push_back(std::move(rule));
    }
}

// Same three formats without backtrack and lookahead, so the set count of format 2 sits at o + 6
// after a single class definition offset.
void OT_LSS_CONTEXT::ReadRules(OT_BUFFER& buffer, uint32_t o, FONT* font, OT_DATA& data)
{
    format = buffer.ReadUShort(o);
    auto records = [&](OT_CONTEXT& rule, uint16_t n) { ReadRecords(buffer, rule, n); };
    RuleSetReader reader{buffer, font, data, false};
    if (format == 1) {
        reader.ReadGlyphSets(o, rules, records);
    } else if (format == 2) {
        OT_COVERAGE coverage;
        coverage.Read(buffer, OTOffset(buffer, o, buffer.ReadUShort(OTOffset(buffer, o, 2))), font, &data);
        OT_CLASSDEFINITION def;
        // A null offset is a definition that gives every glyph class 0.
        if (const uint16_t at = buffer.ReadUShort(OTOffset(buffer, o, 4)))
            def.Read(buffer, OTOffset(buffer, o, at), font, &data);
        // Only the input slot is filled, because an unchained reader asks for no backtrack or
        // lookahead sequence.
        reader.defs[1] = &def;
        auto first = [&](uint16_t i) { return reader.FirstOfClass(coverage, i); };
        reader.ReadSets(o, OTOffset(buffer, o, 6), first, rules, records);
    } else if (format == 3) {
        auto rule = std::make_unique<OT_CONTEXT>();
        const uint16_t ni = buffer.ReadUShort(OTOffset(buffer, o, 2));
        // Both counts precede the coverage offsets here. The record count has to be taken now, and
        // the records themselves start where ReadCoverages leaves the buffer.
        const uint16_t nr = buffer.ReadUShort();
        ReadCoverages(buffer, o, ni, font, data, rule->input);
        ReadRecords(buffer, *rule, nr);
        rules.push_back(std::move(rule));
    }
}

void OT_LSS_CHAINED_CONTEXT::RegisterClasses(OT_DATA& data)
{
    for (const auto& r : rules) {
        RegisterLists(data, r->backtrack);
        RegisterLists(data, r->input);
        RegisterLists(data, r->lookahead);
    }
}

// Visits rule by rule in the same backtrack, input, lookahead order as RegisterClasses. A list
// equal to one in another rule is visited again, since rules do not share lists.
void OT_LSS_CHAINED_CONTEXT::ForEachList(const std::function<void(const OT_COVERAGE&)>& f) const
{
    for (const auto& r : rules) {
        VisitLists(r->backtrack, f);
        VisitLists(r->input, f);
        VisitLists(r->lookahead, f);
    }
}
