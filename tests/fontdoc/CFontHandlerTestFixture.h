/*
 * Puts fakes behind the process-wide services of the font code for the length of one test and
 * takes them away afterwards. A handler that needs a document asks FakeDocServices, which makes a
 * FakeFontDocument; that document attaches itself to the handler and enters itself in the Live()
 * set. Calls are kept as counters and lists that a test reads, and the answers are set by the test
 * beforehand. TearDown uses Live() to delete the documents a test left open, then drops the table,
 * and then withdraws the services.
 */
#pragma once
// Shared set-up of the font handler tests: real converters in a storage
// manager, a handler table, a scratch folder, recording fakes of the
// application's message boxes, the document services and a font document.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocumentHooks.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "formats/FormatRegistration.h"
#include "FontDocTestSupport.h"

namespace handlertest
{
namespace fs = std::filesystem;

// Message boxes: recorded, answered from a queue (else the given default).
class RecordingApp : public IAppServices
{
public:
    // The three lists grow together, so entry i of each belongs to the same box. Queued answers
    // are used up from the front: with one kIdOk queued, the first box gets it and the second gets
    // defaultAnswer.
    int ShowMessageBox(int, const std::string& text, int caption, int style) override
    {
        messages.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        if (!answers.empty())
        {
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        return defaultAnswer;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    // One fixed answer, not a queue: it stays the same until the test changes it.
    int RunSaveCloseDialog(int, const std::string&) override { return saveCloseAnswer; }

    std::vector<std::string> messages;
    std::vector<int> captions, styles, answers;
    int defaultAnswer = kIdNo;
    int saveCloseAnswer = kIdOk; // "No": close without saving
};

// A font document that records what its handler tells it.
class FakeFontDocument : public LDocument, public CFontDocumentHooks
{
public:
    // Attaches both ways: the document keeps the handler and the handler is told of the document.
    // With null the document stands alone.
    explicit FakeFontDocument(CFontHandler* h) : handler(h)
    {
        Live().insert(this);
        if (handler)
            handler->SetDocument(this);
    }
    // The document leaves Live() first, so TearDown cannot delete it a second time. The handler
    // may be gone once OnDocumentClosed returns, so it is not touched after that call; the result
    // is kept and passed out through the flag pointers.
    ~FakeFontDocument() override
    {
        Live().erase(this);
        if (handler)
            handlerDeleted = handler->OnDocumentClosed(this);
        if (deletedFlag)
            *deletedFlag = true;
        if (handlerDeletedFlag)
            *handlerDeletedFlag = handlerDeleted;
    }
    void OnFontInfoChanged() override { ++infoChanged; }
    void OnFontChanged() override { ++fontChanged; }
    void OnProjectMembershipChanged() override
    {
        // Counted before the throw, so a test sees the call even when it is refused.
        ++membershipChanged;
        if (failMembership)
            throw std::runtime_error("membership refused");
    }
    void OnFontReplaced() override { ++fontReplaced; }
    void SwitchToHandler(CFontHandler& h) override
    {
        // Both sides of the new link are set here; the handler attached before is not told.
        handler = &h;
        h.SetDocument(this);
        ++switched;
    }
    void ReleaseFontReferences() override { ++released; }
    void ForgetHandler() override
    {
        // With the pointer cleared, the destructor will not call a handler that may no longer
        // exist.
        handler = nullptr;
        ++forgotten;
    }
    void BringToFront() override { ++broughtToFront; }
    bool SaveNow() override
    {
        ++savedNow;
        return true;
    }
    void RemoveGlyphsUndoable(const GlyphIndexesArray& glyphs) override;
    void SetModified(bool on) { SetModifiedFlag(on); }
    // The fake documents not deleted yet.
    static std::set<FakeFontDocument*>& Live()
    {
        // A static local of an inline function is one object for the whole program, so test files
        // that include this header share the set. It is built at the first call.
        static std::set<FakeFontDocument*> live;
        return live;
    }

    CFontHandler* handler = nullptr;
    int infoChanged = 0, fontChanged = 0, membershipChanged = 0, fontReplaced = 0, switched = 0, released = 0,
        forgotten = 0, broughtToFront = 0, savedNow = 0, undoableRemovals = 0;
    bool handlerDeleted = false;
    bool failMembership = false;
    // The document's own members die with it, so a test that wants to know of the deletion points
    // these two at variables of its own, which must outlive the document.
    bool* deletedFlag = nullptr;
    bool* handlerDeletedFlag = nullptr;
};

inline void FakeFontDocument::RemoveGlyphsUndoable(const GlyphIndexesArray& glyphs)
{
    // Counts the request even if no font is loaded. The glyphs are deleted straight from the font,
    // with no undo record.
    ++undoableRemovals;
    if (handler && handler->GetLoadedFont())
        handler->GetLoadedFont()->DeleteGlyphs(glyphs);
}

// Dialogs: scripted answers, every call recorded.
class FakeDocServices : public CFontDocServices
{
public:
    // Takes the queued answers from the front and gives nullopt once they run out. A nullopt can
    // be queued too, to place a refusal between two paths.
    std::optional<fs::path> LocateFontFile(const fs::path& missing) override
    {
        locateAsked.push_back(missing);
        if (locateAnswers.empty())
            return std::nullopt;
        std::optional<fs::path> a = locateAnswers.front();
        locateAnswers.erase(locateAnswers.begin());
        return a;
    }
    LDocument* CreateFontDocument(CFontHandler& handler) override
    {
        // Raised before makeDocuments is looked at: documentsMade counts the requests, while the
        // documents vector holds just those that were made.
        ++documentsMade;
        if (!makeDocuments)
            return nullptr;
        auto* doc = new FakeFontDocument(&handler);
        // The vector does not own the documents and keeps their pointers after they are deleted.
        // Deleting them is up to the test or TearDown.
        documents.push_back(doc);
        return doc;
    }
    bool RunNewFontDialog(SNewFontChoice& choice, bool familyFixed) override
    {
        // The family name is recorded before the answer, so it shows for a refused dialog as well.
        // On refusal the choice stays untouched; otherwise ascent 11 and descent 3 add up to the
        // pixel size of 14.
        newFontAsked.push_back(choice.familyName);
        lastFamilyFixed = familyFixed;
        if (!newFontAnswer)
            return false;
        choice.pixelSize = 14;
        choice.pointSize = 14;
        choice.ascent = 11;
        choice.descent = 3;
        return true;
    }
    bool AskMakeBitmapFromOutline(bool& rasterize) override
    {
        ++outlineAsked;
        // The flag is set although the answer is false, so a caller going by the flag alone would
        // rasterize.
        rasterize = true;
        return false;
    }
    EExportErrorChoice ShowExportErrors(const std::string& message, bool canContinue, bool allowSkip) override
    {
        exportMessages.push_back(message);
        exportCanContinue.push_back(canContinue);
        exportAllowSkip.push_back(allowSkip);
        return exportAnswer;
    }

    std::vector<std::optional<fs::path>> locateAnswers;
    std::vector<fs::path> locateAsked;
    bool makeDocuments = true;
    int documentsMade = 0;
    std::vector<FakeFontDocument*> documents;
    bool newFontAnswer = false;
    bool lastFamilyFixed = false;
    std::vector<std::string> newFontAsked;
    int outlineAsked = 0;
    EExportErrorChoice exportAnswer = EExportErrorChoice::Cancel;
    std::vector<std::string> exportMessages;
    std::vector<bool> exportCanContinue, exportAllowSkip;
};

// A 1-bit font of three glyphs (A, B, C) with names and Unicode values.
inline CBmpFont* MakeTestFont(const std::string& family = "Small", int32_t glyphs = 3)
{
    // The font is returned as a raw pointer, and the caller becomes its owner or hands it on.
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = family;
    font->GetDimensions().SetPixelSize(12, 0);
    font->GetDimensions().SetAscentDescent(10, 2, 3);
    font->GetNaming().SetCodePage(1, false);
    for (int32_t i = 0; i < glyphs; ++i)
    {
        // The name and the Unicode value run in step: i = 1 gives "B" and 0x42. The names are
        // capital letters for up to 26 glyphs.
        const char name[2] = {static_cast<char>('A' + i), 0};
        auto* g = new CGlyph(name);
        // Box and depth come before the bitmap is written, as its size follows from them.
        g->SetBBox(3, 3, 3, 0);
        g->SetDepth(1);
        g->GetBitmap()[0] = 0xA0;
        g->AddUnicode(static_cast<uint16_t>(0x41 + i));
        g->SetAdvance(*font, 4);
        font->AppendGlyph(g);
    }
    return font;
}


class HandlerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The converters are registered before the manager is handed to the handlers, so a handler
        // that asks it finds them in place.
        RegisterFontConverters(mManager);
        CFontHandler::SetFontManager(&mManager);
        InstallFamilyFileServices();
        // The former services are kept so that TearDown can put them back.
        mOldApp = SetAppServices(&mApp);
        SetFontDocServices(&mServices);
        // Process number and test name keep runs that go on at the same time out of each other's
        // folders. The folder is still emptied first, as an earlier process may have had the same
        // number.
        mDir = fs::temp_directory_path() /
               ("pm_handler_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override
    {
        // Documents close before their handlers go with the table.
        const std::set<FakeFontDocument*> open = FakeFontDocument::Live();
        // The loop runs over a copy, because each destructor erases its document from Live() and
        // would invalidate the iterator.
        for (FakeFontDocument* doc : open)
            delete doc;
        // The table goes while the services are still installed, so handlers can reach them as
        // they are destroyed. Afterwards the global pointers are reset, since the objects they
        // point to are members of this fixture and end with it.
        mTable.reset();
        SetFamilyServices(nullptr);
        SetFontDocServices(nullptr);
        SetAppServices(mOldApp);
        CFontHandler::SetFontManager(nullptr);
        fs::remove_all(mDir);
    }

    static CBmpFont* MakeFont(const std::string& family = "Small", int32_t glyphs = 3)
    {
        return MakeTestFont(family, glyphs);
    }

    bool IsListed(const CFontHandler* h) const { return mTable->Contains(h); }

    // Declared first, so the code pages exist before the other members and are destroyed after
    // them. The table comes after the manager and the fakes for the same reason.
    StBuiltInCodePages mPages;
    CStorageManager mManager;
    RecordingApp mApp;
    IAppServices* mOldApp = nullptr;
    FakeDocServices mServices;
    std::unique_ptr<CFontHandlersTable> mTable = std::make_unique<CFontHandlersTable>();
    fs::path mDir;
};
} // namespace handlertest
