// Image Size and Canvas Size: sizes in pixels and percent, kept
// proportional, the canvas anchor's pictures, the size check that keeps the
// dialog open, and Image Size to 50 % against ImageMagick's -resize 50%.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/AppServices.h"
#include "fontviews/CImageSizeDialogs.h"
#include "pixmap/PixMapPNG.h"
#include "platform/CComboBox.h"
#include "platform/ControlNotify.h"

using namespace actiondlg_test;

namespace
{
namespace fs = std::filesystem;

class CountingApp : public IAppServices
{
public:
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        messages.push_back(text);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::vector<std::string> messages;
};

class SizeDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        ResetActionParameters();
        InstallImageSizeDialogs();
        old = SetAppServices(&app);
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        UnregisterActionDialog("CImageSizeDialog");
        UnregisterActionDialog("CCanvasSizeDialog");
        SetAppServices(old);
        ResetActionParameters();
    }
    // Runs the named dialog for an image of the size; the body drives it and
    // a dialog it leaves open is cancelled.
    int Run(const char* name, SImageSizeDialogInfo& info, const std::function<void(CSizeDialogBase&)>& body)
    {
        std::unique_ptr<CPixMap> image(
            new CPixMap(PixRect{0, 0, int32_t(info.oldWidth), int32_t(info.oldHeight)}, 1, nullptr, 0, nullptr, false));
        CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        CImageSizeAction action(&target);
        CDialog::SetModalHook([&](CDialog& d) {
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            auto* dialog = dynamic_cast<CSizeDialogBase*>(&d);
            EXPECT_NE(nullptr, dialog);
            if (dialog)
                body(*dialog);
            if (!d.IsEnded())
                d.OnCancel();
        });
        SActionDialogRequest request;
        request.dialogName = name;
        request.imageAction = &action;
        request.extra = &info;
        const int answer = RunActionDialog(request);
        CDialog::SetModalHook(nullptr);
        return answer;
    }
    void Select(CDialog& d, UINT combo, int index)
    {
        if (auto* c = dynamic_cast<CComboBox*>(d.GetDlgItem(combo)))
            c->SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(combo)));
    }
    CountingApp app;
    IAppServices* old = nullptr;
};

SImageSizeDialogInfo Info(uint32_t w, uint32_t h, int32_t depth = 8)
{
    SImageSizeDialogInfo info;
    info.oldWidth = info.newWidth = w;
    info.oldHeight = info.newHeight = h;
    info.depth = depth;
    return info;
}
} // namespace

// Percent 50 of 200 x 100 stores 100 x 50; back in pixels the edits show
// 100 and 50; proportional typing follows the old aspect, truncated.
TEST_F(SizeDialog, PercentPixelsAndProportion)
{
    for (const char* name : {"CImageSizeDialog", "CCanvasSizeDialog"})
    {
        SCOPED_TRACE(name);
        ResetActionParameters();
        SImageSizeDialogInfo info = Info(200, 100);
        EXPECT_EQ(IDOK, Run(name, info, [&](CSizeDialogBase& d) {
                      EXPECT_EQ("200", d.GetDlgItemText(kIdSizeWidth));
                      Select(d, kIdSizeWidthUnit, 1);
                      Select(d, kIdSizeHeightUnit, 1);
                      EXPECT_EQ("100", d.GetDlgItemText(kIdSizeWidth));
                      Type(d, kIdSizeWidth, "50");
                      EXPECT_EQ(100u, d.NewWidth());
                      EXPECT_EQ(50u, d.NewHeight());
                      EXPECT_EQ("50", d.GetDlgItemText(kIdSizeHeight));
                      Select(d, kIdSizeWidthUnit, 0);
                      Select(d, kIdSizeHeightUnit, 0);
                      EXPECT_EQ("100", d.GetDlgItemText(kIdSizeWidth));
                      EXPECT_EQ("50", d.GetDlgItemText(kIdSizeHeight));
                      Click(d, IDOK);
                  }));
        EXPECT_EQ(100u, info.newWidth);
        EXPECT_EQ(50u, info.newHeight);

        // 7 / 3 of the width, truncated; the other way by division.
        ResetActionParameters();
        info = Info(3, 7);
        Run(name, info, [&](CSizeDialogBase& d) {
            Type(d, kIdSizeWidth, "10");
            EXPECT_EQ(23u, d.NewHeight());
            Type(d, kIdSizeHeight, "15");
            EXPECT_EQ(6u, d.NewWidth());
            // Not proportional: the other side stays.
            Toggle(d, kIdSizeProportional);
            Type(d, kIdSizeWidth, "40");
            EXPECT_EQ(15u, d.NewHeight());
        });
    }
}

