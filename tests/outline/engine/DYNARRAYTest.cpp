/*
 * Tests DYNARRAY, a growable array whose capacity moves in steps that depend on the slot size. The
 * first tests fix the step, growth, trimming and editing with small worked numbers, and the last
 * one runs 3000 random operations against a std::vector. An array is prepared with Init or
 * SetDimension before use, and one that has grown gives its storage back through Free or Clear.
 */
#include "core/DYNARRAY.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Item98 { uint8_t b[98]; };
struct Item64 { uint8_t b[64]; };
struct Item24 { uint8_t b[24]; };

template <typename T>
int32_t StepOf()
{
    DYNARRAY<T> a;
    a.Init(true);
    return a.step;
}

std::vector<int32_t> Items(const DYNARRAY<int32_t>& a)
{
    return std::vector<int32_t>(a.data, a.data + a.count);
}

} // namespace

TEST(DYNARRAY, StepRule)
{
    // For slots of up to 64 bytes the step equals 64 divided by the slot size, rounded down: 4
    // bytes give 16, 24 give 2 and 64 give 1. The 98-byte item does not follow the division and
    // gets 4.
    EXPECT_EQ(StepOf<int32_t>(), 16);
    EXPECT_EQ(StepOf<const char*>(), 16); // pointers count as 4-byte items
    EXPECT_EQ(StepOf<int16_t>(), 32);
    EXPECT_EQ(StepOf<Item98>(), 4);
    EXPECT_EQ(StepOf<Item64>(), 1);
    EXPECT_EQ(StepOf<Item24>(), 2);
    DYNARRAY<int32_t> fixed;
    fixed.Init(false);
    EXPECT_EQ(fixed.step, 1);
    DYNARRAY<int16_t> rows;
    rows.SetDimension(3, true); // 6-byte slots
    EXPECT_EQ(rows.step, 10);
    EXPECT_EQ(rows.slotSize, 6);
}

TEST(DYNARRAY, AtGrowsAndAnswersTheDefaultForNegativeIndexes)
{
    DYNARRAY<int32_t> a;
    a.Init();
    a.defaultItem = 7;
    EXPECT_EQ(*a.At(-1), 7);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    *a.At(5) = 1;
    EXPECT_EQ(a.count, 6);
    EXPECT_EQ(a.capacity, 16);
    // Growing fills all 16 new slots with the default, those past the count included.
    for (int32_t i = 0; i < 16; ++i)
        if (i != 5) {
            EXPECT_EQ(a.data[i], 7) << i;
        }
    a.Free();
    EXPECT_EQ(a.data, nullptr);
}

TEST(DYNARRAY, GrowRoundsFromTheCapacity)
{
    DYNARRAY<int32_t> a;
    a.Init();
    a.At(15);
    EXPECT_EQ(a.capacity, 16);
    // One slot more than 16 rounds up to the next multiple of the step.
    a.Grow(1);
    EXPECT_EQ(a.capacity, 32);
    a.ReserveTo(20);
    EXPECT_EQ(a.capacity, 32);
    // The count is 16, so 24 slots are wanting to reach 40, and they are added to the capacity,
    // not to the count.
    a.ReserveTo(40);
    EXPECT_EQ(a.capacity, 64); // capacity 32 + 24 rounded up
    a.Free();
}

