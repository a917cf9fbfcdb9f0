#include "outline/opentype/TTReaderOptions.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "core/Rounding.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/CURVEFITTER.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/IMAGELIST.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "outline/engine/TTGLYPHDATA.h"
#include "outline/files/BlueZones.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTBuffer.h"
#include "outline/opentype/OTF_FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTGlyphConvert.h"
#include "sfnt/TTF.h"
#include "sfnt/ebdtTABLE.h"
#include "sfnt/glyfTABLE.h"

namespace {

int16_t Clamp16(double v) { return int16_t(std::clamp(RoundHalfDownToInt(v), -32768, 32767)); }

struct OUTLINEPOINT
{
    SPOINT p;
    bool on = true;
};

// The contours of a one-master quadratic glyph, each from its move.
std::vector<std::vector<OUTLINEPOINT>> Contours(const GLYPH& g)
{
    std::vector<std::vector<OUTLINEPOINT>> out;
    for (int32_t i = 0; i < g.count; ++i) {
        const uint8_t* n = g.GetNode(i);
        if (n[0] == NODE_MOVE || out.empty())
            out.emplace_back();
        out.back().push_back(OUTLINEPOINT{Node::GetPoint(n, 1, 0, 0), n[0] != NODE_QCURVE});
    }
    return out;
}

// The outline redrawn: each contour from its first point, the others in
// order or, reversed, from the last back to the second; as quadratic nodes
// or through the curve fitter as cubics.
void Redraw(GLYPH& g, int32_t options)
{
    if (g.masters != 1 || g.count == 0)
        return;
    std::vector<std::vector<OUTLINEPOINT>> contours = Contours(g);
    if (options & kTTReverse)
        for (auto& c : contours)
            if (c.size() > 2)
                std::reverse(c.begin() + 1, c.end());
    CONTOUR out(1);
    if (options & kTTFitCurves) {
        SIMPLE_ITERATOR writer(&out);
        writer.Begin();
        CURVEFITTER fitter(&writer);
        for (const auto& c : contours) {
            fitter.Start(LPOINT{c[0].p.x, c[0].p.y}, 0);
            for (size_t k = 1; k < c.size(); ++k)
                fitter.AddPoint(LPOINT{c[k].p.x, c[k].p.y}, c[k].on ? 1 : 0);
            fitter.Finish();
        }
        writer.End();
    } else {
        for (const auto& c : contours)
            for (size_t k = 0; k < c.size(); ++k) {
                NODEBUF node;
                node.Set(1, k == 0 ? NODE_MOVE : c[k].on ? NODE_LINE : NODE_QCURVE, &c[k].p);
                out.AppendNode(node.bytes);
            }
    }
    if (out.error == 0)
        g.TakeBuffer(&out);
}

} // namespace

namespace {

// A composite's components: its own when it is loaded, else read from the
// file into a list kept per thread. Null when they can't be read.
const std::vector<TTComponent>* ComponentsOf(TTGLYPH& glyph)
{
    if (glyph.IsResident() || glyph.IsLoaded())
        return &glyph.GetComponents();
    thread_local std::vector<TTComponent> read;
    return glyph.ReadComponents(read) == kTTErrNone ? &read : nullptr;
}

// Glyph i of the glyf table, as TTF::GetGlyph gives it, the table looked up once.
TTGLYPH* GlyphAt(const glyfTABLE* glyf, int32_t i)
{
    return glyf && i >= 0 && i < glyf->GetChildCount() ? glyf->GetGlyph(i) : nullptr;
}

bool KeepsParts(const TTF& ttf, const TTGLYPH* glyph, const std::vector<TTComponent>& parts)
{
    if (parts.empty())
        return false;
    const glyfTABLE* glyf = ttf.GetGlyf();
    const auto count = static_cast<uint16_t>(glyf ? glyf->GetChildCount() : 0);
    for (const TTComponent& c : parts) {
        // Points matched instead of offsets, rotation or slant, and nested
        // composites are decomposed.
        if (!(c.flags & kArgsAreXY) || ((c.flags & kHaveTwoByTwo) && (c.scale01 != 0 || c.scale10 != 0)) ||
            c.glyphIndex >= count)
            return false;
        TTGLYPH* part = GlyphAt(glyf, c.glyphIndex);
        if (!part || part == glyph || part->ReadKind() != kGlyphSimple)
            return false;
    }
    return true;
}

} // namespace

