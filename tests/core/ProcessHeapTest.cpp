// The program's heap policy: after it, a large block of the C library's heap
// (a large font's glyph list or tables) lies in memory advised for huge
// pages, so that touching it costs a page fault each 2 MB, not each 4 KB.
// An allocator of its own (the address checker's) is left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/ProcessHeap.h"

namespace
{
struct SMapping
{
    bool found = false;
    std::string name;    // "[heap]" for the C library's heap
    std::string vmFlags; // as smaps lists them ("hg": advised for huge pages)
};

// The mapping of /proc/self/smaps that holds the address.
SMapping MappingOf(const void* p)
{
    const auto address = reinterpret_cast<uintptr_t>(p);
    SMapping result;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-')
        {
            if (result.found)
                break;
            inside = address >= begin && address < end;
            if (inside)
            {
                result.found = true;
                std::string perms, offset, device, inode;
                head >> perms >> offset >> device >> inode;
                std::getline(head >> std::ws, result.name);
            }
        }
        else if (inside && line.starts_with("VmFlags:"))
            result.vmFlags = line.substr(8) + " ";
    }
    return result;
}
} // namespace

TEST(ProcessHeapTest, LargeBlocksOfTheHeapAreAdvisedForHugePages)
{
    const bool set = KeepFreedMemoryForReuse();
    // Blocks of a large font's size (larger than any freed before the
    // policy, which the heap would reuse where they are), made after it.
    for (size_t size : {size_t(1) << 20, size_t(4) << 20, size_t(12) << 20})
    {
        std::unique_ptr<char[]> block(new char[size]);
        block[0] = block[size - 1] = 1;
        const SMapping m = MappingOf(block.get() + size / 2);
        ASSERT_TRUE(m.found) << size;
        if (set && m.name == "[heap]")
            EXPECT_NE(m.vmFlags.find(" hg "), std::string::npos) << size << ": " << m.vmFlags;
        else
            EXPECT_EQ(m.vmFlags.find(" hg "), std::string::npos) << "a mapping not ours was advised: " << m.vmFlags;
    }
}
