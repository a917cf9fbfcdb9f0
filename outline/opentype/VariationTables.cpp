/*
 * Parses the fvar and avar tables and turns their axes into the engine's design space, master
 * locations and named instances. Each Read copies its table through Bytes and must succeed before
 * the conversions are used. ReadFvarAxes then rebuilds a font's axes with AddToFont and asks
 * MasterLocations where the resulting masters lie. Both rely on EngineAxes, which splits an axis
 * at its default into a lower and an upper side; its order ties an engine axis to a bit of the
 * master number. NormalizedLocation goes another way, from user coordinates straight to normalised
 * ones.
 */
#include "outline/opentype/VariationTables.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "outline/font/FONT.h"
#include "outline/opentype/CFF_READER.h"
#include "outline/opentype/OTItemVariations.h"
#include "outline/opentype/OpenTypeImport.h"

namespace {

// Signed 16.16: FFFF8000 reads as -32768 / 65536 = -0.5.
double Fixed(uint32_t v) { return int32_t(v) / 65536.0; }

// The table's bytes in a buffer of their own, bounds-checked.
std::vector<uint8_t> Bytes(const OTF_TABLE& table, TTF_FILE* stream)
{
    if (!table.owner)
        throw OT_EXCEPTION{kOTErrNoOwner};
    OTF_FONT& owner = *table.owner;
    // A given stream stands in for the owner's source only during the read, because ReadTableBytes
    // is handed the owner and not a stream.
    TTF_FILE* saved = owner.source;
    if (stream)
        owner.source = stream;
    if (!owner.source) {
        owner.source = saved;
        throw OT_EXCEPTION{kOTErrNoSource};
    }
    std::vector<uint8_t> bytes;
    const bool ok = ReadTableBytes(owner, table, bytes);
    // Put back before the result is checked, so a failed read still leaves the owner with its own
    // source.
    owner.source = saved;
    if (!ok)
        throw OT_EXCEPTION{kOTErrPastEnd};
    return bytes;
}

} // namespace

// Malformed data throws an OT_EXCEPTION; 0 is the only value returned. The lists are cleared
// before they are filled, so reading again does not double them.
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
    // The fields read below take 4 + 3 * 4 + 2 + 2 = 20 bytes. Longer records are accepted, since
    // the loop steps by axisSize and passes over the rest.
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
    // A default strictly inside the range becomes a middle point: 100 to 900 with default 400 puts
    // 400 at 300 / 800 = 0.375. A default at either end needs just the two points.
    if (span > 0 && a.defaultValue > a.minValue && a.defaultValue < a.maxValue) {
        points[1] = {a.defaultValue, (a.defaultValue - a.minValue) / span};
        points[2] = {a.maxValue, 1.0};
        space.pointCounts[size_t(n)] = 3;
    }
}

// One side of an axis as engine axis n: the default at 0, the end at 1, and
// between them the design coordinates where avar bends the side.
void RangeSide(MMAXES& space, int32_t n, const OT_VARIATION_AXIS& a, int32_t side,
               const std::vector<std::pair<double, double>>* segments)
{
    const double reach = side > 0 ? a.maxValue - a.defaultValue : a.defaultValue - a.minValue;
    std::vector<std::array<double, 2>> points{{a.defaultValue, 0.0}, {side > 0 ? a.maxValue : a.minValue, 1.0}};
    if (segments)
        for (const auto& [from, to] : *segments)
            if (from * side > 0.0 && from * side < 1.0)
                points.push_back({a.defaultValue + from * reach, to * side});
    // Sorted by design coordinate, so on the lower side the minimum (at 1) comes first and the
    // default (at 0) last.
    std::sort(points.begin(), points.end());
    // The ends and as many bends as the axis holds, spread along the side.
    const size_t room = MMAXES::kMaxPoints;
    if (points.size() > room) {
        std::vector<std::array<double, 2>> kept;
        // The integer steps always include the first and last point: seven points in a room of
        // four would keep 0, 2, 4 and 6.
        for (size_t k = 0; k < room; ++k)
            kept.push_back(points[k * (points.size() - 1) / (room - 1)]);
        points = kept;
    }
    for (size_t k = 0; k < points.size(); ++k)
        space.points[size_t(n)][k] = points[k];
    space.pointCounts[size_t(n)] = int32_t(points.size());
}

