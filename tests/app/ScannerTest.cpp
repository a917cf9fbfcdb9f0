// Acquisition from scanners through SANE's test backend (enabled in a
// configuration folder of the test's own): Select Source and Acquire with
// their dialogs, images that arrive as image documents with the pixels
// scanimage gives, failures, cancels and refusals that make none, and the
// source and settings that later sessions and runs start from.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
constexpr const char* kPattern = "test-picture \"Color pattern\"\nresolution 25.0\nbr_x 80.0\n"
                                 "read-status-code \"Default\"\nnumber_of_devices 2\n"
                                 "enable-test-options false\n";
// Defaults that the choices of the sessions tests all differ from.
constexpr const char* kSessionDefaults = "test-picture \"Color pattern\"\nresolution 50.0\nbr_x 80.0\n"
                                         "read-status-code \"Default\"\nnumber_of_devices 2\n"
                                         "enable-test-options false\n";

// Option values as the settings window takes them, in order.
using Values = std::vector<std::pair<std::string, std::string>>;
// The value that stands for a press of the option's "Auto" button.
constexpr const char* kAuto = "(auto)";

// scanimage's arguments for the values (the scan area's height by its
// short name; a button is pressed).
std::string ScanimageArguments(const Values& values)
{
    std::string out;
    for (const auto& [name, value] : values) {
        if (name == "button")
            out += " --button";
        else if (name == "br-y")
            out += " -y " + value;
        else if (value == kAuto)
            out += " --" + name + "=auto";
        else if (value == "yes" || value == "no")
            out += " --" + name + "=" + value;
        else
            out += " --" + name + " '" + value + "'";
    }
    return out;
}

