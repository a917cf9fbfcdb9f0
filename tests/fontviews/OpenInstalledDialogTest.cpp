// The Open Installed Font dialog: its faces are fontconfig's (the family
// names those of `fc-list : family`), the sizes text is parsed onto whole
// pixels, resolutions out of range are refused, and Import makes one bitmap
// font per size of the chosen face.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <tuple>

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/ColorTableArray.h"
#include "core/AppServices.h"
#include "fontviews/CKVImportSheet.h"
#include "fontviews/CPQOpenInstalledDlg.h"
#include "platform/CListCtrl.h"
#include "platform/InstalledFonts.h"
#include "tests/common/PrivateFonts.h"
#include "tests/common/RunCommand.h"

using namespace actiondlg_test;

namespace
{
// The family names fc-list prints (names separated by commas; a backslash
// escapes the next character): every one, or the first of each line.
std::set<std::string> FcListFamilies(bool firstOnly = false)
{
    std::set<std::string> names;
    FILE* pipe = popen("fc-list : family", "r");
    if (!pipe)
        return names;
    std::string name;
    bool escaped = false, first = true;
    for (int c; (c = std::fgetc(pipe)) != EOF;)
    {
        if (escaped)
            name.push_back(char(c)), escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == ',' || c == '\n')
        {
            if ((first || !firstOnly) && !name.empty())
                names.insert(name);
            name.clear();
            first = c == '\n';
        }
        else
            name.push_back(char(c));
    }
    pclose(pipe);
    return names;
}

// The preview's picture: how many of its pixels are ink (darker than mid
// grey) and how many are neither black nor white.
struct SPreviewPixels
{
    int ink = 0;
    int grey = 0;
};

SPreviewPixels PaintPreview(CPQOpenInstalledDlg& d)
{
    SPreviewPixels out;
    QWidget* w = d.Preview().GetSafeHwnd();
    if (!w)
        return out;
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inside the border.
    for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x)
        {
            const int v = qGray(shot.pixel(x, y));
            out.ink += v < 128;
            out.grey += v > 0 && v < 255;
        }
    return out;
}

// A listed face of that name and font type.
InstalledFontEntry FaceEntry(const char* name, int32_t type)
{
    InstalledFontEntry e;
    e.fullName = name;
    e.family = name;
    e.type = type;
    return e;
}

class OpenInstalled : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        LoadTestCatalogues();
        mOldApp = SetAppServices(&mApp);
        if (!ColorTableArray::Global())
        {
            mTables = std::make_unique<ColorTableArray>();
            mTables->AddStandardTables();
        }
        if (!SAppOptions::Current())
            mOptions = std::make_unique<SAppOptions>();
        SAppOptions::Current()->SetDefaults();
        CPQOpenInstalledDlg::LastFontName() = "DejaVu Sans";
        CPQOpenInstalledDlg::ImportOutlines() = true;
    }
    void TearDown() override
    {
        SetAppServices(mOldApp);
        ActionDialogFixture::TearDown();
    }
    static intptr_t Run(CPQOpenInstalledDlg& dialog, const std::function<void(CPQOpenInstalledDlg&)>& body)
    {
        CDialog::SetModalHook([&](CDialog& d) {
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            body(dialog);
            if (!d.IsEnded())
                d.OnCancel();
        });
        const intptr_t answer = dialog.DoModal();
        CDialog::SetModalHook(nullptr);
        return answer;
    }
    RecordingServices mApp;
    IAppServices* mOldApp = nullptr;
    std::unique_ptr<ColorTableArray> mTables;
    std::unique_ptr<SAppOptions> mOptions;
};
} // namespace

