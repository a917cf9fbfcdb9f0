// The outline commands of a font window (Rasterize, Fill, Clear Outline),
// Clear Bitmap and Blend: the pixels they make on small glyphs, their
// enabling rules, one undo record that gives the exact bytes back, and
// Blend at 0 % and 100 % writing each source font again byte for byte.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/CCmdUI.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/CMergeAction.h"
#include "fontdoc/FontOutlineCommands.h"
#include "formats/CPCFConverter.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

using namespace fontdoctest;

namespace
{
using Rows = std::vector<std::string>;

// The glyph's pixels as rows of '#' (ink) and '.', top row first.
Rows GlyphRows(const CBmpFont& font, CGlyph& glyph)
{
    Rows rows;
    if (!glyph.HasBitmap())
        return rows;
    CPixMap work;
    font.SetupPixMap(work);
    glyph.GetPixMap(work, false);
    const PixRect b = work.Bounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
    {
        std::string row;
        for (int32_t x = b.left; x < b.right; ++x)
            row += work.GetPixel(x, y) != work.WhiteValue() ? '#' : '.';
        rows.push_back(row);
    }
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    return rows;
}

// Draws rows into the glyph: the top row `top` pixels above the baseline.
void SetRows(CBmpFont& font, CGlyph& glyph, const Rows& rows, int16_t left, int16_t top)
{
    glyph.SetDepth(1);
    glyph.SetBBox(static_cast<uint16_t>(rows[0].size()), static_cast<uint16_t>(rows.size()), top, left);
    CPixMap work;
    font.SetupPixMap(work);
    glyph.GetPixMap(work, false);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            work.SetPixel(work.Bounds().left + int32_t(x), work.Bounds().top + int32_t(y),
                          rows[y][x] == '#' ? 1u : 0u);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
}

const Rows kShapeF = {"###", "#..", "##.", "#.."};

// A rectangle from (100, 0) to (400, 600) in 1000 units per em: at 12
// pixels 1.2 to 4.8 pixels wide and 7.2 high.
COutlineContour* MakeOutline()
{
    auto* c = new COutlineContour(1000.0);
    const SIntPoint pts[] = {{100, 0}, {400, 0}, {400, 600}, {100, 600}};
    c->AddSegment(kOutlineMove, &pts[0]);
    for (int i = 1; i < 4; ++i)
        c->AddSegment(kOutlineLine, &pts[i]);
    return c;
}

std::string WrittenBy(CFontFileConverter& converter, CBmpFont& font)
{
    LHandleStream stream;
    converter.WriteFont(stream, font, 0);
    const MemoryHandle* h = stream.GetDataHandle();
    return h ? std::string(reinterpret_cast<const char*>(h->Bytes()), static_cast<size_t>(stream.GetLength()))
             : std::string();
}

class OutlineFixture : public DocumentFixture
{
protected:
    // The dialogs answer OK with the parameters set by each test.
    StAcceptedDialogs dialogs;
    void SetUp() override
    {
        DocumentFixture::SetUp();
        ResetActionParameters();
        ResetBlendParameters();
    }
    void TearDown() override
    {
        UnregisterActionDialog("CMergeDialog");
        if (doc)
            doc->SetChart(nullptr);
        ResetActionParameters();
        ResetBlendParameters();
        DocumentFixture::TearDown();
    }
    // Glyph 0 the F shape with the rectangle outline, glyph 1 a 2 × 2 block
    // with the outline too, glyph 2 a block without one; glyph 0 selected.
    void OpenShapes(uint16_t depth = 1)
    {
        CBmpFont* f = MakeFont(3);
        SetRows(*f, *f->GetGlyph(0), kShapeF, 1, 4);
        f->GetGlyph(0)->SetWidths(0, 5);
        SetRows(*f, *f->GetGlyph(1), {"##", "##"}, 0, 2);
        SetRows(*f, *f->GetGlyph(2), {"##", "##"}, 0, 2);
        f->GetGlyph(0)->SetOutline(MakeOutline());
        f->GetGlyph(1)->SetOutline(MakeOutline());
        if (depth != 1)
            f->ChangeColorMode(depth, 1, nullptr, false, 0xFFFFFF);
        OpenDoc(f);
        Select({0});
    }
    void OpenDoc(CBmpFont* f)
    {
        doc = OpenNew(f);
        ASSERT_NE(nullptr, doc);
        font = doc->GetFont();
        doc->SetArrangementMode(kArrangeGlyphIndex);
        doc->SetChart(&chart);
    }
    void Select(std::initializer_list<int32_t> cells)
    {
        chart.selection = BitSet(doc->GetIndex().GetCount());
        doc->GetIndex().ClearSelection();
        for (int32_t c : cells)
        {
            chart.selection.SetBit(c);
            doc->GetIndex().SelectCell(c, true);
        }
    }
    bool Enabled(uint32_t id)
    {
        CCmdUI ui(id);
        ui.Enable(!IsFontOutlineCommand(id));
        doc->UpdateCommandUI(ui);
        return ui.IsEnabled();
    }
    bool Command(uint32_t id) { return doc->ExecuteCommand(id, 0); }
    CGlyph& Glyph(int32_t n) { return *font->GetGlyph(n); }
    Rows RowsOf(int32_t n) { return GlyphRows(*font, Glyph(n)); }
    std::string BytesOf(int32_t n)
    {
        LHandleStream stream;
        Glyph(n).Write(stream);
        const MemoryHandle* h = stream.GetDataHandle();
        return std::string(reinterpret_cast<const char*>(h->Bytes()), static_cast<size_t>(stream.GetLength()));
    }
    int32_t UndoCount() const { return doc->GetUndoList().GetCount(); }

