// The colour chooser strip: the palette it takes for each kind of image,
// picks in the opacity strip and the palette, the tool tip, what it paints,
// its context menu, the colour dialog, the drag that opens the palette
// panel, the meter reading and its goodbye to listeners; and the palette menus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>

#include <memory>
#include <vector>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/CTTFrame.h"
#include "app/SAppOptions.h"
#include "bmpfont/CPaletteArray.h"
#include "core/LListener.h"
#include "editing/tools/CSelectColorView.h"
#include "editing/tools/ColorStripDrawing.h"
#include "platform/ColorDialog.h"
#include "editing/tools/PaletteMenus.h"
#include "editing/tools/PanelLinks.h"
#include "pixmap/CPixMap.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CBevelButton.h"

namespace {

// Goes through uint16_t so that a negative coordinate keeps its 16-bit pattern in its own half: -1
// becomes 0xFFFF and does not spill into the other coordinate.
LPARAM At(int x, int y) { return MAKELPARAM(uint64_t(uint16_t(x)), uint64_t(uint16_t(y))); }

// Delivers what is still queued, so that a command posted to the parent has arrived before
// Commands() reads the list.
void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The strip's parent: records the commands it is sent.
class Host : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        // The low word of WPARAM is the command id; the high word, a notification code, is dropped
        // so that ids compare directly.
        if (message == WM_COMMAND)
            commands.push_back(UINT(LOWORD(w)));
        return CWnd::WindowProc(message, w, l);
    }
    std::vector<UINT> commands;
};

// Keeps the parameter as a bare pointer and does not follow it: a message sent by a dying strip
// may point to something that is gone when the test looks.
class Listener : public LListener
{
public:
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        parameters.push_back(parameter);
    }
    std::vector<int32_t> messages;
    std::vector<void*> parameters;
};

// A base class, because bases are constructed before members: the application and the drawing
// resources must exist before Fixture's host and strip are built as members.
struct AppFirst
{
    AppFirst()
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

// A 300 x 24 strip: colour square 24 x 24, palette area from x 24 to 300,
// opacity strip in rows 0 to 7 when the image is not 1 bit deep.
struct Fixture : AppFirst
{
    // The palettes and the options are in place before the strip's window is created and before a
    // test gives it an image, since the choice of palette depends on both.
    Fixture()
    {
        palettes.LoadPalettes("Palettes/*");
        SetAppPalettes(&palettes);
        // A test that has started the whole program may already have options, and those are used.
        // Otherwise the Fixture creates its own, and the line that sets Palette relies on the new
        // object having become the current one.
        ownOptions = SAppOptions::Current() == nullptr;
        if (ownOptions)
            options = std::make_unique<SAppOptions>();
        SAppOptions::Current()->Palette = 1;
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 100), nullptr, 0);
        strip.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 24), &host, kColorStripId);
        host.ShowWindow(SW_SHOW);
    }
    // Runs before the members are destroyed, so the program-wide palette pointer is cleared while
    // the array still exists. The two hooks are program-wide too and capture a test's locals by
    // reference; left set, they would reach into a finished test.
    ~Fixture()
    {
        strip.SetImage(nullptr);
        SetAppPalettes(nullptr);
        CSelectColorView::SetMenuHook(nullptr);
        SetColorDialogHook(nullptr);
    }

    std::unique_ptr<CPixMap> Image(int depth, PixColorTable* table = nullptr)
    {
        return std::make_unique<CPixMap>(PixRect{0, 0, 8, 8}, depth, table, 0, nullptr, false);
    }
    void Press(int x, int y) { strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
    void Move(int x, int y) { strip.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
    void Release(int x, int y) { strip.SendMessage(WM_LBUTTONUP, 0, At(x, y)); }
    // Takes the list and empties it, so each call returns what arrived since the previous one. A
    // test also calls it without using the result, to discard the commands of its preparation.
    std::vector<UINT> Commands()
    {
        Pump();
        std::vector<UINT> c = host.commands;
        host.commands.clear();
        return c;
    }
    // Invalidating and updating forces the paint now, without waiting for the event loop. The mask
    // removes the alpha byte, so results compare with plain 0xRRGGBB values.
    QRgb Surface(int x, int y)
    {
        strip.Invalidate(FALSE);
        strip.UpdateWindow();
        return strip.GetSurface().pixel(x, y) & 0xFFFFFF;
    }

    // Members are destroyed in reverse order, so this order matters: the strip goes before its
    // parent window, and both go before the options and palettes they were set up with.
    CPaletteArray palettes;
    std::unique_ptr<SAppOptions> options;
    bool ownOptions = false;
    Host host;
    CColorWnd strip;
};

} // namespace

