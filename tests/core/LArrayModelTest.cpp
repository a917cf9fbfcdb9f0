// Drives the growable arrays through seeded random operations and compares
// them after every step with a plain vector model. Iterators are modelled by
// the identity of the item they stand on, independently of index arithmetic.
#include "core/LArray.h"
#include "core/LArrayIterator.h"
#include "core/LVariableArray.h"
#include "core/TArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Tells Model how to build an array of 4-byte integers, turn a random value into item bytes, and
// order two items as the array should.
struct IntItems
{
    // The null comparator leaves the choice to the array, so Less below has to match the default
    // for this item type.
    static std::unique_ptr<LArray> Make(bool keepSorted) { return std::make_unique<TArray<int32_t>>(nullptr, keepSorted); }
    static std::string Encode(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
    static bool Less(const std::string& a, const std::string& b)
    {
        // Items are compared as signed numbers, not bytes: by bytes, -1 (FF FF FF FF) would sort
        // after 1. memcpy avoids reading an int through a char pointer that may not be aligned.
        int32_t x, y;
        std::memcpy(&x, a.data(), 4);
        std::memcpy(&y, b.data(), 4);
        return x < y;
    }
    // Zero stands for the array's own fixed item size.
    static uint32_t SizeArg(const std::string&) { return 0; }
};

// The same set of helpers for items whose sizes differ, including empty ones, where the size must
// be passed with the bytes.
struct VariableItems
{
    static std::unique_ptr<LArray> Make(bool keepSorted) { return std::make_unique<LVariableArray>(nullptr, keepSorted); }
    // Items of 0 to 6 bytes; some are prefixes of others.
    static std::string Encode(int32_t v)
    {
        // Unsigned arithmetic keeps the remainder and shifts well defined for negative values. The
        // value 9 gives length 9 % 7 = 2, then 'a' (9 % 3 = 0) and 'b' (4 % 3 = 1), so "ab".
        // Values from -15 to -1 have bit 64 set, which lifts a first byte to 0xA1 or more and so
        // exposes a comparison that treats bytes as signed.
        const uint32_t u = static_cast<uint32_t>(v);
        std::string s(u % 7, 'a');
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<char>(0x61 + (u >> i) % 3 + (i == 0 && (u & 64) ? 0x40 : 0));
        return s;
    }
    static bool Less(const std::string& a, const std::string& b) { return a < b; } // byte order, shorter first
    static uint32_t SizeArg(const std::string& s) { return static_cast<uint32_t>(s.size()); }
};

// The id tells apart items with equal bytes, which the iterator model needs to know which of
// several duplicates it stands on.
struct RefItem
{
    std::string bytes;
    uint64_t id;
};

// Expected state of one LArrayIterator. Because it holds an id and not an index, insertions and
// removals elsewhere in the array need no adjustment here.
struct RefIterator
{
    enum Kind { Before, At, Removed, After } kind = Before;
    uint64_t id = 0; // At: current item; Removed: pending next item (0: none)
};

// Runs random operations on the array and on mRef side by side. DoStep changes both and checks the
// returned answers, then Check compares the whole state. Array indexes start at 1 and mRef
// positions at 0, hence the many "- 1" terms. mIters[k] and mRefIters[k] describe the same
// iterator and must be added and erased together.
template <typename Items>
class Model
{
public:
    // The same seed replays the same operations with a given standard library, so a reported seed
    // and step are enough to reproduce a failure.
    explicit Model(uint32_t seed) : mRng(seed) {}

    void Run(int steps)
    {
        mArray = Items::Make(false);
        for (mStep = 0; mStep < steps; ++mStep) {
            DoStep();
            Check();
            // An ASSERT inside Check leaves just Check, so the loop has to look for failures
            // itself. Going on after a mismatch would index the model with positions that no
            // longer fit.
            if (HasFailure())
                return;
            mMaxCount = std::max(mMaxCount, Count());
        }
    }

