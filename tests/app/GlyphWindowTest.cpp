// The glyph window on a glyph of a real X11 misc font: caption, the view's
// pixels, a pencil edit reaching the font, switching glyphs, Ctrl+wheel and
// type-to-find, the tool letters, locking, command forwarding, opening
// glyphs in windows and closing with the document.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <filesystem>
#include <string>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/CCmdUI.h"
#include "editing/tools/CStEditTool.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/MetricsFileCommands.h"
#include "formats/CBDFConverter.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "fontviews/CGlyphDocFrame.h"
#include "fontviews/CGlyphDocView.h"
#include "tests/editing/TransparencyViewCheck.h"

// Qt's own delivery of a key press to the shortcut map first.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace
{
class NoWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string&) override {}
    void RefreshPanes() override { ++refreshes; }
    int refreshes = 0;
};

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

void Pump()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// The ink of a glyph's pixel read from the font.
bool Ink(const CGlyph& glyph, int32_t x, int32_t row)
{
    const uint8_t* bits = glyph.GetBitmap();
    const size_t at = size_t(row) * glyph.GetRowBytes() + size_t(x) / 8;
    return bits && at < glyph.GetBitmapSize() && ((bits[at] >> (7 - x % 8)) & 1);
}

class GlyphWindow : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        ASSERT_TRUE(StartApp({.fontDocServices = &mServices, .appServices = true}));
        t.App().m_windowFactories.glyph = [this](CFontDocument* document) -> CWnd* {
            return MakeGlyphWindow(t.App(), document);
        };
        CBDFConverter converter;
        CBmpFont* font =
            converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf");
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
    }
    void TearDown() override
    {
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        Pump();
        StopApp();
        t.App().m_windowFactories.glyph = nullptr;
    }

    CGlyphDocFrame* Open()
    {
        CZoomScroller* scroller = MakeGlyphWindow(t.App(), mDocument);
        EXPECT_NE(scroller, nullptr);
        auto* frame = scroller ? dynamic_cast<CGlyphDocFrame*>(scroller->GetParentFrame()) : nullptr;
        EXPECT_NE(frame, nullptr);
        if (frame && frame->SubWindow())
        {
            frame->SubWindow()->resize(400, 300);
            Pump();
        }
        return frame;
    }
    CBmpFont& Font() { return *mDocument->GetFont(); }
    int32_t GlyphNamed(const char* name) { return Font().FindGlyphByName(name, false).glyph; }
    std::string DocumentName()
    {
        std::string name;
        mDocument->GetDocumentName(name);
        return name;
    }
    int32_t CountGlyphWindows()
    {
        int32_t n = 0;
        for (CMDIChildWnd* child : t.App().m_pMainFrame->MDIChildren())
            if (child->SendMessage(WM_GET_WINDOW_KIND) == 5003)
                ++n;
        return n;
    }

    DocServices mServices;
    CFontDocument* mDocument = nullptr;
};
} // namespace

TEST_F(GlyphWindow, CaptionNamesTheGlyphItsCodePointsAndTheFont)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWindowText(), "Glyph");
    EXPECT_EQ(frame->SendMessage(WM_GET_WINDOW_KIND), 5003);
    EXPECT_EQ(frame->GetDocView()->SendMessage(WM_GET_WINDOW_KIND), 5003);

    const int32_t a = GlyphNamed("A");
    ASSERT_GE(a, 0);
    frame->ShowGlyph(a);
    const std::string codes = Font().GetGlyph(a)->GetUnicodesText();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(frame->GetWindowText(), "Glyph - A (" + codes + ") from " + DocumentName());
    EXPECT_EQ(frame->GetCurrentGlyph().glyph, a);

    // Without a name and code points: an empty name between the words.
    CGlyph* glyph = Font().GetGlyph(a);
    glyph->ClearNameAndUnicodes();
    ASSERT_EQ(glyph->GetName(), "");
    ASSERT_EQ(glyph->GetUnicodesText(), "");
    SGlyphChangedMsg change;
    change.glyph = a;
    mDocument->SendToListeners(kMsgGlyphChanged, &change);
    EXPECT_EQ(frame->GetWindowText(), "Glyph -  from " + DocumentName());

    frame->ShowGlyph(-1);
    EXPECT_EQ(frame->GetWindowText(), "Glyph");
}

