// The font window's glyph clipboard on an X11 misc font (95 glyphs, space ..
// asciitilde): Copy, Cut, Paste, Append and the outline forms through the
// program's clipboard, the refusal of damaged glyph streams, and a copy in one
// process pasted in another through the X clipboard of an Xvfb server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "core/CCmdUI.h"
#include "fontdoc/CClipboardImport.h"
#include "fontdoc/GlyphClipboard.h"
#include "fontdoc/TOperationList.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CFontView.h"
#include "platform/Clipboard.h"
#include "tests/common/RunCommand.h"
#include "tests/fontviews/FontViewChartFixture.h"
#include "tests/ui/FontCellChartTestSupport.h"

namespace
{
namespace fs = std::filesystem;
using chart_test::DocServices;
using fontview_test::Chart;
using fontview_test::kMisc;

// Bitmap and metrics of two glyphs are the same.
void ExpectSameImage(const CGlyph& a, const CGlyph& b)
{
    // Differences in size and metrics are reported without stopping; the first differing pixel
    // below ends the comparison.
    EXPECT_EQ(a.GetWidth(), b.GetWidth());
    EXPECT_EQ(a.GetHeight(), b.GetHeight());
    EXPECT_EQ(a.GetXOffset(), b.GetXOffset());
    EXPECT_EQ(a.GetYOffset(), b.GetYOffset());
    EXPECT_EQ(a.GetAdvance(), b.GetAdvance());
    EXPECT_EQ(a.GetScalableWidth(), b.GetScalableWidth());
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x) {
            // Both calls need somewhere to put the maximum level, but just the ink levels
            // themselves are compared.
            uint32_t ma = 0, mb = 0;
            ASSERT_EQ(a.GetInkLevel(x, y, ma), b.GetInkLevel(x, y, mb)) << x << "," << y;
        }
}

// An unnamed glyph gives an empty string, so the raw name is read solely when there is one.
std::string NameOf(const CGlyph& g) { return g.HasName() ? g.GetRawName() : ""; }

// Glyphs travel from mSource to mTarget through the application's real Qt clipboard, with the
// commands sent to each chart's view. mApp records the message texts, which lets a test see that a
// paste was refused. SetUp swaps in process-wide options and services, and TearDown puts them back
// after closing both charts.
class GlyphClipboardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        if (!SAppOptions::Current())
            mOwnOptions = std::make_unique<SAppOptions>();
        mSavedOptions = std::make_unique<SAppOptions>(*SAppOptions::Current());
        // Every test starts from the default options, so one that depends on an option, such as
        // KeepReplaced, sets it itself.
        SAppOptions::Current()->SetDefaults();
        SetFontDocServices(&mServices);
        // The call returns the services that were installed before, kept here for TearDown to put
        // back.
        mOldApp = SetAppServices(&mApp);
        // The parts of the two-process test share the X clipboard.
        if (!std::getenv("PM_CLIPBOARD_DIR"))
            QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // The charts close while the services are still installed. Close also accepts a chart that
        // was not opened, since it checks its document for null.
        mTarget.Close();
        mSource.Close();
        SetAppServices(mOldApp);
        SetFontDocServices(nullptr);
        *SAppOptions::Current() = *mSavedOptions;
    }
    // Puts bytes under the glyph-stream format, as another program would.
    static void PutStream(const std::vector<uint8_t>& bytes)
    {
        auto* data = new QMimeData;
        // The format name goes through the same registration and MIME conversion as in the
        // program, so Paste finds these bytes. QByteArray copies them, so the vector need not
        // outlive the call.
        data->setData(QString::fromStdString(ClipboardFormatMime(RegisterClipboardFormat(kGlyphsStreamFormat))),
                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        // The clipboard takes ownership of the data object, so it is not deleted here. Whatever
        // was there before is replaced, leaving the glyph stream as the one format.
        QGuiApplication::clipboard()->setMimeData(data);
    }
    static std::vector<uint8_t> StreamOnClipboard()
    {
        std::vector<uint8_t> bytes;
        GetClipboardData(RegisterClipboardFormat(kGlyphsStreamFormat), bytes);
        return bytes;
    }

    Chart mSource, mTarget;
    DocServices mServices;
    RecordingServices mApp;
    IAppServices* mOldApp = nullptr;
    std::unique_ptr<SAppOptions> mOwnOptions, mSavedOptions;
};

