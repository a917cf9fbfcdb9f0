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
};

std::string Describe(const TextCase& c)
{
    std::string s = "method " + std::to_string(c.method) + " at " + std::to_string(c.pointSize) + " pt:";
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
            ASSERT_TRUE(image->GetContentBounds(ink, 0));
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
    ::testing::Values(TextCase{kTwoLines, 24, kSeparateBookSmart, 0, 4}, TextCase{kTwoLines, 36, kSeparateBookSmart, 0, 16},
                      TextCase{kThreeLines, 48, kSeparateBookSmart, 0, 16},
                      TextCase{kThreeLines, 30, kSeparateBookSmart, 0, 6},
                      TextCase{kTwoLines, 24, kSeparateBookSimple, 6, 4}, TextCase{kThreeLines, 36, kSeparateBookSimple, 8, 16},
                      TextCase{kThreeLines, 48, kSeparateBookSimple, 10, 16}));

} // namespace
