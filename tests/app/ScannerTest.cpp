// Acquisition from scanners through SANE's test backend (enabled in a
// configuration folder of the test's own): Select Source and Acquire with
// their dialogs, images that arrive as image documents with the pixels
// scanimage gives, and failures, cancels and refusals that make none.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "core/CCmdUI.h"
#include "imageimport/CTWAIN.h"
#include "imageimport/CTwainAcquireDlg.h"
#include "imageimport/CTwainSourceDlg.h"
#include "platform/CButton.h"
#include "platform/CComboBox.h"
#include "platform/CEdit.h"
#include "platform/CListBox.h"
#include "tests/app/ImageDocumentTestSupport.h"
#include "tests/common/SaneTestDevice.h"
#include "tests/common/WindowTestSupport.h"

namespace
{

// The backend stays loaded for the whole program and keeps the defaults an
// earlier configuration gave: every key a test changes is set here too.
constexpr const char* kPattern =
    "test-picture \"Color pattern\"\nresolution 25.0\nbr_x 80.0\nread-status-code \"Default\"\n"
    "enable-test-options false\n";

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
        AnswerAcquire({{"mode", mode}, {"depth", depth}, {"resolution", resolution}}, scan);
    }
    void AnswerAcquire(const std::vector<std::pair<std::string, std::string>>& values, bool scan = true)
    {
        CDialog::SetModalHook([=, this](CDialog& dialog) {
            ++dialogs;
            auto* acquire = dynamic_cast<CTwainAcquireDlg*>(&dialog);
            if (!acquire || !scan) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            for (const auto& [name, value] : values)
                Choose(*acquire, name, value);
            Press(dialog, IDOK);
        });
    }

    static const SScanOption* OptionIn(CTwainAcquireDlg& dialog, const std::string& name)
    {
        for (const SScanOption& o : dialog.Options())
            if (o.name == name)
                return &o;
        return nullptr;
    }

    static void Press(CDialog& dialog, UINT id)
    {
        auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItemWidget(id));
        ASSERT_TRUE(button) << id;
        button->click();
    }

    // Sets an option in the window as a user does: picks it from its list,
    // clicks its check box, or types it and leaves the edit.
    static void Choose(CTwainAcquireDlg& dialog, const std::string& name, const std::string& value)
    {
        const SScanOption* option = OptionIn(dialog, name);
        ASSERT_TRUE(option) << name;
        CWnd* control = dialog.GetDlgItem(int(CTwainAcquireDlg::ControlId(option->number)));
        ASSERT_TRUE(control) << name;
        ASSERT_TRUE(control->IsWindowEnabled()) << name;
        if (auto* combo = qobject_cast<QComboBox*>(control->GetSafeHwnd())) {
            const int index = combo->findText(QString::fromStdString(value));
            ASSERT_GE(index, 0) << name << " " << value;
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        } else if (auto* check = dynamic_cast<CButton*>(control); check && option->type == ScanOptionType::kBool) {
            if ((check->GetCheck() != 0) != (value == "yes"))
                qobject_cast<QAbstractButton*>(check->GetSafeHwnd())->click();
        } else if (auto* edit = dynamic_cast<CEdit*>(control)) {
            edit->SetWindowText(value);
            edit->SendMessage(WM_KILLFOCUS, 0, 0);
        } else {
            FAIL() << name << " has no control to set";
        }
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

// Compares the image with scanimage's PNM pixel by pixel; answers the
// number of ink pixels (dark in the PNM).
int ExpectPixelsOf(const CPixMap& image, const pmtest::Pnm& pnm)
{
    EXPECT_EQ(image.Width(), pnm.width);
    EXPECT_EQ(image.Height(), pnm.height);
    if (image.Width() != pnm.width || image.Height() != pnm.height)
        return 0;
    const int bytes = pnm.maxValue > 255 ? 2 : 1;
    int mismatches = 0, inks = 0;
    for (int y = 0; y < pnm.height; ++y)
        for (int x = 0; x < pnm.width; ++x) {
            const RGBAColor colour = image.GetPixelColor(x, y);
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
    return inks;
}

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
        const int inks = ExpectPixelsOf(*image, pnm);
        // The pattern has ink and paper (its 16-bit colours are all dark).
        EXPECT_GT(inks, 0);
        if (std::string(c.depth) != "16")
        {
            EXPECT_LT(inks, pnm.width * pnm.height);
        }
    }
}

