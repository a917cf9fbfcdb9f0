// Separate Shapes on a page of text that ImageMagick rendered, through the
// image window's commands; undo and redo of the separation, of merging, of
// the knife's cut and of Crop by Selection give back byte-equal separation
// streams; the separation info saved and loaded again, damaged files
// refused; the Separate Shapes dialogs' controls.
#include <gtest/gtest.h>

#include <fstream>

#include "editing/view/CEditableZoomView.h"
#include "imageimport/CSeparateShapesDialogs.h"
#include "imageimport/separation/SeparationStream.h"
#include "platform/CComboBox.h"
#include "platform/ControlNotify.h"
#include "tests/app/ImageDocumentTestSupport.h"

namespace
{
namespace fs = std::filesystem;

// The tests below compare cell counts with 7, one per letter, and with 6 once two letters are
// merged, so a text of another length needs those numbers changed too.
constexpr const char* kText = "HEXAGON";
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The tests compare the whole serialised list instead of single fields, so a value that undo or
// redo fails to restore shows up if it is in the stream.
std::vector<uint8_t> Bytes(const CShapesList& list) { return SeparatedCellsToBytes(list); }

// Equal streams, or where they part.
::testing::AssertionResult Same(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    // If one stream is a prefix of the other, the index stops at the shorter length: sizes 10 and
    // 8 with eight equal bytes report a first difference at 8.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                         << i;
}

// The index is set before the notification is sent by hand, so the dialog's handler already finds
// the new choice. The id must belong to a CComboBox of the dialog.
void Select(CDialog& d, UINT id, int index)
{
    dynamic_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
}
// Sends only the click notification and leaves the check state alone; a test that toggles a check
// box calls CheckDlgButton first.
void Click(CDialog& d, UINT id)
{
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(d.GetDlgItemWidget(id)));
}

// Gives each test its own rendered page, opened through the application as a document with a frame
// and a view. The pointers are borrowed: the fixture deletes none of them.
struct ImageSeparation : ::testing::Test
{
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use
        // document, frame and view without checking them. TearDown still runs.
        ASSERT_TRUE(env.ok);
        // Tests here change the stored options, so each one starts by writing the defaults,
        // whatever was stored earlier.
        StoreAutosplitOptions(AutosplitOptions{});
        page = env.Folder() / "page.png";
        // Grey anti-aliased text: the full dialog and a real threshold.
        ASSERT_TRUE(RunShell(std::string("/usr/bin/convert -size 420x90 xc:white -font ") + kFont +
                             " -pointsize 48 -fill black -annotate +12+64 '" + kText + "' -type Grayscale '" +
                             page.string() + "'"))
            << "ImageMagick (imagemagick) and DejaVu Sans (fonts-dejavu-core) are needed";
        const int32_t before = LDocument::AllDocuments().GetCount();
        env.App().OpenDocumentFile(page.string());
        PumpEvents();
        ASSERT_EQ(LDocument::AllDocuments().GetCount(), before + 1);
        // The document list counts from 1: with none open before, the new document is at index 1,
        // which is before + 1.
        document = dynamic_cast<CImgImportDocument*>(LDocument::AllDocuments()[before + 1]);
        ASSERT_NE(document, nullptr);
        frame = dynamic_cast<CImageDocFrame*>(document->GetFrameWindow());
        ASSERT_NE(frame, nullptr);
        view = document->GetView();
    }
    void TearDown() override
    {
        // The hooks are static and their lambdas capture locals of the test by reference. Clearing
        // them here also covers a test that a failed ASSERT ended early.
        CDialog::SetModalHook(nullptr);
        SetSeparationFileChooser(nullptr);
    }
    void Command(UINT id)
    {
        // The command has to be reported as handled; the id is printed if it is not. Pending
        // events then run, so the caller sees the settled state.
        EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr)) << id;
        PumpEvents();
    }
    // Separate Shapes through the window with the dialog's defaults.
    void Separate()
    {
        // Counts the dialogs the command brings up. Without the count, a command that opened no
        // dialog would pass this helper unnoticed, because the checks sit inside the hook.
        int runs = 0;
        CDialog::SetModalHook([&](CDialog& d) {
            ++runs;
            EXPECT_NE(dynamic_cast<CSeparateShapesDialog*>(&d), nullptr);
            d.OnOK();
        });
        Command(kCmdSeparateShapes);
        CDialog::SetModalHook(nullptr);
        EXPECT_EQ(runs, 1);
    }
    CShapesList& Cells() { return view->GetShapesList(); }
    // The cells' rectangles from left to right.
    std::vector<PixRect> Rects()
    {
        std::vector<PixRect> rects;
        for (int32_t i = 1; i <= Cells().GetCount(); ++i)
            rects.push_back(Cells().GetCell(i)->GetRect());
        // List order is not enough here: merging puts the united cell at the end of the list,
        // although it may lie leftmost on the page.
        std::sort(rects.begin(), rects.end(), [](const PixRect& a, const PixRect& b) { return a.left < b.left; });
        return rects;
    }

    ImageDocEnv env;
    fs::path page;
    CImgImportDocument* document = nullptr;
    CImageDocFrame* frame = nullptr;
    CImgImportView* view = nullptr;
};
} // namespace

