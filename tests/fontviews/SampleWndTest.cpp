// The outline glyph preview: the painters in their order (hints, links,
// metric lines, then the anti-aliased fill with a markers-only contour, or
// the masters' outlines), the background without a glyph, the frame, the
// glyph upright or slanted by the font's italic angle, the rubber-band zoom
// and a DejaVu Sans glyph compared with its reviewed picture by ImageMagick.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "fontviews/CSampleWnd.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "tests/common/RunCommand.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/fontviews/SquareGlyph.h"
#include "tests/ui/FilledMemoryDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/CanvasRecorder.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"

namespace
{
constexpr COLORREF kWhite = 0xFFFFFF;

// A 200 x 200 white target under a canvas with an offscreen buffer, as the
// paint handler sets it up; the calls are recorded.
struct Target
{
    FilledMemoryDC dc{200, 200, kWhite};
    CanvasRecorder recorder;
    CDrawCanvas canvas;
    explicit Target(bool record = true)
    {
        PAINTSTRUCT ps{};
        ps.hdc = dc.dc;
        ps.rcPaint = RECT{0, 0, 200, 200};
        canvas.SetPaintStruct(ps);
        canvas.BeginOffscreen();
        if (record)
            canvas.m_recorder = &recorder;
    }
    void Paint(CSampleWnd& wnd)
    {
        wnd.Paint(canvas, CRect(0, 0, 200, 200));
        canvas.m_recorder = nullptr;
        canvas.FlushOffscreen(1);
    }
    // The painter steps of the log, in order.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> steps;
        for (const std::string& c : recorder.calls)
            if (c.rfind("GlyphPainter::", 0) == 0 || c == "FillRectBrush9" || c == "DrawOverlay" ||
                c == "Draw3DFrame" || c == "DrawInsetFrame" || c == "WritePixelBuffer")
                steps.push_back(c);
        return steps;
    }
    bool Dark(int x, int y) const
    {
        const COLORREF c = dc.At(x, y);
        return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80;
    }
};

// Writes down the view flags each paint's overlay sees.
class OverlaySampleWnd : public CSampleWnd
{
public:
    std::vector<int32_t> flagsSeen;

protected:
    void DrawOverlay(CDrawCanvas&, const CRect&) override { flagsSeen.push_back(View().flags); }
};

class SampleWnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        // The pictures are made with the default painter preferences.
        savedSmooth = SmoothOutlines();
        savedPrefs = GlyphPainterPreferences();
        SmoothOutlines() = 1;
        GlyphPainterPreferences() = SGlyphPainterPreferences{};
    }
    void TearDown() override
    {
        SmoothOutlines() = savedSmooth;
        GlyphPainterPreferences() = savedPrefs;
    }
    int32_t savedSmooth = 1;
    SGlyphPainterPreferences savedPrefs;
    std::unique_ptr<GLYPH> glyph = SquareGlyph();
    FONT font{0};
    OverlaySampleWnd wnd;
};

TEST_F(SampleWnd, PaintersRunInTheirOrder)
{
    using Steps = std::vector<std::string>;
    struct Case
    {
        int32_t filled, flags, raised;
        Steps steps;
    };
    const Case cases[] = {
        {1, CSampleWnd::kViewFlags, 0,
         {"GlyphPainter::DrawStemHints", "GlyphPainter::DrawHintLinks", "GlyphPainter::DrawMarks",
          "GlyphPainter::DrawAntialiased", "WritePixelBuffer", "GlyphPainter::DrawContour", "DrawOverlay",
          "DrawInsetFrame"}},
        // Without node markers the fill is the last painter.
        {1, CSampleWnd::kViewFlags & ~VIEW_NODES, 1,
         {"GlyphPainter::DrawStemHints", "GlyphPainter::DrawHintLinks", "GlyphPainter::DrawMarks",
          "GlyphPainter::DrawAntialiased", "WritePixelBuffer", "DrawOverlay", "Draw3DFrame"}},
        {0, CSampleWnd::kViewFlags, 0,
         {"GlyphPainter::DrawStemHints", "GlyphPainter::DrawHintLinks", "GlyphPainter::DrawMarks",
          "GlyphPainter::DrawOtherMasters", "WritePixelBuffer", "DrawOverlay", "DrawInsetFrame"}},
    };
    wnd.SetGlyph(glyph.get(), &font);
    for (const Case& c : cases)
    {
        wnd.filled = c.filled;
        wnd.raisedFrame = c.raised;
        wnd.View().flags = c.flags;
        wnd.flagsSeen.clear();
        Target t;
        t.Paint(wnd);
        EXPECT_EQ(t.Steps(), c.steps) << c.filled << " " << c.flags;
        // The markers-only flags are put back before the overlay.
        EXPECT_EQ(wnd.flagsSeen, std::vector<int32_t>{c.flags});
    }
}

