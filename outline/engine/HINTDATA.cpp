/*
 * Keeps a glyph's guidelines as flat rows, with one item per master for each guide, so guide i in
 * master m sits at i * masters + m. The operations that copy, double, interpolate or reorder
 * masters run both directions through MapRows with a small function that picks or computes one
 * item of a row. Guide numbers do not change in any of them, so the names are carried over or left
 * as they are. Rows and names are streamed apart: Read drops the names and ReadNames checks its
 * keys against the row counts, so the rows have to be loaded first.
 */
#include "outline/engine/HINTDATA.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/MasterRows.h"

bool GUIDENAME::operator==(const GUIDENAME& o) const
{
    // The comparison stops at the terminator, so bytes behind it do not make two names differ.
    return value == o.value && std::strncmp(name, o.name, sizeof name) == 0;
}

const GUIDENAME* HINTDATA::Name(int32_t direction, int32_t i) const
{
    const auto& names = direction == 1 ? horizontalNames : verticalNames;
    // The name list may be shorter than the list of guides, so an index past its end counts as
    // unnamed, just like an empty entry.
    if (i < 0 || i >= static_cast<int32_t>(names.size()) || !names[static_cast<size_t>(i)])
        return nullptr;
    return &*names[static_cast<size_t>(i)];
}

void HINTDATA::SetName(int32_t direction, int32_t i, const GUIDENAME& name)
{
    auto& names = direction == 1 ? horizontalNames : verticalNames;
    if (i < 0)
        return;
    // Grows the list on demand and does not check the guide count; entries skipped over stay
    // empty.
    if (i >= static_cast<int32_t>(names.size()))
        names.resize(static_cast<size_t>(i) + 1);
    names[static_cast<size_t>(i)] = name;
    names[static_cast<size_t>(i)]->name[31] = 0;
}

void HINTDATA::FreeNames()
{
    horizontalNames.clear();
    verticalNames.clear();
}

void HINTDATA::Assign(const HINTDATA* other)
{
    if (other == nullptr || other == this)
        return;
    masters = other->masters;
    horizontal = other->horizontal;
    vertical = other->vertical;
    horizontalNames = other->horizontalNames;
    verticalNames = other->verticalNames;
}

HINTDATA* HINTDATA::CopyForMaster(const HINTDATA& source, int32_t master, const MMWEIGHTS* weights)
{
    // Any negative master asks for the blend, which needs weights; otherwise the master has to
    // exist in the source.
    if (master >= source.masters || (master < 0 && weights == nullptr))
        return nullptr;
    auto* d = new HINTDATA(1);
    const int32_t M = source.masters;
    auto one = [&](const ITEM4A* row, int32_t) {
        if (master >= 0)
            return row[master];
        ITEM4A v;
        // The stride of a whole ITEM4A leads from one master's field to the same field of the next
        // master.
        v.a = static_cast<int16_t>(weights->Blend(&row[0].a, sizeof(ITEM4A)));
        v.b = static_cast<int16_t>(weights->Blend(&row[0].b, sizeof(ITEM4A)));
        return v;
    };
    d->horizontal = MapRows(source.horizontal, M, 1, one);
    d->vertical = MapRows(source.vertical, M, 1, one);
    d->horizontalNames = source.horizontalNames;
    d->verticalNames = source.verticalNames;
    return d;
}

HINTDATA* HINTDATA::DoubleMasters() const
{
    auto* d = new HINTDATA(2 * masters);
    // With 2 masters, the targets 0, 1, 2, 3 take the old masters 0, 1, 0, 1.
    auto twice = [&](const ITEM4A* row, int32_t j) { return row[j % masters]; };
    d->horizontal = MapRows(horizontal, masters, 2 * masters, twice);
    d->vertical = MapRows(vertical, masters, 2 * masters, twice);
    d->horizontalNames = horizontalNames;
    d->verticalNames = verticalNames;
    return d;
}

HINTDATA* HINTDATA::InterpolateMasterPairs(int32_t count, const int32_t (*pairs)[2], double factor) const
{
    if (count < 1 || pairs == nullptr)
        return nullptr;
    // All pairs are checked before the new record is allocated, so a refusal has nothing to free.
    for (int32_t j = 0; j < count; ++j)
        if (pairs[j][0] < 0 || pairs[j][0] >= masters || pairs[j][1] < 0 || pairs[j][1] >= masters)
            return nullptr;
    auto* d = new HINTDATA(count);
    auto between = [&](const ITEM4A* row, int32_t j) {
        const ITEM4A a = row[pairs[j][0]], b = row[pairs[j][1]];
        return ITEM4A{Between(a.a, b.a, factor), Between(a.b, b.b, factor)};
    };
    d->horizontal = MapRows(horizontal, masters, count, between);
    d->vertical = MapRows(vertical, masters, count, between);
    d->horizontalNames = horizontalNames;
    d->verticalNames = verticalNames;
    return d;
}

