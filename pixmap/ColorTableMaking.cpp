/*
 * Turns a list of colours into a table that equal requests share. A request tries the standard
 * tables first, then the tables made earlier, and only then builds and stores a new one. The store
 * owns what it holds, and one mutex guards both its search and its growth.
 */
#include "pixmap/ColorTableMaking.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct TableDeleter
{
    void operator()(PixColorTable* t) const { FreeColorTable(t); }
};

struct TableStore
{
    std::mutex lock;
    std::vector<std::unique_ptr<PixColorTable, TableDeleter>> tables;
};

TableStore& Store()
{
    // Built on first use and destroyed at exit, which frees the stored tables through the deleter.
    static TableStore store;
    return store;
}

bool SameColours(const PixColorTable* t, const uint32_t* colours, int n)
{
    if (ColorTableCount(t) != n)
        return false;
    // The top byte of a requested colour is ignored: 0x00102030 and 0xFF102030 both match an entry
    // of 0xFF102030.
    for (int i = 0; i < n; ++i)
        if (t->EntryColor(i) != (0xFF000000u | (colours[i] & 0x00FFFFFFu)))
            return false;
    return true;
}

} // namespace

PixColorTable* FindOrMakeColorTable(const uint32_t* colours, int16_t n, int16_t depth)
{
    if (depth == 1 || depth > 8 || n < 0)
        return nullptr;
    if (depth >= 2 && colours) {
        for (int kind : {1, 0}) {
            PixColorTable* standard = GetStandardColorTable(depth, kind);
            if (standard && CompareColorTableWithColors(standard, colours, n) == 0)
                return standard;
        }
    }
    TableStore& store = Store();
    // Held from the search to the insertion, so two threads asking for the same new colours cannot
    // both add a table.
    std::lock_guard<std::mutex> guard(store.lock);
    if (colours)
        for (auto& t : store.tables)
            if (SameColours(t.get(), colours, n))
                return t.get();
    PixColorTable* table = NewColorTable(n);
    if (colours)
        for (int i = 0; i < n; ++i)
            SetColorTableEntryRGB(table, i, uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i]));
    else
        std::memset(table->Entries(), 0, 4u * (static_cast<size_t>(n) + 1));
    store.tables.emplace_back(table);
    return table;
}

int SetColorTableEntryClamped(PixColorTable* table, int index, const uint8_t rgb[3])
{
    const int count = ColorTableCount(table);
    // The upper limit goes first: a count of 0 gives -1 here, which the next test raises to 0.
    if (index >= count)
        index = count - 1;
    if (index < 0)
        index = 0;
    SetColorTableEntryRGB(table, index, rgb[0], rgb[1], rgb[2]);
    return index;
}