    // Largest count reached, read by the tests to confirm that the run got beyond nearly empty
    // arrays.
    int32_t mMaxCount = 0;

private:
    bool HasFailure() const { return ::testing::Test::HasFailure(); }
    int32_t Rand(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(mRng); }
    int32_t Count() const { return static_cast<int32_t>(mRef.size()); }

    int32_t RandomValue()
    {
        // The narrow range makes duplicates frequent, and the two extremes catch comparisons done
        // by subtraction that overflows.
        switch (Rand(0, 20)) {
        case 0: return INT32_MIN;
        case 1: return INT32_MAX;
        default: return Rand(-15, 15);
        }
    }

    int32_t RandomIndex()
    {
        // About six in ten draws fall in the default case, which is valid unless the array is
        // empty: then it gives 1, just past the end. The others cover zero, the last-item marker,
        // indexes beyond the end and negative ones.
        switch (Rand(0, 9)) {
        case 0: return 0;
        case 1: return LArray::kLastIndex;
        case 2: return Count() + 1 + Rand(0, 2);
        case 3: return -Rand(1, 3);
        default: return Rand(1, std::max(1, Count()));
        }
    }

    // Zero-based position, or -1 if no item has the id. Id 0 is never given to an item.
    int32_t PosOf(uint64_t id) const
    {
        for (size_t i = 0; i < mRef.size(); ++i)
            if (mRef[i].id == id)
                return static_cast<int32_t>(i);
        return -1;
    }

    // Positions of items before a change that iterators are not told of.
    std::vector<int32_t> SavePositions() const
    {
        std::vector<int32_t> pos;
        // Iterators without an item get -1, which RestorePositions skips.
        for (const auto& it : mRefIters)
            pos.push_back(it.id ? PosOf(it.id) : -1);
        return pos;
    }
    // After a swap, move or sort an iterator keeps its index, not its item, so it is bound to
    // whatever now stands there. An iterator on x in [x, y] stands on y once the two are swapped.
    // The count must not change between saving and restoring.
    void RestorePositions(const std::vector<int32_t>& pos)
    {
        for (size_t i = 0; i < mRefIters.size(); ++i)
            if (pos[i] >= 0)
                mRefIters[i].id = mRef[pos[i]].id;
    }

    // Copies of one item get separate ids. Iterators need no update, since their positions are
    // looked up by id.
    void RefInsert(int32_t at, int32_t n, const std::string& bytes)
    {
        for (int32_t i = 0; i < n; ++i)
            mRef.insert(mRef.begin() + at, RefItem{bytes, ++mNextId});
    }

    void RefRemove(int32_t at, int32_t n)
    {
        // Both this and the removed test need positions from before the erase. Removing b and c
        // from [a, b, c, d] turns an iterator on b into Removed with d pending; 0 means that the
        // run reached the end.
        const uint64_t following = at + n < Count() ? mRef[at + n].id : 0;
        auto removed = [&](uint64_t id) {
            const int32_t p = PosOf(id);
            return p >= at && p < at + n;
        };
        for (auto& it : mRefIters) {
            // Iterators already in the Removed state are included, because their pending item may
            // itself be removed later and the next survivor must take its place.
            if ((it.kind == RefIterator::At || it.kind == RefIterator::Removed) && it.id && removed(it.id)) {
                it.kind = RefIterator::Removed;
                it.id = following;
            }
        }
        mRef.erase(mRef.begin() + at, mRef.begin() + at + n);
    }

    // Items that compare equal here have equal bytes, so it does not matter in which order the
    // array leaves them.
    void RefSort()
    {
        const auto pos = SavePositions();
        std::stable_sort(mRef.begin(), mRef.end(), [](const RefItem& a, const RefItem& b) { return Items::Less(a.bytes, b.bytes); });
        RestorePositions(pos);
        mSorted = true;
    }

