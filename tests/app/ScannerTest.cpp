// Acquisition from scanners through SANE's test backend (enabled in a
// configuration folder of the test's own): Select Source and Acquire with
// their dialogs, images that arrive as image documents with the pixels
// scanimage gives, and failures, cancels and refusals that make none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "core/CCmdUI.h"
#include "imageimport/CTWAIN.h"
#include "imageimport/CTwainAcquireDlg.h"
#include "imageimport/CTwainSourceDlg.h"
#include "platform/CComboBox.h"
#include "platform/CListBox.h"
#include "tests/app/ImageDocumentTestSupport.h"
#include "tests/common/SaneTestDevice.h"

namespace
{

constexpr const char* kPattern = "test-picture \"Color pattern\"\nresolution 25.0\n";

class Scanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv("SANE_DEFAULT_DEVICE");
        ASSERT_TRUE(env.ok);
        Twain().SetParentWindow(env.App().m_pMainFrame);
        Twain().SetSourceName("");
        before = LDocument::AllDocuments().GetCount();
    }
    void TearDown() override { CDialog::SetModalHook(nullptr); }

    CTWAIN& Twain() { return env.App().m_twain; }

    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(env.App().m_pMainFrame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
        return ui.IsEnabled();
    }

    // The acquire dialog is answered with these values and Scan, or Cancel.
    void AnswerAcquire(const std::string& mode, const std::string& depth, const std::string& resolution,
                       bool scan = true)
    {
        CDialog::SetModalHook([=, this](CDialog& dialog) {
            ++dialogs;
            if (dialog.GetTemplateId() != IDD_TWAIN_ACQUIRE || !scan) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            auto combo = [&](UINT id) { return dynamic_cast<CComboBox*>(dialog.GetDlgItem(int(id))); };
            EXPECT_GE(combo(IDC_TWAIN_MODE)->SelectString(-1, mode.c_str()), 0);
            EXPECT_GE(combo(IDC_TWAIN_DEPTH)->SelectString(-1, depth.c_str()), 0);
            combo(IDC_TWAIN_RESOLUTION)->SetWindowText(resolution);
            dialog.OnOK();
        });
    }

    // The image documents made since the test began.
    std::vector<CImgImportDocument*> NewImages()
    {
        std::vector<CImgImportDocument*> out;
        for (int32_t i = before + 1; i <= LDocument::AllDocuments().GetCount(); ++i)
            if (auto* image = dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[i]))
                out.push_back(image);
        return out;
    }

    std::unique_ptr<pmtest::SaneTestConfig> config;
    ImageDocEnv env;
    int32_t before = 0;
    int dialogs = 0;
};

TEST_F(Scanner, AcquiresLineArtGreyAndColourAsScanimageScans)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    struct Case
    {
        const char* mode;
        const char* depth;
        int pixmapDepth;
    };
    const Case cases[] = {{"Gray", "1", 1}, {"Gray", "8", 8}, {"Color", "8", 32}, {"Color", "16", 32}};
    Twain().SetSourceName("test:0");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.depth);
        AnswerAcquire(c.mode, c.depth, "25");
        const size_t made = NewImages().size();
        EXPECT_TRUE(Twain().OnAcquire());
        PumpEvents();
        ASSERT_EQ(NewImages().size(), made + 1);
        EXPECT_TRUE(env.services.texts.empty());
        EXPECT_TRUE(Twain().IsUnavailable());
        const CPixMap* image = NewImages().back()->GetImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Depth(), c.pixmapDepth);

        pmtest::Pnm pnm;
        ASSERT_TRUE(pmtest::ScanWithScanimage(
            "test:0", std::string("--mode ") + c.mode + " --depth " + c.depth + " --resolution 25", pnm));
        ASSERT_EQ(image->Width(), pnm.width);
        ASSERT_EQ(image->Height(), pnm.height);
        const int bytes = pnm.maxValue > 255 ? 2 : 1;
        int mismatches = 0, inks = 0;
        for (int y = 0; y < pnm.height; ++y)
            for (int x = 0; x < pnm.width; ++x) {
                const RGBAColor colour = image->GetPixelColor(x, y);
                uint8_t want[3];
                if (pnm.kind == '4') {
                    const int rowBytes = (pnm.width + 7) / 8;
                    const bool black = pnm.data[size_t(y * rowBytes + x / 8)] & (0x80 >> (x % 8));
                    want[0] = want[1] = want[2] = black ? 0 : 255;
                } else {
                    const int samples = pnm.kind == '6' ? 3 : 1;
                    for (int s = 0; s < 3; ++s)
                        want[s] = pnm.data[size_t(((y * pnm.width + x) * samples + (samples == 3 ? s : 0)) * bytes)];
                }
                inks += want[0] < 128 ? 1 : 0;
                mismatches += colour.Red() != want[0] || colour.Green() != want[1] || colour.Blue() != want[2];
            }
        EXPECT_EQ(mismatches, 0);
        // The pattern has ink and paper (its 16-bit colours are all dark).
        EXPECT_GT(inks, 0);
        if (std::string(c.depth) != "16")
        {
            EXPECT_LT(inks, pnm.width * pnm.height);
        }
    }
}

