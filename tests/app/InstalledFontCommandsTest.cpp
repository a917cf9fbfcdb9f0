// File > Open Installed and Import > Outline Font through the application:
// enabled, the real dialogs, one font window per size, or one new project
// holding them; a cancelled project still opens every font in a window. A
// face opened so and saved as BDF and FON is what fontTools and FreeType
// read of the face: its codes and names, its spacing and its weight.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <functional>
#include <map>
#include <set>
#include <sstream>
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
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "formats/CFONConverter.h"
#include "fontdoc/CProjectStorage.h"
#include "fontviews/CKVImportSheet.h"
#include "fontviews/CPQOpenInstalledDlg.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/FontToolsGlyphs.h"
#include "tests/common/FakeKeroviaFonts.h"
#include "tests/common/RunCommand.h"
#include "tests/fontdoc/FontDocTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Each test runs against a freshly started application, and one modal hook plays the user in every
// dialog. The hook records the template id in shown, fills in and accepts the two import dialogs,
// and ends others by itself so that no test waits for input. Tests steer it through the flags
// below, which must be set before the command is sent, then read the outcome from the global
// document list.
class InstalledFontCommands : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        // A failed start leaves SetUp here, and gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(StartApp(kAsTheProgramHidden));
        CPQOpenInstalledDlg::LastFontName() = "DejaVu Sans";
        CDialog::SetModalHook([this](CDialog& d) {
            shown.push_back(d.GetTemplateId());
            if (d.GetTemplateId() == CPQOpenInstalledDlg::kTemplateId ||
                d.GetTemplateId() == CKVImportSheet::kTemplateId)
            {
                // Both import dialogs take their sizes from the same control id. Two sizes let a
                // test tell one window per size from a single window.
                d.SetDlgItemText(kIdPointSizesEdit, "12 24");
                // The box is written both ways, so a choice left over from an earlier dialog
                // cannot decide the outcome.
                d.CheckDlgButton(CPQOpenInstalledDlg::kIdOneProject, asProject ? 1 : 0);
                if (failInDialog)
                    throw std::runtime_error("no room for the fonts");
                // OnOK runs the dialog's own handler, so the real import code is under test. If
                // that handler leaves the dialog open, the IsEnded check below cancels it instead
                // of letting it wait.
                d.OnOK();
            }
            // The export errors (what a format cannot hold) go on when asked to.
            if (!d.IsEnded())
                d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ||
                                    (d.GetTemplateId() == IDD_EXPORT_ERRORS && exportDespiteErrors)
                                ? 1
                                : IDCANCEL);
        });
    }
    void TearDown() override
    {
        StopApp();
        // A test's runner may hold references to locals of its body, which are gone by now, so it
        // must not stay for the next test.
        SetSaveDialogRunner(nullptr);
        // These two choices are static and would otherwise carry over into the next test.
        CPQOpenInstalledDlg::ImportAsOneProject() = false;
        CKVImportSheet::ImportAsOneProject() = false;
    }
    // The pixel sizes of the open font documents.
    static std::multiset<int> OpenFontSizes()
    {
        // A multiset keeps duplicates, so comparing with {12, 24} also fails when a size was
        // opened twice.
        std::multiset<int> sizes;
        auto& all = LDocument::AllDocuments();
        // The document list counts from 1, so the last index is GetCount() itself.
        for (int32_t i = 1; i <= all.GetCount(); ++i)
            if (auto* doc = dynamic_cast<CFontDocument*>(all[i]); doc && doc->GetFont())
                sizes.insert(doc->GetFont()->GetDimensions().PIXEL_SIZE);
        return sizes;
    }
    StBuiltInCodePages pages;
    // Template ids in the order the dialogs appeared. Tests compare the whole list, so an
    // unexpected extra dialog fails them too.
    std::vector<UINT> shown;
    bool asProject = false;
    // Makes the hook throw from inside the running import dialog, before OnOK is reached.
    bool failInDialog = false;
    // When true, the export error dialog ends with 1 instead of IDCANCEL.
    bool exportDespiteErrors = false;
};
} // namespace