TEST_F(ImageSeparation, SeparatesTextIntoOneCellPerLetterWithUndoAndRedo)
{
    // The stream of the list before it holds cells is the state that undo has to give back.
    const std::vector<uint8_t> empty = Bytes(Cells());
    Separate();
    ASSERT_EQ(Cells().GetCount(), int32_t(std::strlen(kText)));
    // Cells in reading order, left to right, each holding ink.
    for (int32_t i = 2; i <= Cells().GetCount(); ++i)
        EXPECT_LT(Cells().GetCell(i - 1)->left, Cells().GetCell(i)->left);
    // The separation leaves an asterisk at the end of the window title; the cancel test checks
    // that it stays away there.
    EXPECT_TRUE(frame->GetWindowText().ends_with("*"));
    const std::vector<uint8_t> separated = Bytes(Cells());
    Command(kEditCmdUndo);
    EXPECT_TRUE(Same(Bytes(Cells()), empty));
    Command(kEditCmdRedo);
    EXPECT_TRUE(Same(Bytes(Cells()), separated));
}

// The separation runs through its image action: over cells already there
// it is one undo step that gives them back byte for byte, and the image is
// never changed. A method without a separator changes nothing and leaves
// no undo step.
TEST_F(ImageSeparation, SeparationIsOneUndoStepThatLeavesTheImageAlone)
{
    // The lambda reads through this reference after each step, so the test relies on the view
    // keeping the same image object through separation, undo and redo.
    const CPixMap& image = *view->GetImage();
    auto pixels = [&] {
        std::vector<uint32_t> v;
        for (int32_t y = image.Bounds().top; y < image.Bounds().bottom; ++y)
            for (int32_t x = image.Bounds().left; x < image.Bounds().right; ++x)
                v.push_back(image.GetPixel(x, y));
        return v;
    };
    const std::vector<uint32_t> before = pixels();
    Separate();
    ASSERT_EQ(Cells().GetCount(), 7);
    // Two letters merged: the cells a second separation replaces.
    for (int32_t i = 1; i <= Cells().GetCount(); ++i)
        Cells().SetCellSelected(i, i <= 2);
    Command(kCmdMergeCells);
    ASSERT_EQ(Cells().GetCount(), 6);
    const std::vector<uint8_t> merged = Bytes(Cells());
    // Taken after the merge, so the merge's own step is already counted and the second separation
    // may add exactly one, although it replaces six cells with seven.
    const int32_t steps = view->GetUndoList()->GetPosition();
    Separate();
    EXPECT_EQ(Cells().GetCount(), 7);
    EXPECT_EQ(view->GetUndoList()->GetPosition(), steps + 1);
    const std::vector<uint8_t> again = Bytes(Cells());
    EXPECT_EQ(pixels(), before);
    Command(kEditCmdUndo);
    EXPECT_TRUE(Same(Bytes(Cells()), merged));
    EXPECT_EQ(view->GetUndoList()->GetPosition(), steps);
    Command(kEditCmdRedo);
    EXPECT_TRUE(Same(Bytes(Cells()), again));
    EXPECT_EQ(pixels(), before);

    // Only the method is changed; the other options keep their stored values.
    AutosplitOptions none = LoadAutosplitOptions();
    none.method = 0;
    StoreAutosplitOptions(none);
    const int32_t now = view->GetUndoList()->GetPosition();
    // EndDialog closes the dialog with IDOK directly, without going through its OnOK.
    CDialog::SetModalHook([](CDialog& d) { d.EndDialog(IDOK); });
    Command(kCmdSeparateShapes);
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(Same(Bytes(Cells()), again));
    EXPECT_EQ(view->GetUndoList()->GetPosition(), now);
}

