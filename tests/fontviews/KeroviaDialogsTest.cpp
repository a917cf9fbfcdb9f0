// The dialogs of the exports to the outline editor: the target list filled
// from the editor's open fonts with the entry kept between exports, the
// trace-mode choice, and the pixel-font settings with their limits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/Errors.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/PixelPrimitives.h"
#include "fontviews/CSampleGlyphWnd.h"
#include "formats/CBDFConverter.h"
#include "outline/engine/GLYPH.h"
#include "pixmap/CPixMap.h"
#include "fontdoc/CKVExportFFAction.h"
#include "fontdoc/KeroviaExport.h"
#include "fontviews/CActionDialogs.h"
#include "fontviews/CKeroviaExportDialog.h"
#include "fontviews/CKeroviaExportFFDialog.h"
#include "fontviews/CKeroviaTargetDialog.h"
#include "platform/CComboBox.h"
#include "platform/CDialog.h"
#include "tests/common/FakeKeroviaEditor.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/fontviews/ActionDialogTestSupport.h"

namespace
{
// Choose drives ChooseKeroviaTarget through the modal hook, which stands in for the user: it notes
// what the dialog shows in items, selection and enabled, then closes it. The tests compare those
// members with the target handed back and with the kept entry.
class KeroviaDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        RegisterActionDialogs();
        // The kept entry outlives a dialog and a test, so each test starts from a known one. It
        // counts from 1: entry 1 is "New font...", entry 2 the editor's first font.
        KeroviaTargetIndex() = 1;
    }
    // Hooks capture locals by reference, so one left installed by a test that stopped early at an
    // ASSERT would run later with dead references.
    void TearDown() override { CDialog::SetModalHook(nullptr); }

    // Runs the target dialog; records its list and state, then presses OK
    // (or Cancel).
    bool Choose(int32_t& target, int pick = -1, bool cancel = false)
    {
        // The hook appends to items, while selection and enabled are simply overwritten.
        items.clear();
        CDialog::SetModalHook([&](CDialog& d) {
            // Without the combo the hook returns before OnOK or OnCancel, leaving items empty and
            // the other two members as the last run set them.
            auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(CKeroviaTargetDialog::kIdPlaceInto));
            if (!combo)
                return;
            for (int i = 0; i < combo->GetCount(); ++i)
            {
                std::string text;
                combo->GetLBText(i, text);
                items.push_back(text);
            }
            // Read before pick is applied, so this is the entry the dialog opened with, not the
            // one chosen.
            selection = combo->GetCurSel();
            enabled = combo->IsWindowEnabled();
            // pick is a list position from 0, and -1 accepts the entry as shown. Picking 1 takes
            // the first font, which comes back as target 2.
            if (pick >= 0)
                combo->SetCurSel(pick);
            if (cancel)
                d.OnCancel();
            else
                d.OnOK();
        });
        // target is written on OK and left alone on Cancel, so callers tell the two apart by the
        // result.
        const bool ok = ChooseKeroviaTarget(target);
        CDialog::SetModalHook(nullptr);
        return ok;
    }

    // What the last run of Choose saw, before any pick: the lines of the list, the position
    // selected and whether the list could be used.
    std::vector<std::string> items;
    int selection = -1;
    bool enabled = false;
};

// Answers for an editor with two fonts. A request is read in order: the code first, then for code
// 13 the font's index from 0. What follows the index is not read, so the same name goes out
// whichever string is asked for.
std::vector<uint8_t> TwoFonts(const std::vector<uint8_t>& request)
{
    KVReply in(request);
    const int32_t code = in.Int32();
    if (code == 8)
        return FakeKeroviaEditor::Ok([](KVRequest& r) { r.Int32(2); });
    if (code == 13)
    {
        const int32_t font = in.Int32();
        return FakeKeroviaEditor::Ok([font](KVRequest& r) { r.String(font == 0 ? "Quire Sans" : "Quire Mono"); });
    }
    return FakeKeroviaEditor::Ok();
}
} // namespace

