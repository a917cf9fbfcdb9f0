// Trace Bitmap of a font window: the Trace Options dialog first unless the
// document's "Always use these settings" is on (Ctrl brings it back), the
// dialog's choice of that flag, undo, and outlines that give back the
// glyphs: DejaVu Sans rendered at 64 pixels by FreeType, traced, then
// rasterised again, differ from the source by at most 3 % of the ink.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>
#include <utility>

#include "core/CCmdUI.h"
#include "core/LHandleStream.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CTraceContoursAction.h"
#include "fontdoc/FontOutlineCommands.h"
#include "fontdoc/TraceFailure.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/TracerSettings.h"

using namespace fontdoctest;

namespace
{
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kPixels = 64;

uint16_t gKeys = 0;
uint16_t Keys() { return gKeys; }

using Ink = std::set<std::pair<int, int>>;
Ink InkOf(const CGlyph& g) { return GlyphInkPoints(g); }

// A 1-bit font of the characters as FreeType renders them (monochrome) at
// 64 pixels from DejaVu Sans; null when the font cannot be read.
CBmpFont* RenderDejaVu(const std::string& characters)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return nullptr;
    FT_Face face = nullptr;
    CBmpFont* font = nullptr;
    if (FT_New_Face(library, kDejaVuSans, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, kPixels) == 0)
    {
        font = MakeFont(0, "DejaVu Sans");
        font->GetDimensions().SetPixelSize(kPixels, 0);
        font->GetDimensions().SetAscentDescent(int32_t(face->size->metrics.ascender >> 6),
                                               int32_t(-(face->size->metrics.descender >> 6)), 0);
        for (char c : characters)
        {
            if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
                continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            auto* g = new CGlyph(std::string(1, c).c_str());
            g->SetDepth(1);
            g->SetBBox(uint16_t(b.width), uint16_t(b.rows), int16_t(face->glyph->bitmap_top),
                       int16_t(face->glyph->bitmap_left));
            for (unsigned r = 0; r < b.rows; ++r)
                for (unsigned x = 0; x < b.width; ++x)
                    if (b.buffer[r * unsigned(b.pitch) + x / 8] & (0x80 >> (x % 8)))
                        g->GetBitmap()[r * g->GetRowBytes() + x / 8] |= uint8_t(0x80 >> (x % 8));
            g->AddUnicode(static_cast<unsigned char>(c));
            g->SetAdvance(*font, double(face->glyph->advance.x >> 6));
            font->AppendGlyph(g);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return font;
}

class TraceBitmap : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        ResetActionParameters();
        SetFontActionModifierSource(&Keys);
        gKeys = 0;
        RegisterActionDialog("CTracingOptionsDialog", [this](const SActionDialogRequest& request) {
            ++dialogs;
            EXPECT_NE(nullptr, request.fontAction);
            if (auto* alwaysUse = static_cast<int32_t*>(request.extra))
                *alwaysUse = dialogAlwaysUse;
            return dialogAnswer;
        });
    }
    void TearDown() override
    {
        StoreTracerSettings(STracingOptions());
        UnregisterActionDialog("CTracingOptionsDialog");
        SetFontActionModifierSource(nullptr);
        DocumentFixture::TearDown();
    }
    // A document on the font with the cells of the glyphs selected.
    CFontDocument* Open(CBmpFont* font, const std::vector<int32_t>& glyphs)
    {
        CFontDocument* doc = OpenNew(font);
        if (!doc)
            return nullptr;
        doc->SetChart(&chart);
        chart.selection.Resize(doc->GetIndex().GetCount());
        chart.selection.ClearAll();
        for (int32_t glyph : glyphs)
            chart.selection.SetBit(doc->GetIndex().FindGlyph(glyph));
        return doc;
    }
    static bool HasOutline(const CBmpFont& font, int32_t glyph)
    {
        const CGlyph* g = font.GetGlyph(glyph);
        return g && g->HasOutline();
    }

