// The font document: construction on a handler, title and modified flag,
// broadcasts and the relay of the views' messages, closing, the
// save-before-closing prompt, Save, Save As, Save Copy As and Revert through
// the handler with real font files, and the commands it runs itself.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include "core/CCmdUI.h"
#include "fontdoc/CFamilyDocument.h"
#include "formats/CProjectConverter.h"

using namespace fontdoctest;

namespace
{
// Tests open a CFontDocument on a real handler, either from a scratch copy of a BDF file or from a
// font built in memory, and watch it from outside: titles through FakeWindow, broadcasts through
// RecordingListener, questions through the fixture's scripted answers. An answer has to be
// scripted before the call that asks for it, and a listener attached before the change it should
// hear. Once a document may have closed, its pointer is only compared by address through IsOpen.
// CountingOp is an undo step that alters nothing and counts its Undo calls, which separates a step
// that ran from one that was dropped.
struct CountingOp : TOperation<CBmpFont>
{
    explicit CountingOp(CBmpFont* font, int* undos) : TOperation<CBmpFont>(font), undos(undos) {}
    bool Undo() override
    {
        ++*undos;
        return true;
    }
    // The counter is a local of the test body and is touched only by Undo, so an operation may
    // outlive it as long as nobody undoes it afterwards.
    int* undos;
};
} // namespace

TEST_F(DocumentFixture, OpeningAFileGivesAnUnmodifiedTitledDocument)
{
    const fs::path path = CopyBdf();
    CFontDocument* doc = OpenFile(path);
    ASSERT_NE(nullptr, doc);
    CFontHandler* handler = doc->GetHandler();
    ASSERT_NE(nullptr, doc->GetFont());
    EXPECT_EQ(95, doc->GetFont()->GetGlyphCount());
    EXPECT_EQ(doc, handler->GetDocument());
    // The cast converts the document to its CFontNotifications base, so both sides are addresses
    // of the same base part even if that base does not lie at the start of the object.
    EXPECT_EQ(static_cast<CFontNotifications*>(doc), doc->GetFont()->GetDocument());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->HasFile());
    std::string name;
    doc->GetDocumentName(name);
    // Outside a project the name is built from the font's own naming and style; a font listed in a
    // project takes the handler's name instead.
    EXPECT_EQ(handler->FormatTitle(doc->GetFont()->GetNaming(), doc->GetFont()->GetStyle()), name);
    EXPECT_NE(std::string::npos, name.find("Fixed"));
    const std::string expected = "Font: " + name + " [" + CFontDocument::FormatPathForTitle(path) + "]";
    EXPECT_EQ(expected, mServices.LastWindow().Title());
    EXPECT_EQ(expected, doc->MakeTitle());
    // Pins the pane refreshes caused by opening alone, since nothing has been edited yet.
    EXPECT_EQ(mServices.LastWindow().refreshes, 2);
    fs::path filePath;
    EXPECT_TRUE(doc->GetFilePath(filePath));
    EXPECT_EQ(path, filePath);
}

TEST_F(DocumentFixture, TitlePathDisplayShortensLongFolders)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    // The limit of 20 applies to the folder part, both slashes included, and not to the file name
    // or the result. In the 21-character case the shown text is even four characters longer than
    // the path. In the last case the folder part has 29 characters, so only "fonts" survives.
    const Case cases[] = {
        {"/fonts/a.bdf", "/fonts/a.bdf"},
        // Folder part "/" + 18 + "/" = 20 characters: shown whole.
        {"/abcdefghijklmnopqr/a.bdf", "/abcdefghijklmnopqr/a.bdf"},
        // 21 characters: drive, "/...", last folder, name.
        {"/abcdefghijklmnopqrs/a.bdf", "/.../abcdefghijklmnopqrs/a.bdf"},
        {"/home/someone/projects/fonts/Big Font.pqb", "/.../fonts/Big Font.pqb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, CFontDocument::FormatPathForTitle(c.path)) << c.path;
}

TEST_F(DocumentFixture, ModifiedFlagShowsAnAsterisk)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    FakeWindow& window = mServices.LastWindow();
    // The title of the unmodified document is the base for both later comparisons: the asterisk is
    // appended at its very end, after the bracketed path, and clearing the flag restores it
    // exactly.
    const std::string clean = window.Title();
    doc->NotifyGlyphChanged(3);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(clean + "*", window.Title());
    // The window keeps each title it was given, so an unchanged count proves that no title was
    // sent, which comparing the text alone could not show.
    const size_t titles = window.titles.size();
    doc->SetModified(true); // unchanged: no new title
    EXPECT_EQ(titles, window.titles.size());
    doc->SetModified(false);
    EXPECT_EQ(clean, window.Title());
}

