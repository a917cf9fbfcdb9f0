// Glyph > Reencode in the running application on a font read from an ISO
// 10646 file (a subset of GNU Unifont): the dialog names no code page as the
// source, and re-encoding to Windows 1251 leaves every glyph on its Unicode
// value (the BDF saved afterwards renders, code for code, what the original
// renders in FreeType); only the names of the target's characters follow
// it, as one undo step.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "app/Resources.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CodePageArray.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/FontReencodeCommand.h"
#include "fontviews/CReencodeFontDialog.h"
#include "formats/CBDFConverter.h"
#include "metrics/CFontDocFrame.h"
#include "platform/CDialog.h"
#include "platform/CListBox.h"
#include "ui/windows/CFontBottomDlg.h"
#include "ui/windows/CFontDocView.h"
#include "fontdoc/CFontIndex.h"
#include "fontviews/CFontView.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
namespace fs = std::filesystem;

const fs::path kUnifont = fs::path(PM_TEST_DATA) / "formats/xfonts/unifont-subset.bdf";

// Code → the glyph's ink as FreeType renders the file: points from the
// origin (x right, y up), whatever blank margins the bitmap has, and the
// advance.
std::map<FT_ULong, std::pair<std::set<std::pair<int, int>>, long>> Rendered(const fs::path& file)
{
    std::map<FT_ULong, std::pair<std::set<std::pair<int, int>>, long>> glyphs;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return glyphs;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0)
    {
        FT_UInt index = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index))
        {
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            std::set<std::pair<int, int>> ink;
            for (unsigned y = 0; y < slot->bitmap.rows; ++y)
                for (unsigned x = 0; x < slot->bitmap.width; ++x)
                    if (slot->bitmap.buffer[y * unsigned(slot->bitmap.pitch) + x / 8] & (0x80 >> (x % 8)))
                        ink.insert({slot->bitmap_left + int(x), slot->bitmap_top - int(y)});
            glyphs[code] = {ink, slot->advance.x};
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyphs;
}

class ReencodeUnicodeFont : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ASSERT_TRUE(StartApp());
        OpenFontFile(kUnifont);
        ASSERT_NE(doc, nullptr);
        if (fontFrame)
            fontFrame->MDIActivate();
        PumpAppEvents();
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        StopApp();
    }
    // Every glyph's name and Unicode values, in glyph order.
    std::vector<std::pair<std::string, std::vector<uint16_t>>> Codes() const
    {
        std::vector<std::pair<std::string, std::vector<uint16_t>>> codes;
        const CBmpFont& font = *doc->GetFont();
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        {
            const CGlyph* g = font.GetGlyph(i);
            const SUnicodeList& values = g->GetUnicodes();
            codes.emplace_back(g->GetName(), std::vector<uint16_t>(values.values.begin(), values.values.end()));
        }
        return codes;
    }
};
} // namespace

TEST_F(ReencodeUnicodeFont, ToACodePageTheGlyphsKeepTheirValues)
{
    const CodePageArray* pages = CodePageArray::Global();
    const int32_t cyrillic = pages->FindIndexByName("MS Windows 1251 Cyrillic", true);
    ASSERT_GT(cyrillic, 0);
    CBmpFont& font = *doc->GetFont();
    const int32_t circumflex = font.GetGlyphs().FindByUnicode(0x02C6).glyph;
    const int32_t florin = font.GetGlyphs().FindByUnicode(0x0192).glyph;
    const int32_t euro = font.GetGlyphs().FindByUnicode(0x20AC).glyph;
    const int32_t be = font.GetGlyphs().FindByUnicode(0x0411).glyph;
    ASSERT_TRUE(circumflex >= 0 && florin >= 0 && euro >= 0 && be >= 0);
    const auto before = Codes();

    main->UpdateCmdUI();
    QAction* reencode = MenuAction(kCmdReencode);
    ASSERT_NE(reencode, nullptr);
    ASSERT_TRUE(reencode->isEnabled());
    std::string source;
    int selected = 0;
    CDialog::SetModalHook([&](CDialog& d) {
        ASSERT_NE(dynamic_cast<CReencodeFontDialog*>(&d), nullptr);
        source = d.GetDlgItemText(1945);
        auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(1414));
        ASSERT_NE(list, nullptr);
        selected = list->GetCurSel();
        list->SetCurSel(cyrillic - 1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1414, LBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1414)));
        d.OnOK();
    });
    reencode->trigger();
    PumpAppEvents();
    CDialog::SetModalHook(nullptr);
    EXPECT_EQ(source, "The source is Unicode (ISO10646-1); the glyphs keep their Unicode values. Select a codepage to "
                      "which you want to reencode the current font:");
    EXPECT_EQ(selected, -1) << "a code page was offered as the source";

    // Every glyph keeps its values; the characters of 1251 take their names.
    const auto after = Codes();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
    EXPECT_EQ(after[size_t(be)].first, CNameTable::Global()->GetGlyphName(0x0411));
    EXPECT_EQ(after[size_t(euro)].first, CNameTable::Global()->GetGlyphName(0x20AC));
    EXPECT_EQ(after[size_t(circumflex)].first, "U+02C6"); // not in 1251: as it was
    EXPECT_TRUE(doc->IsModified());

    // Saved as BDF, each code renders as in the original file.
    const fs::path saved = t.Folder().Path() / "reencoded.bdf";
    ASSERT_TRUE(doc->GetHandler()->SaveAs(saved, kTypeBDF, false, nullptr, nullptr, false, false));
    const auto original = Rendered(kUnifont);
    ASSERT_GT(original.size(), 300u);
    EXPECT_EQ(Rendered(saved), original);

    // One undo step gives the names back.
    main->UpdateCmdUI();
    MenuAction(ID_EDIT_UNDO)->trigger();
    PumpAppEvents();
    EXPECT_EQ(Codes(), before);
}