    SelectionChart chart;
    int dialogs = 0;
    int dialogAnswer = kIdOk;
    int32_t dialogAlwaysUse = 0;
};
} // namespace

TEST_F(TraceBitmap, TheDialogComesFirstUnlessAlwaysUseIsOnAndCtrlBringsItBack)
{
    CFontDocument* doc = Open(MakeFont(3), {1});
    ASSERT_NE(nullptr, doc);
    CBmpFont& font = *doc->GetFont();
    CCmdUI ui(kCmdTraceBitmap);
    doc->UpdateCommandUI(ui);
    EXPECT_TRUE(ui.IsEnabled());

    // Cancel: nothing traced, no undo step.
    dialogAnswer = kIdCancel;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdTraceBitmap, 0));
    EXPECT_EQ(1, dialogs);
    EXPECT_FALSE(HasOutline(font, 1));
    EXPECT_EQ(0, doc->GetUndoList().GetPosition());

    // OK with "Always use" ticked: the selected glyph is traced, the others
    // are not, and the document keeps the choice.
    dialogAnswer = kIdOk;
    dialogAlwaysUse = 1;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdTraceBitmap, 0));
    EXPECT_EQ(2, dialogs);
    EXPECT_TRUE(HasOutline(font, 1));
    EXPECT_FALSE(HasOutline(font, 0));
    EXPECT_FALSE(HasOutline(font, 2));
    EXPECT_EQ(1, doc->GetTraceDialogSuppressed());
    EXPECT_TRUE(doc->IsModified());

    // Undo takes the outline away again.
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_FALSE(HasOutline(font, 1));

    // The flag on: no dialog.
    EXPECT_TRUE(doc->ExecuteCommand(kCmdTraceBitmap, 0));
    EXPECT_EQ(2, dialogs);
    EXPECT_TRUE(HasOutline(font, 1));

    // Ctrl held: the dialog again, which may turn the flag off.
    gKeys = 0x1100;
    dialogAlwaysUse = 0;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdTraceBitmap, 0));
    EXPECT_EQ(3, dialogs);
    EXPECT_EQ(0, doc->GetTraceDialogSuppressed());
    gKeys = 0;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdTraceBitmap, 0));
    EXPECT_EQ(4, dialogs);
    doc->SetChart(nullptr);
}

TEST_F(TraceBitmap, OutlinesOfDejaVuSansRasteriseBackWithinThreePercentOfTheInk)
{
    // The tracer's default ("Normal") and its "Very tight" settings, kept for
    // the document: no dialog.
    STracingOptions veryTight;
    veryTight.tolerance = 1;
    veryTight.straightenAngle = 1;
    veryTight.curveFit = 0.0f;
    veryTight.preset = 0;
    const std::pair<const char*, STracingOptions> settings[] = {{"Normal", STracingOptions{}},
                                                                {"Very tight", veryTight}};
    const std::string characters = "aegSR8&@";
    for (const auto& [preset, options] : settings)
    {
        SCOPED_TRACE(preset);
        CBmpFont* font = RenderDejaVu(characters);
        ASSERT_NE(nullptr, font) << "fonts-dejavu-core is not installed (" << kDejaVuSans << ")";
        ASSERT_EQ(int32_t(characters.size()), font->GetGlyphCount());
        std::vector<Ink> sources;
        std::vector<int32_t> all;
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        {
            sources.push_back(InkOf(*font->GetGlyph(i)));
            ASSERT_GT(sources.back().size(), 100u) << characters[size_t(i)];
            all.push_back(i);
        }
        CFontDocument* doc = Open(font, all);
        ASSERT_NE(nullptr, doc);
        StoreTracerSettings(options);
        doc->SetTraceDialogSuppressed(1);
        ASSERT_TRUE(doc->ExecuteCommand(kCmdTraceBitmap, 0));
        EXPECT_EQ(0, dialogs);
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            ASSERT_TRUE(HasOutline(*font, i)) << characters[size_t(i)];
        // The outlines rasterised again in place of the bitmaps.
        ASSERT_TRUE(doc->ExecuteCommand(kCmdRasterizeOutline, 0));
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        {
            const Ink back = InkOf(*font->GetGlyph(i));
            size_t differ = 0;
            for (const auto& p : back)
                differ += sources[size_t(i)].count(p) ? 0 : 1;
            for (const auto& p : sources[size_t(i)])
                differ += back.count(p) ? 0 : 1;
            EXPECT_LE(differ * 100, sources[size_t(i)].size() * 3)
                << characters[size_t(i)] << ": " << differ << " of " << sources[size_t(i)].size()
                << " ink pixels differ";
        }
        doc->SetChart(nullptr);
    }
}

