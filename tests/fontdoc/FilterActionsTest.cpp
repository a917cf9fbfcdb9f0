// The Filters and Adjust commands of a font window over a depth-8 font: each
// filter against ImageMagick on the same glyph images, byte-exact undo and
// redo, the grey rule of 1-bit fonts, and a run cancelled in its progress
// dialog leaving the font as it was.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmpfont/ColorTableArray.h"
#include "core/CCmdUI.h"
#include "core/StatusViewer.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontFilterActions.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/FontFilterCommands.h"
#include "pixmap/CPixMap.h"

using namespace fontdoctest;

namespace
{
constexpr const char* kConvert = "/usr/bin/convert";

using NoChart = SelectionChart;

// Grey glyphs: rings and slopes of every level, on the white (index 0)
// background, with a white border so that trimming has work to do.
void DrawGreyGlyph(CGlyph& g, int32_t i)
{
    const int w = 11 + i % 4, h = 13 + i % 3;
    g.SetDepth(8);
    g.SetBBox(static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<int16_t>(h - 3),
              static_cast<int16_t>(i % 3));
    uint8_t* bits = g.GetBitmap();
    const int rowBytes = g.GetRowBytes();
    const double cx = (w - 1) / 2.0 + (i % 2) * 0.5, cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double d = std::hypot(x - cx, y - cy);
            int v = 0;
            if (x > 0 && y > 0 && x < w - 1 && y < h - 1)
            {
                if (d < 2.0 + i % 2)
                    v = 40 + 20 * i;
                else if (d < 4.5)
                    v = 255 - int(d * 20);
                else if ((x + y + i) % 5 == 0)
                    v = x % 2 ? 128 : 52; // the ink limits of threshold 50 and 20
            }
            bits[y * rowBytes + x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
}

CBmpFont* MakeGreyFont(int32_t n, bool withBlank)
{
    CBmpFont* font = MakeFont(n, "Grey");
    font->SetDepth(8);
    font->SetDefaultColorTable();
    for (int32_t i = 0; i < n; ++i)
        DrawGreyGlyph(*font->GetGlyph(i), i);
    if (withBlank)
    {
        auto* blank = new CGlyph("space");
        blank->SetDepth(8);
        blank->AddUnicode(0x20);
        blank->SetAdvance(*font, 4);
        font->AppendGlyph(blank);
    }
    return font;
}

// Colours (0xAARRGGBB as the filters read them) over a rectangle.
struct Image
{
    PixRect frame;
    std::vector<uint32_t> colors;
    int32_t Width() const { return frame.right - frame.left; }
    int32_t Height() const { return frame.bottom - frame.top; }
};

// The glyph's pixels placed in the frame (white elsewhere), as the font's
// indexed pixmap holds them.
CPixMap* FramePixMap(const CBmpFont& font, CGlyph& glyph, const PixRect& frame)
{
    CPixMap shape;
    font.SetupPixMap(shape);
    auto* out = new CPixMap(frame, shape.Depth(), shape.ColorTable(), 0, nullptr, false);
    out->EraseToWhite();
    if (glyph.HasBitmap())
    {
        CPixMap work;
        font.SetupPixMap(work);
        glyph.GetPixMap(work, false);
        const PixRect b = work.Bounds();
        for (int32_t y = std::max(b.top, frame.top); y < std::min(b.bottom, frame.bottom); ++y)
            for (int32_t x = std::max(b.left, frame.left); x < std::min(b.right, frame.right); ++x)
                out->SetPixel(x, y, work.GetPixel(x, y));
        work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    }
    return out;
}

Image ColorsOf(const CPixMap& p)
{
    Image img{p.Bounds(), {}};
    img.colors.resize(size_t(img.Width()) * size_t(img.Height()));
    for (int32_t y = 0; y < img.Height(); ++y)
        p.ReadRowRGB(0, y, img.Width(), &img.colors[size_t(y) * size_t(img.Width())]);
    return img;
}

// Palette indexes of the frame pixmap, row by row.
std::vector<uint32_t> IndexesOf(const CPixMap& p)
{
    std::vector<uint32_t> v;
    const PixRect b = p.Bounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            v.push_back(p.GetPixel(x, y));
    return v;
}

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// Writes the colours as an RGBA PNG through ImageMagick.
void ExportPng(const Image& img, const fs::path& raw, const fs::path& png)
{
    std::string bytes;
    for (uint32_t c : img.colors)
    {
        bytes += char((c >> 16) & 0xFF);
        bytes += char((c >> 8) & 0xFF);
        bytes += char(c & 0xFF);
        bytes += char((c >> 24) & 0xFF);
    }
    std::ofstream(raw, std::ios::binary) << bytes;
    const std::string size = std::to_string(img.Width()) + "x" + std::to_string(img.Height());
    ASSERT_EQ(0, Shell(std::string(kConvert) + " -size " + size + " -depth 8 rgba:" + Q(raw) + " PNG32:" + Q(png)));
}

// Runs convert with the operator on the PNG and reads the result back as colours.
Image RunConvert(const fs::path& png, const std::string& op, const PixRect& frame, const fs::path& out)
{
    Image img{frame, {}};
    const int rc = Shell(std::string(kConvert) + " " + Q(png) + " " + op + " -depth 8 rgba:" + Q(out));
    EXPECT_EQ(0, rc) << op;
    const std::string bytes = ReadBytes(out);
    const size_t n = size_t(img.Width()) * size_t(img.Height());
    EXPECT_EQ(n * 4, bytes.size()) << op;
    if (bytes.size() != n * 4)
        return img;
    for (size_t i = 0; i < n; ++i)
    {
        const auto b = [&](size_t k) { return uint32_t(uint8_t(bytes[i * 4 + k])); };
        img.colors.push_back((b(3) << 24) | (b(0) << 16) | (b(1) << 8) | b(2));
    }
    return img;
}

// ImageMagick's colours stored in the font's depth as the filters store theirs.
std::vector<uint32_t> StoredIndexes(const CBmpFont& font, const Image& img)
{
    CPixMap shape;
    font.SetupPixMap(shape);
    CPixMap p(img.frame, shape.Depth(), shape.ColorTable(), 0, nullptr, false);
    p.EraseToWhite();
    for (int32_t y = 0; y < img.Height(); ++y)
        p.WriteRowRGB(0, y, img.Width(), &img.colors[size_t(y) * size_t(img.Width())]);
    return IndexesOf(p);
}

PixRect Grown(PixRect r, int32_t m) { return PixRect{r.left - m, r.top - m, r.right + m, r.bottom + m}; }

PixRect GlyphRect(CGlyph& g)
{
    const SGlyphRect r = g.GetBoundsRect();
    return PixRect{r.left, r.top, r.right, r.bottom};
}

struct FilterCase
{
    const char* name;
    uint32_t command;
    void (*set)();
    // The ImageMagick operator for the glyph image; %r stands for nothing.
    std::string (*op)();
    // How the comparison frame is found from the glyph before the run.
    enum Frame { kGlyph, kMargin, kCell } frame;
    int32_t margin;
    // Largest difference in palette levels allowed (the integer kernels and
    // truncations against ImageMagick's floating point).
    uint32_t tolerance;
    // Above 0: only pixels whose window of this reach holds no white (index
    // 0) pixel are compared. White reads as transparent, and a kernel with
    // negative weights divides the colour and the opacity by different
    // sums next to it.
    int32_t opaqueReach = 0;
};

class FilterFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        ResetActionParameters();
        if (tables.GetList(8).empty())
            tables.AddStandardTables();
    }
    void TearDown() override
    {
        if (doc)
            doc->SetChart(nullptr);
        ResetActionParameters();
        DocumentFixture::TearDown();
    }
    void Open(CBmpFont* f)
    {
        doc = OpenNew(f);
        ASSERT_NE(nullptr, doc);
        font = doc->GetFont();
        doc->SetArrangementMode(kArrangeGlyphIndex);
        doc->SetChart(&chart);
    }
    void SelectAll()
    {
        const int32_t count = doc->GetIndex().GetCount();
        chart.selection = BitSet(count);
        doc->GetIndex().ClearSelection();
        for (int32_t c = 0; c < count; ++c)
        {
            chart.selection.SetBit(c);
            doc->GetIndex().SelectCell(c, true);
        }
    }
    void Close()
    {
        doc->SetChart(nullptr);
        doc->CloseDocument();
        doc = nullptr;
    }
    bool Enabled(uint32_t id)
    {
        CCmdUI ui(id);
        doc->UpdateCommandUI(ui);
        return ui.EnableChanged() && ui.IsEnabled();
    }