TEST_F(ImageSeparation, CancelSeparatesNothing)
{
    CDialog::SetModalHook([](CDialog& d) { d.OnCancel(); });
    Command(kCmdSeparateShapes);
    EXPECT_TRUE(Cells().IsEmpty());
    EXPECT_FALSE(frame->GetWindowText().ends_with("*"));
}

TEST_F(ImageSeparation, MergeKnifeAndCropUndoAndRedoToByteEqualStreams)
{
    Separate();
    ASSERT_EQ(Cells().GetCount(), 7);
    // Kept from before the merge, because the merged cell's expected edges and the knife's
    // position are both worked out from the single letters.
    const std::vector<PixRect> letters = Rects();

    // Merge the first two letters.
    const std::vector<uint8_t> beforeMerge = Bytes(Cells());
    // Cells are picked by position and not by index: those starting no further right than the
    // second letter, which must be exactly two.
    for (int32_t i = 1; i <= Cells().GetCount(); ++i)
        Cells().SetCellSelected(i, Cells().GetCell(i)->left <= letters[1].left);
    ASSERT_EQ(Cells().CountSelected(), 2);
    Command(kCmdMergeCells);
    ASSERT_EQ(Cells().GetCount(), 6);
    const PixRect merged = Rects().front();
    EXPECT_EQ(merged.left, letters[0].left);
    EXPECT_EQ(merged.right, letters[1].right);
    const std::vector<uint8_t> afterMerge = Bytes(Cells());
    Command(kEditCmdUndo);
    EXPECT_TRUE(Same(Bytes(Cells()), beforeMerge));
    Command(kEditCmdRedo);
    EXPECT_TRUE(Same(Bytes(Cells()), afterMerge));
    // A second round over the same record checks that it can be used more than once. It ends on
    // redo, because the knife needs the merged cell.
    Command(kEditCmdUndo);
    EXPECT_TRUE(Same(Bytes(Cells()), beforeMerge));
    Command(kEditCmdRedo);
    EXPECT_TRUE(Same(Bytes(Cells()), afterMerge));

    // The knife cuts the merged cell again in the gap between the letters.
    const int32_t gap = (letters[0].right + letters[1].left) / 2;
    // The line runs 3 pixels past the cell at the top and bottom, so it crosses the full height.
    // With letter edges at 40 and 46 it would stand at x = 43. The last argument asks for an undo
    // record.
    view->CutCellsAlong({PixPoint{gap, merged.top - 3}, PixPoint{gap, merged.bottom + 3}}, true);
    EXPECT_EQ(Cells().GetCount(), 7);
    const std::vector<uint8_t> afterCut = Bytes(Cells());
    Command(kEditCmdUndo);
    EXPECT_TRUE(Same(Bytes(Cells()), afterMerge));
    Command(kEditCmdRedo);
    EXPECT_TRUE(Same(Bytes(Cells()), afterCut));

    // Crop by Selection asks, drops the cells; Undo brings image and cells back.
    const int32_t width = view->GetImage()->Width();
    // The page is 420 wide, so the selection covers columns 0 to 209 and the cropped image must be
    // 210 wide.
    view->SelectRect(PixRect{0, 0, width / 2, view->GetImage()->Height()}, kCombineReplace);
    env.services.answer = kIdYes;
    // Cleared before the command, so that the one text counted afterwards is the crop's question.
    env.services.texts.clear();
    Command(kCmdCropBySelection);
    ASSERT_EQ(env.services.texts.size(), 1u);
    EXPECT_EQ(env.services.texts[0], kTextLoseCells);
    EXPECT_EQ(view->GetImage()->Width(), width / 2);
    EXPECT_TRUE(Cells().IsEmpty());
    // A single undo has to restore both the width and the cells, so the two must share one record.
    Command(kEditCmdUndo);
    EXPECT_EQ(view->GetImage()->Width(), width);
    EXPECT_TRUE(Same(Bytes(Cells()), afterCut));
    Command(kEditCmdRedo);
    EXPECT_EQ(view->GetImage()->Width(), width / 2);
    EXPECT_TRUE(Cells().IsEmpty());
}

