// The glyph view's display commands, what they draw, the options they read
// and write, its state record, the paste position and the relative-offset
// clipboard record, on a glyph of an X11 misc font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CCurrGlyphView.h"
#include "fontviews/CGlyphMetricsTool.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/Clipboard.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
// Drives a glyph view through its command, message, state and clipboard entry points and checks
// the flags, options, pixels and positions that come out. The fixture imports a small BDF font,
// wraps it in a handler and a document, and hosts a view that can paint without a screen update.
// Commands go in through OnCmdMsg, and colours are read back from the view's surface after a
// paint. The application options are state shared by the whole process, so they are saved before
// each test and put back afterwards. The services are installed before the document is created,
// and the view is destroyed before the document closes.
class NoWindow : public CFontDocumentWindow
{
public:
    void SetTitle(const std::string&) override {}
    // Counting the calls lets a test see that Open Font Window reached this window exactly once.
    void BringToFront() override { ++raised; }
    int raised = 0;
};

// Gives the document the address of a member window, so this object has to outlive the document's
// use of it. The fixture keeps it as a member and closes the document in TearDown, before members
// are destroyed.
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

// A glyph view that paints its back buffer.
class PaintedGlyphView : public CCurrGlyphView
{
public:
    // The canvas takes its paint data from the CPaintDC, so that object is declared first and
    // lives until the flush. PaintView has to run between BeginOffscreen and FlushOffscreen. Tests
    // then read the result through GetSurface.
    void OnPaint()
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        PaintView(canvas);
        canvas.FlushOffscreen(1);
    }
    DECLARE_MESSAGE_MAP()
};

// Only WM_PAINT is handled here. Other messages and the commands continue to the map of
// CCurrGlyphView, so the tests exercise its real handlers.
BEGIN_MESSAGE_MAP(PaintedGlyphView, CCurrGlyphView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

constexpr uint32_t kWhite = 0xFFFFFF;

class GlyphViewCommandsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        // An options object that already exists is used as it is. Otherwise the fixture owns one,
        // and constructing it has to make it current, because the next lines dereference
        // Current().
        if (!SAppOptions::Current())
            mOwnOptions = std::make_unique<SAppOptions>();
        // The copy is taken before SetDefaults overwrites the values, so that TearDown can restore
        // what was there. Each test then starts from the same defaults.
        mSavedOptions = std::make_unique<SAppOptions>(*SAppOptions::Current());
        SAppOptions::Current()->SetDefaults();
        SetFontDocServices(&mServices);
        CBDFConverter converter;
        CBmpFont* font =
            converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf");
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs. That is why
        // TearDown checks mDocument before closing it.
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mHost.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
        mHost.ShowWindow(SW_SHOW);
        mView = std::make_unique<PaintedGlyphView>();
        mView->CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &mHost, 3);
        // The size is sent by hand, so the view knows its client area before the document and
        // glyph arrive, without waiting for the event loop.
        mView->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 200));
        mView->SetDocument(mDocument);
        // The pixel offsets that the tests pass to Painted are chosen for this zoom. The grid is
        // turned off next because its lines could colour blank pixels that the tests expect to be
        // white.
        mView->SetZoomCode(8);
        mView->SetShowGrid(false);
        mView->SetGlyph(GlyphNamed("A"), 0x41, true);
        ASSERT_NE(mView->GetImage(), nullptr);
    }
    void TearDown() override
    {
        // The view goes first because it was given the document pointer. The services are removed
        // only after the document has closed, since its window belongs to them.
        mView.reset();
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        SetFontDocServices(nullptr);
        *SAppOptions::Current() = *mSavedOptions;
    }

    CBmpFont& Font() { return *mDocument->GetFont(); }
    int32_t GlyphNamed(const char* name) { return Font().FindGlyphByName(name, false).glyph; }
    // Takes the route of a menu command. The result is true when a handler in the view's command
    // chain took the id, so a missing map entry fails the test's ASSERT.
    bool Command(UINT id) { return mView->OnCmdMsg(id, CN_COMMAND, nullptr); }
    // The update handler writes its check mark and enabled state into ui, which is returned for
    // the test to query. The command itself is not run.
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        mView->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui;
    }
    // The painted colour (0xRRGGBB) at the client point of an image point,
    // shifted by (dx, dy) view pixels.
    uint32_t Painted(PixPoint image, int dx = 0, int dy = 0)
    {
        const PixPoint v = mView->ImageToViewPoint(image);
        // The mask drops the alpha byte so that the value compares with kWhite. The surface holds
        // the last paint, so a test calls Paint after a command before it reads colours.
        return mView->GetSurface().pixel(v.x + dx, v.y + dy) & 0xFFFFFF;
    }
    // SendMessage returns after the handler has run, so the surface is up to date on the next
    // line.
    void Paint() { mView->SendMessage(WM_PAINT); }

    SAppOptions& Opt() { return *SAppOptions::Current(); }
    // Stays empty when the options existed before the test. Members are destroyed after TearDown,
    // so the restore there still finds the object.
    std::unique_ptr<SAppOptions> mOwnOptions;
    std::unique_ptr<SAppOptions> mSavedOptions;
    DocServices mServices;
    CFontDocument* mDocument = nullptr;
    CWnd mHost;
    std::unique_ptr<PaintedGlyphView> mView;
};

} // namespace

