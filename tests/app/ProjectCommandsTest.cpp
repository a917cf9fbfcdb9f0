// The project window's Verify Project, Set of Images and Font Info commands,
// saving a project as a font set through the check console, and a bitmap
// font made from an outline font of a project, with the real dialogs.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "app/CMsgDlg.h"
#include "app/MessageBoxes.h"
#include "app/Resources.h"
#include "app/application/COpenOutlineDlg.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "core/CCmdUI.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontdoc/CFamily.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CPNGExportAction.h"
#include "fontdoc/PictureFileHooks.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CFONConverter.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CTTFConverter.h"
#include "fontviews/CExportImagesDlg.h"
#include "outline/files/ZNBReader.h"
#include "outline/font/FONT.h"
#include "fontviews/CNewFontDialog.h"
#include "fontviews/CReencodeFontDialog.h"
#include "metrics/fontinfo/CNewFontInfoDlg.h"
#include "metrics/fontinfo/CTTO_PQ_Cmap.h"
#include "bmpfont/CFontDimensions.h"
#include "metrics/fontinfo/CTTO_PQ_UPM.h"
#include "metrics/fontinfo/CTTO_PQ_Ranges.h"
#include "platform/CListBox.h"
#include "sfnt/TTReference.h"
#include "tests/app/AppTestSupport.h"
#include "tests/fontdoc/FontDocTestSupport.h"
#include "ui/windows/CFamilyDocFrame.h"
#include "ui/windows/CFamilyListView.h"

namespace fs = std::filesystem;

namespace
{
// Runs the commands in a started application whose modal dialogs never wait for a user. Each
// dialog goes through the hook set in SetUp, which records it, lets the test's answer act on it,
// and ends it if it is still open. A test sets answer, sends a command to the project window, and
// then compares what was shown with what the project or the disk holds.
class ProjectCommands : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgramHidden));
        // The texts are recorded before answer runs, because answer may end the dialog. A dialog
        // opened from inside an answer comes through this same hook again, so answer has to tell
        // the dialogs apart, and shown lists the outer one first.
        CDialog::SetModalHook([this](CDialog& d) {
            shown.push_back(d.GetTemplateId());
            if (auto* message = dynamic_cast<CMsgDlg*>(&d))
                messages.push_back(message->message);
            if (auto* console = dynamic_cast<CErrorsConsoleDialog*>(&d))
                consoles.push_back(console->m_text);
            if (answer)
                answer(d);
            // A dialog that the answer left open is ended here, or the command would wait in it
            // forever. Without an answer a test therefore gets Cancel, except from the save
            // question, which ends with 1.
            if (!d.IsEnded())
                d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
        });
    }
    void TearDown() override
    {
        StopApp();
        CExportImagesDlg::SetFolderChooser(nullptr);
        SetSaveDialogRunner(nullptr);
    }
    static CFamilyDocFrame* FrameOf(CFamilyDocument* doc)
    {
        return dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(doc->GetDocumentWindow()));
    }
    // AddFont puts fonts straight into the storage, so the list is rebuilt first to have a row for
    // the position. A position is family, style and font, counted from 1, and 0 stands for the row
    // above: {1, 0, 0} is the first family, {1, 1, 0} its first style and {1, 1, 1} that style's
    // first font.
    static void SelectRow(CFamilyDocument* doc, const SProjectPosition& p)
    {
        CFamilyView& list = *FrameOf(doc)->GetListView();
        list.Rebuild();
        list.SelectItem(p);
    }
    // Asks the frame the way a menu does before it is shown: the update handler sets the state of
    // ui, and nothing is carried out.
    static bool Enabled(CFamilyDocument* doc, UINT id)
    {
        CCmdUI ui(id);
        FrameOf(doc)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.IsEnabled();
    }
    // A failed ASSERT only returns from this helper. The calling test is marked as failed but goes
    // on with its next line.
    static void Command(CFamilyDocument* doc, UINT id) { ASSERT_TRUE(FrameOf(doc)->OnCmdMsg(id, CN_COMMAND, nullptr)); }
    // A one-glyph font of the family in the style (0 plain, 1 bold).
    static void AddFont(CFamilyDocument* doc, const std::string& family, int16_t familyId, int32_t style)
    {
        // The raw font is released from its smart pointer because the handler takes it over;
        // keeping the smart pointer as owner would delete the font twice.
        CFontHandler* h = CFontHandler::CreateForFont(OneGlyphFont(family).release(), false);
        SFontNamingInfo naming;
        naming.FAMILY_NAME = family;
        naming.macFamilyId = familyId;
        CStyleInfo record;
        record.MAC_FONT_STYLE = style;
        doc->GetStorage().AddFont(naming, record, h, false, false);
        doc->MarkChanged(true);
    }
    void Clear()
    {
        shown.clear();
        messages.clear();
        consoles.clear();
    }

    StBuiltInCodePages pages;
    // The template ids are in the order in which the dialogs appeared, so comparing the whole
    // vector also proves that no other dialog came up.
    std::vector<UINT> shown;
    std::vector<std::string> messages, consoles;
    std::function<void(CDialog&)> answer;
};

