/*
 * Checks plain files, file streams with and without a buffer, the writer that replaces a file only
 * on commit, and the temporary stream that moves from memory to disk as it grows. Tests that need
 * files work in a folder of their own, removed at the end, and often read the result back through
 * the standard library instead of the class under test. Failing writes are provoked by a limit on
 * file size that lasts for one scope.
 */
#include "core/CBufferedFileStream.h"
#include "core/CSafeFileWriter.h"
#include "core/CTmpFileStream.h"
#include "core/LFile.h"
#include "core/MemoryHandle.h"

#include <gtest/gtest.h>

#include "tests/common/FileSizeLimit.h"

#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the X's in place, so it needs a writable buffer and not a literal.
        std::string pattern = (fs::temp_directory_path() / "pmcoreA-XXXXXX").string();
        mPath = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(mPath); }
    fs::path operator/(const char* name) const { return mPath / name; }
    const fs::path& Path() const { return mPath; }
    // Counts the direct entries only. A result of 1 after a write shows that no temporary file was
    // left beside the target.
    size_t Count() const { return static_cast<size_t>(std::distance(fs::directory_iterator(mPath), fs::directory_iterator())); }

private:
    fs::path mPath;
};

// The unnamed stream is destroyed at the end of the statement, so the text is on disk before the
// function returns.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns the int32_t thrown by a failed Open into a return value, with 0 for success. An exception
// of another type passes through and fails the test.
int32_t OpenCause(LFile& f, int16_t permission)
{
    try {
        f.Open(permission);
    } catch (int32_t cause) {
        return cause;
    }
    return 0;
}

TEST(LFile, OpenPermissions)
{
    TempDir dir;
    fs::path p = dir / "a.bin";
    WriteText(p, "hello");
    // With write permission removed, opening for reading must not ask for more than it needs.
    chmod(p.c_str(), 0444);
    LFile reader1(p), reader2(p);
    EXPECT_EQ(OpenCause(reader1, LFile::kReadPermission), 0);
    EXPECT_EQ(OpenCause(reader2, LFile::kReadPermission), 0); // readers share
    EXPECT_TRUE(reader2.IsOpen());
    reader1.Close();
    reader2.Close();
    chmod(p.c_str(), 0644);

    LFile a(p), b(p);
    EXPECT_EQ(OpenCause(a, LFile::kReadWritePermission), 0);
    // A reader is refused while another object holds the file for writing, even within one
    // process.
    EXPECT_EQ(OpenCause(b, LFile::kReadPermission), LFile::kCauseSharingViolation);
    a.Close();

    LFile w(p);
    EXPECT_EQ(OpenCause(w, LFile::kWritePermission), 0);
    EXPECT_EQ(fs::file_size(p), 0u); // permission 2 empties it
    w.Close();

    LFile missing(dir / "none.bin");
    EXPECT_EQ(OpenCause(missing, LFile::kReadPermission), LFile::kCauseFileNotFound);
    EXPECT_FALSE(missing.IsOpen());
    LFile folder(dir.Path());
    EXPECT_NE(OpenCause(folder, LFile::kReadPermission), 0);

    // The last five characters, "a.bin", are swapped for "A.BIN": the comparison ignores case.
    EXPECT_TRUE(w.PathEquals(fs::path(p.string().substr(0, p.string().size() - 5) + "A.BIN")));
    EXPECT_FALSE(w.PathEquals(dir / "b.bin"));
}

TEST(LFile, ReadAllAndWriteAllCutsTheOldTail)
{
    TempDir dir;
    fs::path p = dir / "x.dat";
    WriteText(p, "0123456789abcdef");
    LFile f(p);
    f.Open(LFile::kReadWritePermission);
    StHandleHolder h(f.ReadAll());
    ASSERT_EQ(h->size, 16u);
    EXPECT_EQ(std::string(static_cast<char*>(h->data), 16), "0123456789abcdef");
    // On an open file the 3 new bytes must also cut the length from 16, or the old tail would
    // remain.
    EXPECT_EQ(f.WriteAll("XYZ", 3), 3);
    f.Close();
    EXPECT_EQ(ReadText(p), "XYZ");

    // Closed: replaced whole.
    LFile g(p);
    EXPECT_EQ(g.WriteAll("new content", 11), 11);
    EXPECT_EQ(ReadText(p), "new content");
    EXPECT_EQ(dir.Count(), 1u);

    LFile closed(p);
    // ReadAll doesn't open the file itself, and it reports this with an int16_t where Open throws
    // an int32_t.
    EXPECT_THROW(closed.ReadAll(), int16_t);
}

