// The application's hand-over to the converters: options, error windows and
// the opening of font and family files through the font handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QWindow>

#include "app/ConverterHooks.h"
#include "app/MessageBoxes.h"
#include "app/SAppOptions.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "AppTestSupport.h"
#include "core/CDocumentStorage.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "formats/CBDFConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/CSFNTResource.h"
#include "formats/CSFPConverter.h"
#include "tests/common/ReferenceCounts.h"

namespace
{
// A storage whose one override makes ShouldReportErrors answer true, so that ReportError on it can
// lead to an error window; the name and numbers given to the base class are not checked by the
// tests.
class CReportingConverter : public CDocumentStorage
{
public:
    CReportingConverter() : CDocumentStorage("Test Font", 0x54455354, ".tst", 3) {}
    bool ShouldReportErrors() const override { return true; }
};

std::string WindowText(const CDocumentStorage& c)
{
    CAutoCorrectMsg* w = FindConverterErrorWindow(c);
    if (!w)
        return "<none>";
    // qobject_cast gives null both for a missing control and for one of another class, so the next
    // line covers both.
    auto* edit = qobject_cast<QPlainTextEdit*>(w->GetDlgItemWidget(1315));
    return edit ? edit->toPlainText().toStdString() : "<no text>";
}
} // namespace

// The options end up in state shared by all converters, read back here through accessors that need
// no converter object. Values that mostly differ from the defaults go in first, then the defaults,
// so a setting that is applied only once, or never overwritten, shows up. The second half also
// leaves the defaults behind for later tests.
TEST(ConverterHooks, OptionsReachTheConverters)
{
    SAppOptions o;
    o.SetDefaults();
    // The positions matter: 16 (index 4) and 3 (index 9) occur once each in the table and come
    // back as defaultSpacing and lineTerminator.
    const int32_t bdf[11] = {0, 0, 0, 1, 16, 12, 72, 72, 1, 3, 1};
    std::copy(std::begin(bdf), std::end(bdf), o.BDFDefaults);
    o.GenerateEncoding = 1;
    o.TTShape = 3;
    // The two bounds differ, so swapping them on the way would fail the checks below.
    o.TTMinEBSCBounds = 9;
    o.TTMaxEBSCBounds = 40;
    o.TTAppendToExisting = 0;
    o.TTExportByGlyphOrder = 1;
    const int32_t sfp[6] = {80, 1, 0, 1, 4, 14};
    // std::copy does not check the destination, so HPSFDefaults must hold at least these six
    // values; only the first, 80, is read back.
    std::copy(std::begin(sfp), std::end(sfp), o.HPSFDefaults);
    o.DefaultFontFormat = 0x54455854; // BDF
    ApplyConverterOptions(o);

    const SBDFOptions& b = GetBDFOptions();
    EXPECT_FALSE(b.correctMetrics);
    EXPECT_FALSE(b.keepComments);
    EXPECT_TRUE(b.padCells);
    EXPECT_EQ(b.defaultSpacing, 16);
    EXPECT_EQ(b.lineTerminator, 3);
    EXPECT_TRUE(b.glyphRanges);
    EXPECT_TRUE(b.encodingCodepoints);
    const STTExportOptions& t = GetTTExportOptions();
    EXPECT_EQ(t.shape, 3);
    EXPECT_EQ(t.minEBSCBounds, 9);
    EXPECT_EQ(t.maxEBSCBounds, 40);
    EXPECT_FALSE(t.appendToExisting);
    EXPECT_TRUE(t.exportByGlyphOrder);
    EXPECT_EQ(CSFPConverter::GetHeaderDefaults()[0], 80);
    // The converter is made after the options were applied, so the format must come from shared
    // state and not from an object that was told about it.
    EXPECT_EQ(CProjectConverter().GetMemberFontType(), 0x54455854u);

    // Applying again must replace the earlier values: lineTerminator goes from 3 back to 1 and
    // correctMetrics from false to true.
    o.SetDefaults();
    ApplyConverterOptions(o);
    EXPECT_TRUE(GetBDFOptions().correctMetrics);
    EXPECT_EQ(GetBDFOptions().lineTerminator, 1);
    EXPECT_EQ(CProjectConverter().GetMemberFontType(), static_cast<uint32_t>(SAppOptions::kDefaultFontFormat));
}