TEST_F(KeroviaDialogs, TheTargetListShowsTheEditorsFonts)
{
    int32_t target = 0;
    {
        // No editor: only "New font...", disabled.
        KVSetServerPath("/nonexistent/pm-kerovia-link");
        // Entry 3 cannot exist in a list of one line, so the dialog has to bring it down to 1, and
        // the kept index changes with it.
        KeroviaTargetIndex() = 3;
        ASSERT_TRUE(Choose(target));
        EXPECT_EQ(items, std::vector<std::string>{"New font..."});
        EXPECT_FALSE(enabled);
        EXPECT_EQ(0, selection);
        EXPECT_EQ(1, target);
        EXPECT_EQ(1, KeroviaTargetIndex());
        KVSetServerPath({});
    }
    FakeKeroviaEditor editor(TwoFonts);
    // Three lines are listed, so entry 4 becomes entry 3: position 2 in the list, target 3.
    KeroviaTargetIndex() = 4;
    ASSERT_TRUE(Choose(target));
    EXPECT_EQ(items, (std::vector<std::string>{"New font...", "Quire Sans", "Quire Mono"}));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(2, selection) << "an entry beyond the list becomes the last font";
    EXPECT_EQ(1 + 2, target) << "the editor's index of the second font, plus 2";
    // The choice is kept for the next export.
    ASSERT_TRUE(Choose(target, 1));
    // Picking position 1 over the kept position 2 gives the font with editor index 0. The next
    // run, with no pick, must open at position 1 again.
    EXPECT_EQ(0 + 2, target);
    ASSERT_TRUE(Choose(target));
    EXPECT_EQ(1, selection);
}

namespace
{
// An editor whose open fonts carry these face names ("" none at all).
std::vector<uint8_t> FontsNamed(const std::vector<std::string>& names, const std::vector<uint8_t>& request)
{
    // Reads like TwoFonts but also looks at the string id that follows the font index, so names
    // has to be asked for by the right id.
    KVReply in(request);
    const int32_t code = in.Int32();
    if (code == 8)
        return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.Int32(int32_t(names.size())); });
    if (code == 13)
    {
        const int32_t font = in.Int32();
        const int32_t id = in.Int32();
        // The negative test comes first, because a cast of -1 to size_t would give a huge value.
        // An index outside names is answered with four zero bytes instead of an Ok reply.
        if (font < 0 || size_t(font) >= names.size())
            return {0, 0, 0, 0};
        // Only id 3 carries the name and other ids get an empty string. A font listed here as ""
        // is therefore nameless under every id.
        return FakeKeroviaEditor::Ok([&](KVRequest& r) { r.String(id == 3 ? names[size_t(font)] : ""); });
    }
    return FakeKeroviaEditor::Ok();
}
} // namespace

TEST_F(KeroviaDialogs, EachOpeningAsksTheEditorForItsFonts)
{
    // 45 characters over the 255 the list is expected to keep.
    const std::string longName(300, 'Q');
    struct Case
    {
        const char* name;
        bool running;
        std::vector<std::string> fonts;
        // Entries before and after count from 1, while pick and selection are list positions from
        // 0. Entry 2 kept thus means selection 1.
        int32_t indexBefore;
        int pick;
        bool cancel;
        // Nameless fonts are numbered among themselves, not by place in the list: "", "Quire", ""
        // gives "Untitled 1", "Quire", "Untitled 2".
        std::vector<std::string> items;
        bool enabled;
        int selection;
        bool ok;
        // After OK this equals indexAfter; after Cancel it is still the -7 put in before the run.
        int32_t target;
        // Bringing a stale entry into range lasts even through Cancel (3 becomes 1 without an
        // editor), but a pick that is cancelled does not: entry 2 stays 2 although position 2 was
        // picked.
        int32_t indexAfter;
    } cases[] = {
        {"no editor", false, {}, 4, -1, false, {"New font..."}, false, 0, true, 1, 1},
        {"no editor, cancelled", false, {}, 3, -1, true, {"New font..."}, false, 0, false, -7, 1},
        {"an editor without fonts", true, {}, 2, -1, false, {"New font..."}, false, 0, true, 1, 1},
        {"two fonts, the entry kept", true, {"Quire Sans", "Quire Mono"}, 2, -1, false,
         {"New font...", "Quire Sans", "Quire Mono"}, true, 1, true, 2, 2},
        {"two fonts, an entry past them", true, {"Quire Sans", "Quire Mono"}, 9, -1, false,
         {"New font...", "Quire Sans", "Quire Mono"}, true, 2, true, 3, 3},
        {"two fonts, a new font chosen", true, {"Quire Sans", "Quire Mono"}, 3, 0, false,
         {"New font...", "Quire Sans", "Quire Mono"}, true, 2, true, 1, 1},
        {"cancelled, the entry stays", true, {"Quire Sans", "Quire Mono"}, 2, 2, true,
         {"New font...", "Quire Sans", "Quire Mono"}, true, 1, false, -7, 2},
        {"fonts without names", true, {"", "Quire", ""}, 4, -1, false,
         {"New font...", "Untitled 1", "Quire", "Untitled 2"}, true, 3, true, 4, 4},
        {"a long name is cut to 255 characters", true, {longName}, 2, -1, false,
         {"New font...", std::string(255, 'Q')}, true, 1, true, 2, 2},
    };
    for (const Case& c : cases)
    {
        // Each row has its own editor, or none, so the connection count starts afresh for every
        // row.
        std::unique_ptr<FakeKeroviaEditor> editor;
        if (c.running)
            editor = std::make_unique<FakeKeroviaEditor>(
                [&](const std::vector<uint8_t>& r) { return FontsNamed(c.fonts, r); });
        else
            KVSetServerPath("/nonexistent/pm-kerovia-link");
        KeroviaTargetIndex() = c.indexBefore;
        // No entry has this value, so it shows whether the dialog wrote a target.
        int32_t target = -7;
        EXPECT_EQ(c.ok, Choose(target, c.pick, c.cancel)) << c.name;
        EXPECT_EQ(c.items, items) << c.name;
        EXPECT_EQ(c.enabled, enabled) << c.name;
        EXPECT_EQ(c.selection, selection) << c.name;
        EXPECT_EQ(c.target, target) << c.name;
        EXPECT_EQ(c.indexAfter, KeroviaTargetIndex()) << c.name;
        if (editor)
        {
            // One connection: the font count, then the names.
            EXPECT_EQ(1, editor->Connections()) << c.name;
            const auto requests = editor->Requests();
            // An ASSERT, because front() on an empty list of requests would be undefined.
            ASSERT_FALSE(requests.empty()) << c.name;
            EXPECT_EQ(8, FakeKeroviaEditor::CodeOf(requests.front())) << c.name;
        }
        editor.reset();
        KVSetServerPath({});
    }
}