TEST(LFileStream, PositionsAndShortReads)
{
    TempDir dir;
    fs::path p = dir / "s.dat";
    LFileStream s(p);
    s.OpenNew();
    s.Open(LFile::kReadWritePermission);
    s.WriteInt32(0x01020304);
    s.WriteCString("abc");
    // Four bytes for the integer, four for the text's length and three for the text.
    EXPECT_EQ(s.GetLength(), 11);
    EXPECT_EQ(s.GetPosition(), 11);
    // An offset from the end counts backward: 11 - 3 = 8.
    s.SetPosition(3, LStream::kFromEnd);
    EXPECT_EQ(s.GetPosition(), 8);
    s.SetPosition(-3, LStream::kFromEnd); // a negative offset is used as it is
    EXPECT_EQ(s.GetPosition(), 8);
    s.SetPosition(0);
    int32_t v;
    s.ReadInt32(v);
    EXPECT_EQ(v, 0x01020304);
    std::string t;
    s.ReadCString(t);
    EXPECT_EQ(t, "abc");
    uint8_t b[4];
    int32_t n = 4;
    EXPECT_EQ(s.GetBytes(b, n), 0); // at the end: nothing, no error
    EXPECT_EQ(n, 0);
    EXPECT_THROW(s.ReadInt32(v), int16_t); // but a typed read refuses a short value
    // The position stood at 11 and must not stay beyond the new end.
    s.SetLength(4);
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    s.Close();
    // On a closed stream GetLength throws, while PutBytes returns an error code.
    EXPECT_THROW(s.GetLength(), int16_t);
    int32_t m = 1;
    EXPECT_EQ(s.PutBytes("x", m), kErrNoFileOpen);
}

TEST(LFileStream, FailedWriteIsReported)
{
    TempDir dir;
    LFileStream s(dir / "big.dat");
    s.OpenNew();
    s.Open(LFile::kWritePermission);
    std::vector<uint8_t> data(64 * 1024, 7);
    {
        FileSizeLimit limit(10000);
        // 65536 bytes can't fit under a limit of 10000. The stream must also remember the failure,
        // which is asked for after the limit's scope has ended.
        EXPECT_NE(s.WriteBlock(data.data(), static_cast<int32_t>(data.size())), 0);
    }
    EXPECT_NE(s.GetWriteError(), 0);
}

TEST(CBufferedFileStream, OpenAndNoFile)
{
    TempDir dir;
    CBufferedFileStream s(dir / "missing.bin");
    EXPECT_EQ(s.Open(CBufferedFileStream::kModeRead), -1);
    uint8_t b[2];
    int32_t n = 2;
    EXPECT_EQ(s.GetBytes(b, n), kErrNoFileOpen);
    // The count is passed by reference and may come back changed, so it is set again before each
    // call.
    n = 2;
    EXPECT_EQ(s.PutBytes(b, n), kErrNoFileOpen);
    // Writing zero bytes succeeds even with no file open.
    n = 0;
    EXPECT_EQ(s.PutBytes(b, n), 0);
    // Unlike the read mode above, this mode creates the missing file.
    EXPECT_EQ(s.Open(CBufferedFileStream::kModeReadWrite), 1);
    EXPECT_EQ(s.GetMode(), 3);
    n = 2;
    // LFileStream returns 0 in the same situation, so callers can't treat the two streams alike at
    // the end of a file.
    EXPECT_EQ(s.GetBytes(b, n), kErrRead); // empty file: at the end
    EXPECT_EQ(n, 0);
    s.WriteCString("abc");
    s.SetPosition(0);
    std::string t;
    s.ReadCString(t);
    EXPECT_EQ(t, "abc");
    EXPECT_EQ(s.Close(), 0);
    CBufferedFileStream r(dir / "missing.bin");
    ASSERT_EQ(r.Open(CBufferedFileStream::kModeRead), 1);
    // Length 4 + 3: Close has brought the buffered bytes to disk.
    EXPECT_EQ(r.GetLength(), 7);
    n = 1;
    EXPECT_EQ(r.PutBytes(b, n), kErrWrite); // opened for reading only
}