bool KeepsComponents(const TTF& ttf, TTGLYPH* glyph)
{
    if (!glyph || glyph->ReadKind() != kGlyphComposite)
        return false;
    const std::vector<TTComponent>* parts = ComponentsOf(*glyph);
    return parts && KeepsParts(ttf, glyph, *parts);
}

std::unique_ptr<GLYPH> ConvertTrueTypeGlyphWith(const TTF& ttf, TTGLYPH* tg, double scale, int32_t options)
{
    if (!tg)
        return nullptr;
    // A composite's components are read without loading it; one that stays
    // components is made from them.
    const std::vector<TTComponent>* parts = nullptr;
    if (tg->ReadKind() == kGlyphComposite && !(parts = ComponentsOf(*tg)))
        return nullptr;
    if (!(options & kTTDecompose) && parts && KeepsParts(ttf, tg, *parts)) {
        auto glyph = std::make_unique<GLYPH>(1);
        glyph->advances[0].x = Clamp16(tg->advanceWidth * scale);
        if (tg->advanceHeight != 0)
            glyph->advances[0].y =
                Clamp16((static_cast<double>(tg->yMax) + tg->topSideBearing - tg->advanceHeight) * scale);
        // Grid rounding and instructions as the first component has them.
        constexpr uint32_t kFromFirst = kRoundXYToGrid | kHaveInstructions;
        glyph->flags = (glyph->flags & ~kFromFirst) | (parts->front().flags & kFromFirst);
        glyph->components = new std::vector<COMPONENT>();
        glyph->components->reserve(parts->size());
        const glyfTABLE* glyf = ttf.GetGlyf();
        for (const TTComponent& c : *parts) {
            COMPONENT part;
            part.glyph = c.glyphIndex;
            COMPONENTMASTER m;
            if (c.flags & kHaveScale)
                m.sx = m.sy = c.scale / 16384.0;
            if (c.flags & (kHaveXYScale | kHaveTwoByTwo)) {
                m.sx = c.xscale / 16384.0;
                m.sy = c.yscale / 16384.0;
            }
            // Each outline stands at its own left side bearing; the composite
            // is placed by its bearing as a whole, so each component moves by
            // the difference. Offsets arrive in the target units, as the points do.
            const TTGLYPH* source = GlyphAt(glyf, c.glyphIndex);
            const double shift = (tg->leftSideBearing - tg->xMin) -
                                 (source ? m.sx * (source->leftSideBearing - source->xMin) : 0.0);
            m.dx = Clamp16(tg->Scale(RoundHalfDownToInt(c.argument1 + shift)));
            m.dy = Clamp16(tg->Scale(c.argument2));
            part.masters.assign(1, m);
            glyph->components->push_back(std::move(part));
        }
        return glyph;
    }
    std::unique_ptr<GLYPH> glyph = ConvertTrueTypeGlyph(tg, scale);
    if (glyph && (options & (kTTReverse | kTTFitCurves)))
        Redraw(*glyph, options);
    return glyph;
}

void AnalyseGlyphHints(FONT& font, GLYPH& glyph)
{
    if (glyph.count == 0 || glyph.masters != 1)
        return;
    glyph.ProcessHints(0, nullptr, 0, nullptr, font.info.unitsPerEm, font.HintParameters());
    glyph.UpdateHintFlags();
}

