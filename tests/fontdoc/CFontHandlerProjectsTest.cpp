// Reference counts, current projects and self-deletion of font handlers.
#include "tests/fontdoc/CFontHandlerTestFixture.h"

#include <fstream>

#include "core/LListener.h"
#include "fontdoc/CFamilyDocument.h"
#include "formats/CPQBConverter.h"

using namespace handlertest;

namespace
{
// Records each message with its parameter, in order of arrival, so a test can compare the whole
// sequence.
class ProjectListener : public LListener
{
public:
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // The sender passes a number in the pointer itself. Going through intptr_t first matches
        // the pointer's width before the value is narrowed to 32 bits.
        messages.push_back({message, static_cast<int32_t>(reinterpret_cast<intptr_t>(parameter))});
    }
    std::vector<std::pair<int32_t, int32_t>> messages;
};

std::unique_ptr<CFamilyDocument> MakeProject(CStorageManager& manager)
{
    return std::make_unique<CFamilyDocument>(&manager, std::filesystem::path(), kTypeNone);
}

// A project with one family "Proj" holding the plain and bold styles.
std::unique_ptr<CFamilyDocument> MakeProjectWithFamily(CStorageManager& manager)
{
    auto project = MakeProject(manager);
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Proj";
    // Families and styles are addressed from 1: in a fresh project this family is 1, the plain
    // style is 1 and the bold style is 2. The tests use these numbers directly.
    const int32_t f = project->GetStorage().AddFamily(naming);
    CStyleInfo plain;
    project->GetStorage().GetFamily(f)->AddStyle(plain);
    CStyleInfo bold;
    bold.MAC_FONT_STYLE = 1;
    // The spacing marks this record, so a test can see whether a font took the project's style or
    // kept its own value, such as 8.
    bold.SPACING = 16;
    project->GetStorage().GetFamily(f)->AddStyle(bold);
    return project;
}
} // namespace

TEST_F(HandlerFixture, ReferenceCountsAndPurgeDeleteTheHandlerWithoutDocument)
{
    auto project = MakeProject(mManager);
    auto other = MakeProject(mManager);
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->IsInProject());
    // -1 means that the project is not listed at all; 0, further down, means listed but without
    // references.
    EXPECT_EQ(h->GetProjectRefCount(project.get()), -1);

    // Two items of one project refer to the handler.
    h->AddProjectRef(project.get());
    h->AddProjectRef(project.get());
    h->AddProjectRef(other.get());
    EXPECT_EQ(h->GetProjectRefCount(project.get()), 2);
    EXPECT_EQ(h->GetProjectRefCount(other.get()), 1);
    EXPECT_EQ(h->CountProjects(), 2);
    EXPECT_TRUE(h->IsInProject());
    // Adding a reference also makes the project current, so the last one added wins.
    EXPECT_EQ(h->GetCurrentProject(), other.get());

    h->ReleaseProjectRef(project.get());
    // PurgeProjects returns true when it deletes the handler. Here both projects still have one
    // reference, so nothing is removed.
    EXPECT_FALSE(h->PurgeProjects());
    EXPECT_EQ(h->GetProjectRefCount(project.get()), 1);
    h->ReleaseProjectRef(project.get());
    h->ReleaseProjectRef(project.get()); // stays at 0
    EXPECT_EQ(h->GetProjectRefCount(project.get()), 0);
    h->ReleaseProjectRef(nullptr);
    // The project stays listed until purged.
    EXPECT_EQ(h->CountProjects(), 2);
    // One project has 0 references and is dropped; the other has 1, so the handler survives.
    EXPECT_FALSE(h->PurgeProjects());
    EXPECT_EQ(h->CountProjects(), 1);
    EXPECT_EQ(h->GetProject(0), other.get());
    EXPECT_ANY_THROW(h->GetProject(1));
    EXPECT_ANY_THROW(h->GetProject(-1));
    EXPECT_TRUE(IsListed(h));

    // The current project goes: without a document the handler forgets it.
    h->ReleaseProjectRef(other.get());
    // Adding and releasing leaves both projects listed with 0 references, and adding other last
    // makes it current, so the purge meets a current project that it must drop.
    h->AddProjectRef(project.get());
    h->ReleaseProjectRef(project.get());
    h->AddProjectRef(other.get());
    h->ReleaseProjectRef(other.get());
    EXPECT_EQ(h->GetCurrentProject(), other.get());
    // No project is left and there is no document, so the handler deletes itself. The true result
    // tells the caller not to use h again.
    EXPECT_TRUE(h->PurgeProjects());
    EXPECT_FALSE(IsListed(h));
}