TEST_F(Scanner, SelectSourceChoosesTheDeviceAndEnablesAcquire)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    EXPECT_TRUE(Enabled(ID_TWAIN_SELECT));
    EXPECT_FALSE(Enabled(ID_TWAIN_ACQUIRE));
    std::vector<std::string> lines;
    CDialog::SetModalHook([&](CDialog& dialog) {
        auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(IDC_TWAIN_SOURCES));
        ASSERT_TRUE(list);
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string line;
            list->GetText(i, line);
            lines.push_back(line);
        }
        list->SetCurSel(1);
        dialog.OnOK();
    });
    EXPECT_TRUE(Twain().OnSelectSource());
    EXPECT_EQ(lines, (std::vector<std::string>{"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));
    EXPECT_EQ(Twain().GetSourceName(), "test:1");
    EXPECT_TRUE(Twain().IsUnavailable());
    EXPECT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
    EXPECT_TRUE(env.services.texts.empty());
}

TEST_F(Scanner, NoDeviceShowsNoSourceAndAcquireStaysGrey)
{
    config = std::make_unique<pmtest::SaneTestConfig>("", false);
    CDialog::SetModalHook([&](CDialog& dialog) {
        ++dialogs;
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(Twain().OnSelectSource());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(env.services.texts, (std::vector<std::string>{"No Source available."}));
    EXPECT_FALSE(Enabled(ID_TWAIN_ACQUIRE));
    EXPECT_TRUE(Enabled(ID_TWAIN_SELECT));
    // A source that is not there: the same message, no document.
    Twain().SetSourceName("nosuchbackend:0");
    env.services.texts.clear();
    EXPECT_FALSE(Twain().OnAcquire());
    EXPECT_EQ(env.services.texts.size(), 1u);
    EXPECT_TRUE(NewImages().empty());
    EXPECT_TRUE(Twain().IsUnavailable());
}

TEST_F(Scanner, FailuresAndCancelsMakeNoDocument)
{
    struct Case
    {
        const char* status;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"SANE_STATUS_IO_ERROR", {"The scanner stopped: Error during device I/O.\nNo image was acquired."}},
        {"SANE_STATUS_JAMMED", {"The scanner stopped: Document feeder jammed.\nNo image was acquired."}},
        {"SANE_STATUS_NO_MEM", {"Not enough free memory to complete operation."}},
        {"SANE_STATUS_CANCELLED", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        config.reset();
        config = std::make_unique<pmtest::SaneTestConfig>(std::string(kPattern) + "read-status-code \"" + c.status +
                                                          "\"\n");
        Twain().SetSourceName("test:0");
        env.services.texts.clear();
        AnswerAcquire("Gray", "8", "25");
        {
                Twain().OnAcquire();
        }
        PumpEvents();
        EXPECT_EQ(env.services.texts, c.messages);
        EXPECT_TRUE(NewImages().empty());
        EXPECT_TRUE(Twain().IsUnavailable());
    }
    // Cancel in the acquire dialog: nothing scanned, nothing said.
    config.reset();
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    env.services.texts.clear();
    AnswerAcquire("Gray", "8", "25", false);
    Twain().OnAcquire();
    PumpEvents();
    EXPECT_TRUE(env.services.texts.empty());
    EXPECT_TRUE(NewImages().empty());
    EXPECT_TRUE(Twain().IsUnavailable());
}

TEST_F(Scanner, AColourScanWiderThanTheLimitShowsTheWidthMessage)
{
    config = std::make_unique<pmtest::SaneTestConfig>(std::string(kPattern) + "br_x 200.0\n");
    Twain().SetSourceName("test:0");
    AnswerAcquire("Color", "8", "1200");
    Twain().OnAcquire();
    PumpEvents();
    ASSERT_EQ(env.services.texts.size(), 1u);
    EXPECT_EQ(env.services.texts[0],
              "The image width exceeded the limit for the selected color mode (for the Million Colors image the width "
              "limit is 8192 pixels). You should decrease the width of the image or change its color mode.");
    EXPECT_TRUE(NewImages().empty());
}

TEST(ScannerPictures, LineArtKeepsInkAsOneAndUnsupportedScansMakeNone)
{
    SScanImage scan;
    scan.width = 10;
    scan.height = 2;
    scan.depth = 1;
    scan.bytesPerLine = 2;
    scan.data = {0x80, 0x40, 0xFF, 0xFF};
    std::unique_ptr<CPixMap> image(PixMapFromScan(scan));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPixel(0, 0), 1u);
    EXPECT_EQ(image->GetPixel(1, 0), 0u);
    EXPECT_EQ(image->GetPixel(9, 0), 1u);
    EXPECT_EQ(image->GetPixel(9, 1), 1u);
    scan.data.resize(3); // shorter than its rows
    EXPECT_FALSE(PixMapFromScan(scan));
    scan.data.resize(4);
    scan.kind = SScanImage::kColor; // 1-bit colour is not taken
    EXPECT_FALSE(PixMapFromScan(scan));
}

} // namespace
