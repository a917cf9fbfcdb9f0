// Editing the sample text: Shift+caret selection, caret keys and stops, the
// clipboard (with a clipboard that refuses), type-ahead outside Text mode,
// the cursors, hand scrolling and glyphs dropped from a font window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontIndex.h"
#include "fontviews/CFontView.h"
#include "formats/CBDFConverter.h"
#include "platform/Clipboard.h"
#include "tests/metrics/SampleViewFixture.h"
#include "ui/windows/UiMessages.h"

using namespace metricstest;

namespace
{
// Puts a writer in place of the clipboard's for the test's length.
class ClipboardWriters
{
public:
    explicit ClipboardWriters(bool accept)
        : mText(CFontSampleView::TextClipboardWriter())
    {
        CFontSampleView::TextClipboardWriter() = [this, accept](const std::string& text) {
            written.push_back(text);
            return accept;
        };
    }
    ~ClipboardWriters() { CFontSampleView::TextClipboardWriter() = mText; }
    std::vector<std::string> written;

private:
    std::function<bool(const std::string&)> mText;
};

class SampleTextTest : public SampleViewTest
{
protected:
    void SetUp() override
    {
        SampleViewTest::SetUp();
        mPrevious = SetAppServices(&mMessages);
    }
    void TearDown() override
    {
        SampleViewTest::TearDown();
        SetAppServices(mPrevious);
    }
    RecordingServices mMessages;
    IAppServices* mPrevious = nullptr;
};

TEST_F(SampleTextTest, ShiftCaretKeysSelectAndTheSelectionFollows)
{
    Open(MakeFont(7));
    mView->SetTextFromString("ABCDEF");
    mView->SetCurrentItem(2);
    for (int i = 0; i < 3; ++i)
        SendKey(*mView, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(mView->GetCaret(), 5);
    EXPECT_EQ(mView->GetSelStart(), 2);
    EXPECT_EQ(mView->GetSelEnd(), 5);
    for (int i = 0; i < 4; ++i)
        SendKey(*mView, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(mView->GetCaret(), 1);
    EXPECT_EQ(mView->GetSelStart(), 1);
    EXPECT_EQ(mView->GetSelEnd(), 2);
    // Only item 2 (glyph 1) is selected and painted inverted.
    std::vector<int> selected;
    for (const SSampleItem& item : mView->GetItems())
        selected.push_back(item.selected);
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 0, 0, 0, 0}));
    // A plain caret key drops the selection; Shift+End selects to the end.
    SendKey(*mView, Qt::Key_Right);
    EXPECT_EQ(mView->GetSelStart(), -1);
    EXPECT_EQ(mView->GetCaret(), 2);
    SendKey(*mView, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(mView->GetSelStart(), 2);
    EXPECT_EQ(mView->GetSelEnd(), 6);
    SendKey(*mView, Qt::Key_Home);
    EXPECT_EQ(mView->GetCaret(), 0);
    EXPECT_EQ(mView->GetSelStart(), -1);
    // Typing replaces a selection.
    SendKey(*mView, Qt::Key_Right, Qt::ShiftModifier);
    SendKey(*mView, Qt::Key_Right, Qt::ShiftModifier);
    mView->SendMessage(WM_CHAR, 'F', 1);
    EXPECT_EQ(Glyphs(), "5,2,3,4,5,");
    EXPECT_EQ(mView->GetCaret(), 1);
}

TEST_F(SampleTextTest, CaretKeysMoveOverLinesAndStopsOfTheMode)
{
    Open(MakeFont(7));
    mView->SetTextFromString("AB\\nCDE\\nF");
    // Items: A B | C D E | F.
    mView->SetCurrentItem(1);
    SendKey(*mView, Qt::Key_Down);
    EXPECT_EQ(mView->GetCaretLine(), 1);
    EXPECT_EQ(mView->GetCaret(), 4);
    SendKey(*mView, Qt::Key_End);
    EXPECT_EQ(mView->GetCaret(), 6);
    SendKey(*mView, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(mView->GetCaret(), 8);
    SendKey(*mView, Qt::Key_Home);
    EXPECT_EQ(mView->GetCaret(), 7);
    SendKey(*mView, Qt::Key_PageUp);
    EXPECT_EQ(mView->GetCaretLine(), 0);
    // Kerning mode stops only where a glyph has one before it on its line:
    // the next glyph command skips the first glyph of each line.
    mView->SetMode(kSampleModeKerning, false, true);
    mView->SetCurrentItem(1);
    std::vector<int32_t> stops{mView->GetCaret()};
    for (int i = 0; i < 4; ++i)
    {
        mView->OnCommand(ID_SAMPLE_NEXT_GLYPH);
        stops.push_back(mView->GetCaret());
    }
    EXPECT_EQ(stops, (std::vector<int32_t>{1, 4, 5, 5, 5}));
    CCmdUI next(ID_SAMPLE_NEXT_GLYPH);
    ASSERT_TRUE(mView->OnCmdMsg(next.m_nID, CN_UPDATE_COMMAND_UI, &next));
    EXPECT_FALSE(next.IsEnabled());
    // Home goes to the line's first pair; with Ctrl it steps the kerning by
    // nothing and stays.
    SendKey(*mView, Qt::Key_Home);
    EXPECT_EQ(mView->GetCaret(), 4);
    SendKey(*mView, Qt::Key_Left);
    SendKey(*mView, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(mView->GetCaret(), 1);
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());
}

TEST_F(SampleTextTest, CopyAndPasteOfTheSampleTextThroughTheClipboard)
{
    Open(MakeFont(5));
    mView->SetTextFromString("AB\\nCD");
    mView->OnCommand(ID_SAMPLE_SELECT_ALL);
    EXPECT_EQ(mView->GetSelStart(), 0);
    EXPECT_EQ(mView->GetSelEnd(), 5);
    // The line break travels as a CR.
    EXPECT_EQ(mView->SelectedText(), "AB\rCD");
    mView->OnCommand(ID_SAMPLE_COPY);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard());
    EXPECT_TRUE(GetClipboardData(CF_TEXT, bytes));
    CloseClipboard();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "AB\rCD");
    EXPECT_TRUE(mMessages.texts.empty());
    // Paste inserts the clipboard's lines at the caret.
    mView->SetTextFromString("DD");
    mView->SetCurrentItem(1);
    mView->OnCommand(ID_SAMPLE_PASTE);
    EXPECT_EQ(Glyphs(), "3,0,1,|2,3,3,");
    EXPECT_EQ(mView->GetCaret(), 6);
    // Lines end at CR, LF or CR LF; a line counts to 2047 bytes.
    mView->ClearText(false);
    mView->InsertLines("A\r\nB\nC\rD\r\n" + std::string(3000, 'B') + "C");
    std::string expected = "0,|1,|2,|3,|";
    for (int i = 0; i < 2047; ++i)
        expected += "1,";
    EXPECT_EQ(Glyphs(), expected);
    // Cut takes the selection off once the clipboard holds it.
    mView->SetTextFromString("ABC");
    mView->SetSelection(1, 3);
    mView->OnCommand(ID_SAMPLE_CUT);
    EXPECT_EQ(Glyphs(), "0,");
    ASSERT_TRUE(OpenClipboard());
    EXPECT_TRUE(GetClipboardData(CF_TEXT, bytes));
    CloseClipboard();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BC");
}