TEST_F(GlyphViewCommandsTest, EachDisplayCommandTogglesItsFlagAndOption)
{
    struct Case
    {
        UINT id;
        // Pointers to members let one loop check the view's flag and the stored option for every
        // command.
        int32_t CGlyphView::*flag;
        int32_t SAppOptions::*option;
    };
    const Case cases[] = {
        {kCmdShowOutline, &CGlyphView::m_showOutline, &SAppOptions::EditorShowOutline},
        {kCmdShowGlyphMetrics, &CGlyphView::m_showGlyphMetrics, &SAppOptions::GlyphMetrics},
        {kCmdShowFontMetrics, &CGlyphView::m_showFontMetrics, &SAppOptions::EditorAscent},
        {kCmdShowBaseline, &CGlyphView::m_showBaseline, &SAppOptions::GlyphBaseline},
        {kCmdShowFontBBox, &CGlyphView::m_showFontBBox, &SAppOptions::FontBBX},
        {kCmdShowTemplateBBox, &CGlyphView::m_showTemplateBBox, &SAppOptions::TemplateBBX},
    };
    for (const Case& c : cases) {
        // The starting value is read and not assumed, so the check holds for either default. From
        // 1, the first command gives flag, option and check mark 0, and the second brings all
        // three back to 1.
        const int32_t before = (*mView).*c.flag;
        ASSERT_TRUE(Command(c.id)) << c.id;
        EXPECT_EQ((*mView).*c.flag, before ? 0 : 1) << c.id;
        EXPECT_EQ(Opt().*c.option, before ? 0 : 1) << c.id;
        CCmdUI ui = Update(c.id);
        EXPECT_EQ(ui.GetCheck(), before ? 0 : 1) << c.id;
        EXPECT_TRUE(ui.IsEnabled()) << c.id;
        ASSERT_TRUE(Command(c.id));
        EXPECT_EQ((*mView).*c.flag, before) << c.id;
        EXPECT_EQ(Opt().*c.option, before) << c.id;
        EXPECT_EQ(Update(c.id).GetCheck(), before ? 1 : 0) << c.id;
    }
    // The side panels' buttons reach the view as broadcasts.
    const int32_t shown = mView->m_showFontMetrics;
    // The command id itself serves as the message number here. Two broadcasts bring the flag back
    // to its starting value.
    mView->ListenToMessage(int32_t(kCmdShowFontMetrics), nullptr);
    EXPECT_EQ(mView->m_showFontMetrics, shown ? 0 : 1);
    mView->ListenToMessage(int32_t(kCmdShowFontMetrics), nullptr);
    EXPECT_EQ(mView->m_showFontMetrics, shown);
    // The grid is the zoom view's own flag.
    Opt().ShowGrid = 0;
    ASSERT_TRUE(Command(kCmdShowGrid));
    EXPECT_TRUE(mView->GetShowGrid());
    EXPECT_EQ(Opt().ShowGrid, 1);
    EXPECT_EQ(Update(kCmdShowGrid).GetCheck(), 1);
}

TEST_F(GlyphViewCommandsTest, ReadsTheShowFlagsFromTheEditorOptions)
{
    Opt().GlyphMetrics = 0;
    Opt().GlyphBaseline = 1;
    Opt().FontBBX = 1;
    Opt().EditorAscent = 0;
    Opt().TemplateBBX = 1;
    Opt().EditorShowOutline = 0;
    // Zeros and ones are mixed so that a flag filled from an option with the other value is
    // noticed.
    mView->ReadBackgroundSettings();
    EXPECT_EQ(mView->m_showGlyphMetrics, 0);
    EXPECT_EQ(mView->m_showBaseline, 1);
    EXPECT_EQ(mView->m_showFontBBox, 1);
    EXPECT_EQ(mView->m_showFontMetrics, 0);
    EXPECT_EQ(mView->m_showTemplateBBox, 1);
    EXPECT_EQ(mView->m_showOutline, 0);
    // The hot lines count as shown with the baseline alone, since both metrics groups are off.
    // Once the baseline is off too the answer is 0, although both boxes are still on, so boxes do
    // not count.
    EXPECT_EQ(mView->ShowsHotLines(), 1);
    Opt().GlyphBaseline = 0;
    mView->ReadBackgroundSettings();
    EXPECT_EQ(mView->ShowsHotLines(), 0);
}