TEST(PointSizes, TokensAreClampedMovedOntoPixelsAndKeptOnce)
{
    EXPECT_EQ(ParsePointSizes("12, 12 abc 0 5000", 72), (std::vector<int32_t>{12, 1, 1024}));
    EXPECT_EQ(ParsePointSizes("10 11", 96), (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(ParsePointSizes("", 96), std::vector<int32_t>{});
    EXPECT_EQ(ParsePointSizes("9.12\t18\n24\r36", 72), (std::vector<int32_t>{9, 12, 18, 24, 36}));
    // 1024 points at 300 dpi are 4267 pixels: clamped to 2048 pixels, 492 points.
    EXPECT_EQ(ParsePointSizes("1024", 300), std::vector<int32_t>{492});
    // No resolution is not a division by zero.
    EXPECT_EQ(ParsePointSizes("12", 0).size(), 1u);
    std::string many;
    for (int i = 1; i <= 100; ++i)
        many += std::to_string(i) + " ";
    EXPECT_EQ(ParsePointSizes(many, 72).size(), 77u) << "the first 259 characters, at most 77 sizes";
}

TEST_F(OpenInstalled, ListsFontconfigsFacesAndImportsDejaVuSansAtEverySize)
{
    SAppOptions::Current()->MultiPointSizes = "12 24";
    SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 96;
    SAppOptions::Current()->ColorMode = 1;
    SAppOptions::Current()->BDFDefaults[8] = 1;
    CPQOpenInstalledDlg dialog;
    EXPECT_EQ(IDOK, Run(dialog, [](CPQOpenInstalledDlg& d) {
                  std::set<std::string> families;
                  for (const InstalledFontEntry& e : d.Entries())
                  {
                      EXPECT_NE(e.fullName[0], '@');
                      families.insert(e.family);
                  }
                  // Each face of a file once, in name order (one font in
                  // two files twice, by file).
                  for (size_t i = 1; i < d.Entries().size(); ++i)
                  {
                      const InstalledFontEntry& a = d.Entries()[i - 1];
                      const InstalledFontEntry& b = d.Entries()[i];
                      EXPECT_LT(std::tie(a.fullName, a.file, a.faceIndex), std::tie(b.fullName, b.file, b.faceIndex));
                  }
                  const std::set<std::string> listed = FcListFamilies();
                  ASSERT_FALSE(listed.empty());
                  for (const std::string& f : families)
                      EXPECT_TRUE(listed.count(f)) << f;
                  // The last font chosen is chosen again.
                  ASSERT_GE(d.SelectedEntry(), 0);
                  EXPECT_EQ(d.Entries()[size_t(d.SelectedEntry())].fullName, "DejaVu Sans");
                  EXPECT_EQ(d.GetDlgItemText(CPQOpenInstalledDlg::kIdFontName), "DejaVu Sans");
                  EXPECT_EQ(d.Sizes(), (std::vector<int32_t>{12, 24}));
                  CListCtrl& list = d.FontList();
                  EXPECT_EQ(list.GetItemCount(), int(d.Entries().size()));
                  const int row = list.GetNextItem(-1, LVNI_SELECTED);
                  ASSERT_GE(row, 0);
                  EXPECT_EQ(int32_t(list.GetItemData(row)), d.SelectedEntry());
                  EXPECT_EQ(list.GetItemText(row, 1), "DejaVu Sans");
                  EXPECT_EQ(list.GetItemImage(row), 0) << "a TrueType face";
                  Click(d, IDOK);
              }));
    EXPECT_TRUE(mApp.texts.empty()) << mApp.texts.front();
    std::vector<std::unique_ptr<CBmpFont>> fonts = dialog.TakeFonts();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0]->GetDimensions().PIXEL_SIZE, 16);
    EXPECT_EQ(fonts[1]->GetDimensions().PIXEL_SIZE, 32);
    EXPECT_EQ(fonts[0]->GetDepth(), 1);
    EXPECT_EQ(fonts[0]->GetNaming().FAMILY_NAME, "DejaVu Sans");
    EXPECT_GT(fonts[0]->GetGlyphCount(), 1000);
    EXPECT_EQ(SAppOptions::Current()->MultiPointSizes, "12 24");
}