// A pasted text gives at most 10000 lines; the user is told once when
// more were left out, not when the text fits.
TEST_F(SampleTextTest, PastedTextKeepsAtMostTenThousandLines)
{
    Open(MakeFont(4));
    const auto glyphCount = [&] {
        size_t glyphs = 0;
        for (const SSampleItem& item : mView->GetItems())
            glyphs += item.glyph >= 0 ? 1 : 0;
        return glyphs;
    };
    std::string fits;
    for (int i = 0; i < 10000; ++i)
        fits += i ? "\r\nA" : "A";
    EXPECT_TRUE(mView->InsertLines(fits));
    EXPECT_EQ(mView->GetItems().size(), 19999u);
    EXPECT_EQ(glyphCount(), 10000u);
    EXPECT_TRUE(mMessages.texts.empty());

    // Through the clipboard: 10000 lines of "B", then more that stay out.
    std::string more;
    for (int i = 0; i < 10003; ++i)
        more += "B\n";
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    ASSERT_TRUE(PutTextOnClipboard(more, CF_TEXT));
    CloseClipboard();
    mView->ClearText(false);
    mView->OnCommand(ID_SAMPLE_PASTE);
    EXPECT_EQ(mView->GetItems().size(), 19999u);
    EXPECT_EQ(glyphCount(), 10000u);
    EXPECT_EQ(mView->GetCaret(), 19999);
    ASSERT_EQ(mMessages.texts.size(), 1u);
    EXPECT_EQ(mMessages.texts[0],
              "The pasted text has more than 10000 lines. Only its first 10000 lines were put into the sample text.");

    // Four million line breaks: the bound's worth of empty lines.
    mView->ClearText(false);
    EXPECT_FALSE(mView->InsertLines(std::string(4000000, '\n')));
    EXPECT_EQ(mView->GetItems().size(), 9999u);
    EXPECT_EQ(glyphCount(), 0u);
    EXPECT_EQ(mMessages.texts.size(), 2u);
}