TEST_F(GlyphViewCommandsTest, MetricLinesAreDrawnOnlyWhileShown)
{
    // Glyph "A" has a blank right column and a blank bottom row; the lines
    // cross white pixels there. With one-pixel lines a line is drawn at the
    // view position of its value.
    Opt().OnePixelWideLine = 1;
    const PixPoint o = mView->GetGlyphOrigin();
    // The advance line is vertical and the other two are horizontal, so the samples are moved
    // along the line: 3 view pixels down for the advance, 3 right for the ascender and baseline.
    // Column o.x + 3 is the blank right column of "A".
    const PixPoint advance{mView->GetAdvancePosition(), o.y - 3};
    const PixPoint ascender{o.x + 3, o.y - Font().GetDimensions().FONT_ASCENT};
    const PixPoint baseline{o.x + 3, o.y};
    Paint();
    // All three groups have to be visible at this point without any command. The toggles below
    // would otherwise turn them on instead of off.
    EXPECT_NE(Painted(advance, 0, 3), kWhite);
    EXPECT_NE(Painted(ascender, 3, 0), kWhite);
    EXPECT_NE(Painted(baseline, 3, 0), kWhite);
    // Away from every line the blank pixels stay white.
    EXPECT_EQ(Painted(PixPoint{o.x + 3, o.y - 2}, 4, 4), kWhite);

    ASSERT_TRUE(Command(kCmdShowGlyphMetrics));
    Paint();
    EXPECT_EQ(Painted(advance, 0, 3), kWhite);
    EXPECT_NE(Painted(baseline, 3, 0), kWhite) << "the baseline is a group of its own";
    EXPECT_NE(Painted(ascender, 3, 0), kWhite);

    ASSERT_TRUE(Command(kCmdShowFontMetrics));
    ASSERT_TRUE(Command(kCmdShowBaseline));
    Paint();
    EXPECT_EQ(Painted(ascender, 3, 0), kWhite);
    EXPECT_EQ(Painted(baseline, 3, 0), kWhite);
}

TEST_F(GlyphViewCommandsTest, FontBoundingBoxTintsOutsideAndTemplateBoxInside)
{
    // No lines, so that only the boxes change pixels.
    mView->m_showGlyphMetrics = mView->m_showBaseline = mView->m_showFontMetrics = 0;
    const PixPoint o = mView->GetGlyphOrigin();
    const SGlyphRect box = Font().GetBoundsRect();
    // The box is measured from the origin with y growing downwards: top -5 to bottom 1 is 6 rows,
    // five above the baseline row and the baseline row itself.
    ASSERT_EQ(box.left, 0);
    ASSERT_EQ(box.top, -5);
    ASSERT_EQ(box.bottom, 1);
    // The sample at o.x - 1 must still lie inside the image.
    ASSERT_GT(o.x, 0);
    // A white image pixel left of the font box, and a blank one inside it.
    const PixPoint outside{o.x - 1, o.y - 2};
    const PixPoint inside{o.x + 3, o.y - 2};
    Paint();
    // Both samples must start white, so that a later change can only come from a box.
    ASSERT_EQ(Painted(outside, 4, 4), kWhite);
    ASSERT_EQ(Painted(inside, 4, 4), kWhite);

    ASSERT_TRUE(Command(kCmdShowFontBBox));
    Paint();
    // "Colors" "BBX" 0x801010 at 10 percent over white.
    const uint32_t tinted = Painted(outside, 4, 4);
    EXPECT_NE(tinted, kWhite);
    // Worked out per channel with whole numbers: red is 255 - 239 / 10 = 232 and blue is 255 - 127
    // / 10 = 243. The tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(int(tinted >> 16), 255 - (255 - 0x10) / 10, 2);
    EXPECT_NEAR(int(tinted & 0xFF), 255 - (255 - 0x80) / 10, 2);
    EXPECT_EQ(Painted(inside, 4, 4), kWhite);

    // The template box: 24 x 24 on the baseline, centred on the advance.
    ASSERT_TRUE(Command(kCmdShowFontBBox));
    // The font box has just been switched off again, so a tint seen now belongs to the template
    // box alone.
    ASSERT_TRUE(Command(kCmdShowTemplateBBox));
    Paint();
    EXPECT_NE(Painted(inside, 4, 4), kWhite);
    EXPECT_EQ(Painted(PixPoint{o.x + 3, o.y + 1}, 4, 4), kWhite) << "below the baseline";
}

