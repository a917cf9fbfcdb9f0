// PFM files: what we write FreeType attaches to the Type 1 font and FontForge
// merges into it with the same kerning pairs, and our reader reads it back.
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

#include "outline/files/AfmFile.h"
#include "outline/files/PfmFile.h"
#include "outline/font/METRICSFILE.h"
#include "tests/outline/files/Type1TestSupport.h"

using namespace t1test;

namespace
{

// The process id in the name keeps test processes running at the same time apart. An existing
// folder is accepted, and the caller removes it when done.
std::filesystem::path TempDir(const char* name)
{
    const auto dir = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The code of each character in the Windows code page encoding.
std::map<std::string, int32_t> CodesByName()
{
    ENCODING e;
    ENCODING::FromCodePage(1, &e, nullptr);
    std::map<std::string, int32_t> codes;
    // Counting down lets the lowest code win when a name stands at several codes, because later
    // assignments overwrite earlier ones. Codes without a name are skipped.
    for (int32_t c = 255; c >= 0; --c)
        if (const char* n = e.GetName(c))
            codes[n] = c;
    return codes;
}

} // namespace

// For each font the AFM metrics are written as a PFM and merged with the Type 1 font. The kerning
// that comes out is compared, as lines of text, with pairs worked out from the AFM. The PFM is
// then read back and compared with the same metrics.
TEST(PfmFile, FreeTypeAttachesAndFontForgeMergesOurKerning)
{
    LoadEncodingFiles();
    const auto dir = TempDir("pm_pfm_ft_");
    const auto codes = CodesByName();
    for (const char* name : {"NimbusSans-Regular", "NimbusRoman-Italic", "URWBookman-Light"}) {
        SCOPED_TRACE(name);
        METRICSFILE m;
        ASSERT_EQ(ReadAFM(m, UrwFolder() / (std::string(name) + ".afm")), 0);
        const auto pfm = dir / (std::string(name) + ".pfm");
        ASSERT_EQ(WritePFM(m, pfm, 0, nullptr), 0);
        // The pairs of the characters that have a code.
        auto coded = [&](const std::string& name) { return codes.count(name) != 0; };
        // Each pair becomes a line such as "K A V -70". The set keeps the lines sorted, which
        // std::set_difference requires of its ranges.
        std::set<std::string> expected;
        for (const CHARMETRIC& c : m.characters)
            for (const CHARKERN& k : c.kerning) {
                // The right side of a pair is an index into the characters, not a character code.
                const std::string& right = m.characters[static_cast<size_t>(k.right)].name;
                // A PFM stores pairs by one-byte code, so a pair with an uncoded character cannot
                // appear in it. Pairs of amount 0 are not expected either.
                if (coded(c.name) && coded(right) && k.amount != 0)
                    expected.insert("K " + c.name + " " + right + " " + std::to_string(k.amount));
            }
        // Without this, two empty sets would agree and the comparison would prove nothing.
        ASSERT_FALSE(expected.empty());
        const auto merged = MergedKerning(UrwFolder() / (std::string(name) + ".t1"), pfm);
        std::vector<std::string> onlyMerged, onlyExpected;
        // Two one-sided differences are taken so that a failure lists the very pairs that are
        // extra or missing.
        std::set_difference(merged.begin(), merged.end(), expected.begin(), expected.end(),
                            std::back_inserter(onlyMerged));
        std::set_difference(expected.begin(), expected.end(), merged.begin(), merged.end(),
                            std::back_inserter(onlyExpected));
        EXPECT_EQ(onlyMerged, std::vector<std::string>());
        // FontForge's Windows code page lacks the two later additions Zcaron
        // (0x8E) and zcaron (0x9E); their pairs are not merged.
        std::erase_if(onlyExpected, [](const std::string& k) {
            return k.find(" zcaron") != std::string::npos || k.find(" Zcaron") != std::string::npos;
        });
        EXPECT_EQ(onlyExpected, std::vector<std::string>());

        // Our reader gives the widths and pairs back by code.
        METRICSFILE back;
        ASSERT_EQ(ReadPFM(back, pfm), 0);
        EXPECT_EQ(back.info.fontName, m.info.fontName);
        EXPECT_EQ(back.info.familyName, m.info.familyName);
        for (const CHARMETRIC& c : m.characters) {
            int32_t at = -1;
            // Characters without a code were not written, so their absence is no error.
            if (codes.count(c.name) == 0 || !back.FindCharMetric(c.name.c_str(), at))
                continue;
            EXPECT_EQ(back.characters[static_cast<size_t>(at)].width, c.width) << c.name;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(PfmFile, WriterEdgeCases)
{
    LoadEncodingFiles();
    const auto dir = TempDir("pm_pfm_edges_");
    {
        METRICSFILE none;
        // No character has a code here, so there is nothing to write and the result is -2.
        none.characters.push_back(CHARMETRIC{SRECT{}, 100, "notInTheCodePage", {}});
        EXPECT_EQ(WritePFM(none, dir / "none.pfm", 0, nullptr), -2);
        EXPECT_FALSE(std::filesystem::exists(dir / "none.pfm")); // a failed write leaves no file
    }
    METRICSFILE m;
    m.info.familyName = "A Family Name Long Enough To Be Shortened";
    m.info.copyright = std::string(50, 'x') + " " + std::string(19, 'y');
    // The characters are given out of code order; the header must still report 32 as the first
    // code and 65 as the last.
    m.characters.push_back(CHARMETRIC{SRECT{}, 500, "A", {}});
    m.characters.push_back(CHARMETRIC{SRECT{}, 250, "space", {}});
    ASSERT_EQ(WritePFM(m, dir / "m.pfm", 0, nullptr), 0);
    const auto bytes = ReadBytes(dir / "m.pfm");
    ASSERT_GT(bytes.size(), 147u);
    // The file size is a little-endian 32-bit number at offset 2 and must equal the real length.
    const uint32_t size = bytes[2] | (bytes[3] << 8) | (bytes[4] << 16) | (bytes[5] << 24);
    // The extension follows the 117-byte header directly, and its field at 14 is the offset of the
    // kerning table. Two of the bytes are enough for so small a file.
    const uint32_t kern = bytes[117 + 14] | (bytes[117 + 15] << 8);
    EXPECT_EQ(size, kern + 2) << "no kerning: a count of 0";
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 6)), std::string(50, 'x'));
    const std::string face(reinterpret_cast<const char*>(bytes.data() + 210));
    EXPECT_LE(face.size(), 27u);
    EXPECT_EQ(bytes[95], 32);
    EXPECT_EQ(bytes[96], 65);
    // The default character is stored relative to the first code: 32 - 32 = 0.
    EXPECT_EQ(bytes[97], 0) << "the default character is space, the first code";
    std::filesystem::remove_all(dir);
}

TEST(PfmFile, ReaderOfHandMadeHeaders)
{
    const auto dir = TempDir("pm_pfm_reader_");
    // A header of device type 0x80: widths right after the header, the
    // extension after them, etmKernPairs / 4 pairs at dfPairKernTable.
    std::vector<uint8_t> b(400, 0);
    // Stores the low byte first. Masking keeps negative kerning amounts in two's complement, so -1
    // becomes FF FF.
    auto put16 = [&](size_t at, int v) {
        b[at] = static_cast<uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
    };
    put16(0, 0x100);
    put16(66, 0x80);
    b[80] = 1;      // italic
    put16(83, 0);   // weight 0
    b[95] = 65;     // A
    b[96] = 74;     // J: ten characters
    for (int i = 0; i < 10; ++i)
        put16(117 + 2 * static_cast<size_t>(i), 500 + i);
    // The widths take 2 * 9 + 4 = 22 bytes, one entry more than the ten characters need, which
    // puts the extension at 139.
    const size_t ext = 117 + 2 * 9 + 4;
    put32(ext + 2, 200);  // extended metrics
    put32(ext + 14, 300); // pairs
    // This is etmKernPairs, the field at byte 48 of the extended metrics. It holds 40, a size in
    // bytes, and at 4 bytes a pair that makes ten.
    put16(200 + 2 * 24, 40);
    // Twelve pairs are stored, two more than announced, so a reader that ignores the count is
    // caught. Each has a left code, a right code and a 16-bit amount; the left codes run from A to
    // J and then start again.
    for (int i = 0; i < 12; ++i) {
        b[300 + 4 * static_cast<size_t>(i)] = static_cast<uint8_t>(65 + i % 10);
        b[301 + 4 * static_cast<size_t>(i)] = 66;
        put16(302 + 4 * static_cast<size_t>(i), -(i + 1));
    }
    WriteBytes(dir / "old.pfm", b);
    METRICSFILE m(false);
    ASSERT_EQ(ReadPFM(m, dir / "old.pfm"), 0);
    ASSERT_EQ(m.characters.size(), 10u);
    EXPECT_EQ(m.characters[9].width, 509);
    int32_t pairs = 0;
    for (const CHARMETRIC& c : m.characters)
        pairs += static_cast<int32_t>(c.kerning.size());
    EXPECT_EQ(pairs, 10) << "etmKernPairs 40 is ten pairs";
    // A weight of 0 is named All, and the style name puts Italic in front of it. The italic flag
    // leads to an angle of -12 degrees.
    EXPECT_EQ(m.info.weightName, "All");
    EXPECT_EQ(m.info.styleName, "ItalicAll");
    EXPECT_DOUBLE_EQ(m.info.italicAngle, -12.0);

    // A reversed range reads nothing.
    b[95] = 80;
    WriteBytes(dir / "reversed.pfm", b);
    METRICSFILE r(false);
    // The first code is now 80 and the last still 74, so the range is empty.
    EXPECT_EQ(ReadPFM(r, dir / "reversed.pfm"), -2);
    EXPECT_TRUE(r.characters.empty());
    std::filesystem::remove_all(dir);
}
