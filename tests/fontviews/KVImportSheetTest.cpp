// The import sheet of the outline editor's fonts against a fake editor: its
// list holds the editor's fonts, its sample view rebuilds only when a choice
// changed and draws one row per size, Import makes one bitmap font per size,
// and an editor that cannot be reached is said.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/ColorTableArray.h"
#include "core/AppServices.h"
#include "fontviews/CKVImportSheet.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/KVLinkCommands.h"
#include "outline/bridge/KVLinkGlyph.h"
#include "platform/CListBox.h"
#include "platform/CWinApp.h"
#include "tests/common/FakeKeroviaEditor.h"
#include "tests/common/FakeKeroviaFonts.h"

#include <QApplicationStateChangeEvent>

using namespace actiondlg_test;

namespace
{
using Bytes = std::vector<uint8_t>;

std::unique_ptr<GLYPH> Square(const char* name, int32_t unicode, int16_t size, int16_t advance)
{
    auto g = std::make_unique<GLYPH>(1);
    KVLinkGlyph handle;
    handle.glyph = g.get();
    KVLinkAddMoveNode(&handle, KVPackPoint(0, 0));
    KVLinkAddLineNode(&handle, KVPackPoint(size, 0));
    KVLinkAddLineNode(&handle, KVPackPoint(size, size));
    KVLinkAddLineNode(&handle, KVPackPoint(0, size));
    handle.glyph = nullptr;
    g->SetName(name, 1);
    g->AddUnicode(unicode);
    g->advances[0].x = advance;
    return g;
}

// Two fonts of squares at 1000 units per em: "Quire Sans" with an ascender
// of 800 and no descender, and a second without names.
FakeKeroviaFonts Served()
{
    FakeKeroviaFonts served;
    served.fonts.resize(2);
    served.fonts[0].strings[kKVStrFaceName] = "Quire Sans";
    served.fonts[0].numbers[kKVNumUnitsPerEm] = 1000;
    served.fonts[0].numbers[kKVNumAscender] = 800;
    served.fonts[0].numbers[kKVNumDescender] = 0;
    for (FakeKeroviaFont& font : served.fonts)
    {
        font.glyphs.push_back(Square(".notdef", 0xFFFE, 500, 600));
        const char* letters = "ABCabc";
        for (int i = 0; letters[i]; ++i)
        {
            const char name[2] = {letters[i], 0};
            font.glyphs.push_back(Square(name, letters[i], 500, 700));
        }
    }
    return served;
}

// The columns of a row of grey levels that hold ink, as runs.
int32_t InkRuns(const std::vector<uint8_t>& grey, int32_t width, int32_t y)
{
    int32_t runs = 0;
    bool in = false;
    for (int32_t x = 0; x < width; ++x)
    {
        const bool ink = grey[size_t(y) * size_t(width) + size_t(x)] < 128;
        runs += ink && !in;
        in = ink;
    }
    return runs;
}

class KVImport : public ActionDialogFixture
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
        SAppOptions::Current()->BDFDefaults[6] = SAppOptions::Current()->BDFDefaults[7] = 72;
        CKVImportSheet::SampleText() = "ABCabc";
        CKVImportSheet::ImportOutlines() = true;
    }
    void TearDown() override
    {
        SetAppServices(mOldApp);
        ActionDialogFixture::TearDown();
    }
    static intptr_t Run(CKVImportSheet& dialog, const std::function<void(CKVImportSheet&)>& body)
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

