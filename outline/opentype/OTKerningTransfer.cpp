// Kerning of the layout's "kern" lookups into the engine glyphs.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/Geometry.h"
#include "outline/font/FONT.h"
#include "outline/font/FontClasses.h"
#include "outline/opentype/AATKerning.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"

namespace {

int32_t GlyphOf(const OT_COVERAGE& list) { return list.glyphs.empty() ? -1 : list.glyphs.front().glyphIndex; }

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

uint64_t PairKey(int32_t left, int32_t right) { return (uint64_t(uint32_t(left)) << 32) | uint32_t(right); }
int32_t LeftOf(uint64_t key) { return int32_t(uint32_t(key >> 32)); }
int32_t RightOf(uint64_t key) { return int32_t(uint32_t(key)); }

// Pairs held and pairs visited at most while the kerning is made flat:
// beyond them class pairs stay on their key glyphs.
constexpr size_t kMaxFlatPairs = size_t{1} << 21;
constexpr uint64_t kMaxFlatSteps = uint64_t{1} << 25;

// One value a master.
using Values = std::vector<int32_t>;
using PairValues = std::unordered_map<uint64_t, Values>;

bool AllZero(const Values& v)
{
    return std::all_of(v.begin(), v.end(), [](int32_t x) { return x == 0; });
}

const OT_LOOKUP* PairLookup(const OT_DATA& data, int32_t l)
{
    if (l < 0 || size_t(l) >= data.lookups.size() || !data.lookups[size_t(l)])
        return nullptr;
    const OT_LOOKUP* lookup = data.lookups[size_t(l)].get();
    return lookup->kind == OT_LOOKUP::kGPOS && lookup->type == 2 ? lookup : nullptr;
}

// What the lookups of one set give each pair they take: in a lookup the
// first subtable that takes a pair gives its value (a glyph pair subtable
// takes the pairs it lists, a class subtable every pair whose first glyph
// it covers); the values of the lookups add up. False past the bounds.
struct SetEvaluation
{
    const OT_DATA& data;
    const AATKerningReader* reader;
    const int32_t* keys;
    int32_t masters;
    double scale;
    uint64_t steps = 0;

    Values ValueOf(const OT_LOOKUP& lookup, const OT_PAIR& pair, int32_t a, int32_t b) const
    {
        Values v(size_t(masters), 0);
        // A lookup made from a 'kern' subtable gives a master its values
        // when the master's key is the subtable's.
        if (reader && keys && lookup.kernSubtable >= 0 && size_t(lookup.kernSubtable) < reader->tables.size()) {
            const CAATKerningTable& table = *reader->tables[size_t(lookup.kernSubtable)];
            for (int32_t m = 0; m < masters; ++m)
                if (table.key == keys[m])
                    v[size_t(m)] = RoundNearestHalfDownToInt(table.GetValue(a, b) * scale);
            return v;
        }
        const int32_t raw = pair.firstValue.v[OT_VALUE::XAdvance] + pair.secondValue.v[OT_VALUE::XPlacement];
        v[0] = lookup.fontUnits ? raw : RoundNearestHalfDownToInt(raw * scale);
        return v;
    }

