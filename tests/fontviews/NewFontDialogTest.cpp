// New Font: the depths offered follow the writer of the target format, the
// family variant keeps the family's naming, and OK stores the defaults of
// the next new font.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "core/CDocumentStorage.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFontHandler.h"
#include "fontviews/CChangeDepthDialog.h"
#include "fontviews/CChangePPMDialog.h"
#include "fontviews/CNewFontDialog.h"
#include "platform/CComboBox.h"
#include "platform/ControlNotify.h"

using namespace actiondlg_test;

namespace
{
// The same id goes to the test writer and to the dialog's m_targetFormat, which ties the writer's
// constraints to the format under test.
constexpr uint32_t kTypeTest = 0x54455354; // 'TEST'

// A writer whose export constraints are the given bits.
class ConstrainedWriter : public CDocumentStorage
{
public:
    explicit ConstrainedWriter(uint32_t bits) : CDocumentStorage("Test", kTypeTest, ".tst", kCanRead | kCanWrite), mBits(bits) {}
    // Both arguments are ignored, so the answer is the same for a null font.
    uint32_t GetExportConstraints(const CBmpFont*, uint32_t) override { return mBits; }

private:
    uint32_t mBits;
};

// Reads the texts a combo box offers, in order. A missing control, or one that is not a combo box,
// gives an empty list, because the failed cast stops the loop before its first pass.
std::vector<std::string> Items(CDialog& d, UINT id)
{
    std::vector<std::string> out;
    auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
    for (int i = 0; combo && i < combo->GetCount(); ++i)
    {
        std::string t;
        combo->GetLBText(i, t);
        out.push_back(t);
    }
    return out;
}

// Chooses an entry as a user would. The id must belong to a combo box, since the cast result is
// used unchecked.
void Select(CDialog& d, UINT id, int index)
{
    dynamic_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
    // SetCurSel does not notify the parent, so CBN_SELCHANGE is sent by hand; without it the
    // dialog would not react to the new choice.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
}

// False for a missing control as well as for a disabled one, so a true result also proves that the
// control exists.
bool Enabled(CDialog& d, UINT id)
{
    CWnd* w = d.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

class NewFont : public ActionDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        // Built only when no global table exists yet; the fixture then owns it for the length of
        // the test.
        if (!ColorTableArray::Global())
        {
            tables = std::make_unique<ColorTableArray>();
            tables->AddStandardTables();
        }
        if (!SAppOptions::Current())
            options = std::make_unique<SAppOptions>();
        // An accepted dialog writes its choices into these shared options, so each test starts by
        // putting the defaults back.
        SAppOptions::Current()->SetDefaults();
        saved = CFontHandler::GetFontManager();
    }
    void TearDown() override
    {
        // A test may have installed a manager that is one of its own locals and is gone by now, so
        // the earlier pointer has to return before anything else uses it.
        CFontHandler::SetFontManager(saved);
        ActionDialogFixture::TearDown();
    }
    // Runs the dialog modally; the body drives it, Cancel ends it unless the body did.
    static intptr_t Run(CNewFontDialog& dialog, const std::function<void(CNewFontDialog&)>& body)
    {
        // DoModal calls the hook with a plain CDialog, so the body is handed the captured dialog,
        // which keeps its own type.
        CDialog::SetModalHook([&](CDialog& d) {
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            body(dialog);
            // A body that called OnOK has already ended the dialog and its answer must stand. A
            // failed ASSERT returns from the body alone, so the dialog is still cancelled here.
            if (!d.IsEnded())
                d.OnCancel();
        });
        const intptr_t answer = dialog.DoModal();
        // The hook holds references to this call's arguments and must not outlive it.
        CDialog::SetModalHook(nullptr);
        return answer;
    }
    std::unique_ptr<ColorTableArray> tables;
    std::unique_ptr<SAppOptions> options;
    CStorageManager* saved = nullptr;
};
} // namespace

