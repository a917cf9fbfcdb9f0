// Glyph tables: a ruled grid and a borderless table of characters on a fixed
// pitch, rendered by ImageMagick, separate into exactly the table's boxes,
// row by row; a grid of more boxes than the limit stops at the limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderedText.h"
#include "imageimport/CShapesList.h"
#include "imageimport/separation/CTableSeparators.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"

using namespace septest;

namespace {

constexpr int kPitch = 40;   // distance between the grid's lines
constexpr int kLine = 2;     // their thickness
constexpr int kOrigin = 10;  // the first line's position
constexpr int kColumns = 5;
constexpr int kRows = 3;
const std::string kGlyphs = "ABCDEFGHKLMNPRS"; // one a box, row by row, no descenders

// The table drawn by ImageMagick: characters at the centre of each box
// (the last box left empty when asked), with or without the ruled lines.
std::unique_ptr<CPixMap> RenderTable(bool ruled, bool lastBoxEmpty)
{
    const int w = 2 * kOrigin + kColumns * kPitch + kLine, h = 2 * kOrigin + kRows * kPitch + kLine;
    std::string draw;
    if (ruled) {
        for (int i = 0; i <= kColumns; ++i) {
            const int x = kOrigin + i * kPitch;
            draw += " -draw 'rectangle " + std::to_string(x) + "," + std::to_string(kOrigin) + " " +
                    std::to_string(x + kLine - 1) + "," + std::to_string(kOrigin + kRows * kPitch + kLine - 1) + "'";
        }
        for (int j = 0; j <= kRows; ++j) {
            const int y = kOrigin + j * kPitch;
            draw += " -draw 'rectangle " + std::to_string(kOrigin) + "," + std::to_string(y) + " " +
                    std::to_string(kOrigin + kColumns * kPitch + kLine - 1) + "," + std::to_string(y + kLine - 1) + "'";
        }
    }
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const size_t k = size_t(j * kColumns + i);
            if (lastBoxEmpty && k + 1 == size_t(kRows * kColumns))
                continue;
            draw += " -draw " + Quote("text " + std::to_string(kOrigin + i * kPitch + 12) + "," +
                                      std::to_string(kOrigin + j * kPitch + 31) + " '" + kGlyphs[k] + "'");
        }
    return RenderPbm("-size " + std::to_string(w) + "x" + std::to_string(h) +
                     " xc:white -fill black -font DejaVu-Sans -pointsize 24" + draw);
}

// The box of column i and row j: the pixels strictly between its lines.
PixRect Box(int i, int j)
{
    return PixRect{kOrigin + i * kPitch + kLine, kOrigin + j * kPitch + kLine, kOrigin + (i + 1) * kPitch,
                   kOrigin + (j + 1) * kPitch};
}

struct TableCase
{
    const char* name;
    bool ruled;
    int method;
    bool lastBoxEmpty;
    int skipNoise;
    int expectedCells;
};