TEST_F(KeroviaDialogs, TheListIsFetchedAfreshEachTime)
{
    std::vector<std::string> fonts = {"Quire Sans", "Quire Mono"};
    // The handler holds fonts by reference, so later changes to the vector are what the running
    // editor reports.
    FakeKeroviaEditor editor([&](const std::vector<uint8_t>& r) { return FontsNamed(fonts, r); });
    KeroviaTargetIndex() = 3;
    int32_t target = 0;
    ASSERT_TRUE(Choose(target));
    EXPECT_EQ(3, target);
    // A font opened in the editor meanwhile is listed at the next export;
    // the entry chosen before stays selected.
    fonts.push_back("Quire Serif");
    ASSERT_TRUE(Choose(target));
    EXPECT_EQ(items, (std::vector<std::string>{"New font...", "Quire Sans", "Quire Mono", "Quire Serif"}));
    // Entry 3 still means position 2: the list grew behind it, so the same font stays selected.
    EXPECT_EQ(2, selection);
    // A second opening makes a second connection; a list cached from the first would leave the
    // count at 1.
    EXPECT_EQ(2, editor.Connections());
    // Fonts closed in the editor: the entry falls back to the last one left.
    fonts.resize(1);
    ASSERT_TRUE(Choose(target));
    // Two lines remain, so entry 3 drops to 2, which is position 1 and target 2.
    EXPECT_EQ(1, selection);
    EXPECT_EQ(2, target);

    // The dialog on its own: its targets and the one chosen.
    fonts = {"Quire Sans", "Quire Mono"};
    KeroviaTargetIndex() = 3;
    CKeroviaTargetDialog dialog(nullptr);
    EXPECT_EQ(0, dialog.GetTargetCount()) << "an empty list until it opens";
    CDialog::SetModalHook([](CDialog& d) { d.OnOK(); });
    ASSERT_EQ(IDOK, dialog.DoModal());
    CDialog::SetModalHook(nullptr);
    // The count covers fonts alone: "New font..." is a line of the list but not a target, so two
    // here go with three lines shown.
    ASSERT_EQ(2, dialog.GetTargetCount());
    const CKVImportTarget* chosen = dialog.GetTarget();
    ASSERT_NE(nullptr, chosen);
    EXPECT_STREQ("Quire Mono", chosen->name);
    // The editor's index from 0, two less than the kept entry: 3 - 2 = 1.
    EXPECT_EQ(1, chosen->index);
    // GetTarget follows the kept entry at the time of the call, even after the dialog has closed.
    // Entry 1 is the new font and has no target.
    KeroviaTargetIndex() = 1;
    EXPECT_EQ(nullptr, dialog.GetTarget());
    KeroviaTargetIndex() = 7;
    EXPECT_EQ(nullptr, dialog.GetTarget()) << "an entry past the list names no font";
}