TEST_F(HandlerFixture, PurgeKeepsAHandlerWithDocumentAndPicksTheFirstProject)
{
    auto first = MakeProject(mManager);
    auto second = MakeProject(mManager);
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    auto* doc = new FakeFontDocument(h);
    h->AddProjectRef(first.get());
    h->AddProjectRef(second.get());
    EXPECT_EQ(doc->membershipChanged, 2);
    ASSERT_EQ(h->GetCurrentProject(), second.get());
    h->ReleaseProjectRef(second.get());
    // The purge drops the current project, and first, still referenced, has to take its place.
    EXPECT_FALSE(h->PurgeProjects());
    EXPECT_EQ(h->GetCurrentProject(), first.get());
    h->ReleaseProjectRef(first.get());
    // Now no project is left, but the attached document keeps the handler alive, hence false.
    EXPECT_FALSE(h->PurgeProjects());
    EXPECT_TRUE(IsListed(h));
    EXPECT_EQ(h->GetCurrentProject(), nullptr);
    EXPECT_FALSE(h->IsInProject());
    // Closing the document of a handler that no project lists deletes the handler.
    bool handlerDeleted = false;
    // The flag lives outside the document, so it can still be read after the document is deleted.
    doc->handlerDeletedFlag = &handlerDeleted;
    delete doc;
    EXPECT_TRUE(handlerDeleted);
    EXPECT_FALSE(IsListed(h));
}

TEST_F(HandlerFixture, ClosingTheDocumentOfAListedHandlerKeepsItAndDropsTheFont)
{
    auto project = MakeProject(mManager);
    int redraws = 0;
    // The hook is static and captures redraws by reference, so it has to be cleared before this
    // test returns.
    CFamilyDocument::SetViewHook([&](CFamilyDocument&) { ++redraws; });
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    h->AddProjectRef(project.get());
    auto* doc = new FakeFontDocument(h);
    EXPECT_TRUE(h->HasDocument());
    EXPECT_EQ(h->ReleaseFont(false), 1);
    EXPECT_TRUE(h->IsLoaded()); // kept while the document is attached
    // A foreign document changes nothing.
    FakeFontDocument stranger(nullptr);
    EXPECT_FALSE(h->OnDocumentClosed(&stranger));
    EXPECT_TRUE(h->HasDocument());
    redraws = 0;
    delete doc;
    CFamilyDocument::SetViewHook(nullptr);
    // The project still lists the handler, so it outlives the document, but the font is dropped
    // and no project is current any more.
    EXPECT_TRUE(IsListed(h));
    EXPECT_FALSE(h->HasDocument());
    EXPECT_FALSE(h->IsLoaded());
    EXPECT_EQ(h->GetCurrentProject(), nullptr);
    EXPECT_GE(redraws, 1);
}

TEST_F(HandlerFixture, RemoveProjectMovesTheCurrentProjectAndDeletesTheLastHandler)
{
    auto a = MakeProject(mManager);
    auto b = MakeProject(mManager);
    auto c = MakeProject(mManager);
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    h->AddProjectRef(a.get());
    h->AddProjectRef(b.get());
    h->AddProjectRef(c.get());
    ASSERT_EQ(h->GetCurrentProject(), c.get());
    // Removing the current project: the last remaining one becomes current.
    EXPECT_FALSE(h->RemoveProject(c.get()));
    // Of a, b and c, c is gone; b was added after a and becomes current.
    EXPECT_EQ(h->GetCurrentProject(), b.get());
    EXPECT_FALSE(h->RemoveProject(a.get()));
    EXPECT_EQ(h->GetCurrentProject(), b.get());
    EXPECT_EQ(h->CountProjects(), 1);
    // The last project goes and no document is attached: the handler goes too.
    EXPECT_TRUE(h->RemoveProject(b.get()));
    EXPECT_FALSE(IsListed(h));
}

