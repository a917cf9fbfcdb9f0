#pragma once
// Shared set-up of the action dialog tests: the dialogs installed by name,
// the parameters back at their start values, and the real dialogs run
// through the modal hook with a body that drives them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "editing/actions/CImageActions.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontAction.h"
#include "fontviews/CActionDialogs.h"
#include "pixmap/CPixMap.h"
#include "platform/CSliderCtrl.h"
#include "tests/app/ShownPictures.h"
#include "tests/common/WindowTestSupport.h"

namespace actiondlg_test
{
// Runs the request's dialog with the modal hook given it; its answer.
inline int RunWithHook(const SActionDialogRequest& request, std::function<void(CDialog&)> hook)
{
    CDialog::SetModalHook(std::move(hook));
    const int answer = RunActionDialog(request);
    CDialog::SetModalHook(nullptr);
    return answer;
}

inline const std::vector<std::string>& InstalledNames()
{
    static const std::vector<std::string> names{
        "CContrastDialog",  "CAdjustDialog",       "CTresholdDialog",     "CEmbossDialog",
        "CSmartBlurDialog", "CGaussianBlurDialog", "CSmartDeNoiseDialog", "CSquareFilterDialog",
        "CMedianFilterDialog", "CSharpenDialog",   "CSoftenDialog",       "CShiftGlyphsDialog",
        "CScaleDialog",     "CRotateDialog",       "CItalizeDialog",      "CMakeBoldDialog",
        "CFillContourDialog", "CColorizeDialog",    "CImageSizeDialog",    "CCanvasSizeDialog",
        "CRemoveBackgroundDialog", "CChangePPMDialog", "CChangeDepthDialog", "CMakeNamesFromUnicodeDialog",
        "CAssignUnicodeDialog", "CSidebearingsAdjustDialog", "CWidthAdjustDialog", "CMetricsGenerateDialog",
        "CTracingOptionsDialog", "CFilterDialog"};
    return names;
}

// A pixmap from rows of '#' (ink) and '.' (white).
inline CPixMap* Bits(const std::vector<std::string>& rows, int depth)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    auto* p = new CPixMap(PixRect{0, 0, w, h}, depth, nullptr, 0, nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ink = rows[size_t(y)][size_t(x)] == '#';
            p->SetPixel(x, y, depth == 1 ? (ink ? 1u : 0u) : (ink ? 0xFF000000u : 0xFFFFFFFFu));
        }
    return p;
}

// The ink pixels of a 1-bit pixmap as rows over its bounds.
inline std::vector<std::string> Rows(const CPixMap& p)
{
    std::vector<std::string> rows;
    for (int y = p.Bounds().top; y < p.Bounds().bottom; ++y) {
        std::string row;
        for (int x = p.Bounds().left; x < p.Bounds().right; ++x)
            row += p.GetPixel(x, y) != 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// What the user does to the controls: the notifications reach the dialog
// as they do from the real controls.
inline void Type(CDialog& d, UINT id, const std::string& text) { d.SetDlgItemText(id, text); }

inline void Click(CDialog& d, UINT id)
{
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(d.GetDlgItemWidget(id)));
}

inline void Toggle(CDialog& d, UINT id)
{
    d.CheckDlgButton(id, d.IsDlgButtonChecked(id) ? 0 : 1);
    Click(d, id);
}

inline void MoveSlider(CDialog& d, UINT id, int pos)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(d.GetDlgItem(id));
    ASSERT_NE(slider, nullptr) << id;
    slider->SetPos(pos);
    d.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, uint32_t(pos)), LPARAM(d.GetDlgItemWidget(id)));
}

inline int SliderPos(CDialog& d, UINT id)
{
    auto* slider = dynamic_cast<CSliderCtrl*>(d.GetDlgItem(id));
    return slider ? slider->GetPos() : -9999;
}

inline bool Visible(CDialog& d, UINT id)
{
    QWidget* w = d.GetDlgItemWidget(id);
    return w && !w->isHidden();
}

// A detached font action on a font of its own: its sample is the first
// glyph with a bitmap; the sample process inverts the bitmap's bytes.
class InvertFontAction : public CFontAction
{
public:
    InvertFontAction(CBmpFont* font, bool editsOutlines) : CFontAction(true, font, 0), m_outlines(editsOutlines) {}
    void ProcessSample(CGlyph* glyph) override;
    bool EditsOutlines() override { return m_outlines; }
    int samples = 0;

private:
    bool m_outlines;
};

inline void InvertFontAction::ProcessSample(CGlyph* glyph)
{
    ++samples;
    uint8_t* bytes = glyph->GetBitmap();
    for (uint32_t i = 0; bytes && i < glyph->GetBitmapSize(); ++i)
        bytes[i] ^= 0xFF;
}

class ActionDialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        Reset();
        RegisterActionDialogs();
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        for (const std::string& name : InstalledNames())
            UnregisterActionDialog(name);
        Reset();
    }
    static void Reset()
    {
        ResetActionParameters();
        SetApplyToOutlineLayer(1);
        gApplyToOutlineLayer = 1;
        gApplyToWholeFont = 0;
        gWholeFontChoiceEnabled = 0;
    }

    // Runs the dialog installed under the name for the request's action;
    // the body drives it and the dialog is cancelled when the body leaves
    // it open. Answers what RunActionDialog answers.
    int Run(const char* name, CFontAction* fontAction, CImageAction* imageAction,
            const std::function<void(CWholeFontDialog&)>& body)
    {
        bool ran = false;
        SActionDialogRequest request;
        request.dialogName = name;
        request.fontAction = fontAction;
        request.imageAction = imageAction;
        const int answer = RunWithHook(request, [&](CDialog& d) {
            ran = true;
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            auto* dialog = dynamic_cast<CWholeFontDialog*>(&d);
            EXPECT_NE(dialog, nullptr) << name;
            if (dialog)
                body(*dialog);
            if (!d.IsEnded())
                d.OnCancel();
        });
        EXPECT_TRUE(ran) << name;
        return answer;
    }
    int RunImage(const char* name, CImageAction* action, const std::function<void(CWholeFontDialog&)>& body)
    {
        return Run(name, nullptr, action, body);
    }
    int RunFont(const char* name, CFontAction* action, const std::function<void(CWholeFontDialog&)>& body)
    {
        return Run(name, action, nullptr, body);
    }
};

// The preview's quiet time, passed at once.
inline void PreviewNow(CWholeFontDialog& d) { d.CheckPreviewDue(GetTickCount() + 1000); }
} // namespace actiondlg_test