TEST_F(KVImport, ListsTheEditorsFontsShowsTheirSampleAndImportsEverySize)
{
    const FakeKeroviaFonts served = Served();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    SAppOptions::Current()->MultiPointSizes = "12 36";
    SAppOptions::Current()->ColorMode = 1;
    SAppOptions::Current()->BDFDefaults[8] = 1;
    CKVImportSheet dialog;
    EXPECT_EQ(IDOK, Run(dialog, [](CKVImportSheet& d) {
                  auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(CKVImportSheet::kIdFontList));
                  ASSERT_TRUE(list);
                  // The refresh button stays hidden; it has its picture.
                  QWidget* refresh = d.GetDlgItemWidget(CKVImportSheet::kIdRefresh);
                  EXPECT_TRUE(refresh->isHidden());
                  refresh->show();
                  EXPECT_EQ(ShowsPicture(refresh, CKVImportSheet::kRefreshPicture), "");
                  refresh->hide();
                  ASSERT_EQ(2, list->GetCount());
                  EXPECT_EQ(0, d.SelectedItem());
                  EXPECT_TRUE(Visible(d, CKVImportSheet::kIdOutlines));
                  EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());

                  // The sample: font 0, the text, the sizes; built at the idle update.
                  CKVSampleView& view = d.SampleView();
                  EXPECT_EQ(0, view.FontIndex());
                  EXPECT_EQ("ABCabc", view.Text());
                  EXPECT_EQ((std::vector<int32_t>{12, 36}), view.Sizes());
                  d.OnTimer(CKVImportSheet::kSampleTimer);
                  ASSERT_TRUE(view.Viewer());
                  EXPECT_EQ(6, view.Viewer()->DistinctCount());
                  EXPECT_EQ(6, view.Viewer()->LoadedCount());
                  EXPECT_EQ(800, view.Viewer()->Ascender());
                  EXPECT_EQ(200, view.Viewer()->Descender());
                  EXPECT_TRUE(dynamic_cast<const CBlackWhiteRasterizer*>(view.Viewer()->Rasterizer()));
                  const int32_t built = view.Rebuilds();
                  d.OnTimer(CKVImportSheet::kSampleTimer);
                  EXPECT_EQ(built, view.Rebuilds()) << "nothing changed";
                  // Built, the sample waits for a change with no timer running.
                  EXPECT_EQ(0, d.RunningTimerCount());

                  // Three equal letters load one outline.
                  Type(d, CKVImportSheet::kIdSampleText, "aaa");
                  d.SendMessage(WM_COMMAND, MAKEWPARAM(CKVImportSheet::kIdSampleText, EN_CHANGE), 0);
                  EXPECT_EQ(1, d.RunningTimerCount());
                  d.OnTimer(CKVImportSheet::kSampleTimer);
                  EXPECT_EQ(0, d.RunningTimerCount());
                  ASSERT_TRUE(view.Viewer());
                  EXPECT_EQ(built + 1, view.Rebuilds());
                  EXPECT_EQ(1, view.Viewer()->LoadedCount());

                  // The second font, listed without names.
                  EXPECT_STREQ("Untitled 1", d.Source().GetName(1));
                  list->SetCurSel(1);
                  d.SendMessage(WM_COMMAND, MAKEWPARAM(CKVImportSheet::kIdFontList, LBN_SELCHANGE), 0);
                  EXPECT_EQ(1, d.SelectedItem());
                  EXPECT_EQ(1, view.FontIndex());
                  list->SetCurSel(0);
                  d.SendMessage(WM_COMMAND, MAKEWPARAM(CKVImportSheet::kIdFontList, LBN_SELCHANGE), 0);
                  Click(d, IDOK);
              }));
    EXPECT_TRUE(mApp.texts.empty()) << mApp.texts.front();
    std::vector<std::unique_ptr<CBmpFont>> fonts = dialog.TakeFonts();
    ASSERT_EQ(2u, fonts.size());
    EXPECT_EQ(12, fonts[0]->GetDimensions().PIXEL_SIZE);
    EXPECT_EQ(36, fonts[1]->GetDimensions().PIXEL_SIZE);
    for (const auto& font : fonts)
    {
        EXPECT_EQ("Quire Sans", font->GetNaming().FAMILY_NAME);
        ASSERT_EQ(7, font->GetGlyphCount());
        // A square of 500 units is half the em.
        const CGlyph* a = font->GetGlyph(1);
        EXPECT_EQ(font->GetDimensions().PIXEL_SIZE / 2, a->GetWidth());
        EXPECT_TRUE(a->HasOutline());
        EXPECT_FALSE(font->GetFormat().xlfdName.empty());
    }
    EXPECT_EQ(CKVImportSheet::SampleText(), "aaa");
}

// Fonts opened in the editor meanwhile appear when the program becomes
// active again (Qt's application state, as the platform reports it), the
// chosen font staying chosen; while the program is not reactivated the list
// stays as it was.
TEST_F(KVImport, TheListIsRefreshedWhenTheProgramBecomesActiveAgain)
{
    FakeKeroviaFonts served = Served();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CWinApp app("sheet");
    const auto becomes = [](Qt::ApplicationState state) {
        QApplicationStateChangeEvent event(state);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    };
    becomes(Qt::ApplicationActive);
    CKVImportSheet dialog;
    Run(dialog, [&](CKVImportSheet& d) {
        auto* list = dynamic_cast<CListBox*>(d.GetDlgItem(CKVImportSheet::kIdFontList));
        ASSERT_TRUE(list);
        ASSERT_EQ(2, list->GetCount());
        list->SetCurSel(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CKVImportSheet::kIdFontList, LBN_SELCHANGE), 0);
        ASSERT_EQ(1, d.SelectedItem());

        FakeKeroviaFont late;
        late.strings[kKVStrFaceName] = "Late Serif";
        served.fonts.push_back(std::move(late));
        EXPECT_EQ(2, list->GetCount()) << "the list changed before the program was active again";
        becomes(Qt::ApplicationInactive);
        EXPECT_EQ(2, list->GetCount()) << "the list changed when the program was left";
        becomes(Qt::ApplicationActive);
        ASSERT_EQ(3, list->GetCount());
        EXPECT_STREQ("Late Serif", d.Source().GetName(2));
        EXPECT_EQ(1, list->GetCurSel());
        EXPECT_EQ(1, d.SelectedItem());

        // A font closed in the editor leaves the list the same way.
        served.fonts.erase(served.fonts.begin());
        becomes(Qt::ApplicationInactive);
        becomes(Qt::ApplicationActive);
        EXPECT_EQ(2, list->GetCount());
        EXPECT_STREQ("Late Serif", d.Source().GetName(1));
    });
}

