// The Options pages: every field of every page through its controls and
// back, the unlisted pages, and the pages' own rules (caption content per
// chart mode, enabling, the default format, HP soft font values).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <QApplication>

#include "app/application/CPixmarque.h"
#include "app/SEnginePreferences.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "platform/CComboBox.h"
#include "platform/CSliderCtrl.h"
#include "platform/CTreeCtrl.h"
#include "platform/ColorDialog.h"
#include "tests/app/AppTestSupport.h"
#include "ui/options/COptionsBaseDlg.h"
#include "ui/options/COptionsColorButton.h"
#include "ui/options/COptionsPage.h"
#include "ui/controls/CFontPreviewCombo.h"
#include "ui/options/COptionsPageFontWindow.h"

namespace
{
// The string must be a real one, as it is written at the first differing entry. It stays empty
// when the lists differ in length.
bool SameValues(const SAppOptions& a, const SAppOptions& b, std::string* firstDifference)
{
    std::vector<SOptionValue> va = ListOptionValues(a), vb = ListOptionValues(b);
    if (va.size() != vb.size())
        return false;
    for (size_t i = 0; i < va.size(); ++i)
        if (va[i].section != vb[i].section || va[i].name != vb[i].name || va[i].number != vb[i].number ||
            va[i].text != vb[i].text) {
            *firstDifference = va[i].section + "::" + va[i].name + " " + std::to_string(va[i].number) + "/" +
                               va[i].text + " vs " + std::to_string(vb[i].number) + "/" + vb[i].text;
            return false;
        }
    return true;
}

// The order matters: the tests expect the first code at entry 0 of combo 1076 on the export page
// and the second at entry 1.
std::vector<uint32_t> WritableFontFormats(CPixmarque& app)
{
    FormatChoiceList list(app.m_fontStorage, 2, uint32_t(FourCC("Font")));
    std::vector<uint32_t> codes;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        codes.push_back(list.TypeCodeAt(i));
    return codes;
}

// Every field a listed page edits or carries, set away from its default to
// a value its control can show.
void SetNonDefaults(SAppOptions& o, CPixmarque& app)
{
    // Values are picked so that a field stored in the wrong place is noticed, and so that the
    // controls can show them. A value without an entry in its combo would test something else.
    o.CreateAtStartup = 1;
    o.EnableToolTips = 0;
    o.UndoLevels = 37;
    o.VerticalScaleBar = 1;
    o.ImgConvertersMode = 2;
    o.UseTEC = 1;
    o.OpenInNewWindow = 0;
    o.GenerateEmptyGlyphFirst = 1;
    // Modes count from 1 and combo entries from 0, so 2 is entry 1 of combo 1146 and selects
    // CaptionContentForMode[1].
    o.FontMode = 2;
    // A different content for each mode, so that one stored under the wrong mode shows up. With
    // mode 2, combo 1153 has to show 7.
    const int32_t contents[5] = {5, 7, 9, 11, 13};
    for (int i = 0; i < 5; ++i)
        o.CaptionContentForMode[i] = contents[i];
    // The installed faces differ between machines, so the face is taken from the page's own list;
    // a face missing from it could not come back through the combo.
    std::vector<std::string> faces = CFontChartViewOptionsPage::CaptionFontFaces();
    if (!faces.empty())
        o.sCaptionFont = faces.back();
    o.CaptionFontSize = 11;
    o.ShowTemplate = 0;
    o.FontChartShowOutline = 1;
    o.SmallZoom = 0;
    o.SmallZoomLimit = 6;
    o.KeepReplaced = 0;
    o.ResampleGlyphs = 0;
    o.ResampleMethod = 4;
    // All eight colours differ, so two swapped colour buttons cannot go unnoticed.
    o.Grids = 0x123456;
    o.Metrics = 0x010203;
    o.ColorsAscent = 0x0A0B0C;
    o.ColorsBBX = 0x00FF00;
    o.Contour = 0x112233;
    o.Cell = 0x445566;
    o.SelCell = 0x778899;
    o.CellMask = 0xAABBCC;
    o.GridZoom = 7;
    o.OnePixelWideLine = 0;
    o.OutlineStyle = 2;
    o.ShowNodes = 1;
    o.ShowGrid = 0;
    o.FontBBX = 0;
    o.EditorAscent = 0;
    o.GlyphMetrics = 0;
    o.EditorShowOutline = 0;
    o.ShowCells = 0;
    o.ShowMask = 0;
    o.CanvasSizeMode = 0;
    o.CanvasSizeWidth = 200;
    o.CanvasSizeHeight = 64;
    o.FitAscender = 80;
    // A negative number, to take the sign through the edit field as well; MetricsRSB below does
    // the same.
    o.FitDescender = -20;
    o.Position = 3;
    o.PastingSize = 2;
    o.Tool = 1;
    o.BDFDefaults[0] = 0;
    // Check box 1015 shows the inverse of this entry, so 0 here means a checked box.
    o.BDFDefaults[1] = 0;
    o.BDFDefaults[2] = 0;
    o.BDFDefaults[3] = 1;
    o.BDFDefaults[9] = 3;
    o.BDFDefaults[10] = 1;
    o.GenerateEncoding = 1;
    o.TTAppendToExisting = 0;
    o.TTExportByGlyphOrder = 1;
    o.TTAlwaysGenerate = 1;
    o.TTShape = 3;
    o.TTMinEBSCBounds = 9;
    o.TTMaxEBSCBounds = 40;
    // Embedded and Separated count from 1 too: 2 is entry 1 of combo 1033 and 3 is entry 2 of
    // combo 1031.
    o.Embedded = 2;
    o.Separated = 3;
    o.LumiglyphBBX = 1;
    o.ExtraSpace = 25;
    const int32_t hpsf[6] = {68, 20, 1, 1, 4, 14};
    for (int i = 0; i < 6; ++i)
        o.HPSFDefaults[i] = hpsf[i];
    o.AutoAssign = 0;
    o.Replace = 1;
    o.MetricsDontScaleBitmaps = 1;
    o.MetricsGenerationMode = 1;
    o.MetricsLSB = 30;
    o.MetricsRSB = -10;
    o.OutlineMode = 2;
    o.AskEachTime = 0;
    o.ActivateKV = 0;
    o.SaveZNB = 1;
    o.ServerMode = 1;
    // Entry 0 is also what a missing format falls back to, so the second format is used. With
    // fewer than two formats the field keeps its value.
    std::vector<uint32_t> formats = WritableFontFormats(app);
    if (formats.size() > 1)
        o.DefaultFontFormat = int32_t(formats[1]);
}

// t is declared before services and so is destroyed after it. The recorder is taken out in
// TearDown, before either goes, so that the application is not left with a pointer to a dead
// object.
class OptionsPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.Start());
        // Returns the services installed until now, which TearDown puts back.
        previous = SetAppServices(&services);
        // A global that survives the dialogs. Loops that step through all pages count on starting
        // at page 0.
        CurrentOptionsPage = 0;
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        SetAppServices(previous);
    }

    // The caller owns the working copy, so a test can change it behind the dialog's back while the
    // dialog is open.
    intptr_t Run(SAppOptions& working, const std::function<void(COptionsBaseDlg&)>& body)
    {
        CDialog::SetModalHook([&](CDialog& d) {
            auto& dlg = static_cast<COptionsBaseDlg&>(d);
            if (QWidget* w = dlg.GetSafeHwnd())
                w->show();
            body(dlg);
            // Also covers a body that a failed ASSERT has left early.
            if (!dlg.IsEnded())
                dlg.EndDialog(IDCANCEL);
        });
        COptionsBaseDlg dlg(&working, t.App().m_pMainWnd);
        intptr_t result = dlg.DoModal();
        CDialog::SetModalHook(nullptr);
        return result;
    }
    // For tests that need no hold on the working copy: a fresh one is made from the application's
    // record for each dialog.
    intptr_t Run(const std::function<void(COptionsBaseDlg&)>& body)
    {
        SAppOptions working(t.App().m_options);
        return Run(working, body);
    }

    // Null when the id is missing or belongs to another kind of control.
    static CComboBox* Combo(COptionsPage* page, int id) { return dynamic_cast<CComboBox*>(page->GetDlgItem(id)); }
    // Selects a combo entry as the user does: the selection, then its notification.
    static void Pick(COptionsPage* page, int id, int index)
    {
        CComboBox* combo = Combo(page, id);
        ASSERT_NE(combo, nullptr) << id;
        // In Windows, setting the selection from code sends no CBN_SELCHANGE. A page that reacts
        // to a choice would miss it, so the message follows by hand, with the id in the low word
        // and the notification in the high word.
        combo->SetCurSel(index);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(combo->GetSafeHwnd()));
    }
    // Goes through the tree, as a click on the item would, so the page is the shown one before its
    // controls are used.
    static void Show(COptionsBaseDlg& dlg, int index) { dlg.Tree()->SelectItem(dlg.GetPageItem(index)); }

    TestPixmarque t;
    RecordingServices services;
    IAppServices* previous = nullptr;
};
} // namespace