TEST_F(HandlerFixture, RemovingTheLastProjectAsksTheDocumentToSave)
{
    auto project = MakeProject(mManager);
    // The user cancels the question: document and handler stay.
    CFontHandler* kept = CFontHandler::CreateForFont(MakeFont(), false);
    auto* doc = new FakeFontDocument(kept);
    doc->SetModified(true);
    kept->AddProjectRef(project.get());
    // A cancel stops just the closing: the project is still taken out, leaving a handler with a
    // document and no project.
    mApp.saveCloseAnswer = kIdCancel;
    EXPECT_FALSE(kept->RemoveProject(project.get()));
    EXPECT_TRUE(IsListed(kept));
    EXPECT_EQ(kept->GetCurrentProject(), nullptr);
    EXPECT_EQ(doc->membershipChanged, 2);

    // The user closes without saving: the document closes, and with it the handler.
    mApp.saveCloseAnswer = kIdOk;
    // The cancelled call did remove the project, so it has to be added again for the second
    // attempt.
    kept->AddProjectRef(project.get());
    bool documentDeleted = false;
    doc->deletedFlag = &documentDeleted;
    // Both doc and kept are deleted by this call. Afterwards the test reads the flag and the
    // table, not the objects.
    EXPECT_TRUE(kept->RemoveProject(project.get()));
    EXPECT_TRUE(documentDeleted);
    EXPECT_FALSE(IsListed(kept));
}

TEST_F(HandlerFixture, MarkProjectsChangedBroadcastsAndModifies)
{
    auto project = MakeProject(mManager);
    ProjectListener listener;
    project->AttachListener(&listener);
    int redraws = 0;
    CFamilyDocument::SetViewHook([&](CFamilyDocument&) { ++redraws; });
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    h->AddProjectRef(project.get());
    // Drops whatever adding the project has sent, so that the comparison covers the two calls
    // below.
    listener.messages.clear();
    // The message is sent in both cases with the argument as its parameter, 0 or 1; the project
    // becomes modified just for true.
    h->MarkProjectsChanged(false);
    EXPECT_FALSE(project->IsModified());
    h->MarkProjectsChanged(true);
    EXPECT_TRUE(project->IsModified());
    const std::vector<std::pair<int32_t, int32_t>> expected = {{kMsgProjectChanged, 0}, {kMsgProjectChanged, 1}};
    EXPECT_EQ(listener.messages, expected);
    redraws = 0;
    h->RedrawProjectViews();
    EXPECT_EQ(redraws, 1);
    // A name the user gave is kept; a size caption name follows the size.
    h->SetSizeInfo(16, 1, false);
    // The name was still "12 Pixels", made from the size, so it is rebuilt from the new size and
    // the views are redrawn.
    EXPECT_EQ(h->GetName(), "16 Pixels");
    EXPECT_EQ(redraws, 2);
    h->SetName("Mine");
    h->SetSizeInfo(18, 4, true);
    EXPECT_EQ(h->GetName(), "Mine");
    // The hook and the listener refer to locals that are destroyed before project, so both are
    // unhooked here.
    CFamilyDocument::SetViewHook(nullptr);
    project->DetachListener(&listener);
    h->RemoveProject(project.get());
}