    // The Blend Fonts dialog: lists the open fonts and picks by document.
    void AnswerBlendDialog(CFontDocument* background, CFontDocument* foreground, int32_t opacity, int32_t into)
    {
        RegisterActionDialog("CMergeDialog", [=](const SActionDialogRequest& r) {
            EXPECT_NE(nullptr, dynamic_cast<CMergeAction*>(r.fontAction));
            FillOpenFontList(BlendBackgroundFonts());
            FillOpenFontList(BlendForegroundFonts());
            for (int32_t i = 1; i <= BlendBackgroundFonts().GetCount(); ++i)
            {
                if (BlendBackgroundFonts()[i] == background)
                    gBlendBackground = i;
                if (BlendForegroundFonts()[i] == foreground)
                    gBlendForeground = i;
            }
            gBlendOpacity = opacity;
            gBlendInto = into;
            return kIdOk;
        });
    }
    // The font document opened last.
    CFontDocument* NewestDocument()
    {
        TArray<LDocument*>& all = LDocument::AllDocuments();
        for (int32_t i = all.GetCount(); i >= 1; --i)
            if (auto* d = dynamic_cast<CFontDocument*>(all[i]))
                return d;
        return nullptr;
    }
    CBmpFont* ReadX11Font(const char* name)
    {
        const fs::path source = fs::path("/usr/share/fonts/X11/misc") / name;
        if (!fs::exists(source))
            return nullptr;
        const fs::path pcf = mDir / (std::string(name) + ".pcf");
        if (std::system(("gzip -dc '" + source.string() + "' > '" + pcf.string() + "'").c_str()) != 0)
            return nullptr;
        CPCFConverter converter;
        return converter.ImportPath(pcf);
    }

