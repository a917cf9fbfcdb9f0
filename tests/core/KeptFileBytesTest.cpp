/*
 * Checks a store of whole-file bytes that hands out shared readings while a StKeepFileBytes object
 * lives. The tests write files into a temporary directory, create a keeper, and compare what
 * KeptFileBytes returns with the disk. Equal pointers prove that one reading is shared, and null
 * means the caller has to read the file itself. The last test sends the same reads through
 * CBufferedFileStream with and without a keeper and demands identical transcripts.
 */
#include "core/KeptFileBytes.h"

#include "core/CBufferedFileStream.h"
#include "core/CSafeFileWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Declared first in each test, so it is destroyed last, after the keepers and streams that use
// files inside it.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the trailing X's in place and returns the same buffer, so the pattern
        // must be writable and outlive the copy into mPath.
        std::string pattern = (fs::temp_directory_path() / "pmkeptA-XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(mPath); }
    fs::path operator/(const char* name) const { return mPath / name; }

private:
    fs::path mPath;
};

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Null becomes "(none)" so that a refused file cannot be mistaken for an empty one, which gives
// "".
std::string Text(const std::shared_ptr<const std::vector<uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

// Everything a stream gives from its position to its end, with each read's status.
std::string ReadRest(CBufferedFileStream& s, int32_t piece)
{
    std::string out;
    for (;;)
    {
        std::vector<char> buffer(static_cast<size_t>(piece));
        int32_t count = piece;
        const int16_t status = s.GetBytes(buffer.data(), count);
        // count goes in as the wanted size and comes back as the delivered size. Appending before
        // the status test keeps a short last piece: with 10 bytes left and pieces of 7, the second
        // read can add just 3.
        out.append(buffer.data(), static_cast<size_t>(count));
        if (status != 0 || count == 0)
            return out + "|" + std::to_string(status);
    }
}

TEST(KeptFileBytes, KeepsOneReadingOfTheFileWhileAKeeperLives)
{
    TempDir dir;
    const fs::path file = dir / "a.bin";
    WriteText(file, "first");
    EXPECT_EQ(KeptFileBytes(file), nullptr); // no keeper: the askers read the disk
    {
        StKeepFileBytes keep;
        const auto bytes = KeptFileBytes(file);
        EXPECT_EQ(Text(bytes), "first");
        {
            StKeepFileBytes inner;
            EXPECT_EQ(KeptFileBytes(file), bytes); // the same reading, not a second one
        }
        WriteText(file, "other"); // behind the keeper's back: still the bytes read
        EXPECT_EQ(KeptFileBytes(file), bytes);
    }
    StKeepFileBytes keep;
    EXPECT_EQ(Text(KeptFileBytes(file)), "other"); // the outermost keeper's end let go
}

TEST(KeptFileBytes, KeepsOnlyReadableRegularFilesOfBoundedSize)
{
    TempDir dir;
    StKeepFileBytes keep;
    EXPECT_EQ(KeptFileBytes(dir / "missing"), nullptr);
    fs::create_directory(dir / "folder");
    EXPECT_EQ(KeptFileBytes(dir / "folder"), nullptr);
    const fs::path big = dir / "big.bin";
    // The comma expression creates the file and then yields its path; resizing makes it one byte
    // longer than the limit.
    fs::resize_file((std::ofstream(big), big), kMaxKeptFileBytes + 1);
    EXPECT_EQ(KeptFileBytes(big), nullptr);
    const fs::path empty = dir / "empty.bin";
    WriteText(empty, "");
    // An empty file is kept: the pointer is set and the vector behind it is empty.
    ASSERT_NE(KeptFileBytes(empty), nullptr);
    EXPECT_TRUE(KeptFileBytes(empty)->empty());
}

TEST(KeptFileBytes, WritingAFileLetsGoOfTheKeptBytes)
{
    TempDir dir;
    const fs::path file = dir / "w.bin";
    WriteText(file, "before");
    StKeepFileBytes keep;
    EXPECT_EQ(Text(KeptFileBytes(file)), "before");
    // Unlike the plain ofstream write in the first test, a write through CSafeFileWriter drops the
    // old reading.
    ASSERT_TRUE(CSafeFileWriter::WriteFile(file, "after!", 6));
    EXPECT_EQ(Text(KeptFileBytes(file)), "after!");
}

// A stream reading kept bytes answers every read as one reading the disk.
TEST(KeptFileBytes, FileStreamReadsKeptBytesAsTheDisk)
{
    TempDir dir;
    const fs::path file = dir / "s.bin";
    std::string text;
    // 70000 lies between the two largest pieces, so one run needs a second read and the other asks
    // for more than the file holds.
    for (int i = 0; i < 70000; ++i)
        text += static_cast<char>('a' + i % 26);
    WriteText(file, text);
    for (const int32_t piece : {1, 7, 4096, 65536, 100000})
    {
        std::string plain, kept;
        for (int side = 0; side < 2; ++side)
        {
            std::unique_ptr<StKeepFileBytes> keep;
            if (side == 1)
                keep = std::make_unique<StKeepFileBytes>();
            CBufferedFileStream s(file);
            ASSERT_EQ(s.Open(CBufferedFileStream::kModeRead), 1);
            std::string got = std::to_string(s.GetLength()) + ":";
            s.SetPosition(69990);
            got += ReadRest(s, piece) + ":";
            s.SetPosition(-5, LStream::kFromEnd);
            got += std::to_string(s.GetPosition()) + ReadRest(s, piece) + ":";
            // Past the end: the exact answer is not fixed here, just that both sides agree on it.
            s.SetPosition(100000);
            got += ReadRest(s, piece) + ":";
            s.SetPosition(3);
            got += ReadRest(s, piece);
            (side == 0 ? plain : kept) = got;
        }
        EXPECT_EQ(kept, plain) << "pieces of " << piece;
    }
}

} // namespace
