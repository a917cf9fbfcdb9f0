// File > Save As into a Windows font: the glyphs the format cannot hold (a
// mark of no width, ink outside the glyph's cell) are counted in the save's
// one message, beside the file it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "core/CStorageManager.h"
#include "formats/CFNTConverter.h"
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