TEST_F(GlyphViewCommandsTest, StateRecordKeepsTheAdvanceAndChecksTheSelection)
{
    const int32_t advance = mView->GetAdvancePosition();
    LHandleStream stream;
    mView->WriteState(stream);
    // The value is moved away first, so that only the record can bring the old advance back.
    mView->SetAdvancePosition(advance + 5);
    // Writing leaves the position at the end of the record, so it is rewound before reading.
    stream.SetPosition(0);
    mView->ReadState(stream);
    EXPECT_EQ(mView->GetAdvancePosition(), advance);

    // A record written with a selection does not fit a view without one.
    LHandleStream withSelection;
    mView->SelectRect(PixRect{0, 0, 2, 2}, kCombineReplace);
    ASSERT_TRUE(mView->HasSelection());
    mView->WriteState(withSelection);
    mView->ResetSelection();
    withSelection.SetPosition(0);
    // The mismatch is reported by throwing a plain int32_t error code. FAIL is reached only when
    // ReadState returns normally, and an exception of another type would fail the test in the
    // framework.
    try {
        mView->ReadState(withSelection);
        FAIL() << "no exception";
    } catch (int32_t error) {
        EXPECT_EQ(error, kErrAssert);
    }
}

TEST_F(GlyphViewCommandsTest, PastePositionFollowsThePastingOption)
{
    const PixPoint o = mView->GetGlyphOrigin();
    const PixRect image = mView->GetImage()->Bounds();
    const PixRect pasted{0, 0, 3, 2};
    // misc4x6: ascent 5, font box 4 x 6 with y offset -1.
    struct Case
    {
        int32_t mode;
        PixPoint expected;
    };
    // The pasted block is 3 wide and 2 high. Mode 0 rests it on the origin row (y - 2), mode 1
    // puts its top at the ascent (y - 5), and mode 2 centres it in the image. Mode 3 centres it in
    // the font box: x + (4 - 3) / 2 = x + 0, and y + 2 - 6 + 1 = y - 3. Mode 7 matches no rule and
    // leaves the output as it was.
    const Case cases[] = {
        {0, {o.x, o.y - 2}},
        {1, {o.x, o.y - 5}},
        {2, {(image.right - image.left - 3) / 2, (image.bottom - image.top - 2) / 2}},
        {3, {o.x + 0 + (4 - 3) / 2, o.y + (6 - 2) / 2 - 6 + 1}},
        {7, {-9, -9}},
    };
    for (const Case& c : cases) {
        Opt().Position = c.mode;
        PixRect rect = pasted;
        // The start value of -9 shows whether the call wrote a position at all.
        PixPoint out{-9, -9};
        mView->AdjustPastePosition(rect, out);
        EXPECT_EQ(out.x, c.expected.x) << "mode " << c.mode;
        EXPECT_EQ(out.y, c.expected.y) << "mode " << c.mode;
    }
}

TEST_F(GlyphViewCommandsTest, RelativeOffsetPutsAPasteAtTheSamePlaceFromAnotherOrigin)
{
    // Registering the same name again gives the same format number, so the test can find the
    // record that the view writes.
    const UINT format = RegisterClipboardFormat("Pixmarque Relative Offset");
    QApplication::clipboard()->clear();
    PixPoint point{1, 1};
    EXPECT_FALSE(mView->IsPastePointFixed(point)) << "no record on the clipboard";
    EXPECT_EQ(point.x, 1);

    // Copy a selection 2 pixels right of and 3 above the origin of "A".
    const PixPoint o = mView->GetGlyphOrigin();
    mView->SelectRect(PixRect{o.x + 2, o.y - 3, o.x + 4, o.y - 1}, kCombineReplace);
    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(EmptyClipboard());
    // Runs while the clipboard is open and already emptied, because the record is added to the
    // open clipboard. Emptying it afterwards would lose the record.
    mView->OnBeforeCopy();
    ASSERT_TRUE(CloseClipboard());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(GetClipboardData(format, bytes));
    // Two 32-bit little-endian integers, x then y, measured from the glyph origin to the
    // selection's top left corner: 2, and -3 as FD FF FF FF.
    const std::vector<uint8_t> expected{2, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);

    // Another glyph with another origin.
    mView->ResetSelection();
    mView->SetGlyph(GlyphNamed("j"), 'j', false);
    const PixPoint o2 = mView->GetGlyphOrigin();
    point = PixPoint{0, 0};
    // The stored offset (2, -3) is added to the origin of "j", not to that of the glyph it was
    // copied from.
    EXPECT_TRUE(mView->IsPastePointFixed(point));
    EXPECT_EQ(point.x, o2.x + 2);
    EXPECT_EQ(point.y, o2.y - 3);

    // A record of the wrong size is outside data that is not used.
    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(EmptyClipboard());
    const uint8_t shortRecord[3] = {1, 2, 3};
    ASSERT_TRUE(SetClipboardData(format, shortRecord, sizeof shortRecord));
    ASSERT_TRUE(CloseClipboard());
    point = PixPoint{7, 7};
    // Three bytes stand where eight are expected. The answer is still true, but the point keeps
    // its 7, 7.
    EXPECT_TRUE(mView->IsPastePointFixed(point));
    EXPECT_EQ(point.x, 7);
    EXPECT_EQ(point.y, 7);
}

