// A single-master instance of a multiple-master font at given weights: the
// information with optional style names, the blended per-master values, the
// TrueType stems and zones that follow them, and with a full copy the map,
// classes, stored tables and the blended glyphs.
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphReferences.h"

namespace
{

// Rows of m (a, b) items blended to one item per row.
std::vector<ITEM4A> BlendRows(const std::vector<ITEM4A>& rows, int32_t m, const MMWEIGHTS& w)
{
    std::vector<ITEM4A> out;
    if (m < 1)
        return out;
    // Each row is m neighbouring items, one per master, and Blend steps from master to master by
    // the item size. An incomplete last row is dropped: five items with m = 2 give two results.
    for (size_t r = 0; r + static_cast<size_t>(m) <= rows.size(); r += static_cast<size_t>(m))
        out.push_back(ITEM4A{Wrap16(w.Blend(&rows[r].a, sizeof(ITEM4A))), Wrap16(w.Blend(&rows[r].b, sizeof(ITEM4A)))});
    return out;
}

} // namespace

// A one-master glyph blended from every master of g at the weights.
GLYPH* BlendGlyphInstance(const GLYPH& g, const MMWEIGHTS& weights)
{
    // With a single master there is nothing to blend, so the glyph is copied, and its mark and
    // anchors are carried over if need be. In both cases the caller owns the glyph returned.
    if (g.masters <= 1) {
        GLYPH* copy = CopyGlyph(g);
        if (copy) {
            copy->mark = g.mark;
            if (g.anchors && !copy->anchors)
                copy->anchors = new GLYPHANCHORS(*g.anchors);
        }
        return copy;
    }
    MMWEIGHTS w;
    w.CopyFrom(&weights);
    // The weights may cover fewer masters than the glyph has. The extra ones get weight 0, so the
    // blends over g.masters entries do not use leftover values.
    for (int32_t k = w.count; k < g.masters && k < MAXMASTERS; ++k)
        w.x[k] = w.y[k] = 0.0;
    w.count = g.masters;
    const int32_t m = g.masters;
    auto d = std::make_unique<GLYPH>(1);
    {
        // The temporary contour holds the blended outline; its nodes are appended to the new glyph
        // before the block ends and destroys it.
        CONTOUR blended(&g, -1, &w);
        d->AppendNodesFrom(&blended, 0, blended.count);
    }
    d->SetName(g.name, 0);
    d->CopyUnicodesFrom(&g);
    d->nameAgrees = g.nameAgrees;
    // The stride is the size of a whole advance, so Blend goes from one master's x to the next
    // master's x and passes over y.
    d->advances[0].x = Wrap16(w.Blend(&g.advances[0].x, sizeof(GLYPHADVANCE)));
    d->advances[0].y = Wrap16(w.Blend(&g.advances[0].y, sizeof(GLYPHADVANCE)));
    d->masterValues[0] = Wrap16(w.Blend(g.masterValues, sizeof(int16_t)));
    if (g.hints) {
        d->hints = new GLYPHHINTS(1);
        d->hints->horizontal = BlendRows(g.hints->horizontal, m, w);
        d->hints->vertical = BlendRows(g.hints->vertical, m, w);
        // The replacement data is copied as it stands; only hint positions and widths differ by
        // master.
        d->hints->replacement = g.hints->replacement;
    }
    if (g.guides) {
        d->guides = new HINTDATA(1);
        d->guides->horizontal = BlendRows(g.guides->horizontal, m, w);
        d->guides->vertical = BlendRows(g.guides->vertical, m, w);
    }
    if (g.components) {
        d->components = new std::vector<COMPONENT>();
        for (const COMPONENT& c : *g.components) {
            // A component with fewer entries than masters is left out, because blending it would
            // read past the end of its list.
            if (static_cast<int32_t>(c.masters.size()) < m)
                continue;
            COMPONENT one;
            // The glyph index is kept, so it stays right only if the instance's glyphs keep the
            // source's order, as MakeInstance arranges.
            one.glyph = c.glyph;
            COMPONENTMASTER b;
            b.dx = Wrap16(w.Blend(&c.masters[0].dx, sizeof(COMPONENTMASTER)));
            b.dy = Wrap16(w.Blend(&c.masters[0].dy, sizeof(COMPONENTMASTER)));
            // Scales are blended as doubles, while the offsets are wrapped to 16-bit integers.
            b.sx = w.BlendDouble(&c.masters[0].sx, sizeof(COMPONENTMASTER));
            b.sy = w.BlendDouble(&c.masters[0].sy, sizeof(COMPONENTMASTER));
            one.masters = {b};
            d->components->push_back(one);
        }
    }
    if (g.anchors)
        d->anchors = new GLYPHANCHORS(*g.anchors, -1, &w, m);
    if (g.keyedValues) {
        d->keys = g.keys;
        d->keyedValues = new std::vector<int16_t>();
        // Values are stored as one row of m per key. Three keys in a two-master glyph have six
        // values, which become three.
        for (size_t r = 0; r + static_cast<size_t>(m) <= g.keyedValues->size(); r += static_cast<size_t>(m))
            d->keyedValues->push_back(Wrap16(w.Blend(&(*g.keyedValues)[r], sizeof(int16_t))));
        // Keys and values run in parallel, so the key list is brought to the number of complete
        // rows.
        d->keys.resize(d->keyedValues->size());
    }
    CopyGlyphPictureAndFlags(g, *d);
    return d.release();
}