TEST(DYNARRAY, RemoveTrimAssign)
{
    DYNARRAY<int32_t> a;
    a.Init();
    const int32_t five[5] = {1, 2, 3, 4, 5};
    a.AppendItems(five, 5);
    // Ten items are asked for where only three are left; the excess is ignored.
    a.RemoveItems(2, 10, false);
    EXPECT_EQ(Items(a), (std::vector<int32_t>{1, 2}));
    // The last argument asks for a trim, so removing everything also releases the storage.
    a.RemoveItems(0, 2, true);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.data, nullptr);

    for (int32_t i = 0; i < 17; ++i)
        a.AppendItems(&i, 1);
    a.Grow(20); // capacity 32 + 20 rounded up
    EXPECT_EQ(a.capacity, 64);
    // Trim(true) keeps whole steps, so 17 items need 32 slots; Trim(false) cuts down to the count
    // itself.
    a.Trim(true);
    EXPECT_EQ(a.capacity, 32);
    a.Trim(true);
    EXPECT_EQ(a.capacity, 32); // only 15 spare
    a.Trim(false);
    EXPECT_EQ(a.capacity, 17);

    DYNARRAY<int32_t> b;
    b.Init();
    b.Assign(a);
    EXPECT_EQ(Items(b), Items(a));
    DYNARRAY<int32_t> small;
    small.Init();
    small.AppendItems(five, 2);
    b.Assign(small);
    EXPECT_EQ(Items(b), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(b.capacity, 16);

    const int32_t two[2] = {8, 9};
    b.InsertItems(two, 1, 2);
    EXPECT_EQ(Items(b), (std::vector<int32_t>{1, 8, 9, 2}));
    // A position past the end appends.
    b.InsertItems(two, 99, 1);
    EXPECT_EQ(Items(b), (std::vector<int32_t>{1, 8, 9, 2, 8}));
    b.SetItems(two, 0, 2);
    EXPECT_EQ(Items(b), (std::vector<int32_t>{8, 9, 9, 2, 8}));
    // Setting does not extend the array as inserting does: slots 15 and 16 are far past the five
    // items, and the call throws a plain int32_t.
    EXPECT_THROW(b.SetItems(two, 15, 2), int32_t);
    b.Clear();
    EXPECT_EQ(b.data, nullptr);
    a.Free();
    small.Free();
}

TEST(DYNARRAY, FillSlotsWritesEveryCell)
{
    DYNARRAY<int16_t> rows;
    rows.SetDimension(3, true);
    rows.defaultItem = -1;
    rows.At(1);
    for (int32_t c = 0; c < 3 * rows.capacity; ++c)
        EXPECT_EQ(rows.data[c], -1);
    rows.FillSlots(0, 0, 4);
    EXPECT_EQ(rows.Slot(0)[2], 4);
    // Adds to the first cell of slots 0 and 1: 4 becomes 14 and the default -1 becomes 9, while
    // the second cell of slot 1 stays.
    rows.AddToSlots(10, 0, 1);
    EXPECT_EQ(rows.Slot(0)[0], 14);
    EXPECT_EQ(rows.Slot(1)[0], 9);
    EXPECT_EQ(rows.Slot(1)[1], -1);
    rows.Free();
}

TEST(DYNARRAY, ModelAgreesWithVector)
{
    // The fixed seed repeats the same operations, so a failing step can be reached again.
    std::mt19937 rng(3);
    auto rand = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    DYNARRAY<int32_t> a;
    a.Init();
    std::vector<int32_t> ref;
    for (int step = 0; step < 3000; ++step) {
        const int32_t n = static_cast<int32_t>(ref.size());
        switch (rand(0, 5)) {
        case 0: {
            const int32_t v = rand(-9, 9);
            a.AppendItems(&v, 1);
            ref.push_back(v);
            break;
        }
        case 1: {
            // Slots past the count keep what they held; only the next one is written.
            const int32_t i = rand(0, n);
            const int32_t v = rand(-9, 9);
            *a.At(i) = v;
            if (i >= n)
                ref.resize(static_cast<size_t>(i) + 1, 0);
            ref[static_cast<size_t>(i)] = v;
            break;
        }
        case 2: {
            const int32_t pos = rand(0, n);
            const int32_t k = rand(0, 4);
            a.RemoveItems(pos, k, rand(0, 1) == 1);
            ref.erase(ref.begin() + pos, ref.begin() + std::min(n, pos + k));
            break;
        }
        case 3: {
            const int32_t pos = rand(0, n + 2);
            const int32_t vals[3] = {rand(-9, 9), rand(-9, 9), rand(-9, 9)};
            const int32_t k = rand(0, 3);
            a.InsertItems(vals, pos, k);
            // The model limits the position to the end, because InsertItems appends when given a
            // larger one.
            ref.insert(ref.begin() + std::min(pos, n), vals, vals + k);
            break;
        }
        case 4:
            a.Trim(rand(0, 1) == 1);
            break;
        case 5: {
            // Copies out and back through a second array and then frees that one. If Assign shared
            // storage, the comparison below would read freed memory.
            DYNARRAY<int32_t> copy;
            copy.Init();
            copy.Assign(a);
            a.Assign(copy);
            copy.Free();
            break;
        }
        }
        ASSERT_EQ(Items(a), ref) << "step " << step;
        ASSERT_GE(a.capacity, a.count);
        // Zero capacity and a null pointer must go together after any mix of trims and removals.
        ASSERT_EQ(a.capacity == 0, a.data == nullptr) << "step " << step;
    }
    a.Free();
}
