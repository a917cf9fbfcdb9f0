// New fonts through the real application: File > New > Font in every depth
// a format allows, saved as BDF that bdftopcf compiles; a new font of a
// project family carries the family's name; the project commands that make
// families and toggle the embedded flag.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <QApplication>

#include "app/Resources.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/CCmdUI.h"
#include "core/LDocument.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "fontviews/CChangeDepthDialog.h"
#include "fontviews/CChangePPMDialog.h"
#include "fontviews/CNewFontDialog.h"
#include "formats/CBDFConverter.h"
#include "formats/CProjectConverter.h"
#include "platform/CComboBox.h"
#include "platform/ControlNotify.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/RunCommand.h"
#include "ui/windows/CFamilyDocFrame.h"
#include "ui/windows/CFamilyListView.h"

namespace fs = std::filesystem;

namespace
{
void Select(CDialog& d, UINT id, int index)
{
    dynamic_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A glyph drawn into the new font ("A", 3 x 3, some ink), as the user would
// before saving: bdftopcf refuses a font without characters.
void DrawOneGlyph(CBmpFont& font)
{
    auto* g = new CGlyph();
    g->SetDepth(font.GetDepth());
    g->SetBBox(3, 3, 3, 0);
    for (uint32_t i = 0; i < g->GetBitmapSize(); i += 2)
        g->GetBitmap()[i] = 0xA5;
    g->AddUnicode(0x41);
    font.AppendGlyph(g);
}

bool Compiles(const fs::path& bdf, std::string& why)
{
    const fs::path pcf = fs::path(bdf).replace_extension(".pcf");
    std::string out;
    const int rc = pmtest::RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "' 2>&1", &out);
    why = out;
    return rc == 0 && fs::exists(pcf) && fs::file_size(pcf) > 0;
}

class NewFontApp : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgramHidden));
        // Questions (such as saving a font without glyphs) are answered Yes.
        CDialog::SetModalHook([this](CDialog& d) {
            if (answer)
                answer(d);
            if (!d.IsEnded())
                d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : d.GetTemplateId() == IDD_MSGDLG ? IDYES : IDCANCEL);
        });
    }
    void TearDown() override
    {
        answer = nullptr;
        CloseAllDocuments();
        StopApp();
    }
    static CFamilyDocFrame* FrameOf(CFamilyDocument* doc)
    {
        return dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(doc->GetDocumentWindow()));
    }

    std::function<void(CDialog&)> answer;
};
} // namespace

// Each depth of each colour mode that BDF holds: a 12-pixel font made with
// File > New > Font, saved as BDF, compiles with bdftopcf and reads back in
// that depth.
TEST_F(NewFontApp, TwelvePixelFontInEveryDepthCompilesWithBdftopcf)
{
    ASSERT_TRUE(fs::exists("/usr/bin/bdftopcf")) << "bdftopcf (xfonts-utils) is needed";
    const struct
    {
        int mode, depthPosition, depth;
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 4}, {1, 2, 8}, {2, 0, 2}, {2, 1, 4}, {2, 2, 8}, {2, 3, 16}, {2, 4, 32}};
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " depth " << c.depth);
        bool shown = false;
        answer = [&](CDialog& d) {
            auto* dialog = dynamic_cast<CNewFontDialog*>(&d);
            if (!dialog)
                return;
            shown = true;
            d.SetDlgItemText(kIdNewFontName, "Probe");
            d.SetDlgItemText(kIdPixelSize, "12");
            Select(d, kIdColorModeCombo, c.mode);
            if (c.mode != 0)
                Select(d, kIdColorDepthCombo, c.depthPosition);
            dialog->OnOK();
        };
        const int before = LDocument::AllDocuments().GetCount();
        ASSERT_TRUE(t.App().OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr));
        ASSERT_TRUE(shown) << "no New Font dialog";
        ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1) << "no font document";
        CFontHandler* handler = nullptr;
        for (int i = 0; i < CFontHandlersTable::Global()->GetCount() && !handler; ++i)
            if (CFontHandler* h = CFontHandlersTable::Global()->GetHandler(i);
                h->GetDocument() == LDocument::AllDocuments()[before + 1])
                handler = h;
        ASSERT_NE(handler, nullptr);
        CBmpFont* font = handler->GetLoadedFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetDepth(), c.depth);
        EXPECT_EQ(font->GetDimensions().GetPixelSize(false), 12);
        EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Probe");
        // The dialog's descender -2 is a descent of 2 below the baseline.
        EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 8);
        EXPECT_EQ(font->GetDimensions().FONT_DESCENT, 2);

        DrawOneGlyph(*font);
        const fs::path bdf = t.Folder().Path() / ("probe" + std::to_string(++n) + ".bdf");
        ASSERT_TRUE(handler->SaveCopyAs(bdf, kTypeBDF, nullptr, nullptr, false, true) == 0);
        const std::string text = ReadText(bdf);
        EXPECT_NE(text.find("PIXEL_SIZE 12"), std::string::npos) << text;
        EXPECT_NE(text.find("FONT_DESCENT 2\n"), std::string::npos) << text;
        std::string why;
        EXPECT_TRUE(Compiles(bdf, why)) << why << "\n" << text;
        CBDFConverter reader;
        std::unique_ptr<CBmpFont> back(reader.ImportPath(bdf));
        ASSERT_NE(back, nullptr);
        // BDF holds at most 8 bits of grey.
        EXPECT_EQ(back->GetDepth(), std::min<int>(c.depth, 8));
        CloseAllDocuments();
    }
    answer = nullptr;
}