// Each capability bit of the target format's writer narrows the colour
// modes and depths offered; an unknown format offers everything.
TEST_F(NewFont, DepthsFollowTheTargetFormat)
{
    const std::vector<std::string> kModesAll{"Black & White", "Grayscale", "Color"};
    const std::vector<std::string> kGraysAll{"4 (2 bits)", "16 (4 bits)", "256 (8 bits)"};
    const std::vector<std::string> kColorsAll{"4 (2 bits)", "16 (4 bits)", "256 (8 bits)", "Thousands (16 bits)",
                                              "Millions (32 bits)"};
    // An empty list means that the mode is not offered at all. Bits add up: 0x1400 is 0x1000,
    // which drops Color, together with 0x400, which stops at 4 bits, leaving greys of 2 and 4
    // bits.
    const struct
    {
        uint32_t bits;
        bool registered;
        std::vector<std::string> modes, grays, colors;
    } cases[] = {
        {0, false, kModesAll, kGraysAll, kColorsAll},
        {0, true, kModesAll, kGraysAll, kColorsAll},
        {0x200, true, {"Black & White"}, {}, {}},
        {0x400, true, kModesAll, {"4 (2 bits)", "16 (4 bits)"}, {"4 (2 bits)", "16 (4 bits)"}},
        {0x800, true, kModesAll, kGraysAll, {"4 (2 bits)", "16 (4 bits)", "256 (8 bits)"}},
        {0x1000, true, {"Black & White", "Grayscale"}, kGraysAll, {}},
        {0x1400, true, {"Black & White", "Grayscale"}, {"4 (2 bits)", "16 (4 bits)"}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bits 0x" << std::hex << c.bits << (c.registered ? "" : " unregistered"));
        // A new manager for each case keeps the writer of one case out of the next. The
        // unregistered case installs an empty manager, so the format is unknown there.
        CStorageManager manager;
        if (c.registered)
            manager.AddStorage(new ConstrainedWriter(c.bits));
        CFontHandler::SetFontManager(&manager);
        // Slot 8 is the depth and mode 3 is Color. Starting from the deepest setting makes any
        // limit show as a lowered depth.
        SAppOptions::Current()->BDFDefaults[8] = 32;
        SAppOptions::Current()->ColorMode = 3;
        CNewFontDialog dialog(nullptr, -1, -1);
        dialog.m_targetFormat = kTypeTest;
        Run(dialog, [&](CNewFontDialog& d) {
            EXPECT_EQ(Items(d, kIdColorModeCombo), c.modes);
            EXPECT_EQ(d.IsBlackAndWhiteOnly(), c.modes.size() == 1);
            EXPECT_EQ(Enabled(d, kIdColorModeCombo), c.modes.size() > 1);
            // The 32-bit default is lowered to the deepest colour depth allowed.
            const std::vector<int> kColorDepths{2, 4, 8, 16, 32};
            // kColorDepths runs parallel to kColorsAll: with 0x800 three colour entries remain, so
            // index 2 gives 8 bits. Where Color is gone the depth falls to 1, even for 0x1000,
            // which still offers greys.
            if (!c.colors.empty())
                EXPECT_EQ(d.m_depth, kColorDepths[c.colors.size() - 1]);
            else
                EXPECT_EQ(d.m_depth, 1);
            // Entry 0 is Black & White, whose depth list is not checked. Choosing a mode refills
            // the depth list, so the list is read after each Select.
            for (size_t m = 1; m < c.modes.size(); ++m)
            {
                Select(d, kIdColorModeCombo, int(m));
                EXPECT_EQ(Items(d, kIdColorDepthCombo), c.modes[m] == "Grayscale" ? c.grays : c.colors)
                    << c.modes[m];
            }
        });
    }
}

// No name shows "Untitled"; the family variant shows the family's name, style
// and encoding and lets none of them change.
TEST_F(NewFont, NamingFieldsOfBothVariants)
{
    CNewFontDialog plain(nullptr, -1, -1);
    Run(plain, [&](CNewFontDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kIdNewFontName), "Untitled");
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(kIdNewFontStyle))->GetCurSel(), 0);
        EXPECT_TRUE(Enabled(d, kIdNewFontName));
        const CodePageArray* pages = CodePageArray::Global();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(kIdNewFontEncoding))->GetCount(), pages->GetCount());
    });
    // Page numbers count from 1 and combo entries from 0. Page 3 gives entry 2, which cannot be
    // mistaken for a combo left on its first entry.
    const int page = CodePageArray::Global()->GetCount() >= 3 ? 3 : 1;
    CNewFamilyFontDialog family("Serifa", 4, page);
    Run(family, [&](CNewFontDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kIdNewFontName), "Serifa");
        // Styles count from 1 as well: style 4 is entry 3.
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(kIdNewFontStyle))->GetCurSel(), 3);
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(kIdNewFontEncoding))->GetCurSel(), page - 1);
        for (UINT id : {kIdNewFontName, kIdNewFontStyle, kIdNewFontEncoding})
            EXPECT_FALSE(Enabled(d, id)) << id;
        // The family fixes the naming, while the size stays open to change.
        EXPECT_TRUE(Enabled(d, kIdPixelSize));
    });
}

