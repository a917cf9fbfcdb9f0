/*
 * Checks a packed array of variable-sized items, the plain and sorted string lists, and two small
 * stacks. The array's own calls count items from one, while the string list counts from zero and
 * keeps a terminating zero with each text. Helpers turn a list into plain strings for comparing
 * and fill a memory stream with chosen bytes. Several loading tests start from a list that already
 * holds something, so that replacement on success and survival on failure can both be seen.
 */
#include "core/CDWordStack.h"
#include "core/CSortedCStrings.h"
#include "core/CStringStack.h"
#include "core/CStrings.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "core/LVariableArray.h"
#include "core/MemoryHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const CStrings& s)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < s.GetCount(); ++i)
        v.emplace_back(s.GetAt(i));
    return v;
}

std::string Data(const std::string& name)
{
    return std::string(PM_TEST_DATA) + "/core/" + name;
}

// A memory stream holding the given bytes, positioned at the start.
void Fill(LHandleStream& s, const std::vector<uint8_t>& bytes)
{
    s.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position behind the last byte, so a read without this step would find
    // nothing.
    s.SetPosition(0);
}

} // namespace

TEST(LVariableArray, OffsetsFollowTheItems)
{
    CStrings s;
    s.Add("a");
    s.Add("bcd");
    s.Add("");
    // Sizes include the terminating zero, so even the empty text takes one byte. The index just
    // past the last item gives 0.
    EXPECT_EQ(s.GetSizeAt(0), 2u);
    EXPECT_EQ(s.GetSizeAt(1), 4u);
    EXPECT_EQ(s.GetSizeAt(2), 1u);
    EXPECT_EQ(s.GetSizeAt(3), 0u);
    // The offset one past the last item is the end of the data: 2 + 4 + 1 = 7.
    const std::vector<uint32_t> offsets = {s.GetOffset(0), s.GetOffset(1), s.GetOffset(2), s.GetOffset(3)};
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2, 6, 7}));
    EXPECT_EQ(s.Find("bcd"), 1);
    EXPECT_EQ(s.Find("bc"), -1);

    // "xyz" needs 4 bytes where "a" had 2, so everything behind it moves up by 2: offset 6 becomes
    // 8 and the end 7 becomes 9.
    EXPECT_EQ(s.SetAt(0, "xyz"), 0);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"xyz", "bcd", ""}));
    EXPECT_EQ(s.GetOffset(2), 8u);
    EXPECT_EQ(s.GetUsedBytes(), 9u);
    EXPECT_EQ(s.SetAt(1, ""), 1);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"xyz", "", ""}));
}

TEST(LVariableArray, SwapMoveAndSortWithDifferentSizes)
{
    LVariableArray a;
    // The lengths leave out the terminating zero, so an item can be zero bytes long and must be
    // read back by address and size together.
    for (const char* t : {"pear", "fig", "banana", "", "kiwi"})
        a.Append(t, static_cast<uint32_t>(std::strlen(t)));
    auto items = [&] {
        std::vector<std::string> v;
        for (int32_t i = 1; i <= a.GetCount(); ++i)
            v.emplace_back(static_cast<const char*>(a.ItemAddress(i)), a.GetItemSize(i));
        return v;
    };
    a.SwapItems(1, 3);
    EXPECT_EQ(items(), (std::vector<std::string>{"banana", "fig", "pear", "", "kiwi"}));
    // The moved item ends up at index 5 itself, and items 2 to 5 each slide down by one.
    a.MoveItem(1, 5);
    EXPECT_EQ(items(), (std::vector<std::string>{"fig", "pear", "", "kiwi", "banana"}));
    a.Sort();
    EXPECT_EQ(items(), (std::vector<std::string>{"", "banana", "fig", "kiwi", "pear"}));
    EXPECT_EQ(a.IndexOf("kiwi", 4), 4);

    LVariableArray copy(a);
    EXPECT_EQ(copy.GetCount(), 5);
    EXPECT_EQ(copy.GetOffsetsCapacity(), 5);
    EXPECT_EQ(std::string(static_cast<const char*>(copy.ItemAddress(5)), copy.GetItemSize(5)), "pear");
}

TEST(CStrings, SortedListUsesByteOrder)
{
    CSortedCStrings s;
    for (const char* t : {"b", "a", "c", "B"})
        s.Add(t);
    // Bytes are compared, not letters: 'B' is 0x42 and sorts before 'a', 0x61.
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"B", "a", "b", "c"}));
    // Replacing "B" by "d" puts the new text where it sorts, so the result is its new index 3 and
    // not the 0 passed in.
    EXPECT_EQ(s.SetAt(0, "d"), 3);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"a", "b", "c", "d"}));
    CSortedCStrings copy;
    copy = s;
    EXPECT_EQ(Texts(copy), Texts(s));
    EXPECT_TRUE(copy.IsLocked());
}