TEST_F(KeroviaDialogs, TheTraceModeComesBackFromTheExportDialog)
{
    SKeroviaExportChoice choice;
    // Mode 1 opens with kIdAlwaysTrace checked, and choosing kIdExistingOnly must bring back 2.
    choice.traceMode = 1;
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_EQ(CKeroviaExportDialog::kTemplateId, d.GetTemplateId());
        EXPECT_TRUE(d.IsDlgButtonChecked(CKeroviaExportDialog::kIdAlwaysTrace));
        // No export action to trace for: the tracing options button stays grey.
        EXPECT_FALSE(d.GetDlgItem(CKeroviaExportDialog::kIdTraceOptions)->IsWindowEnabled());
        d.CheckRadioButton(CKeroviaExportDialog::kIdTraceMissing, CKeroviaExportDialog::kIdExistingOnly,
                           CKeroviaExportDialog::kIdExistingOnly);
        d.CheckDlgButton(CKeroviaExportDialog::kIdAlwaysApply, 1);
        d.OnOK();
    });
    SActionDialogRequest request;
    request.dialogName = "CKeroviaExportDialog";
    // The dialog reads the choice through this pointer and writes it back on OK, so choice has to
    // outlive the call.
    request.extra = &choice;
    EXPECT_EQ(kIdOk, RunActionDialog(request));
    EXPECT_EQ(2, choice.traceMode);
    EXPECT_EQ(1, choice.alwaysApply);
}

TEST_F(KeroviaDialogs, PixelFontSettingsAreKeptWithinTheirLimits)
{
    // These settings are shared by all exports; defaults go in before the test and again after it.
    PixelFontExportSettings() = SPixelFontExportSettings();
    CKeroviaExportFFDialog dialog(nullptr, 13);
    CDialog::SetModalHook([](CDialog& d) {
        d.GetSafeHwnd()->show();
        EXPECT_EQ("13", d.GetDlgItemText(CKeroviaExportFFDialog::kIdSourcePPM));
        // The sample's zoom buttons show a plus and a minus, and the chain
        // beside "Linked" joins the two scales.
        EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(CKeroviaExportFFDialog::kIdSampleZoomIn), kZoomInPicture), "");
        EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(CKeroviaExportFFDialog::kIdSampleZoomOut), kZoomOutPicture), "");
        // ShowsPicture returns an empty string when the picture matches, otherwise text that the
        // failure prints.
        EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(CKeroviaExportFFDialog::kIdLinkedChain),
                               CKeroviaExportFFDialog::kLinkedChainPicture),
                  "");
        d.SetDlgItemText(CKeroviaExportFFDialog::kIdTargetSize, "5000");
        // Linked scales follow each other.
        d.SetDlgItemText(CKeroviaExportFFDialog::kIdHorizontal, "150");
        // The link acts as soon as the text changes, before OK.
        EXPECT_EQ("150", d.GetDlgItemText(CKeroviaExportFFDialog::kIdVertical));
        d.SetDlgItemText(CKeroviaExportFFDialog::kIdWidth, "20000");
        d.OnOK();
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The typed 5000 ends at the upper limit of 2048, as the width of 20000 ends at 10000.
    EXPECT_EQ(2048, PixelFontExportSettings().targetSize);
    EXPECT_EQ(150, PixelFontExportSettings().verticalScale);
    EXPECT_EQ(10000, PixelFontExportSettings().width);
    PixelFontExportSettings() = SPixelFontExportSettings();
}