// Pixel size 12 gives ascender 8 and descender -2; CharCell and the sizes
// chosen become the defaults of the next New Font; Cancel stores nothing.
TEST_F(NewFont, OkStoresTheNextDefaults)
{
    CNewFontDialog first(nullptr, -1, -1);
    EXPECT_EQ(IDOK, Run(first, [&](CNewFontDialog& d) {
                  // The expected values fit 70% and 20% of the pixel size with the fraction
                  // dropped: 12 gives 8.4 and 2.4, kept as 8 and -2, and 24 gives 16.8, kept as
                  // 16.
                  Type(d, kIdPixelSize, "12");
                  EXPECT_EQ(d.GetDlgItemText(kIdNewFontAscender), "8");
                  EXPECT_EQ(d.GetDlgItemText(kIdNewFontDescender), "-2");
                  // A point is 1/72 inch, so 24 points are 24 pixels at 72 dpi. The point size
                  // replaces the pixel size typed before, and the ascender follows.
                  Type(d, kIdPointSize, "24");
                  EXPECT_EQ(d.GetDlgItemText(kIdPixelSize), "24");
                  EXPECT_EQ(d.GetDlgItemText(kIdNewFontAscender), "16");
                  Select(d, kIdNewFontSpacing, 2);
                  // The mode comes before the depth because changing it refills the depth list.
                  // Entry 1 is Grayscale, and entry 1 of its depths is 16 greys, or 4 bits.
                  Select(d, kIdColorModeCombo, 1);
                  Select(d, kIdColorDepthCombo, 1);
                  d.OnOK();
              }));
    // The spacing is stored as a value of its own, not as the entry number 2; the colour mode is
    // the entry number plus one.
    EXPECT_EQ(first.m_spacing, 32);
    EXPECT_EQ(first.m_depth, 4);
    EXPECT_EQ(first.m_colorMode, 2);
    // A reference to the live options, so the last check of this test sees them as they are after
    // the second dialog.
    const SAppOptions& o = *SAppOptions::Current();
    EXPECT_EQ(o.BDFDefaults[4], 32);
    EXPECT_EQ(o.BDFDefaults[5], 24);
    EXPECT_EQ(o.BDFDefaults[8], 4);
    EXPECT_EQ(o.ColorMode, 2);

    CNewFontDialog second("Next", 1, -1);
    Run(second, [&](CNewFontDialog& d) {
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(kIdNewFontSpacing))->GetCurSel(), 2);
        EXPECT_EQ(d.GetDlgItemText(kIdPointSize), "24");
        EXPECT_EQ(d.m_depth, 4);
        // The body returns without OnOK, so Run cancels the dialog with this change pending.
        Select(d, kIdNewFontSpacing, 0);
    });
    EXPECT_EQ(o.BDFDefaults[4], 32) << "Cancel stored the spacing";
}