// The bound counts lines, not line breaks: a break that ends the last
// allowed line is kept, and only lines beyond the bound are told about.
TEST_F(SampleTextTest, PastedLinesAtTheBoundKeepTheirFinalBreak)
{
    Open(MakeFont(4));
    const struct
    {
        int lines;
        const char* lineBreak; // after every line, the last one included; "" for none
        size_t items, glyphs;
        bool told;
    } cases[] = {
        {10000, "\n", 20000, 10000, false},   {10000, "\r\n", 20000, 10000, false},
        {10000, "\r", 20000, 10000, false},   {10000, "", 19999, 10000, false},
        {9999, "\n", 19998, 9999, false},     {10001, "", 19999, 10000, true},
        {10001, "\n", 19999, 10000, true},
    };
    for (const auto& c : cases)
    {
        std::string text;
        for (int i = 0; i < c.lines; ++i)
            text += std::string("A") + (i + 1 < c.lines || *c.lineBreak ? (*c.lineBreak ? c.lineBreak : "\n") : "");
        ASSERT_TRUE(OpenClipboard());
        EmptyClipboard();
        ASSERT_TRUE(PutTextOnClipboard(text, CF_TEXT));
        CloseClipboard();
        mView->ClearText(false);
        mMessages.texts.clear();
        mView->OnCommand(ID_SAMPLE_PASTE);
        const std::vector<SSampleItem>& items = mView->GetItems();
        size_t glyphs = 0;
        for (const SSampleItem& item : items)
            glyphs += item.glyph >= 0 ? 1 : 0;
        const std::string what = std::to_string(c.lines) + " lines, break \"" + c.lineBreak + "\"";
        EXPECT_EQ(items.size(), c.items) << what;
        EXPECT_EQ(glyphs, c.glyphs) << what;
        // A final break stays: the text ends in a line-break item.
        EXPECT_EQ(!items.empty() && items.back().glyph < 0, *c.lineBreak && !c.told) << what;
        EXPECT_EQ(mMessages.texts.size(), c.told ? 1u : 0u) << what;
    }
}

TEST_F(SampleTextTest, AClipboardThatRefusesIsShownAndCutKeepsTheText)
{
    Open(MakeFont(4));
    mView->SetTextFromString("ABC");
    mView->SetSelection(0, 2);
    ClipboardWriters refusing(false);
    EXPECT_FALSE(mView->CopyText());
    EXPECT_EQ(mMessages.texts, std::vector<std::string>{"The sample text could not be put on the clipboard."});
    mView->OnCommand(ID_SAMPLE_CUT);
    EXPECT_EQ(Glyphs(), "0,1,2,");
    EXPECT_EQ(mMessages.texts.size(), 2u);
    EXPECT_EQ(refusing.written, (std::vector<std::string>{"AB", "AB"}));
    // Copy and Cut wait for a selection.
    mView->ClearSelection();
    CCmdUI copy(ID_SAMPLE_COPY);
    ASSERT_TRUE(mView->OnCmdMsg(copy.m_nID, CN_UPDATE_COMMAND_UI, &copy));
    EXPECT_FALSE(copy.IsEnabled());
}

