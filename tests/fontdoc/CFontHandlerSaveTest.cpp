// Saving, checking against target formats, member files, copies, transfers
// into projects, re-encoding and reverting of font handlers.
#include "tests/fontdoc/CFontHandlerTestFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "bmpfont/CCodePage.h"
#include "bmpfont/GlyphNames.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFamilyDocument.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CSFPConverter.h"
#include "formats/CPQBConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CTTFConverter.h"
#include "outline/bridge/COutlineFont.h"

using namespace handlertest;

namespace
{
// System font used as the outline font in FormatsThatCannotHoldTheFontSayWhy. That test fails,
// rather than skipping, when the file is absent.
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives the raw bytes of a file, so that two states of it can be compared exactly. A file that
// cannot be opened gives an empty string, which is why a snapshot should be checked for being
// non-empty before it serves as a reference.
std::string ReadAll(const fs::path& path)
{
    // Binary mode keeps line ends untranslated, so the comparison is byte for byte on all
    // platforms.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The three named, encoded glyphs and, when asked, glyphs without a Unicode value.
CBmpFont* FontWithBadGlyphs(int32_t good, int32_t bad)
{
    // The good glyphs come first and the orphans after them. With good = 0 and bad = 1 the orphan
    // is therefore glyph 0, which the re-encoding test relies on.
    CBmpFont* font = MakeTestFont("Small", good);
    for (int32_t i = 0; i < bad; ++i)
    {
        // No Unicode value is added to this glyph, and that alone makes it unstorable in formats
        // such as SFP. The fixed name lets the tests look for it in a file read back.
        auto* g = new CGlyph("orphan");
        g->SetBBox(2, 2, 2, 0);
        g->SetDepth(1);
        font->AppendGlyph(g);
    }
    return font;
}
} // namespace

class SaveFixture : public HandlerFixture
{
protected:
    // Gives the name that the messages are expected to contain. The type must have a registered
    // writer, because the lookup result is used without a check; the unknown type code of the
    // tests below must not be passed here.
    std::string FormatNameOf(uint32_t type) { return mManager.FindStorage(type, kCanWrite)->GetFormatName(); }
    // The caller owns the project. Tests that link a handler to it with AddProjectRef undo this
    // with RemoveProject before the project is destroyed.
    std::unique_ptr<CFamilyDocument> MakeProject(const std::string& file = "proj.fnp")
    {
        return std::make_unique<CFamilyDocument>(&mManager, mDir / file, kTypeProject);
    }
};

// Runs CheckExportConstraints for SFP over a table: what it returns, what it does to the loaded
// font and what it shows. The user's choice is scripted through exportAnswer, and the service
// records each dialog, so the rows with dialogs = 0 also prove that the answer was not asked for.
TEST_F(SaveFixture, ExportConstraintsAskRemoveOrSkipBadGlyphs)
{
    struct Case
    {
        const char* name;
        int32_t good, bad;
        bool interactive, allowSkip;
        EExportErrorChoice answer;
        // Expected return value, then the expected value of the skip output flag. Skipping returns
        // false just like cancelling; only the flag tells the two apart.
        bool result, skip;
        // Glyphs left in the loaded font. It is good + bad when nothing was removed (cancel: 3 + 2
        // = 5) and good alone when the bad ones were dropped (3 + 1 becomes 3).
        int32_t glyphsAfter;
        int32_t dialogs;
        // Whether the dialog offers to go on without the bad glyphs. It is compared only in rows
        // that expect a dialog.
        bool canContinue;
    };
    const Case cases[] = {
        {"storable only", 3, 0, true, false, EExportErrorChoice::Cancel, true, false, 3, 0, false},
        {"remove bad and continue", 3, 1, true, false, EExportErrorChoice::Continue, true, false, 3, 1, true},
        {"skip", 3, 1, true, true, EExportErrorChoice::Skip, false, true, 4, 1, true},
        {"cancel", 3, 2, true, true, EExportErrorChoice::Cancel, false, false, 5, 1, true},
        {"nothing storable", 0, 2, true, false, EExportErrorChoice::Continue, false, false, 2, 1, false},
        {"quiet removes bad glyphs", 3, 2, false, true, EExportErrorChoice::Cancel, true, false, 3, 0, false},
        {"quiet with nothing storable", 0, 1, false, true, EExportErrorChoice::Skip, false, false, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The service object outlives a row, so its records are emptied here; otherwise the dialog
        // count and the [0] entries below would belong to an earlier row.
        mServices.exportMessages.clear();
        mServices.exportCanContinue.clear();
        mServices.exportAllowSkip.clear();
        mServices.exportAnswer = c.answer;
        CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(c.good, c.bad), false);
        const SFontNamingInfo naming = h->GetLoadedFont()->GetNaming();
        const CStyleInfo style = h->GetLoadedFont()->GetStyle();
        bool skip = false;
        EXPECT_EQ(h->CheckExportConstraints(kTypeSFP, naming, style, false, c.allowSkip, &skip, c.interactive),
                  c.result);
        EXPECT_EQ(skip, c.skip);
        EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), c.glyphsAfter);
        // Must be an ASSERT: the block below reads entry 0 of the recorded vectors, which does not
        // exist if the dialog failed to appear.
        ASSERT_EQ(static_cast<int32_t>(mServices.exportMessages.size()), c.dialogs);
        if (c.dialogs)
        {
            EXPECT_EQ(mServices.exportCanContinue[0], c.canContinue);
            EXPECT_EQ(mServices.exportAllowSkip[0], c.allowSkip);
            const std::string head = "The font 'Small Plain 12 Pixels' cannot be saved in " + FormatNameOf(kTypeSFP) +
                                     " format due to the following reason(s):\r\n";
            const std::string& text = mServices.exportMessages[0];
            EXPECT_EQ(text.substr(0, head.size()), head);
            EXPECT_NE(text.find("- One or several glyphs aren't encoded.\r\nWe recommend the following actions:\r\n"),
                      std::string::npos);
            // Both sides must agree. With 0 good and 2 bad glyphs nothing is left once the bad
            // ones are discounted, so the text also gives the empty-font reason and going on is
            // not offered. With 3 good glyphs that reason is missing and going on is possible.
            EXPECT_EQ(text.find("- The font is empty") != std::string::npos, !c.canContinue);
            EXPECT_EQ(mServices.exportMessages[0].substr(mServices.exportMessages[0].size() - 2), "\r\n");
        }
        // All of these cases go through the export dialog; the plain message box of the program
        // stays unused.
        EXPECT_TRUE(mApp.messages.empty());
    }
}