TEST_F(DocumentFixture, NewFontHasNoPathAndSaveAsksForOne)
{
    CFontDocument* doc = OpenNew(MakeFont(3, "Fresh"));
    ASSERT_NE(nullptr, doc);
    EXPECT_FALSE(doc->HasFile());
    const std::string title = mServices.LastWindow().Title();
    // A find result of 0 means the title starts with this text. The missing bracket on the next
    // line shows that no path part is added for a font without a file.
    EXPECT_EQ(0u, title.find("Font: Fresh"));
    EXPECT_EQ(std::string::npos, title.find('['));
    // Save without a file is Save As: the dialog proposes the family name; Cancel saves nothing.
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFileSave, 0));
    // No dialog answer was queued, so the runner records the proposed name and reports Cancel.
    // ExecuteCommand still returned true: its result says the command was handled, not that
    // something was saved.
    ASSERT_EQ(1u, mDialogNames.size());
    EXPECT_EQ("Fresh", mDialogNames[0]);
    EXPECT_TRUE(fs::is_empty(mDir));
}

TEST_F(DocumentFixture, ProjectFontTitleAndName)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    auto project = std::make_unique<CFamilyDocument>(&mManager, mDir / "p.fnp", kTypeProject);
    // The handler gets a raw pointer while the test keeps ownership, so the reference is taken
    // back with RemoveProject before the project is destroyed.
    doc->GetHandler()->AddProjectRef(project.get());
    // The title was made when the document opened, before the project was known, so it is rebuilt
    // here before the check.
    doc->UpdateTitle();
    std::string name;
    doc->GetDocumentName(name);
    EXPECT_EQ(doc->GetHandler()->GetName(), name);
    EXPECT_EQ(0u, mServices.LastWindow().Title().find("Project Font: " + name + " ["));
    doc->GetHandler()->RemoveProject(project.get());
    project.reset();
}

// A failed construction must leave the font with the handler and no link back to the dead
// document. Both ways of failing are tried: Create returns null, while the constructor itself
// throws an int32_t.
TEST_F(DocumentFixture, NoWindowMeansNoDocumentAndTheHandlerKeepsItsFont)
{
    mServices.makeWindows = false;
    CBmpFont* font = MakeFont(2);
    CFontHandler* handler = CFontHandler::CreateForFont(font, false);
    EXPECT_EQ(nullptr, CFontDocument::Create(*handler));
    EXPECT_THROW(CFontDocument{handler}, int32_t);
    // One window request for each attempt, so the failure really came from the refused window.
    EXPECT_EQ(2, mServices.windowsAsked);
    EXPECT_EQ(nullptr, handler->GetDocument());
    EXPECT_EQ(font, handler->GetLoadedFont());
    EXPECT_EQ(nullptr, font->GetDocument());
    // Reading the glyph count also shows that the font object is still alive and intact after two
    // failed documents.
    EXPECT_EQ(2, font->GetGlyphCount());
    // Through the handler's own path too.
    EXPECT_EQ(nullptr, handler->OpenDocument());
    EXPECT_TRUE(mTable->Contains(handler));
}

TEST_F(DocumentFixture, FontModelChangesAreBroadcast)
{
    CFontDocument* doc = OpenNew(MakeFont(5));
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    RecordingListener listener;
    doc->AttachListener(&listener);

    font.InsertGlyph(1, new CGlyph("new"));
    // DetachGlyph hands the glyph over to the caller, which is why the test deletes it.
    CGlyph* detached = font.DetachGlyph(1);
    delete detached;
    GlyphIndexesArray gone;
    // The indexes are added in descending order on purpose; the broadcast list is expected sorted,
    // as 0 and 3.
    gone.Add(3);
    gone.Add(0);
    font.DeleteGlyphs(gone);
    GlyphIndexesArray order;
    // Five glyphs, one inserted, one detached and two deleted leave three, so the new order names
    // 0, 1 and 2 once each.
    for (int32_t v : {2, 0, 1})
        order.Add(v);
    font.ReorderGlyphs(order);

    ASSERT_EQ((std::vector<int32_t>{kMsgGlyphInserted, kMsgGlyphDeleted, kMsgGlyphsDeleted, kMsgGlyphsRenumbered}),
              listener.Codes());
    EXPECT_EQ(1, listener.heard[0].glyph);
    EXPECT_EQ(1, listener.heard[1].glyph);
    EXPECT_EQ((std::vector<int32_t>{0, 3}), listener.heard[2].list);
    EXPECT_EQ((std::vector<int32_t>{2, 0, 1}), listener.heard[3].list);
    doc->DetachListener(&listener);
}