// Random seeks, reads and writes of every size against a model of the file.
TEST(CBufferedFileStream, MatchesModelUnderRandomAccess)
{
    TempDir dir;
    fs::path p = dir / "model.bin";
    std::vector<uint8_t> model;
    CBufferedFileStream s(p);
    ASSERT_EQ(s.Open(CBufferedFileStream::kModeReadWrite), 1);
    // A fixed seed repeats the same sequence, so a failing step can be reproduced.
    std::mt19937 rng(12345);
    int64_t pos = 0;
    const int32_t sizes[] = {1, 3, 100, 4000, 65535, 65536, 65537, 150000};
    for (int step = 0; step < 3000; ++step) {
        int op = rng() % 3;
        int32_t size = sizes[rng() % 8];
        // Three out of four picks above 5000 become 1 to 50 bytes, which keeps the file and the
        // run time small.
        if (size > 5000 && rng() % 4)
            size = 1 + rng() % 50;
        if (op == 0) {
            // The + 1 allows the end itself as a position, so that writes can append, but not a
            // position beyond it.
            pos = model.empty() ? 0 : rng() % (model.size() + 1);
            s.SetPosition(static_cast<int32_t>(pos));
        } else if (op == 1) {
            std::vector<uint8_t> data(size);
            for (auto& b : data)
                b = static_cast<uint8_t>(rng());
            ASSERT_EQ(s.WriteBlock(data.data(), size), 0);
            // The model grows only by what passes its end: with 12 bytes, writing 5 at 10 gives
            // 15.
            if (int64_t(model.size()) < pos + size)
                model.resize(pos + size);
            std::copy(data.begin(), data.end(), model.begin() + pos);
            pos += size;
        } else {
            std::vector<uint8_t> got(size);
            int32_t n = s.ReadAvailable(got.data(), size);
            // A read is cut at the end of the data, down to 0 when it starts there.
            int64_t expect = std::min<int64_t>(size, int64_t(model.size()) - pos);
            ASSERT_EQ(n, expect) << step;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, model.begin() + pos)) << step;
            pos += n;
        }
        // Position and length must count bytes that may still sit in the buffer, so they are
        // compared after each step and not just at the end.
        ASSERT_EQ(s.GetPosition(), pos);
        ASSERT_EQ(s.GetLength(), static_cast<int32_t>(model.size()));
    }
    // Closing comes before the comparison because the last writes may not have reached the disk
    // yet.
    EXPECT_EQ(s.Close(), 0);
    std::string disk = ReadText(p);
    ASSERT_EQ(disk.size(), model.size());
    EXPECT_TRUE(std::equal(model.begin(), model.end(), reinterpret_cast<const uint8_t*>(disk.data())));
}

TEST(CSafeFileWriter, CommitReplacesAndKeepsMode)
{
    TempDir dir;
    fs::path p = dir / "font.pqb";
    WriteText(p, "old old old old");
    chmod(p.c_str(), 0640);
    {
        CSafeFileWriter w(p);
        ASSERT_TRUE(w.IsOpen());
        // Beside the target, the temporary file is on the same file system, which replacing by
        // rename requires.
        EXPECT_EQ(w.GetTempPath().parent_path(), dir.Path());
        w.Stream().WriteCString("new");
        EXPECT_EQ(ReadText(p), "old old old old"); // untouched until the commit
        EXPECT_TRUE(w.Commit());
    }
    // The stored text is its length in four bytes, then the characters. The explicit 7 is needed
    // because the literal contains zeros.
    EXPECT_EQ(ReadText(p), std::string("\x03\0\0\0new", 7));
    struct stat st;
    stat(p.c_str(), &st);
    // The replacement takes over the mode of the file it replaces.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.Count(), 1u);

    // A new file.
    EXPECT_TRUE(CSafeFileWriter::WriteFile(dir / "fresh.txt", "abc", 3));
    EXPECT_EQ(ReadText(dir / "fresh.txt"), "abc");
}

TEST(CSafeFileWriter, FailureLeavesTargetByteIdentical)
{
    TempDir dir;
    fs::path p = dir / "keep.bin";
    const std::string old = "the old file, which must survive";
    WriteText(p, old);

    { // abandoned by destruction
        CSafeFileWriter w(p);
        w.Stream().WriteCString("partial");
    }
    EXPECT_EQ(ReadText(p), old);
    EXPECT_EQ(dir.Count(), 1u);

    { // disk full while writing
        std::vector<uint8_t> data(300000, 0x41);
        CSafeFileWriter w(p);
        ASSERT_TRUE(w.IsOpen());
        {
            FileSizeLimit limit(100000);
            w.Stream().WriteBlock(data.data(), static_cast<int32_t>(data.size()));
            // A further write must not make the stream forget the earlier failure, as Commit
            // relies on it.
            w.Stream().WriteBlock(data.data(), 1000);
            EXPECT_FALSE(w.Commit());
        }
        EXPECT_FALSE(w.GetError().empty());
    }
    EXPECT_EQ(ReadText(p), old);
    EXPECT_EQ(dir.Count(), 1u);

    { // full only at the final write-back of the buffer
        std::vector<uint8_t> data(1000, 0x42);
        CSafeFileWriter w(p);
        // The 1000 bytes pass the limit only when they leave the buffer, so no error shows until
        // Commit, which has to check that last step too.
        FileSizeLimit limit(500);
        w.Stream().WriteBlock(data.data(), 1000); // sits in the buffer
        EXPECT_EQ(w.Stream().GetWriteError(), 0);
        EXPECT_FALSE(w.Commit());
    }
    EXPECT_EQ(ReadText(p), old);
    EXPECT_EQ(dir.Count(), 1u);

    // Missing folders are not created. The writer reports this through IsOpen and Commit instead
    // of throwing.
    CSafeFileWriter nowhere(dir / "no/such/folder/file.bin");
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_FALSE(CSafeFileWriter::WriteFile(dir / "no/such/file", "x", 1));
}