namespace
{
// A triangle outline, kept by a glyph before the trace.
COutlineContour* Triangle(int32_t size)
{
    auto* outline = new COutlineContour(1000.0);
    const SIntPoint a{0, 0}, b{size, 0}, c{0, size};
    outline->AddSegment(kOutlineMove, &a);
    outline->AddSegment(kOutlineLine, &b);
    outline->AddSegment(kOutlineLine, &c);
    return outline;
}

std::string OutlineBytes(const CGlyph& glyph)
{
    if (!glyph.GetOutline())
        return std::string();
    LHandleStream stream;
    glyph.GetOutline()->Write(stream);
    const MemoryHandle* h = stream.GetDataHandle();
    return h ? std::string(reinterpret_cast<const char*>(h->Bytes()), static_cast<size_t>(stream.GetLength()))
             : std::string();
}
} // namespace

// A glyph wider than the tracer takes (one row past its limit) cannot be
// traced: it keeps its outline byte for byte, the user hears it once for the
// whole run, and the other selected glyphs are traced as usual (one undo
// step gives their outlines back).
TEST_F(TraceBitmap, AGlyphPastTheTracersLimitKeepsItsOutlineAndIsReportedOnce)
{
    CBmpFont* font = MakeFont(4);
    for (int32_t wide : {1, 2})
    {
        CGlyph* g = font->GetGlyph(wide);
        g->SetBBox(uint16_t(kMaxSmoothTraceExtent + 1), 1, 1, 0);
        for (int32_t x = 0; x < kMaxSmoothTraceExtent + 1; x += 3)
            g->GetBitmap()[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    for (int32_t i = 0; i < 4; ++i)
        font->GetGlyph(i)->SetOutline(Triangle(100 + i));
    CFontDocument* doc = Open(font, {0, 1, 2, 3});
    ASSERT_NE(nullptr, doc);
    doc->SetTraceDialogSuppressed(1);
    std::vector<std::string> before;
    for (int32_t i = 0; i < 4; ++i)
        before.push_back(OutlineBytes(*font->GetGlyph(i)));
    mApp.messages.clear();

    ASSERT_TRUE(doc->ExecuteCommand(kCmdTraceBitmap, 0));
    ASSERT_EQ(1u, mApp.messages.size());
    EXPECT_EQ(TraceFailureText(), mApp.messages[0]);
    EXPECT_TRUE(before[1] == OutlineBytes(*font->GetGlyph(1)));
    EXPECT_TRUE(before[2] == OutlineBytes(*font->GetGlyph(2)));
    for (int32_t traced : {0, 3})
    {
        EXPECT_FALSE(before[size_t(traced)] == OutlineBytes(*font->GetGlyph(traced))) << traced;
        EXPECT_TRUE(HasOutline(*font, traced)) << traced;
    }
    EXPECT_TRUE(doc->IsModified());

    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(before[size_t(i)] == OutlineBytes(*font->GetGlyph(i))) << i;
    EXPECT_EQ(1u, mApp.messages.size());
    doc->SetChart(nullptr);
}
