/*
 * Builds a table of character metrics from a font at given master weights, and compares such a
 * table with a font. LoadFromFont picks the encoding, copies and scales the font-wide values,
 * makes one record per glyph and then adds the kerning. Lengths are converted from the font's
 * units per em to the file's own, which loading preserves. Kerning partners are stored as
 * positions in the character list, not as font glyph indexes, so going back to the font is done by
 * name. The selection form makes a numbered subset and stops before the kerning.
 */
#include "outline/font/METRICSFILE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FONT.h"

namespace
{

// Halves go down: 500.5 becomes 500 and -0.5 becomes -1.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// The advance of a glyph blended at the weights.
int32_t BlendedAdvance(const GLYPH& g, const MMWEIGHTS& w)
{
    if (g.masters <= 1)
        return g.GetAdvance(0).x;
    // A weighted sum over the masters, rounded once at the end: advances 400 and 600 at weights
    // 0.25 and 0.75 give 550.
    double s = 0;
    for (int32_t m = 0; m < g.masters && m < MAXMASTERS; ++m)
        s += w.x[m] * g.GetAdvance(m).x;
    return Round(s);
}

SRECT BlendedBox(const GLYPH& g, const MMWEIGHTS& w)
{
    if (g.masters <= 1)
        return g.GetBounds(0);
    // The outline is blended first and then measured. Blending the masters' boxes instead could be
    // wrong, because different points may be the extremes in different masters.
    CONTOUR blended(&g, -1, &w);
    return blended.GetBounds(0);
}

} // namespace

int32_t CHARMETRIC::FindKern(int32_t right) const
{
    for (size_t i = 0; i < kerning.size(); ++i)
        if (kerning[i].right == right)
            return static_cast<int32_t>(i);
    return -1;
}

void CHARMETRIC::SetKern(int32_t right, int32_t amount)
{
    // An amount of 0 removes the pair, and setting 0 for a pair that does not exist adds nothing.
    const int32_t at = FindKern(right);
    if (at >= 0) {
        if (amount == 0)
            kerning.erase(kerning.begin() + at);
        else
            kerning[static_cast<size_t>(at)].amount = amount;
    } else if (amount != 0) {
        kerning.push_back({right, amount});
    }
}

int32_t CHARMETRIC::GetKern(int32_t right) const
{
    const int32_t at = FindKern(right);
    // A result of 0 can mean no pair or a stored amount of 0.
    return at >= 0 ? kerning[static_cast<size_t>(at)].amount : 0;
}

METRICSFILE::METRICSFILE(bool loadEncoding)
{
    values.InitEmpty();
    if (loadEncoding)
        GlobalEncodingFiles().LoadById(&encoding, 1, true);
    slotCount = encoding.GetCount();
}

// Delegates without loading an encoding, because LoadFromFont loads the one that a selection uses.
METRICSFILE::METRICSFILE(FONT* font, const MMWEIGHTS* weights, const int32_t* selection) : METRICSFILE(false)
{
    LoadFromFont(font, weights, 0, selection);
}

METRICSFILE::METRICSFILE(FONT* font, const MMWEIGHTS* weights, int32_t withNames) : METRICSFILE(true)
{
    LoadFromFont(font, weights, withNames, nullptr);
}

int32_t METRICSFILE::FindCharMetric(const char* name, int32_t& index) const
{
    index = -1;
    if (!name)
        return 0;
    // Characters without a name are passed over, and with duplicate names the first one is found.
    for (size_t i = 0; i < characters.size(); ++i)
        if (!characters[i].name.empty() && characters[i].name == name) {
            index = static_cast<int32_t>(i);
            return 1;
        }
    return 0;
}