// Walks a table of depth, colour table and palette setting, and checks which palette wins and how
// its display pixmap is built. Settings 1 to 4 name loaded palettes; 9 names none and shows the
// fallback.
TEST(ColorStrip, ChoosesThePaletteForEachKindOfImage)
{
    Fixture f;
    PixColorTable* table = NewColorTable(16);
    for (int i = 0; i < 16; ++i)
        SetColorTableEntryRGB(table, i, uint8_t(i * 16), 0, uint8_t(255 - i));
    struct Case
    {
        int depth;
        bool withTable;
        int32_t setting;
        const char* name;
        // 512 columns for a palette of the array; a custom palette has one column for each colour
        // the depth allows, 2^4 = 16 or 2^1 = 2.
        int width;     // of the display pixmap
        int shownDepth;
        bool alpha;
        // True where the strip made the palette from the image, so it cannot be compared with an
        // item of the array.
        bool owned;
    };
    const Case cases[] = {
        {32, false, 1, "Default", 512, 32, true, false},
        {32, false, 3, "Grayscale", 512, 32, true, false},
        {16, false, 9, "Default", 512, 32, true, false}, // missing: the first
        {4, true, 1, "Custom", 16, 4, true, true},        // the image's own table
        {4, true, 3, "Grayscale", 512, 4, true, false},
        {4, true, 9, "Custom", 16, 4, true, true},
        {1, false, 1, "Custom", 2, 1, false, true},
    };
    for (const Case& c : cases) {
        SAppOptions::Current()->Palette = c.setting;
        auto image = f.Image(c.depth, c.withTable ? table : nullptr);
        ASSERT_EQ(f.strip.SetImage(image.get()), 1);
        ASSERT_NE(f.strip.GetPalette(), nullptr) << c.depth << "/" << c.setting;
        EXPECT_STREQ(f.strip.GetPalette()->GetName(), c.name) << c.depth << "/" << c.setting;
        ASSERT_NE(f.strip.GetDisplayPixMap(), nullptr);
        EXPECT_EQ(f.strip.GetDisplayPixMap()->Width(), c.width);
        EXPECT_EQ(f.strip.GetDisplayPixMap()->Height(), 8);
        EXPECT_EQ(f.strip.GetDisplayPixMap()->Depth(), c.shownDepth);
        EXPECT_EQ(f.strip.HasAlphaStrip(), c.alpha);
        if (!c.owned) {
            // Mirrors the fallback: setting 3 expects item 3, while setting 9 is past the four
            // palettes and expects item 1.
            EXPECT_EQ(f.strip.GetPalette(), f.palettes.GetItem(c.setting <= 4 ? c.setting : 1));
        }
        // Detaches the image before the end of the loop body destroys it, and shows that the
        // palette goes with it.
        f.strip.SetImage(nullptr);
        EXPECT_EQ(f.strip.GetPalette(), nullptr);
    }
    // A custom palette shows the image's colours: entry 5 in column 5.
    SAppOptions::Current()->Palette = 1;
    auto image = f.Image(4, table);
    f.strip.SetImage(image.get());
    // Entry 5 was set to red 5 * 16 = 0x50, green 0 and blue 255 - 5 = 0xFA.
    EXPECT_EQ(GetPixelColor(*f.strip.GetDisplayPixMap(), 5, 7) & 0xFFFFFF, 0x5000FAu);
    f.strip.SetImage(nullptr);
    FreeColorTable(table);
}

