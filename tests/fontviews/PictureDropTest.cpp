// Pictures dropped on the font view's cells: ImageMagick-made PNG files
// placed by the pasting options (a new glyph in an empty cell, the bitmap of
// the glyph already there), each with one undo record; files no converter
// reads are skipped without a message.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "bmpfont/CGlyph.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"
#include "tests/common/RunCommand.h"
#include "tests/fontviews/FontViewChartFixture.h"
#include "tests/ui/FontCellChartTestSupport.h"

namespace
{
namespace fs = std::filesystem;
using fontview_test::Chart;

// A 1-bit font of one glyph A whose box is 10 x 12 at (0, -2).
CBmpFont* BoxFont()
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = "Box";
    auto* a = new CGlyph();
    a->SetDepth(1);
    a->SetBBox(10, 12, 10, 0);
    a->SetName("A");
    a->AddUnicode(0x41);
    font->AppendGlyph(a);
    return font;
}

class PictureDropTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        if (!SAppOptions::Current())
            mOwnOptions = std::make_unique<SAppOptions>();
        mSavedOptions = std::make_unique<SAppOptions>(*SAppOptions::Current());
        SAppOptions::Current()->SetDefaults();
        SetFontDocServices(&mServices);
        mOldApp = SetAppServices(&mApp);
        CFontView::SetPictureFileReader([](const fs::path& path) {
            auto picture = std::make_unique<CPixMap>();
            if (ReadPixMapFromPNGFile(path, *picture) != kPngOK)
                return std::unique_ptr<CPixMap>();
            return picture;
        });
    }
    void TearDown() override
    {
        mChart.Close();
        CFontView::SetPictureFileReader(nullptr);
        SetAppServices(mOldApp);
        SetFontDocServices(nullptr);
        *SAppOptions::Current() = *mSavedOptions;
    }
    // A PNG made by ImageMagick from its arguments.
    fs::path Png(const std::string& name, const std::string& arguments)
    {
        const fs::path path = mFolder.Path() / name;
        EXPECT_EQ(0, pmtest::RunCommand("convert " + arguments + " '" + path.string() + "'"));
        return path;
    }
    static std::string Box(const CGlyph& g)
    {
        std::ostringstream s;
        s << g.GetWidth() << "x" << g.GetHeight() << " at " << g.GetXOffset() << "," << g.GetYOffset() << " advance "
          << g.GetAdvance();
        return s.str();
    }
    static int32_t Ink(const CGlyph& g)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < g.GetHeight(); ++y)
            for (int32_t x = 0; x < g.GetWidth(); ++x) {
                uint32_t maximum = 0;
                n += g.GetInkLevel(x, y, maximum) != 0;
            }
        return n;
    }

    Chart mChart;
    TempFolder mFolder;
    chart_test::DocServices mServices;
    RecordingServices mApp;
    IAppServices* mOldApp = nullptr;
    std::unique_ptr<SAppOptions> mOwnOptions, mSavedOptions;
};

TEST_F(PictureDropTest, CentredPictureInAnEmptyCellMakesANewGlyph)
{
    SAppOptions::Current()->Position = 2;
    mChart.OpenFont(BoxFont(), kArrangeCodePage);
    // A 5 x 5 black square inside a white margin.
    const fs::path square = Png("square.png", "-size 9x9 xc:white -fill black -draw 'rectangle 2,3 6,7'");
    mChart.view->DropPictureFiles({square}, 0x42);
    ASSERT_EQ(2, mChart.Font().GetGlyphCount());
    const CGlyph& b = *mChart.Font().GetGlyph(1);
    EXPECT_EQ("5x5 at 2,1 advance 7", Box(b));
    EXPECT_EQ(25, Ink(b));
    // Named and coded for its cell.
    EXPECT_EQ(0x42, b.GetFirstUnicode());
    EXPECT_STREQ("B", b.GetRawName());
    EXPECT_EQ(1, mChart.UndoSteps());
    ASSERT_TRUE(mChart.document->GetUndoList().Undo());
    EXPECT_EQ(1, mChart.Font().GetGlyphCount());
}

TEST_F(PictureDropTest, ATallPictureIsHalvedToTheBoxAndReplacesTheCellsBitmap)
{
    SAppOptions::Current()->PastingSize = 1;
    mChart.OpenFont(BoxFont(), kArrangeCodePage);
    const fs::path tall = Png("tall.png", "-size 8x24 xc:black");
    mChart.view->DropPictureFiles({tall}, 0x41);
    ASSERT_EQ(1, mChart.Font().GetGlyphCount());
    const CGlyph& a = *mChart.Font().GetGlyph(0);
    EXPECT_EQ("4x12 at 0,0 advance 4", Box(a));
    EXPECT_EQ(48, Ink(a));
    EXPECT_STREQ("A", a.GetRawName());
    // A smaller picture is never enlarged.
    const fs::path small = Png("small.png", "-size 3x2 xc:black");
    mChart.view->DropPictureFiles({small}, 0x41);
    EXPECT_EQ("3x2 at 0,0 advance 3", Box(*mChart.Font().GetGlyph(0)));
    // Each drop is undone on its own, back to the empty glyph.
    EXPECT_EQ(2, mChart.UndoSteps());
    ASSERT_TRUE(mChart.document->GetUndoList().Undo());
    EXPECT_EQ("4x12 at 0,0 advance 4", Box(*mChart.Font().GetGlyph(0)));
    ASSERT_TRUE(mChart.document->GetUndoList().Undo());
    EXPECT_EQ(0, Ink(*mChart.Font().GetGlyph(0)));
}

