// The services the font handlers and projects ask of the windows, as the
// real application installs them: each one shows its dialog or does its
// job, and a save into a format whose rules the font breaks shows the
// export error dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

#include "app/MessageBoxes.h"
#include "app/Resources.h"
#include "app/application/CFontDocDialogs.h"
#include "app/application/COpenOutlineDlg.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontviews/CExportImagesDlg.h"
#include "fontviews/CNewFontDialog.h"
#include "metrics/CProjectInfoDialog.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CProjectConverter.h"
#include "formats/CSFPConverter.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"

namespace fs = std::filesystem;

namespace
{

// A started application with the window makers that main() installs.
class Wiring : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgram));
        CDialog::SetModalHook([this](CDialog& dialog) { OnDialog(dialog); });
    }
    void TearDown() override
    {
        StopApp();
        CLinkFileDialog::SetRunHook(nullptr);
        SetSaveDialogRunner(nullptr);
    }
    void OnDialog(CDialog& dialog)
    {
        shown.push_back(dialog.GetTemplateId());
        if (auto* errors = dynamic_cast<CExportErrorsDialog*>(&dialog))
        {
            errorText = errors->m_text;
            QWidget* main = dialog.GetDlgItemWidget(1);
            errorsCanContinue = main && main->isEnabled();
        }
        if (answer)
            answer(dialog);
        else
            dialog.EndDialog(IDCANCEL);
    }

    std::vector<UINT> shown;
    std::function<void(CDialog&)> answer;
    std::string errorText;
    bool errorsCanContinue = false;
};
} // namespace

// Every service of the font handlers and projects shows its dialog (or, where
// the feature is not built, says so) or does its job: none answers quietly.
TEST_F(Wiring, NoServiceIsLeftOnItsQuietDefault)
{
    CFontDocServices& services = FontDocServices();
    CFontExportServices& exports = FontExportServices();
    const fs::path folder = t.Folder().Path();

    // The windows of documents.
    CFontHandler* handler = CFontHandler::CreateForFont(new CBmpFont(), false);
    LDocument* made = services.CreateFontDocument(*handler);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetDocumentWindow(), nullptr) << "the font document got no window";
    auto* project = new CFamilyDocument(&t.App().m_fontStorage, folder / "wiring.fnp", kTypeProject);
    EXPECT_NE(project->GetDocumentWindow(), nullptr) << "the project got no window";

    bool locateAsked = false;
    CLinkFileDialog::SetRunHook([&](CLinkFileDialog& dialog) {
        locateAsked = true;
        dialog.Dialog()->reject();
    });
    EXPECT_FALSE(services.LocateFontFile(folder / "gone.bdf").has_value());
    EXPECT_TRUE(locateAsked) << "no \"Locate font file\" dialog";

    CBmpFont sample;
    constexpr UINT kSaveDialog = 0xFFFF'FFFF;
    const struct
    {
        const char* name;
        std::function<void()> call;
        UINT dialog;
    } cases[] = {
        {"ShowErrorConsole", [&] { services.ShowErrorConsole("a line\n"); }, IDD_ERRORS_CONSOLE},
        {"ShowCheckConsole", [&] { services.ShowCheckConsole("a line\n"); }, IDD_CHECK_CONSOLE},
        {"ChooseProject",
         [&] {
             bool embedded = false;
             CFamilyDocument* chosen = nullptr;
             services.ChooseProject("Add Fonts", "Add font(s) to projects:", {project}, true, embedded, chosen);
         },
         326},
        {"ShowExportErrors", [&] { services.ShowExportErrors("why\r\n", true, true); }, IDD_EXPORT_ERRORS},
        {"RunNewFontDialog",
         [&] {
             SNewFontChoice choice;
             services.RunNewFontDialog(choice, false);
         },
         kIdNewFontTemplate},
        {"RunNewFontDialog (family)",
         [&] {
             SNewFontChoice choice;
             services.RunNewFontDialog(choice, true);
         },
         kIdNewFontTemplate},
        {"RunProjectInfo", [&] { services.RunProjectInfo(*project); }, IDD_PROJECT_INFO},
        {"AskMakeBitmapFromOutline",
         [&] {
             bool rasterize = false;
             services.AskMakeBitmapFromOutline(rasterize);
         },
         COpenOutlineDlg::kTemplateId},
        {"MakeBitmapFontFromOutline",
         [&] { services.MakeBitmapFontFromOutline(*project, SProjectPosition{}, *handler, false); },
         kIdNewFontTemplate},
        {"RunExportOptions", [&] { exports.RunExportOptions(32896, sample); }, IDD_MSGDLG},
        {"RunExportOptions (set of images)", [&] { exports.RunExportOptions(32898, sample); }, CExportImagesDlg::kTemplateId},
        {"RunExportCommand", [&] { exports.RunExportCommand(32896, sample); }, kSaveDialog},
    };
    // The file dialogs are no CDialog: a cancelled Save dialog counts as shown.
    SetSaveDialogRunner([&](const SSaveDialogRequest&, fs::path&) {
        shown.push_back(kSaveDialog);
        return false;
    });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        shown.clear();
        c.call();
        ASSERT_EQ(shown.size(), 1u) << "the service showed nothing";
        EXPECT_EQ(shown[0], c.dialog);
    }
    SetSaveDialogRunner(nullptr);
}

// File > Save As into a format that cannot hold every glyph of the font shows
// the export error dialog; Cancel writes nothing, "Remove bad glyphs and
// continue" writes the storable glyphs, and the open font keeps them all.
TEST_F(Wiring, SavingIntoAFormatWhoseRulesTheFontBreaksShowsTheErrors)
{
    // Two glyphs with codes, one without (ENCODING -1).
    const fs::path source = t.Folder().Path() / "three-glyphs.bdf";
    fs::copy_file(fs::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", source);
    ASSERT_EQ(t.App().OpenPath(source.string()), 1);
    PumpAppEvents();
    ASSERT_GT(LDocument::AllDocuments().GetCount(), 0);
    auto* document = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[LDocument::AllDocuments().GetCount()]);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->GetFont()->GetGlyphCount(), 3);

    const fs::path target = t.Folder().Path() / "wiring.sfp";
    SetSaveDialogRunner([&](const SSaveDialogRequest&, fs::path& chosen) {
        chosen = target;
        return true;
    });
    const struct
    {
        const char* name;
        int button;
        bool written;
    } cases[] = {
        {"cancel", IDCANCEL, false},
        {"remove bad glyphs and continue", IDOK, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        shown.clear();
        answer = [&](CDialog& dialog) { dialog.EndDialog(dialog.GetTemplateId() == IDD_EXPORT_ERRORS ? c.button : IDCANCEL); };
        t.App().m_pMainFrame->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
        PumpAppEvents();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], IDD_EXPORT_ERRORS);
        EXPECT_EQ(errorText.rfind("The font '", 0), 0u) << errorText;
        EXPECT_NE(errorText.find("cannot be saved in "), std::string::npos) << errorText;
        EXPECT_NE(errorText.find("- One or several glyphs aren't encoded."), std::string::npos) << errorText;
        EXPECT_TRUE(errorsCanContinue);
        EXPECT_EQ(fs::exists(target), c.written);
        EXPECT_EQ(document->GetFont()->GetGlyphCount(), 3);
    }
    CSFPConverter reader;
    std::unique_ptr<CBmpFont> back(reader.ImportPath(target));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 2);
}