TEST_F(SampleWnd, WithoutAGlyphOnlyTheBackgroundAndTheFrameAndTheMouseDoesNothing)
{
    Target t;
    t.Paint(wnd);
    EXPECT_EQ(t.Steps(), (std::vector<std::string>{"FillRectBrush9", "DrawOverlay", "DrawInsetFrame"}));
    // Brush 9, the button face, in the middle.
    EXPECT_EQ(t.dc.At(100, 100), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    EXPECT_NE(t.dc.At(0, 100), t.dc.At(100, 100));
    // A glyph without its font is not shown either.
    wnd.SetGlyph(glyph.get(), nullptr);
    Target again;
    again.Paint(wnd);
    EXPECT_EQ(again.Steps().front(), "FillRectBrush9");
    wnd.SetGlyph(nullptr, nullptr);
    wnd.OnLButtonDown(0, CPoint(10, 10));
    EXPECT_FALSE(wnd.IsDragging());
}

TEST_F(SampleWnd, UprightOrSlantedByTheItalicAngle)
{
    wnd.SetGlyph(glyph.get(), &font);
    const TRANSFORM& t = wnd.GetTransform();
    {
        Target p(false);
        p.Paint(wnd);
        // The square's middle is ink; just left of its left edge is not.
        EXPECT_TRUE(p.Dark(t.MapX(300), t.MapY(200)));
        EXPECT_FALSE(p.Dark(t.MapX(100) - 4, t.MapY(200)));
        // Upright the left edge's top is ink just right of x = 100 units.
        EXPECT_TRUE(p.Dark(t.MapX(120), t.MapY(380)));
    }
    font.info.italicAngle = 20.0;
    EXPECT_NEAR(std::tan(20.0 * 0.017453292519943295), wnd.Slant(), 1e-12);
    {
        // Slanted, the edge at 380 units high lies 380 · tan(20°) ≈ 138 units right.
        Target p(false);
        p.Paint(wnd);
        EXPECT_FALSE(p.Dark(t.MapX(120), t.MapY(380)));
        EXPECT_TRUE(p.Dark(t.MapX(260), t.MapY(380)));
        EXPECT_TRUE(p.Dark(t.MapX(120), t.MapY(20)));
    }
    wnd.slanted = 0;
    EXPECT_EQ(wnd.Slant(), 0.0);
    {
        Target p(false);
        p.Paint(wnd);
        EXPECT_TRUE(p.Dark(t.MapX(120), t.MapY(380)));
    }
}

TEST_F(SampleWnd, RubberBandZoomsAndRightClickShowsTheWholeGlyph)
{
    wnd.SetGlyph(glyph.get(), &font);
    const TRANSFORM whole = wnd.GetTransform();
    struct Band
    {
        CPoint from, to;
    };
    // A click without movement, and bands under 3 pixels either way, leave the zoom.
    for (const Band& b : {Band{{50, 50}, {50, 50}}, Band{{50, 50}, {52, 90}}, Band{{50, 50}, {90, 52}},
                          Band{{52, 90}, {50, 50}}})
    {
        wnd.OnLButtonDown(0, b.from);
        wnd.OnMouseMove(0, b.to);
        EXPECT_TRUE(wnd.IsDragging());
        wnd.OnLButtonUp(0, b.to);
        EXPECT_FALSE(wnd.IsDragging());
        EXPECT_DOUBLE_EQ(whole.sx, wnd.GetTransform().sx);
        EXPECT_EQ(whole.dx, wnd.GetTransform().dx);
    }
    // A right click during a drag cancels it.
    wnd.OnLButtonDown(0, CPoint(50, 50));
    wnd.OnMouseMove(0, CPoint(100, 100));
    EXPECT_EQ(wnd.DragRect(), CRect(50, 50, 100, 100));
    wnd.OnRButtonDown(0, CPoint(100, 100));
    EXPECT_FALSE(wnd.IsDragging());
    wnd.OnLButtonUp(0, CPoint(100, 100));
    EXPECT_DOUBLE_EQ(whole.sx, wnd.GetTransform().sx);
    // A 50-pixel band fills the 200-pixel window: four times the scale,
    // whichever corner it starts from.
    wnd.OnLButtonDown(0, CPoint(100, 100));
    wnd.OnMouseMove(0, CPoint(50, 50));
    EXPECT_EQ(wnd.DragRect(), CRect(50, 50, 100, 100));
    wnd.OnLButtonUp(0, CPoint(50, 50));
    EXPECT_NEAR(4 * whole.sx, wnd.GetTransform().sx, 0.05 * whole.sx);
    // The band's middle (75, 75) is the window's middle now.
    const int32_t ux = int32_t(std::lround((75 - whole.dx) / whole.sx));
    EXPECT_NEAR(wnd.GetTransform().MapX(ux), 100, 3);
    // The right click shows the whole glyph again.
    wnd.OnRButtonDown(0, CPoint(10, 10));
    EXPECT_DOUBLE_EQ(whole.sx, wnd.GetTransform().sx);
    EXPECT_EQ(whole.dx, wnd.GetTransform().dx);
    EXPECT_EQ(whole.dy, wnd.GetTransform().dy);
}

// ---- a real glyph, compared with its reviewed picture

struct OutlineBuilder
{
    GLYPH* glyph;
    FT_Vector start{0, 0};
    bool open = false;
    void Node(uint16_t type, std::initializer_list<FT_Vector> points)
    {
        std::vector<SPOINT> pts;
        for (const FT_Vector& p : points)
            pts.push_back(SPOINT::Make(int16_t(p.x), int16_t(p.y)));
        NODEBUF buf;
        buf.Set(1, type, pts.data());
        glyph->AppendNode(buf.bytes);
    }
    bool AtStart(const FT_Vector* to) const { return to->x == start.x && to->y == start.y; }
};

// A glyph of DejaVu Sans in font units: each contour closes by itself.
std::unique_ptr<GLYPH> DejaVuGlyph(char c, int32_t& unitsPerEm)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return nullptr;
    std::unique_ptr<GLYPH> glyph;
    FT_Face face = nullptr;
    if (!FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face))
    {
        if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_NO_SCALE))
        {
            glyph = std::make_unique<GLYPH>(1);
            OutlineBuilder b{glyph.get()};
            FT_Outline_Funcs funcs{};
            funcs.move_to = [](const FT_Vector* to, void* user) {
                auto* ob = static_cast<OutlineBuilder*>(user);
                ob->start = *to;
                ob->Node(NODE_MOVE, {*to});
                return 0;
            };
            funcs.line_to = [](const FT_Vector* to, void* user) {
                auto* ob = static_cast<OutlineBuilder*>(user);
                if (!ob->AtStart(to))
                    ob->Node(NODE_LINE, {*to});
                return 0;
            };
            funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
                auto* ob = static_cast<OutlineBuilder*>(user);
                ob->Node(NODE_QCURVE, {*control});
                if (!ob->AtStart(to))
                    ob->Node(NODE_LINE, {*to});
                return 0;
            };
            funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
                static_cast<OutlineBuilder*>(user)->Node(NODE_CURVE, {*to, *c1, *c2});
                return 0;
            };
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &b);
            glyph->advances[0].x = int32_t(face->glyph->metrics.horiAdvance);
            unitsPerEm = face->units_per_EM;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyph;
}

