// The flip, rotate, scale, slant and bold actions through the font
// document's commands: the exact pixels and metrics on small glyphs, one
// undo record per run, the parameter checks of their dialogs, the outline
// layer switch, and a real X11 font.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CCmdUI.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/FontCommandDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/CFreeRotateAction.h"
#include "fontdoc/CFontTransformAction.h"
#include "fontdoc/CRotateAction.h"
#include "fontdoc/CTracePixelsAction.h"
#include "fontdoc/FontTransformCommands.h"
#include "formats/CPCFConverter.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "tests/common/ReferenceCounts.h"

using namespace fontdoctest;

namespace
{
using Rows = std::vector<std::string>;
using Ink = std::set<std::pair<int32_t, int32_t>>;

using FakeChart = SelectionChart;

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

// Ink pixels in glyph coordinates (x right, y down from the baseline).
Ink GlyphInk(const CBmpFont& font, CGlyph& glyph)
{
    Ink ink;
    if (!glyph.HasBitmap())
        return ink;
    CPixMap work;
    font.SetupPixMap(work);
    glyph.GetPixMap(work, false);
    const PixRect b = work.Bounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            if (work.GetPixel(x, y) != work.WhiteValue())
                ink.insert({x, y});
    work.SetData(nullptr, 0, 0, 0, 0, 0, false);
    return ink;
}

// The ink moved so that its box starts at (0, 0).
Ink Normalized(const Ink& ink)
{
    if (ink.empty())
        return ink;
    int32_t left = INT32_MAX, top = INT32_MAX;
    for (const auto& [x, y] : ink)
    {
        left = std::min(left, x);
        top = std::min(top, y);
    }
    Ink out;
    for (const auto& [x, y] : ink)
        out.insert({x - left, y - top});
    return out;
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

// A square outline of 1000 units per em.
COutlineContour* MakeOutline()
{
    auto* c = new COutlineContour(1000.0);
    const SIntPoint pts[] = {{100, 0}, {400, 0}, {400, 600}, {100, 600}};
    c->AddSegment(kOutlineMove, &pts[0]);
    for (int i = 1; i < 4; ++i)
        c->AddSegment(kOutlineLine, &pts[i]);
    return c;
}

std::vector<SOutlinePoint> OutlinePoints(const CGlyph& glyph)
{
    return glyph.GetOutline() ? glyph.GetOutline()->Points() : std::vector<SOutlinePoint>{};
}

bool SamePoints(const std::vector<SOutlinePoint>& a, const std::vector<SOutlinePoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

class TransformFixture : public DocumentFixture
{
protected:
    // The dialogs answer OK with the parameters set by each test.
    StAcceptedDialogs dialogs;
    void SetUp() override
    {
        DocumentFixture::SetUp();
        ResetActionParameters();
        gApplyToOutlineLayer = 1;
    }
    void TearDown() override
    {
        for (const char* name : {"CScaleDialog", "CItalizeDialog", "CRotateDialog", "CMakeBoldDialog"})
            UnregisterActionDialog(name);
        if (doc)
            doc->SetChart(nullptr);
        ResetActionParameters();
        gApplyToOutlineLayer = 1;
        DocumentFixture::TearDown();
    }
    // Glyph 0 the F shape (advance 5, one pixel right of the origin, on the
    // baseline), glyph 1 a 2 × 2 block; glyph-number cells, glyph 0 selected.
    void OpenShapes()
    {
        CBmpFont* f = MakeFont(2);
        SetRows(*f, *f->GetGlyph(0), kShapeF, 1, 4);
        f->GetGlyph(0)->SetWidths(0, 5);
        SetRows(*f, *f->GetGlyph(1), {"##", "##"}, 0, 2);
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
    bool Command(uint32_t id) { return doc->ExecuteCommand(id, 0); }
    CGlyph& Glyph(int32_t n) { return *font->GetGlyph(n); }
    Rows RowsOf(int32_t n) { return GlyphRows(*font, Glyph(n)); }

    FakeChart chart;
    CFontDocument* doc = nullptr;
    CBmpFont* font = nullptr;
};

struct PixelCase
{
    const char* name;
    uint32_t command;
    Rows rows;
    int32_t advance, xOffset, yOffset;
};

// Glyph 0 changes as drawn below; glyph 1 is not selected and stays; one
// undo brings the glyph back, one redo repeats the change.
TEST_F(TransformFixture, PixelsOfEachTransform)
{
    const PixelCase cases[] = {
        // Mirrors and half turns stay in the glyph's box.
        {"flip horizontal", kCmdFlipHorizontal, {"###", "..#", ".##", "..#"}, 5, 1, 0},
        {"flip vertical", kCmdFlipVertical, {"#..", "##.", "#..", "###"}, 5, 1, 0},
        {"rotate 180", kCmdRotate180, {"..#", ".##", "..#", "###"}, 5, 1, 0},
        // Quarter turns about the box's centre (2.5, 2 above the baseline).
        {"rotate 90 clockwise", kCmdRotate90CW, {"####", ".#.#", "...#"}, 5, 0, 0},
        {"rotate 90 counter-clockwise", kCmdRotate90CCW, {"#...", "#.#.", "####"}, 5, 0, 0},
        // Each ink pixel also inks its right neighbour; the advance grows by the shift.
        {"bold by 1", kCmdMakeBold, {"####", "##..", "###.", "##.."}, 6, 1, 0},
    };
    for (const PixelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenShapes();
        const std::string before = GlyphBytes(*font);
        const Rows other = RowsOf(1);
        EXPECT_TRUE(Command(c.command));
        EXPECT_EQ(c.rows, RowsOf(0));
        EXPECT_EQ(c.advance, Glyph(0).GetAdvance());
        EXPECT_EQ(c.xOffset, Glyph(0).GetXOffset());
        EXPECT_EQ(c.yOffset, Glyph(0).GetYOffset());
        EXPECT_EQ(other, RowsOf(1));
        EXPECT_TRUE(doc->IsModified());
        const std::string after = GlyphBytes(*font);
        EXPECT_NE(before, after);
        EXPECT_TRUE(Command(kCmdEditUndo));
        EXPECT_EQ(before, GlyphBytes(*font));
        EXPECT_FALSE(doc->GetUndoList().CanUndo());
        EXPECT_TRUE(Command(kCmdEditRedo));
        EXPECT_EQ(after, GlyphBytes(*font));
        doc->SetChart(nullptr);
        doc->CloseDocument();
        doc = nullptr;
    }
}

TEST_F(TransformFixture, ScaleDoublesEveryPixel)
{
    OpenShapes();
    int calls = 0;
    RegisterActionDialog("CScaleDialog", [&](const SActionDialogRequest& r) {
        ++calls;
        EXPECT_NE(nullptr, dynamic_cast<CFontAction*>(r.fontAction));
        gScaleWidth = 200;
        gScaleHeight = 200;
        gScaleMethod = 1; // "Simple"
        return kIdOk;
    });
    EXPECT_TRUE(Command(kCmdScaleGlyphs));
    EXPECT_EQ(1, calls);
    EXPECT_EQ((Rows{"######", "######", "##....", "##....", "####..", "####..", "##....", "##...."}), RowsOf(0));
    EXPECT_EQ(10, Glyph(0).GetAdvance());
    EXPECT_EQ(2, Glyph(0).GetXOffset());
    EXPECT_EQ(0, Glyph(0).GetYOffset());
}

// The dialog's answer and the parameters it leaves decide whether anything changes.
TEST_F(TransformFixture, DialogAnswersAndParameterLimits)
{
    struct Case
    {
        const char* name;
        uint32_t command;
        const char* dialog;
        int answer;
        void (*set)();
        bool changes;
    };
    const Case cases[] = {
        {"scale cancelled", kCmdScaleGlyphs, "CScaleDialog", kIdCancel, [] { gScaleWidth = 200; }, false},
        {"scale 100 by 100", kCmdScaleGlyphs, "CScaleDialog", kIdOk, [] {}, false},
        {"scale 100 by 150", kCmdScaleGlyphs, "CScaleDialog", kIdOk, [] { gScaleHeight = 150; }, true},
        // Without its dialog the command is grey and not run.
        {"scale without its dialog", kCmdScaleGlyphs, nullptr, 0, [] { gScaleWidth = 50; }, false},
        {"slant 45", kCmdSlantGlyphs, "CItalizeDialog", kIdOk, [] { gSlantAngle = 45.0; }, true},
        {"slant -45", kCmdSlantGlyphs, "CItalizeDialog", kIdOk, [] { gSlantAngle = -45.0; }, true},
        {"slant 45.5", kCmdSlantGlyphs, "CItalizeDialog", kIdOk, [] { gSlantAngle = 45.5; }, false},
        {"slant -45 without its dialog", kCmdSlantGlyphs, nullptr, 0, [] { gSlantAngle = -45.0; }, false},
        {"slant cancelled", kCmdSlantGlyphs, "CItalizeDialog", kIdCancel, [] { gSlantAngle = 20.0; }, false},
        {"bold cancelled", kCmdMakeBold, "CMakeBoldDialog", kIdCancel, [] {}, false},
        {"bold by 2", kCmdMakeBold, "CMakeBoldDialog", kIdOk, [] { gBoldShift = 2; }, true},
        {"rotate cancelled", kCmdRotateArbitrary, "CRotateDialog", kIdCancel, [] { gRotateAngle = 30; }, false},
        {"rotate 30", kCmdRotateArbitrary, "CRotateDialog", kIdOk, [] { gRotateAngle = 30; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetActionParameters();
        OpenShapes();
        doc->SetModified(false);
        if (c.dialog)
            RegisterActionDialog(c.dialog, [&c](const SActionDialogRequest&) {
                c.set();
                return c.answer;
            });
        else
        {
            UnregisterActionDialog(FontCommandDialogName(c.command));
            c.set();
        }
        const std::string before = GlyphBytes(*font);
        EXPECT_EQ(c.dialog != nullptr, Command(c.command));
        EXPECT_EQ(c.changes, before != GlyphBytes(*font));
        EXPECT_EQ(c.changes, doc->GetUndoList().CanUndo());
        EXPECT_EQ(c.changes, doc->IsModified());
        EXPECT_FALSE(doc->IsBusy());
        if (c.dialog)
            UnregisterActionDialog(c.dialog);
        doc->SetChart(nullptr);
        doc->CloseDocument();
        doc = nullptr;
    }
}

TEST_F(TransformFixture, SlantLeansTheTopToTheRight)
{
    CBmpFont* f = MakeFont(1);
    SetRows(*f, *f->GetGlyph(0), {"#", "#", "#", "#"}, 2, 4);
    OpenDoc(f);
    Select({0});
    gSlantAngle = 45.0;
    EXPECT_TRUE(Command(kCmdSlantGlyphs));
    EXPECT_EQ((Rows{"...#", "..#.", ".#..", "#..."}), RowsOf(0));
    EXPECT_TRUE(Command(kCmdEditUndo));
    gSlantAngle = -45.0;
    EXPECT_TRUE(Command(kCmdSlantGlyphs));
    EXPECT_EQ((Rows{"#...", ".#..", "..#.", "...#"}), RowsOf(0));
}

TEST_F(TransformFixture, FreeRotationTurnsAboutTheAdvanceMiddle)
{
    OpenShapes();
    gRotateAngle = 180.0;
    EXPECT_TRUE(Command(kCmdRotateArbitrary));
    EXPECT_EQ((Rows{"..#", ".##", "..#", "###"}), RowsOf(0));
    // About x = 5 / 2 - 0.5 = 2 (pixel centres): columns 1..3 go to 1..3.
    EXPECT_EQ(1, Glyph(0).GetXOffset());
    EXPECT_TRUE(Command(kCmdEditUndo));

    gRotateAngle = 90.0;
    EXPECT_TRUE(Command(kCmdRotateArbitrary));
    // The centre lies between pixel rows, so the pixels are resampled: only
    // the box is exact, turned from 3 × 4 to 4 × 3.
    EXPECT_EQ(4, Glyph(0).GetWidth());
    EXPECT_EQ(3, Glyph(0).GetHeight());
}

// Every action of the menu leaves outlines alone when the outline layer is off.
TEST_F(TransformFixture, OutlineLayerSwitch)
{
    const uint32_t commands[] = {kCmdFlipHorizontal, kCmdFlipVertical, kCmdRotate180, kCmdRotate90CW,
                                 kCmdRotate90CCW,    kCmdScaleGlyphs,  kCmdRotateArbitrary, kCmdSlantGlyphs,
                                 kCmdMakeBold};
    for (int layer : {0, 1})
        for (uint32_t command : commands)
        {
            SCOPED_TRACE(std::to_string(command) + (layer ? " with outlines" : " without outlines"));
            ResetActionParameters();
            gScaleWidth = 200;
            gRotateAngle = 30.0;
            gApplyToOutlineLayer = layer;
            OpenShapes();
            Glyph(0).SetOutline(MakeOutline());
            const std::vector<SOutlinePoint> before = OutlinePoints(Glyph(0));
            EXPECT_TRUE(Command(command));
            EXPECT_EQ(layer == 0, SamePoints(before, OutlinePoints(Glyph(0))));
            EXPECT_TRUE(Command(kCmdEditUndo));
            EXPECT_TRUE(SamePoints(before, OutlinePoints(Glyph(0))));
            doc->SetChart(nullptr);
            doc->CloseDocument();
            doc = nullptr;
        }
}

TEST_F(TransformFixture, FreeRotationOfAnOutlineOnlyGlyph)
{
    OpenShapes();
    Glyph(0).FreeBitmap();
    Glyph(0).SetOutline(MakeOutline());
    const std::vector<SOutlinePoint> before = OutlinePoints(Glyph(0));
    gRotateAngle = 90.0;
    EXPECT_TRUE(Command(kCmdRotateArbitrary));
    EXPECT_FALSE(Glyph(0).HasBitmap());
    const std::vector<SOutlinePoint> after = OutlinePoints(Glyph(0));
    ASSERT_EQ(before.size(), after.size());
    EXPECT_FALSE(SamePoints(before, after));
    // A quarter turn keeps the square's size: a 300 × 600 box becomes 600 × 300.
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const SOutlinePoint& p : after)
    {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(600, maxX - minX, 1);
    EXPECT_NEAR(300, maxY - minY, 1);
    EXPECT_TRUE(doc->GetUndoList().CanUndo());
}

// A glyph shown in three cells is mirrored once (twice would undo the mirror).
TEST_F(TransformFixture, GlyphInSeveralCellsIsTransformedOnce)
{
    CBmpFont* f = MakeFont(1);
    SetRows(*f, *f->GetGlyph(0), kShapeF, 1, 4);
    f->GetGlyph(0)->AddUnicode(0x61);
    f->GetGlyph(0)->AddUnicode(0x62);
    OpenDoc(f);
    doc->SetArrangementMode(kArrangeCodePage);
    std::vector<int32_t> cells;
    for (int32_t cell = 0; cell < doc->GetIndex().GetCount(); ++cell)
        if (doc->GetIndex().GetEntry(cell).glyph == 0)
            cells.push_back(cell);
    ASSERT_EQ(3u, cells.size());
    chart.selection = BitSet(doc->GetIndex().GetCount());
    for (int32_t c : cells)
    {
        chart.selection.SetBit(c);
        doc->GetIndex().SelectCell(c, true);
    }
    EXPECT_TRUE(Command(kCmdFlipHorizontal));
    EXPECT_EQ((Rows{"###", "..#", ".##", "..#"}), RowsOf(0));
}

TEST_F(TransformFixture, CommandsAreEnabledUnlessBusy)
{
    OpenShapes();
    for (uint32_t id = kCmdFlipHorizontal; id <= kCmdMakeBold; ++id)
    {
        CCmdUI ui(id);
        ui.Enable(false);
        doc->UpdateCommandUI(ui);
        EXPECT_TRUE(ui.IsEnabled()) << id;
        doc->SetBusy();
        doc->UpdateCommandUI(ui);
        EXPECT_FALSE(ui.IsEnabled()) << id;
        doc->ClearBusy();
    }
    // Next is a command of the glyph views, never of the document.
    EXPECT_FALSE(doc->ExecuteCommand(40551, 0));
}

// Trace Pixels outlines the pixel edges of the selected glyphs of a 1-bit
// font (1000 units per em, y up): the F becomes one contour 3 pixels wide and
// 4 high; Undo takes the outline away. Fonts of more bits keep it grey.
TEST_F(TransformFixture, TracePixelsOutlinesTheSelectedGlyphsOfAOneBitFont)
{
    OpenShapes();
    CCmdUI ui(kCmdTracePixels);
    ui.Enable(false);
    doc->UpdateCommandUI(ui);
    EXPECT_TRUE(ui.IsEnabled());
    Glyph(0).DeleteOutline();
    Glyph(1).DeleteOutline();
    ASSERT_TRUE(Command(kCmdTracePixels));
    ASSERT_TRUE(Glyph(0).HasOutline());
    EXPECT_FALSE(Glyph(1).HasOutline());
    const COutlineContour& outline = *Glyph(0).GetOutline();
    int32_t contours = 0, points = 0;
    ASSERT_TRUE(outline.CountContours(contours, points));
    EXPECT_EQ(contours, 1);
    PixRect bounds;
    ASSERT_TRUE(outline.GetBounds(bounds));
    const double unit = 1000.0 / 12;
    EXPECT_NEAR(bounds.right - bounds.left, 3 * unit, 1.0);
    EXPECT_NEAR(bounds.bottom - bounds.top, 4 * unit, 1.0);
    // The F stands on the baseline: its outline lies above y = 0.
    EXPECT_GE(bounds.top, -1);
    EXPECT_EQ(RowsOf(0), kShapeF);
    ASSERT_TRUE(Command(57643));
    EXPECT_FALSE(Glyph(0).HasOutline());

    font->SetDepth(8);
    ui.Enable(true);
    doc->UpdateCommandUI(ui);
    EXPECT_FALSE(ui.IsEnabled());
    font->SetDepth(1);
}

// The actions also run on a bare font without a document: every glyph, no undo.
TEST_F(TransformFixture, BareFontRotation)
{
    std::unique_ptr<CBmpFont> bare(MakeFont(2));
    SetRows(*bare, *bare->GetGlyph(0), kShapeF, 1, 4);
    SetRows(*bare, *bare->GetGlyph(1), {"#.", "##"}, 0, 2);
    CRotateAction action(false, bare.get(), -90);
    action.Run();
    EXPECT_EQ((Rows{"####", ".#.#", "...#"}), GlyphRows(*bare, *bare->GetGlyph(0)));
    EXPECT_EQ((Rows{"##", "#."}), GlyphRows(*bare, *bare->GetGlyph(1)));
    EXPECT_EQ(1, bare->modified);
}

// A live preview changes only the copy it is given.
TEST_F(TransformFixture, PreviewWorksOnTheGivenGlyph)
{
    OpenShapes();
    const std::string before = GlyphBytes(*font);
    CGlyph copy(&Glyph(0), nullptr, nullptr, true, false);
    gRotateAngle = 180.0;
    CFreeRotateAction action(false, font);
    CGlyph* sample = nullptr;
    action.GetTarget()->Attach(&action);
    action.GetSampleGlyph(font, sample);
    EXPECT_EQ(&Glyph(0), sample);
    action.ProcessSample(&copy);
    EXPECT_EQ((Rows{"..#", ".##", "..#", "###"}), GlyphRows(*font, copy));
    EXPECT_EQ(before, GlyphBytes(*font));
    EXPECT_FALSE(doc->GetUndoList().CanUndo());
}

// A real X11 font, read from its file: mirroring every glyph gives each
// glyph's ink mirrored; one undo gives the font back.
TEST_F(TransformFixture, RealFontFlipAndQuarterTurns)
{
    const fs::path source = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
    if (!fs::exists(source))
        GTEST_FAIL() << "xfonts-base is not installed";
    const fs::path pcf = mDir / "font.pcf";
    ASSERT_EQ(0, std::system(("gzip -dc '" + source.string() + "' > '" + pcf.string() + "'").c_str()));
    CPCFConverter converter;
    CBmpFont* f = converter.ImportPath(pcf);
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(f->GetGlyphCount(), pmtest::PcfGlyphCount(source));
    OpenDoc(f);
    Select({});
    mApp.messageAnswer = kIdYes; // "process all glyphs"
    std::vector<Ink> original;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        original.push_back(Normalized(GlyphInk(*font, Glyph(i))));
    const std::string before = GlyphBytes(*font);

    EXPECT_TRUE(Command(kCmdFlipHorizontal));
    EXPECT_EQ(1u, mApp.messages.size());
    int inked = 0;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        Ink mirrored;
        int32_t right = 0;
        for (const auto& [x, y] : original[size_t(i)])
            right = std::max(right, x);
        for (const auto& [x, y] : original[size_t(i)])
            mirrored.insert({right - x, y});
        EXPECT_EQ(mirrored, Normalized(GlyphInk(*font, Glyph(i)))) << "glyph " << i;
        inked += original[size_t(i)].empty() ? 0 : 1;
    }
    EXPECT_GT(inked, 150);
    EXPECT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(before, GlyphBytes(*font));

    // A clockwise quarter turn maps (x, y) to (height - 1 - y, x) in the ink box.
    EXPECT_TRUE(Command(kCmdRotate90CW));
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        Ink turned;
        int32_t bottom = 0;
        for (const auto& [x, y] : original[size_t(i)])
            bottom = std::max(bottom, y);
        for (const auto& [x, y] : original[size_t(i)])
            turned.insert({bottom - y, x});
        EXPECT_EQ(turned, Normalized(GlyphInk(*font, Glyph(i)))) << "glyph " << i;
    }
    EXPECT_TRUE(Command(kCmdRotate90CCW));
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        EXPECT_EQ(original[size_t(i)], Normalized(GlyphInk(*font, Glyph(i)))) << "glyph " << i;
    EXPECT_TRUE(Command(kCmdEditUndo));
    EXPECT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(before, GlyphBytes(*font));
}

// A step that fails after changing its glyph: the glyph is still in the undo
// record, and the document hears of the change.
TEST_F(TransformFixture, FailedStepIsKeptForUndo)
{
    struct HalfwayFlip : CFontTransformAction
    {
        explicit HalfwayFlip(CBmpFont* f) : CFontTransformAction(false, f, -1) {}
        int32_t ChangeGlyph(bool) override
        {
            mCurrentGlyph->FlipHorizontal(mWork, true);
            throw static_cast<int16_t>(kErrAssert);
        }
    };
    OpenShapes();
    doc->SetModified(false);
    const std::string before = GlyphBytes(*font);
    HalfwayFlip action(font);
    action.Run();
    EXPECT_EQ((Rows{"###", "..#", ".##", "..#"}), RowsOf(0));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->IsBusy());
    ASSERT_TRUE(doc->GetUndoList().CanUndo());
    EXPECT_TRUE(Command(kCmdEditUndo));
    EXPECT_EQ(before, GlyphBytes(*font));
}

// The outline question walks the selected cells only, and works on an action
// that has not run yet.
TEST_F(TransformFixture, SelectionHasOutline)
{
    OpenShapes();
    Glyph(1).SetOutline(MakeOutline());
    struct Case
    {
        std::vector<int32_t> cells;
        bool answer;
    };
    const Case cases[] = {{{}, false}, {{0}, false}, {{1}, true}, {{0, 1}, true}};
    for (const Case& c : cases)
    {
        chart.selection = BitSet(doc->GetIndex().GetCount());
        for (int32_t cell : c.cells)
            chart.selection.SetBit(cell);
        CFontAction action(false, font, -1);
        EXPECT_EQ(c.answer, action.SelectionHasOutline()) << c.cells.size();
    }
    CFontAction bare(true, font, -1);
    EXPECT_TRUE(bare.SelectionHasOutline());
}

// Without a pixel size the outline cannot be placed against the pixels: it
// stays as it is while the bitmap turns.
TEST_F(TransformFixture, FreeRotationWithoutPixelSizeKeepsTheOutline)
{
    OpenShapes();
    font->GetDimensions().PIXEL_SIZE = 0;
    font->GetDimensions().pointSize = 0;
    ASSERT_EQ(0, font->GetDimensions().GetPixelSize(true));
    Glyph(0).SetOutline(MakeOutline());
    const std::vector<SOutlinePoint> before = OutlinePoints(Glyph(0));
    gRotateAngle = 180.0;
    EXPECT_TRUE(Command(kCmdRotateArbitrary));
    EXPECT_TRUE(SamePoints(before, OutlinePoints(Glyph(0))));
    EXPECT_EQ((Rows{"..#", ".##", "..#", "###"}), RowsOf(0));
}
} // namespace