// Returns the bare names, sorted by the set, so the order in which the file system lists them does
// not matter. With the error code passed in, a folder that cannot be opened gives an empty set
// instead of an exception.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        out.insert(e.path().filename().string());
    return out;
}
} // namespace

// Verify Project shows its result and changes nothing.
TEST_F(ProjectCommands, VerifyProjectShowsWhatItFound)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Checked.fon", kTypeFON);
    AddFont(doc, "Alpha", 400, 0);
    ASSERT_TRUE(Enabled(doc, 32889));
    Clear();
    Command(doc, 32889);
    EXPECT_EQ(shown, (std::vector<UINT>{IDD_MSGDLG}));
    EXPECT_EQ(messages, (std::vector<std::string>{"The project does not have any known problems."}));

    // Beta gets Alpha's family id 400 but becomes a family of its own, as the two names differ. It
    // has to be looked up before its name is cleared, since FindFamily goes by the name. That
    // leaves two problems to report: the empty name and the shared id.
    AddFont(doc, "Beta", 400, 0);
    doc->GetStorage().GetFamily(doc->GetStorage().FindFamily("Beta"))->GetNaming().FAMILY_NAME.clear();
    Clear();
    Command(doc, 32889);
    EXPECT_EQ(shown, (std::vector<UINT>{IDD_ERRORS_CONSOLE}));
    ASSERT_EQ(consoles.size(), 1u);
    EXPECT_NE(consoles[0].find("Empty family name"), std::string::npos) << consoles[0];
    EXPECT_NE(consoles[0].find("is another family's too"), std::string::npos) << consoles[0];
    // Both families must still have id 400: the command reports the clash and does not renumber
    // either of them.
    for (int32_t f = 1; f <= doc->GetStorage().GetCount(); ++f)
        EXPECT_EQ(doc->GetStorage().GetFamily(f)->GetNaming().macFamilyId, 400);
}

// Verify Project loads the fonts it checks and lets them go again; a font
// that was in memory before stays there.
TEST_F(ProjectCommands, VerifyProjectLeavesNoFontLoadedThatItLoaded)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Loaded.fnp", kTypeProject);
    AddFont(doc, "Alpha", 400, 0);
    AddFont(doc, "Alpha", 400, 1);
    AddFont(doc, "Beta", 401, 0);
    // Out of memory, kept aside where loading finds them.
    CProjectStorage& storage = doc->GetStorage();
    // AddFont hands over fonts that are in memory, which would make the check below meaningless.
    // All are released first, then one is loaded again as the font that was there before; the
    // other two are the bold Alpha at {1, 2, 1} and Beta at {2, 1, 1}.
    storage.ReleaseAllFonts(true);
    CFontHandler* kept = storage.GetFontHandler(SProjectPosition{1, 1, 1});
    ASSERT_TRUE(kept->Load(true));
    std::vector<CFontHandler*> others;
    for (const SProjectPosition& p : {SProjectPosition{1, 2, 1}, SProjectPosition{2, 1, 1}})
    {
        others.push_back(storage.GetFontHandler(p));
        ASSERT_FALSE(others.back()->IsLoaded());
    }
    Clear();
    Command(doc, 32889);
    EXPECT_EQ(messages, (std::vector<std::string>{"The project does not have any known problems."}));
    EXPECT_TRUE(kept->IsLoaded());
    for (CFontHandler* h : others)
        EXPECT_FALSE(h->IsLoaded()) << h->FormatTitle();

    // A check that fails lets them go as well.
    storage.GetFamily(2)->GetNaming().FAMILY_NAME.clear();
    Clear();
    Command(doc, 32889);
    EXPECT_EQ(consoles.size(), 1u);
    EXPECT_TRUE(kept->IsLoaded());
    for (CFontHandler* h : others)
        EXPECT_FALSE(h->IsLoaded()) << h->FormatTitle();
}

