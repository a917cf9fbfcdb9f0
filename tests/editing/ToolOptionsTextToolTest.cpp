// The text tool's dialog: the text goes to the view as it is typed, and the
// font button changes the font and its description.
#include <gtest/gtest.h>

#include "app/SAppOptions.h"
#include "editing/tools/CTextToolDlg.h"
#include "editing/view/CEditableZoomView.h"
#include "platform/ControlNotify.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// Stands in for the zoom view. RenderText does not call the base class, so nothing is drawn and
// the tests see exactly which texts the dialog passed and whether the last one was deferred.
class TextView : public CEditableZoomView
{
public:
    void RenderText(const std::string& text, bool deferred) override
    {
        rendered.push_back(text);
        lastDeferred = deferred;
    }
    std::vector<std::string> rendered;
    bool lastDeferred = false;
};

// Members are constructed in the order of their declaration. As the fixture's first member, this
// runs TestApp and InstallDrawResources before the window and the view below it are built.
struct AppFirst
{
    AppFirst()
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

class TextToolDialog : public ::testing::Test
{
protected:
    // The chooser is set on the class, not on a dialog, so without this reset one test's lambda
    // would still be in place for the next.
    void TearDown() override { CTextToolDlg::SetFontChooser(nullptr); }

    AppFirst app;
    SAppOptions options;
    CWnd host;
    TextView view;
};

} // namespace

TEST_F(TextToolDialog, ChosenFontIsDescribedWithItsPixelHeight)
{
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
    CTextToolDlg dialog(&host);
    dialog.SetTool(&view);
    ASSERT_TRUE(dialog.Create(IDD_TEXT_TOOL, &host));
    CTextToolDlg::SetFontChooser([](LOGFONTA& font) {
        font.SetFace("DejaVu Sans");
        font.lfHeight = -12;
        font.lfWeight = 700;
        font.lfItalic = 1;
        return true;
    });
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXT_TOOL_FONT, 0), 0);
    EXPECT_EQ(options.LastTextFont.lfHeight, -12);
    EXPECT_EQ(options.LastTextFont.lfWeight, 700);
    // The view renders its text in the chosen font.
    EXPECT_EQ(view.GetTextLogFont().lfHeight, -12);
    EXPECT_EQ(view.GetTextLogFont().lfWeight, 700);
    // Weight 700 gives Bold and the italic flag gives Italic. The height is described without its
    // sign, so -12 reads as 12 pixels.
    EXPECT_EQ(dialog.GetDescription(), "DejaVu Sans Bold Italic at 12 pixels");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_TEXT_TOOL_DESCRIPTION), "DejaVu Sans Bold Italic at 12 pixels");

    // A cancelled choice keeps the font.
    CTextToolDlg::SetFontChooser([](LOGFONTA&) { return false; });
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXT_TOOL_FONT, 0), 0);
    EXPECT_EQ(dialog.GetDescription(), "DejaVu Sans Bold Italic at 12 pixels");
}

TEST_F(TextToolDialog, LightWeightsAreNamed)
{
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
    CTextToolDlg dialog(&host);
    // No tool is set here, so creating the dialog and choosing a font have to work without a view.
    ASSERT_TRUE(dialog.Create(IDD_TEXT_TOOL, &host));
    CTextToolDlg::SetFontChooser([](LOGFONTA& font) {
        font.SetFace("DejaVu Sans");
        // A positive height is described in the same way as the negative one above.
        font.lfHeight = 20;
        font.lfWeight = 300;
        font.lfItalic = 0;
        return true;
    });
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXT_TOOL_FONT, 0), 0);
    EXPECT_EQ(dialog.GetDescription(), "DejaVu Sans Light at 20 pixels");
}

TEST_F(TextToolDialog, TypedTextIsRenderedByTheView)
{
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
    CTextToolDlg dialog(&host);
    dialog.SetTool(&view);
    ASSERT_TRUE(dialog.Create(IDD_TEXT_TOOL, &host));
    // Drops whatever was rendered while the dialog was set up, so that back() can only come from
    // the typed text.
    view.rendered.clear();
    dialog.SetDlgItemText(IDC_TEXT_TOOL_TEXT, "Abc");
    // The notification code travels in the high word. It is sent explicitly, so the test does not
    // rely on SetDlgItemText raising it. A second render of the same text would do no harm,
    // because only the last entry is compared.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TEXT_TOOL_TEXT, EN_CHANGE), 0);
    ASSERT_FALSE(view.rendered.empty());
    EXPECT_EQ(view.rendered.back(), "Abc");
    EXPECT_TRUE(view.lastDeferred);
}