TEST_F(OptionsPages, EveryListedFieldGoesThroughItsPageUnchanged)
{
    // The values go into expected, the application's record and the working copy. The last two are
    // then reset, one before the dialog opens and one while it is open, so what OK commits can
    // only come from the pages.
    SAppOptions expected(t.App().m_options);
    SetNonDefaults(expected, t.App());
    t.App().m_options.CopyFrom(expected);
    SAppOptions working(t.App().m_options);
    // The application record is put back to the defaults: only the pages
    // bring the values back.
    t.App().m_options.SetDefaults();
    Run(working, [&](COptionsBaseDlg& dlg) {
        // The pages hold the values from now on; the working copy gets
        // them back only through their controls.
        working.SetDefaults();
        // As many steps as there are pages: each page is shown once and the last step wraps back
        // to the first.
        for (int i = 0; i < dlg.GetPageCount(); ++i)
            dlg.OnNextPage();
        // Makes sure that no page passed its values on without ever having had a window.
        for (int i = 0; i < dlg.GetPageCount(); ++i)
            EXPECT_TRUE(dlg.GetPage(i)->IsWindow()) << i;
        dlg.OnOK();
    });
    std::string diff;
    // Covers listed options that no page shows as well; they have to be carried along unchanged.
    EXPECT_TRUE(SameValues(t.App().m_options, expected, &diff)) << diff;
}