// Global, so that the hooks below can reach them without captures. The test clears them before
// use.
std::vector<fs::path> gRecorded, gForgotten;

TEST(CTmpFileStream, MovesToFileBeyond64K)
{
    gRecorded.clear();
    gForgotten.clear();
    CTmpFileStream::SetTempFileHooks([](const fs::path& p) { gRecorded.push_back(p); },
                                     [](const fs::path& p) { gForgotten.push_back(p); });
    std::vector<uint8_t> data(65537);
    // As 7 is odd, the values repeat only after 256 bytes, so data shifted by a smaller distance
    // would be noticed.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    fs::path file;
    {
        CTmpFileStream s;
        // Exactly 65536 bytes still stay in memory. The next single byte moves everything to a
        // file.
        s.WriteBlock(data.data(), 65536);
        EXPECT_FALSE(s.IsInFile());
        s.WriteBlock(data.data() + 65536, 1);
        ASSERT_TRUE(s.IsInFile());
        file = s.GetFilePath();
        EXPECT_EQ(file.filename().string().substr(0, 3), "~pq");
        EXPECT_EQ(file.extension(), ".tmp");
        EXPECT_EQ(TempFileOwner(file), ::getpid());
        // The file holds the earlier 65536 bytes as well as the one that caused the move.
        EXPECT_EQ(fs::file_size(file), 65537u);
        ASSERT_EQ(gRecorded.size(), 1u);
        EXPECT_EQ(gRecorded[0], file);

        // False keeps the contents, and the reading below goes on as if the file had stayed open.
        s.CloseFile(false);
        s.Rewind();
        EXPECT_EQ(s.GetLength(), 65537);
        std::vector<uint8_t> back(65537);
        s.ReadBlock(back.data(), 65537);
        EXPECT_EQ(back, data);
        // Closed, then written on where it stood: the file reopens there.
        s.SetPosition(65530);
        s.CloseFile(false);
        s.WriteBlock("XYZ", 3);
        s.SetPosition(65530);
        char xyz[3];
        s.ReadBlock(xyz, 3);
        EXPECT_EQ(std::string(xyz, 3), "XYZ");
        s.SetPosition(10);
        // True cuts the file at the current position, here 10.
        s.CloseFile(true);
        s.Rewind();
        EXPECT_EQ(s.GetLength(), 10);
        s.CloseFile(false);
        // Reset empties the file but leaves it in place. It is deleted, and the second hook called
        // once, when the stream is destroyed.
        s.Reset();
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_EQ(fs::file_size(file), 0u);
    }
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(gForgotten.size(), 1u);
    EXPECT_EQ(gForgotten[0], file);
    // Later streams must not go on adding to these lists.
    CTmpFileStream::SetTempFileHooks(nullptr, nullptr);
}

TEST(CTmpFileStream, TheOwnerIsReadFromTheNameOnly)
{
    // An owner is a run of digits between "~pq" and a dash, without a leading zero. Seven digits
    // are accepted and ten refused, the folder is ignored, and 0 means no owner.
    const struct {
        const char* name;
        pid_t owner;
    } cases[] = {
        {"~pq123-a1B2c3.tmp", 123},   {"/tmp/~pq4194304-zzzzzz.tmp", 4194304},
        {"~pqa1B2c3.tmp", 0},         // an older program's name
        {"~pq0123-a1B2c3.tmp", 0},    {"~pq-a1B2c3.tmp", 0},
        {"~pq12x-a1B2c3.tmp", 0},     {"~pq1234567890-a1B2c3.tmp", 0},
        {"~pq123-a1B2c3.txt", 0},     {"pq123-a1B2c3.tmp", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TempFileOwner(c.name), c.owner) << c.name;
}

TEST(CTmpFileStream, MemoryModeReadsAndLength)
{
    CTmpFileStream s;
    s.WriteCString("abc");
    s.SetPosition(0);
    std::string t;
    s.ReadCString(t);
    EXPECT_EQ(t, "abc");
    int32_t v;
    EXPECT_THROW(s.ReadInt32(v), int16_t);
    s.CloseFile(false); // memory mode: unaffected
    s.Rewind();
    EXPECT_EQ(s.GetLength(), 7);
    // Growing past 64K by length alone also moves the stream to a file, and the old bytes must
    // come along: "abc" is still at 4, behind its length.
    s.SetLength(70000);
    EXPECT_TRUE(s.IsInFile());
    EXPECT_EQ(s.GetLength(), 70000);
    s.SetPosition(4);
    char c[3];
    s.ReadBlock(c, 3);
    EXPECT_EQ(std::string(c, 3), "abc");
}

} // namespace
