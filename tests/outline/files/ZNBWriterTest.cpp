/*
 * Checks the exact bytes ZNBWriter produces: the file header, the short and long record headers,
 * and string, 16-bit and encoded payloads. Most tests write to a TTF_FILE_RAM and compare its
 * contents with bytes listed by hand. Records go straight to the stream, or are collected between
 * BeginStaging and FlushStaging and must come out the same. A writer made from a path holds its
 * output until Close, which reports whether saving worked.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "outline/files/ZNBWriter.h"
#include "sfnt/TTF_FILE.h"

namespace {

std::vector<uint8_t> Bytes(TTF_FILE_RAM& ram)
{
    return std::vector<uint8_t>(ram.GetBuffer(), ram.GetBuffer() + ram.Size());
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ZNBWriter, HeaderAndFirstRecords)
{
    TTF_FILE_RAM ram(4096);
    ZNBWriter w(&ram);
    ASSERT_TRUE(w.WriteFileHeader());
    ASSERT_TRUE(w.WriteRecord(1, nullptr, 0));
    ASSERT_TRUE(w.WriteRecord(4, nullptr, 0));
    std::vector<uint8_t> expected = {0x1A, 0x57, 0x56, 0x4B, 0x31, 0x30, 0x03, 0x00, 0x2C, 0x00, 0x00, 0x00};
    // The header is 44 bytes, the 0x2C stored at offset 8, and the bytes after the size field are
    // zero.
    expected.resize(44, 0);
    for (uint8_t b : {0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00})
        expected.push_back(b);
    EXPECT_EQ(Bytes(ram), expected);
    EXPECT_EQ(w.options, 7);
    EXPECT_EQ(w.originTag, -1);
}

TEST(ZNBWriter, RecordFormsByLength)
{
    struct Case
    {
        size_t length;
        std::vector<uint8_t> header;
    };
    // 65535 is the largest length in the short form. From 65536 on, the key gets the bit 0x8000
    // and the length takes 4 bytes: 70000 is 0x11170, written 70 11 01 00.
    const Case cases[] = {{0, {0x10, 0x00, 0x00, 0x00}},
                          {65535, {0x10, 0x00, 0xFF, 0xFF}},
                          {65536, {0x10, 0x80, 0x00, 0x00, 0x01, 0x00}},
                          {70000, {0x10, 0x80, 0x70, 0x11, 0x01, 0x00}}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> payload(c.length, 0xAB);
        TTF_FILE_RAM direct(16);
        ZNBWriter w(&direct);
        ASSERT_TRUE(w.WriteRecord(0x10, payload.data(), static_cast<int64_t>(payload.size())));
        std::vector<uint8_t> expected = c.header;
        expected.insert(expected.end(), payload.begin(), payload.end());
        EXPECT_EQ(Bytes(direct), expected) << c.length;
        // Staged, the same bytes in one write.
        TTF_FILE_RAM staged(16);
        ZNBWriter s(&staged);
        s.BeginStaging();
        s.PutRecord(0x10, payload.data(), payload.size());
        ASSERT_TRUE(s.FlushStaging());
        EXPECT_EQ(Bytes(staged), expected) << c.length;
    }
}

TEST(ZNBWriter, ShortStringAndEncodedRecords)
{
    TTF_FILE_RAM ram(64);
    ZNBWriter w(&ram);
    // Only the low 16 bits are kept, so 0x12345 is stored as 0x2345.
    ASSERT_TRUE(w.WriteShortRecord(7, 0x12345));
    ASSERT_TRUE(w.WriteStringRecord(8, "Regular"));
    // A null string gives an empty record, and the empty write after it adds no bytes.
    ASSERT_TRUE(w.WriteStringRecord(9, nullptr));
    ASSERT_TRUE(w.WriteBytes(nullptr, 0));
    w.Encoder().Rewind();
    // Small integers take one byte, 139 + 5 = 144, while 1000 takes two: (250 - 247) * 256 + 124 +
    // 108. With the plain byte between them the payload is 4 bytes.
    w.Encoder().PutInt(5);
    w.Encoder().PutByte(1);
    w.Encoder().PutInt(1000);
    ASSERT_TRUE(w.WriteEncodedRecord(10));
    const std::vector<uint8_t> expected = {7,    0,    2,    0,    0x45, 0x23, 8,   0,   7,   0,   'R', 'e', 'g',
                                           'u',  'l',  'a',  'r',  9,    0,    0,   0,   10,  0,   4,   0,   144,
                                           1,    250,  124};
    EXPECT_EQ(Bytes(ram), expected);
}

TEST(ZNBWriter, AStreamThatDidNotOpenWritesNothing)
{
    TTF_FILE_PC file("/nonexistent/folder/font.znb", kTTFileReadWrite | kTTFileCreate | kTTFileTruncate, 0600);
    ZNBWriter w(&file);
    EXPECT_FALSE(w.IsOk());
    EXPECT_FALSE(w.WriteFileHeader());
    // Either result of WriteRecord is accepted, as long as the writer does not also claim to be
    // ok.
    EXPECT_FALSE(w.WriteRecord(1, nullptr, 0) && w.IsOk());
}

TEST(ZNBWriter, AFileIsSavedWholeWhenClosed)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("pm_znb_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "font.znb";
    // The temporary stream closes at the end of the statement, so the old contents are on disk
    // before the writer starts.
    std::ofstream(path, std::ios::binary) << "old";
    {
        ZNBWriter w(path);
        ASSERT_TRUE(w.WriteFileHeader());
        ASSERT_TRUE(w.WriteRecord(1, nullptr, 0));
        // Nothing reaches the file before the writer is closed.
        EXPECT_EQ(ReadAll(path), std::vector<uint8_t>({'o', 'l', 'd'}));
        ASSERT_TRUE(w.Close());
    }
    // The new file replaces the old contents: a 44-byte header and one empty record of 4 bytes.
    EXPECT_EQ(ReadAll(path).size(), 48u);
    // A folder that does not exist: closing reports it, and nothing is made.
    ZNBWriter missing(dir / "no" / "font.znb");
    // Succeeds without the folder, since the bytes are only held in memory until Close.
    ASSERT_TRUE(missing.WriteFileHeader());
    EXPECT_FALSE(missing.Close());
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    std::filesystem::remove_all(dir);
}

TEST(ZNBWriter, StagingGrowsPastItsReserve)
{
    TTF_FILE_RAM ram(16);
    ZNBWriter w(&ram);
    const std::vector<uint8_t> payload(40000, 1);
    w.BeginStaging();
    w.PutShortRecord(3, 9);
    w.PutRecord(4, payload.data(), payload.size());
    w.PutStringRecord(5, nullptr);
    ASSERT_TRUE(w.FlushStaging());
    // The sizes are those of the three records in order; 40000 still fits the short header, and
    // the null string leaves a bare one.
    EXPECT_EQ(ram.Size(), 6 + 4 + 40000 + 4);
}

} // namespace