TEST_F(GlyphClipboardTest, CopyPutsTheGlyphStreamAndAPngOfTheFirstGlyph)
{
    mSource.Open(kArrangeCodePage);
    // Nothing is selected yet, and SetUp has emptied the clipboard, so neither command has
    // anything to work on.
    EXPECT_FALSE(mSource.Enabled(CFontView::ID_EDIT_COPY));
    EXPECT_FALSE(mSource.Enabled(CFontView::ID_EDIT_PASTE));
    mSource.Select({"x", "y", "z"});
    ASSERT_TRUE(mSource.Enabled(CFontView::ID_EDIT_COPY));
    mSource.Command(CFontView::ID_EDIT_COPY);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("application/x-pixmarque-pixmarque-glyphs-stream"));
    EXPECT_TRUE(data->hasFormat("application/x-pixmarque-cpixmap-data"));
    EXPECT_TRUE(data->hasFormat("application/x-pixmarque-pixmarque-relative-offset"));
    ASSERT_TRUE(data->hasFormat("image/png"));
    const std::vector<uint8_t> stream = StreamOnClipboard();
    ASSERT_GE(stream.size(), 4u);
    // The stream opens with the number of glyphs as four bytes, lowest first. The size check above
    // keeps these reads inside the vector.
    EXPECT_EQ(3, stream[0] | stream[1] << 8 | stream[2] << 16 | stream[3] << 24);
    // The PNG is the first glyph's bitmap.
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
    const CGlyph& x = *mSource.Named("x");
    ASSERT_EQ(png.width(), x.GetWidth());
    ASSERT_EQ(png.height(), x.GetHeight());
    for (int y = 0; y < png.height(); ++y)
        for (int i = 0; i < png.width(); ++i) {
            uint32_t maximum = 0;
            // Checked both ways: a pixel with ink must be dark in the PNG and one without ink must
            // be light.
            EXPECT_EQ(x.GetInkLevel(i, y, maximum) != 0, qGray(png.pixel(i, y)) < 128) << i << "," << y;
        }
    // Paste is there for the copied glyphs; the font did not change.
    EXPECT_TRUE(mSource.Enabled(CFontView::ID_EDIT_PASTE));
    EXPECT_TRUE(mSource.Enabled(CFontView::ID_EDIT_APPEND));
    EXPECT_EQ(0, mSource.UndoSteps());
}

TEST_F(GlyphClipboardTest, PasteAtCode65OfAUnicodeFontNamesFromTheNameTable)
{
    mSource.Open(kArrangeCodePage);
    mSource.Select({"x", "y", "z"});
    mSource.Command(CFontView::ID_EDIT_COPY);
    // Without A, B and C the cells for 0x41 to 0x43 are empty, so the three pasted glyphs are
    // added and replace nothing.
    mTarget.Open(kArrangeUnicodeRange, {"A", "B", "C"});
    // In this arrangement cell number and code agree, so cell 65 stands for 0x41. The selection
    // below depends on it.
    ASSERT_EQ(0x41, mTarget.Index().GetCellCode(65));
    const int32_t before = mTarget.Font().GetGlyphCount();
    mTarget.Index().ClearSelection();
    mTarget.Index().SelectCell(65, true);
    ASSERT_TRUE(mTarget.Enabled(CFontView::ID_EDIT_PASTE));
    mTarget.Command(CFontView::ID_EDIT_PASTE);
    ASSERT_EQ(before + 3, mTarget.Font().GetGlyphCount());
    const char* names[] = {"A", "B", "C"};
    const char* sources[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        const GlyphIndexEx hit = mTarget.Font().FindByUnicode(uint16_t(0x41 + i));
        ASSERT_GE(hit.glyph, 0) << i;
        const CGlyph& pasted = *mTarget.Font().GetGlyph(hit.glyph);
        // The name follows the cell the glyph lands in, not the source: the glyph copied as x
        // becomes A.
        EXPECT_EQ(names[i], NameOf(pasted));
        // One value, that of the new cell; the source's own code is not carried along.
        EXPECT_EQ(1, pasted.GetUnicodeCount());
        ExpectSameImage(*mSource.Named(sources[i]), pasted);
    }
    // One undo record takes the whole paste back.
    EXPECT_EQ(1, mTarget.UndoSteps());
    ASSERT_TRUE(mTarget.document->GetUndoList().Undo());
    EXPECT_EQ(before, mTarget.Font().GetGlyphCount());
    // A negative glyph index means not found.
    EXPECT_LT(mTarget.Font().FindByUnicode(0x41).glyph, 0);
}