TEST_F(HandlerFixture, ProjectNamingIsAppliedAndStoredThroughTheDocument)
{
    auto project = MakeProjectWithFamily(mManager);
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont("Own"), false);
    // Family 1, style 2, item 1: the bold style of the helper's family, which holds no item yet.
    const SProjectPosition bold{1, 2, 1};

    // Without a document nothing is stored.
    SFontNamingInfo given;
    given.FAMILY_NAME = "Given";
    CStyleInfo givenStyle;
    givenStyle.MAC_FONT_STYLE = 1;
    givenStyle.SPACING = 32;
    h->StoreNamingInProject(project.get(), bold, &given, &givenStyle);
    EXPECT_EQ(project->GetStorage().GetFamily(1)->GetNaming().FAMILY_NAME, "Proj");
    EXPECT_EQ(h->GetLoadedFont()->GetNaming().FAMILY_NAME, "Own");
    EXPECT_EQ(h->GetCurrentProject(), nullptr);

    // Becoming current applies the project's naming and style.
    auto* doc = new FakeFontDocument(h);
    // The last argument asks for the project's records to be put into the font: "Own" becomes
    // "Proj", and the style gets the bold record with spacing 16.
    EXPECT_TRUE(h->SetCurrentProject(project.get(), &bold, true));
    EXPECT_TRUE(h->IsPositionValid());
    EXPECT_EQ(h->GetLoadedFont()->GetNaming().FAMILY_NAME, "Proj");
    EXPECT_EQ(h->GetLoadedFont()->GetStyle().MAC_FONT_STYLE, 1);
    EXPECT_EQ(h->GetLoadedFont()->GetStyle().SPACING, 16);
    EXPECT_EQ(doc->infoChanged, 1);
    EXPECT_FALSE(h->IsEmbedded()); // no item at the position
    // Setting no project makes the position invalid again; StoreNamingInProject below then has an
    // empty state to restore.
    EXPECT_FALSE(h->SetCurrentProject(nullptr, nullptr, true));
    EXPECT_FALSE(h->IsPositionValid());

    // With a document: the naming goes into the font and back into the project,
    // and the handler's own current project comes back afterwards.
    h->StoreNamingInProject(project.get(), bold, &given, &givenStyle);
    EXPECT_EQ(h->GetCurrentProject(), nullptr);
    EXPECT_EQ(h->GetLoadedFont()->GetNaming().FAMILY_NAME, "Given");
    EXPECT_EQ(project->GetStorage().GetFamily(1)->GetNaming().FAMILY_NAME, "Given");
    const CStyleInfo& stored = project->GetStorage().GetFamily(1)->GetStyle(2)->GetRecord();
    EXPECT_EQ(stored.SPACING, 32);
    EXPECT_EQ(stored.MAC_FONT_STYLE, 1);

    // Naming queries.
    SFontNamingInfo naming;
    CStyleInfo style;
    EXPECT_TRUE(h->GetNamingAndStyle(naming, style));
    EXPECT_EQ(naming.FAMILY_NAME, "Given");
    delete doc;
}