    // Accepts a slot anywhere in the run of equal items, as their order is not fixed. Inserting 5
    // into [1, 5, 5, 9] gives bounds 1 and 3, so answers 2 to 4 pass. Call it on a sorted mRef and
    // before RefInsert.
    void CheckSortedInsert(int32_t answer, const std::string& bytes)
    {
        auto lo = std::lower_bound(mRef.begin(), mRef.end(), bytes, [](const RefItem& a, const std::string& b) { return Items::Less(a.bytes, b); });
        auto hi = std::upper_bound(mRef.begin(), mRef.end(), bytes, [](const std::string& a, const RefItem& b) { return Items::Less(a, b.bytes); });
        EXPECT_GE(answer - 1, lo - mRef.begin()) << "step " << mStep;
        EXPECT_LE(answer - 1, hi - mRef.begin()) << "step " << mStep;
    }

    void Insert(int32_t n, int32_t index, const std::string& bytes)
    {
        const int32_t answer = mArray->InsertItems(n, index, bytes.data(), Items::SizeArg(bytes));
        // A locked array and a count of zero both answer 0 and leave the contents alone.
        if (mLocks || n <= 0) {
            EXPECT_EQ(answer, 0);
            return;
        }
        if (mKeepSorted) {
            // The answer is a position in sorted order, so the model must be sorted before the
            // bounds are taken.
            if (!mSorted)
                RefSort();
            CheckSortedInsert(answer, bytes);
        } else {
            int32_t expected = index;
            // The unsigned cast sends negative indexes to the end together with those that are too
            // large. With 3 items, -1 and 9 both give 4, 0 gives 1, and 3 stays 3.
            if (static_cast<uint32_t>(index) > static_cast<uint32_t>(Count()))
                expected = Count() + 1;
            else if (index == 0)
                expected = 1;
            EXPECT_EQ(answer, expected) << "step " << mStep;
        }
        RefInsert(answer - 1, n, bytes);
        // Without keep-sorted, an insertion clears the sorted mark even if the items happen to be
        // in order.
        mSorted = mKeepSorted;
    }

    // RemoveItems returns nothing, so its effect is verified by the Check that follows the step.
    void Remove(int32_t n, int32_t index)
    {
        mArray->RemoveItems(n, index);
        if (mLocks || n <= 0)
            return;
        // On an empty array the marker becomes 0 and is then rejected as out of range.
        if (index == LArray::kLastIndex)
            index = Count();
        if (index < 1 || index > Count())
            return;
        // A run past the end is cut: 3 items from index 3 of 4 remove just 2.
        RefRemove(index - 1, std::min(n, Count() - index + 1));
    }