TEST_F(GlyphClipboardTest, PasteOverGlyphsReplacesThemAndKeepReplacedKeepsCopies)
{
    mSource.Open(kArrangeCodePage);
    mSource.Select({"x"});
    mSource.Command(CFontView::ID_EDIT_COPY);
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        // Set before the paste, so the two passes run the same steps and differ in this option
        // alone.
        SAppOptions::Current()->KeepReplaced = keep ? 1 : 0;
        mTarget.Open(kArrangeCodePage);
        const int32_t before = mTarget.Font().GetGlyphCount();
        // Taken before the paste. The replaced glyph must stay at this index, because the checks
        // after the paste and after the undo use it again.
        const int32_t a = mTarget.Font().FindGlyphByName("A", false).glyph;
        mTarget.Index().ClearSelection();
        mTarget.Index().SelectCell(mTarget.CellOf("A"), true);
        mTarget.Command(CFontView::ID_EDIT_PASTE);
        // The glyph in the cell keeps its identity and takes the pasted image.
        const CGlyph& replaced = *mTarget.Font().GetGlyph(a);
        EXPECT_EQ("A", NameOf(replaced));
        EXPECT_EQ(0x41, replaced.GetFirstUnicode());
        ExpectSameImage(*mSource.Named("x"), replaced);
        EXPECT_EQ(before + (keep ? 1 : 0), mTarget.Font().GetGlyphCount());
        if (keep) {
            // The old image is kept under a numbered name and without a code, so 0x41 still
            // belongs to one glyph.
            const CGlyph* copy = mTarget.Named("A.001");
            ASSERT_NE(copy, nullptr);
            EXPECT_FALSE(copy->HasUnicode());
        }
        ASSERT_TRUE(mTarget.document->GetUndoList().Undo());
        EXPECT_EQ(before, mTarget.Font().GetGlyphCount());
        // The target was changed by the paste, so a fresh import serves as the reference for the
        // undone glyph. This font goes to no document, hence the unique_ptr.
        CBDFConverter converter;
        std::unique_ptr<CBmpFont> original(converter.ImportPath(kMisc));
        ExpectSameImage(*original->GetGlyph(original->FindGlyphByName("A", false).glyph),
                        *mTarget.Font().GetGlyph(a));
        // The second pass opens the chart again, which would overwrite the document pointer while
        // the first document was still open.
        mTarget.Close();
    }
}

TEST_F(GlyphClipboardTest, AppendRenamesGlyphsWhoseNamesExistAndDropsTheirCodes)
{
    mSource.Open(kArrangeCodePage);
    mSource.Select({"x", "y"});
    mSource.Command(CFontView::ID_EDIT_COPY);
    mTarget.Open(kArrangeGlyphIndex);
    const int32_t before = mTarget.Font().GetGlyphCount();
    // A separate copy made before the append. A pointer into the target's font would follow any
    // change to x and could not reveal it.
    const CGlyph xBefore(mTarget.Named("x"), nullptr, nullptr, true, false);
    mTarget.Command(CFontView::ID_EDIT_APPEND);
    ASSERT_EQ(before + 2, mTarget.Font().GetGlyphCount());
    // Appended glyphs go to the end of the font, so the first new one has the old glyph count as
    // its index.
    const CGlyph& x1 = *mTarget.Font().GetGlyph(before);
    const CGlyph& y1 = *mTarget.Font().GetGlyph(before + 1);
    EXPECT_EQ("x.001", NameOf(x1));
    EXPECT_EQ("y.001", NameOf(y1));
    // 0x78 already belongs to the font's own x, so the appended copy arrives without it.
    EXPECT_FALSE(x1.HasUnicode());
    EXPECT_EQ(0x78, mTarget.Named("x")->GetFirstUnicode());
    ExpectSameImage(xBefore, *mTarget.Named("x"));
    // Appending again goes on with .002.
    mTarget.Command(CFontView::ID_EDIT_APPEND);
    // x.001 is taken by the first append, so the next free number is used.
    EXPECT_EQ("x.002", NameOf(*mTarget.Font().GetGlyph(before + 2)));
    EXPECT_EQ(2, mTarget.UndoSteps());
}