TEST_F(HandlerFixture, OpeningAProjectSlotWithoutFileAsksForANewFont)
{
    auto project = MakeProjectWithFamily(mManager);
    SFontNamingInfo naming = project->GetStorage().GetFamily(1)->GetNaming();
    const CStyleInfo bold = project->GetStorage().GetFamily(1)->GetStyle(2)->GetRecord();
    // An empty location means there is no file to load, which is what leads to the new-font dialog
    // instead of the locate dialog.
    CFontHandler* h = mTable->FindOrCreateHandler("", SFontLocation(), kTypePQB, 12, 1, false, nullptr);
    const SProjectPosition position = project->GetStorage().AddFont(naming, bold, h, false, false);
    EXPECT_EQ(project->GetStorage().GetFontHandler(position), h);

    // Cancel: nothing opens.
    EXPECT_EQ(h->OpenFromProject(project.get(), position), nullptr);
    ASSERT_EQ(mServices.newFontAsked.size(), 1u);
    // The family comes from the slot and is passed as fixed, because the new font has to fit that
    // place in the project.
    EXPECT_EQ(mServices.newFontAsked[0], "Proj");
    EXPECT_TRUE(mServices.lastFamilyFixed);
    EXPECT_FALSE(h->IsLoaded());
    EXPECT_EQ(mServices.documentsMade, 0);

    // OK: a new font with the slot's naming and the dialog's sizes, in a new document.
    mServices.newFontAnswer = true;
    LDocument* doc = h->OpenFromProject(project.get(), position);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(h->GetDocument(), doc);
    ASSERT_TRUE(h->IsLoaded());
    EXPECT_EQ(h->GetLoadedFont()->GetNaming().FAMILY_NAME, "Proj");
    EXPECT_EQ(h->GetLoadedFont()->GetStyle().MAC_FONT_STYLE, 1);
    // 14 is the dialog's answer; it replaces the 12 the handler was created with, and the caption
    // name follows it.
    EXPECT_EQ(h->GetLoadedFont()->GetDimensions().GetPixelSize(false), 14);
    EXPECT_EQ(h->GetLoadedFont()->GetGlyphCount(), 0);
    EXPECT_EQ(h->GetName(), "14 Pixels");
    EXPECT_EQ(h->GetCurrentProject(), project.get());
    EXPECT_TRUE(h->IsPositionValid());
    EXPECT_EQ(h->GetProjectPosition(), position);
    // Open again: the window comes to the front, no second document.
    EXPECT_EQ(h->OpenFromProject(project.get(), position), doc);
    EXPECT_EQ(mServices.documents.back()->broughtToFront, 1);
    EXPECT_EQ(mServices.documentsMade, 1);

    // Saving the document when it is modified.
    h->SaveDocumentIfModified();
    EXPECT_EQ(mServices.documents.back()->savedNow, 0);
    mServices.documents.back()->SetModified(true);
    h->SaveDocumentIfModified();
    EXPECT_EQ(mServices.documents.back()->savedNow, 1);
    // Asked to save before closing, the document closes; a project still lists the handler.
    mApp.saveCloseAnswer = kIdOk;
    // A handler in no project would be deleted with its document, and the checks after it would
    // use a dead pointer. The reference is added if it is missing.
    if (h->GetProjectRefCount(project.get()) < 1)
        h->AddProjectRef(project.get());
    // The result is true when a document was there and has closed; the second call finds none and
    // gives false.
    EXPECT_TRUE(h->AskDocumentToSave());
    EXPECT_TRUE(IsListed(h));
    EXPECT_FALSE(h->HasDocument());
    EXPECT_FALSE(h->AskDocumentToSave());
}

TEST_F(HandlerFixture, OpeningAnOutlineProjectItemNeverGivesItADocument)
{
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(dejavu))
        GTEST_FAIL() << "DejaVu fonts are not installed";
    auto project = MakeProjectWithFamily(mManager);
    CFontHandler* h = mTable->FindOrCreateHandler("", SFontLocation(dejavu, -1, -1, kLocationOutlineSfnt), 0x73666E74,
                                                  0, 0, false, nullptr);
    const SProjectPosition position = project->GetStorage().AddFont(project->GetStorage().GetFamily(1)->GetNaming(),
                                                                    CStyleInfo(), h, false, false);
    // The null result is not a failure here: the outline service was asked once instead, and the
    // font is loaded.
    EXPECT_EQ(h->OpenFromProject(project.get(), position), nullptr);
    EXPECT_EQ(mServices.outlineAsked, 1);
    EXPECT_EQ(mServices.documentsMade, 0);
    EXPECT_FALSE(h->HasDocument());
    ASSERT_TRUE(h->IsLoaded());
    // Opened outside a project, the outline handler refuses with its message.
    EXPECT_EQ(h->OpenDocument(), nullptr);
    EXPECT_EQ(mApp.messages.size(), 1u);
}