TEST(CStrings, OutsideChangesAreRefused)
{
    CStrings s;
    s.Add("keep");
    // Calls through the base class are refused while the list is locked: Append returns 0 and
    // RemoveItems changes nothing. The list's own methods still work and leave the lock on.
    EXPECT_EQ(s.LArray::Append("x", 2), 0);
    s.LArray::RemoveItems(1, 1);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(s.InsertAt(0, "first"), 0);
    // An index beyond the end appends. With "first" and "keep" at 0 and 1, the text lands at 2.
    EXPECT_EQ(s.InsertAt(99, "last"), 2);
    s.Remove("keep");
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"first", "last"}));
    s.RemoveAt(5);
    s.RemoveAt(-1);
    EXPECT_EQ(s.GetCount(), 2);
    s.RemoveAll();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_TRUE(s.IsLocked());
}

TEST(CStrings, LoadTextFile)
{
    struct Case { const char* file; std::vector<std::string> lines; };
    const Case cases[] = {
        {"lines_crlf.txt", {"x", "", "y"}},
        {"lines_mixed.txt", {"one", "two", "", "three", "four"}},
    };
    for (const auto& c : cases) {
        CStrings s;
        // This entry must be gone afterwards, since loading replaces the contents instead of
        // adding to them.
        s.Add("old");
        EXPECT_EQ(s.LoadTextFile(Data(c.file)), static_cast<int32_t>(c.lines.size())) << c.file;
        EXPECT_EQ(Texts(s), c.lines) << c.file;
    }
    CStrings s;
    s.Add("old");
    // A file that can't be opened counts as no lines, and the old contents are dropped all the
    // same.
    EXPECT_EQ(s.LoadTextFile(Data("no such file.txt")), 0);
    EXPECT_EQ(s.GetCount(), 0);

    CSortedCStrings sorted;
    sorted.LoadTextFile(Data("lines_mixed.txt"));
    EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"", "four", "one", "three", "two"}));
}

TEST(CStrings, LongLinesComeInParts)
{
    const auto path = std::filesystem::temp_directory_path() / "cstrings_long_line.txt";
    {
        std::ofstream out(path, std::ios::binary);
        // The first line is cut into a full part and "qqqqq". The second fits exactly, and its
        // line end must not produce an extra empty part, which makes four texts in all with "end".
        out << std::string(CStrings::kMaxLineLength + 5, 'q') << "\n" << std::string(CStrings::kMaxLineLength, 'r') << "\nend\n";
    }
    CStrings s;
    EXPECT_EQ(s.LoadTextFile(path), 4);
    EXPECT_EQ(s.GetSizeAt(0), static_cast<uint32_t>(CStrings::kMaxLineLength + 1));
    EXPECT_EQ(std::string(s.GetAt(1)), "qqqqq");
    EXPECT_EQ(s.GetSizeAt(2), static_cast<uint32_t>(CStrings::kMaxLineLength + 1));
    EXPECT_EQ(std::string(s.GetAt(3)), "end");
    std::filesystem::remove(path);
}

TEST(CStrings, StreamRoundTripInBothByteOrders)
{
    for (bool swap : {false, true}) {
        CStrings s;
        for (const char* t : {"alpha", "", "a somewhat longer text with spaces", "\xC3\xA9"})
            s.Add(t);
        LHandleStream stream;
        stream.SetSwapBytes(swap);
        EXPECT_EQ(s.WriteToStream(stream), 4);
        stream.SetPosition(0);
        CStrings back;
        back.Add("to be replaced");
        EXPECT_EQ(back.ReadFromStream(stream), 4);
        EXPECT_EQ(Texts(back), Texts(s));
        // Reading must use up exactly what was written, or data stored after the list would be
        // misread.
        EXPECT_EQ(stream.GetPosition(), stream.GetLength());
    }
}

TEST(CStrings, StreamFormIsCountThenCountedTexts)
{
    CStrings s;
    s.Add("abc");
    LHandleStream stream;
    s.WriteToStream(stream);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetLength()));
    stream.SetPosition(0);
    stream.ReadBlock(bytes.data(), stream.GetLength());
    // The count and the length are four bytes each, low byte first. The length is 3 because the
    // terminating zero isn't stored.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}));
}

