// EPS pictures as sources of images: the bound on the rasterised size, and
// EPS or Illustrator data on the clipboard offered to File > New > Image.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "imageimport/CEPSConverter.h"
#include "imageimport/EPSClipboard.h"
#include "imageimport/NewImageCommand.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "platform/Clipboard.h"
#include "tests/common/WindowTestSupport.h"

namespace
{

// A filled w x h rectangle.
std::string Picture(long w, long h)
{
    const std::string W = std::to_string(w), H = std::to_string(h);
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + W + " " + H + "\n%%EndProlog\n0 0 m " + W + " 0 l " + W +
           " " + H + " l 0 " + H + " l f\n%%EOF\n";
}

void PutOnClipboard(const std::vector<std::pair<const char*, std::string>>& entries)
{
    ASSERT_TRUE(OpenClipboard());
    ASSERT_TRUE(EmptyClipboard());
    for (const auto& [name, data] : entries)
        ASSERT_TRUE(SetClipboardData(RegisterClipboardFormat(name), data.data(), data.size()));
    ASSERT_TRUE(CloseClipboard());
}

void ClearClipboard()
{
    if (OpenClipboard()) {
        EmptyClipboard();
        CloseClipboard();
    }
}

struct Rasterised
{
    int32_t result = 0;
    std::unique_ptr<CPixMap> image;
    std::unique_ptr<COutlineContour> outline;
};

Rasterised Rasterise(const std::string& eps, int32_t w, int32_t h)
{
    Rasterised out;
    CPixMap* image = nullptr;
    COutlineContour* outline = nullptr;
    out.result = RasterizeEPSData(eps, w, h, image, outline);
    out.image.reset(image);
    out.outline.reset(outline);
    return out;
}

class EPSSources : public ::testing::Test
{
protected:
    void SetUp() override { TestApp(); }
    void TearDown() override { ClearClipboard(); }
};

} // namespace

// A picture whose side would pass 32767 pixels is refused before anything is
// allocated; at the limit it is made.
TEST_F(EPSSources, RasterisingRefusesSidesAboveTheLimit)
{
    struct Case
    {
        long w, h;
        int32_t askW, askH;
        bool refused;
    };
    const Case cases[] = {
        {100000, 100000, 0, 0, true},  // its own size: 100000 pixels a side
        {100000, 10, 0, 10, true},     // the width kept from the file
        {100, 100, 40000, 10, true},   // asked for too wide
        {100, 100, 10, 32768, true},   // asked for too high
        {100000, 10, 32767, 2, false}, // at the limit
        {100, 50, 0, 0, false},
    };
    for (const Case& c : cases) {
        const Rasterised r = Rasterise(Picture(c.w, c.h), c.askW, c.askH);
        if (c.refused) {
            EXPECT_EQ(r.result, kEPSTooLarge) << c.w << "x" << c.h << " at " << c.askW << "x" << c.askH;
            EXPECT_EQ(r.image, nullptr);
            EXPECT_NE(r.outline, nullptr);
        } else {
            EXPECT_EQ(r.result, 1) << c.w << "x" << c.h;
            ASSERT_NE(r.image, nullptr);
            EXPECT_EQ(r.image->Width(), c.askW ? c.askW : c.w);
            EXPECT_EQ(r.image->Height(), c.askH ? c.askH : c.h);
        }
    }
}

TEST_F(EPSSources, AHugeBoxIsMeasuredPositiveAndProposedAt2048)
{
    std::stringbuf text(Picture(100000, 100000));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasureEPS(&text, w, h));
    EXPECT_GT(w, 2048);
    EXPECT_EQ(w, h);
    ProposeImageSize(w, h);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 2048);
}

// "Adobe AI3" is taken before "Encapsulated PostScript", both before a
// bitmap; a size above 2048 is brought down keeping the proportion.
TEST_F(EPSSources, NewImageIsOfferedTheClipboardsPostScriptSize)
{
    PutOnClipboard({{kEPSClipboardFormat, Picture(4000, 1000)}});
    EXPECT_TRUE(ClipboardHasEPS());
    SNewImageSource source = ClipboardImageSource();
    ASSERT_TRUE(source.Available());
    EXPECT_FALSE(source.eps.empty());
    EXPECT_EQ(source.bitmap, nullptr);
    EXPECT_EQ(source.width, 2048u);
    EXPECT_EQ(source.height, 512u);

    PutOnClipboard({{kEPSClipboardFormat, Picture(4000, 1000)}, {kAI3ClipboardFormat, Picture(300, 200)}});
    source = ClipboardImageSource();
    EXPECT_EQ(source.width, 300u);
    EXPECT_EQ(source.height, 200u);

    // Data without paths is no source.
    PutOnClipboard({{kAI3ClipboardFormat, "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n%%EndProlog\n"}});
    source = ClipboardImageSource();
    EXPECT_FALSE(source.Available());

    ClearClipboard();
    EXPECT_FALSE(ClipboardHasEPS());
    EXPECT_FALSE(ClipboardImageSource().Available());
}

TEST_F(EPSSources, NewImageFromPostScriptIsOneBitWithTheOutline)
{
    SNewImageSource source;
    source.eps = Picture(100, 50);
    source.width = 100;
    source.height = 50;
    std::unique_ptr<COutlineContour> outline;
    int32_t companion = 0;
    std::unique_ptr<CPixMap> image(MakeNewImageFromSource(source, true, 200, 100, 8, 0, outline, companion));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Depth(), 1);
    EXPECT_EQ(image->Width(), 200);
    EXPECT_EQ(image->Height(), 100);
    EXPECT_NE(image->GetPixel(100, 50), 0u); // ink all over
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(companion, 1);

    // Not asked for: a blank image of the chosen depth, no outline.
    image.reset(MakeNewImageFromSource(source, false, 64, 32, 8, 0, outline, companion));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Depth(), 8);
    EXPECT_EQ(image->Width(), 64);
    EXPECT_EQ(outline, nullptr);

    // Too large to rasterise: a blank image of the chosen size and depth.
    image.reset(MakeNewImageFromSource(source, true, 10, 40000, 8, 0, outline, companion));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Depth(), 8);
    EXPECT_EQ(image->Height(), 40000);
    EXPECT_EQ(outline, nullptr);
}
