// The font preview combo: it lists exactly the families `fc-list : family`
// names, each with a face of that family and its type, measures and draws
// its entries by the mode, and exchanges the chosen face. Hostile faces
// installed in a private fontconfig folder are drawn within the import's
// limits, or named without their sample.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "platform/CDataExchange.h"
#include "tests/common/PrivateFonts.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/controls/CFontPreviewCombo.h"

namespace
{
// The family names fc-list prints, one font a line, its names separated by
// commas; a backslash escapes the next character.
std::set<std::string> FcListFamilies()
{
    std::set<std::string> names;
    FILE* pipe = popen("fc-list : family", "r");
    if (!pipe)
        return names;
    std::string line, name;
    int c;
    bool escaped = false;
    while ((c = std::fgetc(pipe)) != EOF)
    {
        if (escaped)
        {
            name.push_back(char(c));
            escaped = false;
        }
        else if (c == '\\')
            escaped = true;
        else if (c == ',' || c == '\n')
        {
            if (!name.empty())
                names.insert(name);
            name.clear();
        }
        else
            name.push_back(char(c));
    }
    if (!name.empty())
        names.insert(name);
    pclose(pipe);
    return names;
}

class FontPreviewComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        mParent.CreateEx(0, "", "", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0);
        ASSERT_TRUE(mCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 10, 300, 200),
                                  &mParent, 1149));
    }
    void TearDown() override
    {
        mCombo.DestroyWindow();
        mParent.DestroyWindow();
    }
    std::set<std::string> Entries()
    {
        std::set<std::string> out;
        for (int i = 0; i < mCombo.GetCount(); ++i)
        {
            std::string s;
            mCombo.GetLBText(i, s);
            out.insert(s);
        }
        return out;
    }
    QImage Draw(int index, bool editPart = false)
    {
        QImage image(300, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        mCombo.DrawItem(painter, QRect(0, 0, 300, 24), index, false, false, editPart);
        return image;
    }

    CWnd mParent;
    CFontPreviewCombo mCombo;
};
} // namespace

