/*
 * Maps colours to the nearest entry of a colour table and shares the resulting inverse tables
 * across the process. GetInverseColorTable reduces a colour table to a byte key and looks it up in
 * a sorted store, building the inverse table on a miss. IndexOf then answers from a darkness map
 * for all-grey tables and through Lookup, a cached search, for others. One mutex guards the store,
 * while lookups take no lock and share only the atomic cache slots.
 */
#include "pixmap/CInvColorTable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Packs the count, high byte first, and three bytes per entry: 256 entries give 1, 0 and 768 more
// bytes. The fourth byte of an entry is left out, so tables that differ only there share one
// inverse table.
std::vector<uint8_t> KeyOf(const PixColorTable* table)
{
    size_t n = table->count;
    std::vector<uint8_t> key(2 + n * 3);
    key[0] = static_cast<uint8_t>(n >> 8);
    key[1] = static_cast<uint8_t>(n);
    const uint8_t* e = table->Entries();
    for (size_t i = 0; i < n; ++i) {
        key[2 + 3 * i] = e[4 * i];
        key[3 + 3 * i] = e[4 * i + 1];
        key[4 + 3 * i] = e[4 * i + 2];
    }
    return key;
}

// Guards fItems. Search does not lock, so its caller must hold this already.
std::mutex gStoreMutex;

} // namespace

CInvColorTable::CInvColorTable(const PixColorTable& table)
{
    fCount = table.count;
    fEntries.reset(new uint8_t[size_t(fCount) * 3 + 1]);
    const uint8_t* e = table.Entries();
    for (int32_t i = 0; i < fCount; ++i) {
        uint8_t r = e[4 * i], g = e[4 * i + 1], b = e[4 * i + 2];
        fEntries[3 * i] = r;
        fEntries[3 * i + 1] = g;
        fEntries[3 * i + 2] = b;
        if (r != g || g != b)
            fAllGray = 0;
    }
    if (fAllGray) {
        fGrayMap.reset(new uint8_t[256]);
        for (int j = 0; j < 256; ++j) {
            int best = 0;
            int64_t bestDist = -1;
            for (int32_t k = 0; k < fCount; ++k) {
                // Grey level v has darkness 255 - v. The strict comparison below leaves ties to
                // the lower index: with white at 0 and black at 1, darkness 127 maps to 0 and 128
                // to 1. An empty table maps everything to 0.
                int64_t d = 255 - int64_t(fEntries[3 * k]) - j;
                d *= d;
                if (bestDist < 0 || d < bestDist) {
                    bestDist = d;
                    best = k;
                }
            }
            fGrayMap[j] = static_cast<uint8_t>(best);
        }
    } else {
        fCache.reset(new std::atomic<uint64_t>[kCacheSlots]);
        // A zero slot has its valid bit clear. Without that bit, black, whose key is 0, would seem
        // to be cached already.
        for (int i = 0; i < kCacheSlots; ++i)
            fCache[i].store(0, std::memory_order_relaxed);
        int32_t usable = std::min<int32_t>(fCount, 256); // indexes are bytes
        fGreenOrder.resize(size_t(usable));
        for (int32_t i = 0; i < usable; ++i)
            fGreenOrder[size_t(i)] = static_cast<uint8_t>(i);
        std::stable_sort(fGreenOrder.begin(), fGreenOrder.end(),
                         [this](uint8_t a, uint8_t b) { return fEntries[3 * a + 1] < fEntries[3 * b + 1]; });
    }
}

CInvColorTable::~CInvColorTable() = default;

bool CInvColorTable::Matches(const PixColorTable* table) const
{
    if (!table || table->count != fCount)
        return false;
    const uint8_t* e = table->Entries();
    for (int32_t i = 0; i < fCount; ++i)
        if (e[4 * i] != fEntries[3 * i] || e[4 * i + 1] != fEntries[3 * i + 1] || e[4 * i + 2] != fEntries[3 * i + 2])
            return false;
    return true;
}