TEST_F(InstalledFontCommands, OpenInstalledOpensAWindowPerSize)
{
    CCmdUI ui(ID_OPEN_INSTALLED);
    ASSERT_TRUE(t.App().OnCmdMsg(ID_OPEN_INSTALLED, CN_UPDATE_COMMAND_UI, &ui) || ui.IsEnabled());
    EXPECT_TRUE(ui.IsEnabled());
    // The dialog takes points, while OpenFontSizes reports pixels. With both entries at 72 a point
    // is one pixel, so "12 24" gives 12 and 24.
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
    // The windows of the first run have to go, or the check for no font windows after the second
    // run would find them.
    CloseAllDocuments();

    std::vector<std::string> proposed;
    const fs::path project = t.Folder().Path() / "DejaVu.fnp";
    // Returning true with a path in chosen stands for a user who picked that file; returning
    // false, as above, is a cancel.
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, fs::path& chosen) {
        proposed.push_back(request.proposedName);
        chosen = project;
        return true;
    });
    ASSERT_TRUE(t.App().OnCmdMsg(ID_OPEN_INSTALLED, CN_COMMAND, nullptr));
    // One entry means the save dialog ran once, and its proposed name is the font name chosen in
    // SetUp.
    EXPECT_EQ(proposed, std::vector<std::string>{"DejaVu Sans"});
    EXPECT_TRUE(OpenFontSizes().empty()) << "no font window of their own";
    CFamilyDocument* doc = nullptr;
    auto& all = LDocument::AllDocuments();
    for (int32_t i = 1; i <= all.GetCount(); ++i)
        if (auto* d = dynamic_cast<CFamilyDocument*>(all[i]))
            doc = d;
    ASSERT_NE(doc, nullptr);
    // One font for each of the two sizes, 12 and 24.
    EXPECT_EQ(doc->GetStorage().CountFonts(false), 2);
    EXPECT_TRUE(fs::exists(project)) << "the project is saved";
}

TEST_F(InstalledFontCommands, ImportOutlineFontTakesAFontOfTheOutlineEditor)
{
    // Declared before the editor, whose callback refers to it, so that it is destroyed after the
    // editor.
    FakeKeroviaFonts served;
    served.fonts.resize(1);
    served.fonts[0].strings[kKVStrFamilyName] = "Quire";
    auto glyph = std::make_unique<GLYPH>(1);
    KVLinkGlyph handle;
    // The handle only lends the glyph to the link commands, which draw a triangle through (0,0),
    // (500,0) and (500,500). It is detached again before the glyph moves into the served font.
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

// The exception thrown in the dialog must be caught within the command and become exactly one
// message, with no font left open. Both import commands are held to this.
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
        // Cleared for each command, so that the count of one below belongs to this command alone.
        rec.texts.clear();
        EXPECT_NO_THROW(t.App().OnCmdMsg(command, CN_COMMAND, nullptr));
        ASSERT_EQ(rec.texts.size(), 1u) << command;
        EXPECT_NE(rec.texts[0].find("no room for the fonts"), std::string::npos) << rec.texts[0];
        EXPECT_TRUE(OpenFontSizes().empty());
    }
    SetAppServices(prev);
}

namespace
{
// The glyphs of a BDF file: name to ENCODING, and its properties by name.
struct SBdfFile
{
    std::map<std::string, int64_t> encodings;
    // Values stay as written in the file, with the quotes around strings.
    std::map<std::string, std::string> properties;
    std::string xlfd;
};

// Splits each line at its first space: "ENCODING 65" gives the key ENCODING and the value 65, and
// a line without a space gives an empty value.
SBdfFile ReadBdf(const fs::path& path)
{
    SBdfFile out;
    std::istringstream lines(ReadFile(path));
    // Holds the latest STARTCHAR name until the ENCODING line of the same glyph. Only the first
    // number there is converted, so "-1 200" would give -1.
    std::string name;
    bool inProperties = false;
    for (std::string line; std::getline(lines, line);)
    {
        const std::string key = line.substr(0, line.find(' '));
        const std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : std::string();
        // Tested before inProperties, or ENDPROPERTIES would be stored as a property and the
        // section would never end. Inside the section, a key such as FONT counts as a property and
        // not as the header line.
        if (key == "STARTPROPERTIES" || key == "ENDPROPERTIES")
            inProperties = key == "STARTPROPERTIES";
        else if (inProperties)
            out.properties[key] = value;
        else if (key == "FONT")
            out.xlfd = value;
        else if (key == "STARTCHAR")
            name = value;
        else if (key == "ENCODING")
            out.encodings[name] = std::stoll(value);
    }
    return out;
}
} // namespace