    void DoStep()
    {
        const std::string bytes = Items::Encode(RandomValue());
        // Several operations own more than one of the twenty values and so come up more often:
        // appending and iterator steps have three each.
        switch (Rand(0, 19)) {
        case 0:
        case 1:
        case 2: {
            const int32_t answer = mArray->Append(bytes.data(), Items::SizeArg(bytes));
            if (mKeepSorted) {
                if (mLocks) {
                    EXPECT_EQ(answer, 0);
                    break;
                }
                if (!mSorted)
                    RefSort();
                CheckSortedInsert(answer, bytes);
                RefInsert(answer - 1, 1, bytes);
                mSorted = true;
            } else if (mLocks) {
                EXPECT_EQ(answer, 0);
            } else {
                EXPECT_EQ(answer, Count() + 1);
                RefInsert(Count(), 1, bytes);
                // Appending clears the mark even for the first item of an empty array.
                mSorted = false;
            }
            break;
        }
        case 3:
        case 4:
            Insert(Rand(0, 3), RandomIndex(), bytes);
            break;
        case 5:
        case 6:
            Remove(Rand(0, 4), RandomIndex());
            break;
        case 7: {
            int32_t n = Rand(0, 3), index = RandomIndex();
            const int32_t answer = mArray->SetItems(n, index, bytes.data(), Items::SizeArg(bytes));
            if (index == LArray::kLastIndex)
                index = Count();
            // Tested ahead of the lock because these calls answer 0 in either state.
            if (index < 1 || index > Count() || n <= 0) {
                EXPECT_EQ(answer, 0);
                break;
            }
            n = std::min(n, Count() - index + 1);
            // Keep-sorted and variable-size arrays replace items by removing the run and inserting
            // new ones, which a lock refuses. Iterators on replaced items therefore become Removed
            // and go on after the old run. The fixed-size case below overwrites bytes in place, so
            // ids and iterators stay and a lock does not matter.
            if (mKeepSorted || mVariable) {
                if (mLocks) {
                    EXPECT_EQ(answer, 0);
                    break;
                }
                RefRemove(index - 1, n);
                if (mKeepSorted) {
                    if (!mSorted)
                        RefSort();
                    // Checked after RefRemove, since the answer counts positions without the
                    // replaced items.
                    CheckSortedInsert(answer, bytes);
                } else {
                    EXPECT_EQ(answer, index);
                }
                RefInsert(answer - 1, n, bytes);
                mSorted = mKeepSorted;
            } else {
                EXPECT_EQ(answer, index);
                for (int32_t i = index - 1; i < index - 1 + n; ++i)
                    mRef[i].bytes = bytes;
                mSorted = false;
            }
            break;
        }
        case 8:
        case 9: {
            int32_t a = RandomIndex(), b = RandomIndex();
            const bool swap = Rand(0, 1) == 0;
            if (swap)
                mArray->SwapItems(a, b);
            else
                mArray->MoveItem(a, b);
            if (a == LArray::kLastIndex)
                a = Count();
            if (b == LArray::kLastIndex)
                b = Count();
            // Locks are not consulted: swaps and moves keep the count and work on a locked array.
            // Moving an item to its own place changes nothing, whereas swapping an item with
            // itself still goes on to clear the sorted mark.
            if (mKeepSorted || a < 1 || a > Count() || b < 1 || b > Count() || (!swap && a == b))
                break;
            const auto pos = SavePositions();
            if (swap) {
                std::swap(mRef[a - 1], mRef[b - 1]);
            } else {
                // The target index counts after the item is taken out, so the item ends at index
                // b. Moving 1 to 4 in [5, 2, 3, 4, 1] gives [2, 3, 4, 5, 1].
                RefItem item = mRef[a - 1];
                mRef.erase(mRef.begin() + a - 1);
                mRef.insert(mRef.begin() + b - 1, item);
            }
            RestorePositions(pos);
            mSorted = false;
            break;
        }
        case 10:
            // Sorting is expected to work under a lock too.
            mArray->Sort();
            RefSort();
            break;
        case 11: {
            const int32_t answer = mArray->IndexOf(bytes.data(), Items::SizeArg(bytes));
            const auto first = std::find_if(mRef.begin(), mRef.end(), [&](const RefItem& r) { return r.bytes == bytes; });
            if (first == mRef.end()) {
                EXPECT_EQ(answer, 0) << "step " << mStep;
            } else if (!mSorted) {
                EXPECT_EQ(answer, first - mRef.begin() + 1) << "step " << mStep;
            } else {
                EXPECT_TRUE(answer >= 1 && answer <= Count() && mRef[answer - 1].bytes == bytes) << "step " << mStep;
            }
            break;
        }
        case 12: {
            // 16 bytes exceed the longest item of 6, so size comes back as the true item size and
            // nothing is cut.
            std::vector<char> buffer(16);
            uint32_t size = 16;
            const bool ok = mArray->PopLastSized(buffer.data(), size);
            EXPECT_EQ(ok, !mLocks && Count() > 0);
            if (ok) {
                EXPECT_EQ(std::string(buffer.data(), size), mRef.back().bytes);
                RefRemove(Count() - 1, 1);
            }
            break;
        }
        case 13:
            // Up to two locks nest, which shows that one Unlock does not open an array locked
            // twice.
            if (mLocks < 2 && Rand(0, 1)) {
                mArray->Lock();
                ++mLocks;
            } else if (mLocks > 0) {
                mArray->Unlock();
                --mLocks;
            }
            break;
        case 14:
            // Keep-sorted is switched off at the next visit here, and on in one visit out of
            // three. Switching on sorts at once, even under a lock; switching off leaves the
            // sorted mark as it was.
            mKeepSorted = !mKeepSorted && Rand(0, 2) == 0;
            mArray->SetKeepSorted(mKeepSorted);
            if (mKeepSorted)
                RefSort();
            break;
        case 15:
            // Has no counterpart in the model: Check must find the contents and iterators
            // unchanged.
            mArray->Reserve(Rand(0, 5));
            break;
        case 16:
        case 17:
        case 18:
            IteratorStep();
            break;
        case 19:
            if (mIters.size() < 3) {
                const int32_t position = RandomIndex();
                mIters.push_back(std::make_unique<LArrayIterator>(*mArray, position == LArray::kLastIndex ? 0 : position));
                mRefIters.push_back({});
                RefReset(mRefIters.back(), position == LArray::kLastIndex ? 0 : position);
            } else {
                const size_t k = static_cast<size_t>(Rand(0, 2));
                // Destroying an iterator in the middle of the set also tests that the array stops
                // updating it while the others go on.
                mIters.erase(mIters.begin() + k);
                mRefIters.erase(mRefIters.begin() + k);
            }
            break;
        }
    }

