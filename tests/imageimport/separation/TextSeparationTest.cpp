// Lines of text rendered by ImageMagick separate into one cell per visible
// character, in reading order, with the dots of i and j inside their
// letters and every cell's baseline on the rendered baseline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RenderedText.h"
#include "imageimport/CShapesList.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"

using namespace septest;

namespace {

struct TextCase
{
    std::vector<std::string> lines;
    int pointSize;
    int method;
    int kerning;
    int noiseArea; // the dots of i and j are spots of fewer pixels at small sizes
    bool specks;   // a scan's specks of one and two pixels, clear of the glyphs
};

// Sprinkles specks over the blank parts of the image: every 7th pixel of
// every 5th row whose 5 x 5 neighbourhood holds no ink.
int AddSpecks(CPixMap& image)
{
    std::vector<PixPoint> at;
    for (int32_t y = 2; y + 3 < image.Height(); y += 5)
        for (int32_t x = 2 + y % 7; x + 3 < image.Width(); x += 7) {
            bool blank = true;
            for (int32_t dy = -2; dy <= 2 && blank; ++dy)
                blank = image.CountInkPixels(x - 2, x + 2, y + dy, true) == 0;
            if (blank)
                at.push_back(PixPoint{x, y});
        }
    for (size_t i = 0; i < at.size(); ++i) {
        image.SetPixel(at[i].x, at[i].y, 1);
        if (i % 2)
            image.SetPixel(at[i].x + 1, at[i].y, 1);
    }
    return static_cast<int>(at.size());
}

std::string Describe(const TextCase& c)
{
    std::string s = "method " + std::to_string(c.method) + " at " + std::to_string(c.pointSize) + " pt" +
                    (c.specks ? " with specks:" : ":");
    for (const std::string& line : c.lines)
        s += " [" + line + "]";
    return s;
}

const std::vector<std::string> kTwoLines = {"Hij quiz", "Boxy jig"};
const std::vector<std::string> kThreeLines = {"Hij quiz", "Boxy jig", "Max vet 47"};

class TextSeparation : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TextSeparation, OneCellPerCharacterInReadingOrderOnTheBaseline)
{
    const TextCase& c = GetParam();
    SCOPED_TRACE(Describe(c));
    std::unique_ptr<CPixMap> image = RenderLabel(c.lines, c.pointSize, c.kerning);
    ASSERT_NE(image, nullptr);
    // The glyphs are measured on the clean picture.
    const CPixMap clean(*image, true);
    if (c.specks) {
        ASSERT_GT(AddSpecks(*image), 20);
    }
    const std::vector<int32_t> baselines = LabelBaselines(c.lines.size(), c.pointSize);
    ASSERT_EQ(baselines.size(), c.lines.size());
    std::string all;
    for (const std::string& line : c.lines)
        all += line;
    const std::vector<PixRect> glyphs = GlyphInkBounds(all, c.pointSize);

    AutosplitOptions options;
    options.method = c.method;
    options.noiseArea = c.noiseArea;
    CShapesList list(false);
    const SeparationOutcome outcome = RunSeparation(*image, options, list);
    ASSERT_TRUE(outcome.separated);
    EXPECT_FALSE(outcome.limitReached);

    int32_t index = 1;
    size_t at = 0;
    for (size_t r = 0; r < c.lines.size(); ++r, at += c.lines[r - 1].size()) {
        int64_t previousRight = INT32_MIN;
        for (size_t k = 0; k < c.lines[r].size(); ++k) {
            const char ch = c.lines[r][k];
            if (ch == ' ')
                continue;
            SCOPED_TRACE(std::string("line ") + std::to_string(r) + " character '" + ch + "'");
            ASSERT_LE(index, list.GetCount()) << "too few cells";
            const CShapesInfo& cell = *list.GetCell(index++);
            // The cell is this character: its ink has the size of the character rendered alone.
            PixRect ink = cell.GetRect();
            ASSERT_TRUE(clean.GetContentBounds(ink, 0));
            const PixRect glyph = glyphs[at + k];
            EXPECT_NEAR(ink.Width(), glyph.Width(), 1);
            EXPECT_NEAR(ink.Height(), glyph.Height(), 1);
            // Reading order: across the line, then down.
            EXPECT_EQ(cell.row, int32_t(r));
            EXPECT_GT(ink.left, previousRight - 2);
            previousRight = ink.right;
            EXPECT_LE(std::fabs(cell.baseline - baselines[r]), 1.0)
                << "baseline " << cell.baseline << ", rendered " << baselines[r];
        }
    }
    EXPECT_EQ(list.GetCount(), index - 1) << "more cells than visible characters";
}

INSTANTIATE_TEST_SUITE_P(
    Autosplit, TextSeparation,
    ::testing::Values(TextCase{kTwoLines, 24, kSeparateBookSmart, 0, 4, false},
                      TextCase{kTwoLines, 36, kSeparateBookSmart, 0, 16, true},
                      TextCase{kThreeLines, 48, kSeparateBookSmart, 0, 16, false},
                      TextCase{kThreeLines, 30, kSeparateBookSmart, 0, 6, true},
                      TextCase{kTwoLines, 24, kSeparateBookSimple, 6, 4, false},
                      TextCase{kThreeLines, 36, kSeparateBookSimple, 8, 16, true},
                      TextCase{kThreeLines, 48, kSeparateBookSimple, 10, 16, false}));

} // namespace