// File > New > Font cancelled makes nothing; the start-up option makes the
// New Font dialog come up once the main window shows.
TEST_F(NewFontApp, CancelMakesNothing)
{
    bool shown = false;
    answer = [&](CDialog& d) { shown = shown || dynamic_cast<CNewFontDialog*>(&d) != nullptr; };
    const int before = LDocument::AllDocuments().GetCount();
    EXPECT_TRUE(t.App().OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr));
    EXPECT_TRUE(shown);
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before);
}

// A family made with Create New Family, then Create New Project Font on its
// row: the dialog shows the family's name; the font joins the family, carries
// its FAMILY_NAME and, saved as BDF, compiles with bdftopcf.
TEST_F(NewFontApp, ProjectFontCarriesTheFamilyName)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Fonts.fnp", kTypeProject);
    CFamilyDocFrame* frame = FrameOf(doc);
    ASSERT_NE(frame, nullptr);
    CCmdUI create(32956);
    frame->OnCmdMsg(32956, CN_UPDATE_COMMAND_UI, &create);
    EXPECT_FALSE(create.IsEnabled()) << "no row is selected";

    ASSERT_TRUE(frame->OnCmdMsg(32955, CN_COMMAND, nullptr));
    ASSERT_TRUE(frame->OnCmdMsg(32955, CN_COMMAND, nullptr));
    CProjectStorage& storage = doc->GetStorage();
    ASSERT_EQ(storage.GetCount(), 2);
    EXPECT_EQ(storage.GetFamily(1)->GetNaming().FAMILY_NAME, "Untitled");
    EXPECT_EQ(storage.GetFamily(2)->GetNaming().FAMILY_NAME, "Untitled2");
    EXPECT_EQ(doc->GetSelectedPositions(), (std::vector<SProjectPosition>{{2, 0, 0}}));
    EXPECT_TRUE(doc->IsModified());
    storage.GetFamily(2)->GetNaming().SetFamilyName("Serifa");

    frame->OnCmdMsg(32956, CN_UPDATE_COMMAND_UI, &create);
    EXPECT_TRUE(create.IsEnabled());
    std::string shownName;
    answer = [&](CDialog& d) {
        if (auto* dialog = dynamic_cast<CNewFontDialog*>(&d))
        {
            shownName = d.GetDlgItemText(kIdNewFontName);
            d.SetDlgItemText(kIdPixelSize, "12");
            dialog->OnOK();
        }
    };
    ASSERT_TRUE(frame->OnCmdMsg(32956, CN_COMMAND, nullptr));
    answer = nullptr;
    EXPECT_EQ(shownName, "Serifa");
    const int family = storage.FindFamily("Serifa");
    ASSERT_GT(family, 0);
    ASSERT_GE(storage.GetFamily(family)->GetCount(), 1);
    CFontHandler* handler = storage.GetFamily(family)->GetFontHandler(1, 1);
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->Load(false));
    EXPECT_EQ(handler->GetLoadedFont()->GetNaming().FAMILY_NAME, "Serifa");
    const std::vector<SProjectPosition> selected = doc->GetSelectedPositions();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(storage.GetFontHandler(selected[0]), handler) << "the new font's row is not selected";

    DrawOneGlyph(*handler->GetLoadedFont());
    const fs::path bdf = t.Folder().Path() / "serifa.bdf";
    ASSERT_EQ(handler->SaveCopyAs(bdf, kTypeBDF, nullptr, nullptr, false, true), 0);
    EXPECT_NE(ReadText(bdf).find("FAMILY_NAME \"Serifa\""), std::string::npos) << ReadText(bdf);
    std::string why;
    EXPECT_TRUE(Compiles(bdf, why)) << why;

    // Embedded: on for a plain selection, its check mark follows.
    CCmdUI embedded(32957);
    frame->OnCmdMsg(32957, CN_UPDATE_COMMAND_UI, &embedded);
    EXPECT_TRUE(embedded.IsEnabled());
    EXPECT_EQ(embedded.GetCheck(), 0);
    ASSERT_TRUE(frame->OnCmdMsg(32957, CN_COMMAND, nullptr));
    EXPECT_TRUE(storage.IsEmbedded(selected[0]));
    frame->OnCmdMsg(32957, CN_UPDATE_COMMAND_UI, &embedded);
    EXPECT_EQ(embedded.GetCheck(), 1);
    ASSERT_TRUE(frame->OnCmdMsg(32957, CN_COMMAND, nullptr));
    EXPECT_FALSE(storage.IsEmbedded(selected[0]));
}

// With "create a font at start-up" set, the New Font dialog comes up once the
// main window shows, and its font gets a window.
TEST(NewFontAtStartup, OptionOpensTheNewFontDialog)
{
    TestPixmarque t;
    t.App().WriteProfileInt("General", "OptionsVersion", 1);
    t.App().WriteProfileInt("General", "CreateAtStartup", 1);
    int shown = 0;
    CDialog::SetModalHook([&](CDialog& d) {
        if (auto* dialog = dynamic_cast<CNewFontDialog*>(&d))
        {
            ++shown;
            dialog->OnOK();
        }
        if (!d.IsEnded())
            d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
    });
    ASSERT_TRUE(t.Start());
    InstallWindowFactories(t.App());
    PumpAppEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), 1);
    CloseAllDocuments();
    CDialog::SetModalHook(nullptr);
}
