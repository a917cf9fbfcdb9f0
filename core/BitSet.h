#pragma once
// A set of small non-negative integers (positions 0 to size - 1) with cached
// first, last, count and emptiness answers that are recomputed after a change.
#include <cstddef>
#include <cstdint>
#include <vector>

class LStream;

class BitSet
{
public:
    static constexpr int32_t kWhole = 0x7FFFFFFF;
    // Largest size a stream may ask for (2 MB of words).
    static constexpr int32_t kMaxStreamSize = 1 << 24;

    explicit BitSet(int32_t size = 0);
    BitSet(const BitSet& other) = default;
    BitSet& operator=(const BitSet& other);
    ~BitSet() = default;

    void Assign(const BitSet& other) { *this = other; }

    int32_t GetSize() const { return mSize; }
    int32_t GetCapacity() const { return static_cast<int32_t>(mWords.size() * 32); }

    // Positions outside 0..size-1 are ignored (and never members).
    void SetBit(int32_t position);
    void ClearBit(int32_t position);
    bool TestBit(int32_t position) const;

    // Sets from the smaller to (excluding) the larger value, cut to the set;
    // equal values set that one position.
    void SetRange(int32_t from, int32_t to);
    // The same, clearing; with clearToWordEnd a range reaching the size also
    // clears the unused tail of the last word.
    void ClearRange(int32_t from, int32_t to, bool clearToWordEnd = false);
    void ClearAll();

    // Set (countSet) or clear positions below end (kWhole: the whole set).
    int32_t CountBits(bool countSet = true, int32_t end = kWhole) const;
    bool IsEmpty(int32_t end = kWhole) const;
    // Smallest set position greater than position, -1 when none.
    int32_t NextSetBit(int32_t position) const;
    // Largest set position smaller than position, -1 when none.
    int32_t PreviousSetBit(int32_t position) const;
    int32_t FirstSetBit() const;
    int32_t LastSetBit() const;
    int32_t CountDifferences(const BitSet& other) const;

    void Resize(int32_t newSize, bool clearNew = true);
    // Inserts count positions at at (set to value), shifting later ones up;
    // answers at + count.
    int32_t InsertBits(int32_t at, int32_t count, bool value);
    void RemoveBits(int32_t at, int32_t count);
    // Copies at most the words' bytes (least significant byte first) and
    // clears the rest of the words.
    bool SetWords(const void* bytes, int32_t length);

    // First, last and size as 32-bit integers, then (when not empty) the words
    // from first / 32 to last / 32 as packed little-endian bytes.
    void WriteToStream(LStream& stream) const;
    // Reads the WriteToStream form. A size that is negative or above
    // kMaxStreamSize, or a first and last that are not both -1 or
    // 0 <= first <= last < size, throw the read error; the set is then unchanged.
    void ReadFromStream(LStream& stream);

private:
    enum Stale : uint8_t { kStaleFirst = 1, kStaleLast = 2, kStaleCount = 4, kStaleEmpty = 8, kStaleAll = 15 };

    void Touch() { mStale = kStaleAll; }
    void ApplyRange(int32_t from, int32_t to, bool set, bool clearToWordEnd);
    void FillBits(int64_t lo, int64_t hi, bool set); // [lo, hi) within the words
    int32_t Count(bool countSet, int64_t end) const;
    uint32_t WordBelow(size_t word, int64_t end) const; // word masked to positions < end

    std::vector<uint32_t> mWords;
    int32_t mSize = 0;
    mutable int32_t mFirst = -1;
    mutable int32_t mLast = -1;
    mutable int32_t mCount = 0;
    mutable bool mEmpty = true;
    mutable uint8_t mStale = kStaleAll;
};