class TableSeparation : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(TableSeparation, OneCellPerBoxRowByRow)
{
    const TableCase& c = GetParam();
    SCOPED_TRACE(c.name);
    std::unique_ptr<CPixMap> image = RenderTable(c.ruled, c.lastBoxEmpty);
    ASSERT_NE(image, nullptr);
    AutosplitOptions options;
    options.method = c.method;
    options.skipNoise = c.skipNoise;
    CShapesList list(false);
    const SeparationOutcome outcome = RunSeparation(*image, options, list);
    ASSERT_TRUE(outcome.separated);
    EXPECT_EQ(outcome.result, 1);
    ASSERT_EQ(list.GetCount(), c.expectedCells);
    for (int32_t n = 1; n <= list.GetCount(); ++n) {
        const int i = (n - 1) % kColumns, j = (n - 1) / kColumns;
        const PixRect box = Box(i, j);
        const CShapesInfo& cell = *list.GetCell(n);
        SCOPED_TRACE("cell " + std::to_string(n));
        if (c.ruled) {
            // Ruled boxes: right and bottom are the last column and row inside.
            EXPECT_EQ(cell.GetRect(), (PixRect{box.left, box.top, box.right - 1, box.bottom - 1}));
        } else {
            // Borderless: the cell spans the character's ink columns (right one
            // past them) and the rows of its band, inside the box.
            PixRect ink = box;
            ASSERT_TRUE(image->GetContentBounds(ink, 0));
            EXPECT_EQ(cell.left, ink.left);
            EXPECT_EQ(cell.right, ink.right);
            EXPECT_LE(cell.top, ink.top);
            EXPECT_GE(cell.bottom, ink.bottom);
            EXPECT_GE(cell.top, box.top);
            EXPECT_LE(cell.bottom, box.bottom);
        }
        EXPECT_EQ(cell.row, j);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableSeparation,
    ::testing::Values(TableCase{"ruled grid", true, kSeparateTableWithBorders, false, 1, kColumns * kRows},
                      TableCase{"ruled grid, empty box dropped as a spot", true, kSeparateTableWithBorders, true, 1,
                                kColumns * kRows - 1},
                      TableCase{"ruled grid, empty box kept without spot removal", true, kSeparateTableWithBorders,
                                true, 0, kColumns * kRows},
                      TableCase{"borderless table", false, kSeparateTableWithoutBorders, false, 1, kColumns * kRows}));

// A ruled grid of 40 x 30 boxes, drawn directly.
std::unique_ptr<CPixMap> DrawGrid(int columns, int rows, int pitch)
{
    const int w = columns * pitch + 1, h = rows * pitch + 1;
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 1, nullptr, 0, nullptr, false);
    for (int i = 0; i <= columns; ++i)
        image->FillColumnSpan(0, h - 1, i * pitch, 1);
    for (int j = 0; j <= rows; ++j)
        image->FillRowSpan(0, w - 1, j * pitch, 1);
    return image;
}

TEST(TableSeparationLimit, GridOfMoreBoxesThanTheLimitStopsThereAndSaysSo)
{
    std::unique_ptr<CPixMap> grid = DrawGrid(40, 30, 6);
    AutosplitOptions options;
    options.method = kSeparateTableWithBorders;
    options.skipNoise = 0; // empty boxes are cells
    CShapesList list(false);
    const SeparationOutcome outcome = RunSeparation(*grid, options, list);
    EXPECT_TRUE(outcome.limitReached);
    EXPECT_EQ(list.GetCount(), CShapesSeparator::kMaxCells);

    std::unique_ptr<CPixMap> small = DrawGrid(10, 10, 6);
    const SeparationOutcome within = RunSeparation(*small, options, list);
    EXPECT_FALSE(within.limitReached);
    EXPECT_EQ(list.GetCount(), 100);
}

TEST(TableSeparationBlank, BlankMaskAddsNothing)
{
    CPixMap blank(PixRect{0, 0, 50, 40}, 1, nullptr, 0, nullptr, false);
    for (int method : {kSeparateTableWithBorders, kSeparateTableWithoutBorders, kSeparateBookSimple, kSeparateBookSmart}) {
        CShapesList list(false);
        list.AppendCell(new CShapesInfo(PixRect{1, 1, 5, 5}));
        AutosplitOptions options;
        options.method = method;
        const SeparationOutcome outcome = RunSeparation(blank, options, list);
        EXPECT_TRUE(outcome.separated) << method;
        EXPECT_EQ(outcome.result, 0) << method;
        EXPECT_EQ(list.GetCount(), 0) << method;
    }
    // A method without a separator leaves the list alone.
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{1, 1, 5, 5}));
    for (int method : {0, 5}) {
        AutosplitOptions options;
        options.method = method;
        EXPECT_FALSE(RunSeparation(blank, options, list).separated);
        EXPECT_EQ(list.GetCount(), 1);
    }
}

} // namespace