TEST_F(DocumentFixture, NotificationsCarryTheirPayloadsAndMarkModified)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    RecordingListener listener;
    doc->AttachListener(&listener);

    // One call gives two broadcasts, the font info message first and then a glyph change whose
    // index is -1 instead of a real glyph.
    doc->NotifyFontChanged();
    ASSERT_EQ((std::vector<int32_t>{kMsgFontInfoChanged, kMsgGlyphChanged}), listener.Codes());
    EXPECT_EQ(-1, listener.heard[1].glyph);
    EXPECT_TRUE(doc->IsModified());

    listener.heard.clear();
    doc->NotifyDepthChanged();
    doc->NotifyFlush();
    doc->NotifyFontClosing();
    // The current glyph is not only passed on but also kept by the document, so GetCurrentGlyph
    // can answer later.
    doc->NotifyCurrentGlyph(SCurrentGlyphMsg{7, 1, nullptr});
    EXPECT_EQ((std::vector<int32_t>{kMsgDepthChanged, kMsgFlush, kMsgFontClosing, kMsgCurrentGlyphChanged}),
              listener.Codes());
    EXPECT_EQ(7, doc->GetCurrentGlyph().glyph);

    listener.heard.clear();
    // With no pair present, -1 adds one, -3 then changes it and 0 removes it. Each call ends with
    // a glyph change, so the fourth, which finds no pair, contributes only that last message:
    // seven messages from four calls.
    doc->SetKerningPair(1, 2, -1, false);
    doc->SetKerningPair(1, 2, -3, false);
    doc->SetKerningPair(1, 2, 0, false);
    doc->SetKerningPair(1, 2, 0, false); // no pair: nothing removed
    ASSERT_EQ((std::vector<int32_t>{kMsgKernPairAdded, kMsgGlyphChanged, kMsgKernPairChanged, kMsgGlyphChanged,
                                    kMsgKernPairRemoved, kMsgGlyphChanged, kMsgGlyphChanged}),
              listener.Codes());
    EXPECT_EQ(1, listener.heard[0].pair.left);
    EXPECT_EQ(2, listener.heard[0].pair.right);
    EXPECT_EQ(-1, listener.heard[0].pair.value);
    EXPECT_EQ(-3, listener.heard[2].pair.value);
    // The glyph change that follows a kerning message names the left glyph of the pair.
    EXPECT_EQ(1, listener.heard[1].glyph);
    EXPECT_EQ(0, doc->GetFont()->GetKerning(1, 2));
    doc->DetachListener(&listener);
}

// The document is listener and broadcaster at once: a view's message comes in through
// ListenToMessage and goes out to the document's own listeners. The sender's listener is one of
// these, so it has to be silenced while its own message is under way.
TEST_F(DocumentFixture, RelayReachesOthersOnceAndNeverTheSender)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    // Two views: each broadcasts its own changes and listens to the document.
    LBroadcaster view1, view2;
    RecordingListener view1Ears, view2Ears;
    view1.AttachListener(doc);
    view2.AttachListener(doc);
    doc->AttachListener(&view1Ears);
    doc->AttachListener(&view2Ears);

    auto sendFromView1 = [&](int32_t code, void* payload) {
        // The stopper lives until the lambda returns, which covers the whole send including the
        // relay. Without it view1Ears would get its own message back.
        StListeningStopper quiet(&view1Ears);
        view1.SendToListeners(code, payload);
    };
    SGlyphChangedMsg edit{4, 0};
    sendFromView1(kMsgGlyphChanged, &edit);
    int32_t inserted = 9;
    sendFromView1(kMsgGlyphInserted, &inserted);
    SCurrentGlyphMsg current{5, 0, nullptr};
    sendFromView1(kMsgCurrentGlyphChanged, &current);
    SKernPairMsg pair{1, 2, 0};
    sendFromView1(kMsgCurrentKernPairChanged, &pair);
    sendFromView1(kMsgForgetDocument, nullptr); // not relayed
    sendFromView1(kMsgDepthChanged, nullptr);   // not relayed

    EXPECT_TRUE(view1Ears.heard.empty());
    // Six messages were sent and four arrive, in sending order and once each, so the relay does
    // not loop back into the document.
    ASSERT_EQ((std::vector<int32_t>{kMsgGlyphChanged, kMsgGlyphInserted, kMsgCurrentGlyphChanged,
                                    kMsgCurrentKernPairChanged}),
              view2Ears.Codes());
    EXPECT_EQ(4, view2Ears.heard[0].glyph);
    EXPECT_EQ(9, view2Ears.heard[1].glyph);
    // A relayed current glyph message updates the document's own record too, just like a direct
    // NotifyCurrentGlyph.
    EXPECT_EQ(5, doc->GetCurrentGlyph().glyph);
    EXPECT_TRUE(doc->IsModified());
    // Relaying must not leave the document deaf to later messages from its views.
    EXPECT_TRUE(doc->IsListening());
    // The views and their listeners are locals, while the document stays open until TearDown, so
    // the links are cut in both directions here.
    view1.DetachListener(doc);
    view2.DetachListener(doc);
    doc->DetachListener(&view1Ears);
    doc->DetachListener(&view2Ears);
}

