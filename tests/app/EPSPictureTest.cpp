// EPS pictures: measuring, the size proposal, rasterising and opening an EPS
// file as an image through the Open Image size dialog.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "imageimport/CEPSConverter.h"
#include "imageimport/CNewImageDimDlg.h"
#include "imageimport/CNewImageDlg.h"
#include "imageimport/PictureFiles.h"
#include "outline/bridge/COutlineContour.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace
{

// An L of two bars in a box of w x h points: a bar along the bottom, h / 5
// high, and one up the left side, w / 10 wide.
std::string LShape(int w, int h)
{
    // Integer division sets the bar sizes: 100 x 50 gives a side bar 10 wide and a bottom bar 10
    // high. A width under 10 or a height under 5 would give a bar of no thickness.
    const std::string W = std::to_string(w), H = std::to_string(h), bw = std::to_string(w / 10),
                      bh = std::to_string(h / 5);
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + W + " " + H + "\n%%EndProlog\n0 0 m " + W + " 0 l " + W +
           " " + bh + " l 0 " + bh + " l f\n0 0 m " + bw + " 0 l " + bw + " " + H + " l 0 " + H + " l f\n%%EOF\n";
}

// The temporary stream is destroyed at the end of the statement, so the file is flushed and closed
// before a test opens it. Binary mode keeps each \n a single byte on every platform.
void WriteText(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct SizeCase
{
    int32_t w, h, proposedW, proposedH;
};

TEST(EPSPicture, ProposesSizesUpTo2048)
{
    // The expected values fit one rule: a longer side above 2048 is brought down to 2048 in
    // proportion, unless that leaves the shorter side under 50. 4000 x 1000 becomes 2048 x 512,
    // and 4096 x 100 just passes with 50, while 4096 x 99 would give 49.5 and stays as it is.
    const SizeCase cases[] = {{100, 50, 100, 50},       {4000, 1000, 2048, 512}, {10000, 200, 10000, 200},
                              {1000, 4000, 512, 2048},  {2048, 2048, 2048, 2048}, {2049, 3, 2049, 3},
                              {4096, 100, 2048, 50},    {4096, 99, 4096, 99}};
    for (const auto& c : cases) {
        // The proposal overwrites its arguments, so it works on copies and the case's own size
        // remains for the failure text.
        int32_t w = c.w, h = c.h;
        ProposeImageSize(w, h);
        EXPECT_EQ(w, c.proposedW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.proposedH) << c.w << "x" << c.h;
    }
}

TEST(EPSPicture, MeasuresInPointsAndRasterisesUpright)
{
    std::stringbuf text(LShape(100, 50));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasureEPS(&text, w, h));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    // A fresh buffer starts at the first byte, wherever measuring left the read position of the
    // other one.
    std::stringbuf again(LShape(100, 50));
    CPixMap* image = nullptr;
    COutlineContour* outline = nullptr;
    ASSERT_EQ(RasterizeEPS(&again, 200, 100, image, outline), 1);
    std::unique_ptr<CPixMap> pix(image);
    std::unique_ptr<COutlineContour> kept(outline);
    ASSERT_TRUE(pix);
    ASSERT_TRUE(kept);
    EXPECT_EQ(pix->Bounds().left, 0);
    EXPECT_EQ(pix->Bounds().top, 0);
    EXPECT_EQ(pix->Width(), 200);
    EXPECT_EQ(pix->Height(), 100);
    // The bottom bar is at the bottom of the image, the side bar on the left.
    EXPECT_NE(pix->GetPixel(150, 95), 0u);
    EXPECT_NE(pix->GetPixel(5, 5), 0u);
    // Both bars are 10 points thick, so 20 pixels at this doubled size: the bottom one covers y 80
    // to 100, the side one x 0 to 20. This point lies in neither, but an upside-down image would
    // have the bottom bar here.
    EXPECT_EQ(pix->GetPixel(150, 5), 0u);
    // The outline is kept in the image's coordinates (y down from its origin).
    PixRect box;
    ASSERT_TRUE(kept->GetBounds(box));
    // Outline coordinates carry 32768 units to the pixel, so the right edge at 200 is about
    // 6553600. One pixel of tolerance is allowed.
    EXPECT_NEAR(box.left / 32768.0, 0, 1);
    EXPECT_NEAR(box.top / 32768.0, 0, 1);
    EXPECT_NEAR(box.right / 32768.0, 200, 1);
    EXPECT_NEAR(box.bottom / 32768.0, 100, 1);

    // A bounding box alone is not enough to measure: the body has to draw something, and this one
    // only moves numbers on the stack.
    std::stringbuf empty("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n%%EndProlog\n1 2 3 pop\n");
    EXPECT_FALSE(MeasureEPS(&empty, w, h));
    std::stringbuf none("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n%%EndProlog\n");
    // Both pointers still hold the objects that pix and kept now own. The null checks below show
    // that a failed call clears them, so a caller is not left with stale pointers.
    EXPECT_EQ(RasterizeEPS(&none, 10, 10, image, outline), -1);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(outline, nullptr);
}

class EPSOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        // The converter is added only when no readable EPS storage is registered, so repeated
        // set-ups do not pile up duplicates.
        if (!env.App().m_imageStorage.FindStorage(kTypeEPSF, kCanRead))
            env.App().m_imageStorage.AddStorage(new CEPSConverter);
    }
    // The hooks capture locals of the test body by reference. One left in place would use dead
    // variables as soon as a later test showed a dialog.
    void TearDown() override { CDialog::SetModalHook(nullptr); }
    CImgImportDocument* Open(const std::filesystem::path& path)
    {
        // The result is null both when nothing was opened and when the document is of another
        // type.
        return dynamic_cast<CImgImportDocument*>(env.App().m_imageStorage.OpenFileByType(path));
    }
    ImageDocEnv env;
};