    ColorTableArray tables; // the standard tables: 256 greys at depth 8
    StAcceptedDialogs dialogs;
    NoChart chart;
    CFontDocument* doc = nullptr;
    CBmpFont* font = nullptr;
};

std::string Fmt(const char* f, double v)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

} // namespace

// Every glyph of a depth-8 font run through the filter command, and the same
// glyph images through ImageMagick: the stored levels agree within the
// rounding of the integer kernels. Undo gives back the font's stream form
// byte for byte, redo the filtered one.
TEST_F(FilterFixture, FiltersMatchImageMagickAndUndoExactly)
{
    const FilterCase cases[] = {
        {"invert", kCmdInvert, [] {}, [] { return std::string("-background white -flatten -negate"); },
         FilterCase::kCell, 0, 0},
        {"gaussian blur 1.5", kCmdGaussianBlur, [] { gGaussianRadius = 15; },
         [] { return "-background white -flatten -gaussian-blur " + Fmt("2x%.6f", 1.5 / std::sqrt(2.0)); }, FilterCase::kMargin, 2,
         2},
        {"gaussian blur 3.0", kCmdGaussianBlur, [] { gGaussianRadius = 30; },
         [] { return "-background white -flatten -gaussian-blur " + Fmt("3x%.6f", 3.0 / std::sqrt(2.0)); }, FilterCase::kMargin, 4,
         2},
        // Level 0: centre 115, edges -12, corners -1 (sum 63).
        {"sharpen 0", kCmdSharpen, [] { gSharpenLevel = 0; },
         [] {
             return std::string("-background white -flatten -define convolve:scale='!' -morphology Convolve "
                                "'3x3: -1,-12,-1 -12,115,-12 -1,-12,-1'");
         },
         FilterCase::kMargin, 1, 2, 1},
        // Level 50: centre 65, edges -7.
        {"sharpen 50", kCmdSharpen, [] { gSharpenLevel = 50; },
         [] {
             return std::string("-background white -flatten -define convolve:scale='!' -morphology Convolve "
                                "'3x3: -1,-7,-1 -7,65,-7 -1,-7,-1'");
         },
         FilterCase::kMargin, 1, 2, 1},
        // The custom kernel of Custom Filter, scale 0 (its sum): within one level.
        {"custom filter", kCmdCustomFilter,
         [] {
             const int16_t kernel[9] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};
             std::copy(kernel, kernel + 9, gCustomFilterKernel);
             gCustomFilterScale = 0;
         },
         [] {
             return std::string("-background white -flatten -define convolve:scale='!' -morphology Convolve "
                                "'3x3: -1,-1,-1 -1,9,-1 -1,-1,-1'");
         },
         FilterCase::kMargin, 1, 1, 1},
        // t = 128: darkness 128 and more is ink, the rest white.
        {"threshold 50", kCmdThreshold, [] { gThresholdSpec.level = 50; },
         [] { return "-channel RGB -threshold " + std::to_string(127 * 257); }, FilterCase::kGlyph, 0, 0},
        {"threshold 20", kCmdThreshold, [] { gThresholdSpec.level = 20; },
         // t = ceil(50.8 - 0.5) + 1 = 52: grey 203 and darker is ink.
         [] { return "-channel RGB -threshold " + std::to_string(203 * 257); }, FilterCase::kGlyph, 0, 0},
        // Brightness +20 adds 51 levels.
        {"brightness 20", kCmdBrightnessContrast, [] { gBrightness = 20; },
         [] { return "-channel RGB -evaluate Add " + std::to_string(51 * 257); }, FilterCase::kGlyph, 0, 1},
        // Contrast +50: k = 128 - 63 = 65, v -> (v - 128) * 128 / 65 + 128.
        {"contrast 50", kCmdBrightnessContrast, [] { gContrast = 50; },
         [] {
             const double a = 128.0 / 65.0;
             return "-channel RGB -function Polynomial " + Fmt("%.9f,", a) + Fmt("%.9f", (128.0 - 128.0 * a) / 255.0);
         },
         FilterCase::kGlyph, 0, 1},
        // Contrast -40: v -> (v - 128) * 60 / 100 + 128.
        {"contrast -40", kCmdBrightnessContrast, [] { gContrast = -40; },
         [] { return "-channel RGB -function Polynomial " + Fmt("%.9f,", 0.6) + Fmt("%.9f", 128.0 * 0.4 / 255.0); },
         FilterCase::kGlyph, 0, 1},
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetActionParameters();
        Open(MakeGreyFont(4, true));
        SelectAll();
        c.set();
        // The glyph images before the run, in the frame the result can reach.
        std::vector<Image> inputs;
        const SGlyphRect cell = font->GetBoundsRect();
        for (int32_t i = 0; i < 4; ++i)
        {
            CGlyph& g = *font->GetGlyph(i);
            PixRect frame = GlyphRect(g);
            if (c.frame == FilterCase::kMargin)
                frame = Grown(frame, c.margin);
            else if (c.frame == FilterCase::kCell)
                frame = PixRect{std::min<int32_t>(g.GetXOffset(), 0), cell.top,
                                std::max<int32_t>(g.GetXOffset() + g.GetWidth(), g.GetAdvance()), cell.bottom};
            std::unique_ptr<CPixMap> p(FramePixMap(*font, g, frame));
            inputs.push_back(ColorsOf(*p));
        }
        const std::string before = FontBytes(*font);
        ASSERT_TRUE(doc->ExecuteCommand(c.command, 0));
        const std::string after = FontBytes(*font);
        ASSERT_NE(before, after);
        // The blank glyph has no bitmap: untouched.
        EXPECT_FALSE(font->GetGlyph(4)->HasBitmap());
        for (int32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE("glyph " + std::to_string(i));
            const fs::path base = mDir / (std::to_string(c.command) + "_" + std::to_string(i));
            const fs::path png = base.string() + ".png";
            ExportPng(inputs[i], base.string() + ".in.raw", png);
            ASSERT_EQ(0, Shell("pngcheck -q " + Q(png) + " >/dev/null"));
            const Image theirs = RunConvert(png, c.op(), inputs[i].frame, base.string() + ".out.raw");
            const std::vector<uint32_t> expected = StoredIndexes(*font, theirs);
            std::unique_ptr<CPixMap> ours(FramePixMap(*font, *font->GetGlyph(i), inputs[i].frame));
            const std::vector<uint32_t> got = IndexesOf(*ours);
            // The filtered glyph lies inside the frame.
            const PixRect r = GlyphRect(*font->GetGlyph(i));
            if (font->GetGlyph(i)->HasBitmap())
            {
                EXPECT_GE(r.left, inputs[i].frame.left);
                EXPECT_GE(r.top, inputs[i].frame.top);
                EXPECT_LE(r.right, inputs[i].frame.right);
                EXPECT_LE(r.bottom, inputs[i].frame.bottom);
            }
            ASSERT_EQ(expected.size(), got.size());
            uint32_t worst = 0;
            size_t at = 0;
            const int32_t w = inputs[i].Width(), h = inputs[i].Height();
            auto opaqueAround = [&](int32_t x, int32_t y) {
                for (int32_t dy = -c.opaqueReach; dy <= c.opaqueReach; ++dy)
                    for (int32_t dx = -c.opaqueReach; dx <= c.opaqueReach; ++dx)
                    {
                        const int32_t u = x + dx, v = y + dy;
                        if (u < 0 || v < 0 || u >= w || v >= h || (inputs[i].colors[size_t(v * w + u)] >> 24) == 0)
                            return false;
                    }
                return true;
            };
            int32_t judged = 0;
            for (size_t k = 0; k < got.size(); ++k)
            {
                if (c.opaqueReach > 0 && !opaqueAround(int32_t(k) % w, int32_t(k) / w))
                    continue;
                ++judged;
                const uint32_t d = got[k] > expected[k] ? got[k] - expected[k] : expected[k] - got[k];
                if (d > worst)
                    worst = d, at = k;
            }
            if (getenv("PM_FILTER_TRACE")) { uint32_t mx = 0; for (uint32_t v : got) mx = std::max(mx, v); std::fprintf(stderr, "%s %d worst %u max %u\n", c.name, i, worst, mx); }
            EXPECT_GT(judged, 10);
            EXPECT_LE(worst, c.tolerance) << "at pixel " << at << " ours " << got[at] << " ImageMagick "
                                          << expected[at];
        }
        ASSERT_TRUE(doc->GetUndoList().CanUndo());
        EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
        EXPECT_TRUE(before == FontBytes(*font));
        EXPECT_TRUE(doc->ExecuteCommand(kCmdEditRedo, 0));
        EXPECT_TRUE(after == FontBytes(*font));
        Close();
    }
}

