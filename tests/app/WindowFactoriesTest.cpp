// The windows library's makers reach the application: the Options command,
// the editing panels in the main frame's slots and the saved brush list.
#include <gtest/gtest.h>

#include "app/application/CMainFrame.h"
#include "app/CTTFrame.h"
#include "app/Resources.h"
#include "editing/tools/CBrushesInfoArray.h"
#include "editing/tools/CBrushesPanel.h"
#include "editing/tools/CColorInfoPalette.h"
#include "editing/tools/CDlgToolOptions.h"
#include "editing/tools/CPalettePanel.h"
#include "core/LDocument.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontDocument.h"
#include "metrics/CFontDocFrame.h"
#include "fontviews/CGlyphDocFrame.h"
#include "imageimport/CImageDocFrame.h"
#include "tests/app/AppTestSupport.h"
#include "app/application/WindowFactories.h"
#include "fontviews/CFilterDialogs.h"
#include "outline/bridge/TracerSettings.h"
#include "pixmap/CPixMap.h"

namespace
{
// The factories have to be installed before Start, because the main frame's slots are looked at
// straight after it. A dynamic_cast of a null or differently typed panel gives null, so one check
// per slot covers both an empty slot and a wrong panel.
TEST(WindowFactories, MainFrameSlotsHoldTheEditingPanels)
{
    TestApp();
    TestPixmarque t;
    InstallWindowFactories(t.App());
    ASSERT_TRUE(t.Start());
    CMainFrame* main = t.App().m_pMainFrame;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->GetPanelFrame(CMainFrame::kPalette), nullptr);
    ASSERT_NE(main->GetPanelFrame(CMainFrame::kInfo), nullptr);
    EXPECT_NE(dynamic_cast<CPalettePanel*>(main->GetPanelFrame(CMainFrame::kPalette)->m_panel), nullptr);
    EXPECT_NE(dynamic_cast<CColorInfoPalette*>(main->GetPanelFrame(CMainFrame::kInfo)->m_panel), nullptr);
    ASSERT_NE(main->GetPanelFrame(CMainFrame::kToolOptions), nullptr);
    auto* options = dynamic_cast<CDlgToolOptions*>(main->GetPanelFrame(CMainFrame::kToolOptions)->m_panel);
    ASSERT_NE(options, nullptr);
    // The panel object alone is not enough: its window must have been created as well.
    EXPECT_NE(options->GetSafeHwnd(), nullptr);
    ASSERT_NE(main->GetPanelFrame(CMainFrame::kBrushes), nullptr);
    EXPECT_NE(dynamic_cast<CBrushesPanel*>(main->GetPanelFrame(CMainFrame::kBrushes)->m_panel), nullptr);
    // The Options command is reached through this function object, so an empty one would leave
    // nothing to run.
    EXPECT_TRUE(bool(t.App().m_windowFactories.runOptionsDialog));
    // The actions find their parameter dialogs.
    EXPECT_TRUE(HasActionDialog("CScaleDialog"));
    EXPECT_TRUE(HasActionDialog("CGaussianBlurDialog"));
}