// With an empty palette array SetImage returns 0 and leaves the earlier palette and display pixmap
// as they were, rather than ending up with nothing to show.
TEST(ColorStrip, WithoutPalettesKeepsWhatItShows)
{
    Fixture f;
    auto image = f.Image(32);
    ASSERT_EQ(f.strip.SetImage(image.get()), 1);
    const CPixMapPalette* shown = f.strip.GetPalette();
    CPaletteArray none;
    SetAppPalettes(&none);
    auto other = f.Image(1);
    EXPECT_EQ(f.strip.SetImage(other.get()), 0);
    EXPECT_EQ(f.strip.GetPalette(), shown);
    EXPECT_NE(f.strip.GetDisplayPixMap(), nullptr);
    // The array "none" is destroyed before the Fixture, so the program-wide pointer must leave it
    // first.
    SetAppPalettes(&f.palettes);
}

// Clicks in row 1, which sets the opacity at other depths, and expects a palette pick. The two
// columns share 276 pixels: x 30 is 6 pixels in and falls in column 0, x 290 is 266 pixels in and
// falls in column 1.
TEST(ColorStrip, OneBitImageHasNoOpacityStrip)
{
    Fixture f;
    auto image = f.Image(1);
    f.strip.SetImage(image.get());
    f.strip.SetColor(0xFF000000u);
    // The top row of the area is palette: the left half white, the right black.
    f.Press(30, 1);
    f.Release(30, 1);
    EXPECT_EQ(f.strip.GetColor(), 0xFFFFFFFFu);
    f.Press(290, 1);
    f.Release(290, 1);
    EXPECT_EQ(f.strip.GetColor(), 0xFF000000u);
    EXPECT_EQ(f.Surface(30, 1), 0xFFFFFFu);
    EXPECT_EQ(f.Surface(290, 1), 0x000000u);
    const std::vector<UINT> c = f.Commands();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.back(), kCmdColorStripChanged);
}

TEST(ColorStrip, OpacityStripEdges)
{
    Fixture f;
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    f.strip.SetColor(0xFF336699u);
    const int w = 300 - 24;
    f.Press(24, 3);
    f.Release(24, 3);
    // The left edge sets alpha 0, yet the red, green and blue stay stored, so raising the opacity
    // again can bring the colour back.
    EXPECT_EQ(f.strip.GetColor(), 0x00336699u);
    f.Press(299, 7);
    f.Release(299, 7);
    // The alpha step is a fixed-point number with 16 fraction bits, rounded down: 2^24 / 276 =
    // 60787. The last pixel gives 275 * 60787 >> 16 = 255, so full opacity can be reached.
    const uint32_t largest = (uint32_t(w - 1) * ((1u << 24) / uint32_t(w))) >> 16;
    EXPECT_EQ(f.strip.GetColor(), (largest << 24) | 0x336699u);
    // Held and dragged along the strip, it stays in the strip below row 7.
    f.Press(24 + w / 2, 2);
    f.Move(24 + w / 4, 20);
    // Row 20 belongs to the palette, so an unchanged colour proves that the place of the press,
    // not of the pointer, decides what a drag alters.
    EXPECT_EQ(f.strip.GetColor() & 0xFFFFFF, 0x336699u);
    // The rounding shows here: 69 * 60787 >> 16 is 63, although a quarter of the way would suggest
    // 64. The expected value must use the same integer steps.
    EXPECT_EQ(f.strip.GetColor() >> 24, (uint32_t(w / 4) * ((1u << 24) / uint32_t(w))) >> 16);
    f.Release(24 + w / 4, 20);
    // PickAt clamps to the area.
    uint32_t c = 0xFF000000u;
    f.strip.PickAt(f.strip.PaletteAreaRect(), -50, 0, 1, c);
    // Held at the left edge, the pick gives alpha 0, and the colour passed in was black, so the
    // whole value becomes 0.
    EXPECT_EQ(c, 0u);
}

