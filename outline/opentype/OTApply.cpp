// Substitution lookups run over glyph runs: the single, multiple, alternate,
// ligature and contextual subtables, and lookups applied from contextual rules.
#include <algorithm>

#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTSubstSubtables.h"

// Rewrites a private copy of the run from left to right and hands it to out only at the end, so in
// and out may be the same object. At each position the first subtable that consumes a glyph wins.
// A mask of 0 turns the joining form test off.
void OT_LOOKUP::ApplySubstitution(const OT_COVERAGE& in, OT_COVERAGE& out, OT_DATA& data, int32_t mask)
{
    OT_COVERAGE work;
    work.glyphs = in.glyphs;
    // A lookup reached again from inside itself, or too deep, changes nothing.
    const bool refused = data.applying.size() >= OT_DATA::kMaxApplyDepth ||
                         std::find(data.applying.begin(), data.applying.end(), this) != data.applying.end();
    // A refused call still fills out, with the input glyphs unchanged, so a contextual rule that
    // calls it loses nothing. Every push onto applying needs its pop below, or later calls would
    // be refused too.
    if (!refused) {
        data.applying.push_back(this);
        int32_t p = 0;
        while (p < work.Count()) {
            // The joining form is taken from the run as rewritten so far, so earlier substitutions
            // can affect it.
            const bool ignored = Ignores(work.glyphs[size_t(p)].glyphClass) ||
                                 (mask && !(mask & work.JoiningForm(p, data.breakGlyph)));
            bool applied = false;
            for (size_t s = 0; s < subtables.size() && !ignored && !applied; ++s) {
                OT_COVERAGE produced;
                int32_t q = p;
                // A subtable counts as applied only if it both reports output and moves q forward.
                // Otherwise its produced glyphs are dropped and the next subtable starts with an
                // empty list.
                if (subtables[s]->ApplySubstitution(work, produced, data, q) <= 0 || q <= p)
                    continue;
                // Glyphs p up to q give way to the produced ones. With 7 glyphs, p = 2, q = 5 and
                // one glyph produced, the new run has 2 + 1 + 2 = 5 glyphs and p becomes 3.
                // Stepping past the output keeps this loop from substituting its own result again.
                std::vector<OT_GLYPHREF> next(work.glyphs.begin(), work.glyphs.begin() + p);
                next.insert(next.end(), produced.glyphs.begin(), produced.glyphs.end());
                next.insert(next.end(), work.glyphs.begin() + std::min(q, work.Count()), work.glyphs.end());
                work.glyphs = std::move(next);
                p += produced.Count();
                applied = true;
            }
            if (!applied)
                ++p;
        }
        data.applying.pop_back();
    }
    out.glyphs = std::move(work.glyphs);
    out.classIndex = -1;
}

void OT_LOOKUP::ApplyPositioning(const OT_COVERAGE& run, std::vector<OT_POSITION>& records, OT_DATA& data,
                                 int32_t mask)
{
    const int32_t count = std::min(run.Count(), static_cast<int32_t>(records.size()));
    for (int32_t i = 0; i < count; ++i) {
        if (Ignores(run.glyphs[size_t(i)].glyphClass) || (mask && !(mask & run.JoiningForm(i, data.breakGlyph))))
            continue;
        // The first subtable that takes the glyph has it: one that applied a
        // value, or a pair subtable that covered it.
        for (const auto& s : subtables) {
            int32_t p = i;
            // The loop's own increment follows, so p - 1 makes it resume at p: from i = 4, p = 6
            // continues at 6, while an unchanged p continues at 5.
            if (s->ApplyPositioning(run, records, i + 2, data, p) || p != i) {
                // A second glyph the pair moved takes no pair of its own.
                i = std::max(i, p - 1);
                break;
            }
        }
    }
}

// The index of the glyph in input selects its replacement in output. A glyph with no counterpart
// there is left for the next subtable.
int32_t OT_LSS_SINGLE::ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA&, int32_t& p)
{
    if (p < 0 || p >= run.Count())
        return 0;
    const int32_t i = input.IndexOf(run.glyphs[size_t(p)]);
    if (i < 0 || i >= output.Count())
        return 0;
    out.glyphs.push_back(output.glyphs[size_t(i)]);
    ++p;
    return 1;
}

int32_t OT_LSS_MULTIPLE::ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA&, int32_t& p)
{
    if (p < 0 || p >= run.Count())
        return 0;
    const int32_t i = input.IndexOf(run.glyphs[size_t(p)]);
    // An empty sequence counts as no match, so the glyph stays in the run instead of being
    // deleted.
    if (i < 0 || size_t(i) >= sequences.size() || sequences[size_t(i)]->glyphs.empty())
        return 0;
    const auto& seq = sequences[size_t(i)]->glyphs;
    out.glyphs.insert(out.glyphs.end(), seq.begin(), seq.end());
    ++p;
    return static_cast<int32_t>(seq.size());
}

int32_t OT_LSS_ALTERNATE::ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA&, int32_t& p)
{
    if (p < 0 || p >= run.Count())
        return 0;
    const int32_t i = input.IndexOf(run.glyphs[size_t(p)]);
    if (i < 0 || size_t(i) >= sequences.size() || sequences[size_t(i)]->glyphs.empty())
        return 0;
    // The first alternate is always taken; the caller has no way to choose another.
    out.glyphs.push_back(sequences[size_t(i)]->glyphs.front());
    ++p;
    return 1;
}