int32_t AttachStrikeImages(const TTF& ttf, const std::function<GLYPH*(uint32_t)>& glyphOf)
{
    const auto* ebdt = dynamic_cast<const ebdtTABLE*>(ttf.GetTableById(kTTIdEBDT));
    if (!ebdt)
        return 0;
    int32_t attached = 0;
    for (int32_t s = 0; s < ebdt->GetChildCount(); ++s) {
        const TTBitmapTable* strike = ebdt->GetStrike(s);
        if (!strike || strike->bitDepth != 1)
            continue;
        for (int32_t i = 0; i < strike->GetChildCount(); ++i) {
            const TTBitglyphTable* b = strike->GetGlyph(i);
            if (!b || !b->HasImage())
                continue;
            GLYPH* glyph = glyphOf(b->glyphID);
            if (!glyph)
                continue;
            const uint32_t rowBytes = TTBitglyphTable::RowBytes(b->width, 0);
            if (uint64_t{rowBytes} * b->height > b->bitmap.size())
                continue; // rows the bitmap does not hold
            auto image = std::make_unique<IMAGE>();
            if (!image->Allocate(b->width, b->height) || image->rowBytes < int32_t(rowBytes))
                continue;
            for (int32_t row = 0; row < b->height; ++row)
                std::copy_n(b->bitmap.data() + size_t(b->height - 1 - row) * rowBytes, rowBytes,
                            image->data + size_t(row) * size_t(image->rowBytes));
            IMAGEITEM item;
            item.identifier = int16_t(strike->ppem);
            item.value1 = b->bearingX;
            item.value2 = int16_t(b->bottom + b->height);
            item.value3 = int16_t(b->advance);
            item.image = std::move(image);
            glyph->imageList.items.push_back(std::move(item));
            ++attached;
        }
    }
    return attached;
}