namespace
{

// The family name without a trailing "MM" (and the blank before it).
std::string BaseName(const std::string& family)
{
    // An empty family name becomes "Untitled", and long names are cut to 254 bytes before the
    // ending is looked at.
    std::string base = family.empty() ? "Untitled" : family.substr(0, 254);
    if (base.size() > 2 && base.compare(base.size() - 2, 2, "MM") == 0) {
        // "Sample MM" and "SampleMM" both give "Sample". The length tests keep the result from
        // becoming empty: "MM" alone stays, and " MM" leaves the blank.
        const bool longEnough = base.size() >= 4;
        base.resize(base.size() - 2);
        if (longEnough && !base.empty() && base.back() == ' ')
            base.pop_back();
    }
    return base;
}

std::string PostScriptName(const std::string& text)
{
    std::string out;
    // Drops blanks, control characters and the listed punctuation, so "Sample-Semi Bold" becomes
    // "Sample-SemiBold". The unsigned cast keeps bytes from 0x80 up, and a zero byte fails the
    // first test before strchr could match it with the end of its list.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= '!' && !std::strchr("[]{}/\\'\"&*%", c))
            out += c;
    return out;
}

// Zones and stems of the instance follow its blended Private values where
// the source's TrueType lists mirror the source's first master.
void BlendTrueTypeStems(const FONT& source, FONT& out)
{
    const MASTERVALUES& s = source.masterValues[0];
    const MASTERVALUES& b = out.masterValues[0];
    const int32_t blues = ClampedCount(source.info.blueCounts[MASTERVALUES::kBlueValues], MASTERVALUES::kBlueValues);
    const int32_t others = ClampedCount(source.info.blueCounts[MASTERVALUES::kOtherBlues], MASTERVALUES::kOtherBlues);
    // A zone mirrors a pair of values when it starts at the lower one and its width reaches
    // exactly to the upper one.
    auto spans = [](const ZONE& z, int32_t lo, int32_t hi) { return z.position == lo && z.position + z.width == hi; };
    auto set = [](ZONE& z, int32_t lo, int32_t hi) {
        z.Clear();
        z.position = Wrap16(lo);
        z.width = Wrap16(hi - lo);
    };
    // First zone list: BlueValues pairs 1 onwards.
    std::vector<ZONE>& top = out.tt.topZones;
    const std::vector<ZONE>& srcTop = source.tt.topZones;
    // Three top zones need eight BlueValues: pair 0 belongs to the bottom list, and zone k takes
    // values 2k + 2 and 2k + 3. Both fonts' lists must also have the same length, as they are
    // walked together.
    if (blues == 2 * static_cast<int32_t>(srcTop.size()) + 2 && top.size() == srcTop.size()) {
        // It is all or nothing: one zone that does not match the first master leaves the whole
        // list as copied, so zones set by hand are not overwritten.
        bool match = true;
        for (size_t k = 0; k < srcTop.size() && match; ++k)
            match = spans(srcTop[k], s.Value(MASTERVALUES::kBlueValues, 2 * static_cast<int32_t>(k) + 2),
                          s.Value(MASTERVALUES::kBlueValues, 2 * static_cast<int32_t>(k) + 3));
        for (size_t k = 0; k < top.size() && match; ++k)
            set(top[k], b.Value(MASTERVALUES::kBlueValues, 2 * static_cast<int32_t>(k) + 2),
                b.Value(MASTERVALUES::kBlueValues, 2 * static_cast<int32_t>(k) + 3));
    }
    // Second zone list: the first BlueValues pair, then the OtherBlues pairs.
    std::vector<ZONE>& bottom = out.tt.bottomZones;
    const std::vector<ZONE>& srcBottom = source.tt.bottomZones;
    // One zone comes from BlueValues and the rest from OtherBlues, so four OtherBlues need three
    // zones. Zone 2 then takes OtherBlues 2 and 3.
    if (!srcBottom.empty() && 2 * static_cast<int32_t>(srcBottom.size()) == others + 2 && blues >= 2 &&
        bottom.size() == srcBottom.size()) {
        auto lo = [](const MASTERVALUES& v, size_t k) {
            return k == 0 ? v.Value(MASTERVALUES::kBlueValues, 0)
                          : v.Value(MASTERVALUES::kOtherBlues, 2 * static_cast<int32_t>(k - 1));
        };
        auto hi = [](const MASTERVALUES& v, size_t k) {
            return k == 0 ? v.Value(MASTERVALUES::kBlueValues, 1)
                          : v.Value(MASTERVALUES::kOtherBlues, 2 * static_cast<int32_t>(k - 1) + 1);
        };
        bool match = true;
        for (size_t k = 0; k < srcBottom.size() && match; ++k)
            match = spans(srcBottom[k], lo(s, k), hi(s, k));
        for (size_t k = 0; k < bottom.size() && match; ++k)
            set(bottom[k], lo(b, k), hi(b, k));
    }
    auto stems = [&](std::vector<STEM>& list, const std::vector<STEM>& srcList, MASTERVALUES::Array a,
                     const char* format) {
        const int32_t n = ClampedCount(source.info.blueCounts[a], a);
        if (static_cast<int32_t>(srcList.size()) != n || list.size() != srcList.size())
            return;
        // The widths must agree with the first master's values one by one and in the same order;
        // otherwise the list stays as copied.
        for (int32_t i = 0; i < n; ++i)
            if (srcList[static_cast<size_t>(i)].width != s.Value(a, i))
                return;
        for (int32_t i = 0; i < n; ++i) {
            STEM& stem = list[static_cast<size_t>(i)];
            // A name that was made from the width is made again from the new one: when a
            // horizontal stem goes from 80 to 92, "Y: 80" becomes "Y: 92". Other names are kept.
            // Width and name must be read before Clear.
            char oldName[32];
            std::snprintf(oldName, sizeof oldName, format, static_cast<int>(stem.width));
            const bool generated = stem.name == oldName;
            const std::string name = stem.name;
            stem.Clear();
            stem.SetWidth(Wrap16(b.Value(a, i)), out.info.unitsPerEm);
            if (generated) {
                char newName[32];
                std::snprintf(newName, sizeof newName, format, static_cast<int>(stem.width));
                stem.name = newName;
            } else {
                stem.name = name;
            }
        }
    };
    stems(out.tt.horizontalStems, source.tt.horizontalStems, MASTERVALUES::kStemSnapH, "Y: %d");
    stems(out.tt.verticalStems, source.tt.verticalStems, MASTERVALUES::kStemSnapV, "X: %d");
}

} // namespace

