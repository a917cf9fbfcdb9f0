/*
 * Drives documents through saving, closing and reverting with the user's answers scripted instead
 * of shown on screen. A CAnswering object replaces the application services for its scope and
 * records what was asked, while CTestDoc counts the saves and reverts that the document code calls
 * for. A close that goes through deletes the document, so one that is expected to close must be
 * made with new, and one that must survive can live on the stack. Documents also enter one
 * process-wide list, which the later tests count, search and close as a whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "core/LDocument.h"
#include "core/LSingleDoc.h"

namespace
{
// Installs itself on construction and puts the earlier services back on destruction. Nested
// instances must therefore end in reverse order of creation, which block scope gives for free.
class CAnswering : public IAppServices
{
public:
    explicit CAnswering(int answer) : mAnswer(answer) { mPrevious = SetAppServices(this); }
    ~CAnswering() override { SetAppServices(mPrevious); }
    int ShowMessageBox(int, const std::string& text, int, int style) override
    {
        boxes.push_back(text);
        styles.push_back(style);
        // The one scripted value drives both kinds of question: kIdYes becomes kIdOk here, and any
        // other answer becomes kIdCancel.
        return mAnswer == kIdYes ? kIdOk : kIdCancel;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int kind, const std::string& name) override
    {
        // Kind and name are joined so that one comparison checks both: kind 1 for /tmp/b.pqb is
        // stored as "1:/tmp/b.pqb".
        prompts.push_back(std::to_string(kind) + ":" + name);
        return mAnswer;
    }
    std::vector<std::string> boxes, prompts;
    std::vector<int> styles;

private:
    int mAnswer;
    IAppServices* mPrevious;
};

// A document whose save can be made to fail.
class CTestDoc : public LSingleDoc
{
public:
    // Without a path the document gets neither a file object nor the has-file flag, which makes it
    // untitled. The deleted counter lives outside the document, because the object can't be asked
    // once it is gone.
    explicit CTestDoc(const char* path = nullptr, int* deleted = nullptr) : mDeleted(deleted)
    {
        if (path)
        {
            SetFile(new LFile(path));
            SetHasFileFlag(true);
        }
    }
    ~CTestDoc() override
    {
        if (mDeleted)
            ++*mDeleted;
    }
    void Edit() { SetModifiedFlag(true); }
    void Save() override
    {
        ++saves;
        // Save returns nothing, so a modified flag that is still set is how a failed save shows
        // itself to AskSaveChanges.
        if (!failSave)
            SetModifiedFlag(false);
    }
    bool SaveAs(const std::filesystem::path&, int32_t) override
    {
        ++saveAses;
        return saveAsResult;
    }
    void Revert() override { ++reverts; }
    int saves = 0, saveAses = 0, reverts = 0;
    bool failSave = false, saveAsResult = false;

private:
    int* mDeleted;
};

// Reports the state that the document's own handler left in a fresh CCmdUI. An id the handler
// doesn't touch would give the initial state, so unknown ids are checked with EnableChanged
// instead.
bool Enabled(LDocument& doc, uint32_t id)
{
    CCmdUI ui(id);
    doc.UpdateCommandUI(ui);
    return ui.IsEnabled();
}
} // namespace

TEST(LDocument, CloseSequence)
{
    // Shared by all the blocks below, so the expected values run on: 1 after the unmodified close,
    // 2 after the saved one, 3 after the discarded one.
    int deleted = 0;
    {
        // Unmodified: closes without a prompt.
        CAnswering services(kIdCancel);
        // With Cancel as the scripted answer, a prompt shown here would also make the close fail.
        auto* doc = new CTestDoc("/tmp/a.pqb", &deleted);
        EXPECT_TRUE(doc->AskSaveChanges(true, kSaveCloseFont));
        EXPECT_EQ(deleted, 1);
        EXPECT_TRUE(services.prompts.empty());
    }
    {
        // Cancel keeps the document.
        CAnswering services(kIdCancel);
        // Safe on the stack only because the close is refused; a close that went through would
        // delete an object that isn't on the heap.
        CTestDoc doc("/tmp/b.pqb");
        doc.Edit();
        EXPECT_FALSE(doc.AskSaveChanges(true, kSaveCloseProject));
        EXPECT_EQ(services.prompts, std::vector<std::string>{"1:/tmp/b.pqb"});
    }
    {
        // Yes with a file saves; a failed save keeps the document and its edits.
        CAnswering services(kIdYes);
        CTestDoc doc("/tmp/c.pqb");
        doc.Edit();
        doc.failSave = true;
        EXPECT_FALSE(doc.AskSaveChanges(true, kSaveCloseFont));
        EXPECT_EQ(doc.saves, 1);
        EXPECT_TRUE(doc.IsModified());
        auto* ok = new CTestDoc("/tmp/d.pqb", &deleted);
        ok->Edit();
        EXPECT_TRUE(ok->AskSaveChanges(true, kSaveCloseFont));
        EXPECT_EQ(deleted, 2);
    }
    {
        // Yes without a file asks Save As; cancelling it keeps the document modified.
        CAnswering services(kIdYes);
        CTestDoc doc;
        doc.Edit();
        // saveAsResult is still false, which plays the cancelled dialog. Nothing follows the colon
        // in the prompt because a document without a file has no name.
        EXPECT_FALSE(doc.AskSaveChanges(true, kSaveCloseImage));
        EXPECT_EQ(doc.saveAses, 1);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(services.prompts, std::vector<std::string>{"2:"});
    }
    {
        // No closes without saving.
        CAnswering services(kIdNo);
        auto* doc = new CTestDoc("/tmp/e.pqb", &deleted);
        doc->Edit();
        EXPECT_TRUE(doc->AskSaveChanges(true, kSaveCloseFont));
        EXPECT_EQ(deleted, 3);
    }
}

TEST(LDocument, CommandStates)
{
    // Save is enabled on an untitled document even without edits, since it leads to Save As.
    // Revert needs both a file and unsaved changes.
    CTestDoc fresh;
    EXPECT_TRUE(Enabled(fresh, kCmdFileSave));
    EXPECT_FALSE(Enabled(fresh, kCmdFileRevert));
    EXPECT_TRUE(Enabled(fresh, kCmdFileSaveAs));
    CTestDoc saved("/tmp/f.pqb");
    EXPECT_FALSE(Enabled(saved, kCmdFileSave));
    EXPECT_FALSE(Enabled(saved, kCmdFileRevert));
    saved.Edit();
    EXPECT_TRUE(Enabled(saved, kCmdFileSave));
    EXPECT_TRUE(Enabled(saved, kCmdFileRevert));
    // Unknown ids are left alone and not handled.
    CCmdUI other(12345);
    saved.UpdateCommandUI(other);
    EXPECT_FALSE(other.EnableChanged());
    EXPECT_FALSE(saved.ExecuteCommand(12345, 0));
}

TEST(LDocument, CommandsAndRevert)
{
    CTestDoc doc("/tmp/g.pqb");
    doc.Edit();
    EXPECT_TRUE(doc.ExecuteCommand(kCmdFileSave, 0));
    EXPECT_EQ(doc.saves, 1);
    CTestDoc noFile;
    // Save on a document without a file goes to SaveAs. The true result means that the command was
    // handled, not that it succeeded: saveAsResult is false here.
    EXPECT_TRUE(noFile.ExecuteCommand(kCmdFileSave, 0));
    EXPECT_EQ(noFile.saveAses, 1);
    EXPECT_TRUE(noFile.ExecuteCommand(kCmdFileSaveAs, 0));
    EXPECT_EQ(noFile.saveAses, 2);
    {
        CAnswering no(kIdNo);
        // The save above cleared the modified flag, yet the question still comes: ExecuteCommand
        // doesn't depend on the state that UpdateCommandUI would show for Revert.
        EXPECT_TRUE(doc.ExecuteCommand(kCmdFileRevert, 0));
        EXPECT_EQ(doc.reverts, 0);
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0], "Revert command will discard all changes made since last save and reopen \"/tmp/g.pqb\". "
                               "Do you want to discard the changes in document?");
        EXPECT_EQ(no.styles[0], 36);
    }
    CAnswering yes(kIdYes);
    EXPECT_TRUE(doc.ExecuteCommand(kCmdFileRevert, 0));
    EXPECT_EQ(doc.reverts, 1);
}

TEST(LDocument, ListAndPathLookup)
{
    // Counts are taken relative to this value, so documents left open elsewhere don't matter.
    const int32_t before = LDocument::AllDocuments().GetCount();
    auto* first = new CTestDoc("/tmp/Same.bdf");
    auto* second = new CTestDoc("/tmp/Same.bdf");
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before + 2);
    // Two documents may share one path. The lookup gives the older one while it lives, then the
    // other, and it tells upper from lower case.
    EXPECT_EQ(FindDocumentByPath("/tmp/Same.bdf"), first);
    EXPECT_EQ(FindDocumentByPath("/tmp/same.bdf"), nullptr);
    EXPECT_TRUE(second->UsesFile("/tmp/Same.bdf"));
    std::string name;
    CTestDoc untitled;
    untitled.GetDocumentName(name);
    EXPECT_EQ(name, "");
    delete first;
    EXPECT_EQ(FindDocumentByPath("/tmp/Same.bdf"), second);
    delete second;
    // One more than before, because untitled stays in the list until it goes out of scope.
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
}

namespace
{
// A document that closes a partner when it closes, or refuses to close.
class CLinkedDoc : public LDocument
{
public:
    // False keeps the document; true means that it has deleted itself, so the caller must not use
    // it again. The partner is deleted without being asked and drops out of the list in the middle
    // of the caller's walk.
    bool AskSaveChanges(bool, int) override
    {
        ++asked;
        if (refuse)
            return false;
        if (partner)
        {
            LDocument* other = partner;
            partner = nullptr;
            delete other;
        }
        // Has to come last, as no member may be used once the object is gone.
        DeleteSelf();
        return true;
    }
    LDocument* partner = nullptr;
    bool refuse = false;
    // Static, so the count outlives the documents; a test that reads it must reset it first.
    static inline int asked = 0;
};
} // namespace

TEST(LDocumentList, AskSaveAllClosesEveryDocumentEvenThoseClosedByOthers)
{
    CLinkedDoc::asked = 0;
    const int32_t before = LDocument::AllDocuments().GetCount();
    auto* first = new CLinkedDoc;
    auto* second = new CLinkedDoc;
    auto* last = new CLinkedDoc;
    first->partner = second; // closing the first closes the second
    (void)last;
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 3);
    EXPECT_TRUE(LDocument::AskSaveAllDocuments(false, 0));
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), 0);
    EXPECT_EQ(CLinkedDoc::asked, 2); // the second was never asked: it was gone
}

TEST(LDocumentList, ARefusingDocumentStopsTheRest)
{
    auto* keep = new CLinkedDoc;
    keep->refuse = true;
    auto* after = new CLinkedDoc;
    EXPECT_FALSE(LDocument::AskSaveAllDocuments(true, 0));
    // Both are still open: had the later one been asked, it would have deleted itself. The exact
    // count also needs the list to be empty when this test starts.
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), 2);
    EXPECT_EQ(LDocument::AllDocuments()[1], keep);
    // Letting it close now frees both documents and leaves the list empty for other tests.
    keep->refuse = false;
    EXPECT_TRUE(LDocument::AskSaveAllDocuments(true, 0));
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), 0);
    (void)after;
}
