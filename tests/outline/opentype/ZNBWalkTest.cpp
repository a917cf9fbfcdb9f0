// ZNB files written from fonts of every outline kind and by every path of
// the writer (a file of its own, a memory stream with the exports' options,
// a second font, glyphs in the raw staged form, the glyph values block),
// walked record by record by an independent walker of the file format
// (tools/znb_walk.py): every byte framed, every fixed payload of its size,
// every encoded payload consumed exactly, every record in its block and
// order. A damaged file is caught.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OpenTypeTestSupport.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"
#include "tests/outline/files/Type1TestSupport.h"
#include "tests/common/ReferenceCounts.h"

namespace {

std::unique_ptr<FONT> ImportSfnt(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = ottest::ReadFile(path);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    auto font = std::make_unique<FONT>(1);
    EXPECT_EQ(ImportOpenTypeFont(reader, &stream, font.get(), 0), 0) << path;
    return font;
}

std::vector<uint8_t> Bytes(TTF_FILE_RAM& ram) { return {ram.GetBuffer(), ram.GetBuffer() + ram.Size()}; }

// The walker's line for each file, "ok ..." or "bad ...".
std::vector<std::string> Walk(const std::vector<std::filesystem::path>& files, int* status)
{
    std::string args, out;
    for (const auto& f : files)
        args += " " + ottest::Quote(f);
    *status = ottest::RunCommand(std::string(ottest::kPython) + " " + ottest::ToolScript("znb_walk.py") + args + " 2>&1",
                                 &out);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The offset of the first record with that key, 0 when none has it.
size_t FindRecord(const std::vector<uint8_t>& file, uint16_t key)
{
    for (size_t at = 44; at + 4 <= file.size();) {
        const uint16_t k = static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
        size_t n = file[at + 2] | (file[at + 3] << 8);
        size_t header = 4;
        if ((k & 0x8000) != 0 && at + 6 <= file.size()) {
            n |= size_t{file[at + 4]} << 16 | size_t{file[at + 5]} << 24;
            header = 6;
        }
        if (k == key)
            return at;
        at += header + n;
    }
    return 0;
}

} // namespace

TEST(ZNBWalk, FilesWrittenFromTrueTypeCffTypeOneAndVariableFontsAreFramedWhole)
{
    const std::filesystem::path dir = ottest::TempDir() / "znbwalk";
    std::filesystem::create_directories(dir);
    const std::filesystem::path variable = dir / "interior.ttf";
    std::string log;
    ASSERT_EQ(ottest::RunCommand(std::string(ottest::kPython) + " " + ottest::ToolScript("make_variable_interior_font.py") +
                                     " " + ottest::Quote(variable) + " 2>&1",
                                 &log),
              0)
        << log;
    struct SOURCE
    {
        std::string name;
        std::unique_ptr<FONT> font;
    };
    std::vector<SOURCE> sources;
    sources.push_back({"dejavu", ImportSfnt(ottest::DejaVuSans())});
    sources.push_back({"cff", ImportSfnt(ottest::CffFixture())});
    sources.push_back({"variable", ImportSfnt(variable)});
    sources.push_back({"type1", t1test::ReadType1(t1test::UrwFolder() / "NimbusRoman-Italic.t1")});
    ASSERT_NE(sources.back().font, nullptr);
    EXPECT_GT(sources[2].font->GetMasterCount(), 1);

    std::vector<std::filesystem::path> files;
    // A file of the writer's own, with its default options.
    for (const SOURCE& s : sources) {
        const std::filesystem::path path = dir / (s.name + ".znb");
        ZNBWriter w(path);
        ASSERT_EQ(w.WriteFont(s.font.get(), nullptr), 1) << s.name;
        ASSERT_TRUE(w.Close()) << s.name;
        files.push_back(path);
    }
    // Into a memory stream with the options and origin the exports give:
    // no encodings block, the extended font information.
    for (const SOURCE& s : sources) {
        TTF_FILE_RAM ram(4096);
        ZNBWriter w(&ram);
        w.options = 4;
        w.originTag = 0;
        ASSERT_EQ(w.WriteFont(s.font.get(), nullptr), 1) << s.name;
        files.push_back(dir / (s.name + "-export.znb"));
        ASSERT_TRUE(ottest::WriteFile(files.back(), Bytes(ram)));
    }
    // A second font, staged glyph by glyph (DejaVu's composites among them).
    {
        TTF_FILE_RAM ram(4096);
        ZNBWriter w(&ram);
        ASSERT_EQ(w.WriteFont(sources[3].font.get(), sources[0].font.get()), 1);
        files.push_back(dir / "second.znb");
        ASSERT_TRUE(ottest::WriteFile(files.back(), Bytes(ram)));
    }
    // Glyphs in the raw staged form, hints and all.
    for (size_t i : {size_t{0}, size_t{3}}) {
        TTF_FILE_RAM ram(4096);
        ZNBWriter w(&ram);
        w.encodedGlyphs = false;
        ASSERT_EQ(w.WriteFont(sources[i].font.get(), nullptr), 1);
        files.push_back(dir / (sources[i].name + "-raw.znb"));
        ASSERT_TRUE(ottest::WriteFile(files.back(), Bytes(ram)));
    }
    // The glyph values block of a font with keyed values, inside a file's
    // opening and closing records.
    {
        FONT& font = *sources[1].font;
        ASSERT_EQ(font.GetGlyphCount(), pmtest::FontToolsGlyphCount(ottest::CffFixture()));
        font.GetGlyph(36)->SetKeyedValue(37, -50, 0, true, nullptr);
        font.GetGlyph(36)->SetKeyedValue(40, 12, 0, true, nullptr);
        font.GetGlyph(38)->SetKeyedValue(36, -7, 0, true, nullptr);
        TTF_FILE_RAM ram(4096);
        ZNBWriter w(&ram);
        ASSERT_TRUE(w.WriteFileHeader());
        ASSERT_TRUE(w.WriteRecord(1, nullptr, 0));
        ASSERT_TRUE(w.WriteRecord(4, nullptr, 0));
        BYTESTREAM& e = w.Encoder();
        e.Rewind();
        for (const auto& [key, value] : {std::pair{1, 0}, {2, 0x05000001}, {3, 0}}) {
            e.PutByte(static_cast<uint8_t>(key));
            e.PutInt(value);
        }
        e.PutByte(0);
        ASSERT_TRUE(w.WriteEncodedRecord(10));
        ASSERT_EQ(w.WriteGlyphValues(&font), 1);
        e.Rewind();
        for (const auto& [key, value] : {std::pair{1, 0}, {2, 0}, {3, 0}, {4, -1}}) {
            e.PutByte(static_cast<uint8_t>(key));
            e.PutInt(value);
        }
        e.PutByte(0);
        ASSERT_TRUE(w.WriteEncodedRecord(1742));
        ASSERT_TRUE(w.WriteRecord(5, nullptr, 0));
        ASSERT_TRUE(w.WriteRecord(2, nullptr, 0));
        const std::vector<uint8_t> file = Bytes(ram);
        ASSERT_NE(FindRecord(file, 272), 0u);
        files.push_back(dir / "glyph-values.znb");
        ASSERT_TRUE(ottest::WriteFile(files.back(), file));
    }
    int status = 0;
    const std::vector<std::string> lines = Walk(files, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), files.size());
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("ok ", 0), 0u) << lines[i];
    // The walker lists the keys it met: each path shows its records.
    auto has = [&](size_t i, int key) {
        return ("," + lines[i].substr(lines[i].rfind(' ') + 1) + ",").find("," + std::to_string(key) + ",") !=
               std::string::npos;
    };
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_TRUE(has(i, 262) && has(i, 2001)) << lines[i];
        EXPECT_FALSE(has(sources.size() + i, 262)) << lines[sources.size() + i];
    }
    const size_t second = 2 * sources.size();
    EXPECT_TRUE(has(second, 268) && has(second, 1239) && has(second, 1251)) << lines[second];
    EXPECT_TRUE(has(second + 1, 1236) && has(second + 2, 1242)) << lines[second + 2];
    EXPECT_TRUE(has(second + 3, 1410)) << lines[second + 3];

    // The walker finds a byte past the last record, and a glyph record one
    // byte longer than its content.
    const std::vector<uint8_t> good = ottest::ReadFile(files[0]);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> longer = good;
    const size_t glyph = FindRecord(longer, 2001);
    ASSERT_NE(glyph, 0u);
    const size_t n = longer[glyph + 2] | (longer[glyph + 3] << 8);
    ASSERT_LT(n, 65535u);
    longer[glyph + 2] = static_cast<uint8_t>((n + 1) & 0xFF);
    longer[glyph + 3] = static_cast<uint8_t>((n + 1) >> 8);
    longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(glyph + 4 + n), 0x8B);
    const std::vector<std::filesystem::path> damaged = {dir / "trailing.znb", dir / "longer.znb"};
    ASSERT_TRUE(ottest::WriteFile(damaged[0], trailing));
    ASSERT_TRUE(ottest::WriteFile(damaged[1], longer));
    const std::vector<std::string> bad = Walk(damaged, &status);
    EXPECT_NE(status, 0);
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_NE(bad[0].find("cut by the end"), std::string::npos) << bad[0];
    EXPECT_NE(bad[1].find("record 2001: 1 bytes left over"), std::string::npos) << bad[1];
    std::filesystem::remove_all(dir);
}