void METRICSFILE::CompareWithFont(FONT& font, int32_t master, METRICSCOMPARISON& r) const
{
    r = METRICSCOMPARISON();
    r.characters = static_cast<int32_t>(characters.size());
    // Brings the font's advances to the file's units: with a 1000-unit file and a 2048-unit font,
    // an advance of 1024 compares as 500.
    const double s = font.info.unitsPerEm ? static_cast<double>(info.unitsPerEm) / font.info.unitsPerEm : 1.0;
    int64_t diff = 0, absDiff = 0, widthSum = 0;
    for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
        const GLYPH* glyph = font.GetGlyph(g);
        int32_t c = -1;
        if (!glyph || !glyph->name || !FindCharMetric(glyph->name, c))
            continue;
        ++r.matched;
        const int32_t f = Round(glyph->GetAdvance(master).x * s);
        // Positive when the file's character is wider than the font's glyph.
        const int32_t d = characters[static_cast<size_t>(c)].width - f;
        diff += d;
        absDiff += std::abs(d);
        widthSum += std::abs(f);
        r.wider += d > 0;
        r.narrower += d < 0;
        for (const CHARKERN& k : characters[static_cast<size_t>(c)].kerning) {
            // The partner is a position in the character list, so it is checked against that list
            // and then looked up in the font by name. Partners the font lacks are not counted as
            // pairs.
            if (k.right < 0 || k.right >= static_cast<int32_t>(characters.size()))
                continue;
            int32_t right = -1;
            if (!font.FindGlyph(characters[static_cast<size_t>(k.right)].name.c_str(), right, 0))
                continue;
            ++r.kernPairs;
            // Only the glyph's own keyed values are searched, and the amounts are not compared.
            r.missingPairs += glyph->FindKeyedValue(right) < 0;
        }
    }
    r.equal = r.matched - r.wider - r.narrower;
    if (r.matched > 0) {
        // One minus the total difference over the total font width: differences of 10 in all
        // against widths of 1100 give about 0.99. The clamp holds it at 0 when the differences
        // exceed the widths, and the mean drops its fraction toward zero.
        r.agreement = widthSum ? std::clamp(1.0 - static_cast<double>(absDiff) / static_cast<double>(widthSum), 0.0, 1.0) : 0.0;
        r.meanDifference = static_cast<int32_t>(diff / r.matched);
    }
}