void ExpectSamePicture(const FilledMemoryDC& t, const std::string& name)
{
    const QImage* image = GdiTargetImage(t.dc);
    ASSERT_NE(image, nullptr);
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("pm-samplewnd-" + std::to_string(::getpid()) + "-" + name);
    ASSERT_TRUE(image->convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(out.string()), "PNG"));
    const std::filesystem::path ref = std::filesystem::path(PM_TEST_DATA) / "fontviews" / name;
    std::string result;
    const int rc =
        pmtest::RunCommand("compare -metric AE '" + ref.string() + "' '" + out.string() + "' null: 2>&1", &result);
    EXPECT_EQ(rc, 0) << name << ": " << result;
    EXPECT_EQ(result, "0") << name << " differs in " << result << " pixels; see " << out;
    if (rc == 0 && result == "0" && !std::getenv("PM_GLYPHPAINT_KEEP"))
        std::filesystem::remove(out);
}

TEST_F(SampleWnd, ADejaVuGlyphFilledWithItsNodesSlanted)
{
    ASSERT_TRUE(std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
        << "fonts-dejavu-core is not installed";
    int32_t unitsPerEm = 0;
    std::unique_ptr<GLYPH> g = DejaVuGlyph('g', unitsPerEm);
    ASSERT_TRUE(g);
    EXPECT_EQ(unitsPerEm, 2048);
    EXPECT_GT(g->CountPoints(), 20);
    font.info.italicAngle = 12.0;
    wnd.SetGlyph(g.get(), &font);
    Target t(false);
    t.Paint(wnd);
    ExpectSamePicture(t.dc, "sample-glyph-g.png");
}
} // namespace
