// Fonts read from a format that has no writer (PCF) or from a compressed
// file: Save and the Yes of the close prompt go through Save As, offering
// only writable formats, and never touch the file the font came from.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <cstdlib>

#include "formats/CPCFConverter.h"
#include "tests/common/ReferenceCounts.h"

using namespace fontdoctest;

namespace
{
bool RunShell(const std::string& command) { return std::system(command.c_str()) == 0; }
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }
} // namespace

class ReadOnlySaveFixture : public DocumentFixture
{
protected:
    // The test BDF compiled by bdftopcf, optionally gzip-compressed.
    fs::path MakePcf(bool compressed)
    {
        const fs::path bdf = CopyBdf();
        const fs::path pcf = mDir / "misc4x6.pcf";
        EXPECT_TRUE(RunShell("bdftopcf -o " + Quote(pcf) + " " + Quote(bdf))) << "bdftopcf (xfonts-utils) is needed";
        if (!compressed)
            return pcf;
        EXPECT_TRUE(RunShell("gzip -n -f " + Quote(pcf)));
        return mDir / "misc4x6.pcf.gz";
    }
    CFontDocument* OpenEdited(const fs::path& path, uint32_t type)
    {
        CFontDocument* doc = OpenFile(path, type);
        if (!doc)
            return nullptr;
        doc->GetFont()->GetGlyph(1)->SetName("edited");
        doc->NotifyGlyphChanged(1);
        return doc;
    }
};

TEST_F(ReadOnlySaveFixture, SaveOfAFontWithoutAWriterAsksWhereWithWritableFormats)
{
    struct Case
    {
        bool compressedPcf;
        bool bdfGz;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(c.compressedPcf ? "pcf.gz" : c.bdfGz ? "bdf.gz" : "pcf");
        fs::path source;
        uint32_t type = kTypePCF;
        if (c.bdfGz)
        {
            source = CopyBdf();
            ASSERT_TRUE(RunShell("gzip -n -f " + Quote(source)));
            source += ".gz";
            type = kTypeBDF;
        }
        else
            source = MakePcf(c.compressedPcf);
        const std::string before = ReadBytes(source);
        CFontDocument* doc = OpenEdited(source, type);
        ASSERT_NE(nullptr, doc);
        ASSERT_EQ(doc->GetFont()->GetGlyphCount(),
                  c.bdfGz ? pmtest::CountFromOutput("gzip -dc " + Quote(source) + " | grep -c '^STARTCHAR '")
                          : pmtest::PcfGlyphCount(source));
        mDialogNames.clear();
        mDialogFilters.clear();
        // Cancelled: nothing written, still modified.
        EXPECT_TRUE(doc->ExecuteCommand(kCmdFileSave, 0));
        ASSERT_EQ(1u, mDialogNames.size());
        EXPECT_EQ("misc4x6", mDialogNames[0]);
        EXPECT_EQ(std::string::npos, mDialogFilters[0].find("*.pcf"));
        EXPECT_NE(std::string::npos, mDialogFilters[0].find("*.bdf"));
        EXPECT_EQ(std::string::npos, mDialogFilters[0].find(".gz"));
        EXPECT_TRUE(doc->IsModified());
        // Chosen: written as plain BDF there, the source left alone.
        const fs::path target = mDir / "saved.bdf";
        mDialogAnswers.push_back(target);
        EXPECT_TRUE(doc->ExecuteCommand(kCmdFileSave, 0));
        EXPECT_FALSE(doc->IsModified());
        const std::string written = ReadBytes(target);
        EXPECT_EQ(0u, written.rfind("STARTFONT", 0));
        EXPECT_NE(std::string::npos, written.find("STARTCHAR edited"));
        EXPECT_EQ(before, ReadBytes(source));
        doc->CloseDocument();
        fs::remove(target);
    }
}

TEST_F(ReadOnlySaveFixture, YesInTheClosePromptSavesThroughSaveAs)
{
    const fs::path pcf = MakePcf(false);
    CFontDocument* doc = OpenEdited(pcf, kTypePCF);
    ASSERT_NE(nullptr, doc);
    mApp.closeAnswer = kIdYes;
    // A cancelled Save As cancels the closing (and so the exit).
    EXPECT_FALSE(doc->AskSaveChanges(true, kSaveCloseFont));
    EXPECT_TRUE(IsOpen(doc));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(1u, mDialogNames.size());
    // A completed one saves and lets the closing go on.
    const fs::path target = mDir / "exit.bdf";
    mDialogAnswers.push_back(target);
    EXPECT_TRUE(LDocument::AskSaveAllDocuments(true, 0));
    EXPECT_FALSE(IsOpen(doc));
    EXPECT_NE(std::string::npos, ReadBytes(target).find("STARTCHAR edited"));
}
