#pragma once
// Colour-to-index answers for one colour table: a darkness map for all-grey
// tables, otherwise a nearest-entry search with a direct-mapped cache.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "pixmap/RGBAColor.h"


class CInvColorTable
{
public:
    explicit CInvColorTable(const PixColorTable& table);
    virtual ~CInvColorTable();

    uint8_t Lookup(const RGBAColor& color) const;
    uint8_t IndexOf(const RGBAColor& color) const;
    bool IsAllGray() const { return fAllGray != 0; }
    int32_t Count() const { return fCount; }
    // True when the table's count and entries are those this inverse table was built from.
    bool Matches(const PixColorTable* table) const;

    static constexpr int kCacheSlots = 1021;

private:
    int32_t fAllGray = 1;
    std::unique_ptr<uint8_t[]> fGrayMap;  // 256 entries, all-grey tables only
    std::unique_ptr<uint8_t[]> fEntries;  // red, green, blue per entry
    int32_t fCount = 0;
    // Slot: bit 32 valid, bits 8-31 key 0xRRGGBB, bits 0-7 index. Atomic so
    // that preview workers and the interface thread may look up together.
    mutable std::unique_ptr<std::atomic<uint64_t>[]> fCache;
    // Entry indexes ordered by green, then index: the search walks outward
    // from the asked green and stops where green alone exceeds the best distance.
    std::vector<uint8_t> fGreenOrder;
};

struct SInvTabStorageItem
{
    std::vector<uint8_t> key; // count and entries of the colour table
    std::unique_ptr<CInvColorTable> table;
};

// Process-wide store of inverse tables, keyed by the colour table's content
// (count and entries), so a freed table whose address is reused, or a table
// changed in place, never finds another table's answers. Thread-safe.
class CInvTabStorageArray
{
public:
    CInvColorTable* FindOrCreate(const PixColorTable* table);
    void Remove(const PixColorTable* table);
    int32_t Count() const;
    // Drops every entry; only when no pixmap refers to an inverse table any more (exit).
    void RemoveAll();

    static CInvTabStorageArray& Global();

private:
    bool Search(const std::vector<uint8_t>& key, int32_t low, int32_t high, int32_t& position) const;
    std::vector<SInvTabStorageItem> fItems; // sorted by key
};

CInvColorTable* GetInverseColorTable(const PixColorTable* table);
void ReleaseInverseColorTable(const PixColorTable* table);