TEST_F(GlyphWindow, ViewPaintsTheGlyphsPixels)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const int32_t a = GlyphNamed("A");
    frame->SetGlyph(a, 0x41, 0);
    CGlyphDocView* view = frame->GetDocView();
    ASSERT_NE(view, nullptr);
    view->GetScroller()->SetZoom(8, nullptr);
    view->RedrawWindow();
    Pump();
    const PixPoint o = view->GetGlyphOrigin();
    const QImage& surface = view->GetSurface();
    int32_t checked = 0;
    for (int32_t row = 0; row < 6; ++row)
        for (int32_t x = 0; x < 4; ++x)
        {
            const PixPoint p = view->ImageToViewPoint(PixPoint{o.x + x, o.y - 5 + row});
            // The middle of the zoomed pixel, clear of the grid lines.
            const int32_t px = p.x + 4, py = p.y + 4;
            if (px < 0 || py < 0 || px >= surface.width() || py >= surface.height())
                continue;
            const bool black = (surface.pixel(px, py) & 0xFFFFFF) == 0;
            EXPECT_EQ(black, kGlyphA[row][x] == 'X') << "row " << row << " x " << x;
            ++checked;
        }
    EXPECT_EQ(checked, 24) << "client " << view->GetClientRect().Width() << "x" << view->GetClientRect().Height()
                           << " surface " << surface.width() << "x" << surface.height() << " origin " << o.x << ","
                           << o.y << " at " << view->ImageToViewPoint(o).x << "," << view->ImageToViewPoint(o).y
                           << " zoom " << view->GetScroller()->GetZoom();
}

TEST_F(GlyphWindow, PencilEditThroughTheViewReachesTheGlyph)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    const int32_t a = GlyphNamed("A");
    frame->SetGlyph(a, 0x41, 0);
    CGlyphDocView* view = frame->GetDocView();
    view->GetScroller()->SetZoom(8, nullptr);
    Pump();
    // The pencil through the frame's routing, as the tool key sends it.
    EXPECT_TRUE(frame->OnCommand(3305));
    ASSERT_NE(view->GetCurrentTool(), nullptr);
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), 3305);

    const int32_t undoBefore = mDocument->GetUndoList().GetCount();
    ASSERT_FALSE(Ink(*Font().GetGlyph(a), 3, 0));
    // The deferred commit stores the image into the font.
    ClickGlyphPixel(*view, 3, -5, 4);
    EXPECT_FALSE(view->IsImageDirty());
    const CGlyph& glyph = *Font().GetGlyph(a);
    EXPECT_TRUE(Ink(glyph, 3, 0));
    EXPECT_TRUE(Ink(glyph, 1, 0));
    EXPECT_FALSE(Ink(glyph, 0, 0));
    EXPECT_EQ(mDocument->GetUndoList().GetCount(), undoBefore + 1);
    EXPECT_TRUE(mDocument->IsModified());
}

TEST_F(GlyphWindow, ShowGlyphWheelAndTypeToFindSwitchGlyphs)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CGlyphDocView* view = frame->GetDocView();
    const int32_t a = GlyphNamed("A"), b = GlyphNamed("B");
    ASSERT_GE(b, 0);
    frame->ShowGlyph(a);
    EXPECT_EQ(view->GetGlyphNumber(), a);
    frame->ShowGlyph(b);
    EXPECT_EQ(view->GetGlyphNumber(), b);
    EXPECT_EQ(frame->GetWindowText().rfind("Glyph - B (", 0), 0u);

    // Ctrl+wheel towards the user: the next glyph, away: back again.
    const int32_t start = view->GetGlyphNumber();
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, uint16_t(-120)), MAKELPARAM(10, 10));
    const int32_t next = view->GetGlyphNumber();
    EXPECT_NE(next, start);
    EXPECT_GE(next, 0);
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, uint16_t(120)), MAKELPARAM(10, 10));
    EXPECT_EQ(view->GetGlyphNumber(), start);
    // A plain wheel leaves the glyph.
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(-120)), MAKELPARAM(10, 10));
    EXPECT_EQ(view->GetGlyphNumber(), start);

    // Typing: one character finds its glyph; A then B within a second looks
    // for "AB" first and, without such a glyph, B.
    const uint32_t t0 = 100000;
    EXPECT_EQ(view->TypeToFind('A', t0), 1);
    EXPECT_EQ(view->GetGlyphNumber(), a);
    ASSERT_LT(GlyphNamed("AB"), 0);
    EXPECT_EQ(view->TypeToFind('B', t0 + 500), 1);
    EXPECT_STREQ(view->GetTypedText(), "AB");
    EXPECT_EQ(view->GetGlyphNumber(), b);
    // With a glyph named "AB", the same keys find it.
    const int32_t c = GlyphNamed("C");
    Font().GetGlyph(c)->SetNameWithUnicodes("AB");
    ASSERT_EQ(GlyphNamed("AB"), c);
    view->TypeToFind('A', t0 + 3000);
    EXPECT_STREQ(view->GetTypedText(), "A");
    view->TypeToFind('B', t0 + 3999);
    EXPECT_EQ(view->GetGlyphNumber(), c);
    // More than a second later the text restarts.
    view->TypeToFind('B', t0 + 5000);
    EXPECT_STREQ(view->GetTypedText(), "B");
    EXPECT_EQ(view->GetGlyphNumber(), b);
    // Control characters and space are not taken.
    EXPECT_EQ(view->TypeToFind(' ', t0 + 5100), 0);
    EXPECT_EQ(view->TypeToFind('\x01', t0 + 5100), 0);
    // The text never overflows: 80 characters without a pause.
    for (int i = 0; i < 80; ++i)
        view->TypeToFind('x', t0 + 6000 + uint32_t(i));
    EXPECT_LT(std::string(view->GetTypedText()).size(), 64u);
}