TEST_F(FontPreviewComboTest, ListsTheFamiliesFontconfigLists)
{
    const std::set<std::string> expected = FcListFamilies();
    // At least: the installed fonts differ between machines; the list is
    // compared whole below.
    ASSERT_GT(expected.size(), 5u) << "fc-list lists the installed fonts";
    mCombo.Fill();
    EXPECT_EQ(expected, Entries());
    EXPECT_EQ(0, mCombo.GetCurSel());
    for (int i = 0; i < mCombo.GetCount(); ++i)
    {
        std::string name;
        mCombo.GetLBText(i, name);
        const SInstalledFontFace* face = mCombo.GetPreviewFace(name);
        ASSERT_NE(nullptr, face) << name;
        EXPECT_NE(std::find(face->families.begin(), face->families.end(), name), face->families.end()) << name;
        EXPECT_EQ(20, mCombo.MeasureItem(i));
        const int32_t type = mCombo.GetFontType(i);
        EXPECT_TRUE(type == TRUETYPE_FONTTYPE || type == DEVICE_FONTTYPE || type == RASTER_FONTTYPE) << name;
    }
    // The DejaVu fonts are TrueType.
    const int dejavu = mCombo.FindStringExact(-1, "DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    EXPECT_EQ(TRUETYPE_FONTTYPE, mCombo.GetFontType(dejavu));
}

TEST_F(FontPreviewComboTest, ModesDecideFontsWidthsAndDrawing)
{
    mCombo.SetMode(CFontPreviewCombo::kNameOnly, true);
    ASSERT_GT(mCombo.GetCount(), 0);
    std::string first;
    mCombo.GetLBText(0, first);
    EXPECT_EQ(nullptr, mCombo.GetPreviewFace(first)) << "no preview faces in mode 1";
    EXPECT_EQ(0, mCombo.GetWidestSample());
    const int32_t bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(bar + 15 + mCombo.GetWidestName(), mCombo.DroppedWidth());

    mCombo.SetMode(CFontPreviewCombo::kNameThenSample, true);
    EXPECT_GT(mCombo.GetWidestName(), 0);
    EXPECT_GT(mCombo.GetWidestSample(), 0);
    EXPECT_EQ(bar + mCombo.GetWidestSample() + mCombo.GetWidestName() + 35, mCombo.DroppedWidth());

    // Setting the mode it has does nothing, not even a refill.
    mCombo.ResetContent();
    mCombo.SetMode(CFontPreviewCombo::kNameThenSample, true);
    EXPECT_EQ(0, mCombo.GetCount());
    mCombo.Fill();

    // In mode 4 each family draws the sample in its own face.
    mCombo.SetMode(CFontPreviewCombo::kSampleOnly, true);
    const int sans = mCombo.FindStringExact(-1, "DejaVu Sans");
    const int mono = mCombo.FindStringExact(-1, "DejaVu Sans Mono");
    const int serif = mCombo.FindStringExact(-1, "DejaVu Serif");
    ASSERT_GE(sans, 0);
    ASSERT_GE(mono, 0);
    ASSERT_GE(serif, 0);
    EXPECT_NE(Draw(sans), Draw(mono));
    EXPECT_NE(Draw(sans), Draw(serif));
    EXPECT_EQ(Draw(sans), Draw(sans));
    EXPECT_NE(Draw(sans), Draw(-1)) << "item -1 draws nothing";
}

TEST_F(FontPreviewComboTest, ExchangesTheChosenFace)
{
    mCombo.Fill();
    // The exchange finds the control through its parent window.
    CDataExchange load(&mParent, FALSE);
    std::string face = "DejaVu Serif";
    DDX_FontPreviewCombo(&load, 1149, face);
    std::string shown;
    mCombo.GetLBText(mCombo.GetCurSel(), shown);
    EXPECT_EQ("DejaVu Serif", shown);
    face = "No Such Family";
    DDX_FontPreviewCombo(&load, 1149, face);
    EXPECT_EQ(0, mCombo.GetCurSel());
    CDataExchange save(&mParent, TRUE);
    DDX_FontPreviewCombo(&save, 1149, face);
    std::string firstName;
    mCombo.GetLBText(0, firstName);
    EXPECT_EQ(firstName, face);
    mCombo.SetCurSel(-1);
    DDX_FontPreviewCombo(&save, 1149, face);
    EXPECT_EQ("", face);
}

// Each hostile face installed alone beside DejaVu Sans: its sample is drawn
// when its glyphs are within the import's limits (composites that multiply,
// glyphs past what a font of its size holds, a lattice of composites), and
// left out, the family only named, when they pass them (composites that
// refer to themselves).
TEST_F(FontPreviewComboTest, HostileFacesAreDrawnWithinTheLimitsOrNamed)
{
    const std::filesystem::path hostile = std::filesystem::path(PM_TEST_DATA) / "hostile";
    const struct
    {
        const char* file;
        bool drawn;
    } cases[] = {{"components-2k.ttf", true},
                 {"composite-lattice.ttf", true},
                 {"lattice-empty.ttf", true},
                 {"composite-self.ttf", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        std::filesystem::copy_file(hostile / c.file, folder.Path() / c.file);
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder.Path() / "DejaVuSans.ttf");
        pmtest::PrivateFonts fonts(folder.Path());
        ASSERT_TRUE(fonts.Made());
        mCombo.SetMode(CFontPreviewCombo::kNameThenSample, false);
        mCombo.Fill();
        EXPECT_EQ(Entries(), (std::set<std::string>{"DejaVu Sans", "Hostile"}));
        const int row = mCombo.FindStringExact(-1, "Hostile");
        ASSERT_GE(row, 0);
        const SInstalledFontFace* face = mCombo.GetPreviewFace("Hostile");
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->file, (folder.Path() / c.file).string());
        const SInstalledSample* sample = mCombo.DrawnText("Hostile", mCombo.m_sampleText);
        EXPECT_EQ(sample != nullptr, c.drawn);
        ASSERT_NE(mCombo.DrawnText("DejaVu Sans", mCombo.m_sampleText), nullptr);
        // The entry draws its name, and its sample only when drawn.
        const QImage drawn = Draw(row);
        QImage named(drawn.size(), drawn.format());
        named.fill(Qt::white);
        {
            QPainter painter(&named);
            mCombo.SetMode(CFontPreviewCombo::kNameOnly, false);
            mCombo.DrawItem(painter, QRect(0, 0, 300, 24), row, false, false, false);
            mCombo.SetMode(CFontPreviewCombo::kNameThenSample, false);
        }
        EXPECT_EQ(drawn != named, c.drawn);
    }
}
