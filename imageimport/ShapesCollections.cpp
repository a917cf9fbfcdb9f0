/*
 * Orders the entries of the sorted collections: symbol positions in reading order, scale records
 * by value or by count. Each Compare answers -1, 0 or 1.
 */
#include "imageimport/ShapesCollections.h"

#include "imageimport/CShapesInfo.h"

#include <cstring>

namespace {

int32_t Sign(int64_t v)
{
    return (v > 0) - (v < 0);
}

} // namespace

int32_t CSymbolPosList::Compare(const SYMBOLPOSINFO& a, const SYMBOLPOSINFO& b) const
{
    if (&a == &b || (a.cell == b.cell && a.centerX == b.centerX && a.centerY == b.centerY))
        return 0;
    // An entry without a cell gets row -1, which puts it ahead of cells in rows 0 and up. Two such
    // entries are ordered by both coordinates, while cells of one row are ordered by a single one.
    const int32_t rowA = a.cell ? a.cell->row : -1;
    const int32_t rowB = b.cell ? b.cell->row : -1;
    if (rowA != rowB)
        return Sign(int64_t(rowA) - rowB);
    const int32_t byX = Sign(int64_t(a.centerX) - b.centerX);
    const int32_t byY = Sign(int64_t(a.centerY) - b.centerY);
    if (mOrientation == 1) {
        if (rowA == -1 && byY != 0)
            return byY;
        return byX;
    }
    if (rowA == -1 && byX != 0)
        return byX;
    return byY;
}

int32_t CScaleDataComparator::Compare(const void* a, const void* b, uint32_t, uint32_t) const
{
    SScaleData da, db;
    std::memcpy(&da, a, sizeof da);
    std::memcpy(&db, b, sizeof db);
    return (da.value > db.value) - (da.value < db.value);
}

int32_t CScaleDataCountComparator::Compare(const void* a, const void* b, uint32_t, uint32_t) const
{
    SScaleData da, db;
    std::memcpy(&da, a, sizeof da);
    std::memcpy(&db, b, sizeof db);
    // The operands are swapped to sort downwards: counts 5 and 2 give -1, so 5 comes first.
    return (db.count > da.count) - (db.count < da.count);
}