TEST(CStrings, HostileStreamsThrowAndKeepTheList)
{
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // Read low byte first, the bad counts are -1 and 2147483647, and the bad lengths are 5 with
    // two bytes left, -2 and 1073741824.
    const Case cases[] = {
        {"empty", {}},
        {"count without texts", {2, 0, 0, 0, 1, 0, 0, 0, 'a'}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
        {"length past the end", {1, 0, 0, 0, 5, 0, 0, 0, 'a', 'b'}},
        {"negative length", {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"huge length", {1, 0, 0, 0, 0, 0, 0, 0x40, 'a'}},
    };
    for (const auto& c : cases) {
        LHandleStream stream;
        Fill(stream, c.bytes);
        // A sorted list is used so that the sort flag and the lock, as well as the texts, can be
        // checked after the exception.
        CSortedCStrings s;
        s.Add("kept");
        bool threw = false;
        try {
            s.ReadFromStream(stream);
        } catch (int16_t e) {
            // Without this flag, a read that returned normally would skip the catch block and the
            // error check with it.
            threw = true;
            EXPECT_EQ(e, kErrRead) << c.name;
        }
        EXPECT_TRUE(threw) << c.name;
        EXPECT_EQ(Texts(s), (std::vector<std::string>{"kept"})) << c.name;
        EXPECT_TRUE(s.GetKeepSorted()) << c.name;
        EXPECT_TRUE(s.IsLocked()) << c.name;
    }
}

TEST(CStrings, StoredTextsEndAtTheirFirstZeroByte)
{
    LHandleStream stream;
    // The stored length of 4 covers 'a', a zero, 'b' and 'c', but the list keeps only the "a"
    // before the zero.
    Fill(stream, {1, 0, 0, 0, 4, 0, 0, 0, 'a', 0, 'b', 'c'});
    CStrings s;
    EXPECT_EQ(s.ReadFromStream(stream), 1);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"a"}));
}

TEST(Stacks, StringAndWordStacks)
{
    CStringStack s;
    // Starts non-empty to show that Top on an empty stack clears the string it is given.
    std::string t = "x";
    EXPECT_FALSE(s.Pop(t));
    EXPECT_FALSE(s.Drop());
    s.Top(t);
    EXPECT_EQ(t, "");
    EXPECT_TRUE(s.Push("a"));
    s.Push("b");
    s.Top(t);
    EXPECT_EQ(t, "b");
    EXPECT_TRUE(s.Pop(t));
    EXPECT_EQ(t, "b");
    EXPECT_TRUE(s.Drop());
    EXPECT_EQ(s.Count(), 0);

    CDWordStack d;
    EXPECT_EQ(d.Top(), 0u);
    uint32_t v = 9;
    EXPECT_FALSE(d.Pop(v));
    d.Push(1);
    d.Push(2);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Top(), 2u);
    EXPECT_TRUE(d.Pop(v));
    EXPECT_EQ(v, 2u);
    // Pop has left one value, so this Drop succeeds and the next finds the stack empty.
    EXPECT_TRUE(d.Drop());
    EXPECT_FALSE(d.Drop());
}

TEST(LVariableArray, AdoptsAndCompactsBlocks)
{
    LVariableArray a;
    for (const char* t : {"ab", "", "cde"})
        a.Append(t, static_cast<uint32_t>(std::strlen(t)));
    // Room is asked for on top of what is there: 3 items + 10 = 13 offsets.
    a.Reserve(10, 100);
    EXPECT_EQ(a.GetOffsetsCapacity(), 13);
    MemoryHandle* offsets = a.GetCompactOffsets();
    EXPECT_EQ(a.GetOffsetsCapacity(), 3);
    EXPECT_EQ(a.GetCapacity(), a.GetUsedBytes());
    ASSERT_NE(offsets, nullptr);

    // A second array adopts copies of both blocks.
    MemoryHandle* data = AllocMemoryHandle(a.GetUsedBytes());
    std::memcpy(data->data, a.GetDataHandle()->data, a.GetUsedBytes());
    // Three items need four offsets of four bytes, the last one marking the end of the data.
    MemoryHandle* offsetsCopy = AllocMemoryHandle(16);
    std::memcpy(offsetsCopy->data, offsets->data, 16);
    // No item count is passed, so the array has to work out its three items from the blocks.
    LVariableArray b(data, offsetsCopy, nullptr, false, false);
    EXPECT_EQ(b.GetCount(), 3);
    EXPECT_EQ(b.GetItemSize(3), 3u);
    EXPECT_EQ(std::string(static_cast<const char*>(b.ItemAddress(3)), 3), "cde");
    EXPECT_EQ(b.GetItemSize(4), 0u);
    // Adopted blocks must still be able to grow.
    b.Append("f", 1);
    EXPECT_EQ(b.GetCount(), 4);
}