TEST_F(GlyphViewCommandsTest, OtherCommandsOfTheGlyphView)
{
    // The metrics tool.
    EXPECT_EQ(Update(kCmdMetricsTool).GetCheck(), 0);
    ASSERT_TRUE(Command(kCmdMetricsTool));
    ASSERT_NE(mView->GetCurrentTool(), nullptr);
    EXPECT_EQ(mView->GetCurrentTool()->GetToolId(), kGlyphMetricsToolId);
    EXPECT_EQ(mView->GetCurrentTool()->GetStatusTextId(), kGlyphMetricsToolHint);
    EXPECT_EQ(Update(kCmdMetricsTool).GetCheck(), 1);
    // An id that the view has no tool for gives null.
    EXPECT_EQ(mView->CreateViewTool(1436), nullptr);

    // Open Font Window raises the document's window.
    EXPECT_TRUE(Update(kCmdOpenFontWindow).IsEnabled());
    ASSERT_TRUE(Command(kCmdOpenFontWindow));
    EXPECT_EQ(mServices.window.raised, 1);

    // Properties is disabled while the document is busy.
    mDocument->SetBusy(true);
    EXPECT_FALSE(Update(kCmdGlyphProperties).IsEnabled());
    mDocument->SetBusy(false);

    // Next and Previous move through the cells.
    const int32_t a = mView->GetGlyphNumber();
    ASSERT_TRUE(Command(kCmdNextGlyph));
    // Which glyph comes next depends on the font's cells, so only a change is checked. Previous
    // must then return to exactly the starting glyph.
    EXPECT_NE(mView->GetGlyphNumber(), a);
    ASSERT_TRUE(Command(kCmdPreviousGlyph));
    EXPECT_EQ(mView->GetGlyphNumber(), a);

    // The focus makes the view the document's active sub-view.
    mView->SendMessage(WM_SETFOCUS, 0, 0);
    // The cast gives the address of the base part, which is the type the document keeps for its
    // active sub-view.
    EXPECT_EQ(mDocument->GetActiveSubView(), static_cast<CFontSelectionSource*>(mView.get()));
}

TEST_F(GlyphViewCommandsTest, CopiedSelectionPastesAtTheSameOffsetInAnotherGlyph)
{
    QApplication::clipboard()->clear();
    const PixPoint o = mView->GetGlyphOrigin();
    // The top of "A": rows origin - 5 .. origin - 4, columns 0 .. 2.
    mView->SelectRect(PixRect{o.x, o.y - 5, o.x + 3, o.y - 3}, kCombineReplace);
    ASSERT_TRUE(mView->HasSelection());
    mView->Copy();
    ASSERT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat("CPixMap Data")));
    ASSERT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat("Pixmarque Relative Offset")));
    // With the old selection gone, a selection found after Paste must come from the paste.
    mView->ResetSelection();

    mView->SetGlyph(GlyphNamed("j"), 'j', false);
    const PixPoint o2 = mView->GetGlyphOrigin();
    mView->Paste();
    ASSERT_TRUE(mView->HasSelection());
    const PixRect pasted = mView->GetSelectionBounds();
    // The offset (0, -5) now counts from the origin of "j", so the block lands at o2.x and o2.y -
    // 5 with its size unchanged.
    EXPECT_EQ(pasted.left, o2.x);
    EXPECT_EQ(pasted.top, o2.y - 5);
    EXPECT_EQ(pasted.right - pasted.left, 3);
    EXPECT_EQ(pasted.bottom - pasted.top, 2);
    // Reading the offset left the clipboard as it was.
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormat("CPixMap Data")));
}