// Each entry of components lists all the glyphs its ligature replaces, and ligatures runs parallel
// to it. The first match wins, so a shorter entry placed before a longer one with the same start
// hides it.
int32_t OT_LSS_LIGATURE::ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA&, int32_t& p)
{
    for (size_t i = 0; i < components.size(); ++i) {
        const OT_COVERAGE& c = *components[i];
        if (c.Count() && c.MatchesRun(run, p, c.Count())) {
            out.glyphs.push_back(ligatures.glyphs[i]);
            p += c.Count();
            return 1;
        }
    }
    return 0;
}

int32_t OT_LSS_CHAINED_CONTEXT::ApplySubstitution(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p)
{
    if (positioning)
        return 0;
    // The first matching rule decides, and later rules are not tried whatever it returns.
    for (const auto& r : rules)
        if (r->Matches(run, p))
            return r->Apply(run, out, data, p);
    return 0;
}

namespace {

// True when the run holds a glyph of list k at start + k for every list
// (reversed: start + k against list count - 1 - k).
bool MatchGlyphLists(const OT_COVERAGE& run, int64_t start, const OT_LISTS& lists, bool reversed)
{
    const int64_t n = static_cast<int64_t>(lists.size());
    for (int64_t k = 0; k < n; ++k) {
        const int64_t at = start + k;
        if (at < 0 || at >= run.Count())
            return false;
        // Backtrack lists are stored nearest glyph first. With p = 5 and three lists, start is 2:
        // position 2 is tested against list 2 and position 4 against list 0.
        const OT_COVERAGE& list = *lists[size_t(reversed ? n - 1 - k : k)];
        if (list.IndexOf(run.glyphs[size_t(at)]) < 0)
            return false;
    }
    return true;
}

} // namespace

bool OT_CONTEXT::Matches(const OT_COVERAGE& run, int32_t p) const
{
    const int64_t bt = int64_t(backtrack.size()), in = int64_t(input.size()), la = int64_t(lookahead.size());
    // A rule without input is rejected because it could never advance p.
    if (p < bt || p >= int64_t(run.Count()) - la || in == 0)
        return false;
    return MatchGlyphLists(run, p - bt, backtrack, true) && MatchGlyphLists(run, p, input, false) &&
           MatchGlyphLists(run, p + in, lookahead, false);
}

// A lookupBase of 0 or more replaces the data's firstLookup. The result may be out of range, which
// LookupAt checks.
int64_t OT_CONTEXT::Callee(const OT_LOOKUPRECORD& record, const OT_DATA& data) const
{
    return int64_t{lookupBase >= 0 ? lookupBase : data.firstLookup} + record.lookupIndex;
}

// Returns the lookup that covers input position n, or -1 if that glyph is just copied. Here i
// counts input glyphs and s counts glyphs after the earlier lookups have run, and records are
// matched against s. If the first lookup has span 1 and produces 2, input glyph 1 is found under
// sequenceIndex 2.
int32_t OT_CONTEXT::LookupAt(int32_t n, const OT_DATA& data) const
{
    int32_t i = 0, s = 0;
    const int32_t count = static_cast<int32_t>(input.size());
    while (i < count) {
        const OT_LOOKUPRECORD* record = nullptr;
        // Only the first record for a sequence index is used.
        for (const OT_LOOKUPRECORD& r : records)
            if (r.sequenceIndex == s) {
                record = &r;
                break;
            }
        const int64_t index = record ? Callee(*record, data) : -1;
        if (index < 0 || index >= int64_t(data.lookups.size())) {
            if (i == n)
                return -1;
            ++i;
            ++s;
            continue;
        }
        const OT_LOOKUP& lookup = *data.lookups[size_t(index)];
        int32_t span = 1, produced = 1;
        // A type 4 lookup claims all the remaining input, so no later record is reached.
        if (lookup.type == 4)
            span = count - i;
        else if (!lookup.subtables.empty())
            lookup.subtables.front()->GetSequenceLengths(span, produced);
        // A span of at least 1 guarantees that the walk ends.
        span = std::max(span, 1);
        if (n >= i && n < i + span)
            return static_cast<int32_t>(index);
        i += span;
        s += produced;
    }
    return -1;
}

// Expects that Matches has accepted p. If LookupAt gives -1, 7, 7, -1 for four input glyphs, the
// outer two are copied and the middle two go to lookup 7 together; should it join them, 3 is
// returned while p moves by 4.
int32_t OT_CONTEXT::Apply(const OT_COVERAGE& run, OT_COVERAGE& out, OT_DATA& data, int32_t& p) const
{
    const int32_t count = static_cast<int32_t>(input.size());
    int32_t produced = 0;
    for (int32_t i = 0; i < count;) {
        const int32_t l = LookupAt(i, data);
        if (l < 0) {
            if (p + i < run.Count())
                out.glyphs.push_back(run.glyphs[size_t(p + i)]);
            ++produced;
            ++i;
            continue;
        }
        OT_COVERAGE part, result;
        int32_t j = i;
        for (; j < count && LookupAt(j, data) == l; ++j)
            if (p + j < run.Count())
                part.glyphs.push_back(run.glyphs[size_t(p + j)]);
        // The nested lookup sees only its part, not the glyphs around it, and mask 0 lets it run
        // on every joining form.
        data.lookups[size_t(l)]->ApplySubstitution(part, result, data, 0);
        out.glyphs.insert(out.glyphs.end(), result.glyphs.begin(), result.glyphs.end());
        produced += result.Count();
        i = j;
    }
    // Only the input is consumed; lookahead glyphs stay in the run and can start the next match.
    p += count;
    return produced;
}