TEST_F(HandlerFixture, OpenDocumentLoadsAndPicksTheFirstProject)
{
    auto project = MakeProject(mManager);
    // Not loaded and without a file: nothing to open.
    CFontHandler* empty = mTable->FindOrCreateHandler("", SFontLocation(), kTypePQB, 12, 1, false, nullptr);
    // Without a path there is nothing to locate either, so the call gives null without asking for
    // a file.
    EXPECT_EQ(empty->OpenDocument(), nullptr);
    EXPECT_TRUE(mServices.locateAsked.empty());

    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    h->AddProjectRef(project.get());
    // AddProjectRef made the project current; clearing that forces OpenDocument to choose one from
    // the handler's list.
    h->SetCurrentProject(nullptr, nullptr, false);
    LDocument* doc = h->OpenDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(h->GetCurrentProject(), project.get());
    EXPECT_EQ(h->OpenDocument(), doc);
    EXPECT_EQ(mServices.documentsMade, 1);
    // A file of an unknown type fails with its message.
    std::ofstream(mDir / "odd.xyz") << "odd";
    CFontHandler* odd =
        mTable->FindOrCreateHandler("", SFontLocation(mDir / "odd.xyz", -1, -1, 0), 0x78797A20, 12, 1, false, nullptr);
    EXPECT_EQ(odd->OpenDocument(), nullptr);
    ASSERT_EQ(mApp.messages.size(), 1u);
    EXPECT_EQ(mApp.messages[0], "Unknown file type.\nPixmarque doesn't know how to handle this type of file.");
    h->RemoveProject(project.get());
}

TEST_F(HandlerFixture, ItemsOfAProjectHoldTheReferences)
{
    auto project = MakeProjectWithFamily(mManager);
    CProjectStorage& storage = project->GetStorage();
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont("Proj"), false);
    CStyleInfo plain, bold;
    bold.MAC_FONT_STYLE = 1;
    const SProjectPosition a = storage.AddFont(storage.GetFamily(1)->GetNaming(), plain, h, false, false);
    // The fourth argument marks this item as embedded, unlike the first. Two items give two
    // references, but the project is listed once.
    const SProjectPosition b = storage.AddFont(storage.GetFamily(1)->GetNaming(), bold, h, true, false);
    EXPECT_EQ(h->GetProjectRefCount(project.get()), 2);
    EXPECT_EQ(h->CountProjects(), 1);
    // The current position is an item of the handler; the second one is embedded.
    ASSERT_TRUE(h->IsPositionValid());
    // Both positions belong to the same handler, so IsEmbedded depends on which position is
    // current.
    EXPECT_TRUE(h->SetCurrentProject(project.get(), &b, false));
    EXPECT_TRUE(h->IsEmbedded());
    EXPECT_TRUE(h->SetCurrentProject(project.get(), &a, false));
    EXPECT_FALSE(h->IsEmbedded());
    // Removing the items releases the references; the purge then deletes the handler.
    EXPECT_TRUE(storage.RemoveFontHandler(h));
    // RemoveFontHandler takes out both items, so the count goes from 2 to 0, but the project stays
    // listed and h stays valid until the purge.
    EXPECT_EQ(h->GetProjectRefCount(project.get()), 0);
    EXPECT_TRUE(h->PurgeProjects());
    EXPECT_FALSE(IsListed(h));
}

TEST_F(HandlerFixture, ClosingAProjectLeavesHandlersWithDocuments)
{
    CFontHandler* kept = CFontHandler::CreateForFont(MakeFont("Kept"), false);
    CFontHandler* gone = CFontHandler::CreateForFont(MakeFont("Gone"), false);
    auto* doc = new FakeFontDocument(kept);
    {
        // The block ends the project's life: its destructor runs at the closing brace, with both
        // handlers still in its styles.
        auto project = MakeProjectWithFamily(mManager);
        CProjectStorage& storage = project->GetStorage();
        storage.AddFont(storage.GetFamily(1)->GetNaming(), CStyleInfo(), kept, false, false);
        storage.AddFont(storage.GetFamily(1)->GetNaming(), CStyleInfo(), gone, false, false);
        EXPECT_EQ(kept->GetCurrentProject(), project.get());
        mApp.saveCloseAnswer = kIdCancel;
        doc->SetModified(true);
    }
    // The handler without document went with the project; the other keeps its document.
    EXPECT_FALSE(IsListed(gone));
    ASSERT_TRUE(IsListed(kept));
    EXPECT_EQ(kept->GetDocument(), doc);
    EXPECT_FALSE(kept->IsInProject());
    EXPECT_EQ(kept->GetCurrentProject(), nullptr);
}