namespace {

// A table's bytes in a bounds-checked buffer; false when the font has no
// such table or it lies beyond the file.
bool TableBuffer(const OTF_FONT& container, const char* tag, std::vector<uint8_t>& bytes, OT_BUFFER& buffer)
{
    const OTF_TABLE* table = container.GetTable(MakeTag(tag));
    if (!table || !ReadTableBytes(container, *table, bytes))
        return false;
    buffer.Init(bytes.data(), uint32_t(bytes.size()));
    return true;
}

// The font-wide TrueType hinting values: the programs and control values,
// the maxp limits, the grid-fitting ranges, the VDMX 1:1 entries, head's
// flags, smallest size and direction hint, and the hdmx sizes. A table cut
// short gives what was read before its end.
void ReadHintingData(const OTF_FONT& container, TTINFO& tt)
{
    int32_t k = 0;
    for (const char* tag : {"fpgm", "prep", "cvt "}) {
        const OTF_TABLE* table = container.GetTable(MakeTag(tag));
        std::vector<uint8_t> bytes;
        if (table && ReadTableBytes(container, *table, bytes))
            tt.programs[size_t(k)] = std::move(bytes);
        ++k;
    }
    std::vector<uint8_t> bytes;
    OT_BUFFER b;
    try {
        // maxZones, maxTwilightPoints, maxStorage, maxFunctionDefs,
        // maxInstructionDefs, maxStackElements.
        if (TableBuffer(container, "maxp", bytes, b) && b.ReadULong(0) >= 0x00010000)
            for (size_t i = 0; i < tt.hintingLimits.size(); ++i)
                tt.hintingLimits[i] = b.ReadUShort(uint32_t(14 + 2 * i));
    } catch (const OT_EXCEPTION&) {
    }
    try {
        if (TableBuffer(container, "gasp", bytes, b)) {
            const uint16_t ranges = b.ReadUShort(2);
            tt.gaspRanges.clear();
            for (uint32_t i = 0; i < ranges && ranges <= 100; ++i) {
                const uint16_t maxPpem = b.ReadUShort(4 + 4 * i);
                tt.gaspRanges.push_back({maxPpem, b.ReadUShort()});
            }
        }
    } catch (const OT_EXCEPTION&) {
    }
    try {
        // The group of the first ratio of 1:1 (any x ratio 1, y from 1 to 1).
        if (TableBuffer(container, "VDMX", bytes, b)) {
            const uint16_t ratios = b.ReadUShort(4);
            for (uint32_t r = 0; r < ratios; ++r) {
                const uint32_t at = 6 + 4 * r;
                if (b.ReadByte(at + 1) != 1 || b.ReadByte(at + 2) != 1 || b.ReadByte(at + 3) != 1)
                    continue;
                const uint16_t group = b.ReadUShort(6 + 4 * uint32_t(ratios) + 2 * r);
                const uint16_t records = b.ReadUShort(group);
                tt.triples.clear();
                for (uint32_t e = 0; e < records; ++e) {
                    const uint32_t entry = group + 4 + 6 * e;
                    tt.triples.push_back({int16_t(b.ReadUShort(entry)), int16_t(b.ReadUShort(entry + 2)),
                                          int16_t(b.ReadUShort(entry + 4))});
                }
                break;
            }
        }
    } catch (const OT_EXCEPTION&) {
    }
    try {
        if (TableBuffer(container, "head", bytes, b)) {
            tt.ttFlags |= b.ReadUShort(16);
            tt.lowestRecPpem = b.ReadUShort(46);
            tt.fontDirectionHint = int16_t(b.ReadUShort(48));
        }
    } catch (const OT_EXCEPTION&) {
    }
    tt.ttFlags = (tt.ttFlags & ~0x40000) | 0x10000;
    if (container.GetTable(MakeTag("vhea")))
        tt.ttFlags |= 0x100000;
    std::vector<uint8_t> sizes;
    try {
        if (TableBuffer(container, "hdmx", bytes, b)) {
            const int16_t records = int16_t(b.ReadUShort(2));
            const uint32_t recordSize = b.ReadULong(4);
            // A glyph's widths are a byte per size: at most 255 sizes.
            for (int32_t r = 0; r < records && r < 255; ++r)
                sizes.push_back(b.ReadByte(uint32_t(std::min<uint64_t>(8 + uint64_t(r) * recordSize, UINT32_MAX))));
        }
    } catch (const OT_EXCEPTION&) {
    }
    if (!sizes.empty())
        tt.pixelSizes = sizes;
    else
        tt.ttFlags &= ~0x10;
}

// Each glyph's TrueType data in font units: metrics, box, contour ends,
// points and instructions; and with hdmx records its width at every size.
void StoreGlyphData(const OTF_FONT& container, const TTF& ttf, FONT& font)
{
    std::vector<uint8_t> hdmx;
    OT_BUFFER widths;
    uint32_t sizes = 0, recordSize = 0;
    try {
        if (TableBuffer(container, "hdmx", hdmx, widths)) {
            sizes = uint32_t(std::clamp<int32_t>(int16_t(widths.ReadUShort(2)), 0, 255));
            recordSize = widths.ReadULong(4);
        }
    } catch (const OT_EXCEPTION&) {
        sizes = 0;
    }
    const int32_t count = std::min<int32_t>(int32_t(font.glyphs.size()), ttf.GetGlyphCount());
    for (int32_t g = 0; g < count; ++g) {
        GLYPH* glyph = font.glyphs[size_t(g)];
        TTGLYPH* tg = ttf.GetGlyph(g);
        if (!glyph || !tg)
            continue;
        const bool wasLoaded = tg->IsResident() || tg->IsLoaded();
        if (!wasLoaded && tg->Load() != 0)
            continue;
        auto data = std::make_unique<TTGLYPHDATA>();
        data->advanceWidth = tg->advanceWidth;
        data->leftSideBearing = tg->leftSideBearing;
        data->advanceHeight = tg->advanceHeight;
        data->topSideBearing = tg->topSideBearing;
        data->flag = uint8_t(tg->GetKind());
        data->xMin = tg->xMin;
        data->yMin = tg->yMin;
        data->xMax = tg->xMax;
        data->yMax = tg->yMax;
        const std::vector<uint16_t>& ends = tg->GetContourEnds();
        const std::vector<TTPoint>& points = tg->GetPointArray();
        const std::vector<uint8_t>& code = tg->GetInstructions();
        if (!ends.empty() && ends.size() <= 0x7FFF) {
            data->contourEnds = static_cast<uint16_t*>(std::calloc(ends.size(), sizeof(uint16_t)));
            if (data->contourEnds) {
                std::copy(ends.begin(), ends.end(), data->contourEnds);
                data->contourCount = int16_t(ends.size());
            }
        }
        if (!points.empty() && points.size() <= 0x7FFF) {
            data->points = static_cast<TTPOINT*>(std::calloc(points.size(), sizeof(TTPOINT)));
            if (data->points) {
                for (size_t i = 0; i < points.size(); ++i)
                    data->points[i] = TTPOINT{int32_t(points[i].flags & 0xFF), points[i].x, points[i].y};
                data->pointCount = int16_t(points.size());
            }
        }
        if (!code.empty() && code.size() <= 0x7FFF) {
            data->instructions = static_cast<uint8_t*>(std::malloc(code.size()));
            if (data->instructions) {
                std::copy(code.begin(), code.end(), data->instructions);
                data->instructionCount = int16_t(code.size());
            }
        }
        if (!wasLoaded)
            tg->FreeOutline();
        if (sizes > 0) {
            std::vector<uint8_t> row;
            try {
                for (uint32_t r = 0; r < sizes; ++r)
                    row.push_back(widths.ReadByte(uint32_t(std::min<uint64_t>(8 + uint64_t(r) * recordSize + 2 + uint32_t(g), UINT32_MAX))));
            } catch (const OT_EXCEPTION&) {
                row.clear(); // a record cut short: no widths
            }
            if (!row.empty() && (data->metrics = static_cast<uint8_t*>(std::malloc(row.size()))) != nullptr) {
                std::copy(row.begin(), row.end(), data->metrics);
                data->metricsSize = uint8_t(row.size());
            }
        }
        delete glyph->ttData;
        glyph->ttData = data.release();
    }
}

} // namespace