// Saving the project as a font set: the check console lists the family
// without a name; "Save what is possible" writes the other one only.
TEST_F(ProjectCommands, SaveWhatIsPossibleInTheCheckConsoleWritesWhatPassed)
{
    const fs::path path = t.Folder().Path() / "Possible.fon";
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, path, kTypeFON);
    AddFont(doc, "Alpha", 400, 0);
    AddFont(doc, "Gamma", 401, 0);
    doc->GetStorage().GetFamily(doc->GetStorage().FindFamily("Gamma"))->GetNaming().FAMILY_NAME.clear();
    // Presses button 1209 of the check console, the one that saves what is possible. Other dialogs
    // are left to the hook, which would cancel this one too, and then no file would be written.
    answer = [](CDialog& d) {
        if (d.GetTemplateId() == IDD_CHECK_CONSOLE)
            d.SendMessage(WM_COMMAND, MAKEWPARAM(1209, BN_CLICKED), LPARAM(d.GetDlgItemWidget(1209)));
    };
    Clear();
    doc->Save();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), IDD_CHECK_CONSOLE), 1);
    ASSERT_TRUE(fs::exists(path));
    std::string project;
    std::vector<SFonFont> fonts;
    CFONConverter reader;
    // The saved file is read back with a converter of its own rather than judged by the open
    // project, which still has both families.
    ASSERT_EQ(reader.ReadFonts(path, project, fonts), 0);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].naming.FAMILY_NAME, "Alpha");
}

// Set of Images of a family row: one folder of PNG files per font, each
// accepted by pngcheck.
TEST_F(ProjectCommands, SetOfImagesWritesAFolderPerFont)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Export.fnp", kTypeProject);
    doc->Save();
    AddFont(doc, "Alpha", 400, 0);
    AddFont(doc, "Alpha", 400, 1);
    EXPECT_FALSE(Enabled(doc, 32898)) << "nothing selected";
    EXPECT_FALSE(Enabled(doc, 32896)) << "nothing selected";
    EXPECT_FALSE(Enabled(doc, 32897)) << "the outline export is not built";
    SelectRow(doc, SProjectPosition{1, 0, 0});
    ASSERT_TRUE(Enabled(doc, 32898));

    const fs::path base = t.Folder().Path() / "pictures";
    fs::create_directories(base);
    // Takes the place of the system's folder dialog, which the modal hook does not see. Returning
    // true stands for a folder that was chosen.
    CExportImagesDlg::SetFolderChooser([&](fs::path& folder) {
        folder = base;
        return true;
    });
    answer = [](CDialog& d) {
        if (d.GetTemplateId() == CExportImagesDlg::kTemplateId)
            d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(d.GetDlgItemWidget(IDOK)));
    };
    Clear();
    Command(doc, 32898);
    EXPECT_EQ(shown, (std::vector<UINT>{CExportImagesDlg::kTemplateId})) << "asked once for both fonts";
    const std::set<std::string> folders = Entries(base);
    // Both fonts are called Alpha, so the second folder needs a number to keep its pictures apart
    // from those of the first.
    ASSERT_EQ(folders, (std::set<std::string>{"Alpha", "Alpha1"}));
    for (const std::string& folder : folders)
    {
        const std::set<std::string> files = Entries(base / folder);
        ASSERT_EQ(files.size(), 1u) << folder;
        const fs::path png = base / folder / *files.begin();
        EXPECT_EQ(png.extension(), ".png");
        // The exit status is 0 only if pngcheck ran and found no error, so the tool must be
        // installed. The quotes keep a path with spaces in one piece for the shell.
        EXPECT_EQ(std::system(("pngcheck -q '" + png.string() + "' >/dev/null").c_str()), 0) << png;
    }

    // Cancel in the options dialog writes nothing more.
    answer = nullptr;
    Command(doc, 32898);
    EXPECT_EQ(Entries(base).size(), 2u);
}