TEST_F(SampleTextTest, TypeAheadLooksUpTheTypedTextThenTheLastCharacter)
{
    Open(MakeFont(5));
    mView->SetTextFromString("AB");
    mView->SetMode(kSampleModeMetrics, false, true);
    mView->SetCurrentItem(1);
    // "C" alone finds glyph 2 by its code.
    EXPECT_TRUE(mView->TypeAhead('C', 10000));
    EXPECT_EQ(Glyphs(), "0,2,");
    // Within a second "CB" is no glyph: "B" alone is looked up again.
    EXPECT_TRUE(mView->TypeAhead('B', 10500));
    EXPECT_EQ(mView->GetTypeAhead(), "B");
    EXPECT_EQ(Glyphs(), "0,1,");
    // A glyph name typed quickly: "g" alone finds nothing, "g" then "3"
    // within a second is "g3".
    EXPECT_FALSE(mView->TypeAhead('g', 20000));
    EXPECT_EQ(Glyphs(), "0,1,");
    EXPECT_TRUE(mView->TypeAhead('3', 20900));
    EXPECT_EQ(mView->GetTypeAhead(), "g3");
    EXPECT_EQ(Glyphs(), "0,3,");
    // Later than a second "3" starts anew and finds nothing: nothing changes.
    EXPECT_FALSE(mView->TypeAhead('3', 22000));
    EXPECT_EQ(Glyphs(), "0,3,");
    // Text mode types instead.
    mView->SetMode(kSampleModeText, false, true);
    EXPECT_FALSE(mView->TypeAhead('A', 30000));
}

TEST_F(SampleTextTest, CursorsFollowTheModeAndThePartUnderThePointer)
{
    OpenMisc6x10(300, 120);
    mView->SetZoom(7, false);
    mView->SetTextFromString("ABC");
    mView->m_showMetrics = mView->m_showBaselines = false;
    mView->SetMode(kSampleModePreview, false, true);
    EXPECT_EQ(mView->SetCursorFor(5, 5, 0), kSampleCursorHand);
    mView->SetMode(kSampleModeText, false, true);
    EXPECT_EQ(mView->SetCursorFor(5, 5, 0), kSampleCursorText);
    mView->SetMode(kSampleModeMetrics, false, true);
    mView->SetCurrentItem(1);
    RECT r;
    POINT base;
    int32_t value = 0;
    ASSERT_TRUE(mView->GetCaretRect(r, base, value));
    const int middle = (r.left + r.right) / 2, y = (r.top + base.y) / 2;
    EXPECT_EQ(mView->SetCursorFor(r.right, y, 0), kSampleCursorEdge);
    EXPECT_EQ(mView->SetCursorFor(middle, base.y, 0), kSampleCursorBaseline);
    EXPECT_EQ(mView->SetCursorFor(middle, y, 0), kSampleCursorBody);
    EXPECT_EQ(mView->SetCursorFor(middle, y, MK_SHIFT), kSampleCursorBodyShift);
    EXPECT_EQ(mView->SetCursorFor(middle, y, MK_CONTROL), kSampleCursorBodyCtrl);
    const RECT& after = mView->GetItems()[2].cell;
    EXPECT_EQ(mView->SetCursorFor((after.left + after.right) / 2, y, 0), kSampleCursorAdvance);
    EXPECT_EQ(mView->SetCursorFor(2, 2, 0), 0);
    mView->SetMode(kSampleModeKerning, false, true);
    mView->SetCurrentItem(1);
    ASSERT_TRUE(mView->GetCaretRect(r, base, value));
    EXPECT_EQ(mView->SetCursorFor(int(mView->GetItems()[1].cell.left), y, 0), kSampleCursorEdge);
    const RECT& current = mView->GetItems()[1].cell;
    EXPECT_EQ(mView->SetCursorFor((current.left + current.right) / 2 + 6, y, 0), kSampleCursorAdvance);
}

