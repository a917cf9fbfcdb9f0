/*
 * Follows a font handler through its life: a font file is opened through the table, unloaded and
 * loaded again with its edits, relocated to another format, saved and read back. A second test
 * checks how the table matches locations and how a load of a missing file reports. The table, the
 * fake services and the scratch folder come from the fixture and are new for each TEST_F. The
 * caption test is a plain TEST, as it calls static functions of CFontHandler alone.
 */
#include "tests/fontdoc/CFontHandlerTestFixture.h"

#include <fstream>

#include "formats/CBDFConverter.h"
#include "formats/CPQBConverter.h"
#include "FontDocTestSupport.h"

using namespace handlertest;


namespace
{
using HandlerEnvironment = HandlerFixture;

std::unique_ptr<CBmpFont> SmallFont() { return OneGlyphFont("Small"); }
} // namespace

// The steps build on one file and one table, so their order matters: each block starts from the
// state the block before it left.
TEST_F(HandlerEnvironment, OpenSaveUnloadAndReload)
{
    const fs::path bdf = mDir / "small.bdf";
    CBDFConverter writer;
    std::unique_ptr<CBmpFont> font = SmallFont();
    // The export returns an error number with 0 for success; without the file the later steps
    // would fail for the wrong reason.
    ASSERT_EQ(writer.ExportFont(bdf, *font), 0);

    ASSERT_TRUE(mTable->OpenFontFile(bdf));
    ASSERT_EQ(mTable->GetCount(), 1);
    CFontHandler* handler = mTable->GetHandler(0);
    EXPECT_EQ(handler->GetTypeCode(), kTypeBDF);
    EXPECT_EQ(handler->GetFormatName(), "BDF Font");
    ASSERT_TRUE(handler->IsLoaded());
    EXPECT_EQ(handler->GetLoadedFont()->GetGlyphCount(), 1);
    // The same file again: the same handler.
    ASSERT_TRUE(mTable->OpenFontFile(bdf));
    EXPECT_EQ(mTable->GetCount(), 1);
    // The second open finds the document of the first.
    EXPECT_EQ(mServices.documentsMade, 1);
    ASSERT_TRUE(handler->HasDocument());
    // The fake's destructor calls OnDocumentClosed, so `handler` dangles until it is fetched again
    // below. The deleted pointer also stays in the documents vector, which is why the code after
    // the next open takes back() and not front().
    delete mServices.documents.front(); // closing the document drops the font and the handler
    EXPECT_EQ(mTable->GetCount(), 0);
    ASSERT_TRUE(mTable->OpenFontFile(bdf));
    handler = mTable->GetHandler(0);
    // The link is cut on both sides. The document then lives on alone until TearDown deletes it,
    // and its destructor skips the handler; the handler can be unloaded and loaded without a
    // document.
    mServices.documents.back()->handler = nullptr;
    handler->SetDocument(nullptr);
    EXPECT_EQ(mTable->FindHandlerForFont(handler->GetLoadedFont()), handler);

    // Unloading keeps the unsaved state in the temporary stream.
    handler->GetLoadedFont()->GetNaming().FAMILY_NAME = "Edited";
    handler->UnloadFont();
    EXPECT_FALSE(handler->IsLoaded());
    ASSERT_TRUE(handler->Load(false));
    // small.bdf was not written again after the edit, so the new name can only come from the kept
    // state.
    EXPECT_EQ(handler->GetLoadedFont()->GetNaming().FAMILY_NAME, "Edited");

    // Saving as the native file through the handler.
    handler->Relocate(mDir / "small.pqb", kTypePQB);
    // The save goes by the path and type set just before, which turns a font read from BDF into a
    // PQB file. It is read back with a separate converter, so the check does not lean on what the
    // handler holds in memory.
    ASSERT_TRUE(handler->SaveFont());
    CPQBConverter reader;
    std::unique_ptr<CBmpFont> back(reader.ImportPath(mDir / "small.pqb"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetNaming().FAMILY_NAME, "Edited");
    // A file that no converter reads does not open.
    std::ofstream(mDir / "other.txt") << "nothing";
    // The stream above is a temporary, closed at the end of its statement, so the text is on disk
    // before this open.
    EXPECT_FALSE(mTable->OpenFontFile(mDir / "other.txt"));
}

TEST_F(HandlerEnvironment, FindingHandlersAndLoadFailures)
{
    const fs::path path = mDir / "set.fon";
    // An empty name makes the handler build its own from the size. The -1 in third place stands
    // for any number there.
    auto* any = mTable->FindOrCreateHandler("", SFontLocation(path, -1, -1, 0), kTypeBDF, 12, 1, false, nullptr);
    auto* four = mTable->FindOrCreateHandler("Four", SFontLocation(path, -1, 4, 0), kTypeBDF, 12, 1, false, nullptr);
    EXPECT_EQ(any->GetName(), "12 Pixels");
    // Number 5 falls to the handler with -1, as the other one holds 4. The last value of the
    // location must match as well: with 1 in place of 0 nothing is found.
    EXPECT_EQ(mTable->FindHandler(SFontLocation(path, -1, 5, 0)), any);
    EXPECT_EQ(mTable->FindHandler(SFontLocation(path, -1, 5, 1)), nullptr);
    // With both listed, a search for 4 would have two matches. Remove takes the handler off the
    // list without deleting it, so the pointer can be added again below.
    mTable->Remove(any);
    EXPECT_EQ(mTable->FindHandler(SFontLocation(path, -1, 4, 0)), four);
    EXPECT_EQ(mTable->FindHandler(SFontLocation(path, -1, 5, 0)), nullptr);
    mTable->Add(any);
    // The file is missing: the load fails with one line for the caller.
    std::string errors;
    EXPECT_FALSE(four->EnsureLoaded(&errors));
    EXPECT_EQ(errors, "Cannot find the font file '" + path.string() + "'\n");
    // Readers of project files pass no document and get a handler of their own.
    EXPECT_NE(mTable->FindOrCreateHandler("", SFontLocation(path, -1, -1, 0), kTypeBDF, 12, 1, false, nullptr), any);
}

TEST(CFontHandlerCaptions, SizeStylesAndFileNames)
{
    // Depth 4 gives 1 << 4 = 16 shades, called grays or colors by the last argument. Depths 16 and
    // 32 have words of their own, depth 1 adds nothing, and 24 gives an empty text.
    EXPECT_EQ(CFontHandler::FormatSizeText(false, 12, 4, true), "12 Pixels, 16 Grays");
    EXPECT_EQ(CFontHandler::FormatSizeText(false, 12, 4, false), "12 Pixels, 16 Colors");
    EXPECT_EQ(CFontHandler::FormatSizeText(false, 12, 16, false), "12 Pixels, Thousands Colors");
    EXPECT_EQ(CFontHandler::FormatSizeText(false, 12, 32, false), "12 Pixels, Millions Colors");
    EXPECT_EQ(CFontHandler::FormatSizeText(false, 12, 1, false), "12 Pixels");
    EXPECT_EQ(CFontHandler::FormatSizeText(false, 12, 24, false), "");
    EXPECT_EQ(CFontHandler::FormatSizeText(true, 12, 1, false), "Outline");
    // 0x81 is 0x01 (bold) plus 0x80, which has no name and is therefore shown in hex.
    EXPECT_EQ(CFontHandler::StyleNames(0x81, true, false), " Bold Others (0x80)");
    EXPECT_EQ(CFontHandler::StyleNames(0, true, false), " Plain");
    EXPECT_EQ(CFontHandler::StyleNames(0, false, true), " P");
    EXPECT_EQ(CFontHandler::StyleNames(3, false, false), " BI");
    // 0x103 is 1 + 2 + 0x100: two named styles, then the rest in hex without a prefix.
    EXPECT_EQ(CFontHandler::StyleCodes(0x103), "BolIta100");
    EXPECT_EQ(CFontHandler::MakeFileNameBase(false, 4, 12, "Family", 1, 0), "FamilyBol 12 4");
    // The limit of 27 holds for the whole text: " 12" takes 3, so the family is cut to 24
    // characters, the last of them a space. That gives the two spaces. A limit of 0, as above,
    // cuts nothing.
    EXPECT_EQ(CFontHandler::MakeFileNameBase(false, 1, 12, "A very long family name indeed", 0, 27),
              "A very long family name  12");
}