TEST_F(PictureDropTest, FilesGoIntoConsecutiveCellsAndUnreadableOnesAreSkipped)
{
    mChart.Open(kArrangeCodePage, {"x", "y"});
    const int32_t before = mChart.Font().GetGlyphCount();
    const fs::path one = Png("one.png", "-size 2x3 xc:black");
    const fs::path two = Png("two.png", "-size 3x2 xc:black");
    const fs::path text = mFolder.Path() / "notes.txt";
    std::ofstream(text) << "not a picture\n";
    mChart.view->DropPictureFiles({one, text, mFolder.Path() / "missing.png", two}, 0x78);
    EXPECT_TRUE(mApp.texts.empty());
    ASSERT_EQ(before + 2, mChart.Font().GetGlyphCount());
    EXPECT_EQ("2x3 at 0,0 advance 2", Box(*mChart.Named("x")));
    EXPECT_EQ("3x2 at 0,0 advance 3", Box(*mChart.Named("y")));
    // A picture wider than a glyph row can hold is not placed, and nothing breaks.
    const fs::path wide = mFolder.Path() / "wide.png";
    ASSERT_EQ(0, pmtest::RunCommand("python3 -c \"import struct, zlib, sys\n"
                                    "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + "
                                    "struct.pack('>I', zlib.crc32(t + d))\n"
                                    "w = 40000\n"
                                    "sys.stdout.buffer.write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', "
                                    "struct.pack('>IIBBBBB', w, 1, 8, 0, 0, 0, 0)) + chunk(b'IDAT', "
                                    "zlib.compress(bytes(w + 1))) + chunk(b'IEND', b''))\" > '" +
                                    wide.string() + "'"));
    ASSERT_EQ(0, pmtest::RunCommand("pngcheck -q '" + wide.string() + "' > /dev/null"));
    mChart.view->DropPictureFiles({wide}, 0x78);
    EXPECT_EQ("2x3 at 0,0 advance 2", Box(*mChart.Named("x")));
    EXPECT_EQ(before + 2, mChart.Font().GetGlyphCount());
}

// Text rendered by ImageMagick: on the baseline at the left (position 0),
// as wide and as high as ImageMagick's own trim of the picture.
TEST_F(PictureDropTest, RenderedTextStandsOnTheBaseline)
{
    mChart.Open(kArrangeCodePage, {"x"});
    const fs::path text = Png("text.png", "-background white -fill black -font DejaVu-Sans -pointsize 16 label:Ag");
    std::string trimmed;
    ASSERT_EQ(0, pmtest::RunCommand("convert '" + text.string() + "' -trim -format '%w %h' info:",
                                    &trimmed));
    mChart.view->DropPictureFiles({text}, 0x78);
    const CGlyph& x = *mChart.Named("x");
    EXPECT_EQ(trimmed, std::to_string(x.GetWidth()) + " " + std::to_string(x.GetHeight()));
    EXPECT_EQ(0, x.GetXOffset());
    EXPECT_EQ(0, x.GetYOffset());
    EXPECT_EQ(x.GetWidth(), x.GetAdvance());
    EXPECT_GT(Ink(x), 20);
}
} // namespace

namespace
{
// A file dropped at a point of the chart, as the desktop drops it.
void DropFileAt(CFontView& view, const fs::path& path, QPoint at)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
    // Qt hands a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.GetSafeHwnd(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.GetSafeHwnd(), &drop);
    EXPECT_TRUE(drop.isAccepted());
}

// Drops beside or below the cells go to the nearest cell of the grid: right
// of a row to its last cell, below the chart to the last cell.
TEST_F(PictureDropTest, ADropOutsideTheCellsGoesToTheNearestCell)
{
    mChart.Open(kArrangeGlyphIndex);
    CFontView& view = *mChart.view;
    const int32_t columns = view.GetColumns(), w = view.GetCellWidth(), h = view.GetCellHeight();
    const int32_t count = view.GetCellCount();
    ASSERT_GT(columns, 1);
    ASSERT_EQ(95, count);
    ASSERT_NE(0, count % columns) << "the last row must be short for this test";
    const fs::path dot = Png("dot.png", "-size 2x3 xc:black");
    const auto boxOfCell = [&](int32_t cell) { return Box(*mChart.Font().GetGlyph(mChart.Index().GetEntry(cell).glyph)); };
    const std::string untouched = boxOfCell(columns);

    DropFileAt(view, dot, QPoint(columns * w + w / 2 + 3, h / 2));
    EXPECT_EQ("2x3 at 0,0 advance 2", boxOfCell(columns - 1));
    EXPECT_EQ(untouched, boxOfCell(columns));

    const std::string last = boxOfCell(count - 1);
    ASSERT_NE("2x3 at 0,0 advance 2", last);
    DropFileAt(view, dot, QPoint(w / 2, 100 * h));
    EXPECT_EQ("2x3 at 0,0 advance 2", boxOfCell(count - 1));
    EXPECT_EQ(count, mChart.Font().GetGlyphCount());
    EXPECT_TRUE(mApp.texts.empty());
}
} // namespace