TEST_F(SampleTextTest, HandScrollingMovesTheTextWithThePointer)
{
    Open(MakeFont(5), 120, 60);
    mView->SetZoom(8, false);
    mView->SetTextFromString("ABCDABCDABCD\\nABCD\\nABCD");
    mView->SetMode(kSampleModePreview, false, true);
    ASSERT_GT(mView->GetContentSize().cx, 120);
    mView->ScrollBy(-100000, -100000, true);
    mView->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 40));
    EXPECT_TRUE(mView->IsHandScrolling());
    EXPECT_EQ(mView->GetCursorShown(), kSampleCursorHand);
    mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 30));
    EXPECT_EQ(mView->GetScroll(), CPoint(40, 10));
    mView->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 30));
    EXPECT_EQ(mView->GetScroll(), CPoint(30, 10));
    mView->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(70, 30));
    EXPECT_FALSE(mView->IsHandScrolling());
    // Nothing in the text or the font changed.
    EXPECT_EQ(mView->GetItems().size(), 22u);
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());
}

// Glyphs dragged from a font window of the same document go to the drop
// point; a view of another document is refused.
TEST_F(SampleTextTest, GlyphsDroppedFromAFontWindowGoToTheDropPoint)
{
    OpenMisc6x10(300, 120);
    const SFontIndexDefaults oldDefaults = GetFontIndexDefaults();
    SFontIndexDefaults defaults = oldDefaults;
    defaults.mode = kArrangeGlyphIndex;
    SetFontIndexDefaults(defaults);
    mDocument->SetArrangementMode(kArrangeGlyphIndex);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0));
    auto fontView = std::make_unique<CFontView>();
    ASSERT_TRUE(fontView->Create("", CRect(0, 0, 300, 200), &host,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 59648));
    fontView->SetDocument(mDocument);
    fontView->SetLayoutWidth(300);
    fontView->SetCellSize(0);
    mView->SetTextFromString("AB");
    const int32_t a = mView->GetItems()[0].glyph, b = mView->GetItems()[1].glyph;
    // Cells 40 and 41 (glyphs 40 and 41 in glyph order) dragged.
    fontView->SelectCellRange(40, 41, false, false, false);
    fontView->PrepareDragList(fontView->CellRect(40).CenterPoint());
    auto* source = static_cast<CWnd*>(fontView.get());
    EXPECT_EQ(mView->SendMessage(WM_DRAG_QUERY, kDragKindGlyphs, LPARAM(source)), DRAG_ACCEPT);
    EXPECT_EQ(mView->SendMessage(WM_DRAG_QUERY, kDragKindCells, LPARAM(source)), 0);
    // Dropped over the right half of B: after it.
    const RECT& cell = mView->GetItems()[1].cell;
    CPoint p(cell.right - 1, (cell.top + cell.bottom) / 2);
    mView->ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    mView->SendMessage(WM_DRAG_END, 0, LPARAM(source));
    EXPECT_EQ(mView->SendMessage(WM_DRAG_DROP, kDragKindGlyphs, 0), 1);
    EXPECT_EQ(Glyphs(), std::to_string(a) + "," + std::to_string(b) + ",40,41,");
    EXPECT_EQ(mView->GetCaret(), 4);
    // The same drop with a selection replaces it.
    mView->SetSelection(0, 1);
    mView->SendMessage(WM_DRAG_END, 0, LPARAM(source));
    mView->SendMessage(WM_DRAG_DROP, kDragKindGlyphs, 0);
    EXPECT_EQ(Glyphs(), "40,41," + std::to_string(b) + ",40,41,");
    // A view of another document is refused and changes nothing.
    CFontDocument* other =
        CFontDocument::Create(*CFontHandler::CreateForFont(MakeFont(3), false));
    ASSERT_NE(other, nullptr);
    {
        CFontView otherView;
        ASSERT_TRUE(otherView.Create("", CRect(0, 0, 100, 100), &host, WS_CHILD | WS_VISIBLE, 59649));
        otherView.SetDocument(other);
        auto* foreign = static_cast<CWnd*>(&otherView);
        EXPECT_EQ(mView->SendMessage(WM_DRAG_QUERY, kDragKindGlyphs, LPARAM(foreign)), 0);
        mView->SendMessage(WM_DRAG_END, 0, LPARAM(foreign));
        EXPECT_EQ(mView->SendMessage(WM_DRAG_DROP, kDragKindGlyphs, 0), 0);
        EXPECT_EQ(Glyphs(), "40,41," + std::to_string(b) + ",40,41,");
        otherView.DestroyWindow();
    }
    other->CloseDocument();
    fontView.reset();
    SetFontIndexDefaults(oldDefaults);
}
} // namespace

