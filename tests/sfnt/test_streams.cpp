// Byte streams: memory growth and clamping, buffered file windows, plain files.
#include "SfntTestUtil.h"

#include "sfnt/TTF_FILE.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sfnttest;

// A write that does not fit enlarges the block by the request or by 4096 bytes, whichever is more:
// 100 + 5000 = 5100, but 95 bytes after 10 in a block of 100 give 100 + 4096. Size counts the
// bytes written, not the capacity.
TEST(SfntStreams, MemoryStreamGrowsByStepOrRequest)
{
    std::vector<uint8_t> bytes(5000, 7);
    TTF_FILE_RAM big(100);
    EXPECT_EQ(big.Write(bytes.data(), 5000), 5000);
    EXPECT_EQ(big.GetCapacity(), 5100);
    EXPECT_EQ(big.Size(), 5000);

    TTF_FILE_RAM small(100);
    EXPECT_EQ(small.Write(bytes.data(), 10), 10);
    EXPECT_EQ(small.GetCapacity(), 100);
    EXPECT_EQ(small.Write(bytes.data(), 95), 95);
    EXPECT_EQ(small.GetCapacity(), 100 + 4096);
    EXPECT_EQ(small.Size(), 105);
}

TEST(SfntStreams, WrappedBlockRefusesToGrowAndClampsSeeks)
{
    uint8_t block[50] = {};
    for (int i = 0; i < 50; ++i)
        block[i] = static_cast<uint8_t>(i);
    TTF_FILE_RAM s(static_cast<void*>(block), 50);
    s.Seek(45, 0);
    uint8_t ten[10] = {};
    // A write is all or nothing: five bytes would fit, yet none is taken. A read is cut instead,
    // to 4 bytes from position 46.
    EXPECT_EQ(s.Write(ten, 10), 0);
    EXPECT_LT(s.GetStatus(), 0);
    // Origin 2 counts back from the end, so 10 gives 50 - 10 = 40. Order matters: the last case
    // moves on from the 7 of the case before.
    struct {
        int64_t offset;
        int origin;
        int64_t expected;
    } seeks[] = {{0, 2, 50}, {10, 2, 40}, {-5, 0, 0}, {60, 0, 50}, {7, 0, 7}, {3, 1, 10}};
    for (const auto& c : seeks)
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset << "," << c.origin;
    s.Seek(46, 0);
    uint8_t eight[8] = {};
    EXPECT_EQ(s.Read(eight, 8), 4);
    EXPECT_EQ(eight[0], 46);
    TTF_FILE_RAM none(static_cast<void*>(nullptr), 5);
    EXPECT_FALSE(none.IsOk());
    EXPECT_EQ(none.Read(eight, 1), 0);
}

TEST(SfntStreams, BufferedFileLargeAndByteWritesReadBack)
{
    auto dir = TempDir();
    std::vector<uint8_t> data(70000);
    // The i >> 8 term makes neighbouring 256-byte blocks differ, so data read from the wrong block
    // would not match.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
    for (bool oneCall : {true, false}) {
        auto path = dir / (oneCall ? "big.bin" : "bytes.bin");
        {
            // The stream lives in its own scope, so it is closed before ReadFile looks at the
            // file.
            TTF_FILE_BUFFERED f(path, kTTFileReadWrite | kTTFileCreate | kTTFileTruncate);
            ASSERT_TRUE(f.IsOk());
            if (oneCall) {
                EXPECT_EQ(f.Write(data.data(), 70000), 70000);
            } else {
                for (size_t i = 0; i < data.size(); ++i)
                    ASSERT_EQ(f.Write(&data[i], 1), 1);
            }
            EXPECT_EQ(f.Size(), 70000);
            EXPECT_EQ(f.Seek(0, 2), 70000);
            f.Seek(0, 0);
            std::vector<uint8_t> back(70000);
            EXPECT_EQ(f.Read(back.data(), 70000), 70000);
            EXPECT_EQ(back, data);
            // a seek back into the middle and a short read across the window
            f.Seek(65530, 0);
            // Bytes 65530 to 65549 straddle 65536.
            uint8_t b[20];
            EXPECT_EQ(f.Read(b, 20), 20);
            EXPECT_EQ(0, std::memcmp(b, &data[65530], 20));
        }
        EXPECT_EQ(ReadFile(path), data);
    }
    // Without the create flag a missing file is not made, and a read from the stream gives 0.
    TTF_FILE_BUFFERED missing(dir / "missing.bin", 0);
    EXPECT_FALSE(missing.IsOk());
    uint8_t c;
    EXPECT_EQ(missing.Read(&c, 1), 0);
    TTF_FILE_PC plain(dir / "big.bin", 0);
    ASSERT_TRUE(plain.IsOk());
    EXPECT_EQ(plain.Seek(0, 2), 70000);
    EXPECT_EQ(plain.Size(), 70000);
    std::filesystem::remove_all(dir);
}