// A save into a format that cannot hold some glyphs writes a copy without
// them; the user's font keeps every glyph (it may have no document to undo
// a removal with).
TEST_F(SaveFixture, SavingLeavesOutBadGlyphsFromTheWrittenCopyOnly)
{
    mServices.exportAnswer = EExportErrorChoice::Continue;
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 2), false);
    const fs::path sfp = mDir / "kept.sfp";
    // A handler made from a font in memory has no file yet. This gives it the path and type that
    // Save writes to.
    h->Relocate(sfp, kTypeSFP);
    ASSERT_TRUE(h->Save(true, nullptr, nullptr, false));
    EXPECT_EQ(mServices.exportMessages.size(), 1u);
    // The check on its own would have cut the loaded font to 3 glyphs, so a count of 5 shows that
    // Save worked on a copy.
    EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 5);
    CSFPConverter reader;
    std::unique_ptr<CBmpFont> back(reader.ImportPath(sfp));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 3);
    for (int32_t i = 0; i < back->GetGlyphCount(); ++i)
        EXPECT_NE(back->GetGlyph(i)->GetName(), "orphan");
    // Saving again asks again and again leaves the font whole.
    ASSERT_TRUE(h->Save(true, nullptr, nullptr, false));
    // The second dialog is further proof that the font still holds its orphans: had the first save
    // stripped them, there would be nothing to ask about and the count would stay at 1.
    EXPECT_EQ(mServices.exportMessages.size(), 2u);
    EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 5);
    delete h;
}

// Save As and Save Copy As convert the font into another format: the file
// lacks the glyphs the format cannot hold, the user's font keeps them, and
// the user is asked once.
TEST_F(SaveFixture, SavingAsAnotherFormatLeavesOutBadGlyphsFromTheWrittenCopyOnly)
{
    struct Case
    {
        const char* name;
        // With keep the handler stays where it is and only a copy is written; without it the
        // document moves on to a handler for the new file. The second flag says whether a document
        // is open on the font.
        bool keep, document;
    };
    const Case cases[] = {
        {"copy, open document", true, true},
        {"copy, no document", true, false},
        {"save as, open document", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServices.exportMessages.clear();
        mServices.exportAnswer = EExportErrorChoice::Continue;
        CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 2), false);
        // Kept to check later that the very same object is still in use, whichever handler holds
        // it by then.
        CBmpFont* font = h->GetLoadedFont();
        FakeFontDocument* doc = c.document ? new FakeFontDocument(h) : nullptr;
        // Gives each row a file of its own from the first four letters of its name plus d or n:
        // copyd.sfp, copyn.sfp and saved.sfp.
        const fs::path target = mDir / (std::string(c.name).substr(0, 4) + (c.document ? "d" : "n") + ".sfp");
        ASSERT_TRUE(h->SaveAs(target, kTypeSFP, true, nullptr, nullptr, false, c.keep));
        EXPECT_EQ(mServices.exportMessages.size(), 1u);
        EXPECT_EQ(font->GetGlyphCount(), 5);
        if (doc)
        {
            // Zero because the glyphs are missing only from the written copy, so the document has
            // no removal to record for undo.
            EXPECT_EQ(doc->undoableRemovals, 0);
            EXPECT_EQ(doc->handler->GetLoadedFont(), font);
        }
        CSFPConverter reader;
        std::unique_ptr<CBmpFont> back(reader.ImportPath(target));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetGlyphCount(), 3);
        for (int32_t i = 0; i < back->GetGlyphCount(); ++i)
            EXPECT_NE(back->GetGlyph(i)->GetName(), "orphan");
        // The handler that now holds the font asks again on its next save.
        CFontHandler* now = doc ? doc->handler : h;
        // Only a real Save As changes the target of the next Save. With keep the handler still has
        // its earlier location, so saving again would not test the SFP format.
        if (!c.keep)
        {
            ASSERT_TRUE(now->Save(true, nullptr, nullptr, false));
            EXPECT_EQ(mServices.exportMessages.size(), 2u);
            EXPECT_EQ(font->GetGlyphCount(), 5);
        }
        if (doc)
        {
            // The link is cut on both sides before the document is deleted, so that neither side
            // is left pointing at the other. The handler was stored in now beforehand, as
            // doc->handler is lost here.
            doc->handler = nullptr;
            now->SetDocument(nullptr);
            delete doc;
        }
        // After Save As the font lives in a second handler and both must be deleted. In the copy
        // rows now and h are the same object, which must be deleted only once.
        if (now != h)
            delete h;
        delete now;
    }
}

