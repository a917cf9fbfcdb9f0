// Kerning of the layout's feature "kern" into the engine glyphs.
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