void FinishTrueTypeFont(const OTF_FONT& container, const TTF& ttf, FONT& font, int32_t options)
{
    if (options & kTTBitmaps)
        AttachStrikeImages(ttf, [&font](uint32_t g) { return g < font.glyphs.size() ? font.glyphs[g] : nullptr; });
    if (options & kTTAnalyseHints) {
        // The font's blue values measured from its glyphs and the TrueType
        // zones they give, then six standard stems each way.
        font.ComputeAlignmentZones();
        BuildZonesFromBlues(&font);
        font.CollectStandardStems(0, 6, 6);
    }
    if (options & (kTTKeepTables | kTTKeepLayoutTables)) {
        for (int32_t i = 0; i < container.GetTableCount(); ++i) {
            const OTF_TABLE& table = *container.GetTableAt(i);
            const std::string tag = TagToString(table.tag);
            // Signatures go stale and outlines are the font's own; 'mort' becomes lookups.
            if (tag == "DSIG" || tag == "CFF " || tag == "CFF2" || tag == "mort")
                continue;
            const bool layout = tag == "GDEF" || tag == "GPOS" || tag == "GSUB";
            if (!(options & kTTKeepTables) && !layout)
                continue;
            TABLEDATA kept;
            if (!ReadTableBytes(container, table, kept.data))
                continue; // a table beyond the file is not kept
            kept.tag = int32_t(table.tag);
            font.tables.push_back(std::move(kept));
        }
    }
    if (options & kTTKeepHinting) {
        ReadHintingData(container, font.tt);
        StoreGlyphData(container, ttf, font);
    } else {
        font.tt.SetUnitsPerEm(font.info.unitsPerEm);
    }
    if (options & kTTRemoveEmpty) {
        // From the end, so that the indexes still to visit stay put.
        for (int32_t i = font.GetGlyphCount() - 1; i >= 0; --i) {
            const GLYPH* g = font.glyphs[size_t(i)];
            const bool kept = g && (g->count > 0 || g->advances[0].x != 0 || (g->components && !g->components->empty()));
            if (!kept)
                font.DeleteGlyphs(i, i);
        }
    }
}