TEST_F(OpenInstalled, EveryFamilyOfFcListHasAFace)
{
    // Every face fc-list names (by file and face index, several faces of a
    // collection and faces sharing a first full name among them) is listed
    // once, under its first family; so no family goes missing.
    std::map<std::pair<std::string, int32_t>, std::string> faces;
    size_t entries = 0;
    std::set<std::string> families;
    CPQOpenInstalledDlg dialog;
    Run(dialog, [&](CPQOpenInstalledDlg& d) {
        entries = d.Entries().size();
        for (const InstalledFontEntry& e : d.Entries())
        {
            faces.emplace(std::make_pair(e.file.string(), e.faceIndex), e.family);
            families.insert(e.family);
        }
    });
    EXPECT_EQ(faces.size(), entries) << "a face listed twice";
    std::map<std::pair<std::string, int32_t>, std::string> named;
    std::istringstream lines(
        pmtest::CommandOutput("fc-list --format '%{index}\\t%{file}\\t%{family[0]}\\t%{fullname[0]}\\n'"));
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        for (size_t from = 0;;)
        {
            const size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        // Faces without a family, or named with an at sign, are not listed.
        if (fields.size() != 4 || fields[2].empty() || (fields[3].empty() ? fields[2] : fields[3])[0] == '@')
            continue;
        named.emplace(std::make_pair(fields[1], std::stoi(fields[0])), fields[2]);
    }
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(faces, named);
    // The first name of each line `fc-list : family` prints.
    EXPECT_EQ(families, FcListFamilies(true));
}

TEST_F(OpenInstalled, ZeroResolutionIsRefusedAndTheDialogStaysOpen)
{
    CPQOpenInstalledDlg dialog;
    bool stillOpen = false;
    Run(dialog, [&](CPQOpenInstalledDlg& d) {
        Toggle(d, kIdProportionalCheck);
        EXPECT_FALSE(CPQOpenInstalledDlg::Proportional());
        EXPECT_TRUE(CKVImportSheet::Proportional()) << "the outline import keeps its own setting";
        Type(d, kIdResolutionYEdit, "0");
        Click(d, IDOK);
        stillOpen = !d.IsEnded();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(mApp.texts.size(), 1u);
    EXPECT_EQ(mApp.texts[0], "The resolution must be between 1 and 4800 dpi.");
    EXPECT_TRUE(dialog.TakeFonts().empty());
    CPQOpenInstalledDlg::Proportional() = true;
}

TEST_F(OpenInstalled, AFileOfItsOwnListsItsFacesAndAnEmptySizeListMakesNothing)
{
    const std::filesystem::path pfb = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
    ASSERT_TRUE(std::filesystem::exists(pfb)) << "fonts-urw-base35 is not installed";
    std::vector<InstalledFontEntry> faces = ListFontFileFaces(pfb);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].fullName, "Nimbus Sans Regular");
    EXPECT_EQ(faces[0].type, 2);
    EXPECT_TRUE(ListFontFileFaces("/etc/hostname").empty());

    SAppOptions::Current()->MultiPointSizes = "";
    CPQOpenInstalledDlg dialog;
    dialog.SetEntries(faces, "Import Outline Font");
    EXPECT_EQ(IDOK, Run(dialog, [](CPQOpenInstalledDlg& d) {
                  EXPECT_EQ(d.Entries().size(), 1u);
                  EXPECT_EQ(d.SelectedEntry(), 0);
                  EXPECT_TRUE(d.Sizes().empty());
                  Click(d, IDOK);
              }));
    EXPECT_TRUE(dialog.TakeFonts().empty());

    // With a size, the Type 1 face is read through FreeType.
    SAppOptions::Current()->MultiPointSizes = "16";
    SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 72;
    CPQOpenInstalledDlg again;
    again.SetEntries(faces, "Import Outline Font");
    EXPECT_EQ(IDOK, Run(again, [](CPQOpenInstalledDlg& d) { Click(d, IDOK); }));
    std::vector<std::unique_ptr<CBmpFont>> fonts = again.TakeFonts();
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0]->GetDimensions().PIXEL_SIZE, 16);
    EXPECT_GT(fonts[0]->GetGlyphCount(), 300);
}

