#include "outline/opentype/VariationTables.h"

#include <algorithm>

#include "outline/font/FONT.h"
#include "outline/opentype/CFF_READER.h"
#include "outline/opentype/OTItemVariations.h"
#include "outline/opentype/OpenTypeImport.h"

namespace {

double Fixed(uint32_t v) { return int32_t(v) / 65536.0; }

// The table's bytes in a buffer of their own, bounds-checked.
std::vector<uint8_t> Bytes(const OTF_TABLE& table, TTF_FILE* stream)
{
    if (!table.owner)
        throw OT_EXCEPTION{kOTErrNoOwner};
    OTF_FONT& owner = *table.owner;
    TTF_FILE* saved = owner.source;
    if (stream)
        owner.source = stream;
    if (!owner.source) {
        owner.source = saved;
        throw OT_EXCEPTION{kOTErrNoSource};
    }
    std::vector<uint8_t> bytes;
    const bool ok = ReadTableBytes(owner, table, bytes);
    owner.source = saved;
    if (!ok)
        throw OT_EXCEPTION{kOTErrPastEnd};
    return bytes;
}

} // namespace

int32_t FVAR_TABLE::Read(TTF_FILE* stream)
{
    const std::vector<uint8_t> bytes = Bytes(*this, stream);
    OT_BUFFER b;
    b.Init(bytes.data(), uint32_t(bytes.size()));
    version = b.ReadULong(0);
    const uint16_t offsetToData = b.ReadUShort();
    b.ReadUShort(); // reserved
    const uint16_t axisCount = b.ReadUShort();
    const uint16_t axisSize = b.ReadUShort();
    const uint16_t instanceCount = b.ReadUShort();
    const uint16_t instanceSize = b.ReadUShort();
    if (axisSize < 20)
        throw OT_EXCEPTION{kOTErrPastEnd};
    axes.clear();
    instances.clear();
    for (uint32_t i = 0; i < axisCount; ++i) {
        OT_VARIATION_AXIS a;
        a.tag = b.ReadULong(offsetToData + i * axisSize);
        a.minValue = Fixed(b.ReadULong());
        a.defaultValue = Fixed(b.ReadULong());
        a.maxValue = Fixed(b.ReadULong());
        a.flags = b.ReadUShort();
        a.nameID = b.ReadUShort();
        axes.push_back(a);
    }
    // A record holds the name, the flags and the coordinates, and maybe a
    // PostScript name.
    const uint32_t plain = 4 + 4 * uint32_t(axisCount);
    if (instanceCount > 0 && instanceSize < plain)
        throw OT_EXCEPTION{kOTErrPastEnd};
    const uint32_t first = offsetToData + uint32_t(axisCount) * axisSize;
    for (uint32_t i = 0; i < instanceCount; ++i) {
        OT_NAMED_INSTANCE n;
        n.subfamilyNameID = b.ReadUShort(first + i * instanceSize);
        n.flags = b.ReadUShort();
        for (uint32_t a = 0; a < axisCount; ++a)
            n.coordinates.push_back(Fixed(b.ReadULong()));
        if (instanceSize >= plain + 2)
            n.postScriptNameID = b.ReadUShort();
        instances.push_back(std::move(n));
    }
    state = kStateParsed;
    return 0;
}

namespace {

// The design range of axis n maps onto the engine's 0 to 1, the default between.
void RangeAxis(MMAXES& space, int32_t n, const OT_VARIATION_AXIS& a)
{
    const double span = a.maxValue - a.minValue;
    auto& points = space.points[size_t(n)];
    points[0] = {a.minValue, 0.0};
    points[1] = {a.maxValue, 1.0};
    space.pointCounts[size_t(n)] = 2;
    if (span > 0 && a.defaultValue > a.minValue && a.defaultValue < a.maxValue) {
        points[1] = {a.defaultValue, (a.defaultValue - a.minValue) / span};
        points[2] = {a.maxValue, 1.0};
        space.pointCounts[size_t(n)] = 3;
    }
}

void AddInstances(FONT* font, const std::vector<OT_NAMED_INSTANCE>& instances, const std::vector<std::string>& names)
{
    for (size_t i = 0; i < instances.size(); ++i) {
        VALUESET v;
        for (size_t a = 0; a < instances[i].coordinates.size() && a < v.values.size(); ++a)
            v.values[a] = instances[i].coordinates[a];
        if (i < names.size())
            v.name = names[i].substr(0, 31);
        font->instances.push_back(v);
    }
}

} // namespace