// Colorize's picture comes through the picture converters: a PNG is read, a
// font file is refused with a message.
TEST(WindowFactories, ColorizeReadsItsPictureThroughThePictureConverters)
{
    TestApp();
    TestPixmarque t;
    InstallWindowFactories(t.App());
    ASSERT_TRUE(t.Start());
    const CColorizeDialog::PictureLoader& load = CColorizeDialog::GetPictureLoader();
    ASSERT_TRUE(bool(load));
    RecordingServices services;
    // SetAppServices hands back the services it replaces. From here on messages land in the
    // recorder's texts, where the test can count them.
    IAppServices* previous = SetAppServices(&services);
    std::unique_ptr<CPixMap> png(load(std::filesystem::path(PM_TEST_DATA) / "imageimport" / "rgb24.png"));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), 12);
    EXPECT_EQ(png->Height(), 10);
    // Reading a good picture must leave no message. This also proves that the text found after the
    // next load came from the font file.
    EXPECT_TRUE(services.texts.empty());
    std::unique_ptr<CPixMap> font(load(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    EXPECT_EQ(font, nullptr);
    EXPECT_FALSE(services.texts.empty());
    // The recorder is a local of this test, so the former services go back before it is destroyed.
    SetAppServices(previous);
}

// The brush is added to the application's own list, and ExitInstance is what writes that list to
// disk. Calling it by hand while the application object still exists lets the test look at the
// file directly.
TEST(WindowFactories, BrushListIsWrittenToTheUserFolderAtExit)
{
    TestApp();
    TestPixmarque t;
    InstallWindowFactories(t.App());
    ASSERT_TRUE(t.Start());
    CBrushesInfoArray* brushes = GetAppBrushes();
    ASSERT_NE(brushes, nullptr);
    BRUSHPARAMS odd;
    odd.size = 37;
    odd.hardness = 12;
    brushes->AddBrush(odd);
    t.App().ExitInstance();
    std::filesystem::path file = std::filesystem::path(ApplicationPathUser) / "Data" / "brushes.dat";
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;

    // A second start reads the user's copy back.
    CBrushesInfoArray reread;
    // A fresh array holds only what the file gives it, so finding the brush here cannot come from
    // the list still in memory. FindBrush gives 0 when there is no match.
    reread.Load(file);
    EXPECT_NE(reread.FindBrush(odd), 0);
}

// The order matters: this application starts first, and the file is replaced behind its back
// afterwards. Its list in memory therefore lacks the other brush, and writing that list at exit
// would lose it.
TEST(WindowFactories, AnInstanceThatChangedNoBrushLeavesTheFileToAnother)
{
    TestApp();
    TestPixmarque t;
    InstallWindowFactories(t.App());
    ASSERT_TRUE(t.Start());
    // Another instance, ending first, saved a brush of its own.
    const std::filesystem::path file = std::filesystem::path(ApplicationPathUser) / "Data" / "brushes.dat";
    BRUSHPARAMS theirs;
    theirs.size = 41;
    theirs.hardness = 7;
    CBrushesInfoArray other;
    other.AddBrush(theirs);
    // Save needs the Data folder, which nothing in this test has created so far. The call does no
    // harm when the folder is already there.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(other.Save(file));
    t.App().ExitInstance();
    CBrushesInfoArray reread;
    reread.Load(file);
    EXPECT_NE(reread.FindBrush(theirs), 0) << "an instance that changed no brush wrote its list over another's";
}
} // namespace

namespace
{
// The hooks are shared by all font documents through one static accessor. Each is checked for
// being set before it is called, since calling an empty function object would throw.
TEST(WindowFactories, FontEditingServicesReadTheOptions)
{
    TestApp();
    TestPixmarque t;
    InstallWindowFactories(t.App());
    ASSERT_TRUE(t.Start());
    SFontEditingHooks& hooks = CFontDocument::EditingHooks();
    ASSERT_TRUE(bool(hooks.generateEmptyGlyphFirst));
    ASSERT_TRUE(bool(hooks.isShiftDown));
    ASSERT_TRUE(bool(hooks.beep));
    t.App().m_options.GenerateEmptyGlyphFirst = 1;
    EXPECT_TRUE(hooks.generateEmptyGlyphFirst());
    // The option is changed after the hooks were installed and already called once. The new answer
    // shows that the hook reads the live option at each call and keeps no copy from installation.
    t.App().m_options.GenerateEmptyGlyphFirst = 0;
    EXPECT_FALSE(hooks.generateEmptyGlyphFirst());
    EXPECT_FALSE(hooks.isShiftDown());
}

TEST(WindowFactories, TheTracerSettingsGoWithTheApplication)
{
    TestApp();
    {
        // The inner scope ends the application before the last checks, so they see what its
        // shutdown leaves behind in the global hooks.
        TestPixmarque t;
        InstallWindowFactories(t.App());
        ASSERT_TRUE(t.Start());
        // Set after Start, so a result of 3 means that the settings are fetched from the options
        // on demand.
        t.App().m_options.TracerTolerance = 3;
        EXPECT_EQ(CurrentTracerSettings().tolerance, 3);
    }
    // No hook is left pointing into the options of the closed application.
    EXPECT_FALSE(bool(TracerSettingsHooks().load));
    EXPECT_FALSE(bool(TracerSettingsHooks().store));
    // With no load hook the settings fall back to those of a default STracingOptions, and the 3
    // set above is gone with the application.
    EXPECT_EQ(CurrentTracerSettings().tolerance, STracingOptions().tolerance);
}
} // namespace