void AddInstances(FONT* font, const std::vector<OT_NAMED_INSTANCE>& instances, const std::vector<std::string>& names,
                  const std::vector<OT_ENGINE_AXIS>& engine, const std::vector<OT_VARIATION_AXIS>& axes)
{
    for (size_t i = 0; i < instances.size(); ++i) {
        VALUESET v;
        const std::vector<double>& c = instances[i].coordinates;
        // No engine axes means one engine axis per table axis, as DescribeAxes has it, so the
        // coordinates go over unchanged.
        if (engine.empty()) {
            for (size_t a = 0; a < c.size() && a < v.values.size(); ++a)
                v.values[a] = c[a];
        }
        // On each side the instance stands at its coordinate when it lies
        // on that side, else at the default.
        for (size_t e = 0; e < engine.size() && e < v.values.size(); ++e) {
            const size_t a = size_t(engine[e].axis);
            if (a >= c.size() || a >= axes.size())
                continue;
            const double d = axes[a].defaultValue;
            // With default 400, an instance at 300 gets 300 on the lower side and 400 on the
            // upper, so only one side moves it.
            v.values[e] = engine[e].side > 0 ? std::max(c[a], d) : std::min(c[a], d);
        }
        if (i < names.size())
            v.name = names[i].substr(0, 31);
        font->instances.push_back(v);
    }
}

} // namespace

// An axis gives a side only where its range reaches past the default: 100, 400, 900 gives two,
// 400, 400, 700 just the upper, and a flat axis none. The lower side comes first, and sides beyond
// kMaxAxes are left out.
std::vector<OT_ENGINE_AXIS> EngineAxes(const std::vector<OT_VARIATION_AXIS>& axes)
{
    std::vector<OT_ENGINE_AXIS> engine;
    for (size_t a = 0; a < axes.size(); ++a)
        for (int32_t side : {-1, 1}) {
            const double end = side > 0 ? axes[a].maxValue : axes[a].minValue;
            if ((end - axes[a].defaultValue) * side > 0.0 && engine.size() < size_t(MMAXES::kMaxAxes))
                engine.push_back({int32_t(a), side});
        }
    return engine;
}

int32_t FVAR_TABLE::AddToFont(FONT* font, const std::vector<std::string>& instanceNames, const AVAR_TABLE* avar) const
{
    if (!font)
        return kOTErrNoFont;
    MMAXES& space = font->axes;
    std::vector<OT_ENGINE_AXIS> engine = EngineAxes(axes);
    // An axis on both sides of its default is named for each side.
    std::vector<int32_t> sides(axes.size(), 0);
    for (const OT_ENGINE_AXIS& e : engine)
        ++sides[size_t(e.axis)];
    size_t added = 0;
    for (; added < engine.size(); ++added) {
        const OT_ENGINE_AXIS& e = engine[added];
        const OT_VARIATION_AXIS& a = axes[size_t(e.axis)];
        std::string name = TagToString(a.tag);
        if (sides[size_t(e.axis)] > 1)
            name += e.side > 0 ? "+" : "-";
        // The design space holds four axes and sixteen masters; every glyph
        // takes the new masters with the axis.
        if (space.axisCount >= MMAXES::kMaxAxes || !font->AddAxis(name.c_str()))
            break;
        // Segments are listed by table axis, so the lookup uses e.axis and not the position in
        // engine; both sides share one map.
        const std::vector<std::pair<double, double>>* segments =
            avar && size_t(e.axis) < avar->segments.size() ? &avar->segments[size_t(e.axis)] : nullptr;
        RangeSide(space, space.axisCount - 1, a, e.side, segments);
    }
    // Cut to the axes really added, so that instance values are not written for an axis the font
    // refused.
    engine.resize(added);
    AddInstances(font, instances, instanceNames, engine, axes);
    return 0;
}

// For a font whose axes already exist: axis n takes the range of table axis n, without splitting
// into sides, and axes beyond the shorter list stay as they are.
int32_t FVAR_TABLE::DescribeAxes(FONT* font, const std::vector<std::string>& instanceNames) const
{
    if (!font)
        return kOTErrNoFont;
    for (int32_t n = 0; n < font->axes.axisCount && size_t(n) < axes.size(); ++n)
        RangeAxis(font->axes, n, axes[size_t(n)]);
    AddInstances(font, instances, instanceNames, {}, axes);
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
        // Pairs keep the order of the table; MapSegments searches them and does not need them
        // sorted.
        for (uint32_t k = 0; k < count; ++k) {
            const double from = F2Dot14(b.ReadUShort());
            map.emplace_back(from, F2Dot14(b.ReadUShort()));
        }
        segments.push_back(std::move(map));
    }
    state = kStateParsed;
    return 0;
}

// False means the font has no such table; a damaged one throws from Read. A table already parsed
// is kept as it is.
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
    // Bytes throws without an owner, so this must be set before Read; the null stream makes it use
    // the owner's source.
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

