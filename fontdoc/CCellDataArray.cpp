/*
 * Manages cell records whose names are owned through raw pointers. Clear frees the names before
 * dropping the records, and the destructor and Prepare both go through it; removing records
 * without freeing their names would leak them.
 */
#include "fontdoc/CCellDataArray.h"

#include <algorithm>
#include <cstring>

#include "bmpfont/CGlyphData.h"

CCellDataArray::~CCellDataArray() { Clear(); }

void CCellDataArray::SetName(SCellBaseData& record, const char* text)
{
    SetOwnedString(record.name, text);
}

void CCellDataArray::Clear()
{
    for (int32_t i = 0; i < mCount; ++i)
        FreeOwnedString(mElements[i].name);
    RemoveAll();
}

void CCellDataArray::Prepare(int32_t mode, bool ownsNames, int32_t n)
{
    Clear();
    mMode = mode;
    mOwnsNames = ownsNames;
    if (n <= 0)
        return;
    Grow(n);
    for (int32_t i = 0; i < n; ++i)
        Add(kBlankCellData);
}

void CCellDataArray::Sort(bool byName)
{
    if (mCount < 2)
        return;
    auto before = [byName](const SCellBaseData& a, const SCellBaseData& b) {
        if (byName) {
            const int c = std::strcmp(a.name ? a.name : "", b.name ? b.name : "");
            if (c != 0)
                return c < 0;
        } else if (a.glyph != b.glyph) {
            return a.glyph < b.glyph;
        }
        // std::sort is not stable, so comparing cells keeps the order repeatable when two cells
        // show the same glyph.
        return a.cell < b.cell;
    };
    std::sort(mElements, mElements + mCount, before);
}
