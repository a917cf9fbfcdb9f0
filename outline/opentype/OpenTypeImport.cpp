#include "outline/opentype/OpenTypeImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/font/NAMETABLE.h"
#include "outline/font/OutlineBudget.h"
#include "outline/opentype/CFF_READER.h"
#include "outline/opentype/FontCollection.h"
#include "outline/opentype/OTItemVariations.h"
#include "outline/opentype/TTCmapImport.h"
#include "outline/opentype/TTFontValues.h"
#include "outline/opentype/TTGlyphConvert.h"
#include "outline/opentype/TTReaderOptions.h"
#include "outline/opentype/VariationTables.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/TTObject.h"
#include "sfnt/TTReference.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

namespace {

// The characters a glyph name cannot hold, which become "_".
constexpr std::array<bool, 256> kNotInGlyphName = [] {
    std::array<bool, 256> out{};
    for (const char* c = "-= \\/()[],:;`\"'%$!<>|"; *c; ++c)
        out[static_cast<uint8_t>(*c)] = true;
    return out;
}();

// Longest post name taken, and the room for it as a glyph name.
constexpr size_t kPostNameLength = 255;
using PostNameText = char[kPostNameLength + 2];

// A glyph's post name as a glyph name into `out`, its length the answer (0
// for none; a name may hold zero bytes, where its text ends): a glyph other
// than the first on standard entry 0 (".notdef") has none, so that cmap or
// its index names it; separators and signs that glyph names cannot hold
// become "_", and a name that starts with a digit gets "_" in front.
size_t PostGlyphName(const postTABLE& post, int32_t g, PostNameText& out)
{
    out[0] = 0;
    const auto& entries = post.GetNames();
    if (g < 0 || size_t(g) >= entries.size() || !post.HasNames())
        return 0;
    const TTGlyphName& entry = entries[size_t(g)];
    const char* text = nullptr;
    size_t length = 0;
    if (!entry.GetOwnName().empty()) {
        text = entry.GetOwnName().data();
        length = std::min(entry.GetOwnName().size(), kPostNameLength);
    } else if (entry.HasOwnName() || (g > 0 && entry.GetIndex() == 0)) {
        return 0;
    } else if ((text = GetStandardGlyphName(entry.GetIndex())) != nullptr) {
        length = std::min(std::strlen(text), kPostNameLength);
    }
    size_t at = 0;
    if (length > 0 && text[0] >= '0' && text[0] <= '9')
        out[at++] = '_';
    for (size_t i = 0; i < length; ++i)
        out[at++] = kNotInGlyphName[static_cast<uint8_t>(text[i])] ? '_' : text[i];
    out[at] = 0;
    return at;
}

// The sfnt library's target units per em for the length of one import.
class TargetUnits
{
public:
    explicit TargetUnits(uint16_t units) : saved(TTGLYPH::TargetUnitsPerEm) { TTGLYPH::TargetUnitsPerEm = units; }
    ~TargetUnits() { TTGLYPH::TargetUnitsPerEm = saved; }
    TargetUnits(const TargetUnits&) = delete;
    TargetUnits& operator=(const TargetUnits&) = delete;

private:
    uint16_t saved;
};

// One glyph per glyf entry (null where a glyph cannot be converted, so that
// indexes stay glyph ids), named from post; in the font's units per em
// (1000 with kTTUnits1000, else head's). 0, or 2 for a font of more than
// 1000 glyphs that kTTRefuseLarge refuses.
int32_t ReadTrueTypeGlyphs(const TTF& ttf, FONT& font, int32_t options)
{
    const int32_t count = ttf.GetGlyphCount();
    if ((options & kTTRefuseLarge) && count > 1000)
        return 2;
    const uint16_t headUnits = font.info.unitsPerEm;
    if (options & kTTUnits1000)
        font.info.unitsPerEm = 1000;
    const uint16_t units = font.info.unitsPerEm;
    const double scale = headUnits ? double(units) / headUnits : 1.0;
    const TargetUnits target(units);
    const postTABLE* post = ttf.GetPost();
    const glyfTABLE* glyf = ttf.GetGlyf(); // holds the count glyphs
    PostNameText name;
    for (int32_t g = 0; g < count; ++g) {
        std::unique_ptr<GLYPH> glyph;
        try {
            glyph = ConvertTrueTypeGlyphWith(ttf, glyf->GetGlyph(g), scale, options);
        } catch (int32_t) {
            glyph.reset(); // a contour that could not grow
        }
        if (glyph) {
            // Glyphs post does not name are named from cmap, or by their index.
            if (post && PostGlyphName(*post, g, name) > 0)
                glyph->SetName(name, 0);
            if (options & kTTAnalyseHints)
                AnalyseGlyphHints(font, *glyph);
        }
        font.glyphs.push_back(glyph.release());
    }
    return 0;
}

// Vertical metrics of CFF glyphs from vhea and vmtx: the vertical value
// and the vertical advance of master 0. A vhea shorter than its fields or a
// vmtx that ends inside a record throws OT_EXCEPTION.
void ReadVerticalMetrics(const OTF_READER& reader, FONT& font)
{
    const OTF_TABLE* vhea = reader.GetTable(Tag4("vhea"));
    if (!vhea)
        return;
    std::vector<uint8_t> header, metrics;
    if (!ReadTableBytes(reader, *vhea, header))
        throw OT_EXCEPTION{kOTErrPastEnd};
    OT_BUFFER buffer;
    buffer.Init(header.data(), uint32_t(header.size()));
    const uint16_t longMetrics = buffer.ReadUShort(34);
    const OTF_TABLE* vmtx = reader.GetTable(Tag4("vmtx"));
    if (!vmtx)
        return;
    if (!ReadTableBytes(reader, *vmtx, metrics))
        throw OT_EXCEPTION{kOTErrPastEnd};
    buffer.Init(metrics.data(), uint32_t(metrics.size()));
    const GLYPHLIST list(font.glyphs.data(), int32_t(font.glyphs.size()));
    uint16_t advance = 0;
    uint64_t values = 0;
    for (size_t g = 0; g < font.glyphs.size() && 2 * values < metrics.size(); ++g) {
        if (g < longMetrics) {
            advance = buffer.ReadUShort();
            ++values;
        }
        const int16_t topSideBearing = static_cast<int16_t>(buffer.ReadUShort());
        ++values;
        GLYPH* glyph = font.glyphs[g];
        if (!glyph || !glyph->HasParts(0x21))
            continue;
        const int32_t yMax = glyph->GetMasterBounds(0, &list, 0.0).yMax;
        const auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
        glyph->masterValues[0] = advance ? clamp16(yMax - advance + topSideBearing) : int16_t{0};
        glyph->advances[0].y = advance ? clamp16(yMax + topSideBearing) : int16_t{0};
    }
}


// The names of fvar's named instances (name table, Windows first), in
// instance order.
std::vector<std::string> InstanceNames(const FVAR_TABLE& fvar, const nameTABLE* name)
{
    std::vector<std::string> names;
    for (const OT_NAMED_INSTANCE& i : fvar.instances) {
        const char* text = name ? name->GetString(i.subfamilyNameID, 3) : nullptr;
        if (!text || !*text)
            text = name ? name->GetString(i.subfamilyNameID, 1) : nullptr;
        names.emplace_back(text ? text : "");
    }
    return names;
}

// CFF2 glyphs: their names from post and their advances from hmtx, varied
// per master by HVAR. A hhea or hmtx cut short throws OT_EXCEPTION.
void ReadCFF2Metrics(const OTF_READER& reader, const postTABLE* post, FONT& font, const CFF_MASTER_LOCATIONS& locations)
{
    PostNameText text;
    for (size_t g = 0; g < font.glyphs.size(); ++g) {
        if (post && PostGlyphName(*post, int32_t(g), text) > 0 && font.glyphs[g])
            font.glyphs[g]->SetName(text, 0);
    }
    const OTF_TABLE* hhea = reader.GetTable(Tag4("hhea"));
    const OTF_TABLE* hmtx = reader.GetTable(Tag4("hmtx"));
    if (!hhea || !hmtx)
        return;
    std::vector<uint8_t> header, metrics, variations;
    if (!ReadTableBytes(reader, *hhea, header) || !ReadTableBytes(reader, *hmtx, metrics))
        throw OT_EXCEPTION{kOTErrPastEnd};
    OT_BUFFER buffer;
    buffer.Init(header.data(), uint32_t(header.size()));
    const uint16_t longMetrics = buffer.ReadUShort(34);
    OT_HVAR_READER hvar;
    bool varied = false;
    if (const OTF_TABLE* table = reader.GetTable(Tag4("HVAR")); table && !locations.empty())
        varied = ReadTableBytes(reader, *table, variations) &&
                 hvar.Read(variations.data(), uint32_t(variations.size()));
    // The last long metric's advance stays in force for later glyphs.
    const uint32_t available = uint32_t(std::min<size_t>(longMetrics, metrics.size() / 4));
    for (size_t g = 0; g < font.glyphs.size() && available > 0; ++g) {
        GLYPH* glyph = font.glyphs[g];
        if (!glyph)
            continue;
        const size_t k = std::min<size_t>(g, available - 1);
        const int32_t advance = (metrics[4 * k] << 8) | metrics[4 * k + 1];
        for (int32_t m = 0; m < glyph->masters; ++m) {
            const double delta = varied && size_t(m) < locations.size() ? hvar.AdvanceDelta(uint32_t(g), locations[size_t(m)]) : 0.0;
            glyph->advances[m].x = int16_t(std::clamp<double>(std::ceil(advance + delta - 0.5), -32768.0, 32767.0));
        }
    }
}

// The names and font-level values of the sfnt tables, for a FONT of the
// given units per em (the scale of the metrics).
void ReadFontLevelValues(const OTF_READER& reader, const TTF& ttf, FONT& font, uint16_t units)
{
    const auto* head = dynamic_cast<TABLE_HEAD*>(reader.GetTable(Tag4("head")));
    const double scale = head && head->unitsPerEm >= 16 ? double(units) / head->unitsPerEm : 1.0;
    ReadTrueTypeNames(ttf, font);
    ReadTrueTypeFontValues(reader, ttf, font, scale);
}

} // namespace