TEST_F(ImageSeparation, SeparationInfoIsSavedAndLoadedAndDamagedFilesAreRefused)
{
    Separate();
    const std::vector<uint8_t> separated = Bytes(Cells());
    const fs::path file = env.Folder() / "cells.sep";
    std::string proposed;
    // The chooser serves saving and loading alike and answers the same path. The proposed name is
    // noted only when saving; it is the image's file name without its extension.
    SetSeparationFileChooser([&](bool save, const std::string& name) {
        if (save)
            proposed = name;
        return file;
    });
    Command(kCmdSaveSeparation);
    EXPECT_EQ(proposed, "page");
    ASSERT_TRUE(fs::exists(file));

    // Loading replaces the cells, with undo.
    for (int32_t i = 1; i <= Cells().GetCount(); ++i)
        Cells().SetCellSelected(i, i <= 3);
    // Three of the seven cells go, with an undo record, so the load has a visibly different list
    // to replace.
    view->DeleteSelectedCells(true);
    ASSERT_EQ(Cells().GetCount(), 4);
    const std::vector<uint8_t> fewer = Bytes(Cells());
    Command(kCmdLoadSeparation);
    EXPECT_EQ(Cells().GetCount(), 7);
    EXPECT_TRUE(Same(Bytes(Cells()), separated));
    Command(kEditCmdUndo);
    EXPECT_TRUE(Same(Bytes(Cells()), fewer));

    // A cut-off file and a file of noise are refused with a message; the
    // cells stay and no undo step is added.
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path damaged = env.Folder() / "damaged.sep";
    // The noise is as long as the good file, so its length cannot give it away; an empty file is
    // tried as the third case.
    for (const std::string& content : {whole.substr(0, whole.size() / 2), std::string(whole.size(), '\xA5'),
                                       std::string()}) {
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the command reads it.
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << content;
        SetSeparationFileChooser([&](bool, const std::string&) { return damaged; });
        env.services.texts.clear();
        Command(kCmdLoadSeparation);
        EXPECT_EQ(env.services.texts.size(), 1u);
        EXPECT_TRUE(Same(Bytes(Cells()), fewer));
    }
    // The good load was undone before the damaged files were tried. That redo still finds it shows
    // that the refused loads left the undo list as it was.
    Command(kEditCmdRedo);
    EXPECT_TRUE(Same(Bytes(Cells()), separated));

    // A save that cannot be made is reported and leaves no file.
    const fs::path nowhere = env.Folder() / "missing" / "cells.sep";
    // The parent folder is not created, so the file cannot be opened for writing.
    SetSeparationFileChooser([&](bool, const std::string&) { return nowhere; });
    env.services.texts.clear();
    Command(kCmdSaveSeparation);
    EXPECT_EQ(env.services.texts.size(), 1u);
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(ImageSeparation, FullDialogClampsTheThresholdAndCancelRestoresTheOptions)
{
    // One hook serves both dialogs. The click on More Options opens the options dialog while the
    // outer call is still running, so the hook is entered again and tells the two apart by type.
    CDialog::SetModalHook([&](CDialog& d) {
        if (auto* options = dynamic_cast<CSeparateShapesOptionsDialog*>(&d)) {
            // Smart split off disables both merge groups.
            EXPECT_TRUE(options->GetDlgItem(kIdSepIntersection)->IsWindowEnabled());
            options->CheckDlgButton(kIdSepSmartSplit, 0);
            Click(*options, kIdSepSmartSplit);
            EXPECT_FALSE(options->GetDlgItem(kIdSepMergeCells)->IsWindowEnabled());
            EXPECT_FALSE(options->GetDlgItem(kIdSepIntersection)->IsWindowEnabled());
            // The field is disabled by now, yet its text is still taken over by OK: the outer
            // dialog's part expects 70 below.
            options->SetDlgItemText(kIdSepIntersection, "70");
            options->OnOK();
            return;
        }
        auto* dialog = dynamic_cast<CSeparateShapesDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        // A child widget counts as visible only while its parent is shown, so the checks of the
        // colour button need the dialog on screen.
        dialog->GetSafeHwnd()->show();
        dialog->SetDlgItemText(kIdSepThreshold, "150");
        // The options are stored on every edit, before OK. Clamping applies to the stored value:
        // 150 becomes 100 and -5 becomes 0, while the field keeps 150 as typed.
        EXPECT_EQ(LoadAutosplitOptions().threshold, 100);
        EXPECT_EQ(dialog->GetDlgItemText(kIdSepThreshold), "150");
        dialog->SetDlgItemText(kIdSepThreshold, "-5");
        EXPECT_EQ(LoadAutosplitOptions().threshold, 0);
        // Only "Color" shows the colour button.
        EXPECT_FALSE(dialog->GetDlgItem(kIdSepColor)->IsWindowVisible());
        Select(*dialog, kIdSepThresholdBy, 2);
        EXPECT_TRUE(dialog->GetDlgItem(kIdSepColor)->IsWindowVisible());
        // More options only for "Book smart".
        Select(*dialog, kIdSepMethod, 0);
        EXPECT_FALSE(dialog->GetDlgItem(kIdSepMoreOptions)->IsWindowEnabled());
        Select(*dialog, kIdSepMethod, 3);
        EXPECT_TRUE(dialog->GetDlgItem(kIdSepMoreOptions)->IsWindowEnabled());
        Click(*dialog, kIdSepMoreOptions);
        EXPECT_EQ(LoadAutosplitOptions().smartSplit, 0);
        EXPECT_EQ(LoadAutosplitOptions().intersectionArea, 70);
        // Cancel has to take back the threshold and mode set here and also the values the inner
        // dialog had confirmed with OK.
        dialog->OnCancel();
    });
    Command(kCmdSeparateShapes);
    const AutosplitOptions after = LoadAutosplitOptions();
    const AutosplitOptions defaults;
    EXPECT_EQ(after.threshold, defaults.threshold);
    EXPECT_EQ(after.thresholdMode, defaults.thresholdMode);
    EXPECT_EQ(after.smartSplit, defaults.smartSplit);
    EXPECT_EQ(after.intersectionArea, defaults.intersectionArea);
    EXPECT_TRUE(Cells().IsEmpty());
}

TEST_F(ImageSeparation, OneBitImageGetsTheShortDialogWhoseCancelKeepsTheOptionsChanges)
{
    auto* bits = new CPixMap(PixRect{0, 0, 40, 20}, 1, nullptr, 0, nullptr, false);
    bits->EraseToWhite();
    // The one-bit image replaces the grey page, and with it the command opens the short dialog.
    view->SetImage(bits, 0, 0, 1, 1);
    CDialog::SetModalHook([&](CDialog& d) {
        if (auto* options = dynamic_cast<CSeparateShapesOptionsDialog*>(&d)) {
            options->SetDlgItemText(kIdSepUnderlaying, "80");
            options->OnOK();
            return;
        }
        auto* dialog = dynamic_cast<CSeparateShapesDialogBW*>(&d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetDlgItem(kIdSepThreshold), nullptr);
        Click(*dialog, kIdSepMoreOptions);
        dialog->OnCancel();
    });
    Command(kCmdSeparateShapes);
    // The 80 confirmed in the options dialog outlives the cancel, unlike in the full dialog, which
    // puts the earlier options back.
    EXPECT_EQ(LoadAutosplitOptions().underlayingArea, 80);
}