TEST_F(OptionsPages, TheControlsShowTheRecord)
{
    SetNonDefaults(t.App().m_options, t.App());
    // Sel is the selected entry of a combo, Text the text of an edit, Checked the state of a
    // button.
    enum Kind { Sel, Text, Checked };
    struct Case
    {
        int page;
        int id;
        Kind kind;
        // Used by Sel and Checked; Text rows leave it 0 and fill in text instead.
        int number;
        const char* text;
    };
    // Expected values follow from SetNonDefaults by way of the page's rules. {3, 1153, Sel, 7} is
    // the content of the second mode, and {8, 1015, Checked, 1} is the inverse of a stored 0.
    const Case cases[] = {
        {0, 1058, Checked, 1, nullptr},  {1, 1062, Text, 0, "37"},      {1, 1066, Sel, 2, nullptr},
        {2, 1166, Checked, 1, nullptr},  {3, 1146, Sel, 1, nullptr},    {3, 1153, Sel, 7, nullptr},
        {3, 1151, Sel, 5, nullptr},      {3, 1161, Sel, 5, nullptr},    {4, 1172, Sel, 4, nullptr},
        {5, 1108, Sel, 6, nullptr},      {5, 1131, Sel, 1, nullptr},    {5, 1111, Checked, 1, nullptr},
        {6, 1112, Checked, 1, nullptr},  {6, 1253, Checked, 0, nullptr}, {6, 1115, Text, 0, "200"},
        {6, 1118, Text, 0, "64"},        {6, 1003, Text, 0, "80"},      {6, 1004, Text, 0, "-20"},
        {7, 1174, Sel, 3, nullptr},      {7, 1176, Sel, 2, nullptr},    {7, 1186, Sel, 1, nullptr},
        {8, 1013, Checked, 0, nullptr},  {8, 1015, Checked, 1, nullptr}, {9, 1076, Sel, 1, nullptr},
        {10, 1043, Checked, 1, nullptr}, {10, 1040, Checked, 1, nullptr}, {10, 1039, Sel, 2, nullptr},
        {11, 1038, Checked, 1, nullptr}, {11, 1021, Sel, 2, nullptr},   {11, 1023, Text, 0, "9"},
        {11, 1025, Text, 0, "40"},       {12, 1033, Sel, 1, nullptr},   {12, 1031, Sel, 2, nullptr},
        {12, 1035, Sel, 0, nullptr},     {12, 1037, Text, 0, "25"},     {13, 1052, Sel, 1, nullptr},
        {13, 1049, Sel, 1, nullptr},     {13, 1055, Sel, 1, nullptr},   {14, 1086, Checked, 1, nullptr},
        {14, 1091, Checked, 0, nullptr}, {14, 1078, Checked, 1, nullptr}, {14, 1094, Checked, 1, nullptr},
        {14, 1084, Text, 0, "30"},       {14, 1088, Text, 0, "-10"},    {15, 1093, Sel, 2, nullptr},
        {15, 1313, Checked, 1, nullptr}, {15, 1209, Checked, 1, nullptr},
    };
    Run([&](COptionsBaseDlg& dlg) {
        for (const Case& c : cases) {
            // Cases are grouped by page, but each selects its page itself, so rows can be added in
            // any order.
            Show(dlg, c.page);
            COptionsPage* page = dlg.GetPage(c.page);
            switch (c.kind) {
            case Sel:
                ASSERT_NE(Combo(page, c.id), nullptr) << c.id;
                EXPECT_EQ(Combo(page, c.id)->GetCurSel(), c.number) << c.id;
                break;
            case Text: EXPECT_EQ(page->GetDlgItemText(c.id), c.text) << c.id; break;
            case Checked: EXPECT_EQ(page->IsDlgButtonChecked(c.id), c.number) << c.id; break;
            }
        }
        Show(dlg, 5);
        auto* grid = dynamic_cast<CKitColorButton*>(dlg.GetPage(5)->GetDlgItem(1230));
        ASSERT_NE(grid, nullptr);
        // The record's number is used as a COLORREF as it stands, with no swapping of red and
        // blue.
        EXPECT_EQ(grid->GetColor(), COLORREF(0x123456));
        EXPECT_TRUE(grid->HasOtherButton());
        Show(dlg, 3);
        auto* fonts = Combo(dlg.GetPage(3), 1149);
        std::string face;
        // Compared by name and not by index, since the list depends on the installed fonts.
        fonts->GetLBText(fonts->GetCurSel(), face);
        EXPECT_EQ(face, t.App().m_options.sCaptionFont);
        dlg.OnCancel();
    });
}

