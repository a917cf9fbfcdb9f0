// The frame shared by the action dialogs: the template's controls, the
// preview of an image action (the action's own pixels) and of a font action
// (the sample glyph processed), the zoom buttons, the whole-font and outline
// boxes, the preview timing rules, Cancel and OK.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <filesystem>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QTimer>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/Errors.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CFilterDialogs.h"
#include "fontviews/CTransformDialogs.h"
#include "editing/zoom/CPixMapView.h"

using namespace actiondlg_test;

namespace
{
std::filesystem::path FontPath() { return std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"; }

class ActionDialog : public ActionDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    CBmpFont& Font()
    {
        if (!mFont) {
            CBDFConverter converter;
            mFont.reset(converter.ImportPath(FontPath()));
        }
        EXPECT_NE(mFont, nullptr);
        EXPECT_GT(mFont->GetGlyphCount(), 0);
        return *mFont;
    }
    std::unique_ptr<CBmpFont> mFont;
};

std::string ZoomLabel(CDialog& d) { return d.GetDlgItemText(kIdZoomLabel); }

TEST(ActionDialogZoom, LabelTextOfTheZoom)
{
    const struct
    {
        int32_t zoom;
        const char* text;
    } cases[] = {{1, "100%"}, {2, "2x"}, {16, "16x"}, {-2, "50%"}, {-3, "33%"}, {-4, "25%"}, {-10, "10%"}};
    for (const auto& c : cases)
        EXPECT_EQ(ActionDialogZoomText(c.zoom), c.text) << c.zoom;
}

TEST_F(ActionDialog, TemplatesHoldTheFrameAndTheirOwnControls)
{
    RegisterActionDialogTemplates();
    const struct
    {
        UINT id;
        const char* caption;
        std::vector<UINT> own;
    } cases[] = {
        {kIdDefaultActionTemplate, "Dialog", {}},
        {293, "Brightness/Contrast", {1320, 1374, 1322, 1375, 1324, 1376}},
        {292, "Hue/Saturation", {1270, 1386, 1268, 1387, 1316, 1319}},
        {302, "Threshold", {245, 1297, 1298, 1332, 1389}},
        {311, "Reduce Noise", {1344, 1298, 1299, 1345, 1392, 1343, 1314}},
        {295, "Emboss", {1326, 1380, 1328, 1381, 1330, 1382}},
        {298, "Smart Blur", {1332, 1389}},
        {300, "Gaussian Blur", {1335, 1385}},
        {299, "Enhance", {1333, 1383}},
        {305, "Median Noise", {1332, 1389}},
        {304, "Sharpen", {1332, 1389}},
        {303, "Soften", {1332, 1389}},
        {312, "Shift", {1346, 1347, kIdOutlineCheck}},
        {289, "Scale", {1306, 1307, 1308, 245, 1265, 1378, 1309, kIdOutlineCheck}},
        {310, "Rotate", {1393, 1341, 1221, kIdOutlineCheck}},
        {308, "Slant", {1393, 1341, kIdOutlineCheck}},
        {309, "Make Bold", {1342, 1388, kIdOutlineCheck}},
        {320, "Fill Outline", {1371, 1366, 1384, 1362, 1364}},
        {327, "Colorize", {1416, 1302, 1298, 257, 1427, 1428, 1429, 1311, 1433, 1435, 1308, 1309, 1310, 1430, 1431,
                           1432, 1423, 1424, 1421, 1417, 1418, 1419, 1422}},
    };
    for (const auto& c : cases) {
        const DLGTEMPLATEDEF* def = FindDialogTemplate(c.id);
        ASSERT_NE(def, nullptr) << c.id;
        EXPECT_STREQ(def->caption, c.caption);
        std::vector<UINT> ids{kIdPreviewFrame, kIdZoomOut, kIdZoomLabel, kIdZoomIn, kIdWholeFontCheck, IDOK, IDCANCEL};
        ids.insert(ids.end(), c.own.begin(), c.own.end());
        for (UINT id : ids) {
            int found = 0;
            for (const DLGITEMDEF& item : def->items)
                found += item.id == id;
            EXPECT_EQ(found, 1) << c.caption << " control " << id;
        }
        for (const DLGITEMDEF& item : def->items) {
            if (item.id == kIdPreviewFrame) {
                EXPECT_EQ(item.cx, 110);
                EXPECT_EQ(item.cy, 100);
                EXPECT_TRUE(item.flags & DI_HIDDEN);
            }
            if (item.id == kIdOutlineCheck) {
                EXPECT_EQ((item.flags & DI_HIDDEN) != 0, c.id == 309) << c.caption;
            }
        }
    }
}

TEST_F(ActionDialog, NullActionIsRefused)
{
    RegisterActionDialogTemplates();
    EXPECT_THROW(CAdjustDialog(static_cast<CImageAction*>(nullptr)), int32_t);
    EXPECT_THROW(CScaleDialog(static_cast<CFontAction*>(nullptr)), int32_t);
    try {
        CWholeFontDialog d(static_cast<CImageAction*>(nullptr), 292, TRUE, nullptr);
        FAIL();
    } catch (int32_t code) {
        EXPECT_EQ(code, kErrAssert);
    }
}

// The image preview is MakePreview's result on the shown part, and the view
// shows it: a shift typed into the dialog moves the pixels of the preview
// and leaves the source alone.
TEST_F(ActionDialog, ImagePreviewShowsTheActionsPixels)
{
    std::unique_ptr<CPixMap> image(Bits({"#.......", "........", "........", "........", "........", "........"}, 1));
    CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
    CImageShiftAction action(&target);
    const int answer = RunImage("CShiftGlyphsDialog", &action, [&](CWholeFontDialog& d) {
        CPixMapView* view = d.GetPreviewView();
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(d.IsFontMode());
        // No preview within the quiet time after a change: a time taken
        // before typing is inside it, however slowly the typing ran.
        const DWORD beforeTyping = GetTickCount();
        Type(d, 1346, "3");
        Type(d, 1347, "2");
        d.CheckPreviewDue(beforeTyping);
        EXPECT_EQ(d.GetPreviewImage(), nullptr);
        EXPECT_TRUE(d.IsPreviewPending());
        PreviewNow(d);
        EXPECT_FALSE(d.IsPreviewPending());
        CPixMap* preview = d.GetPreviewImage();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(Rows(*preview), (std::vector<std::string>{"........", "........", "...#....", "........",
                                                            "........", "........"}));
        EXPECT_EQ(view->GetSource(), image.get());
        EXPECT_EQ(view->GetResult(), preview);
        EXPECT_EQ(view->ShownImage(), preview);
        // Typing a non-number keeps the value; the next preview is the same.
        Type(d, 1346, "x");
        PreviewNow(d);
        ASSERT_NE(d.GetPreviewImage(), nullptr);
        EXPECT_EQ(Rows(*d.GetPreviewImage())[2], "...#....");
        Click(d, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(gShiftX, 3);
    EXPECT_EQ(gShiftY, 2);
    EXPECT_EQ(Rows(*image)[0], "#.......");
}

TEST_F(ActionDialog, FontPreviewIsTheProcessedCopyOfTheSampleGlyph)
{
    InvertFontAction action(&Font(), false);
    RunFont("CAdjustDialog", &action, [&](CWholeFontDialog& d) {
        EXPECT_TRUE(d.IsFontMode());
        CGlyph* sample = d.GetSampleGlyph();
        ASSERT_NE(sample, nullptr);
        ASSERT_TRUE(sample->HasBitmap());
        const std::vector<uint8_t> before(sample->GetBitmap(), sample->GetBitmap() + sample->GetBitmapSize());
        PreviewNow(d);
        CGlyph* preview = d.GetPreviewGlyph();
        ASSERT_NE(preview, nullptr);
        EXPECT_NE(preview, sample);
        ASSERT_EQ(preview->GetBitmapSize(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(preview->GetBitmap()[i], uint8_t(before[i] ^ 0xFF)) << i;
        // The font's glyph is untouched.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), sample->GetBitmap()));
        EXPECT_TRUE(d.GetPreviewView()->IsGlyphPair());
        EXPECT_EQ(action.samples, 1);
    });
}

TEST_F(ActionDialog, WholeFontBoxByModeAndItsStateCarriesOver)
{
    // Image mode: hidden.
    std::unique_ptr<CPixMap> image(Bits({"#."}, 1));
    CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
    CImageAdjustAction imageAction(&target);
    RunImage("CAdjustDialog", &imageAction, [&](CWholeFontDialog& d) {
        EXPECT_NE(d.GetDlgItemWidget(kIdWholeFontCheck), nullptr);
        EXPECT_FALSE(Visible(d, kIdWholeFontCheck));
    });
    // Font mode without a glyph selection: shown and disabled.
    InvertFontAction action(&Font(), false);
    gWholeFontChoiceEnabled = 0;
    RunFont("CEmbossDialog", &action, [&](CWholeFontDialog& d) {
        EXPECT_TRUE(Visible(d, kIdWholeFontCheck));
        EXPECT_FALSE(d.GetDlgItemWidget(kIdWholeFontCheck)->isEnabled());
    });
    // With a selection: enabled; checked and OK sets the flag, and the next
    // dialog opens with it checked.
    gWholeFontChoiceEnabled = 1;
    gApplyToWholeFont = 0;
    EXPECT_EQ(RunFont("CEmbossDialog", &action,
                      [&](CWholeFontDialog& d) {
                          EXPECT_TRUE(d.GetDlgItemWidget(kIdWholeFontCheck)->isEnabled());
                          EXPECT_EQ(d.IsDlgButtonChecked(kIdWholeFontCheck), 0);
                          Toggle(d, kIdWholeFontCheck);
                          Click(d, IDOK);
                      }),
              IDOK);
    EXPECT_EQ(gApplyToWholeFont, 1);
    RunFont("CSharpenDialog", &action, [&](CWholeFontDialog& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(kIdWholeFontCheck), 1);
        // Unchecked, then cancelled: the flag stays set.
        Toggle(d, kIdWholeFontCheck);
    });
    EXPECT_EQ(gApplyToWholeFont, 1);
}

TEST_F(ActionDialog, OutlineBoxShownOnlyForActionsThatEditOutlines)
{
    InvertFontAction edits(&Font(), true);
    InvertFontAction keeps(&Font(), false);
    std::unique_ptr<CPixMap> image(Bits({"#."}, 1));
    CImageActionTarget noOutline(image.get(), nullptr, nullptr, 1, 0, 0, 0);
    CImageShiftAction shift(&noOutline);
    struct
    {
        CFontAction* font;
        CImageAction* image;
        bool shown;
    } cases[] = {{&edits, nullptr, true}, {&keeps, nullptr, false}, {nullptr, &shift, false}};
    for (const auto& c : cases) {
        for (const char* name : {"CShiftGlyphsDialog", "CMakeBoldDialog", "CItalizeDialog"}) {
            Run(name, c.font, c.image, [&](CWholeFontDialog& d) {
                EXPECT_EQ(Visible(d, kIdOutlineCheck), c.shown) << name;
                EXPECT_EQ(d.IsDlgButtonChecked(kIdOutlineCheck), 1) << name;
            });
        }
    }
    // The box's state: unchecked with OK clears the flag, and the next dialog
    // opens with it unchecked.
    Run("CItalizeDialog", &edits, nullptr, [&](CWholeFontDialog& d) {
        Toggle(d, kIdOutlineCheck);
        Click(d, IDOK);
    });
    EXPECT_EQ(gApplyToOutlineLayer, 0);
    Run("CItalizeDialog", &edits, nullptr,
        [&](CWholeFontDialog& d) { EXPECT_EQ(d.IsDlgButtonChecked(kIdOutlineCheck), 0); });
}

TEST_F(ActionDialog, ZoomButtonsStepTheViewAndAskForAPreview)
{
    std::unique_ptr<CPixMap> image(Bits({"#.", ".#"}, 1));
    CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
    CImageShiftAction action(&target);
    RunImage("CShiftGlyphsDialog", &action, [&](CWholeFontDialog& d) {
        CPixMapView* view = d.GetPreviewView();
        ASSERT_NE(view, nullptr);
        PreviewNow(d);
        // Whatever zoom the view chose first, 100% puts it at 1.
        Click(d, kIdZoomLabel);
        EXPECT_EQ(view->GetZoom(), 1);
        EXPECT_EQ(ZoomLabel(d), "100%");
        EXPECT_TRUE(d.IsPreviewPending());
        PreviewNow(d);
        const struct
        {
            UINT button;
            int32_t zoom;
            const char* label;
        } steps[] = {{kIdZoomIn, 2, "2x"},     {kIdZoomIn, 3, "3x"},   {kIdZoomOut, 2, "2x"},
                     {kIdZoomOut, 1, "100%"}, {kIdZoomOut, -2, "50%"}, {kIdZoomOut, -3, "33%"},
                     {kIdZoomLabel, 1, "100%"}};
        for (const auto& s : steps) {
            Click(d, s.button);
            EXPECT_EQ(view->GetZoom(), s.zoom);
            EXPECT_EQ(ZoomLabel(d), s.label);
            EXPECT_TRUE(d.IsPreviewPending());
            PreviewNow(d);
            EXPECT_FALSE(d.IsPreviewPending());
        }
        // The view's moved-image command asks for a preview too.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kIdPreviewMoved, 0), 0);
        EXPECT_TRUE(d.IsPreviewPending());
    });
}

// The zoom buttons show a plus and a minus picture in place of a text, with
// their tooltips, for an image and for a font action.
TEST_F(ActionDialog, ZoomButtonsShowAPlusAndAMinus)
{
    auto check = [](CWholeFontDialog& d) {
        const struct
        {
            UINT button, picture;
            const char* tooltip;
        } buttons[] = {{kIdZoomIn, kZoomInPicture, "Zoom In"}, {kIdZoomOut, kZoomOutPicture, "Zoom Out"}};
        for (const auto& b : buttons) {
            QWidget* w = d.GetDlgItemWidget(b.button);
            EXPECT_EQ(ShowsPicture(w, b.picture), "") << b.button;
            EXPECT_EQ(d.GetDlgItemText(b.button), "") << b.button;
            EXPECT_EQ(w->toolTip().toStdString(), b.tooltip);
        }
    };
    std::unique_ptr<CPixMap> image(Bits({"#.", ".#"}, 1));
    CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
    CImageShiftAction shift(&target);
    RunImage("CShiftGlyphsDialog", &shift, check);
    InvertFontAction invert(&Font(), false);
    RunFont("CContrastDialog", &invert, check);
}

TEST_F(ActionDialog, PreviewViewTakesThePlaceholderWithEvenSides)
{
    std::unique_ptr<CPixMap> image(Bits({"#."}, 1));
    CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
    CImageAdjustAction action(&target);
    RunImage("CAdjustDialog", &action, [&](CWholeFontDialog& d) {
        CPixMapView* view = d.GetPreviewView();
        ASSERT_NE(view, nullptr);
        int x = 110, y = 100;
        CDialog::DialogUnitsToPixels(x, y);
        const CRect r = view->GetClientRect();
        EXPECT_EQ(r.Width() % 2, 0);
        EXPECT_EQ(r.Height() % 2, 0);
        EXPECT_LE(x - r.Width(), 1);
        EXPECT_LE(y - r.Height(), 1);
        EXPECT_GE(x - r.Width(), 0);
        EXPECT_TRUE(view->IsWindowVisible());
    });
}

TEST_F(ActionDialog, NoPreviewBeforeTheQuietTimeOrWhileTheButtonIsHeld)
{
    std::unique_ptr<CPixMap> image(Bits({"#."}, 1));
    CImageActionTarget target(image.get(), nullptr, nullptr, 1, 0, 0, 0);
    CImageShiftAction action(&target);
    RunImage("CShiftGlyphsDialog", &action, [&](CWholeFontDialog& d) {
        // Times before the change or within the quiet time after it.
        const DWORD before = GetTickCount();
        Type(d, 1346, "1");
        d.CheckPreviewDue(before - 5);
        d.CheckPreviewDue(before);
        d.CheckPreviewDue(before + 10);
        EXPECT_TRUE(d.IsPreviewPending());
        EXPECT_EQ(d.GetPreviewImage(), nullptr);
        d.CheckPreviewDue(GetTickCount() + kPreviewDelay + 1);
        EXPECT_FALSE(d.IsPreviewPending());
        EXPECT_NE(d.GetPreviewImage(), nullptr);
    });
}
} // namespace

namespace
{
// Counts the timer events and paints of the program while the loop turns
// for a time, a wake-up timer of its own left out.
struct SWakeCount
{
    std::map<std::string, int> timers, paints;
};

SWakeCount WakesDuring(int milliseconds)
{
    struct Counter : QObject
    {
        SWakeCount counts;
        QObject* mine = nullptr;
        bool eventFilter(QObject* to, QEvent* e) override
        {
            const std::string name = to->metaObject()->className() + std::string(" ") + to->objectName().toStdString();
            if (e->type() == QEvent::Timer && to != mine)
                ++counts.timers[name];
            if (e->type() == QEvent::Paint)
                ++counts.paints[name];
            return false;
        }
    } counter;
    QTimer done;
    done.setSingleShot(true);
    counter.mine = &done;
    bool over = false;
    QObject::connect(&done, &QTimer::timeout, [&] { over = true; });
    QCoreApplication::instance()->installEventFilter(&counter);
    done.start(milliseconds);
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::instance()->removeEventFilter(&counter);
    return counter.counts;
}

// Turns the loop until a tenth of a second passes with no timer and no
// paint: a busy machine draws late. A program that never stops waking
// turns it for the whole patience.
void UntilQuiet()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 45000) {
        const SWakeCount wakes = WakesDuring(100);
        if (wakes.timers.empty() && wakes.paints.empty())
            return;
    }
}

std::string Describe(const std::map<std::string, int>& counts)
{
    std::string text;
    for (const auto& [name, n] : counts)
        text += name + ": " + std::to_string(n) + "\n";
    return text;
}
} // namespace

// A filter's dialog with its preview, the preview drawn and nothing
// happening: nothing runs on a clock and nothing paints again (Ctrl is
// followed from key events, the preview computed only after a change).
TEST_F(ActionDialog, APreviewDialogLeftAloneRunsNothing)
{
    InvertFontAction action(&Font(), false);
    RunFont("CSharpenDialog", &action, [&](CWholeFontDialog& d) {
        PreviewNow(d);
        UntilQuiet(); // the first drawing
        ASSERT_NE(d.GetPreviewView(), nullptr);
        EXPECT_TRUE(d.GetPreviewView()->IsFollowingCtrl());
        const SWakeCount quiet = WakesDuring(600);
        EXPECT_TRUE(quiet.timers.empty()) << Describe(quiet.timers);
        EXPECT_TRUE(quiet.paints.empty()) << Describe(quiet.paints);
        // A change computes one preview, then the dialog is quiet again.
        Type(d, 1389, "7");
        QElapsedTimer clock;
        clock.start();
        while (d.IsPreviewPending() && clock.elapsed() < 45000)
            WakesDuring(50);
        EXPECT_FALSE(d.IsPreviewPending());
        UntilQuiet();
        const SWakeCount after = WakesDuring(600);
        EXPECT_TRUE(after.timers.empty()) << Describe(after.timers);
    });
}
