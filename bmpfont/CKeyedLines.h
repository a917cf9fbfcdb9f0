#pragma once
// Text lines kept in the order they came, each under a key. Finding the
// first line of a key, replacing it and appending take constant time on
// average, and positions are counted in logarithmic time, so that a list of
// N lines read from a file is built in O(N log N) however the keys repeat.
// The property lists of fonts and projects keep their lines in it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CKeyedLines
{
public:
    CKeyedLines();
    CKeyedLines(const CKeyedLines& other);
    CKeyedLines& operator=(const CKeyedLines& other);
    CKeyedLines(CKeyedLines&&) noexcept;
    CKeyedLines& operator=(CKeyedLines&&) noexcept;
    ~CKeyedLines();

    size_t Count() const { return mLive; }
    // Line i, 0-based (i < Count()).
    const std::string& At(size_t i) const;
    // Position of the first line of the key; -1 when none.
    int64_t Find(std::string_view key) const;

    // Appends a line under a key.
    void Append(std::string line, std::string key);
    // Removes the first line of the key, when there is one, and appends the
    // line under it: the line's key takes its new place at the end.
    void Replace(std::string line, std::string key);
    void RemoveAt(size_t i);
    void Clear();

    // The lines in order.
    std::vector<std::string> Lines() const;
    // About the memory the lines take (their texts, keys and bookkeeping).
    uint64_t Bytes() const { return mBytes; }

    // Key comparisons made by every list so far: the work of keyed look-ups,
    // which tests compare with the number of lines.
    static uint64_t Comparisons();

private:
    struct SKey;
    struct SSlot
    {
        std::string line;
        SKey* key = nullptr;         // null once removed
        uint32_t next = UINT32_MAX;  // the next slot of the same key
    };
    struct SKey
    {
        const std::string* name = nullptr; // the map's own key
        uint32_t first = UINT32_MAX;       // live slots of the key, in order
        uint32_t last = UINT32_MAX;
    };
    struct SHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const;
    };
    struct SEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using KeyMap = std::unordered_map<std::string, SKey, SHash, SEqual>;

    void RemoveSlot(uint32_t slot);
    size_t SlotOf(size_t i) const;
    size_t PositionOf(size_t slot) const;
    void Add(size_t slot, int32_t delta);
    void Compact();

    std::vector<SSlot> mSlots;
    std::vector<int32_t> mTree = std::vector<int32_t>(1, 0); // live slots counted: a binary indexed tree, 1-based
    KeyMap mKeys;
    size_t mLive = 0;
    uint64_t mBytes = 0;
};