// Opening each page and pressing OK without an edit must not change a setting, even where a
// control shows the value in another form.
TEST_F(OptionsPages, DefaultsGoThroughEveryPageUnchanged)
{
    t.App().m_options.SetDefaults();
    std::vector<std::string> faces = CFontChartViewOptionsPage::CaptionFontFaces();
    ASSERT_FALSE(faces.empty());
    // The stored face must be in the list to come back as it is.
    t.App().m_options.sCaptionFont = faces.front();
    // Copied after the face is set, so that the expected record has it too.
    SAppOptions expected(t.App().m_options);
    Run([&](COptionsBaseDlg& dlg) {
        for (int i = 0; i < dlg.GetPageCount(); ++i)
            dlg.OnNextPage();
        dlg.OnOK();
    });
    std::string diff;
    EXPECT_TRUE(SameValues(t.App().m_options, expected, &diff)) << diff;
}

TEST_F(OptionsPages, TheUnlistedPagesExchangeTheirFields)
{
    // Both start as the same copy, so a field that arrives in target can only have come through a
    // page.
    SAppOptions source(t.App().m_options), target(t.App().m_options);
    source.HideInactiveWindows = 1;
    source.HideInactiveFontWindows = 0;
    source.HideInactiveGlyphWindows = 0;
    source.Mode = 0;
    source.Background = 0x336699;
    source.TransparencySize = 0;
    source.MakeDFont = 1;
    source.PastingColor = 2;
    source.PastingMethod = 1;
    source.PastingQuality = 17;
    source.AllowDepthSwitch = 0;
    // The dialog serves only as the parent window here. The pages are made one by one, outside its
    // own list, and it is cancelled at the end.
    Run([&](COptionsBaseDlg& dlg) {
        for (int id : {1210, 1213, 1215, 1220}) {
            std::unique_ptr<COptionsPage> page(COptionsBaseDlg::CreatePage(id));
            ASSERT_NE(page, nullptr);
            // The order carries the test: the page loads from source, Create builds the controls,
            // UpdateData(TRUE) reads them back, and only then is the page pointed at target and
            // stored.
            page->SetOptions(&source);
            page->LoadFromOptions();
            ASSERT_TRUE(page->Create(page->GetPageTemplateId(), &dlg)) << id;
            EXPECT_TRUE(page->UpdateData(TRUE));
            page->SetOptions(&target);
            page->StoreToOptions();
            if (id == 1220) {
                // Adapting the table: quality and slider enabled, the method not.
                EXPECT_TRUE(page->GetDlgItem(1267)->IsWindowEnabled());
                EXPECT_TRUE(page->GetDlgItem(1184)->IsWindowEnabled());
                EXPECT_FALSE(page->GetDlgItem(1182)->IsWindowEnabled());
                EXPECT_TRUE(page->GetDlgItem(1180)->IsWindowEnabled());
                auto* slider = dynamic_cast<CSliderCtrl*>(page->GetDlgItem(1184));
                ASSERT_NE(slider, nullptr);
                EXPECT_EQ(slider->GetPos(), 17);
                // The quality edit is clamped to 1..30 and moves the slider.
                page->ShowWindow(SW_SHOW);
                // Comes after StoreToOptions, so target keeps 17 while the edit goes to 30.
                page->SetDlgItemText(1267, "45");
                EXPECT_EQ(page->GetDlgItemText(1267), "30");
                EXPECT_EQ(slider->GetPos(), 30);
            }
            // The window goes while its parent still exists and before the unique_ptr deletes the
            // page.
            page->DestroyWindow();
        }
        dlg.OnCancel();
    });
    EXPECT_EQ(target.HideInactiveWindows, 1);
    EXPECT_EQ(target.HideInactiveFontWindows, 0);
    EXPECT_EQ(target.HideInactiveGlyphWindows, 0);
    EXPECT_EQ(target.Mode, 0);
    EXPECT_EQ(target.Background, 0x336699);
    EXPECT_EQ(target.TransparencySize, 0);
    EXPECT_EQ(target.MakeDFont, 1);
    EXPECT_EQ(target.PastingColor, 2);
    EXPECT_EQ(target.PastingMethod, 1);
    EXPECT_EQ(target.PastingQuality, 17);
    EXPECT_EQ(target.AllowDepthSwitch, 0);
}

