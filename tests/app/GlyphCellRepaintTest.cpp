// The font window's cells show what the glyphs are right after a command
// makes or removes glyphs, without another click.
#include <gtest/gtest.h>

#include <filesystem>

#include <QImage>
#include <QWidget>

#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/FontProjectCommands.h"
#include "fontdoc/GlyphInfoCommands.h"
#include "fontviews/CFontView.h"
#include "metrics/CFontDocFrame.h"
#include "platform/CDialog.h"
#include "tests/app/AppTestSupport.h"

namespace fs = std::filesystem;

namespace {

class GlyphCellRepaint : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ASSERT_TRUE(StartApp());
        const fs::path font = t.Folder().Path() / "cells.bdf";
        fs::copy_file(fs::path(PM_TEST_DATA) / "app" / "three-glyphs.bdf", font, fs::copy_options::overwrite_existing);
        ASSERT_NE(OpenFontFile(font), nullptr);
        fontFrame->MDIActivate();
        chart = fontFrame->GetFontView();
        ASSERT_NE(chart, nullptr);
        PumpAppEvents();
        Shot();
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        StopApp();
    }

    // The chart as the screen shows it now (pending repaints done).
    QImage Shot()
    {
        PumpAppEvents();
        return chart->GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The chart drawn afresh.
    QImage Fresh()
    {
        chart->Invalidate(TRUE);
        return Shot();
    }
    QImage Cell(const QImage& shot, int32_t cell) const { return shot.copy(ToQRect(chart->CellRect(cell))); }
    static QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

    // A click on the cell, as the user picks it.
    void Click(int32_t cell)
    {
        const CRect r = chart->CellRect(cell);
        const LPARAM at = MAKELPARAM(uint64_t(r.CenterPoint().x), uint64_t(r.CenterPoint().y));
        chart->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        chart->SendMessage(WM_LBUTTONUP, 0, at);
        PumpAppEvents();
    }

    // Runs the command; the screen must show the chart as drawn afresh.
    void Run(UINT command)
    {
        main->OnCmdMsg(command, CN_COMMAND, nullptr);
        const QImage shown = Shot();
        EXPECT_TRUE(shown == Fresh()) << "the chart on the screen is not up to date";
    }

    CFontView* chart = nullptr;
};

} // namespace

// Commands that make a glyph in a cell or take it out, each on the cell the
// user clicked (the current one): right after the command the screen shows
// the chart as a fresh drawing does, and the cell looks other than before.
TEST_F(GlyphCellRepaint, ACellShowsItsGlyphComeAndGoAtOnce)
{
    CFontIndex& index = doc->GetIndex();
    const int32_t cellA = index.FindGlyph(0), cellB = index.FindGlyph(1);
    ASSERT_GE(cellA, 0);
    ASSERT_EQ(cellB, cellA + 1);
    const int32_t cellC = cellB + 1;
    ASSERT_LT(index.GetEntry(cellC).glyph, 0);

    struct SStep
    {
        const char* name;
        int32_t click; // the cell clicked first, -1 none
        UINT command;
        int32_t cell;  // the cell that gains or loses its glyph
        bool glyph;    // whether it holds one afterwards
    };
    const SStep steps[] = {
        {"Create Glyphs", cellC, kCmdCreateGlyphs, cellC, true},
        {"Undo", -1, ID_EDIT_UNDO, cellC, false},
        {"Redo", -1, ID_EDIT_REDO, cellC, true},
        {"Delete", cellC, CFontView::ID_EDIT_CLEAR, cellC, false},
        {"Copy of B", cellB, CFontView::ID_EDIT_COPY, cellB, true},
        {"Paste", cellC, CFontView::ID_EDIT_PASTE, cellC, true},
        {"Cut", cellC, CFontView::ID_EDIT_CUT, cellC, false},
        {"Create Glyphs again", cellC, kCmdCreateGlyphs, cellC, true},
        {"Clear Unicode", cellA, kCmdClearUnicode, cellA, false},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.click >= 0) {
            Click(step.click);
            ASSERT_EQ(chart->GetCurrentCell(), step.click);
        }
        const bool had = index.GetEntry(step.cell).glyph >= 0;
        const QImage before = Cell(Shot(), step.cell);
        Run(step.command);
        ASSERT_EQ(index.GetEntry(step.cell).glyph >= 0, step.glyph);
        if (had != step.glyph)
            EXPECT_FALSE(Cell(Shot(), step.cell) == before) << "the cell looks as it did";
    }
}