namespace
{
// Closes what a test opened, so that no document outlives its application.
void CloseAllDocuments(TestPixmarque& t)
{
    t.App().m_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_CLOSE_ALL, 0);
    // Closing windows may post further events and deferred deletions. processEvents alone need not
    // deliver the deletions, so they are sent explicitly before the documents are counted.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), 0);
}

// The whole road: a font file opened by the program gets a font window, and
// opening one of its glyphs gets a glyph window.
TEST(WindowFactories, OpenedFontGetsAFontWindowAndItsGlyphAGlyphWindow)
{
    TestApp();
    TestPixmarque t;
    InstallWindowFactories(t.App());
    ASSERT_TRUE(t.Start());
    const std::filesystem::path font = std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";
    // This is the same file that Colorize refuses as a picture. Here it goes through the document
    // path, where 0 would mean that nothing was opened.
    ASSERT_NE(t.App().OpenDocumentFile(font.string()), 0);
    CMainFrame* main = t.App().m_pMainFrame;
    CFontDocFrame* frame = nullptr;
    for (CMDIChildWnd* child : main->MDIChildren())
        if (auto* f = dynamic_cast<CFontDocFrame*>(child))
            frame = f;
    ASSERT_NE(frame, nullptr);
    CFontDocument* document = frame->GetDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->GetFont(), nullptr);

    // Opens glyph 0 through the document and not through the frame, so the glyph window has to
    // come from the installed factories. The window list is read again afterwards because it has
    // changed.
    document->EditGlyph(0, -1, false);
    bool glyphWindow = false;
    for (CMDIChildWnd* child : main->MDIChildren())
        glyphWindow = glyphWindow || dynamic_cast<CGlyphDocFrame*>(child) != nullptr;
    EXPECT_TRUE(glyphWindow);
    // Must run before t goes out of scope, as the documents may not outlive the application.
    CloseAllDocuments(t);
}
} // namespace

namespace
{
TEST(WindowFactories, OpenedPictureGetsAnImageWindow)
{
    TestApp();
    TestPixmarque t;
    InstallWindowFactories(t.App());
    ASSERT_TRUE(t.Start());
    const std::filesystem::path picture = std::filesystem::path(PM_TEST_DATA) / "imageimport" / "rgb24.png";
    ASSERT_NE(t.App().OpenDocumentFile(picture.string()), 0);
    // Any child window of the image type will do; the loop does not depend on the order of the
    // children.
    bool imageWindow = false;
    for (CMDIChildWnd* child : t.App().m_pMainFrame->MDIChildren())
        imageWindow = imageWindow || dynamic_cast<CImageDocFrame*>(child) != nullptr;
    EXPECT_TRUE(imageWindow);
    CloseAllDocuments(t);
}
} // namespace

namespace
{
// The brushes panel comes back collapsed or expanded as it was closed.
TEST(WindowFactories, BrushesPanelKeepsItsExpandedStateAcrossStarts)
{
    // Two applications run one after the other, and the settings text is all that is carried from
    // the first to the second.
    TestApp();
    std::string settings;
    bool initial = false;
    {
        TestPixmarque t;
        InstallWindowFactories(t.App());
        ASSERT_TRUE(t.Start());
        auto* panel = dynamic_cast<CBrushesPanel*>(t.App().m_pMainFrame->GetPanelFrame(CMainFrame::kBrushes)->m_panel);
        ASSERT_NE(panel, nullptr);
        initial = panel->IsExpanded();
        // The state is flipped from whatever it was at the start, not set to a fixed value. A
        // second start that ignored the settings and used the same default would then fail the
        // last check.
        panel->SetExpanded(!initial);
        // The frame is closed before the profile is flushed, so that what is stored on closing is
        // included. The file is read while the first application, which knows its path, still
        // exists.
        t.App().m_pMainFrame->SendMessage(WM_CLOSE, 0, 0);
        ASSERT_TRUE(t.App().FlushProfile());
        settings = ReadFile(t.ProfilePath());
    }
    EXPECT_NE(settings.find("BrushesPanelExpanded"), std::string::npos);
    TestPixmarque second;
    // The settings must be in place before Start, when the panel is created.
    UseSettings(second, settings);
    InstallWindowFactories(second.App());
    ASSERT_TRUE(second.Start());
    auto* panel = dynamic_cast<CBrushesPanel*>(second.App().m_pMainFrame->GetPanelFrame(CMainFrame::kBrushes)->m_panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->IsExpanded(), !initial);
}
} // namespace