// A pixel size of 50 gives ascender 35 and descender -10, and the font's
// descent below the baseline is 10. Values a font cannot keep in its
// 16-bit fields keep the dialog open with the range prompt, the field to
// fix focused, and store nothing.
TEST_F(NewFont, DimensionsThatDoNotFitAreRefused)
{
    RecordingServices services;
    // Prompts now land in services.texts, where they can be compared.
    IAppServices* old = SetAppServices(&services);
    CNewFontDialog ok(nullptr, -1, -1);
    EXPECT_EQ(IDOK, Run(ok, [&](CNewFontDialog& d) {
                  Type(d, kIdPixelSize, "50");
                  EXPECT_EQ(d.GetDlgItemText(kIdNewFontAscender), "35");
                  EXPECT_EQ(d.GetDlgItemText(kIdNewFontDescender), "-10");
                  d.OnOK();
              }));
    EXPECT_EQ(ok.FontAscent(), 35);
    // The field shows the descender as -10, while the font's descent is the positive distance, 10.
    EXPECT_EQ(ok.FontDescent(), 10);
    EXPECT_TRUE(services.texts.empty());

    // Each case types its values, then names the field that must get the focus and the exact
    // prompt.
    const struct
    {
        const char* what;
        std::function<void(CNewFontDialog&)> type;
        UINT field;
        std::string prompt;
    } cases[] = {
        {"point size 0", [](CNewFontDialog& d) { Type(d, kIdPointSize, "0"); }, kIdPointSize,
         "Please enter an integer between 1 and 2048."},
        {"resolution past 16 bits",
         [](CNewFontDialog& d) { Type(d, kIdResolutionX, "40000"); }, kIdResolutionX,
         "Please enter an integer between 1 and 32767."},
        {"pixel size past 16 bits",
         [](CNewFontDialog& d) {
             // Each number is within its own range, but 2000 points at 32000 dpi are about 888,889
             // pixels, far past 32767, so it is the combined result that is refused.
             Type(d, kIdPointSize, "2000");
             d.CheckDlgButton(kIdProportional, 0);
             // CheckDlgButton sends no click, so BN_CLICKED is sent for the dialog to take note of
             // the cleared box.
             d.SendMessage(WM_COMMAND, MAKEWPARAM(kIdProportional, BN_CLICKED), 0);
             Type(d, kIdResolutionX, "32000");
         },
         kIdResolutionX, "The pixel size does not fit: choose a smaller point size or resolution."},
        {"ascender past 16 bits", [](CNewFontDialog& d) { Type(d, kIdNewFontAscender, "70000"); },
         kIdNewFontAscender, "Please enter an integer between 0 and 32767."},
        {"descender above the baseline", [](CNewFontDialog& d) { Type(d, kIdNewFontDescender, "4"); },
         kIdNewFontDescender, "Please enter an integer between -32767 and 0."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The prompts are compared as a whole list, so those of the case before must go first.
        services.texts.clear();
        // The accepted OK above stored its own point size; a known 12 gives the check after the
        // dialog something to compare with.
        SAppOptions::Current()->BDFDefaults[5] = 12;
        CNewFontDialog dialog(nullptr, -1, -1);
        // The refused OK leaves the dialog open, so it is Run's Cancel that ends it and gives
        // IDCANCEL.
        EXPECT_EQ(IDCANCEL, Run(dialog, [&](CNewFontDialog& d) {
                      c.type(d);
                      d.OnOK();
                      EXPECT_FALSE(d.IsEnded());
                      EXPECT_EQ(d.GetSafeHwnd()->focusWidget(), d.GetDlgItemWidget(c.field));
                  }));
        EXPECT_EQ(services.texts, std::vector<std::string>{c.prompt});
        EXPECT_EQ(SAppOptions::Current()->BDFDefaults[5], 12) << "a refused OK stored the point size";
    }
    // The recorder is a local, so the old services must return before it goes. The checks in the
    // test body itself are EXPECTs, which let a failing test still reach this line.
    SetAppServices(old);
}
