// File > New > Image: the size check (in 64 bits, at its limits), the New
// Image dialog (defaults, linked sizes, clamping, the clipboard's bitmap)
// and the new image document made through the application's command.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "app/Resources.h"
#include "fontviews/ImageDimensionsCheck.h"
#include "imageimport/CNewImageDlg.h"
#include "imageimport/NewImageCommand.h"
#include "platform/CComboBox.h"
#include "platform/Clipboard.h"
#include "platform/ControlNotify.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace
{
const char* const kTooBig = "Overall size of the image is too big. Decrease width or height of the image.";

// Expected texts are compared whole with what was shown, so a change of one character in the
// wording breaks the cases that use them.
std::string WidthMessage(const char* mode, int limit)
{
    return std::string("The image width exceeded the limit for the selected color mode (for the ") + mode +
           " image the width limit is " + std::to_string(limit) +
           " pixels). You should decrease the width of the image or change its color mode.";
}

// Sends no notification of its own, unlike the two helpers below. The tests read linked or clamped
// values straight afterwards, so the dialog has to react within this call.
void Type(CDialog& d, UINT id, const std::string& text) { d.SetDlgItemText(id, text); }
// Only tells the dialog about a click and leaves the check mark as it is. For a check box, set the
// state with CheckDlgButton first, then call this.
void Click(CDialog& d, UINT id)
{
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(d.GetDlgItemWidget(id)));
}
void Select(CDialog& d, UINT id, int index)
{
    dynamic_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
}

// Puts a PNG of the size on the clipboard: white with a black left half.
void PutBitmapOnClipboard(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Integer division puts the edge at w / 2: for a width of 300, columns 0 to 149 are black and
    // 150 to 299 stay white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed ASSERT here leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    // The length is passed explicitly because PNG data contains zero bytes.
    ASSERT_TRUE(SetClipboardData(CF_BITMAP, png.constData(), size_t(png.size())));
    CloseClipboard();
}

// Does nothing when the clipboard can't be opened. It runs before and after each test so that a
// bitmap from one test can't change the sizes the next dialog offers.
void EmptyTheClipboard()
{
    if (OpenClipboard()) {
        EmptyClipboard();
        CloseClipboard();
    }
}

struct NewImage : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(env.ok);
        // Both options get fixed values before each test. The test that leaves the colour combo
        // boxes alone expects an image of depth 1.
        env.App().Options().ColorMode = 1;
        env.App().Options().BDFDefaults[8] = 1;
        EmptyTheClipboard();
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        EmptyTheClipboard();
    }
    // Runs File > New > Image through the application; the body drives the dialog.
    CImgImportDocument* RunCommand(const std::function<void(CNewImageDlg&)>& body)
    {
        // The command's result is judged by the document count, so the count is taken before the
        // dialog runs.
        const int32_t before = LDocument::AllDocuments().GetCount();
        // The hook holds references to body and to locals of this call, so it must be removed
        // before the function returns.
        CDialog::SetModalHook([&](CDialog& d) {
            auto* dialog = dynamic_cast<CNewImageDlg*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (dialog)
                body(*dialog);
            // Ends a dialog that the body left open, for example when a failed ASSERT returned
            // from the body before its click on OK. The document count then stays the same and the
            // caller gets null.
            if (!d.IsEnded())
                d.OnCancel();
        });
        env.App().OnCmdMsg(ID_NEW_IMAGE, CN_COMMAND, nullptr);
        PumpEvents();
        CDialog::SetModalHook(nullptr);
        if (LDocument::AllDocuments().GetCount() != before + 1)
            return nullptr;
        // The list counts from 1: with no documents before, the new one is at index 1. A document
        // of another type gives null.
        return dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[before + 1]);
    }
    ImageDocEnv env;
};
} // namespace

