/*
 * Pins down the behaviour of the arrays, their comparators and iterators with small fixed cases.
 * Arrays are built by appending, changed by one or two calls, and compared as plain vectors
 * together with the returned index, capacity or lock count. Indexes start at 1, and an answer of 0
 * means refused or not found. The iterator tests change an array in the middle of a walk, since
 * the array has to keep its attached iterators correct. Comparators defined inside tests count
 * calls, throw or reverse the order to reveal how searching and sorting work.
 */
#include "core/Errors.h"
#include "core/LArray.h"
#include "core/LArrayIterator.h"
#include "core/LArrayLocker.h"
#include "core/LComparator.h"
#include "core/MemoryHandle.h"
#include "core/TArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Reads through the 1-based operator[], so index 0 is not touched.
std::vector<int32_t> Items(const TArray<int32_t>& a)
{
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= a.GetCount(); ++i)
        v.push_back(a[i]);
    return v;
}

TArray<int32_t> Make(std::initializer_list<int32_t> values)
{
    TArray<int32_t> a;
    for (int32_t v : values)
        a.Append(v);
    return a;
}

struct Rec6
{
    uint8_t b[6];
};

} // namespace

TEST(LComparator, ByteOrderAndLengths)
{
    LComparator c;
    EXPECT_LT(c.Compare("ab", "b", 2, 1), 0);
    // The result is the difference of the first unequal bytes, 128 - 1 = 127; with signed chars it
    // would be negative.
    EXPECT_EQ(c.Compare("\x80", "\x01", 1, 1), 0x80 - 1); // bytes compare unsigned
    EXPECT_LT(c.Compare("ab", "abc", 2, 3), 0);            // a prefix is smaller
    EXPECT_EQ(c.Compare("abc", "abc", 3, 3), 0);
    // The base class does not look into keys: it answers 1 and false even for identical bytes. Key
    // searches need a comparator that overrides this, as ByKey does further down.
    EXPECT_EQ(c.CompareToKey("a", 1, "a"), 1);
    EXPECT_FALSE(c.IsEqualToKey("a", 1, "a"));
}

TEST(LComparator, LongComparatorDoesNotWrap)
{
    const LLongComparator& c = *LLongComparator::GetDefault();
    struct Case { int32_t a, b; int sign; };
    // Subtracting would fail here: INT32_MIN - 1 wraps to a positive number and would report the
    // smaller value as larger.
    const Case cases[] = {
        {INT32_MIN, 1, -1}, {INT32_MAX, -1, 1}, {INT32_MIN, INT32_MAX, -1}, {INT32_MAX, INT32_MIN, 1},
        {5, 5, 0}, {-3, 7, -1}, {0, INT32_MIN, 1},
    };
    for (const auto& k : cases) {
        const int32_t r = c.Compare(&k.a, &k.b, 4, 4);
        // Reduces the result to -1, 0 or 1, because just the sign is promised.
        EXPECT_EQ((r > 0) - (r < 0), k.sign) << k.a << " vs " << k.b;
        EXPECT_EQ(c.IsEqualTo(&k.a, &k.b, 4, 4), k.sign == 0);
    }
}

TEST(LArray, DefaultComparatorsByItemSize)
{
    TArray<int32_t> ints;
    // Without a comparator the array picks one by item size: signed integers for 4 bytes, plain
    // byte order for the 3-byte items below.
    EXPECT_EQ(ints.GetComparator(), LLongComparator::GetDefault());
    EXPECT_FALSE(ints.OwnsComparator());
    for (int32_t v : {5, -1, INT32_MIN, INT32_MAX, 0})
        ints.Append(v);
    ints.Sort();
    EXPECT_EQ(Items(ints), (std::vector<int32_t>{INT32_MIN, -1, 0, 5, INT32_MAX}));

    LArray bytes(3, nullptr, false);
    EXPECT_EQ(bytes.GetComparator(), LComparator::GetDefault());
    // The size is left out, so 3 bytes are taken from the literal.
    bytes.Append("\x02\x00\x00");
    bytes.Append("\x01\xFF\x00");
    bytes.Sort();
    EXPECT_EQ(std::memcmp(bytes.ItemAddress(1), "\x01\xFF\x00", 3), 0);
}