// Export Image of the selected fonts: the Save dialog for each font, with its
// project family name proposed, and one picture each through the picture
// writer; grey without a font selected or without the writer.
TEST_F(ProjectCommands, ExportImageWritesAPicturePerSelectedFont)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Pictures.fnp", kTypeProject);
    doc->Save();
    AddFont(doc, "Alpha", 400, 0);
    AddFont(doc, "Alpha", 400, 1);
    AddFont(doc, "Beta", 401, 0);
    EXPECT_FALSE(Enabled(doc, 32896)) << "nothing selected";
    SelectRow(doc, SProjectPosition{1, 0, 0});
    ASSERT_TRUE(Enabled(doc, 32896));

    const fs::path folder = t.Folder().Path() / "pictures";
    fs::create_directories(folder);
    std::vector<std::string> proposed;
    // Both fonts propose the name Alpha, so the number of calls so far is added to the file name;
    // otherwise the second picture would overwrite the first. The name is recorded before it is
    // counted, which gives Alpha1.png and then Alpha2.png.
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, fs::path& chosen) {
        proposed.push_back(request.proposedName);
        chosen = folder / (request.proposedName + std::to_string(proposed.size()) + ".png");
        return true;
    });
    Clear();
    Command(doc, 32896);
    // Beta is not under the selected family row, so only the two Alpha fonts may ask for a name.
    EXPECT_EQ(proposed, (std::vector<std::string>{"Alpha", "Alpha"}));
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(Entries(folder), (std::set<std::string>{"Alpha1.png", "Alpha2.png"}));
    for (const char* name : {"Alpha1.png", "Alpha2.png"})
    {
        const std::string file = (folder / name).string();
        EXPECT_EQ(std::system(("pngcheck -q '" + file + "' >/dev/null").c_str()), 0) << file;
        // ImageMagick finds the glyph's two ink pixels.
        const std::string ink = (t.Folder().Path() / "ink.txt").string();
        // The picture is inverted so that dark ink becomes white, then cut to pure 0 and 1. The
        // mean times the area is then the number of ink pixels: in a picture of 8 by 8, two of
        // them give a mean of 2/64, and times 64 that is 2 again.
        const std::string count = "convert '" + file + "' -colorspace Gray -negate -threshold 50% " +
                                  "-format '%[fx:round(mean*w*h)]' info: > '" + ink + "'";
        ASSERT_EQ(std::system(count.c_str()), 0) << count;
        std::ifstream in(ink);
        std::string pixels;
        in >> pixels;
        EXPECT_EQ(pixels, "2") << file;
    }

    // Cancel in the Save dialog writes nothing for that font.
    SetSaveDialogRunner([](const SSaveDialogRequest&, fs::path&) { return false; });
    Command(doc, 32896);
    EXPECT_EQ(Entries(folder).size(), 2u);

    // Without the application's picture writer the command is grey.
    const SPictureFileHooks installed = PictureFileHooks();
    PictureFileHooks().save = nullptr;
    EXPECT_FALSE(Enabled(doc, 32896));
    PictureFileHooks() = installed;
    EXPECT_TRUE(Enabled(doc, 32896));
}