// A font copied into a project whose format cannot hold some glyphs: the
// member leaves them out, the font in the open document keeps them.
TEST_F(SaveFixture, AddingAFontToAProjectLeavesItsGlyphsInTheUsersFont)
{
    mServices.exportAnswer = EExportErrorChoice::Continue;
    auto project = std::make_unique<CFamilyDocument>(&mManager, mDir / "multi.fon", kTypeFON);
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 2), false);
    CBmpFont* font = h->GetLoadedFont();
    auto* doc = new FakeFontDocument(h);
    ASSERT_TRUE(h->AddFontToProject(project.get(), false, false));
    EXPECT_EQ(mServices.exportMessages.size(), 1u);
    EXPECT_EQ(doc->undoableRemovals, 0);
    // The document has moved to the new member's handler, and the checks after this one follow it
    // there.
    ASSERT_NE(doc->handler, h);
    EXPECT_EQ(doc->handler->GetLoadedFont(), font);
    EXPECT_EQ(font->GetGlyphCount(), 5);
    // The member's saved state is what the project file gets.
    CFontHandler* member = doc->handler;
    // The document is taken away first, so that the member can be released and loaded again
    // without an editor holding its font.
    doc->handler = nullptr;
    member->SetDocument(nullptr);
    delete doc;
    // Dropping the font and loading it again makes the glyph count come from the stored state
    // instead of the object in memory, which still has all 5 glyphs.
    member->ReleaseFont(false);
    ASSERT_FALSE(member->IsLoaded());
    ASSERT_TRUE(member->Load(false));
    // As many as the check keeps when it removes the bad glyphs from a font.
    CFontHandler* plain = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 2), false);
    // The quiet check removes the bad glyphs from this second font without a dialog, which gives
    // the expected count without writing down a number for this format.
    ASSERT_TRUE(plain->CheckExportConstraints(kTypeFON, plain->GetLoadedFont()->GetNaming(),
                                              plain->GetLoadedFont()->GetStyle(), false, false, nullptr, false));
    // Guards the comparison that follows: if the format accepted all glyphs, both counts would be
    // 5 and the test would pass without showing anything.
    EXPECT_LT(plain->GetLoadedFont()->GetGlyphCount(), 5);
    EXPECT_EQ(member->GetLoadedFont()->GetGlyphCount(), plain->GetLoadedFont()->GetGlyphCount());
    delete plain;
}

// Calling the check directly, unlike saving, does change the loaded font. When a document is open,
// the removal has to go through it so that the user can undo it.
TEST_F(SaveFixture, BadGlyphsOfAnOpenDocumentGoThroughItsUndoableRemoval)
{
    mServices.exportAnswer = EExportErrorChoice::Continue;
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 2), false);
    FakeFontDocument doc(h);
    EXPECT_TRUE(h->CheckExportConstraints(kTypeSFP, h->GetLoadedFont()->GetNaming(), h->GetLoadedFont()->GetStyle(),
                                          false, false, nullptr, true));
    // One removal step covers both orphans, so a single undo step stands for the whole cleanup.
    EXPECT_EQ(doc.undoableRemovals, 1);
    EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 3);
    // The document lives on the stack, so the handler must let go of it before the test returns.
    doc.handler = nullptr;
    h->SetDocument(nullptr);
}

// An empty font meets two different paths: a yes/no message box for a format that accepts it, and
// the export dialog without a way to continue for one that does not.
TEST_F(SaveFixture, EmptyFontsAskOrRefuse)
{
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(0, 0), false);
    const SFontNamingInfo naming = h->GetLoadedFont()->GetNaming();
    const CStyleInfo style = h->GetLoadedFont()->GetStyle();
    // A format that takes empty fonts asks first.
    // "Yes" and "No" of the program's message box.
    mApp.answers = {kIdOk, kIdCancel};
    EXPECT_TRUE(h->CheckExportConstraints(kTypeBDF, naming, style, false, false, nullptr, true));
    // Takes the second scripted answer. The same font and format now give false, so the result
    // here depends on the user's choice alone.
    EXPECT_FALSE(h->CheckExportConstraints(kTypeBDF, naming, style, false, false, nullptr, true));
    ASSERT_EQ(mApp.messages.size(), 2u);
    EXPECT_EQ(mApp.messages[0], "Do you want to save empty font '12 Pixels'?");
    // The low four bits of a message box style hold the button set; other bits, such as the icon,
    // are left out of the comparison.
    EXPECT_EQ(mApp.styles[0] & 0xF, kMbYesNo);
    // A format that needs a glyph shows why, with no way to go on.
    mServices.exportAnswer = EExportErrorChoice::Continue;
    EXPECT_FALSE(h->CheckExportConstraints(kTypeFNT, naming, style, false, false, nullptr, true));
    ASSERT_EQ(mServices.exportMessages.size(), 1u);
    EXPECT_FALSE(mServices.exportCanContinue[0]);
    EXPECT_NE(mServices.exportMessages[0].find("- The font is empty.\r\n"), std::string::npos);
    // Still the two questions from the BDF calls: the refusal for FNT did not use the message box.
    EXPECT_EQ(mApp.messages.size(), 2u);
}

// Covers refusals that depend on the format as a whole rather than on single glyphs: a type
// without a writer, and outline fonts offered to bitmap formats.
TEST_F(SaveFixture, FormatsThatCannotHoldTheFontSayWhy)
{
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
    const SFontNamingInfo naming = h->GetLoadedFont()->GetNaming();
    const CStyleInfo style = h->GetLoadedFont()->GetStyle();
    // No writer: the message, with the skip question when skipping is allowed.
    mApp.answers = {kIdOk};
    bool skip = false;
    EXPECT_FALSE(h->CheckExportConstraints(0x78787878, naming, style, false, true, &skip, true));
    EXPECT_TRUE(skip);
    // The flag is still true from the call above, so this also shows that the check resets it when
    // skipping is not allowed.
    EXPECT_FALSE(h->CheckExportConstraints(0x78787878, naming, style, false, false, &skip, true));
    EXPECT_FALSE(skip);
    // Quietly, only the skip flag tells.
    EXPECT_FALSE(h->CheckExportConstraints(0x78787878, naming, style, false, true, &skip, false));
    EXPECT_TRUE(skip);
    ASSERT_EQ(mApp.messages.size(), 2u);
    EXPECT_EQ(mApp.messages[0], "The font \\'Small Plain 12 Pixels\\' cannot be saved as a . Do you want to skip it?");
    EXPECT_EQ(mApp.messages[1], "The font \\'Small Plain 12 Pixels\\' cannot be saved as a .");

    if (!fs::exists(kDejaVu))
        GTEST_FAIL() << "DejaVu fonts are not installed";
    auto* o = new CFontHandler(new COutlineFont(kDejaVu, COutlineFont::kKindSfnt),
                               SFontLocation(kDejaVu, -1, -1, kLocationOutlineSfnt), kTypeSfnt);
    SFontNamingInfo on;
    CStyleInfo os;
    // The check takes naming and style as separate arguments, and the same pair builds the
    // expected title below, so both are fetched from the handler once.
    o->GetNamingAndStyle(on, os);
    EXPECT_FALSE(o->CheckExportConstraints(kTypeBDF, on, os, false, false, nullptr, true));
    EXPECT_FALSE(o->CheckExportConstraints(kTypeFON, on, os, false, false, nullptr, true));
    // A project accepts the outline font, and without a message: the total of 4 below is the 2
    // from the bitmap part plus one each for BDF and FON.
    EXPECT_TRUE(o->CheckExportConstraints(kTypeProject, on, os, false, false, nullptr, true));
    ASSERT_EQ(mApp.messages.size(), 4u);
    const std::string title = o->FormatTitle(on, os);
    EXPECT_EQ(mApp.messages[2], "The font \\'" + title + "\\' cannot be saved as a " + FormatNameOf(kTypeBDF) + ".");
    // FON stores its fonts as FNT members, so the message names both the family format and the
    // member format.
    EXPECT_EQ(mApp.messages[3], "The font '" + title + "' cannot be saved as a part of the " +
                                    FormatNameOf(kTypeFON) + " (" + FormatNameOf(kTypeFNT) + ").");
    // The project check collects lines instead.
    std::string errors;
    EXPECT_FALSE(o->CheckFormatCompatibility(mManager.FindStorage(kTypeFON, kCanWrite), nullptr, nullptr, false,
                                             &errors));
    EXPECT_EQ(errors, "The desired format doesn't support outline fonts.\n");
}