// The live sample is the sample glyph built from pixel primitives with the
// dialog's current settings, at 1000 units per em in the sample window.
TEST_F(KeroviaDialogs, PixelFontSampleIsTheSampleGlyphBuiltFromPrimitives)
{
    LoadTestCatalogues();
    PixelFontExportSettings() = SPixelFontExportSettings();
    CBDFConverter converter;
    // Declared before the action and the dialog, which work on this font, so it is destroyed after
    // them.
    std::unique_ptr<CBmpFont> font(
        converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    ASSERT_NE(font, nullptr);
    CKVExportFFAction action(true, font.get(), 1);
    // A null action is refused with a thrown int32_t rather than giving a dialog without a font.
    EXPECT_THROW(CKeroviaExportFFDialog(static_cast<CFontAction*>(nullptr), nullptr), int32_t);
    CKeroviaExportFFDialog dialog(&action, nullptr);
    struct Case
    {
        const char* size;
        int kindIndex;
        const char* width;
    };
    // An ASSERT inside the hook leaves only the hook, so the count checked at the end proves that
    // all four rows were compared.
    int compared = 0;
    CDialog::SetModalHook([&](CDialog& d) {
        auto& x = dynamic_cast<CKeroviaExportFFDialog&>(d);
        ASSERT_NE(x.GetSampleGlyph(), nullptr);
        ASSERT_NE(x.GetSampleWindow(), nullptr);
        // The last row goes past the limits: size 0 is built as 1 and width 20000 is kept as
        // 10000.
        for (const Case& c : {Case{"8", 0, "10"}, Case{"12", 1, "10"}, Case{"10", 2, "40"}, Case{"0", 6, "20000"}})
        {
            d.SetDlgItemText(CKeroviaExportFFDialog::kIdTargetSize, c.size);
            dynamic_cast<CComboBox*>(d.GetDlgItem(CKeroviaExportFFDialog::kIdPrimitive))->SetCurSel(c.kindIndex);
            d.SetDlgItemText(CKeroviaExportFFDialog::kIdWidth, c.width);
            // SetCurSel from code announces no change, so the dialog is told here that its preview
            // is out of date.
            x.NoteChange();
            EXPECT_TRUE(x.IsPreviewPending());
            // A time one second ahead makes the delayed preview due at once, without waiting.
            x.CheckPreviewDue(GetTickCount() + 1000);
            const SPixelFontExportSettings& s = PixelFontExportSettings();
            // The stored kind counts from 1, the combo from 0.
            EXPECT_EQ(s.kind, c.kindIndex + 1);
            EXPECT_LE(s.width, 10000);
            EXPECT_EQ(d.GetDlgItemText(CKeroviaExportFFDialog::kIdWidth), std::to_string(s.width));
            const int32_t size = std::clamp(s.targetSize, 1, 2048);
            CPixMap work;
            font->SetupPixMap(work);
            // The glyph is built again from the stored settings. The ceil term rounds 1000 / size
            // to the nearest unit, halves down: size 8 gives ceil(124.5) = 125, size 12 gives
            // ceil(82.83) = 83.
            std::unique_ptr<GLYPH> expected(BuildPixelGlyph(
                work, *x.GetSampleGlyph(), s.kind, 0, s.horizontalScale, s.verticalScale,
                int32_t(std::ceil(1000.0 / size - 0.5)), double(font->GetDimensions().GetPixelSize(false)) / size,
                0.0, s.width, 0));
            ASSERT_NE(expected, nullptr);
            const GLYPH* shown = x.GetSample();
            ASSERT_NE(shown, nullptr);
            // Keeps two empty glyphs from passing as equal.
            EXPECT_GT(shown->count, 0) << c.size;
            EXPECT_EQ(shown->count, expected->count) << c.size;
            // Must hold before the buffers are compared, since std::equal reads shown->used
            // elements from both.
            ASSERT_EQ(shown->used, expected->used) << c.size;
            EXPECT_TRUE(std::equal(shown->buffer, shown->buffer + shown->used, expected->buffer)) << c.size;
            EXPECT_EQ(shown->advances[0].x, expected->advances[0].x);
            // The window holds the very glyph the dialog returns, not an equal one.
            EXPECT_EQ(x.GetSampleWindow()->GetGlyph(), shown);
            EXPECT_EQ(x.GetSampleWindow()->GetUnitsPerEm(), 1000);
            ++compared;
        }
        // "+" zooms the sample in, "100%" fits it again.
        EXPECT_EQ(d.GetDlgItemWidget(CKeroviaExportFFDialog::kIdSampleZoomIn)->toolTip().toStdString(), "Zoom In");
        EXPECT_EQ(d.GetDlgItemWidget(CKeroviaExportFFDialog::kIdSampleZoomOut)->toolTip().toStdString(), "Zoom Out");
        actiondlg_test::Click(d, CKeroviaExportFFDialog::kIdSampleZoomIn);
        EXPECT_EQ(d.GetDlgItemText(CKeroviaExportFFDialog::kIdSampleZoomLabel), "200%");
        actiondlg_test::Click(d, CKeroviaExportFFDialog::kIdSampleZoomLabel);
        EXPECT_EQ(d.GetDlgItemText(CKeroviaExportFFDialog::kIdSampleZoomLabel), "100%");
        d.OnCancel();
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(compared, 4);
    // The previews wrote to the shared settings, so later tests get the defaults back.
    PixelFontExportSettings() = SPixelFontExportSettings();
}