TEST(LArray, InsertIndexesAndClamping)
{
    struct Case { int32_t index; std::vector<int32_t> expected; int32_t answer; };
    // Index 0 puts the item in front. The last-item marker, indexes that are too large and
    // negative ones append, and the answer is the real position, not the index passed in.
    const Case cases[] = {
        {0, {9, 1, 2, 3}, 1},
        {1, {9, 1, 2, 3}, 1},
        {3, {1, 2, 9, 3}, 3},
        {4, {1, 2, 3, 9}, 4},
        {LArray::kLastIndex, {1, 2, 3, 9}, 4},
        {100, {1, 2, 3, 9}, 4},
        {-1, {1, 2, 3, 9}, 4},
    };
    for (const auto& c : cases) {
        TArray<int32_t> a = Make({1, 2, 3});
        const int32_t nine = 9;
        EXPECT_EQ(a.InsertItems(1, c.index, &nine), c.answer) << c.index;
        EXPECT_EQ(Items(a), c.expected) << c.index;
    }
}

TEST(LArray, RemoveRunsAreCut)
{
    struct Case { int32_t count, index; std::vector<int32_t> expected; };
    // Asking for 5 items from index 3 of 4 removes the 2 that exist. Unlike insertion, removal
    // treats 0 as out of range and does nothing.
    const Case cases[] = {
        {5, 3, {1, 2}},
        {1, LArray::kLastIndex, {1, 2, 3}},
        {2, 1, {3, 4}},
        {1, 0, {1, 2, 3, 4}},
        {1, 5, {1, 2, 3, 4}},
        {0, 1, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        TArray<int32_t> a = Make({1, 2, 3, 4});
        a.RemoveItems(c.count, c.index);
        EXPECT_EQ(Items(a), c.expected) << c.count << "," << c.index;
    }
}

TEST(LArray, SearchesLinearThenBinary)
{
    // A comparator that counts its calls shows which search ran.
    struct Counting : LLongComparator
    {
        mutable int compares = 0, equals = 0;
        int32_t Compare(const void* a, const void* b, uint32_t s1, uint32_t s2) const override
        {
            ++compares;
            return LLongComparator::Compare(a, b, s1, s2);
        }
        bool IsEqualTo(const void* a, const void* b, uint32_t s1, uint32_t s2) const override
        {
            ++equals;
            return LLongComparator::IsEqualTo(a, b, s1, s2);
        }
    };
    auto* cmp = new Counting;
    TArray<int32_t> a(cmp);
    // Descending order puts 1 at index 64, so a search from the front needs exactly 64 equality
    // tests.
    for (int32_t v = 64; v >= 1; --v)
        a.Append(v);
    EXPECT_FALSE(a.IsSorted());
    EXPECT_EQ(a.IndexOf(1), 64);
    EXPECT_EQ(cmp->equals, 64);
    EXPECT_EQ(cmp->compares, 0);
    a.Sort();
    // Sorting has called Compare too, so the counters start afresh for the search.
    cmp->compares = cmp->equals = 0;
    EXPECT_EQ(a.IndexOf(1), 1);
    EXPECT_EQ(cmp->equals, 0);
    // Halving 64 items down to none takes at most 7 comparisons. A search from the front would
    // have used IsEqualTo instead.
    EXPECT_LE(cmp->compares, 7);
    EXPECT_EQ(a.IndexOf(1000), 0);
}

TEST(LArray, KeepSortedGroupsEqualItems)
{
    TArray<int32_t> a(nullptr, true);
    for (int32_t v : {5, 3, 5, 1, 5, 9})
        a.Append(v);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 3, 5, 5, 5, 9}));
    const int32_t at = a.IndexOf(5);
    // The equal items occupy indexes 3 to 5, and a binary search may land on whichever of them it
    // meets first.
    EXPECT_GE(at, 3);
    EXPECT_LE(at, 5);
    EXPECT_TRUE(a.IsSorted());
    // Null items are refused by sorted insertion.
    EXPECT_EQ(a.InsertItems(1, 1, nullptr), 0);
    EXPECT_EQ(a.GetCount(), 6);
    // Swaps and moves are ignored on keep-sorted arrays.
    a.SwapItems(1, 6);
    a.MoveItem(1, 6);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 3, 5, 5, 5, 9}));
}