// The photographic filters need grey levels: grey on a 1-bit font, enabled
// on a depth-8 one; the others are always there.
TEST_F(FilterFixture, PhotographicFiltersAreGreyAtDepthOne)
{
    struct Case
    {
        uint32_t id;
        bool onDepthOne;
    };
    const Case cases[] = {
        {kCmdBrightnessContrast, false}, {kCmdHueSaturation, false}, {kCmdThreshold, false},
        {kCmdRemoveBackground, false},   {kCmdEmboss, false},        {kCmdSmartBlur, false},
        {kCmdGaussianBlur, false},       {kCmdInvert, true},         {kCmdColorize, true},
        {kCmdEnhance, true},             {kCmdReduceNoise, true},    {kCmdMedianNoise, true},
        {kCmdSharpen, true},             {kCmdSoften, true},         {kCmdCustomFilter, true},
        {kCmdFindEdges, true},
    };
    Open(MakeFont(3));
    for (const Case& c : cases)
        EXPECT_EQ(c.onDepthOne, Enabled(c.id)) << c.id;
    Close();
    Open(MakeGreyFont(3, false));
    for (const Case& c : cases)
        EXPECT_TRUE(Enabled(c.id)) << c.id;
    Close();
}

namespace
{
// Answers the progress dialog's steps with a cancel from the given step on.
class CancellingApp : public ScriptedApp
{
public:
    intptr_t SendProgressMessage(int code, intptr_t) override
    {
        if (code != kProgressStep)
            return 0;
        return ++steps >= cancelAt ? 1 : 0;
    }
    int steps = 0;
    int cancelAt = 0;
};

uint32_t gTicks = 0;
uint32_t FastTicks() { return gTicks += 1000; }
} // namespace