TEST_F(GlyphClipboardTest, AppendOutlineAddsGlyphsWithoutBitmaps)
{
    mSource.Open(kArrangeCodePage);
    mSource.Select({"x"});
    mSource.Command(CFontView::ID_EDIT_COPY);
    // With x removed its name is free, so the appended glyph keeps it and gets no numbered suffix.
    mTarget.Open(kArrangeGlyphIndex, {"x"});
    const int32_t before = mTarget.Font().GetGlyphCount();
    mTarget.Command(CFontView::ID_APPEND_OUTLINE);
    ASSERT_EQ(before + 1, mTarget.Font().GetGlyphCount());
    EXPECT_FALSE(mTarget.Font().GetGlyph(before)->HasBitmap());
    EXPECT_EQ("x", NameOf(*mTarget.Font().GetGlyph(before)));
}

TEST_F(GlyphClipboardTest, CutRemovesTheCellsOnlyOnceTheClipboardHoldsThem)
{
    mSource.Open(kArrangeCodePage);
    const int32_t before = mSource.Font().GetGlyphCount();
    mSource.Select({"x", "y"});
    ASSERT_TRUE(mSource.Enabled(CFontView::ID_EDIT_CUT));
    mSource.Command(CFontView::ID_EDIT_CUT);
    EXPECT_EQ(before - 2, mSource.Font().GetGlyphCount());
    // No glyph is found by that name, and looking up the index that results gives null.
    EXPECT_EQ(mSource.Named("x"), nullptr);
    // Pasted back into the emptied cells.
    mSource.Index().ClearSelection();
    // One selected cell is enough: x goes into 0x78 and y into the cell after it, 0x79.
    mSource.Index().SelectCell(0x78, true);
    mSource.Command(CFontView::ID_EDIT_PASTE);
    EXPECT_EQ(before, mSource.Font().GetGlyphCount());
    ASSERT_NE(mSource.Named("x"), nullptr);
    EXPECT_EQ(0x79, mSource.Named("y")->GetFirstUnicode());

    // Without a clipboard the copy puts nothing and the cells stay.
    IGlyphClipboard* system = GetGlyphClipboard();
    // With no clipboard the copy half of Cut fails, and the cells must then not be deleted, or the
    // glyphs would be lost.
    SetGlyphClipboard(nullptr);
    mSource.Select({"x"});
    mSource.Command(CFontView::ID_EDIT_CUT);
    // Put back before the check, so that later tests have a clipboard whatever the result.
    SetGlyphClipboard(system);
    EXPECT_NE(mSource.Named("x"), nullptr);
}

// Damaged streams: each is refused with a message, and the font, its undo
// list and the clipboard stay as they were.
TEST_F(GlyphClipboardTest, DamagedStreamsAreRefusedAndChangeNothing)
{
    mSource.Open(kArrangeCodePage);
    mSource.Select({"x", "y", "z"});
    mSource.Command(CFontView::ID_EDIT_COPY);
    const std::vector<uint8_t> good = StreamOnClipboard();
    // The damage functions write at fixed offsets up to byte 19, so the stream must be longer than
    // that.
    ASSERT_GT(good.size(), 40u);
    struct SCase
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The first record starts at byte 4, after the count: name length at 4, name at 6, first value
    // at 8, Unicode count at 10. These offsets hold because the first copied glyph has the
    // one-letter name x. Cutting to 12 bytes thus ends inside the Unicode count, and 0xFF, 0x7F at
    // byte 4 makes a name length of 32767 with bit 15 clear.
    const SCase cases[] = {
        {"cut inside the last record", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
        {"cut inside the first record", [](std::vector<uint8_t>& b) { b.resize(12); }},
        {"three bytes", [](std::vector<uint8_t>& b) { b.resize(3); }},
        {"name longer than the stream", [](std::vector<uint8_t>& b) { b[4] = 0xFF; b[5] = 0x7F; }},
        {"a box wider than its picture",
         [](std::vector<uint8_t>& b) {
             // Name "x" (2 + 2 bytes), first value and count (2 + 4), the
             // code (4) when bit 15 of the name length says there is one,
             // then the width.
             const size_t width = (b[5] & 0x80) ? 18 : 14;
             // Lowest byte first, this makes a width of 0x7FFF = 32767, far more than the picture
             // data behind it.
             b[width] = 0xFF;
             b[width + 1] = 0x7F;
         }},
        {"unicode count beyond the stream",
         [](std::vector<uint8_t>& b) { b[10] = 0xFF; b[11] = 0xFF; b[12] = 0xFF; b[13] = 0x7F; }},
    };
    mTarget.Open(kArrangeCodePage, {"A", "B", "C"});
    const int32_t before = mTarget.Font().GetGlyphCount();
    // Read after the chart is open, so the comparison shows just what the pastes do and not the
    // removal of A, B and C.
    const bool modified = mTarget.document->IsModified();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the faults do not add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        PutStream(bytes);
        // Emptied for each case, so exactly one message must come from this paste.
        mApp.texts.clear();
        mTarget.Index().ClearSelection();
        mTarget.Index().SelectCell(0x41, true);
        mTarget.Command(CFontView::ID_EDIT_PASTE);
        ASSERT_EQ(1u, mApp.texts.size());
        EXPECT_EQ(kTextDamagedGlyphStream, mApp.texts[0]);
        EXPECT_EQ(before, mTarget.Font().GetGlyphCount());
        // Zero after every case: a stream that breaks off in its last record must not leave the
        // earlier glyphs behind as an undo step.
        EXPECT_EQ(0, mTarget.UndoSteps());
        EXPECT_EQ(modified, mTarget.document->IsModified());
    }
    // A count beyond the records present: the records there arrive.
    std::vector<uint8_t> more = good;
    // The low byte of the count: the stream now claims 9 glyphs but still holds 3 whole records.
    more[0] = 9;
    PutStream(more);
    mApp.texts.clear();
    // The selection is still cell 0x41 from the last case, whose refused paste left the font
    // unchanged.
    mTarget.Command(CFontView::ID_EDIT_PASTE);
    EXPECT_TRUE(mApp.texts.empty());
    EXPECT_EQ(before + 3, mTarget.Font().GetGlyphCount());
}