// The width limits in these cases keep a row within 32767 bytes: 8191 x 4 = 32764 at 32 bits and
// 16383 x 2 = 32766 at 16 bits. At 4 and 2 bits the limit stays 32767 pixels, although such rows
// take fewer bytes. The gray flag picks the wording, as in "16 Grays" against "Four Colors".
TEST_F(NewImage, SizeCheckRefusesWhatIsAboveTheLimitsWithTheirMessages)
{
    struct Case
    {
        int32_t depth;
        uint32_t width, height;
        bool gray;
        bool accepted;
        std::string message;
    } const cases[] = {
        {8, 5000, 4000, false, true, ""},               // exactly 20,000,000 bytes
        {8, 5000, 4001, false, false, kTooBig},         // one row above
        {32, 8191, 10, false, true, ""},                // the width limit of 32 bits
        {32, 8192, 10, false, false, WidthMessage("Million Colors", 8191)},
        {16, 16384, 1, false, false, WidthMessage("Thousand Colors", 16383)},
        {4, 32768, 1, true, false, WidthMessage("16 Grays", 32767)},
        {2, 32768, 1, false, false, WidthMessage("Four Colors", 32767)},
        {8, 30000, 2000, false, false, kTooBig},
        // Products that overflow 32 bits are still refused.
        {32, 8191, 32767, false, false, kTooBig},
        {8, 32767, 0xFFFFFFFFu, false, false, kTooBig},
        {32, 5000, 1000, false, true, ""},
        {32, 5000, 4000, false, false, kTooBig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " bits " + std::to_string(c.width) + " x " + std::to_string(c.height));
        // The recorded texts pile up over the cases, so they are cleared for the exact count below
        // to hold.
        env.services.texts.clear();
        EXPECT_EQ(CheckImageDimensions(c.depth, c.width, c.height, c.gray), c.accepted);
        if (c.accepted)
            EXPECT_TRUE(env.services.texts.empty());
        else {
            ASSERT_EQ(env.services.texts.size(), 1u);
            EXPECT_EQ(env.services.texts[0], c.message);
        }
    }
}

TEST_F(NewImage, OffersSixHundredFortyByFourHundredEightyWithoutClipboardAndLinksTheSides)
{
    CImgImportDocument* made = RunCommand([](CNewImageDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageWidth), "640");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageHeight), "480");
        CWnd* clip = d.GetDlgItem(kIdNewImageFromClipboard);
        ASSERT_NE(clip, nullptr);
        EXPECT_FALSE(clip->IsWindowEnabled());
        EXPECT_EQ(d.IsDlgButtonChecked(kIdNewImageLinked), 0);
        // Linked: typing a width of 320 gives a height of 240.
        d.CheckDlgButton(kIdNewImageLinked, 1);
        // The link keeps the ratio of the sides at 640 to 480, so 320 x 480 / 640 gives 240.
        Click(d, kIdNewImageLinked);
        Type(d, kIdNewImageWidth, "320");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageHeight), "240");
        Click(d, IDOK);
    });
    ASSERT_NE(made, nullptr);
    const CPixMap* image = made->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 320);
    EXPECT_EQ(image->Height(), 240);
    EXPECT_EQ(image->Depth(), 1);
    std::filesystem::path path;
    // A new image has no path until it is saved, which is why its title reads Untitled.
    EXPECT_FALSE(made->GetFilePath(path));
    EXPECT_EQ(made->GetFrameWindow()->GetWindowText(), "Image: Untitled");
    EXPECT_EQ(made->GetFileType(), kSeparationDocumentType);
}