// Export Outline Font of the selected fonts with "SaveZNB" set: the trace
// settings once, then a Save dialog and a ZNB file per font that reads back
// with the font's glyph.
TEST_F(ProjectCommands, ExportOutlineFontSavesAZnbFilePerSelectedFont)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Outlines.fnp", kTypeProject);
    doc->Save();
    AddFont(doc, "Alpha", 400, 0);
    AddFont(doc, "Alpha", 400, 1);
    EXPECT_FALSE(Enabled(doc, 32897)) << "nothing selected";
    SelectRow(doc, SProjectPosition{1, 0, 0});
    ASSERT_TRUE(Enabled(doc, 32897));

    // The option sends the export down the ZNB path. It is set back to 0 right after the command,
    // before any ASSERT can leave the test.
    t.App().m_options.SaveZNB = 1;
    const fs::path folder = t.Folder().Path() / "znb";
    fs::create_directories(folder);
    std::vector<std::string> proposed;
    SetSaveDialogRunner([&](const SSaveDialogRequest& request, fs::path& chosen) {
        proposed.push_back(request.proposedName + request.defaultExtension);
        // The path is chosen without an extension. The file names compared below end in .znb, so
        // the export has to add it.
        chosen = folder / (request.proposedName + std::to_string(proposed.size()));
        return true;
    });
    Clear();
    // The tracing options (template 285) are asked once, for all the fonts.
    answer = [](CDialog& d) {
        if (d.GetTemplateId() == 285)
            d.OnOK();
    };
    Command(doc, 32897);
    answer = nullptr;
    t.App().m_options.SaveZNB = 0;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 285u), 1);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(proposed, (std::vector<std::string>{"Alpha.znb", "Alpha.znb"}));
    ASSERT_EQ(Entries(folder), (std::set<std::string>{"Alpha1.znb", "Alpha2.znb"}));
    for (const char* name : {"Alpha1.znb", "Alpha2.znb"})
    {
        ZNBReader reader(folder / name);
        FONT* font = nullptr;
        EXPECT_EQ(1, reader.ReadFont(font, nullptr, 0)) << name;
        // ReadFont hands the font back through the pointer and the caller has to delete it. It
        // gets its owner before the ASSERT, so it is freed on an early return as well; a null
        // pointer does no harm there.
        std::unique_ptr<FONT> owned(font);
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(1, font->GetGlyphCount()) << name;
        EXPECT_EQ("Alpha", font->info.familyName);
    }
}

// Opening the outline font of a project asks whether to rasterize; OK and the
// New Font dialog make a bitmap font of the outlines in the same style.
TEST_F(ProjectCommands, OutlineFontOfAProjectBecomesARasterizedBitmapFont)
{
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(dejavu)) << "fonts-dejavu-core is not installed";
    const fs::path copy = t.Folder().Path() / "Mono.ttf";
    // The test opens a copy in its own folder, so the installed font stays out of reach of
    // whatever the project does with its file.
    fs::copy_file(dejavu, copy);
    auto* converter = dynamic_cast<CFamilyFileConverter*>(t.App().m_fontStorage.FindStorage(kTypeSfnt, kCanRead));
    ASSERT_NE(converter, nullptr);
    auto* doc = dynamic_cast<CFamilyDocument*>(converter->OpenFile(t.App().m_fontStorage, copy));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetStorage().CountFonts(false), 1);
    CFontHandler* outline = doc->GetStorage().GetFontHandler(SProjectPosition{1, 1, 1});
    ASSERT_TRUE(outline->GetLocation().IsOutline());

    // Cancel asks nothing more and makes nothing.
    Clear();
    EXPECT_EQ(doc->OpenItem(SProjectPosition{1, 1, 1}), nullptr);
    EXPECT_EQ(shown, (std::vector<UINT>{COpenOutlineDlg::kTemplateId}));
    EXPECT_EQ(doc->GetStorage().CountFonts(false), 1);

    // Two dialogs come one after the other: the first must have Rasterize chosen before its OK,
    // the second is accepted with the values it proposes.
    answer = [](CDialog& d) {
        if (d.GetTemplateId() == COpenOutlineDlg::kTemplateId)
        {
            d.CheckRadioButton(COpenOutlineDlg::kIdRasterize, COpenOutlineDlg::kIdLeaveBlank,
                               COpenOutlineDlg::kIdRasterize);
            d.OnOK();
        }
        else if (d.GetTemplateId() == kIdNewFontTemplate)
            d.OnOK();
    };
    Clear();
    LDocument* made = doc->OpenItem(SProjectPosition{1, 1, 1});
    EXPECT_EQ(shown, (std::vector<UINT>{COpenOutlineDlg::kTemplateId, kIdNewFontTemplate}));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(OutlineRasterizeChoice());
    EXPECT_EQ(outline->GetDocument(), nullptr) << "the outline font itself gets no document";
    CProjectStorage& storage = doc->GetStorage();
    ASSERT_EQ(storage.CountFonts(false), 2);
    ASSERT_EQ(storage.GetCount(), 1) << "the new font is in the outline font's family";
    // The new font shares the style with the outline font, and its place among them is not taken
    // for granted. The loop goes through the style, counted from 1, and picks the font that is not
    // an outline.
    CFontHandler* bitmap = nullptr;
    for (int32_t i = 1; i <= storage.GetStyle(1, 1)->GetCount(); ++i)
        if (!storage.GetFontHandler(SProjectPosition{1, 1, i})->GetLocation().IsOutline())
            bitmap = storage.GetFontHandler(SProjectPosition{1, 1, i});
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(bitmap->GetLoadedFont());
    const CBmpFont& font = *bitmap->GetLoadedFont();
    EXPECT_EQ(font.GetNaming().FAMILY_NAME, "DejaVu Sans Mono");
    // Rasterized: the letter A has ink.
    const GlyphIndexEx a = font.FindByUnicode(0x41);
    ASSERT_GE(a.glyph, 0);
    const CGlyph& glyph = *font.GetGlyph(a.glyph);
    ASSERT_TRUE(glyph.HasBitmap());
    // Counts bytes that are not zero rather than pixels, which is enough to tell a drawn glyph
    // from a blank one.
    int ink = 0;
    for (int32_t n = 0; n < glyph.GetRowBytes() * glyph.GetHeight(); ++n)
        ink += glyph.GetBitmap()[n] != 0;
    EXPECT_GT(ink, 0);
}