TEST_F(DocumentFixture, FontDocumentMessageCodes)
{
    EXPECT_EQ(0x476C4368, kMsgGlyphChanged);
    EXPECT_EQ(0x464D4368, kMsgGlyphsRenumbered);
    EXPECT_EQ(0x4B50526D, kMsgKernPairRemoved);
    EXPECT_EQ(0x46744B6C, kMsgReleaseDocument);
    // These sizes hold only without alignment padding. With 8-byte pointers the second is 14,
    // where a naturally aligned struct would be rounded up to 16.
    EXPECT_EQ(6u, sizeof(SGlyphChangedMsg));
    EXPECT_EQ(6u + sizeof(void*), sizeof(SCurrentGlyphMsg));
    for (int32_t code : {kMsgCurrentGlyphChanged, kMsgDepthChanged, kMsgGlyphsRenumbered, kMsgFontInfoChanged,
                         kMsgFlush, kMsgFontClosing, kMsgGlyphChanged, kMsgGlyphsDeleted, kMsgGlyphDeleted,
                         kMsgGlyphInserted, kMsgKernPairAdded, kMsgCurrentKernPairChanged, kMsgKernPairChanged,
                         kMsgKernPairRemoved, kMsgShowHide})
        EXPECT_TRUE(IsFontDocumentMessage(code)) << code;
    // Belonging to this set is not the same as being relayed: kMsgDepthChanged passes the test
    // above, yet the relay test shows that a view's kMsgDepthChanged is not sent on. The casts
    // give the braced list a single element type.
    for (int32_t code : {static_cast<int32_t>(kMsgForgetDocument), static_cast<int32_t>(kMsgReleaseDocument), 202,
                         0x50724368})
        EXPECT_FALSE(IsFontDocumentMessage(code)) << code;
}

TEST_F(DocumentFixture, CloseSequenceReleasesHandlerAndFont)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    CFontHandler* handler = doc->GetHandler();
    RecordingListener listener;
    doc->AttachListener(&listener);
    doc->CloseDocument();
    EXPECT_FALSE(IsOpen(doc));
    // The order is part of the contract: listeners are told to flush before the font is announced
    // as closing, then to let go of the document, and the broadcaster's death comes last.
    EXPECT_EQ((std::vector<int32_t>{kMsgFlush, kMsgFontClosing, kMsgForgetDocument, kMsgReleaseDocument,
                                    kMsgBroadcasterDied}),
              listener.Codes());
    // Not listed in a project: the handler went with its font.
    EXPECT_FALSE(mTable->Contains(handler));
}

TEST_F(DocumentFixture, ClosingAProjectFontKeepsItsHandler)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    CFontHandler* handler = doc->GetHandler();
    auto project = std::make_unique<CFamilyDocument>(&mManager, mDir / "p.fnp", kTypeProject);
    handler->AddProjectRef(project.get());
    doc->CloseDocument();
    // The project reference keeps the handler in the table, but without document and loaded font.
    // The same close without a project removes the handler as well.
    ASSERT_TRUE(mTable->Contains(handler));
    EXPECT_EQ(nullptr, handler->GetDocument());
    EXPECT_FALSE(handler->IsLoaded());
    // The handler can open the font again.
    mApp.closeAnswer = kIdOk;
    handler->RemoveProject(project.get());
    project.reset();
}

TEST_F(DocumentFixture, SavePromptAnswers)
{
    const fs::path path = CopyBdf();
    // Kept for a byte comparison after each answer; it shows that Cancel and No leave the file
    // untouched.
    const std::string original = ReadBytes(path);
    struct Case
    {
        int answer;
        bool closed;
        bool fileChanged;
    };
    // In this dialog kIdOk is the answer No: the document closes and the edit is lost. Only kIdYes
    // writes, and only kIdCancel keeps the window.
    for (const Case c : {Case{kIdCancel, false, false}, Case{kIdOk /* No */, true, false}, Case{kIdYes, true, true}})
    {
        // Each round starts from the pristine file, so its result does not depend on what an
        // earlier round wrote.
        fs::copy_file(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf", path,
                      fs::copy_options::overwrite_existing);
        CFontDocument* doc = OpenFile(path);
        ASSERT_NE(nullptr, doc);
        RecordingListener listener;
        doc->AttachListener(&listener);
        doc->GetFont()->GetGlyph(0)->SetName("renamed");
        doc->NotifyGlyphChanged(0);
        mApp.closeAnswer = c.answer;
        // Drops the messages of the edit, so that entry 0 below is the first one sent by the
        // prompt itself.
        listener.heard.clear();
        // The recorded prompts pile up over the rounds, so the check is for one more than before
        // rather than for a fixed count.
        const size_t prompts = mApp.closeNames.size();
        EXPECT_EQ(c.closed, doc->AskSaveChanges(false, kSaveCloseFont)) << c.answer;
        ASSERT_EQ(prompts + 1, mApp.closeNames.size());
        EXPECT_EQ(kSaveCloseFont, mApp.closeKinds.back());
        EXPECT_EQ(c.closed, !IsOpen(doc));
        // The flush goes out whatever the answer is, even when the user then cancels.
        EXPECT_EQ(kMsgFlush, listener.heard.at(0).code);
        EXPECT_EQ(c.fileChanged, ReadBytes(path) != original) << c.answer;
        if (c.fileChanged)
        {
            EXPECT_NE(std::string::npos, ReadBytes(path).find("STARTCHAR renamed"));
        }
        if (!c.closed)
        {
            // Only the cancelled round gets here. Its document is still alive, so the local
            // listener is detached first, and the modified flag is cleared before the direct
            // close.
            doc->DetachListener(&listener);
            doc->SetModified(false);
            doc->CloseDocument();
        }
    }
}