TEST_F(GlyphWindow, ALetterTypedOverTheUnlockedViewFindsItsGlyph)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CGlyphDocView* view = frame->GetDocView();
    frame->ShowGlyph(GlyphNamed("A"));
    ASSERT_FALSE(view->KeysLockedFlag());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QApplication::sendEvent(view->GetSafeHwnd(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, "q");
    QApplication::sendEvent(view->GetSafeHwnd(), &release);
    EXPECT_STREQ(view->GetTypedText(), "q");
    EXPECT_EQ(view->GetGlyphNumber(), GlyphNamed("q"));
    EXPECT_EQ(frame->GetWindowText().rfind("Glyph - q (", 0), 0u);
}

TEST_F(GlyphWindow, TypedGlyphShowsInTheViewWhenNoGlyphWindowHostsIt)
{
    // The font window's glyph pane hosts the same view in a plain scroller.
    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
    auto* scroller = new CZoomScroller;
    ASSERT_TRUE(scroller->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &host, 1));
    auto* view = new CGlyphDocView;
    ASSERT_EQ(scroller->AttachView(view, 0), 0);
    view->SetDocument(mDocument);
    EXPECT_EQ(view->GetGlyphWindow(), nullptr);
    EXPECT_EQ(view->TypeToFind('B', 1000), 1);
    EXPECT_EQ(view->GetGlyphNumber(), GlyphNamed("B"));
    scroller->DestroyWindow();
    delete scroller;
    host.DestroyWindow();
}

TEST_F(GlyphWindow, ToolLettersSelectToolsOnlyWhileTheKeysAreLocked)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->ShowGlyph(GlyphNamed("A"));
    CGlyphDocView* view = frame->GetDocView();
    QWidget* top = t.App().m_pMainFrame->GetSafeHwnd();
    top->activateWindow();
    frame->MDIActivate();
    view->SetFocus();
    Pump();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view->GetSafeHwnd();
    auto press = [&](int key, const QString& text) {
        if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier, text, false, 1))
            return;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    };
    frame->OnCommand(1436);
    ASSERT_EQ(view->GetCurrentTool()->GetToolId(), 1436);

    // Unlocked: the letter stays with the view.
    ASSERT_FALSE(view->KeysLockedFlag());
    press(Qt::Key_B, "b");
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), 1436);

    // Locked (the view's lock command through the frame): letters select tools.
    EXPECT_TRUE(frame->OnCommand(51494));
    ASSERT_TRUE(view->KeysLockedFlag());
    const struct
    {
        int key;
        const char* text;
        int32_t tool;
    } keys[] = {{Qt::Key_B, "b", 3306}, {Qt::Key_E, "e", 3307}, {Qt::Key_Z, "z", 3348},
                {Qt::Key_L, "l", 3309}, {Qt::Key_S, "s", 1436}};
    for (const auto& k : keys)
    {
        press(k.key, k.text);
        ASSERT_NE(view->GetCurrentTool(), nullptr);
        EXPECT_EQ(view->GetCurrentTool()->GetToolId(), k.tool) << k.text;
    }
    // C has no tool in a glyph window.
    press(Qt::Key_C, "c");
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), 1436);
    frame->OnCommand(51494);
}