// Font Info of a project row opens the Font Info dialog; a font loaded for
// it goes back out of memory afterwards.
TEST_F(ProjectCommands, FontInfoOpensForTheSelectedRow)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Info.fnp", kTypeProject);
    doc->Save();
    AddFont(doc, "Alpha", 400, 0);
    EXPECT_FALSE(Enabled(doc, 40553)) << "nothing selected";
    // The same command has to work from a family row, a style row and a font row. The hook cancels
    // the dialog each time, so nothing is written between the rounds.
    for (const SProjectPosition& row : {SProjectPosition{1, 0, 0}, SProjectPosition{1, 1, 0}, SProjectPosition{1, 1, 1}})
    {
        SelectRow(doc, row);
        ASSERT_TRUE(Enabled(doc, 40553));
        Clear();
        Command(doc, 40553);
        EXPECT_EQ(shown, (std::vector<UINT>{kIdFontInfoDialog}));
    }
    EXPECT_FALSE(doc->GetStorage().GetFontHandler(SProjectPosition{1, 1, 1})->IsLoaded());
}

namespace
{
// The list position of the Unicode block holding the value.
int RangeItemOf(uint32_t value)
{
    int item = 0;
    for (int i = 0; const TTUnicodeRangeEntry* e = GetUnicodeRangeEntry(i); ++i)
    {
        // Table entries with a negative bit have no line in the list and must not be counted. If
        // the entry at index 2 were such a one, the entry at index 3 would be list item 2. The
        // result is thus a list position and not a table index, and -1 means that no listed block
        // holds the value.
        if (e->bit < 0)
            continue;
        if (e->first <= value && value <= e->last)
            return item;
        ++item;
    }
    return -1;
}

// Sends the page what a press of the button would send: the id and the click notification packed
// into one parameter, and the button's widget in the other.
void Click(CDialog& page, UINT id)
{
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(page.GetDlgItemWidget(id)));
}
} // namespace