TEST(LArray, LockRefusesChangesButNotSetItems)
{
    TArray<int32_t> a = Make({1, 2, 3});
    {
        LArrayLocker lock(a);
        EXPECT_EQ(a.Append(4), 0);
        const int32_t v = 7;
        EXPECT_EQ(a.InsertItems(1, 1, &v), 0);
        a.RemoveItems(1, 1);
        int32_t out = 0;
        EXPECT_FALSE(a.PopLast(&out));
        // Assignment to a locked array is ignored without an exception.
        TArray<int32_t> other = Make({8});
        a.Assign(other);
        EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2, 3}));
        // Overwriting fixed-size items in place neither moves nor adds any, so the lock lets it
        // through.
        EXPECT_EQ(a.SetItems(1, 2, &v), 2);
        EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 7, 3}));
    }
    // The locker's scope has ended and released its lock, so the append below works again.
    EXPECT_FALSE(a.IsLocked());
    EXPECT_EQ(a.Append(4), 4);
}

TEST(LArray, SetItemsNeverChangesTheCount)
{
    TArray<int32_t> a = Make({1, 2, 3, 4});
    const int32_t v = 0;
    // Two items exist from index 3 on, so 5 is cut to 2 and the array does not grow.
    EXPECT_EQ(a.SetItems(5, 3, &v), 3);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(a.SetItems(1, 0, &v), 0);
    EXPECT_EQ(a.SetItems(1, 5, &v), 0);

    TArray<int32_t> s(nullptr, true);
    for (int32_t x : {1, 2, 3, 4})
        s.Append(x);
    const int32_t nine = 9;
    // The 3 and 4 are taken out and two 9s go in at their sorted place. The test asks just for a
    // nonzero answer.
    EXPECT_GT(s.SetItems(5, 3, &nine), 0);
    EXPECT_EQ(Items(s), (std::vector<int32_t>{1, 2, 9, 9}));
}

TEST(LArray, SwapAndMove)
{
    TArray<int32_t> a = Make({1, 2, 3, 4, 5});
    a.SwapItems(1, LArray::kLastIndex);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{5, 2, 3, 4, 1}));
    // The target is the index the item has afterwards: 5 leaves index 1, the rest close up, and it
    // goes in as the fourth.
    a.MoveItem(1, 4);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{2, 3, 4, 5, 1}));
    a.MoveItem(5, 2);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{2, 1, 3, 4, 5}));
    // Indexes 0 and 6 lie outside the five items, so both calls change nothing.
    a.MoveItem(0, 2);
    a.SwapItems(6, 1);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{2, 1, 3, 4, 5}));
}

TEST(LArray, CapacityGrowthAndReserve)
{
    // Appends of 4-byte items: the capacity grows by the larger of itself and
    // the added bytes; removal keeps the unused reserve.
    TArray<int32_t> a;
    std::vector<uint32_t> caps;
    for (int32_t i = 1; i <= 9; ++i) {
        a.Append(i);
        caps.push_back(a.GetCapacity());
    }
    // Traced: the first item needs 4 bytes, then full blocks double at 4, 8, 16 and 32 bytes. The
    // third item therefore gives 16, the fifth 32 and the ninth 64.
    EXPECT_EQ(caps, (std::vector<uint32_t>{4, 8, 16, 16, 32, 32, 32, 32, 64}));
    a.RemoveItems(2, 1);
    EXPECT_EQ(a.GetUsedBytes(), 28u);
    // Nine items used 36 of 64 bytes, leaving 28 spare. After the removal 28 bytes are used, and
    // the same 28 spare bytes make 56.
    EXPECT_EQ(a.GetCapacity(), 56u);
    const int32_t five[5] = {};
    a.InsertItems(5, 1, five); // 12 items, 48 bytes: fits
    EXPECT_EQ(a.GetCapacity(), 56u);
    // Reserve sets the spare room to exactly the given number of items, so 0 trims it and 10 gives
    // 40 bytes.
    a.Reserve(0);
    EXPECT_EQ(a.GetCapacity(), a.GetUsedBytes());
    a.Reserve(10);
    EXPECT_EQ(a.GetCapacity(), a.GetUsedBytes() + 40);
    // Asking for the compact data trims the spare room and returns the array's own handle, not a
    // copy.
    EXPECT_EQ(a.GetCompactData(), a.GetDataHandle());
    EXPECT_EQ(a.GetCapacity(), a.GetUsedBytes());

    // Room for 6 items of 10 bytes is allocated ahead, but the array still holds none.
    LArray pre(10, 6, nullptr, false);
    EXPECT_EQ(pre.GetCapacity(), 60u);
    EXPECT_EQ(pre.GetCount(), 0);
}