TEST_F(GlyphWindow, ToolKeyTableIsTheGlyphWindowsOwn)
{
    std::string letters;
    for (const CGlyphDocFrame::SToolKey* k = CGlyphDocFrame::ToolKeys(); k->key; ++k)
        letters += k->key;
    EXPECT_EQ(letters, "SAWPBEFLGROTIZM");
    for (const CGlyphDocFrame::SToolKey* k = CGlyphDocFrame::ToolKeys(); k->key; ++k)
        EXPECT_TRUE((k->key != 'Z' && k->key != 'I') || k->command == 3348u) << k->key;
}

TEST_F(GlyphWindow, DocumentCommandsGoToTheDocumentAfterTheView)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    for (UINT id : {40501u, 40552u, 40553u, 3408u, 57603u, 57604u, 32888u, 32867u, 32899u})
        EXPECT_TRUE(CGlyphDocFrame::IsDocumentCommand(id)) << id;
    for (UINT id : {40500u, 40554u, 57632u, 3305u})
        EXPECT_FALSE(CGlyphDocFrame::IsDocumentCommand(id)) << id;
    // Save's state comes from the document: an unmodified font cannot be saved.
    CCmdUI ui(57603);
    EXPECT_TRUE(frame->OnCmdMsg(57603, CN_UPDATE_COMMAND_UI, &ui));
    // A view-option command is the view's: the grid toggles.
    CGlyphDocView* view = frame->GetDocView();
    const bool grid = view->GetShowGrid();
    EXPECT_TRUE(frame->OnCommand(32959));
    EXPECT_NE(view->GetShowGrid(), grid);
}

TEST_F(GlyphWindow, LockedWindowIgnoresCloseAndTheDocumentClosesIt)
{
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    QPointer<QMdiSubWindow> sub = frame->SubWindow();
    ASSERT_FALSE(sub.isNull());
    frame->SendMessage(WM_LOCK_WINDOWS, 1, 0);
    EXPECT_TRUE(frame->IsLocked());
    EXPECT_FALSE(frame->IsWindowEnabled());
    frame->SendMessage(WM_CLOSE);
    Pump();
    ASSERT_FALSE(sub.isNull());
    frame->SendMessage(WM_LOCK_WINDOWS, 0, 0);
    EXPECT_TRUE(frame->IsWindowEnabled());

    // The font document closes: so does its glyph window.
    mDocument->CloseDocument();
    mDocument = nullptr;
    Pump();
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(CountGlyphWindows(), 0);
}

TEST_F(GlyphWindow, EditGlyphReusesTheDocumentsWindowUnlessANewOneIsAsked)
{
    const int32_t a = GlyphNamed("A"), b = GlyphNamed("B");
    EXPECT_EQ(FindGlyphWindowOf(*mDocument), nullptr);
    EditGlyphInWindow(*mDocument, a, 0x41, false);
    ASSERT_EQ(CountGlyphWindows(), 1);
    CGlyphViewWindow* first = FindGlyphWindowOf(*mDocument);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCurrentGlyph().glyph, a);
    EXPECT_GT(mServices.window.refreshes, 0);

    // The same window switches to another glyph.
    EditGlyphInWindow(*mDocument, b, 0x42, false);
    EXPECT_EQ(CountGlyphWindows(), 1);
    EXPECT_EQ(first->GetCurrentGlyph().glyph, b);

    // A new window on request; asking for a shown glyph brings its window up.
    EditGlyphInWindow(*mDocument, a, 0x41, true);
    EXPECT_EQ(CountGlyphWindows(), 2);
    EditGlyphInWindow(*mDocument, b, 0x42, false);
    EXPECT_EQ(CountGlyphWindows(), 2);
    EXPECT_EQ(t.App().m_pMainFrame->MDIGetActive(), dynamic_cast<CMDIChildWnd*>(first));
    EXPECT_EQ(first->GetCurrentGlyph().glyph, b);
}