namespace
{
// A font window that records being brought to the top.
class RecordingWindow : public NoWindow
{
public:
    void BringToFront() override { ++broughtToFront; }
    int broughtToFront = 0;
};

TEST_F(SampleTextTest, TheTextCaretShowsWithTheFocusAndTheViewsCommandsAnswer)
{
    Open(MakeFont(4));
    mView->SetTextFromString("AB");
    mView->SetCurrentItem(1);
    mParent->GetSafeHwnd()->activateWindow();
    mView->SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(CWnd::GetFocus(), mView.get());
    // The focused view is the one whose glyphs font actions take.
    EXPECT_EQ(mDocument->GetActiveSubView(), static_cast<CFontSelectionSource*>(mView.get()));
    RECT caret;
    ASSERT_TRUE(mView->GetCaretRect(caret));
    EXPECT_EQ(caret.right - caret.left, 1);
    const int y = (caret.top + caret.bottom) / 2;
    // Between the glyphs the background is white: the caret inverts it.
    EXPECT_EQ(PaintedPixel(caret.left, y), 0u);
    EXPECT_EQ(PaintedPixel(caret.left + 1, y), 0xFFFFFFu);
    mParent->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(PaintedPixel(caret.left, y), 0xFFFFFFu);
    // Zoom steps with Ctrl + plus and minus stop at the ends.
    mView->SetZoom(9, false);
    for (int i = 0; i < 3; ++i)
        mView->OnCommand(ID_SAMPLE_ZOOM_UP);
    EXPECT_EQ(mView->GetZoom(), 10);
    CCmdUI up(ID_SAMPLE_ZOOM_UP);
    ASSERT_TRUE(mView->OnCmdMsg(up.m_nID, CN_UPDATE_COMMAND_UI, &up));
    EXPECT_FALSE(up.IsEnabled());
    mView->OnCommand(ID_SAMPLE_ZOOM_DOWN);
    EXPECT_EQ(mView->GetZoom(), 9);
    // Open Font Window brings the document's window to the top.
    RecordingWindow window;
    CFontDocumentWindow* old = mDocument->GetWindow();
    mDocument->SetWindow(&window);
    CCmdUI open(ID_SAMPLE_OPEN_FONT_WINDOW);
    ASSERT_TRUE(mView->OnCmdMsg(open.m_nID, CN_UPDATE_COMMAND_UI, &open));
    EXPECT_TRUE(open.IsEnabled());
    mView->OnCommand(ID_SAMPLE_OPEN_FONT_WINDOW);
    EXPECT_EQ(window.broughtToFront, 1);
    mDocument->SetWindow(old);
    // Text commands wait while a font action runs.
    mDocument->SetBusy(true);
    CCmdUI all(ID_SAMPLE_SELECT_ALL);
    ASSERT_TRUE(mView->OnCmdMsg(all.m_nID, CN_UPDATE_COMMAND_UI, &all));
    EXPECT_FALSE(all.IsEnabled());
    mDocument->SetBusy(false);
}
} // namespace