std::vector<std::vector<double>> MasterLocations(const std::vector<OT_VARIATION_AXIS>& axes, int32_t masters)
{
    const std::vector<OT_ENGINE_AXIS> engine = EngineAxes(axes);
    std::vector<std::vector<double>> locations(size_t(std::max(masters, 0)), std::vector<double>(axes.size(), 0.0));
    // Bit e of the master number says whether engine axis e stands at its end. With one axis split
    // in two, master 1 is at -1, master 2 at +1, and master 3, with both bits set, adds up to 0.
    for (int32_t m = 0; m < masters; ++m)
        for (size_t e = 0; e < engine.size(); ++e)
            if ((m >> e) & 1)
                locations[size_t(m)][size_t(engine[e].axis)] += engine[e].side;
    return locations;
}

namespace {

// Font tools' rounding of fixed-point values: halves up.
double RoundHalfUp(double v) { return std::floor(v + 0.5); }

// avar's map of a normalised coordinate: straight between its pairs, shifted
// beyond them.
double MapSegments(double v, const std::vector<std::pair<double, double>>& map)
{
    if (map.empty())
        return v;
    double lowKey = map[0].first, highKey = map[0].first;
    for (const auto& [from, to] : map) {
        // An exact hit is answered here, the first pair winning among duplicates. Below this loop
        // v differs from every key, so the neighbours a and b cannot coincide and the last
        // division is by a non-zero number.
        if (from == v)
            return to;
        lowKey = std::min(lowKey, from);
        highKey = std::max(highKey, from);
    }
    const auto at = [&](double key) {
        for (const auto& [from, to] : map)
            if (from == key)
                return to;
        return key;
    };
    // Outside the pairs the shift of the nearest end pair is carried on unchanged.
    if (v < lowKey)
        return v + at(lowKey) - lowKey;
    if (v > highKey)
        return v + at(highKey) - highKey;
    double a = lowKey, b = highKey;
    for (const auto& [from, to] : map) {
        if (from < v)
            a = std::max(a, from);
        if (from > v)
            b = std::min(b, from);
    }
    // With pairs 0 to 0, 0.5 to 0.7 and 1 to 1, the value 0.25 lies between the first two and maps
    // to 0.7 * 0.25 / 0.5 = 0.35.
    const double va = at(a), vb = at(b);
    return va + (vb - va) * (v - a) / (b - a);
}

} // namespace

std::vector<double> NormalizedLocation(const FVAR_TABLE& fvar, const AVAR_TABLE* avar,
                                       const std::vector<std::pair<OTTAG, double>>& user)
{
    std::vector<double> location(fvar.axes.size(), 0.0);
    for (size_t a = 0; a < fvar.axes.size(); ++a) {
        const OT_VARIATION_AXIS& axis = fvar.axes[a];
        double v = axis.defaultValue;
        // There is no early exit, so the last value given for a tag wins; an axis that is not
        // named stays at its default.
        for (const auto& [tag, value] : user)
            if (tag == axis.tag)
                v = value;
        const double lower = axis.minValue, def = axis.defaultValue, upper = axis.maxValue;
        // An axis with its limits out of order, or a value that is not finite, leaves the
        // coordinate at 0.
        if (!(lower <= def && def <= upper) || !std::isfinite(v))
            continue;
        v = std::max(std::min(v, upper), lower);
        double n = 0.0;
        // Each side is scaled by its own length: for 100, 400, 900 the value 250 gives -0.5 and
        // 650 gives 0.5. The conditions keep a side of zero length from becoming the divisor.
        if (v == def || lower == upper)
            n = 0.0;
        else if ((v < def && lower != def) || (v > def && upper == def))
            n = (v - def) / (def - lower);
        else
            n = (v - def) / (upper - def);
        if (avar && a < avar->segments.size() && !avar->segments[a].empty())
            n = MapSegments(n, avar->segments[a]);
        // Rounded to steps of 1/16384, the precision of the 2.14 format, after avar has been
        // applied.
        location[a] = RoundHalfUp(n * 16384.0) / 16384.0;
    }
    return location;
}

int32_t ReadFvarAxes(const FVAR_TABLE& fvar, const AVAR_TABLE* avar, FONT* font,
                     const std::vector<std::string>& instanceNames, std::vector<std::vector<double>>& locations)
{
    locations.clear();
    if (!font)
        return kCFFErrNoFont;
    // Earlier axes are dropped first, since AddToFont appends to what is there. The master count
    // is read only after it, because adding axes changes that count.
    font->axes = MMAXES();
    fvar.AddToFont(font, instanceNames, avar);
    locations = MasterLocations(fvar.axes, font->GetMasterCount());
    return 0;
}