// This check only reports. Its result says whether the font can be stored at all, while the text
// lists what would be lost, so true together with a non-empty text is a normal outcome.
TEST_F(SaveFixture, FormatCompatibilityCollectsReasons)
{
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(2, 1), false);
    std::string errors;
    // True although a reason is collected, since 2 of the 3 glyphs can be stored. Naming and style
    // are null here, and the title in the text then comes from the font itself.
    EXPECT_TRUE(h->CheckFormatCompatibility(mManager.FindStorage(kTypeSFP, kCanWrite), nullptr, nullptr, false,
                                            &errors));
    EXPECT_EQ(errors, "The font 'Small Plain 12 Pixels' cannot be saved in " + FormatNameOf(kTypeSFP) +
                          " format due to the following reason(s):\r\n- One or several glyphs aren't encoded.\r\n\r\n");
    // Nothing is removed by the check.
    EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 3);
    // Emptied so that the check below speaks for the BDF call alone; BDF can hold glyphs without a
    // Unicode value and reports nothing.
    errors.clear();
    EXPECT_TRUE(h->CheckFormatCompatibility(mManager.FindStorage(kTypeBDF, kCanWrite), nullptr, nullptr, false,
                                            &errors));
    EXPECT_TRUE(errors.empty());
    CFontHandler* bad = CFontHandler::CreateForFont(FontWithBadGlyphs(0, 1), false);
    // With no storable glyph at all, the same kind of reason turns into a refusal.
    EXPECT_FALSE(bad->CheckFormatCompatibility(mManager.FindStorage(kTypeSFP, kCanWrite), nullptr, nullptr, false,
                                               &errors));
    // A null storage, which is what a failed lookup would give, counts as incompatible.
    EXPECT_FALSE(h->CheckFormatCompatibility(nullptr, nullptr, nullptr, false, &errors));
}

TEST_F(SaveFixture, FormatDisplayNames)
{
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(1, 0), false);
    CDocumentStorage* project = mManager.FindStorage(kTypeProject, kCanWrite);
    const std::string name = project->GetFormatName();
    // The project writes its members as files of another format, by default PQB, and that format
    // is added in brackets. With the flag set, as in the next call, only the project's own name is
    // left.
    EXPECT_EQ(h->GetFormatDisplayName(project, false), name + " (" + FormatNameOf(kTypePQB) + ")");
    EXPECT_EQ(h->GetFormatDisplayName(project, true), name);
    EXPECT_EQ(h->GetFormatDisplayName(mManager.FindStorage(kTypeBDF, kCanWrite), false), FormatNameOf(kTypeBDF));
    // A family format without member files of its own.
    EXPECT_EQ(h->GetFormatDisplayName(mManager.FindStorage(kTypeFON, kCanWrite), false),
              FormatNameOf(kTypeFON) + " (" + FormatNameOf(kTypeFNT) + ")");
}