// A blur over a few thousand glyphs shows progress; a cancel part way leaves
// the font byte for byte as it was, with nothing to undo and the document
// not modified; run to its end the same blur changes every glyph.
TEST_F(FilterFixture, CancelledRunLeavesTheFontAsItWas)
{
    CancellingApp app;
    IAppServices* old = SetAppServices(&app);
    StatusViewer::SetTickSource(&FastTicks);
    struct Case
    {
        const char* name;
        int cancelAt;
        bool changes;
    };
    const Case cases[] = {{"cancel at the first glyph", 1, false},
                          {"cancel half way", 1500, false},
                          {"not cancelled", 1 << 30, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        app.steps = 0;
        app.cancelAt = c.cancelAt;
        Open(MakeGreyFont(3000, false));
        SelectAll();
        doc->SetModified(false);
        gGaussianRadius = 20;
        const std::string before = FontBytes(*font);
        EXPECT_TRUE(doc->ExecuteCommand(kCmdGaussianBlur, 0));
        EXPECT_GE(app.steps, std::min(c.cancelAt, 3000));
        EXPECT_EQ(c.changes, before != FontBytes(*font));
        EXPECT_EQ(c.changes, doc->GetUndoList().CanUndo());
        EXPECT_EQ(c.changes, doc->IsModified());
        EXPECT_FALSE(doc->IsBusy());
        Close();
    }
    StatusViewer::SetTickSource(nullptr);
    SetAppServices(old);
}

// Without a selection the command asks first; No leaves the font alone.
TEST_F(FilterFixture, WholeFontQuestionDecides)
{
    struct Case
    {
        int answer;
        bool changes;
    };
    for (const Case c : {Case{kIdYes, true}, Case{kIdNo, false}})
    {
        Open(MakeGreyFont(3, false));
        mApp.messages.clear();
        mApp.messageAnswer = c.answer;
        const std::string before = FontBytes(*font);
        EXPECT_TRUE(doc->ExecuteCommand(kCmdInvert, 0));
        ASSERT_EQ(1u, mApp.messages.size());
        EXPECT_EQ("Do you want to process all glyphs in the font?", mApp.messages[0]);
        EXPECT_EQ(c.changes, before != FontBytes(*font));
        Close();
    }
}