TEST_F(DocumentFixture, PromptOfAnUnmodifiedDocumentClosesWithoutAsking)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    // AskSaveChanges does the closing itself; true means the document is gone, not merely that it
    // may be closed now.
    EXPECT_TRUE(doc->AskSaveChanges(false, kSaveCloseFont));
    EXPECT_TRUE(mApp.closeNames.empty());
    EXPECT_FALSE(IsOpen(doc));
}

TEST_F(DocumentFixture, YesOnANewFontAsksForAPath)
{
    CFontDocument* doc = OpenNew(MakeFont(3, "Fresh"));
    ASSERT_NE(nullptr, doc);
    doc->NotifyGlyphChanged(1);
    mApp.closeAnswer = kIdYes;
    // Cancelled file dialog: the window stays.
    EXPECT_FALSE(doc->AskSaveChanges(false, kSaveCloseFont));
    EXPECT_TRUE(IsOpen(doc));
    EXPECT_TRUE(doc->IsModified());
    // A chosen path: saved there, then closed.
    const fs::path target = mDir / "fresh.bdf";
    // With a path queued, the same call on the same document succeeds, so the cancelled attempt
    // left it usable.
    mDialogAnswers.push_back(target);
    EXPECT_TRUE(doc->AskSaveChanges(false, kSaveCloseFont));
    EXPECT_FALSE(IsOpen(doc));
    EXPECT_NE(std::string::npos, ReadBytes(target).find("STARTFONT"));
}

TEST_F(DocumentFixture, FailedSaveKeepsTheWindowAndItsEdits)
{
    const fs::path path = CopyBdf();
    CFontDocument* doc = OpenFile(path);
    ASSERT_NE(nullptr, doc);
    doc->NotifyGlyphChanged(0);
    // The file's folder goes away: the save cannot be written.
    fs::remove_all(mDir);
    mApp.closeAnswer = kIdYes;
    // A failed write gives the same result as Cancel: false, with window, font and modified flag
    // kept so the user can try again.
    EXPECT_FALSE(doc->AskSaveChanges(false, kSaveCloseFont));
    EXPECT_TRUE(IsOpen(doc));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(nullptr, doc->GetFont());
    fs::create_directories(mDir);
}

TEST_F(DocumentFixture, SaveWritesTheFileAndClearsModified)
{
    const fs::path path = CopyBdf();
    CFontDocument* doc = OpenFile(path);
    ASSERT_NE(nullptr, doc);
    doc->GetFont()->GetGlyph(1)->SetName("changed");
    doc->NotifyGlyphChanged(1);
    CCmdUI save(kCmdFileSave), revert(kCmdFileRevert);
    doc->UpdateCommandUI(save);
    doc->UpdateCommandUI(revert);
    EXPECT_TRUE(save.IsEnabled());
    EXPECT_TRUE(revert.IsEnabled());
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFileSave, 0));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(std::string::npos, mServices.LastWindow().Title().find('*'));
    EXPECT_NE(std::string::npos, ReadBytes(path).find("STARTCHAR changed"));
    // The entry comes from the save, through the hook set by the fixture; opening the file had
    // added nothing.
    ASSERT_EQ(1u, mRecent.size());
    EXPECT_EQ(path, mRecent[0]);
    // A fresh CCmdUI is used because the earlier one still carries the enabled state of the first
    // query.
    CCmdUI saveAfter(kCmdFileSave);
    doc->UpdateCommandUI(saveAfter);
    EXPECT_FALSE(saveAfter.IsEnabled());
}