// The list: a picture per font type, sorted by name at first; a click on
// the picture column's title sorts by type, on "Font Name" by name
// (byte-wise, capitals first); any other column keeps the entries' order.
TEST_F(OpenInstalled, TheListSortsByTheClickedColumn)
{
    const auto entry = FaceEntry;
    CPQOpenInstalledDlg::LastFontName() = "beta";
    CPQOpenInstalledDlg dialog;
    dialog.SetEntries({entry("beta", TRUETYPE_FONTTYPE), entry("Alpha", RASTER_FONTTYPE),
                       entry("alpha", DEVICE_FONTTYPE), entry("Beta", TRUETYPE_FONTTYPE), entry("Zed", 0)},
                      "Open Installed Font");
    Run(dialog, [](CPQOpenInstalledDlg& d) {
        CListCtrl& list = d.FontList();
        auto names = [&list]() {
            std::vector<std::string> out;
            for (int i = 0; i < list.GetItemCount(); ++i)
                out.push_back(list.GetItemText(i, 1));
            return out;
        };
        auto images = [&list]() {
            std::vector<int> out;
            for (int i = 0; i < list.GetItemCount(); ++i)
                out.push_back(list.GetItemImage(i));
            return out;
        };
        using Names = std::vector<std::string>;
        EXPECT_EQ(d.SortColumn(), 1);
        EXPECT_EQ(names(), (Names{"Alpha", "Beta", "Zed", "alpha", "beta"}));
        EXPECT_EQ(images(), (std::vector<int>{2, 0, 4, 1, 0}));
        EXPECT_EQ(list.GetColumnCount(), 2);
        EXPECT_EQ(list.GetColumnHeading(0), "");
        EXPECT_EQ(list.GetColumnWidth(0), 20);
        EXPECT_EQ(list.GetColumnHeading(1), "Font Name");
        // The font chosen last time is chosen again.
        EXPECT_EQ(d.GetDlgItemText(CPQOpenInstalledDlg::kIdFontName), "beta");
        ASSERT_GT(list.GetRowsTop(), 0) << "a header";
        const int header = list.GetRowsTop() / 2;
        struct Case
        {
            int x;
            int column;
            Names order;
        };
        for (const Case& c : {Case{5, 0, {"Zed", "Alpha", "alpha", "Beta", "beta"}},
                              Case{40, 1, {"Alpha", "Beta", "Zed", "alpha", "beta"}},
                              Case{5, 0, {"Zed", "Alpha", "alpha", "Beta", "beta"}}})
        {
            list.SendMessage(CListCtrl::kLButtonDown, 0, CListCtrl::PointParam(c.x, header));
            list.SendMessage(CListCtrl::kLButtonUp, 0, CListCtrl::PointParam(c.x, header));
            EXPECT_EQ(d.SortColumn(), c.column);
            EXPECT_EQ(names(), c.order) << c.column;
        }
        // The chosen font stays chosen through the sorts.
        const int row = list.GetNextItem(-1, LVNI_SELECTED);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.GetItemText(row, 1), "beta");
        // Another column: the entries' own order.
        d.SortBy(2);
        EXPECT_EQ(names(), (Names{"Alpha", "Beta", "Zed", "alpha", "beta"}));
        // A click on a row chooses its font.
        CRect second;
        ASSERT_TRUE(list.GetItemRect(1, &second));
        list.SendMessage(CListCtrl::kLButtonDown, 0, CListCtrl::PointParam(40, second.top + 2));
        list.SendMessage(CListCtrl::kLButtonUp, 0, CListCtrl::PointParam(40, second.top + 2));
        EXPECT_EQ(d.GetDlgItemText(CPQOpenInstalledDlg::kIdFontName), "Beta");
        EXPECT_EQ(d.Entries()[size_t(d.SelectedEntry())].fullName, "Beta");
        EXPECT_EQ(CPQOpenInstalledDlg::LastFontName(), "Beta");
    });
    EXPECT_EQ(CPQOpenInstalledDlg::FontTypeImage(TRUETYPE_FONTTYPE | DEVICE_FONTTYPE), 0);
}