TEST_F(KVImport, AnEditorThatCannotBeReachedIsSaid)
{
    KVSetServerPath("/nonexistent/pm-kerovia-sheet");
    CKVImportSheet dialog;
    Run(dialog, [](CKVImportSheet& d) {
        EXPECT_EQ(-1, d.SelectedItem());
        EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        d.OnTimer(CKVImportSheet::kSampleTimer);
        EXPECT_EQ(nullptr, d.SampleView().Viewer());
    });
    KVSetServerPath({});
    ASSERT_EQ(1u, mApp.texts.size());
    EXPECT_EQ("Unable to find the outline font editor that is capable to accept data from Pixmarque.", mApp.texts[0]);
    EXPECT_TRUE(dialog.TakeFonts().empty());
}

TEST_F(KVImport, AnEditorThatStopsAnsweringDuringTheImportIsSaid)
{
    const FakeKeroviaFonts served = Served();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    SAppOptions::Current()->MultiPointSizes = "12";
    const int saved = KVGetLinkTimeout();
    CKVImportSheet dialog;
    // The short wait only once the dialog has its answers: a busy machine
    // may answer its first requests late.
    Run(dialog, [&](CKVImportSheet& d) {
        editor.silent = true;
        KVSetLinkTimeout(200);
        Click(d, IDOK);
    });
    KVSetLinkTimeout(saved);
    ASSERT_EQ(1u, mApp.texts.size());
    EXPECT_NE(std::string::npos, mApp.texts[0].find("not responding in time"));
    EXPECT_TRUE(dialog.TakeFonts().empty());
}

TEST_F(KVImport, TheSampleViewRebuildsOnlyForChangedChoices)
{
    const FakeKeroviaFonts served = Served();
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CKVSampleView view;
    const int32_t sizes[3] = {9, 12, 36}, reordered[3] = {12, 9, 36};
    view.SetSample(0, "ABCabc", sizes, 3, false);
    view.SetSample(0, "ABCabc", sizes, 3, false);
    view.OnIdleUpdateCmdUI(0, 0);
    view.SetSample(0, "ABCabc", sizes, 3, false);
    view.OnIdleUpdateCmdUI(0, 0);
    EXPECT_EQ(1, view.Rebuilds());
    view.SetSample(0, "ABCabc", reordered, 3, false);
    EXPECT_TRUE(view.IsDirty());
    view.OnIdleUpdateCmdUI(0, 0);
    view.SetSample(0, "ABCabc", reordered, 2, false);
    view.OnIdleUpdateCmdUI(0, 0);
    EXPECT_EQ(3, view.Rebuilds());
    // No font: no viewer, the frame only.
    view.SetSample(-1, "ABCabc", sizes, 3, false);
    view.OnIdleUpdateCmdUI(0, 0);
    EXPECT_EQ(nullptr, view.Viewer());
    // A text past 1023 bytes is cut.
    view.SetSample(0, std::string(2000, 'a'), sizes, 3, false);
    EXPECT_EQ(1023u, view.Text().size());

    // 9, 12 and 36 points at 1000 units per em: rows with ems of 9, 12 and
    // 24 pixels, the last with its caption; six glyphs a row.
    view.SetSample(0, "ABCabc", sizes, 3, false);
    view.OnIdleUpdateCmdUI(0, 0);
    ASSERT_TRUE(view.Viewer());
    const int32_t width = 300, height = 200;
    std::vector<uint8_t> grey(size_t(width * height), 255);
    std::vector<CKeroviaSampleViewer::SCaption> captions;
    view.Viewer()->RenderRows(grey, width, height, RECT{0, 0, width, height}, sizes, 3, &captions, 10);
    ASSERT_EQ(1u, captions.size());
    EXPECT_EQ("36pt", captions[0].text);
    // Ascender 800, descender 200: rows of 9, 12 and 24 pixels from y = 1;
    // each square fills half the em above the baseline.
    const int32_t baselines[3] = {1 + 7, 1 + 9 + 10, 1 + 9 + 12 + 19};
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_EQ(6, InkRuns(grey, width, baselines[row] - 1)) << row;
    EXPECT_EQ(1 + 9 + 12 + 24 - 3, captions[0].rect.top);
    // Three equal letters: one outline, drawn three times.
    view.SetSample(0, "aaa", sizes, 1, false);
    view.OnIdleUpdateCmdUI(0, 0);
    ASSERT_TRUE(view.Viewer());
    EXPECT_EQ(1, view.Viewer()->LoadedCount());
    std::vector<uint8_t> same(size_t(width * height), 255);
    view.Viewer()->RenderRows(same, width, height, RECT{0, 0, width, height}, sizes, 1, nullptr, 10);
    EXPECT_EQ(3, InkRuns(same, width, baselines[0] - 1));

    view.SetSample(0, "ABCabc", sizes, 3, false);
    view.OnIdleUpdateCmdUI(0, 0);
    ASSERT_TRUE(view.Viewer());
    int32_t w = 0, h = 0;
    view.Viewer()->MeasureSamples(sizes, 3, &w, &h);
    EXPECT_EQ(9 + 12 + 36, h);
    EXPECT_EQ(6 * 25, w); // 700 units at 36 points are 25.2 pixels
}