    SelectionChart chart;
    CFontDocument* doc = nullptr;
    CBmpFont* font = nullptr;
};

// Each command over the selected glyph 0: the glyph changes as drawn, the
// glyphs outside the selection keep their bytes, one undo record gives the
// exact bytes back and redo repeats the change.
TEST_F(OutlineFixture, EachCommandChangesTheSelectionWithOneUndo)
{
    struct Case
    {
        const char* name;
        uint32_t command;
        Rows rows;
        int32_t xOffset, yOffset;
        bool outlineAfter;
    };
    const Case cases[] = {
        // Pixel centres inside 1.2..4.8 × 0..7.2.
        {"rasterize", kCmdRasterizeOutline, Rows(7, "####"), 1, 0, true},
        // The outline area moved 3 right and 2 up, painted over the F.
        {"fill", kCmdFillOutline,
         {"...####", "...####", "...####", "...####", "...####", "#######", "#..####", "##.....", "#......"},
         1, 0, true},
        {"clear outline", kCmdClearOutline, kShapeF, 1, 0, false},
        {"clear bitmap", kCmdClearBitmap, {}, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenShapes();
        gFillShiftX = 3;
        gFillShiftY = 2;
        const std::string before = GlyphBytes(*font);
        const std::string others = BytesOf(1) + BytesOf(2);
        EXPECT_TRUE(Enabled(c.command));
        EXPECT_TRUE(Command(c.command));
        EXPECT_EQ(c.rows, RowsOf(0));
        if (!c.rows.empty())
        {
            EXPECT_EQ(c.xOffset, Glyph(0).GetXOffset());
            EXPECT_EQ(c.yOffset, Glyph(0).GetYOffset());
        }
        EXPECT_EQ(5, Glyph(0).GetAdvance());
        EXPECT_EQ(c.outlineAfter, Glyph(0).HasOutline());
        EXPECT_EQ(others, BytesOf(1) + BytesOf(2));
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(1, UndoCount());
        const std::string after = GlyphBytes(*font);
        EXPECT_NE(before, after);
        EXPECT_TRUE(Command(kCmdEditUndo));
        EXPECT_EQ(before, GlyphBytes(*font));
        EXPECT_TRUE(Command(kCmdEditRedo));
        EXPECT_EQ(after, GlyphBytes(*font));
        doc->SetChart(nullptr);
        doc->CloseDocument();
        doc = nullptr;
    }
}

// Rasterize and Clear Outline are grey while no selected glyph has an
// outline; Fill is always there (its dialog comes first). A glyph without an
// outline stays out of the run and its record.
TEST_F(OutlineFixture, OutlineCommandsNeedAnOutlineInTheSelection)
{
    OpenShapes();
    Select({2});
    for (uint32_t id : {kCmdRasterizeOutline, kCmdClearOutline})
    {
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_TRUE(Command(id)) << id;
    }
    const std::string alone = BytesOf(2);
    EXPECT_TRUE(Enabled(kCmdFillOutline));
    EXPECT_TRUE(Command(kCmdFillOutline));
    EXPECT_EQ(alone, BytesOf(2));
    EXPECT_EQ(0, UndoCount());
    EXPECT_TRUE(Enabled(kCmdClearBitmap));
    EXPECT_TRUE(Enabled(kCmdBlendFonts));

    Select({1, 2});
    const std::string plain = BytesOf(2);
    for (uint32_t id : {kCmdRasterizeOutline, kCmdFillOutline, kCmdClearOutline})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(Command(kCmdRasterizeOutline));
    EXPECT_EQ(plain, BytesOf(2));
    EXPECT_EQ(Rows(7, "####"), RowsOf(1));
    EXPECT_TRUE(Command(kCmdClearOutline));
    EXPECT_EQ(plain, BytesOf(2));
    EXPECT_FALSE(Glyph(1).HasOutline());
    EXPECT_EQ(2, UndoCount());

    // The commands stay grey while the document is busy.
    Select({0});
    doc->SetBusy();
    EXPECT_FALSE(Enabled(kCmdRasterizeOutline));
    EXPECT_FALSE(Enabled(kCmdClearBitmap));
    doc->ClearBusy();
}

// A hundred bars 40 units wide and 32 em-heights tall, every other one
// leaning the other way so that they cross: few points, but every row of
// its picture crowded with edges that change places row by row.
COutlineContour* MakeCrossingBars()
{
    auto* c = new COutlineContour(1000.0);
    for (int32_t i = 0; i < 100; ++i)
    {
        const int32_t x = i * 300, low = i % 2 == 0 ? -16000 : 16000;
        const SIntPoint pts[] = {{x, low}, {30000 - x, -low}, {30040 - x, -low}, {x + 40, low}};
        c->AddSegment(kOutlineMove, &pts[0]);
        for (int k = 1; k < 4; ++k)
            c->AddSegment(kOutlineLine, &pts[k]);
    }
    return c;
}

// Rasterize over glyphs whose outlines would cost far more to draw than
// outlines of their size may (each 0.1 s or more of FreeType's time, in
// black and white and in greys): the drawing stops within the font's
// budget, the glyphs past it keep their bitmaps, and one message names them.
TEST_F(OutlineFixture, RasterizeDrawsWithinWhatTheOutlinesMayCost)
{
    for (const uint16_t depth : {uint16_t{1}, uint16_t{32}})
    {
        SCOPED_TRACE(depth);
        mApp.messages.clear();
        constexpr int32_t kGlyphs = 40;
        CBmpFont* f = MakeFont(kGlyphs);
        for (int32_t g = 0; g < kGlyphs; ++g)
        {
            SetRows(*f, *f->GetGlyph(g), {"##", "##"}, 0, 2);
            f->GetGlyph(g)->SetOutline(MakeCrossingBars());
        }
        if (depth != 1)
            f->ChangeColorMode(depth, 1, nullptr, false, 0xFFFFFF);
        OpenDoc(f);
        std::vector<std::string> before;
        for (int32_t g = 0; g < kGlyphs; ++g)
            before.push_back(BytesOf(g));
        chart.selection = BitSet(doc->GetIndex().GetCount());
        for (int32_t g = 0; g < kGlyphs; ++g)
        {
            chart.selection.SetBit(g);
            doc->GetIndex().SelectCell(g, true);
        }
        EXPECT_TRUE(Command(kCmdRasterizeOutline));
        int32_t kept = 0;
        for (int32_t g = 0; g < kGlyphs; ++g)
            kept += BytesOf(g) == before[static_cast<size_t>(g)] ? 1 : 0;
        EXPECT_GE(kept, kGlyphs - 2);
        ASSERT_EQ(mApp.messages.size(), 1U);
        EXPECT_NE(mApp.messages[0].find("These glyphs would cost more to draw than outlines of the font's size may"),
                  std::string::npos)
            << mApp.messages[0];
        EXPECT_NE(mApp.messages[0].find("and were left as they were: "), std::string::npos) << mApp.messages[0];
        doc->SetChart(nullptr);
        doc->CloseDocument();
        doc = nullptr;
    }
}

// On a 32-bit font Rasterize renders levels of opacity: the partly covered
// edge columns and the top row are lighter than the inside.
TEST_F(OutlineFixture, RasterizeRendersGreysOnAThirtyTwoBitFont)
{
    OpenShapes(32);
    ASSERT_EQ(32, font->GetDepth());
    EXPECT_TRUE(Command(kCmdRasterizeOutline));
    ASSERT_TRUE(Glyph(0).HasBitmap());
    EXPECT_EQ(32, Glyph(0).GetDepth());
    // The opacity of each pixel, rows top first.
    CPixMap work;
    font->SetupPixMap(work);
    Glyph(0).GetPixMap(work, false);
    auto alpha = [&](int32_t x, int32_t y) {
        return work.GetPixel(work.Bounds().left + x, work.Bounds().top + y) >> 24;
    };
    std::set<uint32_t> levels;
    for (int32_t y = 0; y < Glyph(0).GetHeight(); ++y)
        for (int32_t x = 0; x < Glyph(0).GetWidth(); ++x)
            levels.insert(alpha(x, y));
    EXPECT_GE(levels.size(), 3u);
    // 1.2..4.8 covers four columns and 0..7.2 eight rows, partly at the edges.
    EXPECT_EQ(4, Glyph(0).GetWidth());
    EXPECT_EQ(8, Glyph(0).GetHeight());
    const uint32_t inside = alpha(2, 4), edge = alpha(0, 4), top = alpha(2, 0);
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    EXPECT_EQ(255u, inside);
    EXPECT_LT(edge, inside);
    EXPECT_LT(top, edge);
}

// Blend at opacity 0 writes the background font again and at 100 % over a
// background without bitmaps writes the foreground font, byte for byte as
// BDF and as PCF once the blended font is back at one bit per pixel.
TEST_F(OutlineFixture, BlendAtNoneAndFullOpacityGivesEachSourceFont)
{
    CBmpFont* a = ReadX11Font("6x13-ISO8859-1.pcf.gz");
    CBmpFont* b = ReadX11Font("6x13B-ISO8859-1.pcf.gz");
    ASSERT_TRUE(a && b) << "xfonts-base is not installed";
    CFontDocument* first = OpenNew(a);
    CFontDocument* second = OpenNew(b);
    ASSERT_TRUE(first && second);
    CBDFConverter bdf;
    CPCFConverter pcf;
    const std::string bdfA = WrittenBy(bdf, *a), pcfA = WrittenBy(pcf, *a);
    const std::string bdfB = WrittenBy(bdf, *b), pcfB = WrittenBy(pcf, *b);

    auto blendedBack = [&](CBmpFont& blended) {
        EXPECT_EQ(32, blended.GetDepth());
        blended.GetThreshold() = ThresholdSettings{};
        blended.ChangeColorMode(1, 1, nullptr, false, 0xFFFFFF);
    };

    // 0 %: the background comes back.
    AnswerBlendDialog(first, second, 0, 2);
    EXPECT_TRUE(second->ExecuteCommand(kCmdBlendFonts, 0));
    CFontDocument* made = NewestDocument();
    ASSERT_NE(made, second);
    ASSERT_NE(nullptr, made->GetFont());
    blendedBack(*made->GetFont());
    EXPECT_TRUE(WrittenBy(bdf, *made->GetFont()) == bdfA);
    EXPECT_TRUE(WrittenBy(pcf, *made->GetFont()) == pcfA);
    EXPECT_EQ(0, second->GetUndoList().GetCount());
    made->CloseDocument();

    // 100 % over a copy of the foreground without bitmaps, into that copy.
    CBmpFont* blank = new CBmpFont(*b);
    CFontDocument* third = OpenNew(blank);
    ASSERT_NE(nullptr, third);
    third->SetArrangementMode(kArrangeGlyphIndex);
    mApp.messageAnswer = kIdYes; // the whole font
    EXPECT_TRUE(third->ExecuteCommand(kCmdClearBitmap, 0));
    ASSERT_FALSE(third->GetFont()->GetGlyph(65)->HasBitmap());
    const std::string cleared = GlyphBytes(*third->GetFont());
    // By Unicode value: two glyphs of the font are named "hyphen".
    gBlendMatchBy = 2;
    AnswerBlendDialog(third, second, 255, 1);
    EXPECT_TRUE(third->ExecuteCommand(kCmdBlendFonts, 0));
    EXPECT_EQ(32, third->GetFont()->GetDepth());
    EXPECT_EQ(2, third->GetUndoList().GetCount());
    CBmpFont copy(*third->GetFont());
    blendedBack(copy);
    EXPECT_TRUE(WrittenBy(bdf, copy) == bdfB);
    EXPECT_TRUE(WrittenBy(pcf, copy) == pcfB);
    // Undo gives the cleared font back, at one bit per pixel.
    EXPECT_TRUE(third->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(1, third->GetFont()->GetDepth());
    EXPECT_EQ(cleared, GlyphBytes(*third->GetFont()));
}

// Glyphs match by name or by their first Unicode value; a background glyph
// without a match keeps its pixels (at 32 bits), and Cancel makes nothing.
TEST_F(OutlineFixture, BlendMatchesByNameOrUnicode)
{
    OpenShapes();
    // Glyph 1 of the foreground is named "g2" and has the Unicode value of
    // the background's g1; its glyph 0 has no bitmap.
    CBmpFont* other = MakeFont(2, "Other");
    other->GetGlyph(0)->FreeBitmap();
    other->GetGlyph(1)->SetName("g2");
    SetRows(*other, *other->GetGlyph(1), {"#"}, 5, 1);
    CFontDocument* fore = OpenNew(other);
    ASSERT_NE(nullptr, fore);

    // Cancel: nothing.
    RegisterActionDialog("CMergeDialog", [](const SActionDialogRequest&) { return kIdCancel; });
    EXPECT_TRUE(Command(kCmdBlendFonts));
    EXPECT_EQ(0, UndoCount());
    EXPECT_EQ(1, font->GetDepth());

    const Rows plain[] = {RowsOf(0), RowsOf(1), RowsOf(2)};
    // The 2 × 2 block with the foreground's pixel 5 right, on the baseline.
    const Rows marked = {"##....", "##...#"};
    for (int32_t by : {1, 2})
    {
        SCOPED_TRACE(by);
        gBlendMatchBy = by;
        AnswerBlendDialog(doc, fore, 255, 2);
        EXPECT_TRUE(Command(kCmdBlendFonts));
        CFontDocument* made = NewestDocument();
        ASSERT_NE(made, fore);
        CBmpFont& blended = *made->GetFont();
        ASSERT_EQ(3, blended.GetGlyphCount());
        blended.ChangeColorMode(1, 1, nullptr, false, 0xFFFFFF);
        EXPECT_EQ(plain[0], GlyphRows(blended, *blended.GetGlyph(0)));
        EXPECT_EQ(by == 2 ? marked : plain[1], GlyphRows(blended, *blended.GetGlyph(1)));
        EXPECT_EQ(by == 1 ? marked : plain[2], GlyphRows(blended, *blended.GetGlyph(2)));
        made->CloseDocument();
    }
    EXPECT_EQ(0, UndoCount());
}
} // namespace