// One handler is taken through several formats by relocating it, and each file is read back by a
// separate reader. The main rule is that a failed save must leave the previous file untouched.
TEST_F(SaveFixture, SavingFontFilesKeepsTheOldFileOnFailure)
{
    const fs::path bdf = mDir / "saved.bdf";
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
    h->Relocate(bdf, kTypeBDF);
    // The font has not been saved anywhere, so unloading it puts its state into the temporary
    // stream, and the Load below gets it back from there.
    h->UnloadFont();
    ASSERT_TRUE(h->HasTempStream());
    ASSERT_TRUE(h->Load(false));
    ASSERT_TRUE(h->Save(true, nullptr, nullptr, false));
    EXPECT_FALSE(h->HasTempStream()); // the file holds the current state
    EXPECT_TRUE(mApp.messages.empty());
    // An independent reader takes the file.
    {
        ASSERT_TRUE(fs::exists("/usr/bin/bdftopcf")) << "bdftopcf (xfonts-utils) is needed";
        // Single quotes keep a path with spaces in one piece for the shell. Only the exit status
        // matters, so error output is dropped.
        const std::string command =
            "/usr/bin/bdftopcf -o '" + (mDir / "saved.pcf").string() + "' '" + bdf.string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    CBDFConverter reader;
    std::unique_ptr<CBmpFont> back(reader.ImportPath(bdf));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 3);

    // The native format, then a save that fails: the old file stays as it was.
    const fs::path fnt = mDir / "saved.fnt";
    h->Relocate(fnt, kTypeFNT);
    ASSERT_TRUE(h->Save(true, nullptr, nullptr, false));
    const std::string before = ReadAll(fnt);
    // An empty snapshot would also match a file that is missing after the failed save, so the
    // comparison below needs this.
    ASSERT_FALSE(before.empty());
    {
        CFNTConverter fntReader;
        std::unique_ptr<CBmpFont> fntBack(fntReader.ImportPath(fnt));
        ASSERT_TRUE(fntBack);
        EXPECT_EQ(fntBack->GetGlyphCount(), 3);
    }
    // FNT needs at least one glyph, so emptying the font is a simple way to make the next save
    // fail.
    h->GetLoadedFont()->ClearGlyphs();
    EXPECT_FALSE(h->Save(false, nullptr, nullptr, false));
    EXPECT_EQ(ReadAll(fnt), before);
    // A multi-font format holding just this font.
    const fs::path fon = mDir / "set.fon";
    CFontHandler* single = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
    single->Relocate(fon, kTypeFON);
    ASSERT_TRUE(single->Save(true, nullptr, nullptr, false));
    ASSERT_TRUE(fs::exists(fon));
    // Releasing first forces Load to read the file, so the count of 3 describes what was written.
    single->ReleaseFont(false);
    ASSERT_TRUE(single->Load(false));
    EXPECT_EQ(single->GetLoadedFont()->GetGlyphCount(), 3);

    // Not loaded: nothing to save.
    h->ReleaseFont(false);
    // The handler points at a file that does not exist and has not been loaded. Save must fail and
    // must not create the file.
    auto* empty = mTable->FindOrCreateHandler("", SFontLocation(mDir / "none.pqb", -1, -1, 0), kTypePQB, 12, 1,
                                              false, nullptr);
    EXPECT_FALSE(empty->Save(false, nullptr, nullptr, false));
    EXPECT_FALSE(fs::exists(mDir / "none.pqb"));
}

// Member file names consist of the family, a short style, the size, a number if the name is taken,
// and the extension. The family is shortened so that the whole name has at most 31 characters: 21
// letters + "Bol" + " 12" + ".pqb" = 31. One digit more leaves 20 letters, two digits leave 19.
TEST_F(SaveFixture, MembersOfAProjectGetFilesOfTheirOwn)
{
    auto project = MakeProject();
    struct Case
    {
        const char* family;
        // Files created before the save to make their names count as taken. Their content does not
        // matter, only that they exist.
        std::vector<std::string> existing;
        const char* expected;
    };
    // 32 letters, so the family alone is too long for a name. The rows keep a pointer into this
    // string, so it must outlive the table.
    const std::string longName = "Abcdefghijklmnopqrstuvwxyz012345";
    // The order of the rows matters, because they share one folder. Row 1 leaves "FamilyBol
    // 12.pqb", so row 2 gets the number 1; row 3 finds 1 from row 2 and creates 2 to 9 itself, so
    // it gets 10. The last row shows that path separators become underscores, which keeps the file
    // inside the project's folder.
    const Case cases[] = {
        {"Family", {}, "FamilyBol 12.pqb"},
        {"Family", {}, "FamilyBol 121.pqb"},
        {"Family",
         {"FamilyBol 122.pqb", "FamilyBol 123.pqb", "FamilyBol 124.pqb", "FamilyBol 125.pqb", "FamilyBol 126.pqb",
          "FamilyBol 127.pqb", "FamilyBol 128.pqb", "FamilyBol 129.pqb"},
         "FamilyBol 1210.pqb"},
        {longName.c_str(), {}, "AbcdefghijklmnopqrstuBol 12.pqb"},
        {longName.c_str(), {}, "AbcdefghijklmnopqrstBol 121.pqb"},
        {longName.c_str(),
         {"AbcdefghijklmnopqrstBol 122.pqb", "AbcdefghijklmnopqrstBol 123.pqb", "AbcdefghijklmnopqrstBol 124.pqb",
          "AbcdefghijklmnopqrstBol 125.pqb", "AbcdefghijklmnopqrstBol 126.pqb", "AbcdefghijklmnopqrstBol 127.pqb",
          "AbcdefghijklmnopqrstBol 128.pqb", "AbcdefghijklmnopqrstBol 129.pqb"},
         "AbcdefghijklmnopqrsBol 1210.pqb"},
        {"../Escape/Name", {}, ".._Escape_NameBol 12.pqb"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        for (const std::string& name : c.existing)
            std::ofstream(mDir / name) << "taken";
        CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
        // A handler with the project's path and type stands for a member without a file of its
        // own, which is the state in which Save has to pick a name.
        h->Relocate(mDir / "proj.fnp", kTypeProject);
        h->AddProjectRef(project.get());
        SFontNamingInfo naming = h->GetLoadedFont()->GetNaming();
        // Only the copy is changed. The font itself is still called "Small", so the expected names
        // show that Save uses the naming and style passed to it.
        naming.FAMILY_NAME = c.family;
        CStyleInfo style;
        style.MAC_FONT_STYLE = 1;
        // Cleared just before the save, so that the flag checked below can only come from Save.
        project->SetModified(false);
        ASSERT_TRUE(h->Save(false, &naming, &style, false));
        EXPECT_EQ(h->GetLocation().path, mDir / c.expected);
        EXPECT_EQ(h->GetTypeCode(), kTypePQB);
        EXPECT_TRUE(project->IsModified());
        // Without a document the font leaves memory; the file has it.
        EXPECT_FALSE(h->IsLoaded());
        ASSERT_TRUE(h->Load(false));
        EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 3);
        // The project lives on through all rows, so each handler is unlinked before the next one
        // is made.
        h->RemoveProject(project.get());
    }
}

namespace
{
// Counter behind the hook. It is global because the hook is a plain function without a context
// argument, so the test that uses it has to reset it first.
int gBeeps = 0;
void CountBeep() { ++gBeeps; }
} // namespace