TEST_F(DocumentFixture, SaveAsInTheAllFormatsTypeWritesBdfAndMovesTheDocument)
{
    const fs::path path = CopyBdf();
    CFontDocument* doc = OpenFile(path);
    ASSERT_NE(nullptr, doc);
    CBmpFont* font = doc->GetFont();
    // After the save this pointer serves only as a key for the table lookup and must not be
    // dereferenced.
    CFontHandler* old = doc->GetHandler();
    doc->NotifyGlyphChanged(2);
    const fs::path target = mDir / "moved.bdf";
    EXPECT_TRUE(doc->SaveDocumentTo(target, kTypeAll));
    // The old file's handler went: no project lists it.
    EXPECT_FALSE(mTable->Contains(old));
    EXPECT_TRUE(mTable->Contains(doc->GetHandler()));
    EXPECT_NE(std::string::npos, ReadBytes(target).find("STARTFONT"));
    EXPECT_FALSE(doc->IsModified());
    // The same font object moves over to the new handler; the file just written is not read back
    // in its place.
    EXPECT_EQ(font, doc->GetFont());
    EXPECT_EQ(target, doc->GetHandler()->GetLocation().path);
    EXPECT_EQ(doc, doc->GetHandler()->GetDocument());
    fs::path filePath;
    EXPECT_TRUE(doc->GetFilePath(filePath));
    EXPECT_EQ(target, filePath);
    EXPECT_NE(std::string::npos, mServices.LastWindow().Title().find("moved.bdf]"));
    EXPECT_EQ(target, mRecent.back());
    // Editing goes on on the new file.
    doc->NotifyGlyphChanged(0);
    // The second save goes through the new handler, which shows that the document is fully
    // attached to it.
    EXPECT_TRUE(doc->SaveDocument());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentFixture, SaveAsCommandUsesTheDialogsPath)
{
    CFontDocument* doc = OpenNew(MakeFont(3, "Fresh"));
    ASSERT_NE(nullptr, doc);
    doc->NotifyGlyphChanged(0);
    const fs::path target = mDir / "chosen.bdf";
    mDialogAnswers.push_back(target);
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFileSaveAs, 0));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(doc->HasFile());
    EXPECT_FALSE(doc->IsModified());
    // The bracket marks the path part of the title, which a font without a file does not have.
    EXPECT_NE(std::string::npos, mServices.LastWindow().Title().find("["));
}

TEST_F(DocumentFixture, SaveCopyAsLeavesTheDocumentAlone)
{
    const fs::path path = CopyBdf();
    CFontDocument* doc = OpenFile(path);
    ASSERT_NE(nullptr, doc);
    doc->NotifyGlyphChanged(0);
    const std::string title = mServices.LastWindow().Title();
    CFontHandler* handler = doc->GetHandler();
    const fs::path copy = mDir / "copy.bdf";
    mDialogAnswers.push_back(copy);
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFontSaveCopyAs, 0));
    ASSERT_EQ(1u, mDialogNames.size());
    // The proposal is the file name without its extension, followed by " copy".
    EXPECT_EQ("misc4x6 copy", mDialogNames[0]);
    EXPECT_TRUE(fs::exists(copy));
    // The edits went only into the copy, so the document still counts as modified against its own
    // file. The copy is nevertheless added to the recent files.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(handler, doc->GetHandler());
    EXPECT_EQ(path, handler->GetLocation().path);
    EXPECT_EQ(title, mServices.LastWindow().Title());
    EXPECT_EQ(copy, mRecent.back());
}

TEST_F(DocumentFixture, DefaultFileNames)
{
    CFontDocument* fileDoc = OpenFile(CopyBdf("some font.bdf"));
    ASSERT_NE(nullptr, fileDoc);
    std::string name;
    // The returned type is that of the document's file; the font without a file below returns 0.
    EXPECT_EQ(kTypeBDF, fileDoc->MakeDefaultFileName(name, false));
    EXPECT_EQ("some font", name);

    CBmpFont* font = MakeFont(2, "Fresh");
    font->GetStyle().MAC_FONT_STYLE = 3;
    CFontDocument* newDoc = OpenNew(font);
    ASSERT_NE(nullptr, newDoc);
    EXPECT_EQ(0u, newDoc->MakeDefaultFileName(name, true));
    // Without a file the name is made from family, a dash and the style codes, then " copy" when
    // the flag is true. The next check makes sure the style part is not empty, so the comparison
    // really covers it.
    EXPECT_EQ("Fresh-" + CFontHandler::StyleCodes(3) + " copy", name);
    EXPECT_FALSE(CFontHandler::StyleCodes(3).empty());
}

TEST_F(DocumentFixture, RevertRereadsTheFileAndClearsUndo)
{
    const fs::path path = CopyBdf();
    CFontDocument* doc = OpenFile(path);
    ASSERT_NE(nullptr, doc);
    CBmpFont* font = doc->GetFont();
    const std::string saved = GlyphBytes(*font);
    int undos = 0;
    doc->AddUndoOperation(new CountingOp(font, &undos));
    font->GetGlyph(0)->SetName("scratch");
    font->AppendGlyph(new CGlyph("extra"));
    doc->NotifyFontChanged();
    // The same id means No in the save-before-closing dialog, so the two scripted answers must not
    // be mixed up.
    mApp.messageAnswer = kIdOk; // Yes
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFileRevert, 0));
    EXPECT_EQ(1u, mApp.messages.size());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    ASSERT_NE(nullptr, doc->GetFont());
    // Comparing inside EXPECT_TRUE keeps the binary stream out of the failure output. The font is
    // fetched again because the old pointer need not survive the reread.
    EXPECT_TRUE(saved == GlyphBytes(*doc->GetFont()));
    EXPECT_EQ(static_cast<CFontNotifications*>(doc), doc->GetFont()->GetDocument());
    // The undo steps are discarded and not run: they refer to a state that the reread has
    // replaced.
    EXPECT_EQ(0, undos);
}