void HINTDATA::ReorderMasters(const int32_t* order)
{
    if (order == nullptr)
        return;
    // One entry out of range leaves the whole record untouched. Only the range is checked: an
    // order that repeats a master copies it twice.
    for (int32_t j = 0; j < masters; ++j)
        if (order[j] < 0 || order[j] >= masters)
            return;
    auto reorder = [&](const ITEM4A* row, int32_t j) { return row[order[j]]; };
    horizontal = MapRows(horizontal, masters, masters, reorder);
    vertical = MapRows(vertical, masters, masters, reorder);
}

bool HINTDATA::IsEqual(const HINTDATA& other) const
{
    if (masters != other.masters)
        return false;
    auto sameRows = [](const std::vector<ITEM4A>& a, const std::vector<ITEM4A>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].a != b[k].a || a[k].b != b[k].b)
                return false;
        return true;
    };
    // Compares through Name, so trailing empty entries in one list do not count as a difference.
    // It runs only once masters and rows have matched, which is why this record's guide counts
    // serve for both.
    auto sameNames = [&](int32_t direction, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const GUIDENAME* a = Name(direction, i);
            const GUIDENAME* b = other.Name(direction, i);
            if ((a == nullptr) != (b == nullptr) || (a != nullptr && !(*a == *b)))
                return false;
        }
        return true;
    };
    return sameRows(horizontal, other.horizontal) && sameRows(vertical, other.vertical) &&
           sameNames(1, CountHorizontal()) && sameNames(2, CountVertical());
}

int32_t HINTDATA::GuideAt(const ITEM4A& value, int32_t u)
{
    // The slope counts in ten-thousandths: offset 200 and slope 500 at u = 1000 give 200 + 50 =
    // 250.
    return value.b == 0 ? value.a : value.a + RoundNearestHalfDownToInt(u * 0.0001 * value.b);
}

int32_t HINTDATA::HitGuide(const MASTERVIEW& view, int32_t tolerance, LPOINT point, int32_t direction,
                           int32_t* offset) const
{
    if ((view.flags & 0x40000) == 0 || (direction != 1 && direction != 2))
        return -1;
    // The glyph-unit point serves only to evaluate sloped guides; the distance itself is measured
    // in device units, so the tolerance does not depend on the zoom.
    const LPOINT p = view.scaler != nullptr ? view.scaler->UnmapPoint(point) : point;
    // A view master this record does not have falls back to master 0.
    const int32_t m = view.master >= 0 && view.master < masters ? view.master : 0;
    const std::vector<ITEM4A>& rows = direction == 1 ? horizontal : vertical;
    const int32_t n = direction == 1 ? CountHorizontal() : CountVertical();
    for (int32_t i = 0; i < n; ++i) {
        const ITEM4A& v = rows[static_cast<size_t>(i * masters + m)];
        const int32_t c = GuideAt(v, direction == 1 ? p.x : p.y);
        const int64_t mapped = direction == 1 ? view.MapY(c) : view.MapX(c);
        const int64_t at = direction == 1 ? point.y : point.x;
        // The first guide within the tolerance wins, even if a later one is nearer.
        if (std::llabs(mapped - at) <= tolerance) {
            if (offset != nullptr)
                *offset = c;
            return i;
        }
    }
    return -1;
}

void HINTDATA::Write(BYTESTREAM& stream) const
{
    WriteItemRows(stream, masters, horizontal);
    WriteItemRows(stream, masters, vertical);
}

bool HINTDATA::Read(BYTESTREAM& stream)
{
    // Names are tied to guide numbers, so the old ones must not stay attached to the new rows.
    // They are gone even when reading the rows fails.
    FreeNames();
    return ReadItemRows(stream, masters, horizontal) && ReadItemRows(stream, masters, vertical);
}

void HINTDATA::WriteNames(BYTESTREAM& stream) const
{
    for (const auto* names : {&horizontalNames, &verticalNames}) {
        for (size_t i = 0; i < names->size(); ++i) {
            const auto& n = (*names)[i];
            if (!n)
                continue;
            // Keys start at 1 so that 0 can end a direction: guide 0 is written with key 1.
            stream.PutInt(static_cast<int32_t>(i) + 1);
            stream.PutInt(n->value);
            stream.PutString(n->name);
        }
        stream.PutInt(0);
    }
}

// Names set before a failure stay set, and names already present are replaced only where a key
// names their guide.
bool HINTDATA::ReadNames(BYTESTREAM& stream)
{
    for (int32_t direction = 1; direction <= 2; ++direction) {
        const int32_t rows = direction == 1 ? CountHorizontal() : CountVertical();
        for (;;) {
            if (stream.Remaining() <= 0)
                return false;
            const int32_t key = stream.GetInt();
            if (key <= 0)
                break;
            // Has to come before SetName, which would grow the list to whatever size the key asks
            // for.
            if (key > rows)
                return false;
            GUIDENAME n;
            n.value = stream.GetInt();
            char text[64] = {};
            stream.GetString(text, 63);
            text[63] = 0;
            // A longer stored text is cut to its first 31 bytes.
            std::memcpy(n.name, text, 31);
            n.name[31] = 0;
            SetName(direction, key - 1, n);
        }
    }
    return true;
}