TEST(LArray, WrongItemSizeIsRefused)
{
    TArray<int32_t> a;
    const int64_t big = 1;
    // An explicit size must equal the item size of 4. The refusal is a thrown int32_t, and it
    // comes before the array changes.
    EXPECT_THROW(a.Append(&big, 8), int32_t);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(LArray, CopyAndAssign)
{
    TArray<int32_t> a(new LLongComparator, false);
    for (int32_t v : {3, 1, 2})
        a.Append(v);
    TArray<int32_t> b(a);
    EXPECT_EQ(Items(b), Items(a));
    EXPECT_NE(b.GetComparator(), a.GetComparator()); // owned comparators are cloned
    EXPECT_TRUE(b.OwnsComparator());
    // A copy takes just the used 12 bytes, not the spare room that the source gained by appending.
    EXPECT_EQ(b.GetCapacity(), 12u);

    TArray<int32_t> c = Make({9});
    // Attached before the assignment, to show that replacing the contents cuts existing iterators
    // loose.
    LArrayIterator it(c);
    c = a;
    EXPECT_EQ(Items(c), Items(a));
    int32_t out;
    EXPECT_FALSE(it.Next(&out)); // iterators of the assigned array are gone
    EXPECT_EQ(it.GetCurrentIndex(), LArrayIterator::kArrayGone);
}

TEST(LArray, AdoptsHandle)
{
    MemoryHandle* h = AllocMemoryHandle(12);
    const int32_t v[3] = {4, 5, 6};
    std::memcpy(h->data, v, 12);
    LArray a(4, h, nullptr, false, false);
    // The count is derived from the size of the block: 12 bytes at 4 each make 3 items.
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(*static_cast<int32_t*>(a.ItemAddress(3)), 6);
}

TEST(LArray, PopAndCopyOut)
{
    TArray<int32_t> a = Make({1, 2});
    int32_t v = 0;
    // size carries the buffer's room in and the number of copied bytes out. A buffer that is too
    // small gets a cut copy and the call still succeeds.
    uint32_t size = 2;
    EXPECT_TRUE(a.CopyItemOutSized(1, &v, size));
    EXPECT_EQ(size, 2u);
    size = 4;
    EXPECT_FALSE(a.CopyItemOutSized(3, &v, size));
    // For a missing item the size is set to 0 along with the false answer.
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(a.PopLast(&v));
    EXPECT_EQ(v, 2);
    size = 4;
    EXPECT_TRUE(a.PopLastSized(&v, size));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(a.PopLast(&v));
}

TEST(LArray, ThrowingComparatorRestoresLockAndKeepsItems)
{
    struct Throwing : LComparator
    {
        mutable int left = 0;
        int32_t Compare(const void* a, const void* b, uint32_t s1, uint32_t s2) const override
        {
            // left is the number of comparisons allowed before the throw: with 5, the sixth call
            // throws. Appending with left at 0 also shows that unsorted appends do not compare.
            if (--left < 0)
                throw 7;
            return LComparator::Compare(a, b, s1, s2);
        }
        bool IsEqualTo(const void*, const void*, uint32_t, uint32_t) const override { throw 7; }
    };
    auto* cmp = new Throwing;
    LArray a(1, cmp, false);
    for (char c : std::string("hgfedcba"))
        a.Append(&c);
    cmp->left = 5;
    EXPECT_THROW(a.Sort(), int);
    // An interrupted sort must not leave the array marked as sorted, or later binary searches
    // would miss items.
    EXPECT_FALSE(a.IsSorted());
    std::string seen;
    for (int32_t i = 1; i <= a.GetCount(); ++i)
        seen.push_back(*static_cast<char*>(a.ItemAddress(i)));
    // How far the sort got is not fixed, so the check is that no letter was lost or doubled.
    std::string sortedSeen = seen;
    std::sort(sortedSeen.begin(), sortedSeen.end());
    EXPECT_EQ(sortedSeen, "abcdefgh"); // still a permutation
    // The array is still unsorted, so the search goes through IsEqualTo, which throws at once.
    EXPECT_THROW(a.IndexOf("a", 1), int);
    // Covers both throws: a lock left behind would make the array refuse later changes.
    EXPECT_EQ(a.GetLockCount(), 0);
}

TEST(LArray, SetComparatorResorts)
{
    struct Reverse : LLongComparator
    {
        int32_t Compare(const void* a, const void* b, uint32_t s1, uint32_t s2) const override
        {
            // Swaps the items together with their sizes. This is safer than negating the result,
            // which overflows for INT32_MIN.
            return LLongComparator::Compare(b, a, s2, s1);
        }
    };
    TArray<int32_t> a(nullptr, true);
    for (int32_t v : {2, 1, 3})
        a.Append(v);
    // Null brings back the default comparator for the item size.
    a.SetComparator(nullptr, true);
    EXPECT_EQ(a.GetComparator(), LLongComparator::GetDefault());
    // A keep-sorted array is sorted again as soon as its order changes, without a call to Sort.
    a.SetComparator(new Reverse, true);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{3, 2, 1}));
}

