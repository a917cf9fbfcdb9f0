// The dialogs of the exports to the outline editor: the target list filled
// from the editor's open fonts with the entry kept between exports, the
// trace-mode choice, and the pixel-font settings with their limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontdoc/ActionDialogs.h"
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

namespace
{
class KeroviaDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        RegisterActionDialogs();
        KeroviaTargetIndex() = 1;
    }
    void TearDown() override { CDialog::SetModalHook(nullptr); }

    // Runs the target dialog; records its list and state, then presses OK.
    bool Choose(int32_t& target, int pick = -1)
    {
        items.clear();
        CDialog::SetModalHook([&](CDialog& d) {
            auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(CKeroviaTargetDialog::kIdPlaceInto));
            if (!combo)
                return;
            for (int i = 0; i < combo->GetCount(); ++i)
            {
                std::string text;
                combo->GetLBText(i, text);
                items.push_back(text);
            }
            selection = combo->GetCurSel();
            enabled = combo->IsWindowEnabled();
            if (pick >= 0)
                combo->SetCurSel(pick);
            d.OnOK();
        });
        const bool ok = ChooseKeroviaTarget(target);
        CDialog::SetModalHook(nullptr);
        return ok;
    }

    std::vector<std::string> items;
    int selection = -1;
    bool enabled = false;
};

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
    KeroviaTargetIndex() = 4;
    ASSERT_TRUE(Choose(target));
    EXPECT_EQ(items, (std::vector<std::string>{"New font...", "Quire Sans", "Quire Mono"}));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(2, selection) << "an entry beyond the list becomes the last font";
    EXPECT_EQ(1 + 2, target) << "the editor's index of the second font, plus 2";
    // The choice is kept for the next export.
    ASSERT_TRUE(Choose(target, 1));
    EXPECT_EQ(0 + 2, target);
    ASSERT_TRUE(Choose(target));
    EXPECT_EQ(1, selection);
}

TEST_F(KeroviaDialogs, TheTraceModeComesBackFromTheExportDialog)
{
    SKeroviaExportChoice choice;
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
    request.extra = &choice;
    EXPECT_EQ(kIdOk, RunActionDialog(request));
    EXPECT_EQ(2, choice.traceMode);
    EXPECT_EQ(1, choice.alwaysApply);
}

TEST_F(KeroviaDialogs, PixelFontSettingsAreKeptWithinTheirLimits)
{
    PixelFontExportSettings() = SPixelFontExportSettings();
    CKeroviaExportFFDialog dialog(nullptr, 13);
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_EQ("13", d.GetDlgItemText(CKeroviaExportFFDialog::kIdSourcePPM));
        d.SetDlgItemText(CKeroviaExportFFDialog::kIdTargetSize, "5000");
        // Linked scales follow each other.
        d.SetDlgItemText(CKeroviaExportFFDialog::kIdHorizontal, "150");
        EXPECT_EQ("150", d.GetDlgItemText(CKeroviaExportFFDialog::kIdVertical));
        d.SetDlgItemText(CKeroviaExportFFDialog::kIdWidth, "20000");
        d.OnOK();
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(2048, PixelFontExportSettings().targetSize);
    EXPECT_EQ(150, PixelFontExportSettings().verticalScale);
    EXPECT_EQ(10000, PixelFontExportSettings().width);
    PixelFontExportSettings() = SPixelFontExportSettings();
}