    void RefReset(RefIterator& it, int32_t position)
    {
        // As with insertion, the cast makes negative positions count as beyond the end.
        if (static_cast<uint32_t>(position) > static_cast<uint32_t>(Count()))
            it = {RefIterator::After, 0};
        else if (position == 0)
            it = {RefIterator::Before, 0};
        else
            it = {RefIterator::At, mRef[position - 1].id};
    }

    // The item the reference iterator goes to on Next, or null for none.
    const RefItem* RefNext(RefIterator& it)
    {
        // Zero-based position of the item to go to; Count() or more means that there is none.
        int32_t p = -1;
        switch (it.kind) {
        case RefIterator::Before: p = 0; break;
        case RefIterator::At: p = PosOf(it.id) + 1; break;
        // The pending item has already slid into the gap, so Next lands on it and not one past it.
        case RefIterator::Removed: p = it.id ? PosOf(it.id) : Count(); break;
        case RefIterator::After: p = Count(); break;
        }
        if (p >= Count()) {
            it = {RefIterator::After, 0};
            return nullptr;
        }
        it = {RefIterator::At, mRef[p].id};
        return &mRef[p];
    }

    const RefItem* RefPrevious(RefIterator& it)
    {
        int32_t p = -1; // position of the new current item, -1 for before the first
        switch (it.kind) {
        case RefIterator::Before: return nullptr;
        case RefIterator::At: p = PosOf(it.id) - 1; break;
        // Steps to the item ahead of the gap. If b is removed from [a, b, c], c is pending at
        // position 1, so Previous gives a. With nothing pending, the last item is taken.
        case RefIterator::Removed: p = (it.id ? PosOf(it.id) : Count()) - 1; break;
        case RefIterator::After: p = Count() - 1; break;
        }
        if (p < 0) {
            it = {RefIterator::Before, 0};
            return nullptr;
        }
        it = {RefIterator::At, mRef[p].id};
        return &mRef[p];
    }

    void IteratorStep()
    {
        if (mIters.empty())
            return;
        const size_t k = static_cast<size_t>(Rand(0, static_cast<int32_t>(mIters.size()) - 1));
        std::vector<char> buffer(16);
        uint32_t size = 16;
        // Next is twice as likely as Previous or a reset, so walks drift forward and reach the
        // end.
        switch (Rand(0, 3)) {
        case 0:
        case 1: {
            const bool ok = mIters[k]->NextSized(buffer.data(), size);
            const RefItem* expected = RefNext(mRefIters[k]);
            EXPECT_EQ(ok, expected != nullptr) << "step " << mStep;
            // The second test guards the dereference when the two sides disagree; the mismatch
            // itself is already recorded above.
            if (ok && expected) {
                EXPECT_EQ(std::string(buffer.data(), size), expected->bytes) << "step " << mStep;
            }
            break;
        }
        case 2: {
            const bool ok = mIters[k]->PreviousSized(buffer.data(), size);
            const RefItem* expected = RefPrevious(mRefIters[k]);
            EXPECT_EQ(ok, expected != nullptr) << "step " << mStep;
            if (ok && expected) {
                EXPECT_EQ(std::string(buffer.data(), size), expected->bytes) << "step " << mStep;
            }
            break;
        }
        case 3: {
            const int32_t position = RandomIndex();
            if (position == LArray::kLastIndex)
                break;
            mIters[k]->ResetTo(position);
            RefReset(mRefIters[k], position);
            break;
        }
        }
    }