TEST_F(SaveFixture, ConvertingAFontThatCannotLoadBeepsAndGivesNothing)
{
    gBeeps = 0;
    StatusViewer::SetBeepHook(&CountBeep);
    // No such file is created, so the conversion fails when it tries to load the source font.
    CFontHandler* h = new CFontHandler("Gone", SFontLocation(mDir / "gone.bdf", -1, -1, 0), kTypeBDF, 12, 1, false,
                                       nullptr);
    EXPECT_EQ(h->ConvertTo(SFontLocation(mDir / "new.pqb", -1, -1, 0), kTypePQB, false), nullptr);
    EXPECT_EQ(gBeeps, 1);
    // The hook is shared state outside the fixture; removing it keeps later tests from counting
    // into gBeeps.
    StatusViewer::SetBeepHook(nullptr);
    delete h;
}

// The font has only unencoded glyphs and the user cancels, so choosing a member file must come to
// nothing: path, type and folder stay as they were and the font survives in the temporary stream.
TEST_F(SaveFixture, AFailedMemberSaveKeepsTheOldLocationAndTheFont)
{
    auto project = MakeProject();
    CProjectConverter::SetMemberFontType(kTypeFNT);
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(0, 2), false);
    h->Relocate(mDir / "proj.fnp", kTypeProject);
    h->AddProjectRef(project.get());
    mServices.exportAnswer = EExportErrorChoice::Cancel;
    // The result is stored first, and the member type, which is a static setting, is put back
    // before anything is checked. A failing check can then not leave FNT set for the tests that
    // follow.
    const bool saved = h->Save(false, nullptr, nullptr, false);
    CProjectConverter::SetMemberFontType(kTypePQB);
    EXPECT_FALSE(saved);
    EXPECT_EQ(mServices.exportMessages.size(), 1u);
    EXPECT_EQ(h->GetLocation().path, mDir / "proj.fnp");
    EXPECT_EQ(h->GetTypeCode(), kTypeProject);
    // The name the member would have received: family and size, with no style part for a plain
    // font.
    EXPECT_FALSE(fs::exists(mDir / "Small 12.fnt"));
    // The unsaved font went to the temporary stream, not away.
    ASSERT_TRUE(h->Load(false));
    EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 2);
    // Embedded members stay in the temporary stream until the project is saved.
    ASSERT_TRUE(h->Save(false, nullptr, nullptr, true));
    EXPECT_EQ(h->GetLocation().path, mDir / "proj.fnp");
    EXPECT_TRUE(h->HasTempStream());
    h->RemoveProject(project.get());
}

// Saves the same edited font first with keep and then without it, and ends with a refused format.
// The font object stays the same throughout; only the handler that owns it changes.
TEST_F(SaveFixture, SaveAsMovesTheDocumentAndLeavesTheOldFile)
{
    const fs::path old = mDir / "old.bdf";
    std::unique_ptr<CBmpFont> source(FontWithBadGlyphs(3, 0));
    CBDFConverter writer;
    ASSERT_EQ(writer.ExportFont(old, *source), 0);
    const std::string oldBytes = ReadAll(old);
    CFontHandler* h = mTable->FindOrCreateHandler("", SFontLocation(old, -1, -1, 0), kTypeBDF, 12, 1, false, nullptr);
    ASSERT_TRUE(h->Load(false));
    auto* doc = new FakeFontDocument(h);
    // Changed in memory only. The old file must therefore keep the old name, and the new one must
    // show this one, which tells the two apart.
    h->GetLoadedFont()->GetNaming().FAMILY_NAME = "Renamed";
    const CBmpFont* font = h->GetLoadedFont();

    // With keep: a copy of the state, the document stays.
    ASSERT_TRUE(h->SaveAs(mDir / "kept.pqb", kTypePQB, true, nullptr, nullptr, false, true));
    EXPECT_EQ(doc->handler, h);
    EXPECT_EQ(h->GetLoadedFont(), font);
    EXPECT_EQ(h->GetLocation().path, old);

    ASSERT_TRUE(h->SaveAs(mDir / "new.pqb", kTypePQB, true, nullptr, nullptr, false, false));
    EXPECT_EQ(doc->switched, 1);
    ASSERT_NE(doc->handler, h);
    // The font object moves to the new handler rather than being loaded again, so what the
    // document shows stays valid.
    EXPECT_EQ(doc->handler->GetLoadedFont(), font);
    EXPECT_EQ(doc->handler->GetLocation().path, mDir / "new.pqb");
    EXPECT_EQ(doc->handler->GetDocument(), doc);
    // The old handler goes on standing for the old file, but gives up both the document and the
    // font.
    EXPECT_FALSE(h->HasDocument());
    EXPECT_FALSE(h->IsLoaded());
    EXPECT_EQ(ReadAll(old), oldBytes);
    CPQBConverter reader;
    std::unique_ptr<CBmpFont> back(reader.ImportPath(mDir / "new.pqb"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetNaming().FAMILY_NAME, "Renamed");
    // A refused format: nothing changes.
    mServices.exportAnswer = EExportErrorChoice::Cancel;
    CFontHandler* now = doc->handler;
    // FNT refuses an empty font, and the answer is Cancel, so SaveAs fails before a handler or a
    // file for the new location comes into use.
    now->GetLoadedFont()->ClearGlyphs();
    EXPECT_FALSE(now->SaveAs(mDir / "no.fnt", kTypeFNT, true, nullptr, nullptr, false, false));
    EXPECT_EQ(doc->handler, now);
    EXPECT_EQ(now->GetLoadedFont(), font);
    EXPECT_FALSE(fs::exists(mDir / "no.fnt"));
}

// Writing copies must not give the handler a path. SaveCopyAs and Duplicate also leave its font
// loaded, whereas the export to a folder moves it to the temporary stream.
TEST_F(SaveFixture, CopiesAndExportsLeaveTheHandlerWhereItIs)
{
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
    h->SetName("Mine");
    EXPECT_EQ(h->SaveCopyAs(mDir / "copy.bdf", kTypeBDF, nullptr, nullptr, false, true), 0);
    EXPECT_TRUE(fs::exists(mDir / "copy.bdf"));
    EXPECT_FALSE(h->HasFilePath());
    EXPECT_TRUE(h->IsLoaded());
    // The folder "missing" is not created on the way; the write fails with -20, while 0 means
    // success.
    EXPECT_EQ(h->SaveCopyAs(mDir / "missing" / "copy.bdf", kTypeBDF, nullptr, nullptr, false, true), -20);

    CFontHandler* dup = h->Duplicate(SFontLocation(mDir / "dup.pqb", -1, -1, 0), kTypePQB);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->GetName(), "Mine");
    // The duplicate has a font of its own, so either one can be edited or deleted without touching
    // the other.
    EXPECT_NE(dup->GetLoadedFont(), h->GetLoadedFont());
    EXPECT_EQ(dup->GetLoadedFont()->GetGlyphCount(), 3);
    delete dup;

    fs::create_directories(mDir / "out");
    // The path is both input and output: it goes in as the folder and comes back as the file
    // written. That is why each export starts from a fresh copy of the folder path.
    fs::path first = mDir / "out";
    fs::path second = mDir / "out";
    EXPECT_EQ(h->ExportToFolder(first, "Small", nullptr, nullptr, false), 0);
    EXPECT_EQ(h->ExportToFolder(second, "Small", nullptr, nullptr, false), 0);
    EXPECT_EQ(first, mDir / "out" / "Small.pqb");
    // "Small.pqb" is taken by the first export, so the second gets a number after a space and does
    // not overwrite it.
    EXPECT_EQ(second, mDir / "out" / "Small 1.pqb");
    CPQBConverter reader;
    std::unique_ptr<CBmpFont> back(reader.ImportPath(second));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 3);
    // The exported font had no saved state: it was kept in the temporary stream.
    EXPECT_FALSE(h->IsLoaded());
    ASSERT_TRUE(h->Load(false));
    EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 3);
}