std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Scanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::unsetenv("SANE_DEFAULT_DEVICE");
        ASSERT_TRUE(env->ok);
        Twain().SetParentWindow(env->App().m_pMainFrame);
        Twain().SetSourceName("");
        before = LDocument::AllDocuments().GetCount();
    }
    void TearDown() override { CDialog::SetModalHook(nullptr); }

    CTWAIN& Twain() { return env->App().m_twain; }

    // Ends this run of the program and starts a new one, on the settings
    // file this run leaves (keepSettings) or on none.
    void NewRun(bool keepSettings)
    {
        const std::string settings = keepSettings ? FileText(env->t.ProfilePath()) : std::string();
        CDialog::SetModalHook(nullptr);
        env.reset();
        env = std::make_unique<ImageDocEnv>(settings);
        ASSERT_TRUE(env->ok);
        before = LDocument::AllDocuments().GetCount();
    }

    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(env->App().m_pMainFrame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
        return ui.IsEnabled();
    }

    // Chooses a command as the menu sends it.
    void Command(UINT id)
    {
        ASSERT_TRUE(Enabled(id)) << id;
        env->App().m_pMainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpEvents();
    }

    // Select Source, choosing the device's line; lines gets the list's lines.
    void SelectSource(const std::string& device, std::vector<std::string>* lines = nullptr)
    {
        bool chosen = false;
        CDialog::SetModalHook([&](CDialog& dialog) {
            auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(IDC_TWAIN_SOURCES));
            ASSERT_TRUE(list);
            for (int i = 0; i < list->GetCount(); ++i) {
                std::string line;
                list->GetText(i, line);
                if (lines)
                    lines->push_back(line);
                if (line.size() > device.size() + 2 &&
                    line.compare(line.size() - device.size() - 2, std::string::npos, "(" + device + ")") == 0) {
                    list->SetCurSel(i);
                    chosen = true;
                }
            }
            dialog.OnOK();
        });
        Command(ID_TWAIN_SELECT);
        CDialog::SetModalHook(nullptr);
        EXPECT_TRUE(chosen) << device;
        EXPECT_EQ(Twain().GetSourceName(), device);
    }

    // One session of Acquire: the settings window answered with the values
    // and Scan (or Cancel), look seeing the window before; the image it
    // made, null when none.
    const CPixMap* Session(const Values& values, bool scan = true,
                           const std::function<void(CTwainAcquireDlg&)>& look = {})
    {
        int shown = 0;
        CDialog::SetModalHook([&](CDialog& dialog) {
            ++shown;
            auto* acquire = dynamic_cast<CTwainAcquireDlg*>(&dialog);
            if (!acquire) {
                ADD_FAILURE() << "not the settings window";
                dialog.EndDialog(IDCANCEL);
                return;
            }
            if (look)
                look(*acquire);
            for (const auto& [name, value] : values)
                Choose(*acquire, name, value);
            if (scan)
                Press(dialog, IDOK);
            else
                dialog.EndDialog(IDCANCEL);
        });
        const size_t made = NewImages().size();
        Command(ID_TWAIN_ACQUIRE);
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(env->services.texts, std::vector<std::string>{});
        EXPECT_TRUE(Twain().IsUnavailable());
        if (NewImages().size() != made + 1)
            return nullptr;
        return NewImages().back()->GetImage();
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

    static const SScanOption* OptionIn(const CTwainAcquireDlg& dialog, const std::string& name)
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
    // clicks its check box, or types it and leaves the edit; presses a
    // button, or the "Auto" button for kAuto.
    static void Choose(CTwainAcquireDlg& dialog, const std::string& name, const std::string& value)
    {
        const SScanOption* option = OptionIn(dialog, name);
        ASSERT_TRUE(option) << name;
        if (value == kAuto) {
            ASSERT_TRUE(option->automatic) << name;
            Press(dialog, CTwainAcquireDlg::AutoId(option->number));
            return;
        }
        CWnd* control = dialog.GetDlgItem(int(CTwainAcquireDlg::ControlId(option->number)));
        ASSERT_TRUE(control) << name;
        ASSERT_TRUE(control->IsWindowEnabled()) << name;
        if (option->type == ScanOptionType::kButton) {
            Press(dialog, CTwainAcquireDlg::ControlId(option->number));
        } else if (auto* combo = qobject_cast<QComboBox*>(control->GetSafeHwnd())) {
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
    std::unique_ptr<ImageDocEnv> env = std::make_unique<ImageDocEnv>();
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
        const uint64_t deferred = CSaneScanner::DeferredCancelRequests();
        SCOPED_TRACE(std::string(c.mode) + " " + c.depth);
        AnswerAcquire(c.mode, c.depth, "25");
        const size_t made = NewImages().size();
        EXPECT_TRUE(Twain().OnAcquire());
        PumpEvents();
        ASSERT_EQ(NewImages().size(), made + 1);
        EXPECT_TRUE(env->services.texts.empty());
        EXPECT_TRUE(Twain().IsUnavailable());
        const CPixMap* image = NewImages().back()->GetImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Depth(), c.pixmapDepth);

        pmtest::Pnm pnm;
        ASSERT_TRUE(pmtest::ScanWithScanimage(
            "test:0", std::string("--mode ") + c.mode + " --depth " + c.depth + " --resolution 25", pnm));
        const int inks = ExpectPixelsOf(*image, pnm);
        // The backend's reader thread asked this program's hook for its
        // cancellation type.
        EXPECT_GT(CSaneScanner::DeferredCancelRequests(), deferred);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanimage);
        // Each case starts from the device's defaults, in a run that
        // remembers no settings.
        NewRun(false);
        Twain().SetSourceName("test:0");
        AnswerAcquire(c.values);
        const size_t made = NewImages().size();
        // File > Scan > Acquire, as the menu sends it.
        ASSERT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
        env->App().m_pMainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TWAIN_ACQUIRE, 0), 0);
        PumpEvents();
        EXPECT_EQ(env->services.texts, std::vector<std::string>{});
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
    EXPECT_TRUE(env->services.texts.empty());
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
    EXPECT_EQ(env->services.texts,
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
    EXPECT_EQ(Twain().SettingsOf("test:0"), (ScanSettings{{"enable-test-options", "yes"},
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
    EXPECT_TRUE(env->services.texts.empty());
}

TEST_F(Scanner, SelectSourceChoosesTheDeviceThatLaterRunsOpen)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    EXPECT_TRUE(Enabled(ID_TWAIN_SELECT));
    EXPECT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
    std::vector<std::string> lines;
    SelectSource("test:1", &lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));
    EXPECT_TRUE(Twain().IsUnavailable());
    EXPECT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
    EXPECT_TRUE(env->services.texts.empty());
    // The next run opens it, without Select Source.
    NewRun(true);
    std::string line;
    ASSERT_TRUE(Session({}, true, [&](CTwainAcquireDlg& d) { line = d.GetDlgItemText(IDC_TWAIN_DEVICE); }));
    EXPECT_EQ(line, "Noname frontend-tester (test:1)");
}

// The message that a named source is not there.
std::string SourceGone(const std::string& device)
{
    return "The scanner \"" + device +
           "\" cannot be found.\nMake sure that it is connected and switched on, or choose another one with Select "
           "Source.";
}

// Without any device, or with a source chosen that is not there, both
// commands stay enabled, say so and make nothing.
TEST_F(Scanner, NoDeviceOrAMissingSourceIsSaidByBothCommands)
{
    config = std::make_unique<pmtest::SaneTestConfig>("", false);
    CDialog::SetModalHook([&](CDialog& dialog) {
        ++dialogs;
        dialog.EndDialog(IDCANCEL);
    });
    struct Case
    {
        const char* chosen;  // the source chosen ("" none)
        const char* preset;  // SANE_DEFAULT_DEVICE (null: not set)
        UINT command;
        std::string message;
    };
    const Case cases[] = {
        {"", nullptr, ID_TWAIN_SELECT, "No Source available."},
        {"", nullptr, ID_TWAIN_ACQUIRE, "No Source available."},
        {"nosuchbackend:0", nullptr, ID_TWAIN_ACQUIRE, SourceGone("nosuchbackend:0")},
        {"", "nosuchbackend:1", ID_TWAIN_ACQUIRE, SourceGone("nosuchbackend:1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Twain().SetSourceName(c.chosen);
        if (c.preset)
            ::setenv("SANE_DEFAULT_DEVICE", c.preset, 1);
        env->services.texts.clear();
        EXPECT_TRUE(Enabled(ID_TWAIN_SELECT));
        EXPECT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
        env->App().m_pMainFrame->SendMessage(WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        PumpEvents();
        ::unsetenv("SANE_DEFAULT_DEVICE");
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(env->services.texts, std::vector<std::string>{c.message});
        EXPECT_TRUE(NewImages().empty());
        EXPECT_TRUE(Twain().IsUnavailable());
        EXPECT_TRUE(Enabled(ID_TWAIN_SELECT));
        EXPECT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
    }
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
        env->services.texts.clear();
        AnswerAcquire("Gray", "8", "25");
        {
                Twain().OnAcquire();
        }
        PumpEvents();
        EXPECT_EQ(env->services.texts, c.messages);
        EXPECT_TRUE(NewImages().empty());
        EXPECT_TRUE(Twain().IsUnavailable());
    }
    // Cancel in the acquire dialog: nothing scanned, nothing said.
    config.reset();
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    env->services.texts.clear();
    AnswerAcquire("Gray", "8", "25", false);
    Twain().OnAcquire();
    PumpEvents();
    EXPECT_TRUE(env->services.texts.empty());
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
    ASSERT_EQ(env->services.texts.size(), 1u);
    EXPECT_EQ(env->services.texts[0],
              "The image width exceeded the limit for the selected color mode (for the Million Colors image the width "
              "limit is 8192 pixels). You should decrease the width of the image or change its color mode.");
    EXPECT_TRUE(NewImages().empty());
}

// What happens between the sessions of the settings tests.
enum class Between
{
    kNothing,
    kNewRun,             // the program ends and starts again on its settings file
    kCancelAndNoChange,  // a session that changes values and is cancelled, one that changes nothing
    kAnotherSource,      // another source is chosen, used and left again
};

// Every value set in the settings window of two sessions is set again in a
// third that changes nothing: the image is the one scanimage makes with all
// of them, and the window shows them; whatever happens between the sessions.
TEST_F(Scanner, ThirdSessionScansWithEveryValueOfTheFirstTwo)
{
    // The first session sets the resolution and the picture, the second only
    // the mode.
    const Values firstFew{{"resolution", "25"}, {"test-picture", "Grid"}};
    const Values secondFew{{"mode", "Color"}};
    // Every kind of option: switches, integers and fixed numbers with and
    // without ranges and units, lists of numbers and of texts, a free text,
    // an array, a button and an automatic value. The second session turns the
    // test options off and on again, so that the test values come back only
    // when the switch is set before them.
    const Values firstAll{{"enable-test-options", "yes"},
                          {"resolution", "25"},
                          {"test-picture", "Grid"},
                          {"br-y", "60"},
                          {"int", "7"},
                          {"fixed", "3.5"},
                          {"string", "a=b\\c [d]"},
                          {"int-constraint-array", "7"},
                          {"bool-soft-select-soft-detect", "yes"}};
    const Values secondAll{{"enable-test-options", "no"},
                           {"enable-test-options", "yes"},
                           {"mode", "Color"},
                           {"button", ""},
                           {"int-constraint-word-list", "256"},
                           {"fixed-constraint-range", "-40.17"},
                           {"string-constraint-string-list", "Second entry"},
                           {"bool-soft-select-soft-detect-auto", kAuto},
                           {"int-constraint-range", "40"}};
    struct Case
    {
        const char* name;
        const Values& first;
        const Values& second;
        Between between;
    };
    const Case cases[] = {
        {"a few values", firstFew, secondFew, Between::kNothing},
        {"a few values, new runs", firstFew, secondFew, Between::kNewRun},
        {"every kind", firstAll, secondAll, Between::kNothing},
        {"every kind, new runs", firstAll, secondAll, Between::kNewRun},
        {"every kind, cancelled and unchanged sessions", firstAll, secondAll, Between::kCancelAndNoChange},
        {"every kind, another source", firstAll, secondAll, Between::kAnotherSource},
    };
    config = std::make_unique<pmtest::SaneTestConfig>(kSessionDefaults);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewRun(false);
        // The runs without Select Source open the default source.
        if (c.between != Between::kNewRun)
            SelectSource("test:0");
        const auto between = [&] {
            switch (c.between) {
            case Between::kNothing: break;
            case Between::kNewRun: NewRun(true); break;
            case Between::kCancelAndNoChange:
                // The cancelled session also moves the scan area, which no
                // other session sets.
                EXPECT_FALSE(Session(
                    {{"test-picture", "Solid white"}, {"resolution", "100"}, {"int", "9"}, {"tl-x", "10"}}, false));
                EXPECT_TRUE(Session({}));
                break;
            case Between::kAnotherSource: {
                // The other source keeps its own values too.
                SelectSource("test:1");
                const bool first = Twain().SettingsOf("test:1").empty();
                const CPixMap* image = Session(first ? Values{{"test-picture", "Solid black"}} : Values{});
                pmtest::Pnm pnm;
                ASSERT_TRUE(pmtest::ScanWithScanimage("test:1", "--test-picture 'Solid black'", pnm));
                ASSERT_TRUE(image);
                ExpectPixelsOf(*image, pnm);
                SelectSource("test:0");
                break;
            }
            }
        };
        ASSERT_TRUE(Session(c.first));
        between();
        ASSERT_TRUE(Session(c.second));
        between();
        // The third session changes nothing.
        std::map<std::string, SScanOption> shown;
        std::string line;
        bool commandsGrey = false;
        const CPixMap* image = Session({}, true, [&](CTwainAcquireDlg& dialog) {
            line = dialog.GetDlgItemText(IDC_TWAIN_DEVICE);
            for (const Values* values : {&c.first, &c.second})
                for (const auto& [name, value] : *values)
                    if (const SScanOption* option = OptionIn(dialog, name))
                        shown[name] = *option;
            commandsGrey = !Enabled(ID_TWAIN_ACQUIRE) && !Enabled(ID_TWAIN_SELECT);
        });
        ASSERT_TRUE(image);
        EXPECT_EQ(line, "Noname frontend-tester (test:0)");
        EXPECT_TRUE(commandsGrey) << "a command is enabled while the connection is open";
        Values all = c.first;
        all.insert(all.end(), c.second.begin(), c.second.end());
        std::map<std::string, std::string> last;
        for (const auto& [name, value] : all)
            last[name] = value;
        for (const auto& [name, value] : last) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(shown.count(name));
            const SScanOption& option = shown[name];
            if (option.type == ScanOptionType::kButton)
                continue;
            if (value == kAuto) {
                const ScanSettings& settings = Twain().SettingsOf("test:0");
                EXPECT_NE(std::find(settings.begin(), settings.end(), SScanSetting{name, "", true}), settings.end());
                continue;
            }
            std::string want = value;
            for (int32_t i = 1; i < option.count; ++i)
                want += "," + value;
            EXPECT_EQ(option.value, want);
        }
        pmtest::Pnm pnm;
        ASSERT_TRUE(pmtest::ScanWithScanimage("test:0", ScanimageArguments(all), pnm));
        ExpectPixelsOf(*image, pnm);
        EXPECT_EQ(image->Depth(), 32);
    }
}

// A source chosen in an earlier run that is gone now (unplugged) is named;
// the commands stay enabled and another source can be chosen.
TEST_F(Scanner, ARememberedSourceThatIsGoneIsNamed)
{
    config = std::make_unique<pmtest::SaneTestConfig>(kPattern);
    SelectSource("test:1");
    config.reset();
    config = std::make_unique<pmtest::SaneTestConfig>(std::string(kPattern) + "number_of_devices 1\n");
    NewRun(true);
    CDialog::SetModalHook([&](CDialog& dialog) {
        ++dialogs;
        dialog.EndDialog(IDCANCEL);
    });
    Command(ID_TWAIN_ACQUIRE);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(env->services.texts, std::vector<std::string>{SourceGone("test:1")});
    EXPECT_TRUE(NewImages().empty());
    EXPECT_TRUE(Enabled(ID_TWAIN_ACQUIRE));
    EXPECT_TRUE(Enabled(ID_TWAIN_SELECT));
    env->services.texts.clear();
    SelectSource("test:0");
    EXPECT_TRUE(Session({{"resolution", "25"}}));
}

// The program and this test program (which scans through the same code)
// export the cancellation hook, so that SANE's backends bind to it.
TEST(ScannerCancelHook, TheProgramAndThisTestExportIt)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const std::string& file : {std::string(PM_PIXMARQUE_EXE), self}) {
        SCOPED_TRACE(file);
        EXPECT_NE(pmtest::DefinedSymbolLine(file, "pthread_setcanceltype", true), "");
    }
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
