/*
 * Builds small ZNB files in memory with ZNBWriter, then checks what ZNBReader finds in them: the
 * glyph count, the font name, record lengths and the verdict on the header. SmallFile supplies the
 * bytes, and the failure tests damage a copy of them or cut it short before giving it to a new
 * reader. The older header kind is laid out by hand as 48 bytes, since it must fail one header
 * check and pass the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBWriter.h"
#include "sfnt/TTF_FILE.h"

namespace {

// A small file: header, the file and font blocks, a name, two glyphs.
std::vector<uint8_t> SmallFile(size_t bigPayload = 0)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    EXPECT_TRUE(w.WriteFileHeader());
    w.WriteRecord(1, nullptr, 0);
    w.WriteRecord(4, nullptr, 0);
    w.WriteRecord(257, nullptr, 0);
    w.WriteStringRecord(1026, "Kerovia-Regular");
    w.WriteRecord(513, nullptr, 0);
    const std::vector<uint8_t> big(bigPayload, 7);
    w.WriteRecord(300, big.data(), static_cast<int64_t>(big.size()));
    for (int g = 0; g < 2; ++g) {
        w.BeginStaging();
        w.PutRecord(1236, nullptr, 0);
        w.PutShortRecord(1235, 1);
        w.PutStringRecord(1232, "a");
        w.PutRecord(1231, nullptr, 0);
        EXPECT_TRUE(w.FlushStaging());
    }
    w.WriteRecord(5, nullptr, 0);
    w.WriteRecord(2, nullptr, 0);
    return std::vector<uint8_t>(ram.GetBuffer(), ram.GetBuffer() + ram.Size());
}

TEST(ZNBReader, ProbesAWrittenFile)
{
    // 70000 does not fit in 16 bits, so record 300 then gets the 6-byte header form. The glyphs
    // lie behind it, and a wrong skip would spoil their count.
    for (size_t big : {size_t{0}, size_t{70000}}) {
        const auto bytes = SmallFile(big);
        TTF_FILE_RAM ram(bytes.data(), static_cast<int64_t>(bytes.size()));
        ZNBReader r(&ram);
        EXPECT_EQ(r.CountGlyphs(), 2) << big;
        char name[8];
        ASSERT_TRUE(r.ReadFontName(name, sizeof name));
        EXPECT_STREQ(name, "Kerovia");
        ASSERT_TRUE(r.CheckHeader());
        // FindRecord returns the payload length, so 0 means found but empty and -1 means absent.
        // An absent key leaves the reader ok.
        EXPECT_EQ(r.FindRecord(1), 0);
        EXPECT_EQ(r.FindRecord(4), 0);
        EXPECT_EQ(r.FindRecord(300), static_cast<int64_t>(big));
        EXPECT_EQ(r.FindRecord(9999), -1);
        EXPECT_TRUE(r.IsOk());
    }
}

TEST(ZNBReader, RefusesWrongHeadersAndCutRecords)
{
    auto bytes = SmallFile();
    // Header size beyond the file, wrong version byte, wrong magic.
    for (auto [offset, value] : {std::pair<size_t, uint8_t>{8, 0xFF}, {6, 2}, {0, 0x1B}}) {
        auto broken = bytes;
        broken[offset] = value;
        TTF_FILE_RAM ram(broken.data(), static_cast<int64_t>(broken.size()));
        ZNBReader r(&ram);
        EXPECT_FALSE(r.CheckHeader()) << offset;
        EXPECT_EQ(r.CountGlyphs(), 0);
    }
    // A length that runs past the end stops the reading and fails the reader.
    auto cut = bytes;
    // Keeps the file header, three empty records, the 4-byte header of record 1026 and 10 of its
    // 15 name bytes.
    cut.resize(44 + 4 + 4 + 4 + 4 + 10);
    TTF_FILE_RAM ram(cut.data(), static_cast<int64_t>(cut.size()));
    ZNBReader r(&ram);
    ASSERT_TRUE(r.CheckHeader());
    EXPECT_EQ(r.FindRecord(1026), -1);
    EXPECT_FALSE(r.IsOk());
    // A long-form header whose 32-bit length is huge.
    std::vector<uint8_t> huge(bytes.begin(), bytes.begin() + 44);
    // Low byte first, the key is 0x812C, which is 300 with the long-form bit 0x8000 set, and the
    // length is 0x7FFFFFFF.
    for (uint8_t b : {0x2C, 0x81, 0xFF, 0xFF, 0xFF, 0x7F})
        huge.push_back(b);
    TTF_FILE_RAM hugeRam(huge.data(), static_cast<int64_t>(huge.size()));
    ZNBReader h(&hugeRam);
    ASSERT_TRUE(h.CheckHeader());
    uint16_t key = 0;
    uint32_t length = 1;
    EXPECT_FALSE(h.ReadRecordHeader(key, length));
    EXPECT_EQ(key, kZNBEndKey);
    EXPECT_EQ(length, 0u);
}

TEST(ZNBReader, OlderKindHeader)
{
    std::vector<uint8_t> old(48, 0);
    // Byte 6 holds the version that is checked, and bytes 8 to 11 the header size, 48, which is
    // the whole file here.
    const uint8_t start[] = {0xFF, 'N', 'V', 'S', '\n', '\r', 1, 0, 48, 0, 0, 0};
    std::copy(std::begin(start), std::end(start), old.begin());
    old[16] = 7;
    TTF_FILE_RAM ram(old.data(), static_cast<int64_t>(old.size()));
    ZNBReader r(&ram);
    EXPECT_FALSE(r.CheckHeader());
    ASSERT_TRUE(r.CheckOldHeader());
    EXPECT_EQ(r.Version(), 7u);
    old[6] = 2;
    TTF_FILE_RAM bad(old.data(), static_cast<int64_t>(old.size()));
    ZNBReader b(&bad);
    EXPECT_FALSE(b.CheckOldHeader());
}

TEST(ZNBReader, MissingFile)
{
    ZNBReader r(std::filesystem::path("/nonexistent/font.znb"));
    EXPECT_FALSE(r.IsOk());
    EXPECT_EQ(r.CountGlyphs(), 0);
}

} // namespace
