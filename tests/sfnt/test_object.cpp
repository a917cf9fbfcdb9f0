// Object tree and the big-endian item reader and writer of tables.
#include "SfntTestUtil.h"

#include "sfnt/TTF_TABLE.h"

#include <gtest/gtest.h>

namespace {

// Tries out the base classes alone: TTF_TABLE reading and writing big-endian items through memory
// streams, and TTObject holding, removing and copying children. RawTable bundles what a reading
// test needs, and its member order matters, because the stream is built from the bytes and the
// table takes its default length from them. Successive ReadItems calls move through the data, so
// their order in a test is part of the expected result.
struct RawTable {
    std::vector<uint8_t> bytes;
    TTF_FILE_RAM in;
    TTF_TABLE table;
    explicit RawTable(std::vector<uint8_t> b, uint32_t length = 0)
        : bytes(std::move(b)), in(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size())),
          table(TTTag("test"), nullptr, length ? length : static_cast<uint32_t>(bytes.size()), 0, 0)
    {
        table.SetInput(&in);
    }
};

} // namespace

TEST(SfntObject, ReadItemsSwapsToProcessorOrder)
{
    RawTable t({0x12, 0x34, 0x00, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03});
    uint16_t a = 0;
    uint32_t b = 0, c = 0;
    EXPECT_EQ(t.table.ReadItems(&a, 2, 1), 1u);
    EXPECT_EQ(t.table.ReadItems(&b, 4, 1), 1u);
    // A 3-byte item goes into a 4-byte variable and has to come out with its top byte 0.
    EXPECT_EQ(t.table.ReadItems(&c, 3, 1), 1u);
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0x00010000u);
    EXPECT_EQ(c, 0x010203u);
    EXPECT_EQ(t.table.GetError(), 0);
}

TEST(SfntObject, ShortReadSetsErrorFour)
{
    RawTable t({1, 2, 3, 4, 5, 6});
    uint8_t buf[10];
    // Six of the ten bytes exist, yet the result is 0: a partial read does not count.
    EXPECT_EQ(t.table.ReadItems(buf, 1, 10), 0u);
    EXPECT_EQ(t.table.GetError(), kTTErrShortRead);
    TTF_TABLE lonely(TTTag("none"), nullptr, 4, 0, 0);
    EXPECT_EQ(lonely.ReadItems(buf, 1, 1), 0u);
    EXPECT_EQ(lonely.GetError(), kTTErrNoStream);
}

TEST(SfntObject, WriteItemsEmitsBigEndian)
{
    TTF_FILE_RAM out(16);
    TTF_TABLE t(TTTag("test"), nullptr, 0, 0, 0);
    t.SetOutput(&out);
    uint32_t v = 0x00010000;
    uint8_t bytes[3] = {9, 8, 7};
    // The result is in bytes, 4 for one 4-byte item, whereas ReadItems returns the number of
    // items.
    EXPECT_EQ(t.WriteItems(&v, 4, 1), 4u);
    EXPECT_EQ(t.WriteItems(bytes, 1, 3), 3u);
    std::vector<uint8_t> got(out.GetBuffer(), out.GetBuffer() + out.Size());
    EXPECT_EQ(got, (std::vector<uint8_t>{0, 1, 0, 0, 9, 8, 7}));
}

TEST(SfntObject, ChecksumSumsOverPadding)
{
    RawTable t({0x61, 0x62, 0x63, 0x64, 0x65, 0, 0, 0}, 5);
    // The sum takes whole 32-bit words, so a length of 5 covers two: the second is 0x65 followed
    // by three padding bytes.
    EXPECT_EQ(t.table.ComputeChecksum(&t.in), 0x61626364u + 0x65000000u);
}

TEST(SfntObject, EmptyTablesWriteNothingAndZeroLengthIsNeverRead)
{
    TTF_FILE_RAM out(16);
    TTF_TABLE t(TTTag("test"), nullptr, 0, 0, 0);
    // With a length of 0 nothing has to be loaded, so the table counts as read from the start.
    EXPECT_TRUE(t.GetReadFlag());
    uint8_t raw[2] = {1, 2};
    t.SetRawData(raw, 2);
    t.SetState(kTTStateEmpty);
    t.SetOutput(&out);
    t.Write();
    EXPECT_EQ(out.Size(), 0);
    // The raw data outlives the skipped write; the state alone decides whether it is emitted.
    t.SetState(kTTStateModified);
    t.Write();
    EXPECT_EQ(out.Size(), 2);
}

TEST(SfntObject, ChildrenRemoveAndClone)
{
    TTObject root;
    for (int i = 0; i < 4; ++i) {
        auto* c = new TTObject;
        // The state serves as a label here, to tell later which children are left.
        c->SetState(i);
        root.AddChild(c);
    }
    // The arguments are the first and last index, both included. A reversed range, or one running
    // past the last child, removes nothing and is not cut to fit.
    EXPECT_EQ(root.RemoveChildren(2, 1), 0);
    EXPECT_EQ(root.GetChildCount(), 4);
    EXPECT_EQ(root.RemoveChildren(1, 5), 0);
    TTObject* copy = root.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetChildCount(), 4);
    EXPECT_NE(copy->GetChild(0), root.GetChild(0));
    EXPECT_EQ(copy->GetChild(3)->GetState(), 3);
    // Takes out the children with states 1 and 2, so the one with state 3 moves up to index 1.
    EXPECT_EQ(root.RemoveChildren(1, 2), 2);
    EXPECT_EQ(root.GetChild(1)->GetState(), 3);
    EXPECT_EQ(copy->GetChildCount(), 4);
    EXPECT_STREQ(copy->GetTypeName(), "type_TTObject");
    delete copy;
}