// Fills *out with a one-master version of this font, creating the font if *out is null; the caller
// then owns it. Null weights mean the font's current ones. Without fullCopy the map, classes,
// tables and glyphs of an existing target are left alone.
void FONT::MakeInstance(FONT** out, const MMWEIGHTS* weightsIn, int32_t fullCopy, const char* style)
{
    if (!out)
        return;
    MMWEIGHTS w;
    if (weightsIn)
        w.CopyFrom(weightsIn);
    else
        w.CopyFrom(&weights);
    if (!*out)
        *out = new FONT(0);
    FONT& f = **out;
    // Blending a font into itself would overwrite the masters it is read from.
    if (&f == this)
        return;
    f.info.CopyFrom(info);
    f.info.styleName = info.styleName;

    // A null style keeps the copied names. With family "Sample MM" and style "Bold" the full name
    // is "Sample Bold" and the font name "Sample-Bold". An empty style gives the family name
    // alone, without separator.
    if (style) {
        const std::string base = BaseName(info.familyName);
        const std::string s = style;
        f.info.styleName = s;
        f.info.familyName = base;
        f.info.menuName = base;
        f.info.fullName = s.empty() ? base : base + " " + s;
        f.info.macName = f.info.fullName;
        f.info.fontName = PostScriptName(s.empty() ? base : base + "-" + s);
        f.info.weightName = "Normal";
        f.info.weightClass = 400;
        f.info.widthName = "Normal";
        std::array<double, 4> design{};
        axes.WeightsToDesign(w, design);
        for (int32_t a = 0; a < axes.axisCount; ++a) {
            const std::string& axisName = axes.axes[static_cast<size_t>(a)].name;
            // The axis is recognised by its name, regardless of case. Its design value is turned
            // into an entry of the weight table, and class and name both come from that entry, so
            // they agree.
            if (strcasecmp(axisName.c_str(), "weight") == 0) {
                const int32_t index = WeightClassToNameIndex(static_cast<int32_t>(design[static_cast<size_t>(a)]));
                f.info.weightClass = WeightClassAt(index);
                f.info.weightName = WeightName(f.info.weightClass);
            } else if (strcasecmp(axisName.c_str(), "width") == 0) {
                const double v = design[static_cast<size_t>(a)];
                // Values from 500 to 700 inclusive keep the "Normal" set above.
                if (v < 500)
                    f.info.widthName = "Condensed";
                else if (v > 700)
                    f.info.widthName = "Expanded";
            }
        }
    }
    f.info.weights.Init(1);
    f.info.weights.SelectMaster(0);
    f.extra = extra;
    f.extraByte = extraByte;
    f.metricsString = metricsString;
    f.sourceFile = sourceFile;
    f.defaultGlyphName = defaultGlyphName;
    // The parameters get their own copy, so later changes in one font do not show in the other.
    f.params = params ? std::make_unique<FONTPARAMS>(*params) : nullptr;
    f.paramsFlags = paramsFlags;
    f.glyphIndexList = glyphIndexList;

    info.weightName = GetWeightName(w);

    // The target may be a font already in use, so a missing encoding is cleared there and not just
    // left uncopied. The saved encoding and the guides are handled alike.
    if (encoding) {
        f.encoding = std::make_unique<ENCODING>();
        f.encoding->SetNames(encoding.get());
    } else {
        f.encoding.reset();
    }
    if (savedEncoding) {
        f.savedEncoding = std::make_unique<ENCODING>();
        f.savedEncoding->SetNames(savedEncoding.get());
    } else {
        f.savedEncoding.reset();
    }
    f.codePageMode = codePageMode;
    f.codePage = codePage;

    const MASTERVALUES blended = BlendMasterValues(w);
    // Entry 0 holds the blended values. The list then gets the source's length with default
    // entries, and at least one entry exists for code that reads the first.
    f.masterValues.assign(1, blended);
    f.masterValues.resize(std::max<size_t>(masterValues.size(), 1));
    // Empty axes and a single weight go with the one-master data, so the instance has nothing left
    // to blend.
    f.axes = MMAXES();
    f.weights.Init(1);
    // Must come before BlendTrueTypeStems, which edits these copied lists in place and compares
    // their lengths with the source's.
    f.tt.CopyFrom(tt, 0xFFFF);
    if (guides) {
        f.guides = std::make_unique<HINTDATA>(1);
        f.guides->horizontal = BlendRows(guides->horizontal, guides->masters, w);
        f.guides->vertical = BlendRows(guides->vertical, guides->masters, w);
    } else {
        f.guides.reset();
    }

    // With one master, or a first weight of exactly 1, the copied lists are kept, as they are
    // matched against the first master's values anyway.
    if (GetMasterCount() > 1 && w.x[0] != 1.0)
        BlendTrueTypeStems(*this, f);

    if (fullCopy) {
        f.mapMode = mapMode;
        f.unicodeTable = unicodeTable;
        f.codePairs = codePairs;
        f.slotMap = slotMap;
        f.explicitCodes = explicitCodes;
        f.firstCode = firstCode;
        f.lastCode = lastCode;
        f.slotCount = slotCount;
        f.mapValid = mapValid;
        f.lastSlot = lastSlot;
        f.CopyClassesFrom(*this, 0x1000, nullptr);
        f.tables = tables;
        f.instances.clear();
        // Frees the glyphs a reused target still owns before their pointers are overwritten.
        for (GLYPH* g : f.glyphs)
            delete g;
        // The array gets the source's length and null entries stay null, so glyph indexes do not
        // change and the copied slot map, code tables and components remain valid.
        f.glyphs.assign(glyphs.size(), nullptr);
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i])
                f.glyphs[i] = BlendGlyphInstance(*glyphs[i], w);
        f.DropNameIndex();
    }
    f.SetModified(1);
}