TEST_F(EPSOpen, OpensAtTheMeasuredSize)
{
    const auto path = env.Folder() / "shape.eps";
    WriteText(path, LShape(120, 60));
    int32_t shownWidth = 0, shownHeight = 0;
    std::string title;
    CDialog::SetModalHook([&](CDialog& d) {
        // The cast is unchecked, so this hook relies on the size dialog being the only one shown
        // during the open.
        auto& dim = static_cast<CNewImageDimDlg&>(d);
        shownWidth = static_cast<int32_t>(dim.m_newWidth);
        shownHeight = static_cast<int32_t>(dim.m_newHeight);
        title = d.GetDlgItemText(kIdNewImageWidth);
        d.OnOK();
    });
    CImgImportDocument* document = Open(path);
    ASSERT_NE(document, nullptr) << (env.services.texts.empty() ? "" : env.services.texts.back());
    EXPECT_EQ(shownWidth, 120);
    EXPECT_EQ(shownHeight, 60);
    EXPECT_EQ(title, "120");
    EXPECT_EQ(document->GetFileType(), kTypeEPSF);
    ASSERT_NE(document->GetImage(), nullptr);
    EXPECT_EQ(document->GetImage()->Width(), 120);
    EXPECT_EQ(document->GetImage()->Height(), 60);
    ASSERT_NE(document->GetOutline(), nullptr);
    EXPECT_FALSE(document->GetOutline()->IsEmpty());
    EXPECT_TRUE(env.services.texts.empty());
}

TEST_F(EPSOpen, LinkedSizesFollowTheProportion)
{
    const auto path = env.Folder() / "linked.eps";
    WriteText(path, LShape(100, 50));
    CDialog::SetModalHook([&](CDialog& d) {
        // Setting the text updates the other field at once: 300 * 50 / 100 gives 150.
        d.SetDlgItemText(kIdNewImageWidth, "300");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageHeight), "150");
        // A typed width is held at 8191.
        d.SetDlgItemText(kIdNewImageWidth, "10000");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageWidth), "8191");
        // The last width typed decides the image size: 40 wide gives 20 high, with nothing left
        // over from the 8191 limit.
        d.SetDlgItemText(kIdNewImageWidth, "40");
        d.OnOK();
    });
    CImgImportDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetImage()->Width(), 40);
    EXPECT_EQ(document->GetImage()->Height(), 20);
}

TEST_F(EPSOpen, CancelLeavesNoDocumentAndNoMessage)
{
    const auto path = env.Folder() / "cancel.eps";
    WriteText(path, LShape(100, 50));
    // The count is compared with its earlier value, so documents that are already open do not
    // matter.
    const int32_t before = LDocument::AllDocuments().GetCount();
    CDialog::SetModalHook([&](CDialog& d) { d.OnCancel(); });
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before);
    EXPECT_TRUE(env.services.texts.empty());
}

TEST_F(EPSOpen, AFileWithoutPathsCannotBeRead)
{
    const auto path = env.Folder() / "empty.eps";
    WriteText(path, "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n%%EndProlog\nshowpage\n");
    // Any dialog that appears is accepted, so a null result here cannot come from cancelling.
    CDialog::SetModalHook([&](CDialog& d) { d.OnOK(); });
    EXPECT_EQ(Open(path), nullptr);
    // This has to stop the test on a mismatch, because the next check indexes the first message.
    ASSERT_EQ(env.services.texts.size(), 1u);
    EXPECT_EQ(env.services.texts[0], "Cannot read from the file '" + path.string() +
                                         "'.\nFile is damaged or contains invalid data.");
}

TEST_F(EPSOpen, EPSIsNoPictureFile)
{
    const auto path = env.Folder() / "picture.eps";
    WriteText(path, LShape(100, 50));
    CDocumentStorage* eps = env.App().m_imageStorage.FindStorage(kTypeEPSF, kCanRead);
    ASSERT_NE(eps, nullptr);
    EXPECT_TRUE(eps->RecognizeFile(path));
    // The storage was found by its ability to read, and writing is refused both when asked about
    // and when tried.
    EXPECT_FALSE(eps->CanPerform(kCanWrite, nullptr));
    EXPECT_EQ(eps->SaveDocument(path, nullptr), -1);
    EXPECT_EQ(eps->GetKind(), 0u);
}

} // namespace