// Typing the start of a name chooses that font: characters within a second
// extend the text, a first character goes on to the next name it begins
// (case ignored), a text that no name begins leaves the choice.
TEST_F(OpenInstalled, TypingANameChoosesTheFont)
{
    const auto entry = [](const char* name) { return FaceEntry(name, TRUETYPE_FONTTYPE); };
    CPQOpenInstalledDlg::LastFontName() = "Alpha";
    CPQOpenInstalledDlg dialog;
    dialog.SetEntries({entry("DejaVu Serif"), entry("Courier"), entry("beta"), entry("Alpha"), entry("DejaVu Sans"),
                       entry("Beta")},
                      "Open Installed Font");
    Run(dialog, [](CPQOpenInstalledDlg& d) {
        CTypeAheadListCtrl& list = d.FontList();
        auto chosen = [&d] { return d.GetDlgItemText(CPQOpenInstalledDlg::kIdFontName); };
        ASSERT_EQ(chosen(), "Alpha");
        // A key pressed in the list, as the user types it.
        QWidget* w = list.GetSafeHwnd();
        ASSERT_NE(w, nullptr);
        w->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
        QApplication::sendEvent(w, &press);
        EXPECT_EQ(chosen(), "DejaVu Sans");

        // The rest at given times (milliseconds).
        const struct
        {
            char key;
            uint32_t tick;
            const char* chosen;
        } steps[] = {
            {'d', 10000, "DejaVu Serif"}, // a first character: the next name with "d"
            {'e', 10100, "DejaVu Serif"}, {'j', 10200, "DejaVu Serif"},
            {'c', 12000, "Courier"},      // after a pause: a new text
            {'b', 14000, "beta"},         // the next "b" after Courier, case ignored
            {'b', 14100, "Beta"},         // "bb" begins no name: "b" again, on to the next
            {'x', 16000, "Beta"},         // no name: the choice stays
            {'a', 18000, "Alpha"},
            {'L', 18500, "Alpha"},        // "al"
            {'z', 18900, "Alpha"},        // "alz" begins none, nor does "z"
        };
        for (const auto& s : steps)
        {
            const int row = list.TypeAhead(uint32_t(s.key), s.tick);
            if (row >= 0)
                list.onTypeAhead(row);
            EXPECT_EQ(chosen(), s.chosen) << s.key << " at " << s.tick;
            EXPECT_EQ(list.GetItemText(list.GetNextItem(-1, LVNI_SELECTED), 1), s.chosen) << s.key;
        }
    });
}

