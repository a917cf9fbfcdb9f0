// The font dialog lists the installed families of the fontconfig
// configuration, draws a sample only of a family whose faces pass the
// installed-face check (in that face alone), names a family that fails as
// one it cannot show and does not let it be chosen, and answers the chosen
// family, style and pixel size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include "platform/CDC.h"
#include "platform/CFontDialog.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "platform/InstalledFonts.h"
#include "platform/ToolkitFonts.h"
#include "tests/common/PrivateFonts.h"
#include "tests/common/WidgetInk.h"

namespace fs = std::filesystem;

namespace
{

// Makes the toolkit list its fonts again, from the fontconfig configuration
// now current: the list an earlier test had it make stays otherwise.
void ReloadToolkitFonts()
{
    if (QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") >= 0)
        QFontDatabase::removeAllApplicationFonts();
}

class FontDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
        {
            static int argc = 1;
            static char arg0[] = "test_platform";
            static char* argv[] = {arg0, nullptr};
            m_app = new QApplication(argc, argv);
        }
        char pattern[] = "/tmp/pm_font_dialog_XXXXXX";
        m_folder = mkdtemp(pattern);
        // A TrueType face, a CFF face and the toolkit's own.
        for (const fs::path& font : {fs::path(PM_TEST_DATA) / "outline" / "opentype" / "sections.ttf",
                                     fs::path(PM_TEST_DATA) / "outline" / "opentype" / "NimbusSans-Regular-cff.otf",
                                     fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
            fs::copy_file(font, m_folder / font.filename());
        m_fonts = std::make_unique<pmtest::PrivateFonts>(m_folder);
        ReloadToolkitFonts();
        // The check refuses the TrueType fixture's face.
        SetInstalledFaceCheck([this](const std::string& file, int32_t) {
            m_asked.insert(fs::path(file).filename().string());
            return file.find("sections") == std::string::npos;
        });
    }
    void TearDown() override
    {
        SetInstalledFaceCheck(nullptr);
        CDialog::SetModalHook(nullptr);
        m_fonts.reset();
        ReloadToolkitFonts();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
        delete m_app;
        m_app = nullptr;
    }

    QApplication* m_app = nullptr;
    fs::path m_folder;
    std::unique_ptr<pmtest::PrivateFonts> m_fonts;
    std::set<std::string> m_asked;
};

} // namespace

TEST_F(FontDialogTest, DrawsOnlyFamiliesThatPassAndChoosesOneOfThem)
{
    ASSERT_TRUE(m_fonts->Made());
    LOGFONTA font;
    font.SetFace("DejaVu Sans");
    font.lfHeight = -16;
    font.lfWeight = 400;
    font.lfCharSet = 2;
    bool ran = false;
    CDialog::SetModalHook([&](CDialog& d) {
        auto* dialog = dynamic_cast<CFontDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        dialog->GetSafeHwnd()->show();
        // Every family of the configuration, and no other.
        EXPECT_EQ(dialog->Families(), (std::vector<std::string>{"DejaVu Sans", "Nimbus Sans", "Sections Test"}));
        // The start font.
        EXPECT_EQ(dialog->SelectedFamily(), "DejaVu Sans");
        EXPECT_TRUE(dialog->SampleDrawn());
        EXPECT_TRUE(dialog->OkEnabled());
        EXPECT_GT(pmtest::WidgetInk(dialog->SampleWidget()), 0);

        // A family the check refuses: named, not drawn, not chosen.
        ASSERT_TRUE(dialog->SelectFamily("Sections Test"));
        EXPECT_TRUE(m_asked.count("sections.ttf"));
        EXPECT_FALSE(dialog->SampleDrawn());
        EXPECT_EQ(dialog->SampleLine(), CFontDialog::kCannotShow);
        EXPECT_FALSE(dialog->OkEnabled());
        EXPECT_GT(pmtest::WidgetInk(dialog->SampleWidget()), 0) << "the line that says so";
        dialog->OnOK();
        EXPECT_FALSE(dialog->IsEnded());

        // A CFF family that passes, bold italic at 12 pixels.
        ASSERT_TRUE(dialog->SelectFamily("Nimbus Sans"));
        EXPECT_TRUE(m_asked.count("NimbusSans-Regular-cff.otf"));
        dialog->SelectStyle(CFontDialog::kBoldItalic);
        dialog->SetPixelSize(12);
        EXPECT_TRUE(dialog->SampleDrawn());
        EXPECT_EQ(dialog->SampleLine(), CFontDialog::kSampleText);
        EXPECT_TRUE(dialog->OkEnabled());
        EXPECT_GT(pmtest::WidgetInk(dialog->SampleWidget()), 0);
        // A size out of range is not taken.
        dialog->SetPixelSize(0);
        EXPECT_FALSE(dialog->OkEnabled());
        dialog->SetPixelSize(12);
        dialog->OnOK();
        EXPECT_TRUE(dialog->IsEnded());
    });
    ASSERT_TRUE(RunFontDialog(nullptr, font));
    EXPECT_TRUE(ran);
    EXPECT_STREQ(font.lfFaceName, "Nimbus Sans");
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfCharSet, 2) << "the rest of the start font is kept";