    bool Run(const std::vector<int32_t>& set, PairValues& out)
    {
        PairValues taken;
        std::unordered_set<int32_t> covered;
        for (int32_t l : set) {
            const OT_LOOKUP* lookup = PairLookup(data, l);
            if (!lookup)
                continue;
            taken.clear();
            covered.clear();
            for (const auto& s : lookup->subtables) {
                const auto* p = dynamic_cast<const OT_LSP_PAIR*>(s.get());
                if (!p)
                    continue;
                for (const auto& r : p->pairs)
                    for (const OT_GLYPHREF& a : r->first.glyphs) {
                        if (a.glyphIndex < 0 || covered.count(a.glyphIndex))
                            continue;
                        steps += r->second.glyphs.size() + 1;
                        if (steps > kMaxFlatSteps)
                            return false;
                        for (const OT_GLYPHREF& b : r->second.glyphs) {
                            if (b.glyphIndex < 0)
                                continue;
                            const uint64_t key = PairKey(a.glyphIndex, b.glyphIndex);
                            if (!taken.count(key))
                                taken.emplace(key, ValueOf(*lookup, *r, a.glyphIndex, b.glyphIndex));
                            if (taken.size() > kMaxFlatPairs)
                                return false;
                        }
                    }
                // A class subtable takes every pair of a glyph it covers.
                if (p->format == 2)
                    for (const OT_GLYPHREF& a : p->coverage.glyphs)
                        covered.insert(a.glyphIndex);
            }
            for (auto& [key, values] : taken) {
                Values& sum = out[key];
                if (sum.empty())
                    sum = std::move(values);
                else
                    for (size_t m = 0; m < sum.size(); ++m)
                        sum[m] += values[m];
            }
            if (out.size() > kMaxFlatPairs)
                return false;
        }
        return true;
    }
};

// The rows of the glyph by right glyph.
std::unordered_map<int32_t, size_t> RowsOf(const GLYPH& g)
{
    std::unordered_map<int32_t, size_t> rows;
    if (g.keyedValues)
        for (size_t i = 0; i < g.keys.size(); ++i)
            rows.emplace(g.keys[i], i);
    return rows;
}

// Sets the glyph's rows of the right glyphs (every master), adding rows
// that are missing; a row of zeros goes unless zeros are to be kept.
void StoreRows(GLYPH& g, const std::vector<std::pair<int32_t, const Values*>>& rows, int32_t masters, bool keepZeros)
{
    const size_t width = size_t(masters);
    if (g.keyedValues && g.keyedValues->size() != g.keys.size() * width) {
        // Rows of another width: one value at a time.
        for (const auto& [right, values] : rows)
            for (int32_t m = 0; m < masters; ++m)
                g.SetKeyedValue(right, Clamp16((*values)[size_t(m)]), m, false, nullptr);
        return;
    }
    std::unordered_map<int32_t, size_t> at = RowsOf(g);
    std::vector<bool> drop(g.keys.size(), false);
    for (const auto& [right, values] : rows) {
        const bool zero = AllZero(*values);
        auto it = at.find(right);
        if (it == at.end()) {
            if (zero && !keepZeros)
                continue;
            if (!g.keyedValues)
                g.keyedValues = new std::vector<int16_t>();
            it = at.emplace(right, g.keys.size()).first;
            g.keys.push_back(right);
            g.keyedValues->resize(g.keys.size() * width, 0);
            drop.push_back(false);
        }
        for (size_t m = 0; m < width; ++m)
            (*g.keyedValues)[it->second * width + m] = Clamp16((*values)[m]);
        drop[it->second] = zero && !keepZeros;
    }
    if (std::find(drop.begin(), drop.end(), true) == drop.end())
        return;
    size_t kept = 0;
    for (size_t i = 0; i < g.keys.size(); ++i) {
        if (drop[i])
            continue;
        g.keys[kept] = g.keys[i];
        std::copy_n(g.keyedValues->begin() + std::ptrdiff_t(i * width), width,
                    g.keyedValues->begin() + std::ptrdiff_t(kept * width));
        ++kept;
    }
    g.keys.resize(kept);
    g.keyedValues->resize(kept * width);
    if (g.keys.empty())
        g.ClearKeyedValues();
}

// Stores every pair on its left glyph (see StoreRows).
void StorePairs(FONT* font, const PairValues& pairs, int32_t masters, bool keepZeros)
{
    std::vector<uint64_t> order;
    order.reserve(pairs.size());
    for (const auto& entry : pairs)
        order.push_back(entry.first);
    std::sort(order.begin(), order.end());
    std::vector<std::pair<int32_t, const Values*>> rows;
    for (size_t i = 0; i < order.size();) {
        const int32_t left = LeftOf(order[i]);
        rows.clear();
        for (; i < order.size() && LeftOf(order[i]) == left; ++i)
            if (RightOf(order[i]) < font->GetGlyphCount())
                rows.emplace_back(RightOf(order[i]), &pairs.at(order[i]));
        if (GLYPH* g = font->GetGlyph(left))
            StoreRows(*g, rows, masters, keepZeros);
    }
}

int32_t MastersOf(const FONT* font) { return font->GetMasterCount() > 0 ? font->GetMasterCount() : 1; }

} // namespace