// Faces are keyed by file and face: two faces whose first full names agree
// (the second listed by its own full name) and one font installed twice
// are all listed, as fc-list lists them, and each is chosen, remembered and
// imported as itself.
TEST_F(OpenInstalled, EveryFaceOfAFileIsListedChosenAndImportedAsItself)
{
    TempFolder folder;
    const std::string make = "/usr/bin/python3 '" + std::string(PM_SOURCE_DIR) +
                             "/tests/fontviews/tools/make_twin_faces.py' '" + folder.Path().string() + "'";
    ASSERT_EQ(pmtest::RunCommand(make), 0) << "make_twin_faces.py (python3-fonttools) failed";
    pmtest::PrivateFonts fonts(folder.Path());
    ASSERT_TRUE(fonts.Made());
    const std::string ttc = (folder.Path() / "twins.ttc").string(), copy = (folder.Path() / "twin-copy.ttf").string();
    ASSERT_EQ(fonts.FcListFaces(), (std::set<std::pair<std::string, int32_t>>{{ttc, 0}, {ttc, 1}, {copy, 0}}));

    SAppOptions::Current()->MultiPointSizes = "12";
    SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 96;
    SAppOptions::Current()->ColorMode = 1;
    SAppOptions::Current()->BDFDefaults[8] = 1;
    CPQOpenInstalledDlg::LastFontName() = "";
    using Face = std::tuple<std::string, std::string, int32_t>;
    const std::vector<Face> listed{{"Twin Sans", copy, 0}, {"Twin Sans", ttc, 0}, {"Twin Sans Mono", ttc, 1}};
    // Each row clicked and imported: its own face's family and advance
    // (600 and 500 units, 16 pixels an em).
    const struct
    {
        int row;
        const char* family;
        int advance;
    } rows[] = {{2, "Twin Sans Mono", 8}, {1, "Twin Sans", 10}, {0, "Twin Sans", 10}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.row);
        CPQOpenInstalledDlg dialog;
        EXPECT_EQ(IDOK, Run(dialog, [&](CPQOpenInstalledDlg& d) {
                      std::vector<Face> shown;
                      CListCtrl& list = d.FontList();
                      for (int i = 0; i < list.GetItemCount(); ++i)
                      {
                          const InstalledFontEntry& e = d.Entries()[size_t(list.GetItemData(i))];
                          EXPECT_EQ(list.GetItemText(i, 1), e.fullName);
                          shown.emplace_back(e.fullName, e.file.string(), e.faceIndex);
                      }
                      EXPECT_EQ(shown, listed);
                      CRect rect;
                      ASSERT_TRUE(list.GetItemRect(r.row, &rect));
                      list.SendMessage(CListCtrl::kLButtonDown, 0, CListCtrl::PointParam(40, rect.top + 2));
                      list.SendMessage(CListCtrl::kLButtonUp, 0, CListCtrl::PointParam(40, rect.top + 2));
                      ASSERT_GE(d.SelectedEntry(), 0);
                      EXPECT_EQ(d.Entries()[size_t(d.SelectedEntry())].file.string(), std::get<1>(listed[size_t(r.row)]));
                      EXPECT_EQ(d.Entries()[size_t(d.SelectedEntry())].faceIndex, std::get<2>(listed[size_t(r.row)]));
                      EXPECT_GT(PaintPreview(d).ink, 0);
                      EXPECT_EQ(d.Preview().NotShown(), "");
                      Click(d, IDOK);
                  }));
        std::vector<std::unique_ptr<CBmpFont>> made = dialog.TakeFonts();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->GetNaming().FAMILY_NAME, r.family);
        const int32_t a = made[0]->FindByUnicode(0x41).glyph;
        ASSERT_GE(a, 0);
        EXPECT_EQ(made[0]->GetGlyph(a)->GetAdvance(), r.advance);

        // Chosen again when the dialog opens: that face, not the first of its name.
        CPQOpenInstalledDlg again;
        Run(again, [&](CPQOpenInstalledDlg& d) {
            ASSERT_GE(d.SelectedEntry(), 0);
            const InstalledFontEntry& e = d.Entries()[size_t(d.SelectedEntry())];
            EXPECT_EQ(Face(e.fullName, e.file.string(), e.faceIndex), listed[size_t(r.row)]);
            EXPECT_EQ(d.FontList().GetNextItem(-1, LVNI_SELECTED), r.row);
        });
    }
}

// The preview draws each face as the import renders it, in black and white
// or in greys as the depth asks, and names, without drawing it, a face whose
// sample needs a glyph past the import's limits (composites referring to
// themselves).
TEST_F(OpenInstalled, ThePreviewDrawsWithinTheImportsLimitsOrNamesTheFace)
{
    const std::filesystem::path hostile = std::filesystem::path(PM_TEST_DATA) / "hostile";
    const struct
    {
        std::filesystem::path file;
        int depth;
        bool drawn;
    } cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 1, true},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 4, true},
        {hostile / "components-2k.ttf", 1, true},
        {hostile / "lattice-empty.ttf", 8, true},
        {hostile / "composite-lattice.ttf", 1, true},
        {hostile / "composite-self.ttf", 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.string() + " at depth " + std::to_string(c.depth));
        ASSERT_TRUE(std::filesystem::exists(c.file));
        SAppOptions::Current()->MultiPointSizes = "9 12 36";
        SAppOptions::Current()->ColorMode = c.depth == 1 ? 1 : 2;
        SAppOptions::Current()->BDFDefaults[8] = c.depth;
        InstalledFontEntry entry = FaceEntry("Sample", TRUETYPE_FONTTYPE);
        entry.file = c.file;
        CPQOpenInstalledDlg dialog;
        dialog.SetEntries({entry}, "Open Installed Font");
        Run(dialog, [&](CPQOpenInstalledDlg& d) {
            const SPreviewPixels pixels = PaintPreview(d);
            EXPECT_GT(pixels.ink, 0) << "drawn or named";
            EXPECT_EQ(d.Preview().NotShown(), c.drawn ? "" : kSampleGlyphsPastLimits);
            if (c.drawn)
            {
                EXPECT_EQ(pixels.grey > 0, c.depth > 1) << pixels.grey;
            }
        });
    }
}