    // Cancel leaves the font as it was.
    CDialog::SetModalHook([](CDialog& d) { d.EndDialog(IDCANCEL); });
    EXPECT_FALSE(RunFontDialog(nullptr, font));
    EXPECT_STREQ(font.lfFaceName, "Nimbus Sans");
}

// The fonts the platform gives the toolkit never merge glyphs of other
// faces: a window's font, the application's, and a family's, which is the
// family only when it passes the check.
TEST_F(FontDialogTest, ToolkitFontsKeepToTheirOwnFace)
{
    ASSERT_TRUE(m_fonts->Made());
    EXPECT_TRUE(ToolkitFontOfFamily("Nimbus Sans").styleStrategy() & QFont::NoFontMerging);
    EXPECT_EQ(ToolkitFontOfFamily("Nimbus Sans").family(), "Nimbus Sans");
    EXPECT_NE(ToolkitFontOfFamily("Sections Test").family(), "Sections Test");
    EXPECT_TRUE(ToolkitFontOfFamily("Sections Test").styleStrategy() & QFont::NoFontMerging);

    // A family no face gives, or a generic one, is drawn in the first of
    // the families fontconfig takes in its place that passes.
    EXPECT_EQ(DrawableFamily("Sections Test"), "");
    EXPECT_EQ(DrawableFamily("Nimbus Sans"), "Nimbus Sans");
    EXPECT_EQ(DrawableFamily("sans-serif"), "DejaVu Sans");
    const std::string unknown = DrawableFamily("No Such Family");
    EXPECT_TRUE(unknown == "DejaVu Sans" || unknown == "Nimbus Sans") << unknown;
    m_asked.clear();
    DrawableFamily("No Such Family");
    EXPECT_TRUE(m_asked.empty()) << "the answer is kept";

    CWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "font", 0, CRect(0, 0, 10, 10), nullptr, 0));
    for (const char* face : {"Nimbus Sans", "Sections Test"})
    {
        LOGFONTA lf;
        lf.lfHeight = -14;
        lf.SetFace(face);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        wnd.SetFont(&font, FALSE);
        EXPECT_TRUE(wnd.GetSafeHwnd()->font().styleStrategy() & QFont::NoFontMerging) << face;
        wnd.SetFont(nullptr, FALSE);
    }
    wnd.DestroyWindow();

    // The application's font, and one a desktop gave a class of widgets: a
    // family that passes stays; one that does not gives way to the family
    // that passes in sans-serif's place. (Named families, not the toolkit's
    // default, which it takes from the machine's own fonts.)
    const QFont before = QApplication::font();
    const struct
    {
        const char* family;
        const char* kept;
    } cases[] = {{"Nimbus Sans", "Nimbus Sans"}, {"Sections Test", "DejaVu Sans"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.family);
        QFont app = before;
        app.setFamily(c.family);
        QApplication::setFont(app);
        QFont menu = app;
        menu.setPixelSize(23);
        QApplication::setFont(menu, "QMenu");
        KeepApplicationFontToOwnFace();
        EXPECT_TRUE(QApplication::font().styleStrategy() & QFont::NoFontMerging);
        EXPECT_EQ(QApplication::font().family().toStdString(), c.kept);
        for (const char* name : {"QMenu", "QTipLabel", "QHeaderView"})
            EXPECT_TRUE(QApplication::font(name).styleStrategy() & QFont::NoFontMerging) << name;
    }
    QApplication::setFont(before);
}
