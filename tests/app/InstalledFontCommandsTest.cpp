// File > Open Installed and Import > Outline Font through the application:
// enabled, the real dialogs, one font window per size, or one new project
// holding them; a cancelled project still opens every font in a window.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "app/Resources.h"
#include "app/application/CPixmarque.h"
#include "app/application/InstalledFontCommands.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CProjectStorage.h"
#include "fontviews/CKVImportSheet.h"
#include "fontviews/CPQOpenInstalledDlg.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/FakeKeroviaFonts.h"
#include "tests/fontdoc/FontDocTestSupport.h"

namespace fs = std::filesystem;

namespace
{
class InstalledFontCommands : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgramHidden));
        CPQOpenInstalledDlg::LastFontName() = "DejaVu Sans";
        CDialog::SetModalHook([this](CDialog& d) {
            shown.push_back(d.GetTemplateId());
            if (d.GetTemplateId() == CPQOpenInstalledDlg::kTemplateId ||
                d.GetTemplateId() == CKVImportSheet::kTemplateId)
            {
                d.SetDlgItemText(kIdPointSizesEdit, "12 24");
                d.CheckDlgButton(CPQOpenInstalledDlg::kIdOneProject, asProject ? 1 : 0);
                if (failInDialog)
                    throw std::runtime_error("no room for the fonts");
                d.OnOK();
            }
            if (!d.IsEnded())
                d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
        });
    }
    void TearDown() override
    {
        StopApp();
        SetSaveDialogRunner(nullptr);
        CPQOpenInstalledDlg::ImportAsOneProject() = false;
        CKVImportSheet::ImportAsOneProject() = false;
    }
    // The pixel sizes of the open font documents.
    static std::multiset<int> OpenFontSizes()
    {
        std::multiset<int> sizes;
        auto& all = LDocument::AllDocuments();
        for (int32_t i = 1; i <= all.GetCount(); ++i)
            if (auto* doc = dynamic_cast<CFontDocument*>(all[i]); doc && doc->GetFont())
                sizes.insert(doc->GetFont()->GetDimensions().PIXEL_SIZE);
        return sizes;
    }
    StBuiltInCodePages pages;
    std::vector<UINT> shown;
    bool asProject = false;
    bool failInDialog = false;
};
} // namespace

TEST_F(InstalledFontCommands, OpenInstalledOpensAWindowPerSize)
{
    CCmdUI ui(ID_OPEN_INSTALLED);
    ASSERT_TRUE(t.App().OnCmdMsg(ID_OPEN_INSTALLED, CN_UPDATE_COMMAND_UI, &ui) || ui.IsEnabled());
    EXPECT_TRUE(ui.IsEnabled());
    SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 72;
    ASSERT_TRUE(t.App().OnCmdMsg(ID_OPEN_INSTALLED, CN_COMMAND, nullptr));
    EXPECT_EQ(shown, std::vector<UINT>{CPQOpenInstalledDlg::kTemplateId});
    EXPECT_EQ(OpenFontSizes(), (std::multiset<int>{12, 24}));
}

TEST_F(InstalledFontCommands, AsOneProjectTheFontsGoIntoANewProjectOrElseIntoWindows)
{
    SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 72;
    asProject = true;
    // The project dialog cancelled: every font still opens in its own window.
    SetSaveDialogRunner([](const SSaveDialogRequest&, fs::path&) { return false; });
    ASSERT_TRUE(t.App().OnCmdMsg(ID_OPEN_INSTALLED, CN_COMMAND, nullptr));
    EXPECT_EQ(OpenFontSizes(), (std::multiset<int>{12, 24}));
    CloseAllDocuments();

    std::vector<std::string> proposed;
    const fs::path project = t.Folder().Path() / "DejaVu.fnp";
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, fs::path& chosen) {
        proposed.push_back(request.proposedName);
        chosen = project;
        return true;
    });
    ASSERT_TRUE(t.App().OnCmdMsg(ID_OPEN_INSTALLED, CN_COMMAND, nullptr));
    EXPECT_EQ(proposed, std::vector<std::string>{"DejaVu Sans"});
    EXPECT_TRUE(OpenFontSizes().empty()) << "no font window of their own";
    CFamilyDocument* doc = nullptr;
    auto& all = LDocument::AllDocuments();
    for (int32_t i = 1; i <= all.GetCount(); ++i)
        if (auto* d = dynamic_cast<CFamilyDocument*>(all[i]))
            doc = d;
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetStorage().CountFonts(false), 2);
    EXPECT_TRUE(fs::exists(project)) << "the project is saved";
}

TEST_F(InstalledFontCommands, ImportOutlineFontTakesAFontOfTheOutlineEditor)
{
    FakeKeroviaFonts served;
    served.fonts.resize(1);
    served.fonts[0].strings[kKVStrFamilyName] = "Quire";
    auto glyph = std::make_unique<GLYPH>(1);
    KVLinkGlyph handle;
    handle.glyph = glyph.get();
    KVLinkAddMoveNode(&handle, KVPackPoint(0, 0));
    KVLinkAddLineNode(&handle, KVPackPoint(500, 0));
    KVLinkAddLineNode(&handle, KVPackPoint(500, 500));
    handle.glyph = nullptr;
    glyph->AddUnicode('A');
    glyph->advances[0].x = 600;
    served.fonts[0].glyphs.push_back(std::move(glyph));
    FakeKeroviaEditor editor([&](const std::vector<uint8_t>& r) { return served.Answer(r); });

    CCmdUI ui(ID_IMPORT_OUTLINE);
    t.App().OnCmdMsg(ID_IMPORT_OUTLINE, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_TRUE(ui.IsEnabled());
    SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 72;
    ASSERT_TRUE(t.App().OnCmdMsg(ID_IMPORT_OUTLINE, CN_COMMAND, nullptr));
    EXPECT_EQ(shown, std::vector<UINT>{CKVImportSheet::kTemplateId});
    EXPECT_EQ(OpenFontSizes(), (std::multiset<int>{12, 24}));
    auto& all = LDocument::AllDocuments();
    for (int32_t i = 1; i <= all.GetCount(); ++i)
        if (auto* doc = dynamic_cast<CFontDocument*>(all[i]); doc && doc->GetFont())
        {
            EXPECT_EQ("Quire", doc->GetFont()->GetNaming().FAMILY_NAME);
            EXPECT_EQ(1, doc->GetFont()->GetGlyphCount());
        }
}

TEST_F(InstalledFontCommands, AFailureIsShownAndGoesNoFurther)
{
    struct Recorder : IAppServices
    {
        std::vector<std::string> texts;
        int ShowMessageBox(int, const std::string& text, int, int) override
        {
            texts.push_back(text);
            return kIdOk;
        }
        intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
        int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    } rec;
    IAppServices* prev = SetAppServices(&rec);
    failInDialog = true;
    FakeKeroviaFonts served;
    served.fonts.resize(1);
    FakeKeroviaEditor editor([&](const std::vector<uint8_t>& r) { return served.Answer(r); });
    for (const UINT command : {ID_OPEN_INSTALLED, ID_IMPORT_OUTLINE})
    {
        rec.texts.clear();
        EXPECT_NO_THROW(t.App().OnCmdMsg(command, CN_COMMAND, nullptr));
        ASSERT_EQ(rec.texts.size(), 1u) << command;
        EXPECT_NE(rec.texts[0].find("no room for the fonts"), std::string::npos) << rec.texts[0];
        EXPECT_TRUE(OpenFontSizes().empty());
    }
    SetAppServices(prev);
}