// Serves tables with at least one non-grey entry; an all-grey table has no green order, so the
// walk finds nothing and the answer is 0.
uint8_t CInvColorTable::Lookup(const RGBAColor& color) const
{
    if (color.value == kTransparentWhite)
        return 0;
    uint8_t r, g, b;
    ColorOverWhite(color, r, g, b);
    // Keyed on the flattened colour, so colours that look alike over white share one answer. Keys
    // 1021 apart fall in the same slot, where the later one replaces the earlier.
    uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    uint32_t slot = key % kCacheSlots;
    if (fCache) {
        uint64_t s = fCache[slot].load(std::memory_order_relaxed);
        if ((s >> 32) && uint32_t(s >> 8 & 0xFFFFFF) == key)
            return static_cast<uint8_t>(s);
    }
    // The answer of a scan in index order: the lowest index among the entries
    // nearest to the colour, none (index 0) when every entry lies at the
    // largest possible distance. Found here walking outward in green order.
    int32_t best = -1;
    // 255 * 255 * 255, the largest distance there is, because the weights 77, 150 and 28 sum to
    // 255.
    int64_t bestDist = 16581375;
    const int32_t n = int32_t(fGreenOrder.size());
    // hi is the first entry with green at or above g, lo the last one below it. With greens 10,
    // 50, 90 and g = 60 the walk takes 50, then 90, then 10.
    int32_t hi = int32_t(std::lower_bound(fGreenOrder.begin(), fGreenOrder.end(), g,
                                          [this](uint8_t k, uint8_t v) { return fEntries[3 * k + 1] < v; }) -
                         fGreenOrder.begin());
    int32_t lo = hi - 1;
    auto consider = [&](int32_t k) {
        int32_t R = fEntries[3 * k], G = fEntries[3 * k + 1], B = fEntries[3 * k + 2];
        int64_t d = 77 * int64_t(R - r) * (R - r) + 150 * int64_t(G - g) * (G - g) + 28 * int64_t(B - b) * (B - b);
        // The walk does not follow index order, so equal distances must be settled here in favour
        // of the lower index.
        if (d < bestDist || (d == bestDist && best >= 0 && k < best)) {
            bestDist = d;
            best = k;
        }
    };
    while (lo >= 0 || hi < n) {
        int64_t dl = lo >= 0 ? int64_t(g) - fEntries[3 * fGreenOrder[size_t(lo)] + 1] : INT64_MAX;
        int64_t dh = hi < n ? int64_t(fEntries[3 * fGreenOrder[size_t(hi)] + 1]) - g : INT64_MAX;
        bool takeLow = dl <= dh;
        int64_t dg = takeLow ? dl : dh;
        // Strictly greater, so an entry that could still tie with a lower index is considered.
        // With a best distance of 1500, a green gap of 3 (1350) goes on and a gap of 4 (2400)
        // stops.
        if (150 * dg * dg > bestDist)
            break; // farther greens alone already exceed the best distance
        consider(takeLow ? fGreenOrder[size_t(lo--)] : fGreenOrder[size_t(hi++)]);
    }
    if (best < 0)
        best = 0;
    if (fCache)
        fCache[slot].store((uint64_t(1) << 32) | (uint64_t(key) << 8) | uint8_t(best), std::memory_order_relaxed);
    return static_cast<uint8_t>(best);
}

uint8_t CInvColorTable::IndexOf(const RGBAColor& color) const
{
    if (fAllGray)
        return fGrayMap[ColorDarkness(color)];
    return Lookup(color);
}

// Both bounds are inclusive. On a miss, position is where the key must be inserted to keep the
// items sorted.
bool CInvTabStorageArray::Search(const std::vector<uint8_t>& key, int32_t low, int32_t high,
                                 int32_t& position) const
{
    auto it = std::lower_bound(fItems.begin() + low, fItems.begin() + high + 1, key,
                               [](const SInvTabStorageItem& item, const std::vector<uint8_t>& k) { return item.key < k; });
    position = static_cast<int32_t>(it - fItems.begin());
    return it != fItems.begin() + high + 1 && it->key == key;
}

CInvColorTable* CInvTabStorageArray::FindOrCreate(const PixColorTable* table)
{
    if (!table)
        return nullptr;
    std::vector<uint8_t> key = KeyOf(table);
    // Held through construction as well, so two threads asking for the same content get one table.
    std::lock_guard<std::mutex> lock(gStoreMutex);
    int32_t pos = 0;
    if (!fItems.empty() && Search(key, 0, int32_t(fItems.size()) - 1, pos))
        return fItems[size_t(pos)].table.get();
    SInvTabStorageItem item;
    item.key = std::move(key);
    item.table = std::make_unique<CInvColorTable>(*table);
    // The pointer survives later insertions: the vector moves the owning pointers, not the tables.
    // It dangles after RemoveAll.
    CInvColorTable* result = item.table.get();
    fItems.insert(fItems.begin() + pos, std::move(item));
    return result;
}

void CInvTabStorageArray::Remove(const PixColorTable* table)
{
    // Inverse tables are shared by every table of the same content and pixmaps
    // keep pointers to them, so entries live until the store is emptied.
    (void)table;
}

int32_t CInvTabStorageArray::Count() const
{
    std::lock_guard<std::mutex> lock(gStoreMutex);
    return int32_t(fItems.size());
}

void CInvTabStorageArray::RemoveAll()
{
    std::lock_guard<std::mutex> lock(gStoreMutex);
    fItems.clear();
}

CInvTabStorageArray& CInvTabStorageArray::Global()
{
    static CInvTabStorageArray store;
    return store;
}

CInvColorTable* GetInverseColorTable(const PixColorTable* table)
{
    return CInvTabStorageArray::Global().FindOrCreate(table);
}

void ReleaseInverseColorTable(const PixColorTable* table) { CInvTabStorageArray::Global().Remove(table); }