// The size check keeps the dialog open with its message; a size it takes closes it.
TEST_F(SizeDialog, RefusedSizesKeepTheDialogOpen)
{
    struct Case
    {
        const char* name;
        int32_t depth;
        const char* width;
        const char* height;
        bool closes;
        const char* message;
    };
    const Case cases[] = {
        {"32 bits, width 9000", 32, "9000", "10", false,
         "The image width exceeded the limit for the selected color mode (for the Million Colors image the width limit "
         "is 8191 pixels). You should decrease the width of the image or change its color mode."},
        {"8 bits, 5000 x 4001", 8, "5000", "4001", false,
         "Overall size of the image is too big. Decrease width or height of the image."},
        {"8 bits, 5000 x 4000", 8, "5000", "4000", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        app.messages.clear();
        gImageSizeProportional = 0;
        SImageSizeDialogInfo info = Info(100, 100, c.depth);
        bool endedAfterOk = false;
        Run("CImageSizeDialog", info, [&](CSizeDialogBase& d) {
            Type(d, kIdSizeWidth, c.width);
            Type(d, kIdSizeHeight, c.height);
            Click(d, IDOK);
            endedAfterOk = d.IsEnded();
        });
        EXPECT_EQ(c.closes, endedAfterOk);
        if (c.message)
        {
            ASSERT_EQ(1u, app.messages.size());
            EXPECT_EQ(c.message, app.messages[0]);
        }
        else
            EXPECT_TRUE(app.messages.empty());
    }
}

// Canvas: the anchor's neighbours point away from it, the rest show the dot;
// a width of 40000 becomes 32768 while it is typed.
TEST_F(SizeDialog, CanvasAnchorPicturesAndLargestWidth)
{
    SImageSizeDialogInfo info = Info(10, 10);
    gCanvasProportional = 0;
    Run("CCanvasSizeDialog", info, [&](CSizeDialogBase& base) {
        auto& d = dynamic_cast<CCanvasSizeDialog&>(base);
        // Each button shows its picture, without a text.
        auto shows = [&](const int32_t (&pictures)[9]) {
            for (int32_t j = 0; j < 9; ++j) {
                EXPECT_EQ(pictures[j], d.ShownAnchorImage(j)) << j;
                EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(kIdFirstAnchor + UINT(j)), UINT(pictures[j])), "") << j;
                EXPECT_EQ(d.GetDlgItemText(kIdFirstAnchor + UINT(j)), "") << j;
            }
        };
        const int32_t centre[9] = {800, 806, 802, 804, 808, 805, 803, 807, 801};
        shows(centre);
        Click(d, kIdFirstAnchor);
        EXPECT_EQ(0, gCanvasAnchor);
        const int32_t topLeft[9] = {808, 805, 808, 807, 801, 808, 808, 808, 808};
        shows(topLeft);
        Click(d, kIdFirstAnchor + 8);
        const int32_t bottomRight[9] = {808, 808, 808, 808, 800, 806, 808, 804, 808};
        shows(bottomRight);
        Type(d, kIdSizeWidth, "40000");
        EXPECT_EQ("32768", d.GetDlgItemText(kIdSizeWidth));
        EXPECT_EQ(kLargestCanvasSide, d.NewWidth());
    });
}

namespace
{
int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A smooth colour picture with hard edges: gradients, a disc and bars.
CPixMap* Picture(int32_t w, int32_t h)
{
    auto* p = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            // Waves of 20 to 32 pixels: well below what half the size can
            // hold, so every sound kernel gives nearly the same result and
            // a shift or a wrong scale shows.
            const double pi = 3.14159265358979;
            const uint32_t r = uint32_t(std::lround(128 + 100 * std::sin(2 * pi * x / 24.0)));
            const uint32_t g = uint32_t(std::lround(128 + 100 * std::cos(2 * pi * y / 20.0)));
            const uint32_t b = uint32_t(std::lround(128 + 80 * std::sin(2 * pi * (x + y) / 32.0)));
            p->SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
        }
    return p;
}
} // namespace

