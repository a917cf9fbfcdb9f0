// The glyph views on a font document: loading a glyph of an X11 misc font,
// storing edits back with the document's undo, following the current glyph,
// and following renumbering, insertion and deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <functional>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontIndex.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CCurrGlyphView.h"
#include "pixmap/CPixMap.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
// Checks that a glyph view and its font document stay in step in both directions. The fixture
// imports a small font into a document, and Make puts a view of the wanted class on it, replacing
// the view made before. Edits travel from the view's image through the deferred timer into the
// font and the undo list. Changes in the document come back as messages sent to its listeners,
// which make the view switch, renumber or drop its glyph. The view is destroyed before the
// document is closed.
class NoWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string&) override {}
};

// The document receives the address of the member window, so the fixture keeps this object alive
// until the document has been closed in TearDown.
class DocServices : public CFontDocServices
{
public:
    bool CreateFontWindow(CFontDocument& document) override
    {
        document.SetWindow(&window);
        return true;
    }
    NoWindow window;
};

// Rows of glyph "A" of misc4x6.bdf (BBX 4 6 0 -1), top row first.
const char* const kGlyphA[] = {".X..", "X.X.", "XXX.", "X.X.", "X.X.", "...."};

class GlyphViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        SetFontDocServices(&mServices);
        CBDFConverter converter;
        CBmpFont* font =
            converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf");
        // When an ASSERT stops SetUp the test body is skipped but TearDown runs, so TearDown has
        // to cope with a null mDocument.
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mHost.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
    }
    void TearDown() override
    {
        mView.reset();
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        SetFontDocServices(nullptr);
    }
    // The fixture holds one view at a time. The reset destroys the view of an earlier call, so a
    // reference returned by that call must not be used again. The view gets its size before its
    // document, because WM_SIZE is sent directly and does not wait for the event loop.
    template <class View>
    View& Make()
    {
        auto* view = new View();
        mView.reset(view);
        view->CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &mHost, 3);
        view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 200));
        view->SetDocument(mDocument);
        return *view;
    }
    CBmpFont& Font() { return *mDocument->GetFont(); }
    int32_t GlyphNamed(const char* name) { return Font().FindGlyphByName(name, false).glyph; }
    // The glyph's ink as rows of X and '.', read from the view's image
    // around the origin (rows top - 5 .. top).
    static std::string Row(CGlyphView& view, int32_t row)
    {
        std::string s;
        const PixPoint o = view.GetGlyphOrigin();
        // Row 0 is read at o.y - 5 and row 5 at o.y, which matches a glyph 6 high with a y offset
        // of -1. The result can be compared directly with the entries of kGlyphA.
        for (int32_t x = 0; x < 4; ++x)
            s += view.GetImage()->GetPixel(o.x + x, o.y - 5 + row) ? 'X' : '.';
        return s;
    }

    DocServices mServices;
    CFontDocument* mDocument = nullptr;
    CWnd mHost;
    std::unique_ptr<CGlyphView> mView;
};
} // namespace

TEST_F(GlyphViewTest, LoadsTheGlyphsPixelsOriginAndAdvance)
{
    CGlyphView& view = Make<CGlyphView>();
    const int32_t a = GlyphNamed("A");
    ASSERT_GE(a, 0);
    view.SetGlyph(a, 0x41, false);
    ASSERT_NE(view.GetImage(), nullptr);
    EXPECT_EQ(view.GetGlyphNumber(), a);
    EXPECT_EQ(view.GetItemName(), "A");
    for (int32_t row = 0; row < 6; ++row)
        EXPECT_EQ(Row(view, row), kGlyphA[row]) << "row " << row;
    // The glyph is 4 pixels wide in its advance, and the position is kept in image coordinates, so
    // the origin's x is added.
    EXPECT_EQ(view.GetAdvancePosition(), view.GetGlyphOrigin().x + 4);
    EXPECT_EQ(view.GetCurrentEntry().glyph, a);
    EXPECT_EQ(view.GetCurrentEntry().slot, 0x41);
}

TEST_F(GlyphViewTest, ANumberOutsideTheFontGivesAnEmptyView)
{
    CGlyphView& view = Make<CGlyphView>();
    // Glyph numbers start at 0, so the count is the first number outside the font. The view then
    // holds -1 and code 0, and does not keep the code 7 it was given.
    view.SetGlyph(Font().GetGlyphCount(), 7, false);
    EXPECT_EQ(view.GetGlyphNumber(), -1);
    EXPECT_EQ(view.GetGlyphCode(), 0);
}