TEST_F(DocumentFixture, RevertRefusedChangesNothing)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    doc->GetFont()->GetGlyph(0)->SetName("scratch");
    doc->NotifyGlyphChanged(0);
    mApp.messageAnswer = kIdNo;
    // Declining still counts as a handled command, so the result is true although nothing was
    // reverted.
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFileRevert, 0));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ("scratch", doc->GetFont()->GetGlyph(0)->GetName());
}

TEST_F(DocumentFixture, UndoAndRedoCommands)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    int undos = 0;
    CCmdUI undo(kCmdEditUndo), redo(kCmdEditRedo);
    doc->UpdateCommandUI(undo);
    EXPECT_FALSE(undo.IsEnabled());
    doc->AddUndoOperation(new CountingOp(doc->GetFont(), &undos));
    doc->UpdateCommandUI(undo);
    doc->UpdateCommandUI(redo);
    EXPECT_TRUE(undo.IsEnabled());
    EXPECT_FALSE(redo.IsEnabled());
    // Registering an operation does not mark the document modified; running Undo does, as checked
    // below.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(1, undos);
    EXPECT_TRUE(doc->IsModified());
    CCmdUI redo2(kCmdEditRedo);
    doc->UpdateCommandUI(redo2);
    EXPECT_TRUE(redo2.IsEnabled());
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditRedo, 0));
    // A command nobody handles goes on along the routing.
    EXPECT_FALSE(doc->ExecuteCommand(1, 0));
}

TEST_F(DocumentFixture, BusyDisablesEveryCommand)
{
    CFontDocument* doc = OpenNew(MakeFont(2));
    ASSERT_NE(nullptr, doc);
    int undos = 0;
    doc->AddUndoOperation(new CountingOp(doc->GetFont(), &undos));
    doc->SetBusy(true);
    for (uint32_t id : {kCmdEditUndo, kCmdFileSave, kCmdFileSaveAs, kCmdFileRevert, kCmdFontSaveCopyAs, 40501u})
    {
        CCmdUI ui(id);
        doc->UpdateCommandUI(ui);
        EXPECT_FALSE(ui.IsEnabled()) << id;
    }
    doc->SetBusy(false);
    // Save As is asked because it is available without edits. Save would be grey on this
    // unmodified document whether it is busy or not.
    CCmdUI saveAs(kCmdFileSaveAs);
    doc->UpdateCommandUI(saveAs);
    EXPECT_TRUE(saveAs.IsEnabled());
}

TEST_F(DocumentFixture, CloseCommandRunsThePrompt)
{
    CFontDocument* doc = OpenNew(MakeFont(2));
    ASSERT_NE(nullptr, doc);
    doc->NotifyGlyphChanged(0);
    mApp.closeAnswer = kIdCancel;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFontClose, 0));
    EXPECT_TRUE(IsOpen(doc));
    mApp.closeAnswer = kIdOk;
    // Both close commands return true, so only IsOpen tells the cancelled one from the one
    // answered with No.
    EXPECT_TRUE(doc->ExecuteCommand(kCmdFontClose, 0));
    EXPECT_FALSE(IsOpen(doc));
}

TEST_F(DocumentFixture, HandlerDeletedUnderTheDocumentLeavesItSafe)
{
    CFontDocument* doc = OpenNew(MakeFont(2));
    ASSERT_NE(nullptr, doc);
    int undos = 0;
    doc->AddUndoOperation(new CountingOp(doc->GetFont(), &undos));
    // Deleting the handler takes the font with it but not the document. The document has to drop
    // both pointers and empty its undo list, whose operations point at the dead font.
    delete doc->GetHandler();
    EXPECT_EQ(nullptr, doc->GetHandler());
    EXPECT_EQ(nullptr, doc->GetFont());
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
    EXPECT_FALSE(doc->SaveDocument());
    // With nothing left to undo, the command is still taken as handled and does no harm.
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    doc->CloseDocument();
    EXPECT_FALSE(IsOpen(doc));
}

TEST_F(DocumentFixture, IndexFollowsTheFontAndItsArrangement)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    CFontIndex& index = doc->GetIndex();
    EXPECT_EQ(doc->GetFont(), index.GetFont());
    EXPECT_EQ(GetFontIndexDefaults().mode, index.GetMode());
    const int32_t glyphCell = index.FindGlyph(33); // 'A'
    EXPECT_GE(glyphCell, 0);

    RecordingListener listener;
    doc->AttachListener(&listener);
    FakeWindow& window = mServices.LastWindow();
    // Forgets the rebuilds made while opening, so the later check counts only those of the mode
    // change.
    window.rebuilds.clear();
    doc->SetArrangementMode(kArrangeGlyphIndex);
    EXPECT_EQ(kArrangeGlyphIndex, index.GetMode());
    EXPECT_EQ(95, index.GetCount());
    // In the glyph index arrangement the cell number equals the glyph number.
    EXPECT_EQ(33, index.GetEntry(33).glyph);
    EXPECT_EQ((std::vector<bool>{true}), window.rebuilds);
    EXPECT_EQ(kMsgFontInfoChanged, listener.heard.back().code);
    const size_t heard = listener.heard.size();
    doc->SetArrangementMode(kArrangeGlyphIndex); // the same mode: nothing
    EXPECT_EQ(heard, listener.heard.size());

    // Removing glyphs and undoing it keeps the cells and the selection in step.
    index.SelectCell(5, true);
    // The range covers ten glyphs from 0, so 95 - 10 = 85 cells remain and the selected cell 5 is
    // among those removed.
    doc->RemoveGlyphsUndoable(GlyphIndexesArray(0, 10));
    EXPECT_EQ(85, index.GetCount());
    // The selection is emptied before Undo, so finding cell 5 selected afterwards proves that Undo
    // brought it back.
    index.ClearSelection();
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(95, index.GetCount());
    EXPECT_TRUE(index.IsSelected(5));
    doc->DetachListener(&listener);

    // Closing lets the index forget the font.
    doc->CloseDocument();
}