double KerningScale(const FONT* font)
{
    if (!font || !font->tt.unitsPerEm)
        return 1.0;
    return double(font->info.unitsPerEm) / double(font->tt.unitsPerEm);
}

std::vector<std::vector<int32_t>> OT_DATA::KerningLookupSets() const
{
    auto kernLookups = [&](const std::vector<int32_t>& featureIndexes, std::vector<int32_t>& into) {
        for (int32_t f : featureIndexes)
            if (f >= 0 && size_t(f) < features.size() && features[size_t(f)] &&
                features[size_t(f)]->tag == MakeTag("kern"))
                for (int32_t l : features[size_t(f)]->lookupIndexes)
                    if (const OT_LOOKUP* lookup = PairLookup(*this, l); lookup && lookup->kernSubtable < 0)
                        into.push_back(l);
        std::sort(into.begin(), into.end());
        into.erase(std::unique(into.begin(), into.end()), into.end());
    };
    std::vector<std::pair<OTTAG, std::vector<int32_t>>> sets;
    for (const auto& script : scripts) {
        if (!script || !script->defaultLanguage)
            continue;
        std::vector<int32_t> set;
        kernLookups(script->defaultLanguage->featureIndexes, set);
        if (!set.empty())
            sets.emplace_back(script->tag, std::move(set));
    }
    // "latn" first, then by tag.
    std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) {
        const bool la = TagEquals(a.first, "latn"), lb = TagEquals(b.first, "latn");
        if (la != lb)
            return la;
        return TagToString(a.first) < TagToString(b.first);
    });
    std::vector<std::vector<int32_t>> result;
    for (auto& entry : sets)
        if (std::find(result.begin(), result.end(), entry.second) == result.end())
            result.push_back(std::move(entry.second));
    if (result.empty()) {
        std::vector<int32_t> all(features.size());
        for (size_t f = 0; f < features.size(); ++f)
            all[f] = int32_t(f);
        std::vector<int32_t> set;
        kernLookups(all, set);
        if (!set.empty())
            result.push_back(std::move(set));
    }
    return result;
}

std::vector<int32_t> OT_DATA::ConvertedKerningLookups() const
{
    std::vector<int32_t> converted;
    for (const auto& feature : features)
        if (feature && feature->tag == MakeTag("kern"))
            for (int32_t l : feature->lookupIndexes)
                if (const OT_LOOKUP* lookup = PairLookup(*this, l); lookup && lookup->kernSubtable >= 0)
                    converted.push_back(l);
    std::sort(converted.begin(), converted.end());
    converted.erase(std::unique(converted.begin(), converted.end()), converted.end());
    return converted;
}

