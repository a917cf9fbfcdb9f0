// Integer arrays, the sorted instruction lists and the dependency sorter.
#include <gtest/gtest.h>

#include <vector>

#include "outline/hinting/InstructionSorter.h"

namespace {

class Recording : public CTTInstructionSorter
{
public:
    using CTTInstructionSorter::CTTInstructionSorter;
    std::vector<int32_t> emitted;
    int32_t cycles = 0;
    void OnEmit(const INSTRUCTION& i) override { emitted.push_back(i.value); }
    void OnCycle(CInstructionList&) override { ++cycles; }
};

} // namespace

TEST(IntegerArray, GrowthAndInsertion)
{
    ARRAY<int32_t> a(0, 10);
    a.Grow(3);
    EXPECT_EQ(a.GetCapacity(), 10);
    a.Grow(25);
    EXPECT_EQ(a.GetCapacity(), 25);
    ARRAY<int32_t> b(0, 10);
    b.Grow(10);
    b.Grow(12);
    EXPECT_EQ(b.GetCapacity(), 20);

    ARRAY<int32_t> c;
    for (int32_t v : {1, 2, 3})
        c.Add(v);
    const int32_t more[] = {7, 8};
    c.InsertAt(1, 2, more);
    EXPECT_EQ(std::vector<int32_t>(c.GetData(), c.GetData() + c.GetCount()), (std::vector<int32_t>{1, 7, 8, 2, 3}));
}

TEST(InstructionSorter, ListsKeepAscendingKinds)
{
    CTTInstructionSorter s(2);
    s.AddDependent(10, 0, 1);
    s.AddShared(12, 0, 1);
    s.AddSingle(11, 0);
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < s.lists[0].GetCount(); ++i)
        kinds.push_back(s.instructions.At(s.lists[0].At(i)).kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(s.instructions.At(s.lists[0].At(1)).value, 11);
}

TEST(InstructionSorter, SharedInstructionsWaitForBothLists)
{
    Recording s(2);
    s.AddSingle(100, 0);
    s.AddSingle(200, 1);
    s.AddShared(300, 0, 1);
    s.FlushAll();
    EXPECT_EQ(s.emitted, (std::vector<int32_t>{200, 100, 300}));
    EXPECT_EQ(s.cycles, 0);

    // A list flushed again after new instructions reports a cycle and emits nothing.
    s.AddSingle(400, 0);
    s.Flush(0);
    EXPECT_EQ(s.emitted.size(), 3u);
    EXPECT_EQ(s.cycles, 1);
}

TEST(InstructionSorter, OutputBlockAndCycleValues)
{
    CTTHInstructionSorter s(2, 7);
    int32_t out[4] = {-1, -1, -1, -1};
    s.output = out;
    s.outputBase = 1;
    s.outputCapacity = 2;
    s.AddSingle(5, 0);
    s.AddDependent(6, 0, 1);
    s.AddSingle(8, 1);
    s.AddSingle(9, 1);
    s.FlushAll();
    EXPECT_EQ(s.outputCount, 4);
    EXPECT_EQ(out[0], -1);
    EXPECT_EQ(out[1], 9); // list 1 first: instruction 6 depends on it; an
    EXPECT_EQ(out[2], 8); // equal kind goes in front of the one met
    EXPECT_EQ(out[3], -1); // beyond the capacity given
    s.AddSingle(11, 1);
    s.Flush(1);
    EXPECT_EQ(s.cycleCount, 1);
    EXPECT_EQ(s.cycleValues[0], 11);
    s.Flush(57); // no such list
}