TEST(ColorStrip, PaletteAreaPicksKeepTheAlpha)
{
    Fixture f;
    SAppOptions::Current()->Palette = 3; // Grayscale: white on the left, black on the right
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    f.strip.SetColor(0x80FF0000u);
    f.Press(24, 20);
    f.Release(24, 20);
    EXPECT_EQ(f.strip.GetColor(), 0x80FFFFFFu);
    f.Press(299, 20);
    f.Release(299, 20);
    EXPECT_EQ(f.strip.GetColor(), 0x80000000u);
    // One command for each click, not one for the press and another for the release; the SetColor
    // call before them added none.
    EXPECT_EQ(f.Commands(), (std::vector<UINT>{kCmdColorStripChanged, kCmdColorStripChanged}));
}

// A drag along the palette picks the colour where the button is let go,
// also when the last move fell short of it.
TEST(ColorStrip, ADragPicksTheColourWhereTheButtonIsLetGo)
{
    // 0: moves all the way; 1: a move part of the way, the release at the
    // end; 2: the release where the move stopped.
    auto pick = [](int gesture) {
        // A new Fixture for each gesture, so that no colour or drag state carries over into the
        // next.
        Fixture f;
        SAppOptions::Current()->Palette = 3;
        auto image = f.Image(32);
        f.strip.SetImage(image.get());
        f.strip.SetColor(0xFF000000u);
        f.Press(30, 20);
        f.Move(60, 20);
        if (gesture == 0)
            f.Move(250, 20);
        f.Release(gesture == 2 ? 60 : 250, 20);
        return f.strip.GetColor();
    };
    const uint32_t all = pick(0);
    EXPECT_EQ(pick(1), all);
    // Guards the comparison above: if x 60 and x 250 gave the same grey, equal results would prove
    // nothing.
    EXPECT_NE(pick(2), all);
}

TEST(ColorStrip, ToolTipShowsTheColourUnderThePointer)
{
    Fixture f;
    f.strip.UpdateToolTip(CPoint(5, 5));
    EXPECT_EQ(f.strip.GetToolTipText(), ""); // nothing shown yet
    SAppOptions::Current()->Palette = 3;
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    f.strip.SetColor(0xFFFF0000u);
    f.strip.UpdateToolTip(CPoint(5, 5));
    EXPECT_EQ(f.strip.GetToolTipText(), "R: 255    G: 0    B: 0    A: 255");
    // The tip shows what a pick at that point would give. In the opacity strip that is the current
    // colour with the alpha of the position; in the palette, the colour there with the current
    // alpha.
    f.strip.UpdateToolTip(CPoint(24, 3));
    EXPECT_EQ(f.strip.GetToolTipText(), "R: 255    G: 0    B: 0    A: 0");
    f.strip.UpdateToolTip(CPoint(299, 20));
    EXPECT_EQ(f.strip.GetToolTipText(), "R: 0    G: 0    B: 0    A: 255");
    EXPECT_EQ(f.strip.GetColor(), 0xFFFF0000u); // a look, not a pick
}

