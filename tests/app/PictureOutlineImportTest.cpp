// Place into Font of a picture that carries an outline: each glyph takes the
// part of the outline inside its cell, moved to the glyph origin with y up,
// and it lies where the glyph's pixels lie after the side bearings were made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "fontdoc/CFontDocument.h"
#include "imageimport/CGlyphImportDialog.h"
#include "imageimport/CImgImportView.h"
#include "imageimport/CSeparateShapesDialogs.h"
#include "imageimport/PlaceIntoFont.h"
#include "outline/bridge/COutlineContour.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace
{
namespace fs = std::filesystem;

// Places a traced picture into a new font and compares every glyph's outline with its bitmap. The
// fixture resets the stored options before the test and closes the fonts after it. The test opens
// a rendered page, attaches an outline traced from its own pixels, separates the shapes and places
// them. Outline and bitmap thus come from the same ink and must end at the same position.
struct PictureOutlineImport : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        StoreAutosplitOptions(AutosplitOptions{});
        SGlyphImportOptions{}.Store();
        CGlyphImportDialog::s_targetIndex = 1;
    }
    void TearDown() override
    {
        // The hook goes first, so that no dialog raised while closing is answered by a test's
        // function.
        CDialog::SetModalHook(nullptr);
        env.services.saveCloseAnswer = kIdOk;
        // Closing a font changes the document list, so the search starts again from the first
        // entry after each one. The list counts from 1.
        for (bool found = true; found;) {
            found = false;
            for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount() && !found; ++i)
                if (auto* f = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[i])) {
                    f->CloseDocument();
                    found = true;
                }
        }
        PumpEvents();
    }
    ImageDocEnv env;
};
} // namespace

TEST_F(PictureOutlineImport, EachGlyphTakesTheOutlineOfItsCell)
{
    const char* text = "HILT";
    const fs::path page = env.Folder() / "outlined.png";
    ASSERT_TRUE(RunShell("/usr/bin/convert -size 300x80 xc:white -font "
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 40 -fill black -annotate +12+56 '" +
                         std::string(text) + "' -monochrome '" + page.string() + "'"))
        << "ImageMagick (imagemagick) and DejaVu Sans (fonts-dejavu-core) are needed";
    // The list counts from 1, so a newly opened document is found at before + 1.
    const int32_t before = LDocument::AllDocuments().GetCount();
    env.App().OpenDocumentFile(page.string());
    PumpEvents();
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
    auto* image = dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[before + 1]);
    ASSERT_NE(image, nullptr);
    CImgImportView* view = image->GetView();
    CWnd* frame = image->GetFrameWindow();

    // The picture's outline: its pixel edges at 100 pixels per em, 10 units a
    // pixel, y down like the picture.
    CPixMap* picture = view->GetImage();
    ASSERT_EQ(picture->Depth(), 1) << "a monochrome PNG reads as a 1-bit picture";
    COutlineContour traced;
    traced.TraceFromPixMap(*picture, 100, 100, 1000, false);
    ASSERT_GT(traced.GetPointCount(), 0);
    image->SetOutline(&traced, 100);

    // Accepts every dialog with its defaults, which covers both commands below and the new font's
    // own dialog.
    CDialog::SetModalHook([](CDialog& d) { d.OnOK(); });
    frame->OnCmdMsg(kCmdSeparateShapes, CN_COMMAND, nullptr);
    PumpEvents();
    ASSERT_EQ(view->GetShapesList().GetCount(), int32_t(std::strlen(text)));
    frame->OnCmdMsg(kCmdPlaceIntoFont, CN_COMMAND, nullptr);
    PumpEvents();
    CDialog::SetModalHook(nullptr);

    CFontDocument* fontDoc = nullptr;
    for (int32_t i = 1; i <= LDocument::AllDocuments().GetCount(); ++i)
        if (auto* d = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[i]))
            fontDoc = d;
    ASSERT_NE(fontDoc, nullptr);
    const CBmpFont& font = *fontDoc->GetFont();
    ASSERT_EQ(font.GetGlyphCount(), int32_t(std::strlen(text)));
    // Converts font units to pixels. At a pixel size of 100 the factor is 0.1, so an edge at 70
    // units lies at pixel 7.
    const double pixelsPerUnit = font.GetDimensions().GetPixelSize(false) / 1000.0;
    int32_t moved = 0;
    for (int32_t g = 0; g < font.GetGlyphCount(); ++g) {
        const CGlyph& glyph = *font.GetGlyph(g);
        SCOPED_TRACE(glyph.GetRawName());
        const COutlineContour* outline = glyph.GetOutline();
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->GetUnitsPerEm(), 1000.0);
        PixRect b{};
        ASSERT_TRUE(outline->GetBounds(b));
        // The letters are upright boxes of ink: the outline's box is the
        // bitmap's, after the side bearings moved both.
        EXPECT_NEAR(b.left * pixelsPerUnit, glyph.GetXOffset(), 0.75);
        // The offset is the left edge of the bitmap, so the right edge is offset plus width. The
        // tolerance of 0.75 allows for less than one pixel of rounding.
        EXPECT_NEAR(b.right * pixelsPerUnit, glyph.GetXOffset() + glyph.GetWidth(), 0.75);
        // With y up, top holds the smaller value here, which is why it is paired with the bitmap's
        // lower edge.
        EXPECT_NEAR(b.top * pixelsPerUnit, glyph.GetYOffset(), 0.75);
        EXPECT_NEAR(b.bottom * pixelsPerUnit, glyph.GetYOffset() + glyph.GetHeight(), 0.75);
        // Counts glyphs with a side bearing. If all offsets were 0, the comparisons above would
        // hold without the outline ever having been moved.
        moved += glyph.GetXOffset() != 0;
    }
    EXPECT_GT(moved, 0) << "the side bearings moved no glyph";
}