// A glyph of a 32-bit font with transparent pixels shows the checkerboard of
// the chosen size behind them, read from the painted view.
TEST_F(GlyphWindow, CheckerboardShowsBehindTransparentPixelsOfA32BitGlyph)
{
    const int32_t a = GlyphNamed("A");
    ASSERT_GE(a, 0);
    Font().SetDepth(32);
    CGlyph* glyph = Font().GetGlyph(a);
    CPixMap pixels(PixRect{0, -6, 6, 0}, 32, nullptr, 0, nullptr, false);
    for (int32_t y = -6; y < 0; ++y)
        for (int32_t x = 0; x < 6; ++x)
            pixels.SetPixel(x, y, x < 3 ? 0x00FFFFFFu : 0xFF0000FFu);
    glyph->SetDepth(32);
    glyph->SetBitmap(pixels);
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->SetGlyph(a, 0x41, 0);
    CGlyphDocView* view = frame->GetDocView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetImage(), nullptr);
    ASSERT_EQ(view->GetImage()->Depth(), 32);
    view->GetScroller()->SetZoom(16, nullptr);
    using transparency_test::ColoursBehindTransparentPixels;
    for (UINT grid : {kEditCmdTransparencySmallGrid, kEditCmdTransparencyLargeGrid}) {
        view->OnCmdMsg(grid, CN_COMMAND, nullptr);
        // The glyph view draws its metric lines over the image: the two
        // checker colours show between them.
        int blocks = 0;
        const std::set<uint32_t> seen = ColoursBehindTransparentPixels(*view, &blocks);
        EXPECT_TRUE(seen.count(0xC0C0C0u) && seen.count(0xFFFFFFu)) << grid;
        EXPECT_GT(blocks, 0);
    }
}

// In a glyph window of a kerned font, File > Close closes that window (the
// font stays open) and File > Export > Metrics is there.
TEST_F(GlyphWindow, CloseAndExportMetricsWorkInTheGlyphWindow)
{
    Font().GetGlyphs().SetKerning(GlyphNamed("A"), GlyphNamed("V"), -1);
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = t.App().m_pMainFrame;
    ASSERT_EQ(main->MDIGetActive(), static_cast<CMDIChildWnd*>(frame));
    for (UINT id : {57602u, 35004u, 35005u})
    {
        CCmdUI ui(id);
        EXPECT_TRUE(main->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
        EXPECT_EQ(ui.IsEnabled(), id != 35004u || CanImportMetrics(*mDocument)) << id;
    }
    QPointer<QMdiSubWindow> sub = frame->SubWindow();
    EXPECT_TRUE(main->OnCmdMsg(57602, CN_COMMAND, nullptr));
    Pump();
    EXPECT_TRUE(sub.isNull());
    EXPECT_EQ(CountGlyphWindows(), 0);
    ASSERT_NE(mDocument->GetFont(), nullptr);
    // Without a window Close is grey.
    CCmdUI none(57602);
    main->OnCmdMsg(57602, CN_UPDATE_COMMAND_UI, &none);
    EXPECT_FALSE(none.IsEnabled());
}

// Copy in a glyph window without a selection puts the whole image on the
// clipboard; its standard bitmap is made opaque over white.
TEST_F(GlyphWindow, CopiedBitmapIsFlattenedOverWhite)
{
    const int32_t a = GlyphNamed("A");
    ASSERT_GE(a, 0);
    Font().SetDepth(32);
    const uint32_t colours[4] = {0x80000000u, 0x00FFFFFFu, 0xFF0000FFu, 0x40FF0000u};
    CPixMap pixels(PixRect{0, -2, 2, 0}, 32, nullptr, 0, nullptr, false);
    for (int32_t i = 0; i < 4; ++i)
        pixels.SetPixel(i % 2, -2 + i / 2, colours[i]);
    CGlyph* glyph = Font().GetGlyph(a);
    glyph->SetDepth(32);
    glyph->SetBitmap(pixels);
    CGlyphDocFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    frame->SetGlyph(a, 0x41, 0);
    const CPixMap* image = frame->GetDocView()->GetImage();
    ASSERT_NE(image, nullptr);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(frame->OnCmdMsg(57634, CN_COMMAND, nullptr));
    const QImage png = ClipboardImage();
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(png.size(), QSize(image->Width(), image->Height()));
    for (int32_t y = 0; y < png.height(); ++y)
        for (int32_t x = 0; x < png.width(); ++x)
        {
            RGBAColor flat(image->GetPixel(image->Bounds().left + x, image->Bounds().top + y));
            flat.FlattenOverWhite();
            EXPECT_EQ(png.pixel(x, y), QRgb(flat.value)) << x << "," << y;
        }
}