// Any option set in the settings window reaches the scan: the picture, the
// scan area, a hand scanner's unknown height.
TEST_F(Scanner, OptionsChangedInTheSettingsWindowReachTheScan)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> values;
        const char* scanimage;
    };
    const Case cases[] = {
        {{{"test-picture", "Grid"}}, "--test-picture Grid"},
        {{{"mode", "Color"}, {"test-picture", "Solid white"}}, "--mode Color --test-picture 'Solid white'"},
        {{{"test-picture", "Grid"}, {"tl-x", "20"}, {"br-x", "60"}, {"br-y", "50"}},
         "--test-picture Grid -l 20 -x 40 -y 50"},
        {{{"test-picture", "Grid"}, {"hand-scanner", "yes"}}, "--test-picture Grid --hand-scanner=yes"},
        {{{"mode", "Color"}, {"depth", "16"}, {"invert-endianess", "yes"}, {"test-picture", "Color pattern"}},
         "--mode Color --depth 16 --invert-endianess=yes"},
    };
    Twain().SetSourceName("test:0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanimage);
        // Each case starts from the device's defaults.
        config.reset();
        config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
        Twain().SetSourceName("");
        Twain().SetSourceName("test:0");
        AnswerAcquire(c.values);
        const size_t made = NewImages().size();
        // File > Scan > Acquire, as the menu sends it.
        ASSERT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
        env.App().m_pMainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TWAIN_ACQUIRE, 0), 0);
        PumpEvents();
        EXPECT_EQ(env.services.texts, std::vector<std::string>{});
        ASSERT_EQ(NewImages().size(), made + 1);
        const CPixMap* image = NewImages().back()->GetImage();
        ASSERT_TRUE(image);
        pmtest::Pnm pnm;
        ASSERT_TRUE(pmtest::ScanWithScanimage("test:0", std::string(c.scanimage) + " --resolution 25", pnm));
        ExpectPixelsOf(*image, pnm);
    }
}