TEST_F(OptionsPages, EachChartModeKeepsItsOwnCaptionContent)
{
    // Mode 1 is entry 0 of combo 1146, so the page opens with the content of slot 0, which is 1.
    t.App().m_options.FontMode = 1;
    t.App().m_options.CaptionContentForMode[0] = 1;
    t.App().m_options.CaptionContentForMode[1] = 2;
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 3);
        COptionsPage* page = dlg.GetPage(3);
        EXPECT_EQ(Combo(page, 1153)->GetCurSel(), 1);
        Pick(page, 1153, 4);  // Name Table: ASCII
        Pick(page, 1146, 1);  // Unicode Range
        // The 4 just picked belongs to the first mode. Switching has to park it in slot 0 and show
        // the 2 of slot 1.
        EXPECT_EQ(Combo(page, 1153)->GetCurSel(), 2);
        Pick(page, 1153, 7);  // Unicode Range: Hex Code
        Pick(page, 1146, 0);  // back to Name Table
        // Back in the first mode the 4 has to return, not the 7 picked in between. OK then stores
        // both slots, and FontMode is 1 again.
        EXPECT_EQ(Combo(page, 1153)->GetCurSel(), 4);
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.FontMode, 1);
    EXPECT_EQ(t.App().m_options.CaptionContentForMode[0], 4);
    EXPECT_EQ(t.App().m_options.CaptionContentForMode[1], 7);
}