TEST_F(DocumentFixture, FontInfoAppliedFollowsANewCodePage)
{
    CFontDocument* doc = OpenNew(MakeFont(4));
    ASSERT_NE(nullptr, doc);
    CFontIndex& index = doc->GetIndex();
    doc->SetArrangementMode(kArrangeCodePage);
    CBmpFont& font = *doc->GetFont();
    // Records the code page from before the edit; this has to come before SetCodePage, which
    // overwrites the old value.
    doc->SetSavedCodePage(font.GetNaming().codePageIndex);
    // Picks a page that surely differs from the current one: 2 when it is 1, otherwise 1.
    const int32_t other = font.GetNaming().codePageIndex == 1 ? 2 : 1;
    font.GetNaming().SetCodePage(other, false);
    // Clears the flag so that the later check proves OnFontInfoApplied sets it. The listener is
    // attached after the mode change for the same reason: it hears only this call.
    doc->SetModified(false);
    RecordingListener listener;
    doc->AttachListener(&listener);
    doc->OnFontInfoApplied();
    EXPECT_EQ(other, index.GetParameter(kArrangeCodePage));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(listener.Count(kMsgFontInfoChanged), 2);
    doc->DetachListener(&listener);
}

TEST_F(DocumentFixture, SaveNowSavesOnlyWhenModified)
{
    const fs::path path = CopyBdf();
    CFontDocument* doc = OpenFile(path);
    ASSERT_NE(nullptr, doc);
    const auto stamp = fs::last_write_time(path);
    RecordingListener listener;
    doc->AttachListener(&listener);
    // Nothing to save counts as success. The unchanged time stamp shows the file was not
    // rewritten, yet the flush was sent.
    EXPECT_TRUE(doc->SaveNow());
    EXPECT_EQ(stamp, fs::last_write_time(path));
    EXPECT_EQ(kMsgFlush, listener.heard.at(0).code);
    doc->GetFont()->GetGlyph(4)->SetName("saved");
    doc->NotifyGlyphChanged(4);
    EXPECT_TRUE(doc->SaveNow());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(std::string::npos, ReadBytes(path).find("STARTCHAR saved"));
    doc->DetachListener(&listener);
}

TEST_F(DocumentFixture, CommandsTheDocumentDoesNotRunStayGrey)
{
    CFontDocument* doc = OpenNew(MakeFont(2));
    ASSERT_NE(nullptr, doc);
    // Forwarded by the font windows but without a handler here: never enabled,
    // and not run (the routing goes on).
    for (uint32_t id : {40552u, 40553u, 32867u, 32896u, 33002u, 35004u})
    {
        CCmdUI ui(id);
        // Starts enabled, so a document that simply ignored the command would fail the check; the
        // lambda further down starts disabled for the opposite reason.
        ui.Enable(true);
        doc->UpdateCommandUI(ui);
        EXPECT_FALSE(ui.IsEnabled()) << id;
        EXPECT_FALSE(doc->ExecuteCommand(id, 0)) << id;
    }
    // Open Project Window is the document's, grey for a font in no project.
    {
        CCmdUI ui(33080);
        ui.Enable(true);
        doc->UpdateCommandUI(ui);
        EXPECT_FALSE(ui.IsEnabled());
    }
    // Those it runs are enabled; those that take their parameters in a dialog
    // only while the dialog is installed.
    auto enabled = [&](uint32_t id) {
        CCmdUI ui(id);
        ui.Enable(false);
        doc->UpdateCommandUI(ui);
        return ui.IsEnabled();
    };
    for (uint32_t id : {40501u, 40520u, 40532u, 40536u, 40539u, kCmdFontSaveCopyAs, kCmdFileSaveAs})
        EXPECT_TRUE(enabled(id)) << id;
    for (uint32_t id : {40509u, 40510u, 40545u, 3408u})
        EXPECT_FALSE(enabled(id)) << id;
    // The dialogs count as installed only from here on, so the same four commands are checked as
    // grey before this object exists and as enabled after.
    StAcceptedDialogs dialogs;
    for (uint32_t id : {40509u, 40510u, 40545u, 3408u})
        EXPECT_TRUE(enabled(id)) << id;
}