TEST_F(Scanner, TheSettingsWindowShowsEveryOptionWithAFittingControl)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    Twain().SetSourceName("test:0");
    std::vector<pmtest::ScanimageOption> want;
    ASSERT_TRUE(pmtest::ListWithScanimage("test:0", "", want));
    std::vector<std::pair<std::string, bool>> testOptionsEnabled;
    std::string parameters, resized, note;
    int checked = 0;
    CDialog::SetModalHook([&](CDialog& dialog) {
        auto* acquire = dynamic_cast<CTwainAcquireDlg*>(&dialog);
        ASSERT_TRUE(acquire);
        EXPECT_EQ(dialog.GetDlgItemText(IDC_TWAIN_DEVICE), "Noname frontend-tester (test:0)");
        const std::vector<SScanOption> options = acquire->Options();
        ASSERT_EQ(options.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const SScanOption& o = options[i];
            SCOPED_TRACE(want[i].name);
            if (want[i].group) {
                ASSERT_EQ(o.type, ScanOptionType::kGroup);
                EXPECT_EQ(dialog.GetDlgItemText(CTwainAcquireDlg::LabelId(o.number)), want[i].name);
                continue;
            }
            ASSERT_EQ(o.name, want[i].name);
            CWnd* control = dialog.GetDlgItem(int(CTwainAcquireDlg::ControlId(o.number)));
            ASSERT_TRUE(control);
            EXPECT_EQ(bool(control->IsWindowEnabled()), !want[i].inactive && o.settable);
            auto* combo = qobject_cast<QComboBox*>(control->GetSafeHwnd());
            auto* button = dynamic_cast<CButton*>(control);
            switch (o.type) {
            case ScanOptionType::kButton:
                ASSERT_TRUE(button);
                EXPECT_EQ(button->GetWindowText(), o.title);
                break;
            case ScanOptionType::kBool:
                ASSERT_TRUE(button);
                EXPECT_EQ(button->GetCheck() != 0, want[i].value == "yes");
                break;
            default:
                // A list for one value from a list; an edit for an array.
                if ((o.constraint == ScanConstraint::kStringList || o.constraint == ScanConstraint::kWordList) &&
                    o.count == 1) {
                    ASSERT_TRUE(combo);
                    EXPECT_EQ(combo->count(), int(o.choices.size()));
                    if (!want[i].inactive)
                    {
                        EXPECT_EQ(combo->currentText().toStdString(), want[i].value);
                    }
                } else {
                    ASSERT_TRUE(dynamic_cast<CEdit*>(control));
                    if (!want[i].inactive && o.type == ScanOptionType::kInt && o.count == 1)
                    {
                        EXPECT_EQ(control->GetWindowText(), want[i].value);
                    }
                }
            }
            EXPECT_EQ(dialog.GetDlgItemText(CTwainAcquireDlg::LabelId(o.number)),
                      o.type == ScanOptionType::kButton ? "" : o.title + ":");
            ++checked;
        }
        note = dialog.GetDlgItemText(CTwainAcquireDlg::LabelId(OptionIn(*acquire, "resolution")->number) + 2);
        parameters = dialog.GetDlgItemText(IDC_TWAIN_PARAMETERS);
        // The test options come on with their switch; the image line follows
        // the resolution.
        Choose(*acquire, "enable-test-options", "yes");
        for (const char* name : {"int-constraint-range", "string-constraint-string-list", "button", "int"}) {
            const SScanOption* o = OptionIn(*acquire, name);
            ASSERT_TRUE(o);
            CWnd* control = dialog.GetDlgItem(int(CTwainAcquireDlg::ControlId(o->number)));
            testOptionsEnabled.emplace_back(name, control && control->IsWindowEnabled());
        }
        Choose(*acquire, "resolution", "50");
        resized = dialog.GetDlgItemText(IDC_TWAIN_PARAMETERS);
        Press(dialog, CTwainAcquireDlg::ControlId(OptionIn(*acquire, "button")->number));
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(Twain().OnAcquire());
    EXPECT_EQ(checked, std::count_if(want.begin(), want.end(), [](const auto& w) { return !w.group; }));
    EXPECT_EQ(note, "1..1200 dpi");
    EXPECT_EQ(parameters, "Image: 78 x 98 pixels, gray, 8 bits per sample");
    EXPECT_EQ(resized, "Image: 157 x 196 pixels, gray, 8 bits per sample");
    EXPECT_EQ(testOptionsEnabled, (std::vector<std::pair<std::string, bool>>{{"int-constraint-range", true},
                                                                             {"string-constraint-string-list", true},
                                                                             {"button", true},
                                                                             {"int", true}}));
    EXPECT_TRUE(env.services.texts.empty());
    EXPECT_TRUE(NewImages().empty());
}

// The lists of the settings window scroll in their drop-downs only: none
// shows a window scroll bar over its arrow.
TEST_F(Scanner, TheSettingsWindowsListsShowNoWindowScrollBars)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    Twain().SetSourceName("test:0");
    int lists = 0;
    std::string stray = "not shown";
    CDialog::SetModalHook([&](CDialog& dialog) {
        auto* acquire = dynamic_cast<CTwainAcquireDlg*>(&dialog);
        ASSERT_TRUE(acquire);
        Choose(*acquire, "enable-test-options", "yes");
        for (const SScanOption& o : acquire->Options())
            if (CWnd* control = dialog.GetDlgItem(int(CTwainAcquireDlg::ControlId(o.number))))
                lists += qobject_cast<QComboBox*>(control->GetSafeHwnd()) ? 1 : 0;
        stray = StrayScrollBars(dialog.GetSafeHwnd());
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(Twain().OnAcquire());
    EXPECT_GE(lists, 5);
    EXPECT_EQ(stray, "");
}

TEST_F(Scanner, ARefusedValueIsShownAndTheWindowStaysOpen)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    Twain().SetSourceName("test:0");
    bool endedByScan = true;
    std::string restored;
    CDialog::SetModalHook([&](CDialog& dialog) {
        auto* acquire = dynamic_cast<CTwainAcquireDlg*>(&dialog);
        ASSERT_TRUE(acquire);
        const UINT id = CTwainAcquireDlg::ControlId(OptionIn(*acquire, "resolution")->number);
        dialog.SetDlgItemText(id, "fifty");
        Press(dialog, IDOK);
        endedByScan = dialog.IsEnded();
        restored = dialog.GetDlgItemText(id);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(Twain().OnAcquire());
    EXPECT_FALSE(endedByScan);
    EXPECT_EQ(restored, "25");
    EXPECT_EQ(env.services.texts,
              (std::vector<std::string>{"The scanner does not take \"fifty\" as its Scan resolution."}));
    EXPECT_TRUE(NewImages().empty());
}

TEST_F(Scanner, TheNextAcquireStartsFromTheValuesOfTheLastScan)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    Twain().SetSourceName("test:0");
    AnswerAcquire({{"enable-test-options", "yes"}, {"test-picture", "Grid"}, {"int-constraint-range", "40"}});
    EXPECT_TRUE(Twain().OnAcquire());
    PumpEvents();
    ASSERT_EQ(NewImages().size(), 1u);
    EXPECT_EQ(Twain().GetSettings(), (ScanSettings{{"enable-test-options", "yes"},
                                                   {"test-picture", "Grid"},
                                                   {"int-constraint-range", "40"}}));
    std::vector<std::string> shown;
    CDialog::SetModalHook([&](CDialog& dialog) {
        auto* acquire = dynamic_cast<CTwainAcquireDlg*>(&dialog);
        ASSERT_TRUE(acquire);
        for (const char* name : {"enable-test-options", "test-picture", "int-constraint-range"})
            shown.push_back(OptionIn(*acquire, name)->value);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(Twain().OnAcquire());
    EXPECT_EQ(shown, (std::vector<std::string>{"yes", "Grid", "40"}));
    EXPECT_EQ(NewImages().size(), 1u);
    EXPECT_TRUE(env.services.texts.empty());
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