bool ReadTableBytes(const OTF_FONT& font, const OTF_TABLE& table, std::vector<uint8_t>& bytes)
{
    TTF_FILE* source = font.source;
    if (!source)
        return false;
    const int64_t size = source->Size();
    if (int64_t{table.offset} + table.length > size)
        return false;
    bytes.resize(table.length);
    if (source->Seek(table.offset, 0) != table.offset)
        return false;
    return table.length == 0 || source->Read(bytes.data(), table.length) == int64_t{table.length};
}

namespace {

uint64_t OutlineBudgetOf(const OTF_READER& reader, TTF_FILE* source)
{
    return reader.outlineBudget ? reader.outlineBudget
                                : FontOutlineBudget(uint64_t(std::max<int64_t>(0, source->Size())));
}

} // namespace

int32_t ImportOpenTypeFont(OTF_READER& reader, TTF_FILE* source, FONT* font, int32_t options)
{
    reader.source = source;
    try {
        // A collection's face is read where its offset table is.
        if (IsFontCollection(source)) {
            const std::vector<uint32_t> faces = ReadCollectionFaces(source);
            if (reader.face < 0 || size_t(reader.face) >= faces.size() || faces[size_t(reader.face)] > 0x7FFFFFFF)
                return kOTErrDirectory;
            reader.fontOffset = int32_t(faces[size_t(reader.face)]);
        }
        reader.ReadDirectory();
    } catch (const OT_EXCEPTION& e) {
        // Codes -2 (bad directory) and -3 (no stream) are their own results.
        return e.code < -1 ? e.code : -1;
    } catch (...) {
        return -1;
    }
    if (!font)
        return -1;
    if (auto* head = dynamic_cast<TABLE_HEAD*>(reader.GetTable(Tag4("head"))); head && head->unitsPerEm >= 16)
        font->info.unitsPerEm = font->tt.unitsPerEm = head->unitsPerEm;
    const OTF_TABLE* cff = reader.GetTable(Tag4("CFF "));
    const OTF_TABLE* cff2 = cff ? nullptr : reader.GetTable(Tag4("CFF2"));
    // The tables beside the outlines, through the sfnt library.
    // A CFF font whose other tables the library refuses keeps its outlines
    // and their names, without Unicode values.
    TTF ttf(kTTLazyGlyphs); // each outline is read when it is converted
    bool tablesRead = true;
    try {
        source->Seek(0, 0);
        ttf.SetBaseOffset(uint32_t(reader.fontOffset));
        ttf.SetInput(source);
        ttf.ReadFont();
    } catch (...) {
        if (!cff && !cff2)
            return -1;
        tablesRead = false;
    }
    // A directory the library refused leaves it its own empty tables: no
    // outlines (or names) of this file are there to read.
    if (tablesRead && ttf.GetState() != kTTStateLoaded) {
        if (!cff && !cff2)
            return 1;
        tablesRead = false;
    }
    const nameTABLE* name = tablesRead ? ttf.GetName() : nullptr;
    const OTF_TABLE* fvar = reader.GetTable(Tag4("fvar"));
    // fvar is read once, by the first step that needs it.
    OT_VARIATIONS variations;
    std::vector<std::string> instanceNames;
    const auto readFvar = [&]() {
        if (variations.hasFvar)
            return true;
        try {
            variations.hasFvar = ReadVariationTable(reader, Tag4("fvar"), variations.fvar);
        } catch (const OT_EXCEPTION&) {
            return false;
        }
        instanceNames = InstanceNames(variations.fvar, name);
        return variations.hasFvar;
    };
    bool axesRead = false;
    if (cff || cff2) {
        // The design space of CFF2 outlines comes first: their glyphs take
        // every master at once.
        CFF_MASTER_LOCATIONS locations;
        if (cff2 && fvar) {
            if (!readFvar())
                return -1;
            try {
                variations.hasAvar = ReadVariationTable(reader, Tag4("avar"), variations.avar);
            } catch (const OT_EXCEPTION&) {
                return -1;
            }
            const AVAR_TABLE* avar = variations.hasAvar ? &variations.avar : nullptr;
            if (reader.atInstance)
                locations.assign(1, NormalizedLocation(variations.fvar, avar, reader.instance));
            else if (ReadFvarAxes(variations.fvar, avar, font, instanceNames, locations) != 0)
                return -1;
            axesRead = true;
        }
        std::vector<uint8_t> bytes;
        if (!ReadTableBytes(reader, cff ? *cff : *cff2, bytes))
            return -1;
        const uint64_t budget = OutlineBudgetOf(reader, source);
        if (ReadCFFFont(bytes.data(), uint32_t(bytes.size()), font, cff2 && fvar ? &locations : nullptr,
                        budget) != 0)
            return -1;
        if (const OTF_TABLE* mmfx = reader.GetTable(Tag4("MMFX"));
            mmfx && ReadMMFXTable(source, mmfx->offset, mmfx->length, font) != 0)
            return -1;
        try {
            if (cff2)
                ReadCFF2Metrics(reader, tablesRead ? ttf.GetPost() : nullptr, *font, locations);
            ReadVerticalMetrics(reader, *font);
        } catch (const OT_EXCEPTION&) {
            return -1;
        }
        // A multiple-master font's axes come from its Top DICT; fvar ranges them.
        if (fvar && font->axes.axisCount > 0 && !axesRead) {
            if (!readFvar())
                return -1;
            variations.fvar.DescribeAxes(font, instanceNames);
            axesRead = true;
        }
    }
    if (!cff && !cff2) {
        if (!ttf.GetGlyf() || !ttf.GetHead())
            return 1; // no outlines this import reads
        // Composites to be decomposed in a font whose glyph deltas will be
        // read stay components until the deltas have moved them.
        int32_t glyphOptions = options & 0xFFFF;
        if ((options & 0x0E) == 0 && fvar && reader.GetTable(Tag4("gvar")))
            glyphOptions &= ~kTTDecompose;
        if ((options & kTTRefuseLarge) && ttf.GetGlyphCount() > 1000)
            return 2;
        ReadFontLevelValues(reader, ttf, *font, (options & kTTUnits1000) ? 1000 : font->info.unitsPerEm);
        if (const int32_t r = ReadTrueTypeGlyphs(ttf, *font, glyphOptions); r != 0)
            return r;
    } else if (tablesRead) {
        ReadFontLevelValues(reader, ttf, *font, font->info.unitsPerEm);
    }
    try {
        if (tablesRead)
            ReadTrueTypeCmap(ttf, *font, !cff && !cff2 && (options & kTTEnterNames));
    } catch (...) {
        // A damaged cmap leaves the glyphs without Unicode values.
    }
    // Glyphs still unnamed are named by their index.
    std::string glyphName;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        if (GLYPH* g = font->glyphs[size_t(i)]; g && (!g->name || !*g->name)) {
            font->MakeGlyphName(i, glyphName, 0);
            g->SetName(glyphName.c_str(), 0);
        }
    if (tablesRead) {
        MeasureMissingHeights(*font);
        const TABLE_HEAD* head = dynamic_cast<TABLE_HEAD*>(reader.GetTable(Tag4("head")));
        if (head && head->unitsPerEm >= 16)
            ReadTrueTypeKernPairs(ttf, *font, double(font->info.unitsPerEm) / head->unitsPerEm);
    }
    // The design space of a variable font, unless the outlines are to be
    // changed (fitted, reversed or rescaled).
    if ((options & 0x0E) == 0 && fvar && !axesRead) {
        if (!readFvar())
            return -1;
        try {
            ReadVariationTables(reader, variations);
        } catch (const OT_EXCEPTION&) {
            return -1;
        }
        const AVAR_TABLE* avar = variations.hasAvar ? &variations.avar : nullptr;
        std::vector<std::vector<double>> locations;
        if (reader.atInstance) {
            locations.assign(1, NormalizedLocation(variations.fvar, avar, reader.instance));
        } else {
            font->axes = MMAXES();
            variations.fvar.AddToFont(font, instanceNames, avar);
            locations = MasterLocations(variations.fvar.axes, font->GetMasterCount());
        }
        // The glyph deltas of TrueType outlines give the masters their shapes.
        if (variations.hasGvar && !cff && tablesRead) {
            try {
                variations.gvar.ApplyToFont(*font, ttf, variations.fvar.axes, locations);
            } catch (const OT_EXCEPTION&) {
                return -1;
            }
        }
    }
    if (!cff && !cff2 && (options & kTTDecompose)) {
        const GLYPHLIST list(font->glyphs.data(), int32_t(font->glyphs.size()));
        for (GLYPH* g : font->glyphs)
            if (g && g->components)
                g->DecomposeComponents(list, 1);
    }
    // After the glyph deltas, which address the glyphs by their ids. A CFF
    // font keeps only the tables the TrueType pass would keep.
    FinishTrueTypeFont(reader, ttf, *font,
                       (cff || cff2) ? (options & (kTTKeepTables | kTTKeepLayoutTables)) : (options & 0xFFFF));
    if (!reader.layout)
        return 0;
    const char* version = name ? name->GetString(5, 3) : nullptr;
    if (!version || !*version)
        version = name ? name->GetString(5, 1) : nullptr;
    return ImportOpenTypeLayout(reader, font, version ? version : "", fvar != nullptr);
}
