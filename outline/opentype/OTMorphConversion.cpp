// AAT metamorphosis tables into GSUB lookups of the layout.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CMORPH.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OTSubstSubtables.h"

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

int32_t OT_DATA::BeginMorphFeature(uint16_t featureType, uint16_t selector, uint32_t coverage, int32_t descending)
{
    morph.current = nullptr;
    morph.kind = int32_t(coverage & 0xFF);
    // Ligature subtables are not enumerated here: only noncontextual ones convert.
    if (morph.kind != 4)
        return -1;
    const int32_t row = FindAATFeatureIndex(featureType, selector);
    char tag[8];
    if (row >= 0) {
        bool numbered = false;
        const uint32_t t = AATFeatureRowTag(row, numbered);
        std::snprintf(tag, sizeof tag, "%c%c%c%c", char(t >> 24), char(t >> 16), char(t >> 8), char(t));
        if (numbered) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%.2d", ++morph.counters[0] % 100);
            tag[2] = digits[0];
            tag[3] = digits[1];
        }
    } else {
        if ((morph.options & 0xFFFF) < 16)
            return -1;
        const int32_t n = morph.generatedTags++ % 100;
        std::snprintf(tag, sizeof tag, "X3%c%c", char('0' + n / 10), char('0' + n % 10));
    }
    auto lookup = std::make_unique<OT_LOOKUP>();
    lookup->kind = OT_LOOKUP::kGSUB;
    lookup->type = lookup->storedType = 1;
    lookup->flag = (descending & 0xFF) ? 1 : 0;
    lookup->tag = MakeTag(tag);
    lookup->used = 1;
    lookup->storedSubtables = 1;
    auto single = std::make_unique<OT_LSS_SINGLE>();
    morph.current = single.get();
    lookup->subtables.push_back(std::move(single));
    // A feature of its own for every subtable, linked to latn's default language system.
    auto feature = std::make_unique<OT_FEATURE>(MakeTag(tag));
    char note[96];
    std::snprintf(note, sizeof note, "from AAT '%s'; type %d, sel: %d, cvrg: %.8X", morph.origin ? "morx" : "mort",
                  featureType, selector, coverage);
    feature->SetNote(note);
    feature->lookupIndexes.push_back(static_cast<int32_t>(lookups.size()));
    lookups.push_back(std::move(lookup));
    AddLatinFeature(std::move(feature));
    return 0;
}

void OT_DATA::EndMorphFeature()
{
    auto* single = dynamic_cast<OT_LSS_SINGLE*>(morph.current);
    if (single && single->output.Count() > 0)
        return;
    if (morph.current) {
        // Nothing converted: the lookup and feature go again, with the links made for them.
        const int32_t f = static_cast<int32_t>(features.size()) - 1;
        for (const auto& s : scripts)
            if (s->defaultLanguage) {
                auto& idx = s->defaultLanguage->featureIndexes;
                idx.erase(std::remove(idx.begin(), idx.end(), f), idx.end());
            }
        lookups.pop_back();
        features.pop_back();
    }
    morph.current = nullptr;
}

void OT_DATA::AddMorphSubstitution(uint16_t glyph, uint16_t substitute)
{
    auto* single = dynamic_cast<OT_LSS_SINGLE*>(morph.current);
    if (!single || morph.kind != 4 || !IsMorphGlyph(glyph) || !IsMorphGlyph(substitute))
        return;
    single->input.Append(morph.font, glyph, this);
    single->output.Append(morph.font, substitute, this);
}

void OT_DATA::ConvertMorphTable(FONT* font, const uint8_t* bytes, int32_t length, int32_t origin, uint32_t options)
{
    if ((options & 0xFFFF) == 1 || !featureInfos.empty() || length < 0)
        return;
    CMORPH reader(font, origin);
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
    handlers.end = [this] { EndMorphFeature(); };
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
    std::vector<int32_t> sorted = at;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::unique_ptr<OT_FEATURE>> taken;
    for (int32_t f : at)
        taken.push_back(std::move(features[size_t(f)]));
    for (size_t i = 0; i < sorted.size(); ++i)
        features[size_t(sorted[i])] = std::move(taken[i]);
    for (size_t l = firstConverted; l < lookups.size(); ++l)
        for (const auto& s : lookups[l]->subtables)
            s->RegisterClasses(*this);
}