// Detaching hands over the font object itself and leaves the old handler empty. The new handler
// ends up with a document in both cases, either a new one or the one already open.
TEST_F(SaveFixture, DetachingMovesFontAndDocument)
{
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
    const CBmpFont* font = h->GetLoadedFont();
    // Without a document the new handler gets its own.
    CFontHandler* first = h->DetachToNewHandler(nullptr, 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(h->IsLoaded());
    EXPECT_EQ(first->GetLoadedFont(), font);
    EXPECT_EQ(first->GetTypeCode(), kTypePQB);
    EXPECT_EQ(mServices.documentsMade, 1);
    ASSERT_TRUE(first->HasDocument());
    auto* doc = mServices.documents.back();
    // With one, the document follows.
    const SFontLocation there(mDir / "there.bdf", -1, -1, 0);
    CFontHandler* second = first->DetachToNewHandler(&there, kTypeBDF);
    ASSERT_TRUE(second);
    EXPECT_EQ(doc->handler, second);
    EXPECT_EQ(second->GetDocument(), doc);
    EXPECT_FALSE(first->HasDocument());
    EXPECT_EQ(second->GetLocation().path, there.path);
    // Still one: the open document was handed over, and no second one was made.
    EXPECT_EQ(mServices.documentsMade, 1);
    // Nothing to detach from an empty handler.
    EXPECT_EQ(h->DetachToNewHandler(nullptr, 0), nullptr);
}

// Three ways into a project: a font in memory is written to a new member file, a font with its own
// file can join as that file, and a font open in a document takes the document along to the new
// member.
TEST_F(SaveFixture, AddingAFontToAProjectCopiesItIntoAMemberFile)
{
    auto project = MakeProject();
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
    ASSERT_TRUE(h->AddFontToProject(project.get(), false, false));
    // The old handler had neither document nor project: it is gone.
    EXPECT_FALSE(IsListed(h));
    CProjectStorage& storage = project->GetStorage();
    ASSERT_EQ(storage.GetCount(), 1);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "Small");
    // Positions in a project count from 1, so this is the first font of the first family.
    CFontHandler* member = storage.GetFontHandler(SProjectPosition{1, 1, 1});
    ASSERT_TRUE(member);
    EXPECT_EQ(member->GetLocation().path, mDir / "Small 12.pqb");
    EXPECT_EQ(member->GetTypeCode(), kTypePQB);
    // No document is open on it, so the member does not stay in memory once its file is written.
    EXPECT_FALSE(member->IsLoaded());
    EXPECT_EQ(member->GetCurrentProject(), project.get());
    EXPECT_TRUE(project->IsModified());
    CPQBConverter reader;
    std::unique_ptr<CBmpFont> back(reader.ImportPath(mDir / "Small 12.pqb"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 3);

    // A font with a file of its own joins as it is.
    const fs::path own = mDir / "own.bdf";
    CBDFConverter writer;
    std::unique_ptr<CBmpFont> source(FontWithBadGlyphs(2, 0));
    source->GetNaming().FAMILY_NAME = "Own";
    ASSERT_EQ(writer.ExportFont(own, *source), 0);
    CFontHandler* file = mTable->FindOrCreateHandler("", SFontLocation(own, -1, -1, 0), kTypeBDF, 12, 1, false, nullptr);
    // Here the handler itself becomes the member, so it is still listed, and the storage finds
    // this same object instead of a copy.
    ASSERT_TRUE(file->AddFontToProject(project.get(), false, true));
    EXPECT_TRUE(IsListed(file));
    SProjectPosition where;
    EXPECT_TRUE(storage.FindHandler(file, where));

    // With a document: the document edits the new member.
    CFontHandler* edited = CFontHandler::CreateForFont(FontWithBadGlyphs(1, 0), false);
    auto* doc = new FakeFontDocument(edited);
    const CBmpFont* font = edited->GetLoadedFont();
    ASSERT_TRUE(edited->AddFontToProject(project.get(), true, false));
    EXPECT_NE(doc->handler, edited);
    EXPECT_EQ(doc->handler->GetLoadedFont(), font);
    EXPECT_EQ(doc->handler->GetCurrentProject(), project.get());
    // Unlike the first handler of this test, this one is kept after giving up its font and its
    // document.
    EXPECT_TRUE(IsListed(edited));
    EXPECT_FALSE(edited->IsLoaded());
}

// Compares the modes of re-encoding. By order ignores the codes the glyphs had; by cells keeps the
// code and changes the character it stands for. In both, a glyph ends with one Unicode value and
// with the standard name of that value.
TEST_F(SaveFixture, ReencodingByOrderAndByCells)
{
    const CodePageArray* pages = CodePageArray::Global();
    ASSERT_TRUE(pages);
    const int32_t cyrillic = pages->FindIndexByName("MacOS Cyrillic", true);
    ASSERT_GT(cyrillic, 0);
    const CCodePage* target = pages->GetCodePage(cyrillic);
    // Code page in which the test font's glyphs have their codes; it is needed below to find the
    // cell of the accented glyph.
    const CCodePage* own = pages->GetCodePage(1);

    // By order: glyph n takes code n.
    CFontHandler* h = CFontHandler::CreateForFont(FontWithBadGlyphs(3, 0), false);
    FakeFontDocument doc(h);
    EXPECT_EQ(h->ReencodeToCodePage(target, kReencodeByOrder, nullptr), 0);
    EXPECT_EQ(doc.fontChanged, 1);
    ASSERT_TRUE(h->IsLoaded()); // kept for the document
    CBmpFont* font = h->GetLoadedFont();
    for (int32_t i = 0; i < 3; ++i)
    {
        const uint16_t value = target->CodeToUnicode(i);
        // Exactly one value: the old one has been replaced, not joined by the new one.
        ASSERT_EQ(font->GetGlyph(i)->GetUnicodes().GetCount(), 1);
        EXPECT_EQ(font->GetGlyph(i)->GetUnicodes().GetAt(0), value);
        EXPECT_EQ(font->GetGlyph(i)->GetName(), StandardGlyphName(value));
    }
    EXPECT_EQ(font->GetNaming().codePage, target);
    // The document is a local object, so it is unlinked before this handler is left behind.
    doc.handler = nullptr;
    h->SetDocument(nullptr);

    // By cells: a glyph keeps its code and takes the target's value there; with
    // fill gaps the glyph without a code fills the first empty cell.
    CBmpFont* cells = FontWithBadGlyphs(0, 1);
    auto* accented = new CGlyph("eacute");
    accented->SetBBox(2, 2, 2, 0);
    accented->SetDepth(1);
    accented->AddUnicode(0xE9);
    cells->AppendGlyph(accented);
    CFontHandler* c = CFontHandler::CreateForFont(cells, false);
    EXPECT_EQ(c->ReencodeToCodePage(target, kReencodeFillGaps, nullptr), 0);
    EXPECT_FALSE(c->IsLoaded()); // released into the temporary stream
    ASSERT_TRUE(c->Load(false));
    // Expected result for the accented glyph: U+00E9 has some code in the old page, and the glyph
    // must now have whatever character the target page puts at that same code.
    const int32_t code = own->UnicodeToCode(0xE9);
    // Code 0 would clash with the last check, which expects the orphan to find cell 0 empty.
    ASSERT_GT(code, 0);
    const CGlyph* moved = c->GetLoadedFont()->GetGlyph(1);
    ASSERT_EQ(moved->GetUnicodes().GetCount(), 1);
    EXPECT_EQ(moved->GetUnicodes().GetAt(0), target->CodeToUnicode(code));
    EXPECT_EQ(moved->GetName(), StandardGlyphName(target->CodeToUnicode(code)));
    const CGlyph* filler = c->GetLoadedFont()->GetGlyph(0);
    ASSERT_EQ(filler->GetUnicodes().GetCount(), 1);
    // The accented glyph takes only its own cell, which is above 0, so the first empty one is cell
    // 0 and the orphan gets the character found there.
    EXPECT_EQ(filler->GetUnicodes().GetAt(0), target->CodeToUnicode(0));

    // Nothing to load: the read error.
    auto* missing = mTable->FindOrCreateHandler("", SFontLocation(mDir / "no.bdf", -1, -1, 0), kTypeBDF, 12, 1,
                                                false, nullptr);
    std::string errors;
    // -19 is the result for a font that cannot be read, as opposed to the -20 for a failed write;
    // the reason is added to the text.
    EXPECT_EQ(missing->ReencodeToCodePage(target, 0, &errors), -19);
    EXPECT_FALSE(errors.empty());
}

// Revert must fill the existing font object instead of replacing it, because the open document and
// other holders of the pointer go on using it.
TEST_F(SaveFixture, RevertRefillsTheSameFontObject)
{
    const fs::path path = mDir / "revert.bdf";
    std::unique_ptr<CBmpFont> source(FontWithBadGlyphs(3, 0));
    CBDFConverter writer;
    ASSERT_EQ(writer.ExportFont(path, *source), 0);
    CFontHandler* h = mTable->FindOrCreateHandler("", SFontLocation(path, -1, -1, 0), kTypeBDF, 12, 1, false, nullptr);
    ASSERT_TRUE(h->Load(false));
    auto project = MakeProject();
    h->AddProjectRef(project.get());
    FakeFontDocument doc(h);
    CBmpFont* font = h->GetLoadedFont();
    font->GetNaming().FAMILY_NAME = "Changed";
    // The name and the glyphs are both damaged, so that the checks cover the font's properties as
    // well as its contents.
    font->ClearGlyphs();
    h->Revert();
    EXPECT_EQ(h->GetLoadedFont(), font);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Small");
    EXPECT_EQ(font->GetGlyphCount(), 3);
    EXPECT_EQ(doc.fontReplaced, 1);
    // Going back to the saved state is not a change to the project it belongs to.
    EXPECT_FALSE(project->IsModified());
    // The saved state is gone: the font stays as it is.
    fs::remove(path);
    font->GetNaming().FAMILY_NAME = "Kept";
    h->Revert();
    EXPECT_EQ(h->GetLoadedFont(), font);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Kept");
    // The count has not moved, so a revert that cannot load anything does not tell the document
    // about a new font either.
    EXPECT_EQ(doc.fontReplaced, 1);
    doc.handler = nullptr;
    h->SetDocument(nullptr);
    h->RemoveProject(project.get());
}
