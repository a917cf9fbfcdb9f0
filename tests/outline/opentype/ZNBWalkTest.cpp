// ZNB files written from fonts of every outline kind, walked record by
// record by an independent walker of the file format (tools/znb_walk.py):
// every byte framed, every fixed payload of its size, every encoded payload
// of a known layout consumed exactly.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "OpenTypeTestSupport.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"
#include "tests/outline/files/Type1TestSupport.h"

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

    std::string args;
    for (const SOURCE& s : sources) {
        const std::filesystem::path path = dir / (s.name + ".znb");
        ZNBWriter w(path);
        ASSERT_EQ(w.WriteFont(s.font.get(), nullptr), 1) << s.name;
        ASSERT_TRUE(w.Close()) << s.name;
        args += " " + ottest::Quote(path);
    }
    std::string out;
    EXPECT_EQ(ottest::RunCommand(std::string(ottest::kPython) + " " + ottest::ToolScript("znb_walk.py") + args + " 2>&1",
                                 &out),
              0)
        << out;
    // Each file walked, glyph records among its records.
    size_t walked = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ok ", 0) == 0)
            ++walked;
    EXPECT_EQ(walked, sources.size()) << out;
    std::filesystem::remove_all(dir);
}