// ---- iterators

TEST(LArrayIterator, WalkSurvivesRemovals)
{
    struct Case { const char* name; int removeBefore; };
    // The number is how many items ahead of the current one are removed with it.
    const Case cases[] = {{"self", 0}, {"self and previous", 1}};
    for (const auto& c : cases) {
        TArray<int32_t> a = Make({1, 2, 3, 4, 5, 6});
        TArrayIterator<int32_t> it(a);
        std::vector<int32_t> seen;
        int32_t v;
        while (it.Next(v)) {
            seen.push_back(v);
            if (v == 3 || v == 5) {
                const int32_t at = it.GetCurrentIndex();
                // In the second case, at value 3 this removes 2 and 3 and leaves [1, 4, 5, 6]. The
                // iterator must then go on with 4, now at index 2, without skipping or repeating.
                a.RemoveItems(1 + c.removeBefore, at - c.removeBefore);
            }
        }
        EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << c.name;
    }
}

TEST(LArrayIterator, InsertionsDuringAWalk)
{
    TArray<int32_t> a = Make({1, 2, 3});
    TArrayIterator<int32_t> it(a);
    std::vector<int32_t> seen;
    int32_t v;
    while (it.Next(v)) {
        seen.push_back(v);
        if (v == 2) {
            a.Append(10);            // visited
            // The front insertion shifts the current item from index 2 to 3; without an adjustment
            // the walk would return 2 again.
            a.Insert(20, 1);         // before the walk: not visited
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 10}));
}

TEST(LArrayIterator, MarkerTable)
{
    // Current and next index after each step on [10, 20, 30].
    TArray<int32_t> a = Make({10, 20, 30});
    LArrayIterator it(a);
    int32_t v;
    struct Step { const char* op; int32_t current, next; };
    EXPECT_EQ(it.GetCurrentIndex(), 0);
    EXPECT_EQ(it.GetNextIndex(), 1);
    it.Next(&v);
    EXPECT_EQ(v, 10);
    a.RemoveItems(1, 1); // current removed
    EXPECT_EQ(it.GetCurrentIndex(), LArrayIterator::kCurrentRemoved);
    // 20 has slid into index 1, so the next index is the gap itself.
    EXPECT_EQ(it.GetNextIndex(), 1);
    EXPECT_EQ(it.CurrentAddress(), nullptr);
    EXPECT_TRUE(it.Next(&v));
    EXPECT_EQ(v, 20);
    EXPECT_TRUE(it.Next(&v));
    EXPECT_EQ(v, 30);
    a.RemoveItems(1, 2); // last removed: nothing follows
    EXPECT_EQ(it.GetCurrentIndex(), LArrayIterator::kCurrentRemoved);
    EXPECT_EQ(it.GetNextIndex(), LArrayIterator::kAfterLast);
    // With nothing following, Previous goes to the last remaining item.
    EXPECT_TRUE(it.Previous(&v));
    EXPECT_EQ(v, 20);
    EXPECT_FALSE(it.Previous(&v));
    EXPECT_EQ(it.GetCurrentIndex(), 0);
    // Stepping back from before the first item fails again and leaves the iterator where it is.
    EXPECT_FALSE(it.Previous(&v));
    EXPECT_EQ(it.GetCurrentIndex(), 0);

    it.ResetTo(-1);
    EXPECT_EQ(it.GetCurrentIndex(), LArrayIterator::kAfterLast);
    EXPECT_FALSE(it.Next(&v));
    // From after the last item, Previous gives the last item, here the single 20.
    EXPECT_TRUE(it.Previous(&v));
    EXPECT_EQ(v, 20);
    it.ResetTo(5);
    EXPECT_EQ(it.GetCurrentIndex(), LArrayIterator::kAfterLast);
    it.ResetTo(1);
    uint32_t size = 0;
    EXPECT_NE(it.CurrentAddressSized(size), nullptr);
    EXPECT_EQ(size, 4u);
}