TEST_F(HandlerFixture, ADeletedHandlerIsForgottenByItsDocument)
{
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont(), false);
    auto* doc = new FakeFontDocument(h);
    // The table deletes the handlers still listed when it goes (at exit).
    mTable.reset();
    // The document's pointer is cleared, so deleting the document afterwards does not reach into
    // the deleted handler. It is told once.
    EXPECT_EQ(doc->handler, nullptr);
    EXPECT_EQ(doc->forgotten, 1);
    delete doc;
}

TEST_F(HandlerFixture, FindOrCreateFamilyAndStyleTakesTheProjectsRecordsOrAddsNewOnes)
{
    auto project = MakeProjectWithFamily(mManager);
    project->GetStorage().GetFamily(1)->GetNaming().macFamilyId = 4242;

    // Family and bold style exist: the font takes their records.
    std::unique_ptr<CBmpFont> font(MakeFont("Proj"));
    font->GetNaming().macFamilyId = 7;
    font->GetStyle().MAC_FONT_STYLE = 1;
    font->GetStyle().SPACING = 8;
    // A position that does not exist, so each part has to be written by the call.
    SProjectPosition position{9, 9, 9};
    // False means that nothing was added. The font's own values give way to the project's: ID 7
    // becomes 4242 and spacing 8 becomes 16.
    EXPECT_FALSE(project->FindOrCreateFamilyAndStyle(*font, position));
    EXPECT_EQ(position.family, 1);
    EXPECT_EQ(position.style, 2);
    // 0 means no item: the call finds a family and a style, it does not place the font.
    EXPECT_EQ(position.item, 0);
    EXPECT_EQ(font->GetNaming().macFamilyId, 4242);
    EXPECT_EQ(font->GetStyle().SPACING, 16);

    // A new style in the family.
    font->GetStyle().MAC_FONT_STYLE = 3;
    // Neither the plain nor the bold style matches 3, so a third one is added.
    EXPECT_TRUE(project->FindOrCreateFamilyAndStyle(*font, position));
    EXPECT_EQ(position.style, 3);
    EXPECT_EQ(project->GetStorage().GetFamily(1)->GetStyle(3)->GetRecord().MAC_FONT_STYLE, 3);

    // A new family, sorted before "Proj", from the font's naming.
    std::unique_ptr<CBmpFont> other(MakeFont("Alpha"));
    other->GetNaming().macFamilyId = 99;
    EXPECT_TRUE(project->FindOrCreateFamilyAndStyle(*other, position));
    // Sorting decides where the new family goes, so it is looked up through the returned position
    // and not through a fixed number.
    EXPECT_EQ(project->GetStorage().GetFamily(position.family)->GetNaming().FAMILY_NAME, "Alpha");
    EXPECT_EQ(project->GetStorage().GetFamily(position.family)->GetNaming().macFamilyId, 99);
    EXPECT_EQ(project->GetStorage().GetFamily(position.family)->GetStyle(position.style)->GetRecord().MAC_FONT_STYLE,
              other->GetStyle().MAC_FONT_STYLE);
}

TEST_F(HandlerFixture, ListProjectUsesGivesTheTitleOfEachPlaceAndTheProjectFile)
{
    // The project gets a path so that there is a file name to report; the file itself is not
    // created here.
    auto project = std::make_unique<CFamilyDocument>(&mManager, mDir / "Fonts.fnp", kTypeNone);
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont("Own"), false);
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Proj";
    CStyleInfo plain, bold;
    bold.MAC_FONT_STYLE = 1;
    project->GetStorage().AddFont(naming, plain, h, false, false);
    project->GetStorage().AddFont(naming, bold, h, false, false);
    const auto rows = project->ListProjectUses(h);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, h->FormatTitle(naming, plain));
    EXPECT_EQ(rows[1].first, h->FormatTitle(naming, bold));
    EXPECT_NE(rows[0].first, rows[1].first);
    EXPECT_EQ(rows[0].second, "Fonts.fnp");
    EXPECT_TRUE(project->ListProjectUses(nullptr).empty());
}