TEST_F(GlyphViewTest, EditsAreStoredOnTheDeferredCommitWithOneUndoRecordPerGlyph)
{
    CGlyphView& view = Make<CGlyphView>();
    const int32_t a = GlyphNamed("A");
    view.SetGlyph(a, 0x41, false);
    const PixPoint o = view.GetGlyphOrigin();
    // The undo checks compare with this count, so records that may already exist do not matter.
    const int32_t undoBefore = mDocument->GetUndoList().GetCount();

    view.GetImage()->SetPixel(o.x + 3, o.y - 5, 1);
    // The pixel was written straight into the image, so the test marks the image as changed
    // itself. The timer message below is sent directly, which runs the commit at once.
    view.SetImageDirty(1);
    view.SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    EXPECT_FALSE(view.IsImageDirty());
    EXPECT_EQ(mDocument->GetUndoList().GetCount(), undoBefore + 1);

    // A second edit of the same glyph adds no record.
    view.GetImage()->SetPixel(o.x + 3, o.y - 4, 1);
    view.SetImageDirty(1);
    view.SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    EXPECT_EQ(mDocument->GetUndoList().GetCount(), undoBefore + 1);

    // The font holds the edit: a fresh view shows it.
    CGlyphView& other = Make<CGlyphView>();
    other.SetGlyph(a, 0x41, false);
    EXPECT_EQ(Row(other, 0), ".X.X");
    EXPECT_EQ(Row(other, 1), "X.XX");

    // Undo restores the glyph as loaded.
    ASSERT_TRUE(mDocument->GetUndoList().Undo());
    CGlyphView& third = Make<CGlyphView>();
    third.SetGlyph(a, 0x41, false);
    for (int32_t row = 0; row < 6; ++row)
        EXPECT_EQ(Row(third, row), kGlyphA[row]) << "row " << row;
}

TEST_F(GlyphViewTest, CurrentGlyphViewFollowsTheDocumentUnlessLocked)
{
    CCurrGlyphView& view = Make<CCurrGlyphView>();
    const int32_t a = GlyphNamed("A");
    const int32_t b = GlyphNamed("B");
    SCurrentGlyphMsg msg;
    msg.glyph = a;
    msg.code = 0x41;
    // The view receives this because Make gave it the document. No call to SetGlyph is needed.
    mDocument->SendToListeners(kMsgCurrentGlyphChanged, &msg);
    EXPECT_EQ(view.GetGlyphNumber(), a);
    // The flag has to be used up once the first glyph has arrived.
    EXPECT_EQ(view.m_fitOnFirstGlyph, 0);

    // While locked, the view must keep "A" although the document announces "B". After unlocking,
    // the same message is sent again and is followed.
    view.m_locked = 1;
    msg.glyph = b;
    mDocument->SendToListeners(kMsgCurrentGlyphChanged, &msg);
    EXPECT_EQ(view.GetGlyphNumber(), a);
    view.m_locked = 0;
    mDocument->SendToListeners(kMsgCurrentGlyphChanged, &msg);
    EXPECT_EQ(view.GetGlyphNumber(), b);
}

TEST_F(GlyphViewTest, FollowsRenumberingInsertionAndDeletion)
{
    CGlyphView& view = Make<CGlyphView>();
    struct Case
    {
        const char* what;
        int32_t shown;
        // The functions capture by reference, so the arrays and numbers they send must stay alive
        // until the loop ends. The numbers are variables because the message carries a pointer.
        std::function<void()> send;
        int32_t expected;
    };
    GlyphIndexesArray deleted;
    deleted.Add(1);
    deleted.Add(4);
    GlyphIndexesArray deletedCurrent;
    deletedCurrent.Add(5);
    GlyphIndexesArray renumber;
    // The table is indexed by the old number and holds the new one, here in reverse order. Glyph 5
    // becomes count - 1 - 5, which is the expected count - 6.
    for (int32_t i = 0; i < Font().GetGlyphCount(); ++i)
        renumber.Add(Font().GetGlyphCount() - 1 - i);
    int32_t one = 1, five = 5, nine = 9;
    // Each deleted glyph below the shown one lowers its number by one, so deleting 1 and 4 turns 5
    // into 3. An insertion at the shown number counts as below it and moves it up to 6. Losing the
    // shown glyph or closing the font gives -1.
    const Case cases[] = {
        {"glyphs 1 and 4 deleted", 5, [&] { mDocument->SendToListeners(kMsgGlyphsDeleted, &deleted); }, 3},
        {"shown glyph among deleted", 5, [&] { mDocument->SendToListeners(kMsgGlyphsDeleted, &deletedCurrent); },
         -1},
        {"glyph below deleted", 5, [&] { mDocument->SendToListeners(kMsgGlyphDeleted, &one); }, 4},
        {"shown glyph deleted", 5, [&] { mDocument->SendToListeners(kMsgGlyphDeleted, &five); }, -1},
        {"glyph inserted below", 5, [&] { mDocument->SendToListeners(kMsgGlyphInserted, &one); }, 6},
        {"glyph inserted at it", 5, [&] { mDocument->SendToListeners(kMsgGlyphInserted, &five); }, 6},
        {"glyph inserted above", 5, [&] { mDocument->SendToListeners(kMsgGlyphInserted, &nine); }, 5},
        {"renumbered", 5, [&] { mDocument->SendToListeners(kMsgGlyphsRenumbered, &renumber); },
         Font().GetGlyphCount() - 6},
        {"font closing", 5, [&] { mDocument->SendToListeners(kMsgFontClosing, nullptr); }, -1},
    };
    for (const Case& c : cases)
    {
        // Glyph 5 is set again for each case, since some cases leave the view empty. Only messages
        // are sent and the font itself is not changed, so the cases do not affect each other.
        view.SetGlyph(c.shown, 0x30, true);
        ASSERT_EQ(view.GetGlyphNumber(), c.shown) << c.what;
        c.send();
        EXPECT_EQ(view.GetGlyphNumber(), c.expected) << c.what;
    }
}