TEST_F(NewImage, WidthIsClampedToTheDepthsLimitAndOkStaysOpenAboveTheSizeLimit)
{
    CImgImportDocument* made = RunCommand([&](CNewImageDlg& d) {
        // Colours, millions (32 bits): a width of 9000 becomes 8191.
        Select(d, kIdColorModeCombo, 2);
        // Positions count within the chosen colour mode: here 4 stands for 32 bits and 2, further
        // down, for 8 bits.
        Select(d, kIdColorDepthCombo, 4);
        EXPECT_EQ(d.Depth(), 32);
        Type(d, kIdNewImageWidth, "9000");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageWidth), "8191");
        Type(d, kIdNewImageWidth, "0");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageWidth), "1");
        Type(d, kIdNewImageHeight, "40000");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageHeight), "32767");
        // 256 colours at the size limit and one pixel row above it.
        Select(d, kIdColorDepthCombo, 2);
        EXPECT_EQ(d.Depth(), 8);
        Type(d, kIdNewImageWidth, "5000");
        // At one byte per pixel, 5000 x 4001 is 20,005,000 bytes, just above the 20,000,000 that
        // are accepted.
        Type(d, kIdNewImageHeight, "4001");
        env.services.texts.clear();
        Click(d, IDOK);
        // A refused OK keeps the dialog and its values, so the same run can correct the height and
        // click again.
        EXPECT_FALSE(d.IsEnded());
        ASSERT_EQ(env.services.texts.size(), 1u);
        EXPECT_EQ(env.services.texts[0], kTooBig);
        Type(d, kIdNewImageHeight, "4000");
        Click(d, IDOK);
        EXPECT_TRUE(d.IsEnded());
    });
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetImage()->Width(), 5000);
    EXPECT_EQ(made->GetImage()->Height(), 4000);
    EXPECT_EQ(made->GetImage()->Depth(), 8);
}

TEST_F(NewImage, CancelMakesNothing)
{
    // Null here means that the document count did not grow by one.
    EXPECT_EQ(RunCommand([](CNewImageDlg& d) { d.OnCancel(); }), nullptr);
}

// The clipboard is filled once and serves all three runs. The first document stays open, since its
// pixels are compared with those of the second.
TEST_F(NewImage, ClipboardBitmapIsOfferedCopiedAtItsSizeAndResampledAtAnother)
{
    PutBitmapOnClipboard(300, 200);
    CImgImportDocument* same = RunCommand([](CNewImageDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageWidth), "300");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageHeight), "200");
        CWnd* clip = d.GetDlgItem(kIdNewImageFromClipboard);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsWindowEnabled());
        EXPECT_EQ(d.IsDlgButtonChecked(kIdNewImageFromClipboard), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(kIdNewImageLinked), 1);
        Click(d, IDOK);
    });
    ASSERT_NE(same, nullptr);
    const CPixMap* image = same->GetImage();
    ASSERT_EQ(image->Width(), 300);
    ASSERT_EQ(image->Height(), 200);
    // The left half is ink, the right half paper.
    EXPECT_NE(image->GetPixel(10, 100), image->GetPixel(290, 100));
    // Both points lie left of column 150, one near the top and one near the bottom, so they must
    // match.
    EXPECT_EQ(image->GetPixel(10, 10), image->GetPixel(140, 190));

    // Half the size, linked: resampled, still half ink.
    CImgImportDocument* half = RunCommand([](CNewImageDlg& d) {
        // Linking is already on when a bitmap is offered, so 150 x 200 / 300 gives a height of
        // 100.
        Type(d, kIdNewImageWidth, "150");
        EXPECT_EQ(d.GetDlgItemText(kIdNewImageHeight), "100");
        Click(d, IDOK);
    });
    ASSERT_NE(half, nullptr);
    const CPixMap* small = half->GetImage();
    ASSERT_EQ(small->Width(), 150);
    ASSERT_EQ(small->Height(), 100);
    // The edge now falls at column 75: 10 lies left of it and 140 right of it, so each must match
    // its half of the full-size image.
    EXPECT_EQ(small->GetPixel(10, 50), image->GetPixel(10, 100));
    EXPECT_EQ(small->GetPixel(140, 50), image->GetPixel(290, 100));

    // Unchecked: a blank image.
    CImgImportDocument* blank = RunCommand([](CNewImageDlg& d) {
        d.CheckDlgButton(kIdNewImageFromClipboard, 0);
        Click(d, kIdNewImageFromClipboard);
        Click(d, IDOK);
    });
    ASSERT_NE(blank, nullptr);
    // Equal pixels in both halves show that the bitmap, still on the clipboard, was not used.
    EXPECT_EQ(blank->GetImage()->GetPixel(10, 100), blank->GetImage()->GetPixel(290, 100));
}