int32_t FVAR_TABLE::AddToFont(FONT* font, const std::vector<std::string>& instanceNames) const
{
    if (!font)
        return kOTErrNoFont;
    MMAXES& space = font->axes;
    for (const OT_VARIATION_AXIS& a : axes) {
        // The design space holds four axes and sixteen masters; every glyph
        // takes the new masters with the axis.
        if (space.axisCount >= MMAXES::kMaxAxes || !font->AddAxis(TagToString(a.tag).c_str()))
            break;
        RangeAxis(space, space.axisCount - 1, a);
    }
    AddInstances(font, instances, instanceNames);
    return 0;
}

int32_t FVAR_TABLE::DescribeAxes(FONT* font, const std::vector<std::string>& instanceNames) const
{
    if (!font)
        return kOTErrNoFont;
    for (int32_t n = 0; n < font->axes.axisCount && size_t(n) < axes.size(); ++n)
        RangeAxis(font->axes, n, axes[size_t(n)]);
    AddInstances(font, instances, instanceNames);
    return 0;
}

int32_t AVAR_TABLE::Read(TTF_FILE* stream)
{
    const std::vector<uint8_t> bytes = Bytes(*this, stream);
    OT_BUFFER b;
    b.Init(bytes.data(), uint32_t(bytes.size()));
    version = b.ReadULong(0);
    b.ReadUShort(); // reserved
    const uint16_t axisCount = b.ReadUShort();
    segments.clear();
    for (uint32_t a = 0; a < axisCount; ++a) {
        const uint16_t count = b.ReadUShort();
        std::vector<std::pair<double, double>> map;
        for (uint32_t k = 0; k < count; ++k) {
            const double from = F2Dot14(b.ReadUShort());
            map.emplace_back(from, F2Dot14(b.ReadUShort()));
        }
        segments.push_back(std::move(map));
    }
    state = kStateParsed;
    return 0;
}

bool ReadVariationTable(OTF_FONT& font, OTTAG tag, OTF_TABLE& table)
{
    const OTF_TABLE* entry = font.GetTable(tag);
    if (!entry)
        return false;
    if (table.state == OTF_TABLE::kStateParsed)
        return true;
    table.tag = tag;
    table.offset = entry->offset;
    table.length = entry->length;
    table.checksum = entry->checksum;
    table.owner = &font;
    table.Read(nullptr);
    return true;
}

void ReadVariationTables(OTF_FONT& font, OT_VARIATIONS& out)
{
    out.hasFvar = ReadVariationTable(font, Tag4("fvar"), out.fvar);
    out.hasAvar = ReadVariationTable(font, Tag4("avar"), out.avar);
    out.hasGvar = ReadVariationTable(font, Tag4("gvar"), out.gvar);
}

std::vector<std::vector<double>> MasterCorners(const std::vector<OT_VARIATION_AXIS>& axes, int32_t axisCount,
                                               int32_t masters)
{
    std::vector<std::vector<double>> corners(size_t(std::max(masters, 0)), std::vector<double>(size_t(std::max(axisCount, 0)), 0.0));
    for (int32_t m = 0; m < masters; ++m)
        for (int32_t a = 0; a < axisCount && size_t(a) < axes.size(); ++a)
            corners[size_t(m)][size_t(a)] =
                (m >> a) & 1 ? (axes[size_t(a)].maxValue > axes[size_t(a)].defaultValue ? 1.0 : 0.0)
                             : (axes[size_t(a)].minValue < axes[size_t(a)].defaultValue ? -1.0 : 0.0);
    return corners;
}

int32_t ReadFvarAxes(const FVAR_TABLE& fvar, FONT* font, const std::vector<std::string>& instanceNames,
                     std::vector<std::vector<double>>& locations)
{
    locations.clear();
    if (!font)
        return kCFFErrNoFont;
    font->axes = MMAXES();
    fvar.AddToFont(font, instanceNames);
    locations = MasterCorners(fvar.axes, font->axes.axisCount, font->GetMasterCount());
    return 0;
}