TEST(ColorStrip, PaintsSquareOpacityStripAndPalette)
{
    Fixture f;
    // Without an image: one colour above a line in the bottom row.
    const QRgb empty = f.Surface(100, 5);
    EXPECT_EQ(f.Surface(5, 5), empty);
    EXPECT_EQ(f.Surface(250, 20), empty);
    SAppOptions::Current()->Palette = 3;
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    f.strip.SetColor(0xFFFF0000u);
    EXPECT_EQ(f.Surface(12, 12), 0xFF0000u); // inside the square
    // The grey ramp stretched over the area: column 29 of 512 at x 40.
    EXPECT_EQ(f.Surface(24, 20), 0xFFFFFFu);
    // x 40 is 16 pixels into the area, and 16 * 512 / 276 rounds down to column 29. Its grey is
    // 255 - 7650 / 511 = 241.
    const int grey = 255 - (29 * 255 + 255) / 511;
    EXPECT_EQ(f.Surface(40, 20), QRgb(grey * 0x010101));
    EXPECT_LE(qRed(f.Surface(299, 20)), 2);
    // The opacity strip: the pattern on the left, the colour on the right.
    const QRgb left = f.Surface(24, 1);
    // At the left edge the colour is fully transparent, so one of the pattern's two greys shows
    // through; which one depends on the cell, so both are accepted.
    EXPECT_TRUE(left == 0xFFFFFFu || left == 0xCCCCCCu) << std::hex << left;
    const QRgb right = f.Surface(292, 1);
    // Limits instead of exact values: x 292 is 268 of 276 pixels along, where a pick would give
    // alpha 248, so a little of the pattern still shows through the red.
    EXPECT_GE(qRed(right), 250);
    EXPECT_LE(qGreen(right), 12);
    // A half-transparent colour over white in the square.
    f.strip.SetColor(0x800000FFu);
    const QRgb half = f.Surface(12, 12);
    EXPECT_EQ(qBlue(half), 255);
    // Alpha 128 leaves 255 - 128 = 127 of the white's red, while blue is 255 in both colours. The
    // tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(qRed(half), 127, 1);
}

TEST(ColorStrip, ContextMenuChoosesThePalette)
{
    Fixture f;
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    std::vector<std::string> texts;
    bool firstChecked = false;
    // The hook stands in for the user: it gets the finished menu and returns the id of the chosen
    // item, here the third. The tracking flag can be checked as set only in here, while the menu
    // is up.
    CSelectColorView::SetMenuHook([&](QMenu& menu) -> UINT {
        for (QAction* a : menu.actions())
            texts.push_back(a->text().toStdString());
        firstChecked = menu.actions().at(0)->isChecked();
        EXPECT_TRUE(f.strip.IsMenuTracking());
        return menu.actions().at(2)->data().toUInt();
    });
    f.strip.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(100, 10));
    EXPECT_EQ(texts, (std::vector<std::string>{"Default", "Black&White", "Grayscale", "Spectrum"}));
    EXPECT_TRUE(firstChecked);
    EXPECT_FALSE(f.strip.IsMenuTracking());
    // Ids start at 51481 for palette 1, so the third item has id 51483 and stores setting 3. The
    // parent receives the same id.
    EXPECT_EQ(SAppOptions::Current()->Palette, 3);
    EXPECT_STREQ(f.strip.GetPalette()->GetName(), "Grayscale");
    EXPECT_EQ(f.Commands(), (std::vector<UINT>{51483}));
    // A choice beyond the palettes changes nothing but is passed on.
    f.strip.SendMessage(WM_COMMAND, 51485, 0);
    // 51485 would be palette 5, and four are loaded, so the setting stays at 3.
    EXPECT_EQ(SAppOptions::Current()->Palette, 3);
    EXPECT_EQ(f.Commands(), (std::vector<UINT>{51485}));
}

TEST(ColorStrip, DoubleClickOpensTheColourDialogForDirectColour)
{
    Fixture f;
    int calls = 0;
    COLORREF shown = 0;
    // Plays the dialog: notes the colour it was opened with, chooses another and returns true for
    // OK.
    SetColorDialogHook([&](COLORREF initial, COLORREF& chosen) {
        ++calls;
        shown = initial;
        chosen = RGB(0x12, 0x34, 0x56);
        return true;
    });
    auto indexed = f.Image(8, GetStandardColorTable(8, 0));
    f.strip.SetImage(indexed.get());
    f.strip.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(100, 10));
    // An 8-bit image can show just the colours of its table, so a free choice of colour is not
    // offered.
    EXPECT_EQ(calls, 0);
    auto direct = f.Image(32);
    f.strip.SetImage(direct.get());
    f.strip.SetColor(0x00FF0000u); // transparent red shows as white
    f.Commands();
    f.strip.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(100, 10));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shown, RGB(255, 255, 255));
    // The chosen colour comes back opaque, although the alpha was 0 before. A COLORREF holds red
    // in its low byte, so the bytes are also reordered into 0xAARRGGBB.
    EXPECT_EQ(f.strip.GetColor(), 0xFF123456u);
    EXPECT_EQ(f.Commands(), (std::vector<UINT>{kCmdColorStripChanged}));
}

