// Kerning of the layout's feature "kern" into the engine glyphs.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/Geometry.h"
#include "outline/font/FONT.h"
#include "outline/opentype/AATKerning.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTPosSubtables.h"

namespace {

int32_t GlyphOf(const OT_COVERAGE& list) { return list.glyphs.empty() ? -1 : list.glyphs.front().glyphIndex; }

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

} // namespace

double KerningScale(const FONT* font)
{
    if (!font || !font->tt.unitsPerEm)
        return 1.0;
    return double(font->info.unitsPerEm) / double(font->tt.unitsPerEm);
}

void OT_DATA::TransferKerning(FONT* font, const AATKerningReader* reader, const int32_t* keys)
{
    const int32_t f = FindFeature(MakeTag("kern"));
    if (!font || f < 0)
        return;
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
    for (int32_t l : features[size_t(f)]->lookupIndexes) {
        const OT_LOOKUP& lookup = *lookups[size_t(l)];
        if (lookup.kind != OT_LOOKUP::kGPOS || lookup.type != 2)
            continue;
        for (const auto& s : lookup.subtables)
            if (auto* p = dynamic_cast<const OT_LSP_PAIR*>(s.get()))
                for (const auto& r : p->pairs)
                    pairs.push_back({r.get(), lookup.fontUnits});
    }
    const int32_t masters = font->GetMasterCount() > 0 ? font->GetMasterCount() : 1;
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

// Pairs held and pairs visited at most while settling: beyond them the
// kerning stays as transferred.
constexpr size_t kMaxSettledPairs = size_t{1} << 21;
constexpr uint64_t kMaxSettleSteps = uint64_t{1} << 25;

uint64_t PairKey(int32_t left, int32_t right) { return (uint64_t(uint32_t(left)) << 32) | uint32_t(right); }

} // namespace

bool OT_DATA::SettleKerning(FONT* font) const
{
    if (!font || font->GetMasterCount() > 1)
        return false;
    // The "kern" lookups of the default language systems; of every "kern"
    // feature when no default language system names one.
    std::vector<int32_t> order;
    auto addFeature = [&](int32_t f) {
        if (f >= 0 && size_t(f) < features.size() && features[size_t(f)] && TagEquals(features[size_t(f)]->tag, "kern"))
            order.insert(order.end(), features[size_t(f)]->lookupIndexes.begin(), features[size_t(f)]->lookupIndexes.end());
    };
    for (const auto& script : scripts)
        if (script && script->defaultLanguage)
            for (int32_t f : script->defaultLanguage->featureIndexes)
                addFeature(f);
    if (order.empty())
        for (size_t f = 0; f < features.size(); ++f)
            addFeature(int32_t(f));
    // Without "kern" lookups the font keeps the pairs of its 'kern' table.
    if (order.empty())
        return true;
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    const double scale = KerningScale(font);
    std::unordered_map<uint64_t, int32_t> truth;
    std::unordered_map<uint64_t, int32_t> taken; // of one lookup
    std::unordered_set<int32_t> coveredLeft;     // by its format 2 subtables so far
    uint64_t steps = 0;
    for (int32_t l : order) {
        if (l < 0 || size_t(l) >= lookups.size() || !lookups[size_t(l)])
            continue;
        const OT_LOOKUP& lookup = *lookups[size_t(l)];
        if (lookup.kind != OT_LOOKUP::kGPOS || lookup.type != 2)
            continue;
        taken.clear();
        coveredLeft.clear();
        for (const auto& s : lookup.subtables) {
            const auto* p = dynamic_cast<const OT_LSP_PAIR*>(s.get());
            if (!p)
                continue;
            for (const auto& r : p->pairs) {
                const int32_t v = r->firstValue.v[OT_VALUE::XAdvance] + r->secondValue.v[OT_VALUE::XPlacement];
                const int32_t value = lookup.fontUnits ? v : RoundNearestHalfDownToInt(v * scale);
                for (const OT_GLYPHREF& a : r->first.glyphs) {
                    if (a.glyphIndex < 0 || coveredLeft.count(a.glyphIndex))
                        continue;
                    steps += r->second.glyphs.size() + 1;
                    if (steps > kMaxSettleSteps)
                        return false;
                    for (const OT_GLYPHREF& b : r->second.glyphs) {
                        if (b.glyphIndex < 0)
                            continue;
                        taken.emplace(PairKey(a.glyphIndex, b.glyphIndex), value);
                        if (taken.size() > kMaxSettledPairs)
                            return false;
                    }
                }
            }
            // A class subtable takes every pair of a glyph it covers.
            if (p->format == 2)
                for (const OT_GLYPHREF& a : p->coverage.glyphs)
                    coveredLeft.insert(a.glyphIndex);
        }
        for (const auto& [key, value] : taken)
            truth[key] += value;
        if (truth.size() > kMaxSettledPairs)
            return false;
    }
    // What the font's kerning says, its classes expanded; the pairs it
    // gets wrong: (left, right) and the value a shaper gives.
    auto differences = [&]() {
        std::vector<FONT::FLATPAIR> flat;
        font->FlattenKerning(flat, 0, 0, nullptr, 0, nullptr, 0);
        std::unordered_map<uint64_t, int32_t> said;
        for (const FONT::FLATPAIR& p : flat)
            said[PairKey(p.left, p.right)] = p.values.empty() ? 0 : p.values[0];
        std::vector<std::pair<uint64_t, int32_t>> wrong;
        for (const auto& [key, value] : truth)
            if (const auto it = said.find(key); Clamp16(value) != (it == said.end() ? 0 : it->second))
                wrong.emplace_back(key, Clamp16(value));
        for (const auto& [key, value] : said)
            if (!truth.count(key))
                wrong.emplace_back(key, 0);
        std::sort(wrong.begin(), wrong.end());
        return wrong;
    };
    std::vector<std::pair<uint64_t, int32_t>> wrong = differences();
    if (wrong.empty())
        return true;
    // Pairs the classes miss become the left glyph's own pairs, which
    // take precedence; that holds when neither glyph is a class's key.
    bool fixable = true;
    for (const auto& [key, value] : wrong) {
        GLYPH* g = font->GetGlyph(int32_t(key >> 32));
        if (!g || value == 0) {
            fixable = false;
            break;
        }
        g->SetKeyedValue(int32_t(uint32_t(key)), int16_t(value), 0, false, nullptr);
    }
    if (fixable && differences().empty())
        return true;
    // Glyph by glyph, in the order of the pairs, with no kerning classes.
    std::vector<std::pair<uint64_t, int32_t>> pairs(truth.begin(), truth.end());
    std::sort(pairs.begin(), pairs.end());
    font->ClearAllKerning();
    font->kerningClassData.clear();
    for (const auto& [key, value] : pairs) {
        const int32_t left = int32_t(key >> 32), right = int32_t(uint32_t(key));
        if (GLYPH* g = font->GetGlyph(left); g && Clamp16(value) != 0 && right < font->GetGlyphCount())
            g->SetKeyedValue(right, Clamp16(value), 0, false, nullptr);
    }
    return true;
}