    void Check()
    {
        // Must be an ASSERT: the loop below indexes both sides by this count.
        ASSERT_EQ(mArray->GetCount(), Count()) << "step " << mStep;
        uint64_t bytes = 0;
        for (int32_t i = 1; i <= Count(); ++i) {
            const uint32_t size = mArray->GetItemSize(i);
            const std::string item(static_cast<const char*>(mArray->ItemAddress(i)), size);
            ASSERT_EQ(item, mRef[i - 1].bytes) << "step " << mStep << " index " << i;
            bytes += size;
        }
        // Used bytes are exactly the sum of the item sizes, while the capacity may hold spare
        // room.
        EXPECT_EQ(mArray->GetUsedBytes(), bytes);
        EXPECT_GE(mArray->GetCapacity(), mArray->GetUsedBytes());
        // Compares the array's sorted mark, not whether the items happen to be in order.
        EXPECT_EQ(mArray->IsSorted(), mSorted) << "step " << mStep;
        EXPECT_EQ(mArray->GetLockCount(), mLocks);
        for (size_t k = 0; k < mIters.size(); ++k) {
            const RefIterator& r = mRefIters[k];
            int32_t current = 0, next = 0;
            switch (r.kind) {
            case RefIterator::Before:
                current = 0;
                // In an empty array nothing follows, even for an iterator before the first item.
                next = Count() ? 1 : LArrayIterator::kAfterLast;
                break;
            case RefIterator::At:
                current = PosOf(r.id) + 1;
                next = current < Count() ? current + 1 : LArrayIterator::kAfterLast;
                break;
            case RefIterator::Removed:
                current = LArrayIterator::kCurrentRemoved;
                // The next index is where the pending item stands now, which later insertions
                // ahead of it may have shifted.
                next = r.id ? PosOf(r.id) + 1 : LArrayIterator::kAfterLast;
                break;
            case RefIterator::After:
                current = next = LArrayIterator::kAfterLast;
                break;
            }
            EXPECT_EQ(mIters[k]->GetCurrentIndex(), current) << "step " << mStep << " iterator " << k;
            EXPECT_EQ(mIters[k]->GetNextIndex(), next) << "step " << mStep << " iterator " << k;
        }
    }

    std::mt19937 mRng;
    std::unique_ptr<LArray> mArray;
    std::vector<RefItem> mRef;
    // Declared after mArray and therefore destroyed first, while the array still exists.
    std::vector<std::unique_ptr<LArrayIterator>> mIters;
    std::vector<RefIterator> mRefIters;
    // Incremented before use, so the first id is 1 and 0 stays free to mean no item.
    uint64_t mNextId = 0;
    int mStep = 0;
    int32_t mLocks = 0;
    // Starts true because an empty array counts as sorted.
    bool mSorted = true;
    bool mKeepSorted = false;

public:
    // Set it before Run. It does not choose the array type, just which behaviour SetItems is
    // expected to show.
    bool mVariable = false;
};

} // namespace

TEST(LArrayModel, TypedArrayAgreesWithVector)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        Model<IntItems> m(seed);
        m.Run(3000);
        // Ends the test at the first bad seed. HasFailure covers the whole test, so a later model
        // would stop after its first step anyway.
        ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed;
        // Guards against a run that agrees merely because the array stayed almost empty.
        EXPECT_GT(m.mMaxCount, 10);
    }
}

TEST(LArrayModel, VariableArrayAgreesWithVector)
{
    for (uint32_t seed : {11u, 12u, 13u}) {
        Model<VariableItems> m(seed);
        // Has to match the item type, or the model would expect overwriting in place.
        m.mVariable = true;
        m.Run(3000);
        ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed;
        EXPECT_GT(m.mMaxCount, 10);
    }
}