TEST(ColorStrip, MeasuresThePaletteUnderThePointer)
{
    Fixture f;
    SColorReading r;
    f.strip.SetColor(0xFF00FF00u);
    // Without an image the result is 0, but the reading's flags are filled in all the same.
    EXPECT_EQ(f.strip.Measure(r), 0);
    EXPECT_EQ(r.showsRGB, 1);
    // -1 has all bits set, so every position and size field is hidden: a colour in the strip has
    // no place in an image.
    EXPECT_EQ(r.hideMask, -1);
    SAppOptions::Current()->Palette = 3;
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    f.host.ShowWindow(SW_SHOW);
    POINT p{299, 20};
    // Measure takes the pointer from the system, which works in screen coordinates, so the client
    // point is converted before the cursor is set.
    f.strip.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    EXPECT_EQ(f.strip.Measure(r), 1);
    EXPECT_EQ(r.color, 0xFF000000u);
    EXPECT_EQ(r.hasAlpha, 1);
    EXPECT_EQ(r.showsRGB, 1);
    EXPECT_EQ(r.hideMask, -1);
    p = POINT{5, 5};
    f.strip.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    EXPECT_EQ(f.strip.Measure(r), 1);
    // Over the square the reading is the strip's current colour, not one from the palette.
    EXPECT_EQ(r.color, 0xFF00FF00u);
}

// The listener is declared outside the inner block so that it outlives the strip, whose
// destruction sends the message. The strip needs no window for this.
TEST(ColorStrip, TellsItsListenersWhenItGoes)
{
    AppFirst app;
    Listener l;
    {
        CColorWnd strip;
        strip.AttachListener(&l);
        strip.SetColor(1);
    }
    // Exactly one message, so SetColor told the listener nothing and the 202 came from the
    // destruction.
    ASSERT_EQ(l.messages.size(), 1u);
    EXPECT_EQ(l.messages[0], 202);
}

