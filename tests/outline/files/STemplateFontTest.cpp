/*
 * Checks the two byte packers and the template font file format. Packed data is compared with
 * bytes worked out by hand or unpacked and compared with its source, and a whole font is written,
 * read back and compared field by field. Damaged input must give a failure result.
 */
#include "outline/files/CStCompression.h"
#include "outline/files/STemplateFont.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>
#include <random>

using namespace cattest;

TEST(CStCompression, PackedForms)
{
    struct Case
    {
        std::vector<uint8_t> in, packed;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0x41}, {0x00, 0x01, 0x41}},
        {{0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41}, {0x41, 0x00}},
        {{1, 2, 2}, {0x02, 0x80, 0x01}},
        {{5, 7}, {0x05, 0x40, 0x07}}, // a tie: the lower value is M
    };
    // The first packed byte is the common value M. Then a mask covers up to eight input bytes from
    // the high bit down, with a set bit for a byte stored after the mask. So 1, 2, 2 gives M = 2,
    // mask 0x80 and the byte 1.
    for (const auto& c : cases)
    {
        EXPECT_EQ(CStCompression::Pack(c.in.data(), c.in.size()), c.packed);
        // The packed form holds no length, so the caller must supply the exact output size.
        std::vector<uint8_t> out(c.in.size());
        ASSERT_TRUE(CStCompression::Unpack(c.packed.data(), c.packed.size(), out.data(), out.size()));
        EXPECT_EQ(out, c.in);
    }
    std::vector<uint8_t> out(8);
    // The mask 0xFF asks for eight stored bytes, but just one follows.
    const uint8_t cut[] = {0x00, 0xFF, 0x41};
    EXPECT_FALSE(CStCompression::Unpack(cut, sizeof cut, out.data(), out.size())); // runs out of bytes
}

TEST(CStCompression, DeltaCodingAndRunLengths)
{
    // The fixed seed gives the same data on each run, and four possible values make repeats
    // frequent.
    std::mt19937 rng(5);
    for (size_t n : {0u, 1u, 2u, 17u, 300u})
    {
        std::vector<uint8_t> data(n);
        for (auto& b : data)
            b = static_cast<uint8_t>(rng() % 4);
        auto copy = data;
        CStCompression::DeltaEncode(copy.data(), copy.size());
        // A single byte has no predecessor to subtract, so it stays as it is.
        if (n == 1)
        {
            EXPECT_EQ(copy, data);
        }
        CStCompression::DeltaDecode(copy.data(), copy.size());
        EXPECT_EQ(copy, data);
        auto rle = CRLECompression::Pack(data.data(), data.size());
        std::vector<uint8_t> back(n + 1);
        // The size goes in as the capacity and comes back as the number of bytes written. One
        // spare byte shows that it really is updated.
        size_t size = back.size();
        ASSERT_EQ(CRLECompression::Unpack(rle.data(), rle.size(), back.data(), size), 0);
        back.resize(size);
        EXPECT_EQ(back, data);
    }
    const uint8_t one = 9;
    EXPECT_EQ(CRLECompression::Pack(&one, 1), (std::vector<uint8_t>{0, 9}));
    // The run is too long for the four-byte buffer and must be refused.
    const uint8_t run[] = {0x83, 7};
    uint8_t small[4];
    size_t size = sizeof small;
    EXPECT_EQ(CRLECompression::Unpack(run, sizeof run, small, size), -1);
}

TEST(STemplateFont, WriteReadRoundTrip)
{
    auto dir = ScratchDir("tmplfile");
    STemplateFont f;
    f.name = "Sample";
    f.text2 = "two";
    f.sizeByte = 12;
    f.depthByte = 1;
    f.extraStrings = {"x", ""};
    f.glyphCount = 3;
    f.fontBox[0] = 1;
    f.fontBox[3] = 24;
    f.entries.resize(3);
    f.entries[0] = {0x41, 1, 0, 0, 5, 3, 6, 0};
    f.entries[1] = {-1, 0, 0, 0, 0, 0, 4, 0};
    // The pictures share one block. The first is 5 by 3, three rows of one byte at offset 0; this
    // one is 9 by 2, two rows of two bytes at offset 3. Together they fill its 3 + 4 = 7 bytes.
    f.entries[2] = {0x1D400, 2, -1, -2, 9, 2, 10, 3};
    f.bitmapBlock = {0xF8, 0x88, 0xF8, 0xFF, 0x80, 0x01, 0x80};
    ASSERT_EQ(f.Write(dir / "t.dat"), 1);
    EXPECT_TRUE(IsCompressedTemplateFile(dir / "t.dat"));
    STemplateFont g;
    ASSERT_EQ(g.Read(dir / "t.dat"), 1);
    EXPECT_EQ(g.name, "Sample");
    EXPECT_EQ(g.text2, "two");
    EXPECT_EQ(g.text3, "");
    EXPECT_EQ(g.extraStrings, f.extraStrings);
    ASSERT_EQ(g.entries.size(), 3u);
    EXPECT_EQ(g.entries[1].code, -1);
    EXPECT_EQ(g.entries[2].code, 0x1D400);
    EXPECT_EQ(g.entries[2].yOffset, -2);
    EXPECT_EQ(g.bitmapBlock, f.bitmapBlock);
    EXPECT_EQ(g.fontBox[3], 24);

    STemplateFont empty;
    EXPECT_EQ(empty.Write(dir / "e.dat"), 0);
    std::vector<uint8_t> zero = {'K', 'V', 'N', 'w', 'T', 'm', 'p', 'l', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(empty.ReadBytes(zero.data(), zero.size()), 0); // no glyphs cannot be read
    WriteFile(dir / "short", "KVNwT");
    EXPECT_FALSE(IsCompressedTemplateFile(dir / "short"));
    // Every cut of a valid file fails cleanly.
    auto bytes = f.ToBytes();
    // The loop stops one short of the full length, because the complete file is valid.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(g.ReadBytes(bytes.data(), n), 0) << n;
    std::filesystem::remove_all(dir);
}