// ---------------------------------------------------------------- two processes

// The parts of the cross-process test run as this test program started again
// under Xvfb with the X11 platform; PM_CLIPBOARD_DIR is their shared folder.
fs::path ChildFolder()
{
    const char* dir = std::getenv("PM_CLIPBOARD_DIR");
    // An empty path means the program was not started by the cross-process test, and both child
    // tests then stop at their first assertion.
    return dir ? fs::path(dir) : fs::path();
}

// Shared by both children, so the pasting side knows which names to expect, and in which order,
// without asking the copying process.
const std::vector<const char*> kCopied = {"x", "y", "z"};

// The DISABLED_ prefix keeps this part out of ordinary runs; the script below asks for it by name.
TEST_F(GlyphClipboardTest, DISABLED_CopyChild)
{
    ASSERT_FALSE(ChildFolder().empty());
    mSource.Open(kArrangeCodePage);
    mSource.Select(kCopied);
    // Called directly rather than as a command, because the result tells whether the copy reached
    // the clipboard.
    ASSERT_TRUE(mSource.view->CopySelectedCells());
    // Written after the copy has succeeded. The script waits for this file before it starts the
    // pasting child.
    std::ofstream(ChildFolder() / "ready") << "ready\n";
    // The clipboard's owner answers the other programs until told to stop.
    QElapsedTimer timer;
    timer.start();
    // Under X11 the owning process hands over the clipboard data whenever another asks, so it has
    // to stay alive and process events. The limit of 180 seconds ends it if the done file does not
    // appear.
    while (!fs::exists(ChildFolder() / "done") && timer.elapsed() < 180000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

TEST_F(GlyphClipboardTest, DISABLED_PasteChild)
{
    ASSERT_FALSE(ChildFolder().empty());
    // Here the source chart is just a reference to compare with; nothing is copied from it in this
    // process.
    mSource.Open(kArrangeCodePage);
    // The copied glyphs are removed from the target, so the arriving ones keep their names and
    // codes instead of being renamed.
    mTarget.Open(kArrangeGlyphIndex, kCopied);
    const int32_t before = mTarget.Font().GetGlyphCount();
    QElapsedTimer timer;
    timer.start();
    // Enabled asks the clipboard afresh each time round, and the events processed in between let
    // the other program's offer arrive. The 45 seconds are well within the copying child's 180.
    while (!mTarget.Enabled(CFontView::ID_EDIT_APPEND) && timer.elapsed() < 45000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The loop also ends on timeout, so the state is checked once more.
    ASSERT_TRUE(mTarget.Enabled(CFontView::ID_EDIT_APPEND));
    mTarget.Command(CFontView::ID_EDIT_APPEND);
    ASSERT_EQ(before + 3, mTarget.Font().GetGlyphCount());
    for (int i = 0; i < 3; ++i) {
        const CGlyph& source = *mSource.Named(kCopied[size_t(i)]);
        const CGlyph& arrived = *mTarget.Font().GetGlyph(before + i);
        EXPECT_EQ(NameOf(source), NameOf(arrived));
        EXPECT_EQ(source.GetUnicodesText(), arrived.GetUnicodesText());
        ExpectSameImage(source, arrived);
    }
    // A fatal assertion inside ExpectSameImage returns from that helper alone, so HasFailure is
    // asked before success is reported through the file.
    if (!HasFailure())
        std::ofstream(ChildFolder() / "pasted") << "pasted\n";
}

TEST(GlyphClipboardProcesses, CopyInOneProgramPastesInAnother)
{
    TempFolder folder;
    const fs::path dir = folder.Path();
    // The path of the running program, taken from Linux's /proc, so that both children are this
    // same test binary.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The copying child runs in the background, and up to 600 x 0.1 = 60 seconds are allowed for
    // its ready file. The pasting child and xclip must both finish before the done file is made,
    // because they need the clipboard's owner alive. The exported PM_CLIPBOARD_DIR also stops
    // SetUp in the children from clearing the clipboard they share.
    const std::string script =
        "export QT_QPA_PLATFORM=xcb PM_CLIPBOARD_DIR='" + dir.string() + "'\n"
        // The X keyboard library reads a string past its stated length, which
        // strict string checks flag; X11 leaks are not ours.
        "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0\"\n"
        "run() { '" + self + "' --gtest_also_run_disabled_tests --gtest_filter=GlyphClipboardTest.$1; }\n"
        "run DISABLED_CopyChild > '" + dir.string() + "/copy.log' 2>&1 &\n"
        "pid=$!\n"
        "for i in $(seq 600); do [ -f '" + dir.string() + "/ready' ] && break; sleep 0.1; done\n"
        "run DISABLED_PasteChild > '" + dir.string() + "/paste.log' 2>&1\n"
        "xclip -o -selection clipboard -t image/png > '" + dir.string() + "/glyph.png'\n"
        "echo $? > '" + dir.string() + "/xclip.rc'\n"
        "touch '" + dir.string() + "/done'\n"
        "wait $pid\n";
    std::ofstream(dir / "run.sh") << script;
    // With -a, xvfb-run picks a free display number, so several runs can go on side by side.
    const std::string command = "xvfb-run -a -s '-screen 0 640x480x24' sh '" + (dir / "run.sh").string() + "'";
    // The script's last command is the wait, so this status is the copying child's. The pasting
    // child reports through its file instead, checked below.
    ASSERT_EQ(0, pmtest::RunCommand(command));
    // The children's output went to log files, so a failure prints the log that belongs to it.
    EXPECT_TRUE(fs::exists(dir / "ready")) << ReadFile(dir / "copy.log");
    EXPECT_TRUE(fs::exists(dir / "pasted")) << ReadFile(dir / "paste.log");
    EXPECT_EQ("0\n", ReadFile(dir / "xclip.rc"));
    // The PNG of the same copy: pngcheck accepts it and ImageMagick decodes
    // it to the pixels of the first copied glyph.
    const fs::path png = dir / "glyph.png";
    ASSERT_EQ(0, pmtest::RunCommand("pngcheck -q '" + png.string() + "' > /dev/null"));
    const fs::path pixels = dir / "glyph.gray";
    // The gray output is raw: one byte per pixel, row by row, without a header. Its size must
    // therefore be width times height.
    ASSERT_EQ(0, pmtest::RunCommand("convert '" + png.string() + "' -depth 8 gray:'" + pixels.string() + "'"));
    const std::string gray = ReadFile(pixels);
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(kMisc));
    ASSERT_NE(font, nullptr);
    const CGlyph& x = *font->GetGlyph(font->FindGlyphByName("x", false).glyph);
    // Fatal on purpose, since the loop below indexes the data by the glyph's own size.
    ASSERT_EQ(size_t(x.GetWidth()) * x.GetHeight(), gray.size());
    for (int32_t y = 0; y < x.GetHeight(); ++y)
        for (int32_t i = 0; i < x.GetWidth(); ++i) {
            uint32_t maximum = 0;
            // Row y starts at y times the width. The cast matters where char is signed: white,
            // 0xFF, would read as -1 and pass for dark.
            EXPECT_EQ(x.GetInkLevel(i, y, maximum) != 0, uint8_t(gray[size_t(y * x.GetWidth() + i)]) < 128);
        }
}
} // namespace
