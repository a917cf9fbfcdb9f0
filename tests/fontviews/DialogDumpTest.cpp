// The dialog dump: the resource header's dialog ids, and the Rez source of two
// of the program's dialogs (Find Glyph and Glyph Properties) against a text
// checked by hand: the scaled rectangles, Cancel put left of OK, the control
// types and heights, mnemonics dropped, the tab order and the combo menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fontviews/CGetGlyphDlg.h"
#include "fontviews/CGlyphInfoWindow.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/controls/DialogDump.h"

namespace fs = std::filesystem;

namespace
{
// Tests the dialog dump at three levels: header text parsed into name and id pairs, a header file
// turned into a Rez file that must equal a stored text, and a template registered on the spot
// whose output is searched for fragments. The fixture sets the application font before it
// registers the dialogs, since the layout follows the font, and puts the old font back afterwards.
// The header text mixes usable lines with a define without a value, one whose value is no number,
// one without the IDD_ prefix, a repeated number and a line separated by tabs.
const char* const kHeader = "// kv_res.h\n"
                            "#define IDD_FIND_GLYPH                  342\n"
                            "#define IDD_FIND_GLYPH_AGAIN            342\n"
                            "#define IDD_NO_NUMBER\n"
                            "#define IDD_WORD                        abc\n"
                            "#define IDC_NAME                        1214\n"
                            "#define\tIDD_GLYPH_PROPERTIES\t27431\n";

// The dialogs laid out in a known font, as the expected text was made.
class DialogDumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        mOldFont = QApplication::font();
        QFont font("DejaVu Sans");
        // A size in pixels does not depend on the screen's resolution, as one in points would.
        font.setPixelSize(11);
        QApplication::setFont(font);
        RegisterGetGlyphDialog();
        RegisterGlyphInfoWindow();
    }
    void TearDown() override { QApplication::setFont(mOldFont); }
    QFont mOldFont;
    TempFolder mDir;
};
} // namespace

TEST_F(DialogDumpTest, ReadsTheDialogIdsOfTheHeader)
{
    std::istringstream header(kHeader);
    const auto ids = ReadDialogIds(header);
    // Three of the six defines remain, in the order of the header. The number 342 is kept twice,
    // once under each name.
    ASSERT_EQ(3u, ids.size());
    EXPECT_EQ((std::pair<std::string, int32_t>{"IDD_FIND_GLYPH", 342}), ids[0]);
    EXPECT_EQ((std::pair<std::string, int32_t>{"IDD_FIND_GLYPH_AGAIN", 342}), ids[1]);
    EXPECT_EQ((std::pair<std::string, int32_t>{"IDD_GLYPH_PROPERTIES", 27431}), ids[2]);
    SDialogDumpState state;
    state.ids = ids;
    // 0, 1 and 2 are not in the list just read; their names come from the function itself.
    EXPECT_EQ("0", GetControlIdName(state, 0));
    EXPECT_EQ("IDOK", GetControlIdName(state, 1));
    EXPECT_EQ("IDCANCEL", GetControlIdName(state, 2));
    // Two names share 342 and the first one in the list wins.
    EXPECT_EQ("IDD_FIND_GLYPH", GetControlIdName(state, 342));
    // The header does define 1214, but as IDC_NAME, which was not taken into the list, so there is
    // no name to give.
    EXPECT_EQ("", GetControlIdName(state, 1214));
}

TEST_F(DialogDumpTest, TwoDialogsGiveTheCheckedText)
{
    const fs::path header = mDir.Path() / "kv_res.h";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // dump reads it.
    std::ofstream(header) << kHeader;
    const fs::path output = mDir.Path() / "kv_dialogs.r";
    ASSERT_TRUE(DumpDialogsToRez(header, output));
    const std::string expected = ReadFile(fs::path(PM_TEST_DATA) / "fontviews" / "kv_dialogs.r");
    // Without this check an empty reference text would match an empty output.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, ReadFile(output));
    // A header that cannot be read writes nothing.
    EXPECT_FALSE(DumpDialogsToRez(mDir.Path() / "missing.h", mDir.Path() / "none.r"));
    EXPECT_FALSE(fs::exists(mDir.Path() / "none.r"));
}

TEST_F(DialogDumpTest, TextsAndControlKinds)
{
    DLGTEMPLATEDEF t{30001, "Kinds", 120, 80, {}};
    t.items = {
        {DlgItemKind::Static, 1001, "&Line one\nC:\\dir", 5, 5, 100, 16, DI_RIGHT},
        {DlgItemKind::EtchedHorz, 1002, "", 5, 24, 100, 1, 0},
        {DlgItemKind::CheckBox, 1003, "&Check", 5, 30, 60, 10, 0},
        {DlgItemKind::RadioButton, 1004, "Ra&dio", 5, 42, 60, 10, 0},
        {DlgItemKind::Button, IDCANCEL, "Cancel", 5, 60, 50, 14, 0},
        {DlgItemKind::DefButton, IDOK, "OK", 65, 60, 50, 14, 0},
    };
    // The template has to be registered before the dump below asks for it by the same id, 30001.
    RegisterDialogTemplate(t);
    SDialogDumpState state;
    state.ids = {{"IDD_KINDS", 30001}};
    std::ostringstream out;
    CDialogDump dialog(30001, out, state);
    // Nothing here clicks a button: the dump ends the dialog with IDOK by itself, and the stream
    // then holds the whole text.
    EXPECT_EQ(IDOK, dialog.DoModal());
    const std::string text = out.str();
    // The line break in the static text comes out as a backslash and an r, the single backslash is
    // doubled and the ampersands are gone. The last fragment lists the ids in template order, with
    // 2 for Cancel before 1 for OK.
    for (const char* part : {"defaultSuperView, useAppRightFont, \"Line one\\rC:\\\\dir\"}},",
                             "ObjectData {SeparatorLine {1002, ", "ObjectData {CheckBox {1003, {",
                             ", 16}, visible , enabled,", "defaultSuperView, 1003, unchecked, useAppFont, \"Check\"}},",
                             "defaultSuperView, 1004, off, useAppFont, \"Radio\"}},",
                             "resource 'RidL' (IDD_KINDS) {{\n  1001,\n  1002,\n  1003,\n  1004,\n  2,\n  1,\n}};\n"})
        EXPECT_NE(std::string::npos, text.find(part)) << part << "\n" << text;
    // Cancel left of OK already: the two change places.
    const size_t cancel = text.find("ObjectData {PushButton {2, ");
    const size_t ok = text.find("ObjectData {PushButton {1, ");
    ASSERT_NE(std::string::npos, cancel);
    ASSERT_NE(std::string::npos, ok);
    // Gives the second number from the end before ", 0," at a line's end. In "7, 20, 58, 0," the
    // search stops after 58, steps back over two commas and reads 20.
    auto left = [&](size_t at) {
        const size_t end = text.find(", 0,\n", at);
        const size_t comma = text.rfind(", ", text.rfind(", ", end - 1) - 1);
        return std::stoi(text.substr(comma + 2));
    };
    EXPECT_GT(left(cancel), left(ok));
}