std::vector<int32_t> OT_DATA::KerningLookups() const
{
    std::vector<int32_t> all = ConvertedKerningLookups();
    for (const std::vector<int32_t>& set : KerningLookupSets())
        all.insert(all.end(), set.begin(), set.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

void OT_DATA::TransferKerning(FONT* font, const AATKerningReader* reader, const int32_t* keys)
{
    kerningStoredFlat = false;
    if (!font)
        return;
    std::vector<std::vector<int32_t>> sets = KerningLookupSets();
    // The lookups made from the 'kern' table come last: they give the pairs
    // the layout's own lookups do not.
    if (std::vector<int32_t> converted = ConvertedKerningLookups(); !converted.empty())
        sets.push_back(std::move(converted));
    if (sets.empty())
        return;
    const int32_t masters = MastersOf(font);
    const double scale = KerningScale(font);
    // Each set is what a shaper applies under one script; a pair takes the
    // value of the first set that gives it one ("latn" first).
    SetEvaluation evaluation{*this, reader, keys, masters, scale};
    PairValues pairs;
    bool flat = true;
    for (const std::vector<int32_t>& set : sets) {
        PairValues one;
        if (!(flat = evaluation.Run(set, one)))
            break;
        for (auto& [key, values] : one) {
            auto it = pairs.find(key);
            if (it == pairs.end())
                pairs.emplace(key, std::move(values));
            else if (AllZero(it->second) && !AllZero(values))
                it->second = std::move(values);
        }
    }
    if (flat) {
        // Pairs the lookups do not take keep what the font had (its 'kern' table's).
        StorePairs(font, pairs, masters, false);
        kerningStoredFlat = true;
        return;
    }
    TransferKerningToKeyGlyphs(font, reader, keys);
}

void OT_DATA::TransferKerningToKeyGlyphs(FONT* font, const AATKerningReader* reader, const int32_t* keys) const
{
    const double scale = KerningScale(font);
    auto scaled = [&](int32_t v) { return RoundNearestHalfDownToInt(v * scale); };
    // The records with whether their values are still in the sfnt's units:
    // lookups converted from 'kern' were scaled when they were made.
    struct Record
    {
        const OT_PAIR* pair;
        bool fontUnits;
    };
    std::vector<Record> pairs;
    for (int32_t l : KerningLookups()) {
        const OT_LOOKUP& lookup = *lookups[size_t(l)];
        for (const auto& s : lookup.subtables)
            if (auto* p = dynamic_cast<const OT_LSP_PAIR*>(s.get()))
                for (const auto& r : p->pairs)
                    pairs.push_back({r.get(), lookup.fontUnits});
    }
    const int32_t masters = MastersOf(font);
    // Stores the pair's value on the left glyph for the right glyph: with a
    // reader and keys its value per master; a glyph pair with a reader and
    // no keys its value for master 0; else the record's value (not 0 for a
    // glyph pair without a reader).
    auto store = [&](GLYPH* glyph, int32_t left, int32_t right, int32_t value, bool classPair) {
        if (reader && keys) {
            for (int32_t m = 0; m < masters; ++m)
                glyph->SetKeyedValue(right, Clamp16(scaled(reader->GetValue(left, right, keys[m]))), m, false, nullptr);
        } else if (reader && !classPair) {
            glyph->SetKeyedValue(right, Clamp16(scaled(reader->GetValue(left, right, 0))), 0, false, nullptr);
        } else if (value || classPair) {
            glyph->SetKeyedValue(right, Clamp16(value), 0, false, nullptr);
        }
    };
    auto valueOf = [&](const Record& r) {
        const int32_t v = r.pair->firstValue.v[OT_VALUE::XAdvance] + r.pair->secondValue.v[OT_VALUE::XPlacement];
        return r.fontUnits ? v : scaled(v);
    };
    for (const Record& r : pairs) {
        const OT_PAIR* p = r.pair;
        if (p->first.Count() > 1 || p->second.Count() > 1)
            continue;
        const int32_t left = GlyphOf(p->first), right = GlyphOf(p->second);
        GLYPH* glyph = font->GetGlyph(left);
        if (!glyph)
            continue;
        store(glyph, left, right, valueOf(r), false);
    }
    for (const Record& r : pairs) {
        const OT_PAIR* p = r.pair;
        if (p->first.Count() <= 1 && p->second.Count() <= 1)
            continue;
        const int32_t k = valueOf(r);
        const int32_t left = GlyphOf(p->first), right = GlyphOf(p->second);
        GLYPH* keyGlyph = font->GetGlyph(left);
        if (!keyGlyph || (k == 0 && !reader))
            continue;
        // Exceptions that say what the class pair says go.
        for (const OT_GLYPHREF& a : p->first.glyphs) {
            GLYPH* g = font->GetGlyph(a.glyphIndex);
            if (!g || !g->keyedValues)
                continue;
            for (const OT_GLYPHREF& b : p->second.glyphs) {
                const int32_t row = g->FindKeyedValue(b.glyphIndex);
                if (row >= 0 && g->GetKeyedValue(row, 0, nullptr) == k)
                    g->RemoveKeyedValue(b.glyphIndex);
            }
        }
        store(keyGlyph, left, right, k, true);
    }
}

namespace {

// The font's kerning with its classes expanded, by pair.
PairValues Flattened(FONT* font)
{
    std::vector<FONT::FLATPAIR> flat;
    font->FlattenKerning(flat, 0, 0, nullptr, 0, nullptr, 0);
    PairValues said;
    for (FONT::FLATPAIR& p : flat)
        said.emplace(PairKey(p.left, p.right), std::move(p.values));
    return said;
}

// Every row of every glyph.
PairValues RowsOfFont(const FONT* font, int32_t masters)
{
    PairValues rows;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i) {
        const GLYPH* g = font->GetGlyph(i);
        if (!g || !g->keyedValues)
            continue;
        for (size_t r = 0; r < g->keys.size(); ++r) {
            Values v(static_cast<size_t>(masters), 0);
            for (int32_t m = 0; m < masters; ++m)
                v[size_t(m)] = g->GetKeyedValue(int32_t(r), m, nullptr);
            rows.emplace(PairKey(i, g->keys[r]), std::move(v));
        }
    }
    return rows;
}

} // namespace

bool OT_DATA::SettleKerning(FONT* font) const
{
    if (!font || !kerningStoredFlat)
        return false;
    // The kerning classes and their key glyphs, as the font expands them.
    std::vector<KERNCLASS> classes;
    font->LoadKerningClasses(classes);
    std::unordered_map<int32_t, uint64_t> leftSize, rightSize;
    for (size_t i = 0; i < classes.size() && i < font->classes.size(); ++i) {
        if (!classes[i].left && !classes[i].right)
            continue;
        std::string key;
        int32_t k = -1;
        if (!ClassKeyMember(font->classes[i].c_str(), key) || !font->FindGlyph(key.c_str(), k, 1))
            continue;
        const uint64_t n = ClassMembers(font->classes[i].c_str()).size();
        if (classes[i].left)
            leftSize[k] += n;
        if (classes[i].right)
            rightSize[k] += n;
    }
    if (leftSize.empty() && rightSize.empty())
        return true;
    const int32_t masters = MastersOf(font);
    // The glyph pairs say what the kerning is.
    const PairValues truth = RowsOfFont(font, masters);
    // Pairs the classes would spread past the bound: the classes do not kern.
    uint64_t spread = 0;
    for (const auto& entry : truth) {
        const auto a = leftSize.find(LeftOf(entry.first)), b = rightSize.find(RightOf(entry.first));
        spread += (a == leftSize.end() ? 1 : a->second) * (b == rightSize.end() ? 1 : b->second);
    }
    if (spread > kMaxFlatPairs) {
        font->kerningClassData.clear();
        return false;
    }
    // Pairs of glyphs that are no key spread nowhere: without them, what
    // the classes give is seen; they stay where that differs.
    const Values zeros(size_t(masters), 0);
    PairValues loose, gone;
    for (const auto& [key, values] : truth)
        if (!leftSize.count(LeftOf(key)) && !rightSize.count(RightOf(key))) {
            loose.emplace(key, values);
            gone.emplace(key, zeros);
        }
    StorePairs(font, gone, masters, false);
    {
        const PairValues classesSay = Flattened(font);
        PairValues back;
        for (const auto& [key, values] : loose) {
            const auto it = classesSay.find(key);
            if ((it == classesSay.end() ? zeros : it->second) != values)
                back.emplace(key, values);
        }
        StorePairs(font, back, masters, true);
    }
    // Pairs the classes give that the glyph pairs do not: a row of zeros
    // on the left glyph, which spreads nowhere.
    PairValues said = Flattened(font);
    PairValues overrides;
    for (const auto& [key, values] : said) {
        const auto it = truth.find(key);
        if (it == truth.end() || it->second != values)
            overrides.emplace(key, zeros);
    }
    bool exact = true;
    for (const auto& [key, values] : overrides)
        exact = exact && (!truth.count(key) || AllZero(truth.at(key)));
    if (exact) {
        StorePairs(font, overrides, masters, true);
        said = Flattened(font);
        for (const auto& [key, values] : truth)
            if (values[0] != 0) {
                const auto it = said.find(key);
                exact = exact && it != said.end() && it->second == values;
            }
        exact = exact && std::all_of(said.begin(), said.end(), [&](const auto& e) { return truth.count(e.first) > 0; });
    }
    if (exact)
        return true;
    // Glyph by glyph, the classes kerning no more.
    font->ClearAllKerning();
    StorePairs(font, truth, masters, false);
    font->kerningClassData.clear();
    return true;
}
