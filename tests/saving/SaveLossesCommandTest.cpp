// File > Save As into a Windows font and into a glyph template: the glyphs
// the format cannot hold (a mark of no width, ink outside the glyph's cell,
// a glyph beyond the template's byte-sized fields) are counted in the save's
// one message, beside the file it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/MessageBoxes.h"
#include "app/application/CPixmarque.h"
#include "core/CStorageManager.h"
#include "formats/CFNTConverter.h"
#include "formats/CKVTmplNewConverter.h"
#include "fontdoc/CFontDocument.h"
#include "bmpfont/CBmpFont.h"
#include "outline/files/STemplateFont.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// A Latin-1 font: A whole, B with ink left of its origin, C with ink beyond
// its advance, D a mark of no width.
constexpr const char* kFont = R"(STARTFONT 2.1
FONT -Test-Losses-Medium-R-Normal--8-80-75-75-P-50-ISO8859-1
SIZE 8 75 75
FONTBOUNDINGBOX 6 6 -3 -2
STARTPROPERTIES 4
FONT_ASCENT 6
FONT_DESCENT 2
CHARSET_REGISTRY "ISO8859"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 4
STARTCHAR A
ENCODING 65
SWIDTH 600 0
DWIDTH 5 0
BBX 4 3 0 0
BITMAP
60
90
F0
ENDCHAR
STARTCHAR B
ENCODING 66
SWIDTH 600 0
DWIDTH 5 0
BBX 5 3 -2 0
BITMAP
E0
90
E0
ENDCHAR
STARTCHAR C
ENCODING 67
SWIDTH 400 0
DWIDTH 3 0
BBX 6 3 0 0
BITMAP
78
80
78
ENDCHAR
STARTCHAR D
ENCODING 68
SWIDTH 0 0
DWIDTH 0 0
BBX 2 2 -3 4
BITMAP
C0
C0
ENDCHAR
ENDFONT
)";
} // namespace

TEST(SaveLossesCommand, SaveAsFntCountsWhatTheFileCannotHold)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgram));
    std::vector<UINT> dialogs;
    CDialog::SetModalHook([&](CDialog& dialog) {
        dialogs.push_back(dialog.GetTemplateId());
        dialog.EndDialog(IDCANCEL);
    });
    const fs::path source = app.t.Folder().Path() / "losses.bdf";
    std::ofstream(source) << kFont;
    ASSERT_EQ(app.t.App().OpenPath(source.string()), 1);
    PumpAppEvents();
    const fs::path target = app.t.Folder().Path() / "losses.fnt";
    SetSaveDialogRunner([&](const SSaveDialogRequest&, fs::path& chosen) {
        chosen = target;
        return true;
    });
    app.t.App().m_pMainFrame->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
    PumpAppEvents();
    SetSaveDialogRunner(nullptr);
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(dialogs.empty()) << "the font breaks no rule of the format";
    ASSERT_TRUE(fs::exists(target));

    CDocumentStorage* writer = app.t.App().m_fontStorage.FindStorage(kTypeFNT, kCanWrite);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(writer->GetErrorLog(), nullptr) << "the save said nothing";
    EXPECT_EQ(writer->GetErrorLog()->GetText(),
              "losses.fnt : 1 glyph has no width, which the format cannot hold, and was left out. 2 glyphs have ink "
              "outside their cells, which was cut off.\r\n");
}

namespace
{
// A font for the glyph template: A whole; B 300 pixels wide, which the
// format's rule refuses before the save; C placed 200 pixels right of its
// origin and D of a 300-pixel advance, which only the writer sees.
std::string TemplateLossesFont()
{
    std::string wide(300 / 8 * 2, 'F');
    wide += "F0"; // 300 = 37 * 8 + 4
    return R"(STARTFONT 2.1
FONT -Test-Big-Medium-R-Normal--8-80-75-75-P-50-ISO10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 300 3 0 0
STARTPROPERTIES 2
FONT_ASCENT 6
FONT_DESCENT 2
ENDPROPERTIES
CHARS 4
STARTCHAR A
ENCODING 65
SWIDTH 600 0
DWIDTH 5 0
BBX 4 3 0 0
BITMAP
60
90
F0
ENDCHAR
STARTCHAR B
ENCODING 66
SWIDTH 600 0
DWIDTH 301 0
BBX 300 1 0 0
BITMAP
)" + wide + R"(
ENDCHAR
STARTCHAR C
ENCODING 67
SWIDTH 600 0
DWIDTH 5 0
BBX 1 1 200 0
BITMAP
80
ENDCHAR
STARTCHAR D
ENCODING 68
SWIDTH 600 0
DWIDTH 300 0
BBX 1 1 0 0
BITMAP
80
ENDCHAR
ENDFONT
)";
}
} // namespace

TEST(SaveLossesCommand, SaveAsGlyphTemplateLeavesOutWhatItsBytesCannotHold)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgram));
    std::vector<std::string> errors;
    std::vector<UINT> others;
    CDialog::SetModalHook([&](CDialog& dialog) {
        if (auto* export_ = dynamic_cast<CExportErrorsDialog*>(&dialog))
        {
            errors.push_back(export_->m_text);
            dialog.EndDialog(IDOK); // save the glyphs that pass
        }
        else
        {
            others.push_back(dialog.GetTemplateId());
            dialog.EndDialog(IDCANCEL);
        }
    });
    const fs::path source = app.t.Folder().Path() / "big.bdf";
    std::ofstream(source) << TemplateLossesFont();
    ASSERT_EQ(app.t.App().OpenPath(source.string()), 1);
    PumpAppEvents();
    const fs::path target = app.t.Folder().Path() / "big.dat";
    SetSaveDialogRunner([&](const SSaveDialogRequest&, fs::path& chosen) {
        chosen = target;
        return true;
    });
    app.t.App().m_pMainFrame->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
    PumpAppEvents();
    SetSaveDialogRunner(nullptr);
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(others.empty());
    ASSERT_EQ(errors.size(), 1u) << "the format's rule names the glyph wider than 255 pixels";
    EXPECT_NE(errors[0].find("have their width or height larger than 255"), std::string::npos) << errors[0];
    ASSERT_TRUE(fs::exists(target));

    CDocumentStorage* writer = app.t.App().m_fontStorage.FindStorage(kTypeKVTmplNew, kCanWrite);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(writer->GetErrorLog(), nullptr) << "the save said nothing";
    EXPECT_EQ(writer->GetErrorLog()->GetText(),
              "big.dat : 2 glyphs are larger or farther from the origin than the format's sizes and offsets can hold, "
              "and were left out.\r\n");

    // Only A is in the file, whole.
    STemplateFont tmpl;
    ASSERT_TRUE(tmpl.Read(target));
    ASSERT_EQ(tmpl.entries.size(), 1u);
    const STemplateGlyph& a = tmpl.entries[0];
    EXPECT_EQ(a.code, 0x41);
    EXPECT_EQ(a.advance, 5);
    EXPECT_EQ(a.width, 4);
    EXPECT_EQ(a.height, 3);
    EXPECT_EQ(a.xOffset, 0);
    EXPECT_EQ(a.yOffset, 0);
    ASSERT_EQ(a.rowBytes, 1);
    const uint8_t* bits = tmpl.GlyphBits(a);
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 3), (std::vector<uint8_t>{0x60, 0x90, 0xF0}));
    // The font in the window keeps every glyph.
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), 1);
    auto* document = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[1]);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetFont()->GetGlyphCount(), 4);
}