TEST_F(KVImport, ZeroAscenderAndDescenderTakeTheDefaults)
{
    FakeKeroviaFonts served = Served();
    served.fonts[0].numbers[kKVNumAscender] = 0;
    served.fonts[0].numbers[kKVNumDescender] = 0;
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CKeroviaSampleViewer viewer;
    viewer.SetText(u"AB", 0, true);
    EXPECT_EQ(700, viewer.Ascender());
    EXPECT_EQ(200, viewer.Descender());
    EXPECT_TRUE(dynamic_cast<const CGraysRasterizer*>(viewer.Rasterizer()));
    EXPECT_EQ(2, viewer.LoadedCount());
}

TEST_F(KVImport, MetricsBeyondSixteenBitsAreHeldAtTheLimits)
{
    FakeKeroviaFonts served = Served();
    served.fonts[0].numbers[kKVNumUnitsPerEm] = INT32_MAX;
    served.fonts[0].numbers[kKVNumAscender] = INT32_MAX;
    served.fonts[0].numbers[kKVNumDescender] = INT32_MIN;
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    CKeroviaSampleViewer viewer;
    viewer.SetText(u"AB", 0, true);
    EXPECT_EQ(32767, viewer.Ascender());
    EXPECT_EQ(32768, viewer.Descender());
    EXPECT_EQ(32767, viewer.UnitsPerEm());
    const int32_t sizes[] = {12};
    int32_t w = -1, h = -1;
    viewer.MeasureSamples(sizes, 1, &w, &h);
    EXPECT_EQ(24, h); // 65535 units of a 32767-unit em at 12 pixels
}

TEST_F(KVImport, SampleTextBeyondUnicodeIsNoCharacter)
{
    EXPECT_EQ(u"A\U0001F600", Utf8ToUtf16("A\xF0\x9F\x98\x80"));
    // F4 90 80 80 would be U+110000.
    const std::u16string beyond = Utf8ToUtf16("\xF4\x90\x80\x80" "B");
    ASSERT_FALSE(beyond.empty());
    EXPECT_EQ(u'B', beyond.back());
    for (const char16_t c : beyond)
        EXPECT_TRUE(c < 0xD800 || c > 0xDFFF) << int(c);
}

// Importing glyphs whose pictures would cost FreeType far more than outlines
// of their size may: the fonts are made, the glyphs past the drawing budget
// of each size left empty, and one message names them at every size.
TEST_F(KVImport, GlyphsCostlierToDrawThanTheirSizeMayAreNamedOnce)
{
    FakeKeroviaFonts served;
    served.fonts.resize(1);
    served.fonts[0].strings[kKVStrFaceName] = "Bars";
    served.fonts[0].numbers[kKVNumUnitsPerEm] = 1000;
    for (const char letter : std::string("ABCDEFGH"))
        served.fonts[0].glyphs.push_back(CrossingBarsGlyph(std::string(1, letter), letter));
    FakeKeroviaEditor editor([&](const Bytes& r) { return served.Answer(r); });
    SAppOptions::Current()->MultiPointSizes = "12 18";
    CKVImportSheet dialog;
    Run(dialog, [&](CKVImportSheet& d) { Click(d, IDOK); });
    const std::vector<std::unique_ptr<CBmpFont>> fonts = dialog.TakeFonts();
    ASSERT_EQ(2u, fonts.size());
    ASSERT_EQ(1u, mApp.texts.size());
    EXPECT_NE(std::string::npos,
              mApp.texts[0].find("These glyphs would cost more to draw than outlines of the font's size may"))
        << mApp.texts[0];
    EXPECT_NE(std::string::npos, mApp.texts[0].find("at 12 pixels")) << mApp.texts[0];
    EXPECT_NE(std::string::npos, mApp.texts[0].find("at 18 pixels")) << mApp.texts[0];
}