// Follows the windows of two converters through reporting, closing and removal of the hook. The
// window is looked up again by its converter at each step, since closing it makes an earlier
// pointer useless.
TEST(ConverterHooks, OneErrorWindowPerConverterAndAFreshOneAfterClosing)
{
    TestApp();
    // Must come before the first report, because without the hook a report opens no window, as the
    // last lines of the test show.
    InstallConverterErrorWindows(true);
    CReportingConverter a, b;
    a.ReportError("first");
    a.ReportError("second");
    b.ReportError("other");
    // Each report adds one line to the converter's own window, so two reports to a give two lines
    // and b's text stays apart.
    EXPECT_EQ(WindowText(a), " : first\n : second\n");
    EXPECT_EQ(WindowText(b), " : other\n");
    // Closing drops the collected log along with the window; that is why the next report starts
    // with "third" alone instead of repeating the first two lines.
    FindConverterErrorWindow(a)->OnOK();
    EXPECT_EQ(FindConverterErrorWindow(a), nullptr);
    EXPECT_EQ(a.GetErrorLog(), nullptr);
    a.ReportError("third");
    EXPECT_EQ(WindowText(a), " : third\n");
    // Both converters have a window open at this point, and removing the hook has to take down
    // both of them.
    InstallConverterErrorWindows(false);
    EXPECT_EQ(FindConverterErrorWindow(a), nullptr);
    EXPECT_EQ(FindConverterErrorWindow(b), nullptr);
    a.ReportError("unseen"); // no hook: collected only
    EXPECT_EQ(FindConverterErrorWindow(a), nullptr);
}

TEST(ConverterHooks, FamilyFilesOpenAsProjectDocuments)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    // Counted relative to what is already open, so the test does not depend on an empty document
    // list.
    const auto before = LDocument::AllDocuments().GetCount();
    const std::string fon = std::string(PM_TEST_DATA) + "/formats/fon/ff-5x7.fon";
    EXPECT_EQ(t.App().OpenPath(fon), 1);
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
    // The document list counts from 1: with none open before, the new document is at index 1, not
    // 0. The assertion above makes sure that the entry exists.
    auto* project = dynamic_cast<CFamilyDocument*>(LDocument::AllDocuments()[before + 1]);
    ASSERT_NE(project, nullptr);
    // The expected number comes from Fontconfig's own reading of the same file, not from a
    // constant.
    EXPECT_EQ(project->GetStorage().CountFonts(false), pmtest::FontconfigFaceCount(fon));
    // The test disposes of the document itself; deleting it also takes it off the list, which the
    // last check confirms.
    delete project;
    EXPECT_EQ(LDocument::AllDocuments().GetCount(), before);
}

// The window listing what a successful open could not read comes to the
// front once the open has made its windows: it belongs to the main window
// and is the active window afterwards.
TEST(ConverterHooks, TheWarningsOfAnOpenComeToTheFront)
{
    RunningApp app;
    ASSERT_TRUE(app.StartApp(kAsTheProgram));
    TestPixmarque& t = app.t;
    const auto before = LDocument::AllDocuments().GetCount();
    // Its composites that refer to themselves are named.
    EXPECT_EQ(t.App().OpenPath(std::string(PM_TEST_DATA) + "/hostile/composite-self.ttf"), 1);
    // Showing and activating windows is completed by events, so they are delivered before any
    // window state is examined.
    PumpAppEvents();
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1) << "the project opened";
    CAutoCorrectMsg* window = nullptr;
    CStorageManager& storage = t.App().m_fontStorage;
    // Finds the storage that reported, without knowing which one the open created. These indexes
    // start at 0, unlike those of the document list, and the loop stops at the first storage with
    // a window.
    for (int32_t i = 0; i < storage.GetCount() && !window; ++i)
        window = FindConverterErrorWindow(*storage.GetStorage(i));
    ASSERT_NE(window, nullptr);
    QWidget* widget = window->GetSafeHwnd();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    auto* edit = qobject_cast<QPlainTextEdit*>(window->GetDlgItemWidget(1315));
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(edit->toPlainText().toStdString().find("may be empty: A, B, C."), std::string::npos);
    QWidget* main = t.App().m_pMainWnd->GetSafeHwnd();
    ASSERT_NE(main, nullptr);
    // Qt makes the native window handle only when it is needed, so it is checked before its
    // transient parent is read.
    ASSERT_NE(widget->windowHandle(), nullptr);
    EXPECT_EQ(widget->windowHandle()->transientParent(), main->windowHandle()) << "owned by the main window";
    EXPECT_EQ(QApplication::activeWindow(), widget) << "in front of the project's window";
    CloseAllDocuments();
}