TEST_F(HandlerFixture, SendEventsMoveAFontToAnotherStyleAndSkipDropsOnItsOwnPlace)
{
    auto project = MakeProjectWithFamily(mManager);
    CProjectStorage& storage = project->GetStorage();
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont("Proj"), false);
    CStyleInfo plain;
    const SProjectPosition at = storage.AddFont(storage.GetFamily(1)->GetNaming(), plain, h, false, false);
    ASSERT_EQ(at.style, 1);

    // Onto its own family or its own style: nothing happens.
    for (const SSendFontEvent& event : {SSendFontEvent{&storage, 1, 1, 1, SSendFontEvent::kMove, 1, 0},
                                        SSendFontEvent{&storage, 1, 1, 1, SSendFontEvent::kMove, 1, 1},
                                        SSendFontEvent{&storage, 1, 1, 1, SSendFontEvent::kMove, 0, 0}})
    {
        // The last two numbers of an event are the target family and style. 1, 0 names the family
        // alone, 1, 1 the font's own style, and 0, 0 no family at all.
        storage.SendFont(event, false);
        // SendFont just queues the event; the storage changes when the project processes its
        // queue.
        project->ProcessPendingEvents();
        EXPECT_EQ(storage.GetStyle(1, 1)->GetCount(), 1);
        EXPECT_EQ(storage.GetStyle(1, 2)->GetCount(), 0);
        EXPECT_EQ(storage.GetStyle(1, 1)->GetFontHandler(1), h);
    }

    // Onto the bold style without keys: moved, the same handler, the style opens.
    storage.SendFont(SSendFontEvent{&storage, 1, 1, 0, SSendFontEvent::kMove, 1, 2}, false);
    project->ProcessPendingEvents();
    EXPECT_EQ(storage.GetStyle(1, 1)->GetCount(), 0);
    ASSERT_EQ(storage.GetStyle(1, 2)->GetCount(), 1);
    EXPECT_EQ(storage.GetStyle(1, 2)->GetFontHandler(1), h);
    EXPECT_EQ(h->GetProjectRefCount(project.get()), 1);
    EXPECT_NE(storage.GetStyle(1, 2)->expanded, 0);

    // A storage without a document cannot queue.
    CProjectStorage loose(std::filesystem::path(), kTypeNone, nullptr);
    // The null document leaves no queue to put the event in. The error is a plain int32_t, not an
    // exception class, so a handler for std::exception would miss it.
    EXPECT_THROW(loose.SendFont(SSendFontEvent{&storage, 0, 0, 0, SSendFontEvent::kCopy, 0, 0}, false), int32_t);
}

TEST_F(HandlerFixture, AMoveThatFailsKeepsTheFontInItsOldPlace)
{
    auto project = MakeProjectWithFamily(mManager);
    CProjectStorage& storage = project->GetStorage();
    CFontHandler* h = CFontHandler::CreateForFont(MakeFont("Proj"), false);
    auto* doc = new FakeFontDocument(h);
    CStyleInfo plain;
    storage.AddFont(storage.GetFamily(1)->GetNaming(), plain, h, false, false);
    // Switched on after AddFont, which also notifies the document. From here the fake throws when
    // it is told of a membership change, so the move cannot complete.
    doc->failMembership = true;
    storage.SendFont(SSendFontEvent{&storage, 1, 1, 0, SSendFontEvent::kMove, 1, 2}, false);
    // The exception passes through ProcessPendingEvents to the caller, and by then the item must
    // be in its old style.
    EXPECT_THROW(project->ProcessPendingEvents(), std::runtime_error);
    // Switched off before the project is destroyed, since leaving it can notify the document
    // again.
    doc->failMembership = false;
    ASSERT_EQ(storage.GetStyle(1, 1)->GetCount(), 1) << "the font is not lost";
    EXPECT_EQ(storage.GetStyle(1, 1)->GetFontHandler(1), h);
}