// Image Size typed as 50 percent, resampled by each kernel, against
// ImageMagick halving the same picture with the same kernel: the channels
// agree within what the kernels' discrete forms leave. The resampler anchors
// output pixel 0 on source pixel 0 (no half-pixel offset), where -resize
// centres the pixels, so ImageMagick is given that anchoring through an
// affine distort onto the half-size viewport.
TEST_F(SizeDialog, HalfSizeMatchesImageMagick)
{
    struct Case
    {
        const char* name;
        int method;           // combo index: 1 "Nearest Neighbor" ... 5 "Blackman"
        const char* filter;   // ImageMagick's -filter (and its settings)
        double meanTolerance; // mean absolute difference per channel
    };
    const Case cases[] = {
        {"simple", 0, "Point", 0.1},
        {"nearest neighbor (a box of one pixel)", 1, "Box", 0.5},
        {"bilinear", 2, "Triangle", 0.5},
        // exp(-x² / 2) over source pixels stretched by 2: sigma 1 before the stretch.
        {"gaussian", 3, "Gaussian -define filter:sigma=1", 1.5},
        // Radius 0.5 stretched to one source pixel: the neighbours weigh 0.05.
        {"hamming", 4, "Point", 0.5},
        // The window alone, 0 at its radius: the centre pixel only.
        {"blackman", 5, "Point", 0.1},
    };
    const fs::path dir = fs::temp_directory_path() / ("pm_size_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int32_t w = 96, h = 64;
    std::unique_ptr<CPixMap> source(Picture(w, h));
    const fs::path png = dir / "picture.png";
    ASSERT_EQ(kPngOK, SavePixMapAsPNGFile(*source, png));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetActionParameters();
        std::unique_ptr<CPixMap> image(Picture(w, h));
        CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        CImageSizeAction action(&target);
        CDialog::SetModalHook([&](CDialog& d) {
            auto* dialog = dynamic_cast<CSizeDialogBase*>(&d);
            ASSERT_NE(nullptr, dialog);
            Select(d, kIdSizeMethod, c.method);
            Select(d, kIdSizeWidthUnit, 1);
            Select(d, kIdSizeHeightUnit, 1);
            Type(d, kIdSizeWidth, "50");
            Click(d, IDOK);
        });
        ASSERT_EQ(1, action.Execute());
        CDialog::SetModalHook(nullptr);
        ASSERT_EQ(w / 2, image->Width());
        ASSERT_EQ(h / 2, image->Height());

        const fs::path raw = dir / (std::string(c.name) + ".rgba");
        ASSERT_EQ(0, Shell("/usr/bin/convert '" + png.string() + "' -filter " + c.filter +
                           " -define distort:viewport=" + std::to_string(w / 2) + "x" + std::to_string(h / 2) +
                           "+0+0 -distort Affine '0.5,0.5 0.5,0.5  2.5,0.5 1.5,0.5  0.5,2.5 0.5,1.5' -depth 8 rgba:'" + raw.string() + "'"));
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(size_t(w / 2) * size_t(h / 2) * 4, bytes.size());
        double sum = 0;
        int worst = 0;
        std::vector<uint32_t> row(size_t(w / 2));
        for (int32_t y = 0; y < h / 2; ++y)
        {
            image->ReadRowRGB(0, y, w / 2, row.data());
            for (int32_t x = 0; x < w / 2; ++x)
                for (int k = 0; k < 3; ++k)
                {
                    const int ours = int((row[size_t(x)] >> (16 - 8 * k)) & 0xFF);
                    const int theirs = int(uint8_t(bytes[(size_t(y) * size_t(w / 2) + size_t(x)) * 4 + size_t(k)]));
                    sum += std::abs(ours - theirs);
                    worst = std::max(worst, std::abs(ours - theirs));
                }
        }
        const double mean = sum / (double(w / 2) * double(h / 2) * 3);
        EXPECT_LE(mean, c.meanTolerance);
    }
    fs::remove_all(dir);
}

// Canvas Size through its dialog: the old picture keeps its place at the
// chosen anchor; the canvas grows with white or is cut.
TEST_F(SizeDialog, CanvasSizePadsAndCropsAtTheAnchor)
{
    struct Case
    {
        const char* name;
        UINT anchorButton;
        const char* width;
        const char* height;
        PixRect bounds;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"top left, wider and lower", kIdFirstAnchor, "6", "3", {0, 0, 6, 3}, {"#..#..", "......", "......"}},
        {"bottom right, smaller", kIdFirstAnchor + 8, "2", "2", {2, 2, 4, 4}, {"..", ".#"}},
        {"centre, one more on every side", kIdFirstAnchor + 4, "6", "6", {-1, -1, 5, 5},
         {"......", ".#..#.", "......", "......", ".#..#.", "......"}},
        {"top right, 50 percent wide", kIdFirstAnchor + 2, "50%", "4", {2, 0, 4, 4}, {".#", "..", "..", ".#"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetActionParameters();
        gCanvasProportional = 0;
        std::unique_ptr<CPixMap> image(Bits({"#..#", "....", "....", "#..#"}, 1));
        CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        CCanvasSizeAction action(&target);
        CDialog::SetModalHook([&](CDialog& d) {
            Click(d, c.anchorButton);
            std::string width = c.width;
            if (width.back() == '%')
            {
                width.pop_back();
                Select(d, kIdSizeWidthUnit, 1);
            }
            Type(d, kIdSizeWidth, width);
            Type(d, kIdSizeHeight, c.height);
            Click(d, IDOK);
        });
        ASSERT_EQ(1, action.Execute());
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(c.bounds, image->Bounds());
        EXPECT_EQ(c.rows, Rows(*image));
    }
}