// The caption font list is the font preview combo: every installed family
// with a sample in it, the stored face chosen (the first one when it is
// not installed) and the face picked stored on OK.
TEST_F(OptionsPages, TheCaptionFontListPreviewsTheFontsAndStoresTheChoice)
{
    // The page's own list is the reference, so the test does not depend on a fixed set of fonts.
    const std::vector<std::string> faces = CFontChartViewOptionsPage::CaptionFontFaces();
    // At least: the installed faces differ between machines.
    ASSERT_GT(faces.size(), 2u);
    t.App().m_options.sCaptionFont = "No Such Face";
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 3);
        COptionsPage* page = dlg.GetPage(3);
        auto* fonts = dynamic_cast<CFontPreviewCombo*>(page->GetDlgItem(1149));
        ASSERT_NE(fonts, nullptr);
        std::set<std::string> listed;
        for (int i = 0; i < fonts->GetCount(); ++i)
        {
            std::string name;
            fonts->GetLBText(i, name);
            listed.insert(name);
        }
        // The sets ignore order; the count below adds that no face is listed twice.
        EXPECT_EQ(listed, std::set<std::string>(faces.begin(), faces.end()));
        EXPECT_EQ(fonts->GetCount(), int(faces.size()));
        // The stored face is not in the list, so the first entry is chosen.
        EXPECT_EQ(fonts->GetCurSel(), 0);
        // Starting at -1 searches the whole list. The rest of the test needs this face to be
        // installed, hence the ASSERT.
        const int mono = fonts->FindStringExact(-1, "DejaVu Sans Mono");
        ASSERT_GE(mono, 0);
        const SInstalledFontFace* preview = fonts->GetPreviewFace("DejaVu Sans Mono");
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->family, "DejaVu Sans Mono");
        // Not null means that the sample can really be drawn in this face, beyond the face merely
        // being known.
        EXPECT_NE(fonts->DrawnText("DejaVu Sans Mono", fonts->m_sampleText), nullptr);
        Pick(page, 1149, mono);
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.sCaptionFont, "DejaVu Sans Mono");
    // Opened again, the list shows the stored face.
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 3);
        auto* fonts = Combo(dlg.GetPage(3), 1149);
        std::string face;
        fonts->GetLBText(fonts->GetCurSel(), face);
        EXPECT_EQ(face, "DejaVu Sans Mono");
        dlg.OnCancel();
    });
}

// Enlargement is off in the record, so the limit combo 1161 starts disabled.
TEST_F(OptionsPages, EnlargementLimitFollowsItsCheckBox)
{
    t.App().m_options.SmallZoom = 0;
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 3);
        COptionsPage* page = dlg.GetPage(3);
        EXPECT_FALSE(page->GetDlgItem(1161)->IsWindowEnabled());
        page->CheckDlgButton(1159, 1);
        // CheckDlgButton only changes the state. The page enables the limit in answer to the click
        // message, so that is sent separately.
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1159, BN_CLICKED), 0);
        EXPECT_TRUE(page->GetDlgItem(1161)->IsWindowEnabled());
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.SmallZoom, 1);
}

// The crop controls 1035 and 1318 need both choices: outside of the font file, and separate
// images. Each of the two is switched in turn to show that one alone is not enough.
TEST_F(OptionsPages, LumiglyphCropIsEnabledOnlyForSeparateImagesOutside)
{
    t.App().m_options.Embedded = 1;
    t.App().m_options.Separated = 1;
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 12);
        COptionsPage* page = dlg.GetPage(12);
        EXPECT_FALSE(page->GetDlgItem(1035)->IsWindowEnabled());
        EXPECT_FALSE(page->GetDlgItem(1037)->IsWindowEnabled());
        Pick(page, 1033, 1); // Outside of font file
        EXPECT_TRUE(page->GetDlgItem(1035)->IsWindowEnabled());
        EXPECT_TRUE(page->GetDlgItem(1318)->IsWindowEnabled());
        EXPECT_TRUE(page->GetDlgItem(1037)->IsWindowEnabled());
        Pick(page, 1031, 1); // as one table image
        EXPECT_FALSE(page->GetDlgItem(1035)->IsWindowEnabled());
        EXPECT_FALSE(page->GetDlgItem(1318)->IsWindowEnabled());
        // 1319 stays enabled for a table image, so it does not follow the crop controls.
        EXPECT_TRUE(page->GetDlgItem(1319)->IsWindowEnabled());
        dlg.OnOK();
    });
    // Entry 1 was picked in both combos and is stored as 2, since the stored values start at 1.
    EXPECT_EQ(t.App().m_options.Embedded, 2);
    EXPECT_EQ(t.App().m_options.Separated, 2);
}

TEST_F(OptionsPages, AMissingDefaultFormatBecomesTheFirstWritableOne)
{
    std::vector<uint32_t> formats = WritableFontFormats(t.App());
    ASSERT_FALSE(formats.empty());
    // A code that no writable format has. Entry 0 is selected instead, and OK stores its code
    // although nothing was picked.
    t.App().m_options.DefaultFontFormat = FourCC("none");
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 9);
        EXPECT_EQ(Combo(dlg.GetPage(9), 1076)->GetCurSel(), 0);
        EXPECT_EQ(Combo(dlg.GetPage(9), 1076)->GetCount(), int(formats.size()));
        dlg.OnOK();
    });
    EXPECT_EQ(uint32_t(t.App().m_options.DefaultFontFormat), formats[0]);
}