TEST(LArrayIterator, OutlivesItsArray)
{
    auto* a = new TArray<int32_t>(Make({1, 2}));
    auto* it = new LArrayIterator(*a);
    int32_t v;
    EXPECT_TRUE(it->Next(&v));
    delete a;
    // The array's destructor has detached the iterator, so these calls fail without reaching freed
    // memory.
    EXPECT_FALSE(it->Next(&v));
    EXPECT_FALSE(it->Previous(&v));
    EXPECT_EQ(it->CurrentAddress(), nullptr);
    EXPECT_EQ(it->GetArray(), nullptr);
    delete it; // must not touch the deleted array
}

TEST(LArrayIterator, SeveralIteratorsDetachInAnyOrder)
{
    TArray<int32_t> a = Make({1, 2, 3});
    auto* i1 = new LArrayIterator(a);
    auto* i2 = new LArrayIterator(a, 2);
    auto* i3 = new LArrayIterator(a, 3);
    // Taking out the iterator created between the others must leave both attached, as the removal
    // below proves.
    delete i2;
    a.RemoveItems(1, 1);
    // i1 stands before the first item, so its next index stays 1, while i3 moves with its item
    // from 3 to 2.
    EXPECT_EQ(i1->GetNextIndex(), 1);
    EXPECT_EQ(i3->GetCurrentIndex(), 2);
    delete i1;
    delete i3;
    // Changes the array once more after the last iterator has gone, which would go wrong if a
    // stale one were still attached.
    a.Append(4);
}

TEST(LArray, KeySearches)
{
    // Records ordered by their first field; the key is that field alone.
    struct Rec
    {
        int32_t key;
        int32_t payload;
    };
    struct ByKey : LComparator
    {
        int32_t Compare(const void* a, const void* b, uint32_t, uint32_t) const override
        {
            const int32_t x = static_cast<const Rec*>(a)->key, y = static_cast<const Rec*>(b)->key;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // The two arguments differ in type: the item is a whole record and the key a bare integer.
        // The order must agree with Compare, or the binary search would go the wrong way.
        int32_t CompareToKey(const void* item, uint32_t, const void* key) const override
        {
            const int32_t x = static_cast<const Rec*>(item)->key, y = *static_cast<const int32_t*>(key);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        LComparator* Clone() const override { return new ByKey; }
    };
    TArray<Rec> a(new ByKey, true);
    for (int32_t k : {40, 10, 30, 20})
        a.Append(Rec{k, k * 2});
    struct Case { int32_t key; int32_t found; int32_t position; };
    // The sorted keys are 10, 20, 30, 40. A missing key is not found but still has a place: 25
    // belongs at 3, 5 at 1, and 50 at 5, one past the end.
    const Case cases[] = {{10, 1, 1}, {25, 0, 3}, {40, 4, 4}, {5, 0, 1}, {50, 0, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(a.IndexOfKey(&c.key), c.found) << c.key;
        EXPECT_EQ(a.InsertPositionForKey(&c.key), c.position) << c.key;
    }
    EXPECT_EQ(a[3].payload, 60);
    // Switched off first, so that key 1 lands at index 5 out of order and the array loses its
    // sorted mark.
    a.SetKeepSorted(false);
    a.Append(Rec{1, 0});
    const int32_t one = 1;
    EXPECT_EQ(a.InsertPositionForKey(&one), LArray::kLastIndex); // not marked sorted
    EXPECT_EQ(a.IndexOfKey(&one), 5);                           // linear search
}