// DejaVu Sans Mono opened through Open Installed and saved as BDF keeps the
// characters beyond U+FFFF as their codes, the real names of the glyphs
// that have no character, and its monospaced spacing, as fontTools reads the
// face and FreeType the file; saved as FON, FreeType reads its weight as
// the face's (400: not bold).
TEST_F(InstalledFontCommands, DejaVuSansMonoKeepsItsCodesNamesSpacingAndWeightInBdfAndFon)
{
    const fs::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(face)) << "fonts-dejavu-core is not installed";
    CPQOpenInstalledDlg::LastFontName() = "DejaVu Sans Mono";
    CPQOpenInstalledDlg::LastFontFace() = {face, 0};
    // At 96 the 12 points become 12 * 96 / 72 = 16 pixels and the 24 become 32; the loop below
    // picks the 16 pixel font.
    SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 96;
    ASSERT_TRUE(t.App().OnCmdMsg(ID_OPEN_INSTALLED, CN_COMMAND, nullptr));
    CFontDocument* doc = nullptr;
    auto& all = LDocument::AllDocuments();
    for (int32_t i = 1; i <= all.GetCount(); ++i)
        if (auto* d = dynamic_cast<CFontDocument*>(all[i]); d && d->GetFont() && d->GetFont()->GetDimensions().PIXEL_SIZE == 16)
            doc = d;
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetFont()->GetNaming().FAMILY_NAME, "DejaVu Sans Mono");

    const pmtest::SFontToolsGlyphs reference = pmtest::ReadWithFontTools(face);
    // Guards against a reference that was read only in part, which would leave the comparison
    // little to check.
    ASSERT_GT(reference.glyphs.size(), 3000u);
    ASSERT_TRUE(reference.fixedPitch);
    const fs::path bdf = t.Folder().Path() / "mono.bdf";
    ASSERT_TRUE(doc->GetHandler()->SaveAs(bdf, kTypeBDF, false, nullptr, nullptr, false, false));
    SBdfFile saved = ReadBdf(bdf);
    size_t wide = 0, unmapped = 0;
    for (const auto& [name, codes] : reference.glyphs)
    {
        // Only a glyph's first code counts, and the empty test must come before front(). Glyphs
        // whose first code is at most 0xFFFF are skipped; a first code of 0x10000 is expected as
        // ENCODING 65536, and no code at all as -1.
        const bool beyond = !codes.empty() && codes.front() > 0xFFFF;
        if (!codes.empty() && !beyond)
            continue;
        SCOPED_TRACE(name);
        const auto found = saved.encodings.find(name);
        // Has to be fatal, because the next check dereferences the iterator.
        ASSERT_NE(found, saved.encodings.end()) << "the glyph keeps its own name";
        EXPECT_EQ(found->second, beyond ? int64_t(codes.front()) : -1);
        (beyond ? wide : unmapped) += 1;
    }
    // The exact count shows that the loop really met these glyphs; it depends on the characters in
    // the installed face.
    EXPECT_EQ(wide, 63u);
    EXPECT_GT(unmapped, 10u);
    EXPECT_EQ(saved.properties["SPACING"], "\"M\"");
    EXPECT_NE(saved.xlfd.find("-M-"), std::string::npos) << saved.xlfd;
    // The expected value is a tenth of the face's weight class, so 400 gives "40".
    EXPECT_EQ(saved.properties["RELATIVE_WEIGHT"], std::to_string(reference.weightClass / 10));
    // FreeType finds the characters beyond U+FFFF in the file.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face read = nullptr;
    ASSERT_EQ(FT_New_Face(library, bdf.c_str(), 0, &read), 0);
    for (const auto& [name, codes] : reference.glyphs)
        if (!codes.empty() && codes.front() > 0xFFFF)
        {
            // FreeType returns index 0 for a character it cannot find.
            EXPECT_NE(FT_Get_Char_Index(read, codes.front()), 0u) << name;
        }
    EXPECT_TRUE(FT_IS_FIXED_WIDTH(read));
    // The same pointer takes the FON face below, so the BDF face is released first.
    FT_Done_Face(read);

    const fs::path fon = t.Folder().Path() / "mono.fon";
    // The characters past the first 256 of its code page are left out.
    exportDespiteErrors = true;
    ASSERT_TRUE(doc->GetHandler()->SaveAs(fon, kTypeFON, true, nullptr, nullptr, false, false));
    ASSERT_EQ(FT_New_Face(library, fon.c_str(), 0, &read), 0);
    FT_WinFNT_HeaderRec header{};
    ASSERT_EQ(FT_Get_WinFNT_Header(read, &header), 0);
    EXPECT_EQ(header.weight, reference.weightClass);
    // Pins the reference as well, so the weight check cannot pass with the same wrong value on
    // both sides.
    EXPECT_EQ(reference.weightClass, 400);
    EXPECT_FALSE(read->style_flags & FT_STYLE_FLAG_BOLD);
    FT_Done_Face(read);
    FT_Done_FreeType(library);
}