TEST_F(OptionsPages, HPSoftFontValuesNoEntryStandsForStayAsTheyAre)
{
    // No entry of the combos stands for these numbers, so they show no selection (-1). OK then has
    // to leave them alone instead of storing a made-up value.
    const int32_t odd[6] = {11, 7, 9, 5, 3, 2};
    for (int i = 0; i < 6; ++i)
        t.App().m_options.HPSFDefaults[i] = odd[i];
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 13);
        EXPECT_EQ(Combo(dlg.GetPage(13), 1052)->GetCurSel(), -1);
        EXPECT_EQ(Combo(dlg.GetPage(13), 1049)->GetCurSel(), -1);
        dlg.OnOK();
    });
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t.App().m_options.HPSFDefaults[i], odd[i]) << i;
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 13);
        Pick(dlg.GetPage(13), 1052, 0); // LaserJet
        dlg.OnOK();
    });
    // Picking the printer sets entries 0, 1, 4 and 5, here to 64, 0, 4 and 14. Entries 2 and 3
    // keep the odd 9 and 5 from before.
    const int32_t laserJet[6] = {64, 0, 9, 5, 4, 14};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t.App().m_options.HPSFDefaults[i], laserJet[i]) << i;
}

TEST_F(OptionsPages, QuietModeIsTheInverseOfTheWarningsValue)
{
    // A stored 1 means warnings are shown, so the quiet box starts unchecked; checking it stores
    // 0.
    t.App().m_options.BDFDefaults[1] = 1;
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 8);
        COptionsPage* page = dlg.GetPage(8);
        EXPECT_EQ(page->IsDlgButtonChecked(1015), 0);
        // No click message is sent: the box is read when the page is stored on OK.
        page->CheckDlgButton(1015, 1);
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.BDFDefaults[1], 0);
}

TEST_F(OptionsPages, ColourButtonsTakeTheChosenColour)
{
    // Stands in for the colour dialog: it fills in the colour, and true means the user accepted
    // it.
    SetColorDialogHook([](COLORREF, COLORREF& color) {
        color = 0x00102030;
        return true;
    });
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 5);
        COptionsPage* page = dlg.GetPage(5);
        auto* grid = dynamic_cast<COptionsColorButton*>(page->GetDlgItem(1230));
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->IsWindowVisible());
        // Shows that merely opening the page counts as no change, so that the enabled button below
        // is the work of ChooseColor.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_OPTIONS_APPLY)->IsWindowEnabled());
        grid->ChooseColor();
        EXPECT_TRUE(dlg.GetDlgItem(IDC_OPTIONS_APPLY)->IsWindowEnabled());
        dlg.OnOK();
    });
    // The hook is global and would answer the colour dialogs of later tests.
    SetColorDialogHook(nullptr);
    EXPECT_EQ(t.App().m_options.Grids, 0x00102030);
}

// Only the click is sent and the button is not checked by hand, so the page itself has to set the
// field and move the mark to 1209 before OK.
TEST_F(OptionsPages, KVServerModeClicksSetTheFieldAtOnce)
{
    t.App().m_options.ServerMode = 0;
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 15);
        COptionsPage* page = dlg.GetPage(15);
        EXPECT_EQ(page->GetDlgItemText(1090), "");
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1209, BN_CLICKED), 0);
        // Gives the checked button within the range of ids 1098 to 1209.
        EXPECT_EQ(page->GetCheckedRadioButton(1098, 1209), 1209);
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.ServerMode, 1);
}

TEST_F(OptionsPages, VisualAscenderReachesTheEnginePreferencesOnApply)
{
    Run([&](COptionsBaseDlg& dlg) {
        Show(dlg, 6);
        dlg.GetPage(6)->SetDlgItemText(1003, "80");
        // Apply rather than OK, so that the engine preferences are seen to change while the dialog
        // is still open.
        dlg.OnApply();
        EXPECT_EQ(t.App().m_options.FitAscender, 80);
        ASSERT_NE(EnginePreferences(), nullptr);
        // The engine holds ten times the option's value: 80 becomes 800.
        EXPECT_EQ(EnginePreferences()->visualAscender, 800);
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.FitAscender, 80);
}