// Fonts of an ISO 10646 character set read from PCF (8x13 as installed) and
// from BDF are Unicode fonts alike; a BDF of Latin 1 is a code-page font.
TEST_F(ReencodeUnicodeFont, TheCharacterSetOfTheFileDecides)
{
    const struct
    {
        fs::path file;
        bool unicode;
    } cases[] = {
        {"/usr/share/fonts/X11/misc/8x13.pcf.gz", true},
        {kUnifont, true},
        {fs::path(PM_TEST_DATA) / "formats/sfnt/misc4x6.bdf", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.string());
        ASSERT_TRUE(fs::exists(c.file)) << "xfonts-base is not installed";
        const int32_t before = LDocument::AllDocuments().GetCount();
        t.App().OpenDocumentFile(c.file.string());
        PumpAppEvents();
        ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
        auto* opened = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[before + 1]);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->GetFont()->HasUnicodeCharset(), c.unicode);
        EXPECT_EQ(ReencodeRequestFor(*opened).unicodeCharset, c.unicode ? "ISO10646-1" : "");
    }
}

// The font window's arrangement button does not call an ISO 10646 font by
// the default code page its cells are laid out in (8x13 as pcf2bdf writes
// it, and Unifont): it names the character set, until the user chooses a
// code page from its menu.
TEST_F(ReencodeUnicodeFont, TheArrangementButtonNamesTheCharacterSet)
{
    const fs::path bdf = t.Folder().Path() / "8x13.bdf";
    const std::string convert = "pcf2bdf -o '" + bdf.string() + "' /usr/share/fonts/X11/misc/8x13.pcf.gz";
    ASSERT_EQ(std::system(convert.c_str()), 0)
        << "pcf2bdf or xfonts-base is missing";
    for (const fs::path& file : {bdf, kUnifont})
    {
        SCOPED_TRACE(file.string());
        t.App().OpenDocumentFile(file.string());
        PumpAppEvents();
        auto* opened = dynamic_cast<CFontDocument*>(FindDocumentByPath(file));
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(opened->GetIndex().GetMode(), kArrangeCodePage);
        auto* frame = dynamic_cast<CFontDocFrame*>(static_cast<CWnd*>(opened->GetDocumentWindow()));
        ASSERT_NE(frame, nullptr);
        CFontBottomDlg* bar = frame->GetChartView()->GetBottomBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->m_btnTemplate.GetWindowText(), "Unicode (ISO10646-1)");
        // Chosen from the menu, a code page is named, the default one too.
        const CodePageArray* pages = CodePageArray::Global();
        const int32_t page = opened->GetIndex().GetParameter(kArrangeCodePage);
        frame->GetFontView()->SelectTemplateItem(UINT(kParameterMenuBase + page));
        EXPECT_EQ(bar->m_btnTemplate.GetWindowText(), pages->Names()[size_t(page - 1)]);
    }
}
