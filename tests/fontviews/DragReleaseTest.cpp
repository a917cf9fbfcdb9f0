// Drags in the font views whose last motion falls short of the release:
// each ends where the button is let go, as with motions all the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "fontviews/CGlyphViewPane.h"
#include "fontviews/CSampleGlyphWnd.h"
#include "fontviews/CSampleWnd.h"
#include "fontviews/LHiLoControl.h"
#include "formats/CBDFConverter.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "tests/common/DragGesture.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/fontviews/SquareGlyph.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
// Runs one drag on each of four widgets and turns the state it leaves into text. Each case is a
// function from a gesture number to that text, so the same drag can be repeated with different
// motions and the results compared. Every run makes a new widget, and only the glyphs, the fonts
// and the host window are shared. The two previews get their handlers called directly through
// Drive, while the glyph pane and the range control are created as child windows of the host and
// driven by draggesture::Send.
std::string TransformText(const TRANSFORM& t)
{
    return std::to_string(t.sx) + " " + std::to_string(t.dx) + "," + std::to_string(t.dy);
}

// The gesture through the window's handlers.
template <class TWnd>
void Drive(TWnd& wnd, int gesture, CPoint press, CPoint part, CPoint end)
{
    wnd.OnLButtonDown(MK_LBUTTON, press);
    wnd.OnMouseMove(MK_LBUTTON, part);
    // For the other gestures the last motion the window sees is at part, so only the release can
    // tell it about the end point.
    if (gesture == draggesture::kAllTheWay)
        wnd.OnMouseMove(MK_LBUTTON, end);
    // kShortRelease lets go at part and so gives the result of a drag that really ends there.
    wnd.OnLButtonUp(0, gesture == draggesture::kShortRelease ? part : end);
}

} // namespace

TEST(FontViewsDragRelease, DragsEndWhereTheButtonIsLetGo)
{
    TestApp();
    InstallDrawResources(nullptr);
    LoadTestCatalogues();
    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
    const std::unique_ptr<GLYPH> glyph = SquareGlyph();
    FONT font{0};
    CBDFConverter converter;
    const std::unique_ptr<CBmpFont> bitmapFont(
        converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    // The glyph pane's case uses this font without a check of its own.
    ASSERT_NE(bitmapFont, nullptr);

    // The functions capture by reference, so the glyph, both fonts and the host must live until
    // the loop below has finished.
    const draggesture::SCase cases[] = {
        {"outline preview's zoom band",
         [&](int gesture) {
             CSampleWnd wnd;
             wnd.SetGlyph(glyph.get(), &font);
             Drive(wnd, gesture, {50, 50}, {56, 57}, {150, 120});
             return TransformText(wnd.GetTransform());
         }},
        {"trace preview's glyph",
         [&](int gesture) {
             CSampleGlyphWnd wnd;
             wnd.SetGlyph(glyph.get(), 1000);
             Drive(wnd, gesture, {10, 10}, {12, 11}, {40, 30});
             return TransformText(wnd.GetTransform());
         }},
        {"glyph pane's marker",
         [&](int gesture) {
             CGlyphViewPane pane;
             pane.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &host, 1368);
             pane.SetGlyph(bitmapFont->FindGlyphByName("A", false).glyph, 0, bitmapFont.get());
             pane.SetMarker(0, 3, 0);
             pane.SetDrawingGeometry(20, 60, 4);
             // Asked for after the marker and the geometry are set. The press lands one pixel to
             // its right, the partial motion goes 8 pixels further and the full drag 29.
             const int x = pane.MarkerPosition();
             draggesture::Send(pane, gesture, {x + 1, 50}, {x + 9, 50}, {x + 30, 50});
             const std::string value = std::to_string(pane.GetMarkerValue());
             // The host outlives this run, so the child window is taken down here, after its value
             // has been read.
             pane.DestroyWindow();
             return value;
         }},
        {"range control's low handle",
         [&](int gesture) {
             LHiLoControl range;
             range.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 263, 30), &host, LHiLoControl::kId);
             range.SetValues(64, 64);
             // The low handle at x = 4 + 64 + 1.
             draggesture::Send(range, gesture, {69, 15}, {75, 15}, {120, 15});
             // Both values go into the text, so a change of the other end would show as well.
             const std::string values = std::to_string(range.m_low) + "," + std::to_string(range.m_highMargin);
             range.DestroyWindow();
             return values;
         }},
    };
    for (const draggesture::SCase& c : cases)
        draggesture::ExpectEndsWhereLetGo(c);
}