void METRICSFILE::LoadFromFont(FONT* font, const MMWEIGHTS* weights, int32_t withNames, const int32_t* selection)
{
    if (!font)
        return;
    const MMWEIGHTS w = weights ? *weights : font->info.weights;
    // Must be worked out before the font's information replaces info below, while info still holds
    // the file's units per em. A font without units per em is taken over unscaled.
    const double s = font->info.unitsPerEm ? static_cast<double>(info.unitsPerEm) / font->info.unitsPerEm : 1.0;
    const double s2 = font->tt.unitsPerEm ? static_cast<double>(info.unitsPerEm) / font->tt.unitsPerEm : 1.0;
    if (selection) {
        GlobalEncodingFiles().LoadById(&encoding, 2, true);
    } else if (font->mapMode == FONT::kMapEncoding) {
        if (font->encoding)
            encoding.Assign(font->encoding.get());
        encodingId = font->codePageMode;
    } else if (font->mapMode >= FONT::kMapCodeRange && font->mapMode <= FONT::kMapGlyphOrder) {
        encoding.Clear();
        // Builds the encoding from the glyphs the font maps to codes 0 to 255; codes without a
        // named glyph stay unset after the clear.
        for (int32_t u = 0; u < 256; ++u)
            if (const GLYPH* g = font->GetGlyph(font->GlyphForCharCode(u)); g && g->name)
                encoding.SetName(u, g->name);
        encodingId = 0;
    }
    // Saved across the assignment, which would otherwise put the font's units per em in place of
    // the file's.
    const uint16_t fileUnits = info.unitsPerEm;
    info = font->info;
    info.unitsPerEm = fileUnits;
    font->ComputeAverageWidth(-1);
    values = font->BlendMasterValues(w);
    auto scaleArray = [&](MASTERVALUES::Array a) {
        // The counts come from the information just copied from the font, and only the valid
        // entries are scaled.
        for (int32_t i = 0; i < ClampedCount(info.blueCounts[a], a); ++i)
            values.Value(a, i) = Round(values.Value(a, i) * s);
    };
    for (int32_t a = 0; a < MASTERVALUES::kArrays; ++a)
        scaleArray(static_cast<MASTERVALUES::Array>(a));
    for (int32_t* v : {&values.stdHW, &values.stdVW, &values.averageWidth, &values.maxAdvance, &values.blueShift,
                       &values.blueFuzz, &values.ascender, &values.descender, &values.xHeight, &values.capHeight})
        *v = Round(*v * s);
    values.blueScale *= s;
    if (withNames) {
        // Both names are built from the font's own strings, so the name just stored in info does
        // not feed into the next one.
        info.fontName = font->axes.MakeInstanceFileName(font->info.fontName.c_str(), w, "_");
        info.menuName = info.fontName;
        info.macName = info.fontName;
        info.fullName = font->axes.MakeInstanceFileName(font->info.fullName.c_str(), w, " ");
    }
    info.weightName = font->GetWeightName(w);
    // Dropped and gathered anew from the glyph boxes below, which are already in file units.
    values.fontBox = SRECT{32767, 32767, -32767, -32767};
    // The first number of a selection is its record count, including the blank first record.
    // Record i takes its glyph from selection[i + 1], so a count of 3 uses entries 2 and 3, and
    // entry 1 is not read.
    const int32_t n = selection ? std::max(selection[0], 0) : font->GetGlyphCount();
    // Maps a font glyph index to its character record, -1 for glyphs without one; the kerning step
    // below depends on it.
    std::vector<int32_t> recordOf(static_cast<size_t>(std::max(n, font->GetGlyphCount())), -1);
    const size_t first = characters.size();
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<GLYPH> temporary;
        const GLYPH* g = nullptr;
        int32_t index = i;
        if (selection && i == 0) {
            // Record 0 of a selection is an empty one-master glyph half an em wide, so 1000 units
            // give 500. The owner is declared outside this block because g points to it for the
            // rest of the round.
            temporary = std::make_unique<GLYPH>(1);
            temporary->advances[0].x = static_cast<int16_t>(Round(font->info.unitsPerEm * 0.5));
            g = temporary.get();
        } else {
            index = selection ? selection[i + 1] : i;
            g = font->GetGlyph(index);
        }
        if (!g)
            continue;
        CHARMETRIC c;
        if (!selection)
            c.name = g->name ? g->name : "";
        else if (i == 0)
            c.name = ".notdef";
        else if (const char* slotName = encoding.GetName(i + 62))
            c.name = slotName;
        c.width = static_cast<int16_t>(Round(BlendedAdvance(*g, w) * s));
        SRECT box{0, 0, 0, 0};
        if (g->HasParts(0x1) || g->HasParts(0x20)) {
            const SRECT b = BlendedBox(*g, w);
            if (!b.IsEmpty())
                box = SRECT{static_cast<int16_t>(Round(b.xMin * s)), static_cast<int16_t>(Round(b.yMin * s)),
                            static_cast<int16_t>(Round(b.xMax * s)), static_cast<int16_t>(Round(b.yMax * s))};
        }
        c.box = box;
        values.fontBox.Include(box);
        // Noted before the record is appended, when the list size is exactly the position it will
        // get.
        if (!(selection && i == 0) && index >= 0 && static_cast<size_t>(index) < recordOf.size())
            recordOf[static_cast<size_t>(index)] = static_cast<int32_t>(characters.size());
        characters.push_back(std::move(c));
    }
    const bool useExtents = font->params ? font->params->Get(43) != 0 : false;
    if (useExtents && font->tt.winAscent != 0) {
        // These come from the TrueType values, so they use that scale. The descent is stored as a
        // distance downward and is negated to become the lower edge.
        values.fontBox.yMax = static_cast<int16_t>(Round(font->tt.winAscent * s2));
        values.fontBox.yMin = static_cast<int16_t>(-Round(font->tt.winDescent * s2));
    }
    if (selection)
        return;
    (void)first;
    // Every pair the font kerns: its own pairs and its class pairs expanded.
    std::vector<FONT::FLATPAIR> pairs;
    font->FlattenKerning(pairs, 0, 0, nullptr, 0, nullptr, 0);
    for (const FONT::FLATPAIR& pair : pairs) {
        if (pair.left < 0 || pair.right < 0 || static_cast<size_t>(pair.left) >= recordOf.size() ||
            static_cast<size_t>(pair.right) >= recordOf.size())
            continue;
        const int32_t rec = recordOf[static_cast<size_t>(pair.left)];
        const int32_t right = recordOf[static_cast<size_t>(pair.right)];
        // Glyphs can lack a record, and a pair needs one on both sides.
        if (rec < 0 || right < 0)
            continue;
        const size_t masters = pair.values.size();
        double v = 0;
        // A single value counts in full. With two masters at equal weights, -40 and -80 blend to
        // -60, which a scale of 0.5 turns into -30.
        for (size_t m = 0; m < masters && m < static_cast<size_t>(MAXMASTERS); ++m)
            v += (masters > 1 ? w.x[m] : 1.0) * pair.values[m];
        characters[static_cast<size_t>(rec)].kerning.push_back({right, Round(v * s)});
    }
}

std::string ReadAfmLine(std::istream& in, int32_t n)
{
    std::string out;
    if (!in.good())
        return out;
    char c;
    // At most n characters are returned, and the rest of a longer line comes with the next call.
    // Either end character closes a line, so a CR LF pair yields an additional empty result; an
    // empty string therefore does not mean the end of the stream.
    while (static_cast<int32_t>(out.size()) < n && in.get(c)) {
        if (c == '\r' || c == '\n')
            break;
        // Leading blanks and control characters are skipped without counting toward n. The signed
        // comparison also skips leading bytes from 128 up.
        if (out.empty() && static_cast<signed char>(c) <= 32)
            continue;
        out.push_back(c);
    }
    return out;
}
