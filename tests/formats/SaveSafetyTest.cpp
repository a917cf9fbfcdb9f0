// A failed save leaves the old file byte for byte and reports the failure.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "formats/CBDFConverter.h"
#include "formats/CPQBConverter.h"
#include "formats/FontWriteGuard.h"
#include "FormatsTestUtil.h"
#include "RichFont.h"

namespace
{
// Hands a converter's ExportFile a target path and a font. The font is only borrowed, so the
// test's unique_ptr must outlive the handler; it may be null, which ExportFile reports as
// kStatusNoFont.
class CTestHandler : public CFontHandlerLink
{
public:
    CTestHandler(const fs::path& path, CBmpFont* font) : mFont(font) { mLocation.Set(path, -1, -1, 0); }
    SFontLocation& GetLocation() override { return mLocation; }
    CBmpFont* GetLoadedFont() const override { return mFont; }

private:
    SFontLocation mLocation;
    CBmpFont* mFont;
};

std::vector<std::unique_ptr<CFontFileConverter>> Writers()
{
    std::vector<std::unique_ptr<CFontFileConverter>> out;
    out.push_back(std::make_unique<CPQBConverter>());
    out.push_back(std::make_unique<CBDFConverter>());
    return out;
}
} // namespace

TEST(SaveSafety, FailureAtEveryWriteLeavesTheOldFile)
{
    const fs::path dir = ScratchDir("save_every_write");
    std::unique_ptr<CBmpFont> font = MakeRichFont(8, true);
    for (auto& converter : Writers())
    {
        const fs::path target = dir / ("font" + converter->GetExtension());
        const std::string old = "the previous file, which must survive";
        // Count the writes of one save.
        FontWriteGuard::FailAfter(-1);
        // The counting export goes to its own file, so the target is first written inside the
        // loop. This export must succeed, or the count would cover only part of a save.
        ASSERT_EQ(converter->ExportFont(dir / ("count" + converter->GetExtension()), *font), 0);
        const int64_t writes = FontWriteGuard::CallCount();
        ASSERT_GE(writes, 1);
        // The first 41 write positions are tried one by one, then every seventh (40, 47, 54), to
        // bound the run time of formats with many writes.
        for (int64_t n = 0; n < writes; n += (n < 40 ? 1 : 7))
        {
            // Each round starts from known old content, so a round that damaged the file cannot
            // hide behind the next.
            WriteFileBytes(target, old);
            FontWriteGuard::FailAfter(n);
            CTestHandler handler(target, font.get());
            EXPECT_EQ(converter->ExportFile(handler), kStatusWriteRestored) << converter->GetFormatName() << " " << n;
            FontWriteGuard::FailAfter(-1);
            EXPECT_TRUE(ReadFileBytes(target) == old) << converter->GetFormatName() << " write " << n;
            EXPECT_FALSE(converter->GetLastExportError().empty());
        }
        // Only the target and the counting file are left: no temporary or backup files.
        CTestHandler handler(target, font.get());
        EXPECT_EQ(converter->ExportFile(handler), 0);
        EXPECT_NE(ReadFileBytes(target), old);
    }
    int files = 0;
    for (auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file();
    // Two converters each leave a "count" and a "font" file, which makes four; one more would be a
    // leftover of some failed save.
    EXPECT_EQ(files, 4);
    fs::remove_all(dir);
}

TEST(SaveSafety, FullDiskLeavesTheOldFile)
{
    const fs::path dir = ScratchDir("save_full_disk");
    const fs::path target = dir / "font.bdf";
    // The old file is longer than the child's 3000 byte limit, so the child could not restore it
    // by writing its 5000 bytes again.
    const std::string old(5000, 'x');
    WriteFileBytes(target, old);
    // A child with a file size limit stands for a full disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default SIGXFSZ kills the process. Ignored, it lets the write past the limit fail
        // with an error that the converter can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{3000, 3000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::unique_ptr<CBmpFont> font = MakeRichFont(32, false);
        CBDFConverter converter;
        CTestHandler handler(target, font.get());
        const int16_t status = converter.ExportFile(handler);
        // _exit ends the child without running the parent's exit handlers or flushing its copied
        // stdio buffers. The verdict travels as the exit code.
        _exit(status == kStatusWriteRestored ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal counts as
    // a failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ReadFileBytes(target) == old);
    int files = 0;
    for (auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    fs::remove_all(dir);
}

TEST(SaveSafety, NewFileAndMissingFont)
{
    const fs::path dir = ScratchDir("save_new");
    std::unique_ptr<CBmpFont> font = MakeRichFont(1, false);
    CPQBConverter converter;
    CTestHandler handler(dir / "new.pqb", font.get());
    EXPECT_EQ(converter.ExportFile(handler), 0);
    EXPECT_TRUE(fs::exists(dir / "new.pqb"));
    CTestHandler none(dir / "none.pqb", nullptr);
    EXPECT_EQ(converter.ExportFile(none), kStatusNoFont);
    EXPECT_FALSE(fs::exists(dir / "none.pqb"));
    // A folder that cannot take the temporary file: the save fails and says so.
    CTestHandler nowhere(dir / "missing-folder" / "font.pqb", font.get());
    EXPECT_EQ(converter.ExportFile(nowhere), kStatusWriteRestored);
    EXPECT_FALSE(converter.GetLastExportError().empty());
    fs::remove_all(dir);
}