namespace {
// A glyph window for the drag tests.
class GlyphFrame : public CMDIChildWnd
{
public:
    // Answers the query for the window's kind, which makes this bare frame count as a glyph
    // window.
    LRESULT Kind(WPARAM, LPARAM) { return kWndKindGlyph; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(GlyphFrame, CMDIChildWnd)
ON_MESSAGE(kMsgWindowKind, Kind)
END_MESSAGE_MAP()
} // namespace

// Follows one drag from the palette to a point outside the strip: the press picks, leaving the
// strip takes the pick back, and the release places the panel. The second drag starts with the
// panel already visible.
TEST(ColorStrip, DragOutOfThePaletteOpensThePalettePanel)
{
    // Started before the Fixture, so that the main window and its panels exist when the strip is
    // made and outlive it.
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    Fixture f;
    GlyphFrame glyph;
    ASSERT_TRUE(glyph.Create(t.App().m_pMainFrame, "glyph"));
    ASSERT_EQ(ActiveChildKind(), kWndKindGlyph);
    CTTFrame* panel = t.App().m_pMainFrame->GetPanelFrame(CMainFrame::kPalette);
    ASSERT_NE(panel, nullptr);
    // Hidden first, because the drag opens the panel only when it is not already shown.
    panel->ShowWindow(SW_HIDE);
    SAppOptions::Current()->Palette = 3;
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    f.strip.SetColor(0xFFFF0000u);
    f.Press(299, 20);
    EXPECT_EQ(f.strip.GetColor(), 0xFF000000u); // the pick of the press
    f.Move(200, 60);                            // out of the strip
    EXPECT_EQ(f.strip.GetColor(), 0xFFFF0000u); // the colour of the press again
    f.Move(210, 70);
    f.Release(210, 70);
    POINT p{210, 70};
    f.strip.ClientToScreen(&p);
    EXPECT_TRUE(panel->IsWindowVisible());
    // The panel's top left corner lands where the button was let go, not where the pointer left
    // the strip.
    EXPECT_EQ(panel->GetWindowRect().TopLeft(), CPoint(p));
    EXPECT_EQ(t.App().m_pMainFrame->GetPanelState(CMainFrame::kPalette), 1);
    // Two commands for the whole gesture, in which the colour changed twice: to black and back to
    // red.
    EXPECT_EQ(f.Commands(), (std::vector<UINT>{kCmdColorStripChanged, kCmdColorStripChanged}));
    // With the panel shown a drag out opens nothing and keeps the pick.
    f.Press(299, 20);
    f.Move(200, 60);
    f.Release(200, 60);
    EXPECT_EQ(f.strip.GetColor(), 0xFF000000u);
    glyph.DestroyWindow();
}

// The same gesture from the colour square leads to a different panel, so the place of the press
// selects the panel. The point (5, 50) is below the 24 pixel high strip.
TEST(ColorStrip, DragOutOfTheSquareOpensTheColourInfoPanel)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    Fixture f;
    GlyphFrame glyph;
    ASSERT_TRUE(glyph.Create(t.App().m_pMainFrame, "glyph"));
    CTTFrame* info = t.App().m_pMainFrame->GetPanelFrame(CMainFrame::kInfo);
    ASSERT_NE(info, nullptr);
    info->ShowWindow(SW_HIDE);
    auto image = f.Image(32);
    f.strip.SetImage(image.get());
    f.Press(5, 5);
    f.Move(5, 50);
    f.Release(5, 50);
    POINT p{5, 50};
    f.strip.ClientToScreen(&p);
    EXPECT_TRUE(info->IsWindowVisible());
    EXPECT_EQ(info->GetWindowRect().TopLeft(), CPoint(p));
    EXPECT_EQ(t.App().m_pMainFrame->GetPanelState(CMainFrame::kInfo), 1);
    // A press released over the square opens nothing.
    info->ShowWindow(SW_HIDE);
    f.Press(5, 5);
    // Moved by one pixel but still inside the square, so this counts as a click and not as a drag
    // out.
    f.Release(6, 6);
    EXPECT_FALSE(info->IsWindowVisible());
    glyph.DestroyWindow();
}

// Both kinds of menu are filled from the palette array with ids counting up from 51481, and
// whatever they held before is removed. Each menu starts with an old entry to prove that.
TEST(PaletteMenus, HoldOnePlainItemPerPalette)
{
    AppFirst app;
    CPaletteArray palettes;
    palettes.LoadPalettes("");
    QMenu menu;
    menu.addAction("left over");
    menu.addSeparator();
    RebuildPaletteMenu(palettes, &menu);
    ASSERT_EQ(menu.actions().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(menu.actions().at(i)->data().toUInt(), 51481u + uint32_t(i));
        // Plain items here, unlike the strip's context menu, which ticks the current palette.
        EXPECT_FALSE(menu.actions().at(i)->isCheckable());
    }
    EXPECT_EQ(menu.actions().at(1)->text().toStdString(), "Black&White");

    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0);
    CBevelButton button;
    button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &host, 1222);
    button.LoadDropDownMenu(0);
    button.AppendMenuA(CBevelButton::MF_STRING, 7, "old");
    AppendPaletteMenuItems(palettes, button);
    ASSERT_EQ(button.GetMenuItemCount(), 4);
    EXPECT_EQ(button.GetMenuItems()[0].id, 51481u);
    // The fourth palette has id 51481 + 3, the same numbering as in the QMenu, so one command
    // range serves both.
    EXPECT_EQ(button.GetMenuItems()[3].id, 51484u);
    EXPECT_EQ(button.GetMenuItems()[3].text, "Spectrum");
    EXPECT_EQ(button.GetMenuItems()[2].flags, 0u);
}