// "Auto" on the Unicode ranges page of a style row counts the glyphs of
// every bitmap font of the style, loading a font that is not in memory
// for the count only.
TEST_F(ProjectCommands, FontInfoRangesAutoCountsTheStylesFonts)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Ranges.fnp", kTypeProject);
    doc->Save();
    AddFont(doc, "Alpha", 400, 0);
    auto greek = OneGlyphFont("Alpha");
    // The glyph's own code is replaced by Greek alpha, so this font adds a block that the first
    // font does not have. If it were left out of the count, the Greek line would stay unchecked.
    greek->GetGlyph(0)->ClearUnicodes();
    greek->GetGlyph(0)->AddUnicode(0x3B1);
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Alpha";
    naming.macFamilyId = 400;
    doc->GetStorage().AddFont(naming, CStyleInfo(), CFontHandler::CreateForFont(greek.release(), false), false, false);
    // The added font has the same family name and a default style record, and the test relies on
    // it joining the first font's style, as font 2.
    CFontHandler* second = doc->GetStorage().GetFontHandler(SProjectPosition{1, 1, 2});
    ASSERT_NE(second, nullptr);
    second->ReleaseFont(true);
    ASSERT_FALSE(second->IsLoaded());
    const int latin = RangeItemOf(0x41), greekItem = RangeItemOf(0x3B1), cyrillic = RangeItemOf(0x430);
    ASSERT_GE(latin, 0);
    ASSERT_GE(greekItem, 0);
    ASSERT_GE(cyrillic, 0);

    {
        std::vector<int> checks;
        answer = [&](CDialog& d) {
            auto* info = dynamic_cast<CNewFontInfoDlg*>(&d);
            if (!info)
                return;
            const int32_t index = info->FindPageOfType(kPageRanges);
            ASSERT_GE(index, 0);
            ASSERT_TRUE(info->SwitchToPage(index));
            auto* page = dynamic_cast<CTTO_PQ_Ranges*>(info->GetPage(index));
            ASSERT_NE(page, nullptr);
            // Cyrillic is checked by hand although neither font has such a glyph. Auto has to take
            // the check away again, which is why exactly two checks are expected below.
            page->GetList().SetCheck(cyrillic, 1);
            Click(*page, kIdRangesAuto);
            for (int i = 0; i < page->GetList().GetCount(); ++i)
                checks.push_back(page->GetList().GetCheck(i));
            info->OnCancel();
        };
        SelectRow(doc, SProjectPosition{1, 1, 0});
        Command(doc, 40553);
        // An ASSERT inside the answer leaves only the answer, and checks then stays empty. This
        // size check keeps the test from indexing into it.
        ASSERT_EQ(checks.size(), 94u);
        EXPECT_EQ(checks[size_t(latin)], 1);
        EXPECT_EQ(checks[size_t(greekItem)], 1) << "the font out of memory is counted";
        EXPECT_EQ(std::count(checks.begin(), checks.end(), 1), 2);
        EXPECT_FALSE(second->IsLoaded()) << "loaded for the count only";
    }
}

// "Reencode..." on the encoding page of a family row: the Reencode dialog,
// the confirmation, then every bitmap font of the family and the family's
// record take the chosen code page; the page shows it, and Cancel of Font
// Info keeps what was done at once.
TEST_F(ProjectCommands, FontInfoReencodeChangesTheFamilysFonts)
{
    ASSERT_GE(CodePageArray::Global()->GetCount(), 3);
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Reencode.fnp", kTypeProject);
    doc->Save();
    AddFont(doc, "Alpha", 400, 0);
    AddFont(doc, "Alpha", 400, 1);
    CFamily& family = *doc->GetStorage().GetFamily(1);
    family.GetNaming().SetCodePage(1, false);
    family.GetNaming().ENC_MODE = kEncodingCodePage;
    // Clears the mark that AddFont left, so that a modified project at the end of a round can only
    // come from the re-encoding.
    doc->SetModified(false);
    const int32_t chosen = 3;
    CFontHandler* first = doc->GetStorage().GetFontHandler(SProjectPosition{1, 1, 1});
    ASSERT_TRUE(first->Load(true));
    const int32_t fontCodePage = first->GetLoadedFont()->GetNaming().codePageIndex;
    // If the font already had the chosen code page, the test could not tell a re-encoded font from
    // an untouched one.
    ASSERT_NE(fontCodePage, chosen);

    // The refusal comes first, while the family still has code page 1 and the project is
    // unmodified. After a confirmed round there would be nothing left to show that No changes
    // nothing.
    for (const bool confirm : {false, true})
    {
        std::string question;
        int32_t shownCodePage = -1;
        answer = [&](CDialog& d) {
            if (auto* info = dynamic_cast<CNewFontInfoDlg*>(&d))
            {
                const int32_t index = info->FindPageOfType(kPageCmap);
                ASSERT_GE(index, 0);
                ASSERT_TRUE(info->SwitchToPage(index));
                auto* page = dynamic_cast<CTTO_PQ_Cmap*>(info->GetPage(index));
                ASSERT_NE(page, nullptr);
                ASSERT_TRUE(page->CanReencode());
                ASSERT_TRUE(page->GetDlgItem(kIdCmapReencode)->IsWindowEnabled());
                // The click returns only after the Reencode dialog and the question have both come
                // through this same answer and ended. The code page read on the next line is
                // therefore the one the page shows afterwards.
                Click(*page, kIdCmapReencode);
                shownCodePage = page->m_codePage;
                info->OnCancel();
            }
            else if (d.GetTemplateId() == CReencodeFontDialog::kTemplate)
            {
                auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(1414));
                ASSERT_NE(list, nullptr);
                list->SetCurSel(chosen - 1);
                d.SendMessage(WM_COMMAND, MAKEWPARAM(1414, LBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1414)));
                d.OnOK();
            }
            else if (auto* message = dynamic_cast<CMsgDlg*>(&d))
            {
                question = message->message;
                d.EndDialog(confirm ? IDYES : IDNO);
            }
        };
        SelectRow(doc, SProjectPosition{1, 0, 0});
        Command(doc, 40553);
        // The message dialog shows the question below the text.
        EXPECT_EQ(question.rfind("By pressing the Yes button you will reencode 2 font(s) from the family 'Alpha'. "
                                 "This operation is not undoable.",
                                 0),
                  0u)
            << question;
        const int32_t expected = confirm ? chosen : 1;
        // Refused, the page and the family keep code page 1 and the fonts keep their own;
        // confirmed, all of them have 3. Font Info itself is cancelled in both rounds, so the
        // change cannot come from its OK.
        EXPECT_EQ(shownCodePage, expected);
        EXPECT_EQ(family.GetNaming().codePageIndex, expected);
        for (int32_t style = 1; style <= 2; ++style)
        {
            CFontHandler* h = doc->GetStorage().GetFontHandler(SProjectPosition{1, style, 1});
            ASSERT_TRUE(h->Load(true));
            EXPECT_EQ(h->GetLoadedFont()->GetNaming().codePageIndex, confirm ? chosen : fontCodePage);
        }
        EXPECT_EQ(doc->IsModified(), confirm);
    }
}

