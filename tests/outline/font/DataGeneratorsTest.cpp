// Running each data generator again gives the committed files.
#include "tests/common/CataloguesTestUtil.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace cattest;

namespace
{
// Binary mode keeps line endings as they are, so the comparison is byte for byte.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a script from the source tree into a scratch folder, then compares each file it wrote with
// the file at the same relative path in the tree. Committed files that the script no longer writes
// go unnoticed.
void CheckGenerator(const char* script, const char* module)
{
    // A missing module is a failure, not a skip.
    if (!HavePythonModule(module))
        GTEST_FAIL() << "python module " << module << " is not installed";
    auto out = ScratchDir(std::string("gen_") + script);
    std::filesystem::path src(PM_SOURCE_DIR);
    std::string cmd = "/usr/bin/python3 '" + (src / "tools" / script).string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out))
    {
        if (!e.is_regular_file())
            continue;
        ++files;
        auto rel = std::filesystem::relative(e.path(), out);
        ASSERT_TRUE(std::filesystem::exists(src / rel)) << rel << " is not committed";
        // Comparing inside EXPECT_TRUE keeps whole file contents out of the failure message.
        EXPECT_TRUE(ReadAll(e.path()) == ReadAll(src / rel)) << rel << " differs from its generator's output";
    }
    // Without this check a script that writes nothing would pass.
    EXPECT_GT(files, 0u);
    std::filesystem::remove_all(out);
}
} // namespace

TEST(DataGenerators, CodePages) { CheckGenerator("gen_codepages.py", "codecs"); }
TEST(DataGenerators, NamesEncodingsVendorsRanges) { CheckGenerator("gen_catalogues.py", "fontTools.agl"); }
TEST(DataGenerators, ColourTables) { CheckGenerator("gen_colortables.py", "os"); }
TEST(DataGenerators, TemplateFont) { CheckGenerator("gen_template.py", "freetype"); }