// Font Info of a font row with Ctrl held shows the family's encoding; a
// re-encoding while the dialog is open keeps the font the dialog edits in
// memory, so OK still writes into it.
TEST_F(ProjectCommands, FontInfoOfAFontSurvivesAReencodeOfItsFamily)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Held.fnp", kTypeProject);
    doc->Save();
    AddFont(doc, "Alpha", 400, 0);
    doc->GetStorage().GetFamily(1)->GetNaming().ENC_MODE = kEncodingCodePage;
    CFontHandler* handler = doc->GetStorage().GetFontHandler(SProjectPosition{1, 1, 1});
    // The font is out of memory when the command starts, so the dialog has to load it. The
    // re-encoding meets it loaded in this way and must not release it while the dialog still edits
    // it.
    handler->ReleaseFont(true);
    auto& hooks = CFontDocument::EditingHooks();
    // The editing hooks are shared, so the former Ctrl test is kept and put back straight after
    // the command, ahead of the ASSERT that could end the test early.
    const auto control = hooks.isControlDown;
    hooks.isControlDown = [] { return true; };
    answer = [&](CDialog& d) {
        if (auto* info = dynamic_cast<CNewFontInfoDlg*>(&d))
        {
            const int32_t cmap = info->FindPageOfType(kPageCmap);
            ASSERT_GE(cmap, 0);
            ASSERT_TRUE(info->SwitchToPage(cmap));
            Click(*info->GetPage(cmap), kIdCmapReencode);
            const int32_t sizes = info->FindPageOfType(kPageUPM);
            ASSERT_GE(sizes, 0);
            ASSERT_TRUE(info->SwitchToPage(sizes));
            // The size is entered after the re-encoding, so OK has to write into the same font
            // that has just been given its new code page.
            info->GetPage(sizes)->SetDlgItemText(kIdUPMPixelSize, "23");
            info->OnOK();
        }
        else if (d.GetTemplateId() == CReencodeFontDialog::kTemplate)
        {
            auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(1414));
            list->SetCurSel(1);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(1414, LBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(1414)));
            d.OnOK();
        }
        else if (dynamic_cast<CMsgDlg*>(&d))
            d.EndDialog(IDYES);
    };
    SelectRow(doc, SProjectPosition{1, 1, 1});
    Command(doc, 40553);
    hooks.isControlDown = control;
    EXPECT_FALSE(handler->IsLoaded());
    ASSERT_TRUE(handler->Load(true));
    CBmpFont& font = *handler->GetLoadedFont();
    EXPECT_EQ(font.GetNaming().codePageIndex, 2);
    EXPECT_EQ(font.GetDimensions().PIXEL_SIZE, 23) << "written into the font the dialog edits";
}
