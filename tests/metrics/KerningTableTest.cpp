// The pair and metrics table of the Metrics window: rows of a real font
// against the font file read by the test itself, sorting, in-place edits of
// all selected rows with one undo step each, refused texts, copy and paste
// of pairs, the document's broadcasts, and the stored column layout with the
// header's hidden columns and divider tracking.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/LHandleStream.h"
#include "core/MemoryHandle.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontDocumentWindow.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/MetricsFileCommands.h"
#include "formats/CBDFConverter.h"
#include "metrics/CFontSampleView.h"
#include "metrics/CKerningViewMM.h"
#include "platform/CWinApp.h"
#include "platform/Clipboard.h"
#include "core/CCmdUI.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/metrics/SampleDocumentSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "tests/common/ReferenceCounts.h"

using namespace metricstest;

namespace
{
// "A", "V", "W", "a.b" (no Unicode value), 8 pixels wide at 12 px/em, with
// the pairs A-V -2, V-A -1 and W-A 3.
CBmpFont* MakePairFont()
{
    auto* font = new CBmpFont();
    font->SetDepth(1);
    font->GetNaming().FAMILY_NAME = "Pairs";
    font->GetDimensions().SetPixelSize(12, 0);
    const char* names[] = {"A", "V", "W", "a.b"};
    const uint16_t codes[] = {0x41, 0x56, 0x57, 0};
    for (int i = 0; i < 4; ++i)
    {
        auto* g = new CGlyph(names[i]);
        g->SetDepth(1);
        if (codes[i])
            g->AddUnicode(codes[i]);
        g->SetAdvance(*font, 8);
        font->AppendGlyph(g);
    }
    font->GetGlyphs().SetKerning(0, 1, -2);
    font->GetGlyphs().SetKerning(1, 0, -1);
    font->GetGlyphs().SetKerning(2, 0, 3);
    return font;
}

// The table as the header and edit see it: the column menu answers what
// the test asks for.
class TestTable : public CKerningViewMM
{
};

class KerningTableTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        SetFontDocServices(&mServices);
        mPrevious = SetAppServices(&mMessages);
    }
    void TearDown() override
    {
        mTable.reset();
        mView.reset();
        mParent.reset();
        if (mDocument)
            mDocument->CloseDocument();
        SetFontDocServices(nullptr);
        SetAppServices(mPrevious);
    }
    void Open(CBmpFont* font, int mode)
    {
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mParent = std::make_unique<CWnd>();
        ASSERT_TRUE(mParent->Create("", "", WS_VISIBLE, CRect(0, 0, 700, 400), nullptr, 0));
        mView = std::make_unique<CFontSampleView>();
        ASSERT_TRUE(mView->Create(CRect(0, 0, 300, 200), mParent.get(), 5));
        mTable = std::make_unique<TestTable>();
        ASSERT_TRUE(mTable->CreateTable(CRect(300, 0, 700, 400), mParent.get(), 6));
        mView->m_pTable = mTable.get();
        mTable->m_pSampleView = mView.get();
        mView->SetDocument(mDocument);
        mTable->SetDocument(mDocument);
        mView->SetMode(mode, false, false);
        mTable->SetTableMode(mode, false);
        // Every column wide enough to click.
        for (int c = 0; c < mTable->GetColumnCount(); ++c)
            mTable->GetHeaderCtrlEx().SetColumnVisible(c, true);
    }
    CBmpFont* Font() { return mDocument->GetFont(); }
    // Rows as "cell|cell|cell" lines.
    std::string Rows() const
    {
        std::string s;
        for (int r = 0; r < mTable->GetItemCount(); ++r)
        {
            for (int c = 0; c < mTable->GetColumnCount(); ++c)
                s += (c ? "|" : "") + mTable->GetCellText(r, c);
            s += "\n";
        }
        return s;
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        mTable->SetItemState(-1, 0, LVIS_SELECTED);
        for (int r : rows)
            mTable->SetItemState(r, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Clicks the cell of a selected row (opens the edit), types, ends.
    void EditCell(int row, int column, const std::string& text, WPARAM end)
    {
        CRect cell;
        ASSERT_TRUE(mTable->GetSubItemRect(row, column, &cell));
        mTable->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 2, cell.top + 2));
        ASSERT_NE(mTable->GetCellEdit(), nullptr);
        mTable->GetCellEdit()->SetWindowText(text);
        mTable->SendMessage(WM_INPLACE_EDIT_END, end, 0);
    }
    void UndoRestores(const std::string& before, const char* what)
    {
        ASSERT_TRUE(mDocument->GetUndoList().CanUndo()) << what;
        EXPECT_TRUE(mDocument->ExecuteCommand(kCmdEditUndo, 0)) << what;
        EXPECT_FALSE(mDocument->GetUndoList().CanUndo()) << what << ": more than one undo step";
        EXPECT_TRUE(FontBytes(*Font()) == before) << what;
        mDocument->GetUndoList().Clear();
    }

    DocServices mServices;
    RecordingServices mMessages;
    IAppServices* mPrevious = nullptr;
    CFontDocument* mDocument = nullptr;
    std::unique_ptr<CWnd> mParent;
    std::unique_ptr<CFontSampleView> mView;
    std::unique_ptr<TestTable> mTable;
};

struct SBdfGlyph
{
    int dwidth = 0, w = 0, h = 0, x = 0, y = 0;
};

// The glyphs of a BDF file by name, read here line by line.
std::map<std::string, SBdfGlyph> ReadBdf(const std::filesystem::path& path)
{
    std::map<std::string, SBdfGlyph> glyphs;
    std::ifstream in(path);
    std::string line, name;
    SBdfGlyph g;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "STARTCHAR")
            words >> name, g = SBdfGlyph{};
        else if (key == "DWIDTH")
            words >> g.dwidth;
        else if (key == "BBX")
            words >> g.w >> g.h >> g.x >> g.y;
        else if (key == "ENDCHAR")
            glyphs[name] = g;
    }
    return glyphs;
}
} // namespace

TEST_F(KerningTableTest, MetricsRowsOfARealFontEqualItsBdf)
{
    const std::filesystem::path bdf = std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc6x10.bdf";
    CBDFConverter converter;
    Open(converter.ImportPath(bdf), kSampleModeMetrics);
    ASSERT_NE(Font(), nullptr);
    const std::map<std::string, SBdfGlyph> expected = ReadBdf(bdf);
    ASSERT_EQ(int(expected.size()), pmtest::BdfCharsCount(bdf));
    ASSERT_EQ(Font()->GetGlyphCount(), pmtest::BdfCharsCount(bdf));
    ASSERT_EQ(mTable->GetItemCount(), Font()->GetGlyphCount());
    int checked = 0;
    for (int r = 0; r < mTable->GetItemCount(); ++r)
    {
        const auto it = expected.find(mTable->GetCellText(r, 0));
        ASSERT_NE(it, expected.end()) << mTable->GetCellText(r, 0);
        const CGlyph* g = Font()->GetGlyph(int32_t(mTable->GetItemData(r)));
        const SBdfGlyph& b = it->second;
        EXPECT_EQ(mTable->GetCellText(r, 1), std::to_string(b.dwidth)) << it->first;
        // The box as the font holds it: the BDF box, or its inked part.
        EXPECT_EQ(mTable->GetCellText(r, 2), std::to_string(g->GetXOffset()));
        EXPECT_EQ(mTable->GetCellText(r, 3), std::to_string(b.dwidth - g->GetWidth() - g->GetXOffset()));
        EXPECT_GE(g->GetXOffset(), b.x);
        EXPECT_LE(g->GetXOffset() + g->GetWidth(), b.x + b.w);
        EXPECT_GE(g->GetYOffset(), b.y);
        EXPECT_LE(g->GetYOffset() + g->GetHeight(), b.y + b.h);
        EXPECT_EQ(mTable->GetCellText(r, 5), std::to_string(g->GetYOffset()));
        EXPECT_EQ(mTable->GetCellText(r, 6), std::to_string(g->GetWidth()));
        EXPECT_EQ(mTable->GetCellText(r, 7), std::to_string(g->GetHeight()));
        ++checked;
    }
    EXPECT_EQ(checked, int(Font()->GetGlyphCount()));
}

TEST_F(KerningTableTest, PairRowsSortByEachColumn)
{
    Open(MakePairFont(), kSampleModeKerning);
    // Column 0 first: the left glyph, ties by the right.
    EXPECT_EQ(Rows(), "A|V|-2\nV|A|-1\nW|A|3\n");
    mTable->OnColumnClick(2);
    EXPECT_EQ(Rows(), "A|V|-2\nV|A|-1\nW|A|3\n");
    mTable->OnColumnClick(1);
    EXPECT_EQ(Rows(), "V|A|-1\nW|A|3\nA|V|-2\n");
    // Value: the most negative first.
    Font()->GetGlyphs().SetKerning(2, 0, -9);
    mTable->FillRows();
    mTable->OnColumnClick(2);
    EXPECT_EQ(Rows(), "W|A|-9\nA|V|-2\nV|A|-1\n");
    // Metrics mode, by name: the glyph without Unicode value first.
    mTable->SetTableMode(kSampleModeMetrics, false);
    mTable->OnColumnClick(0);
    std::string names;
    for (int r = 0; r < mTable->GetItemCount(); ++r)
        names += mTable->GetCellText(r, 0) + ",";
    EXPECT_EQ(names, "a.b,A,V,W,");
}

TEST_F(KerningTableTest, EditingRightForThreeGlyphsIsOneUndoStep)
{
    Open(MakePairFont(), kSampleModeMetrics);
    mTable->OnColumnClick(1);
    mTable->OnColumnClick(0);
    SelectRows({1, 2, 3});
    const std::string before = FontBytes(*Font());
    EditCell(1, 3, "1", VK_RETURN);
    EXPECT_EQ(mTable->GetCellEdit(), nullptr);
    for (int r = 1; r <= 3; ++r)
    {
        const CGlyph* g = Font()->GetGlyph(int32_t(mTable->GetItemData(r)));
        EXPECT_EQ(g->GetAdvance(), g->GetWidth() + g->GetXOffset() + 1) << r;
        EXPECT_EQ(mTable->GetCellText(r, 3), "1");
    }
    EXPECT_EQ(mTable->GetCellText(0, 3), "8");
    UndoRestores(before, "right side bearing");
    EXPECT_TRUE(mMessages.texts.empty());
}

TEST_F(KerningTableTest, TextThatIsNoNumberInRangeIsRefusedAndEscKeepsTheValue)
{
    Open(MakePairFont(), kSampleModeKerning);
    SelectRows({0});
    const std::string before = FontBytes(*Font());
    const struct
    {
        const char* text;
    } refused[] = {{"abc"}, {"-2x"}, {"1.5"}, {"70000"}, {"-32769"}, {""}};
    for (const auto& c : refused)
    {
        mMessages.texts.clear();
        EditCell(0, 2, c.text, VK_RETURN);
        EXPECT_EQ(mMessages.texts, std::vector<std::string>{"Please enter an integer."}) << c.text;
        // The editor stays open on the refused text; nothing changed.
        ASSERT_NE(mTable->GetCellEdit(), nullptr) << c.text;
        EXPECT_TRUE(FontBytes(*Font()) == before) << c.text;
        mTable->SendMessage(WM_INPLACE_EDIT_END, VK_ESCAPE, 0);
        EXPECT_EQ(mTable->GetCellEdit(), nullptr);
    }
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());
    // Esc after typing a good number keeps the old value too.
    EditCell(0, 2, "-5", VK_ESCAPE);
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(0, 1), -2);
    EXPECT_EQ(mTable->GetCellText(0, 2), "-2");
    // A focus loss with a refused text drops it quietly.
    mMessages.texts.clear();
    EditCell(0, 2, "zz", 0);
    EXPECT_TRUE(mMessages.texts.empty());
    EXPECT_EQ(mTable->GetCellEdit(), nullptr);
    EXPECT_TRUE(FontBytes(*Font()) == before);
    // Enter with " +7 " sets every selected pair.
    SelectRows({0, 2});
    EditCell(0, 2, " +7 ", VK_RETURN);
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(0, 1), 7);
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(2, 0), 7);
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(1, 0), -1);
    UndoRestores(before, "kerning edit");
    // The names are not editable: no editor opens on them.
    CRect cell;
    ASSERT_TRUE(mTable->GetSubItemRect(0, 0, &cell));
    mTable->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 2, cell.top + 2));
    EXPECT_EQ(mTable->GetCellEdit(), nullptr);
}

TEST_F(KerningTableTest, CopiedPairsPasteBackAsTheSamePixels)
{
    Open(MakePairFont(), kSampleModeKerning);
    SelectRows({0, 1});
    EXPECT_TRUE(mTable->CopyPairs());
    const std::string text = mTable->SelectedPairsText();
    // 2 pixels of a 12-pixel em are 167/1000 em.
    EXPECT_EQ(text, "U0041 U0056 -167\nU0056 U0041 -83\n");
    mTable->DeletePairs();
    EXPECT_EQ(Rows(), "W|A|3\n");
    // Paste takes them from the clipboard, where Copy put them in both formats.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(OpenClipboard());
    EXPECT_TRUE(GetClipboardData(CF_TEXT, bytes));
    CloseClipboard();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
    CCmdUI paste(CKerningView::ID_PASTE_PAIRS);
    EXPECT_TRUE(mTable->OnCmdMsg(paste.m_nID, CN_UPDATE_COMMAND_UI, &paste));
    EXPECT_TRUE(paste.IsEnabled());
    mTable->OnCmdMsg(CKerningView::ID_PASTE_PAIRS, CN_COMMAND, nullptr);
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(0, 1), -2);
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(1, 0), -1);
    EXPECT_EQ(Rows(), "A|V|-2\nV|A|-1\nW|A|3\n");
}

// Pairs pasted into the table and edited in place reach the font: the AFM
// written from it, read by fontTools' afmLib, holds them in 1/1000 em.
TEST_F(KerningTableTest, PastedAndEditedPairsAreReadBackByAfmLib)
{
    Open(MakePairFont(), kSampleModeKerning);
    SelectRows({0, 1, 2});
    mTable->DeletePairs();
    EXPECT_EQ(mTable->GetItemCount(), 0);
    mTable->ReadPairs("U0041 U0056 -250\nU0057 U0041 83\n");
    EXPECT_EQ(Rows(), "A|V|-3\nW|A|1\n");
    SelectRows({1});
    EditCell(1, 2, "-4", VK_RETURN);
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(ExportMetricsFile(*Font(), folder.Path() / "pairs.afm", error)) << error;
    std::string afm;
    if (FILE* p = ::popen((std::string("/usr/bin/python3 ") + PM_SOURCE_DIR + "/tools/outline_afm_metrics.py " +
                           (folder.Path() / "pairs.afm").string())
                              .c_str(),
                          "r"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            afm.append(buffer, n);
        ::pclose(p);
    }
    // 3 pixels of a 12-pixel em are 250/1000 em, 4 pixels 333.
    EXPECT_NE(afm.find("K A V -250\n"), std::string::npos) << afm;
    EXPECT_NE(afm.find("K W A -333\n"), std::string::npos) << afm;
    EXPECT_EQ(afm.find("K V A"), std::string::npos) << afm;
}

TEST_F(KerningTableTest, DeletingAGlyphRemovesItsPairRows)
{
    Open(MakePairFont(), kSampleModeKerning);
    // "V" (glyph 1) goes: both of its pairs go, W-A stays with A still 0 and W now 1.
    GlyphIndexesArray glyphs;
    glyphs.Add(1);
    mDocument->DeleteGlyphs(glyphs);
    EXPECT_EQ(Rows(), "W|A|3\n");
    EXPECT_EQ(CKerningView::KeyLeft(mTable->GetItemData(0)), 1);
    EXPECT_EQ(CKerningView::KeyRight(mTable->GetItemData(0)), 0);
}

TEST_F(KerningTableTest, SelectingARowShowsItInTheSample)
{
    Open(MakePairFont(), kSampleModeKerning);
    mView->SetTextFromString("WW");
    mView->SetCurrentItem(1);
    CRect cell;
    ASSERT_TRUE(mTable->GetSubItemRect(1, 0, &cell));
    mTable->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 2, cell.top + 2));
    mTable->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 2, cell.top + 2));
    ASSERT_EQ(mView->GetItems().size(), 2u);
    EXPECT_EQ(mView->GetItems()[0].glyph, 1);
    EXPECT_EQ(mView->GetItems()[1].glyph, 0);
    // Next and Previous walk the rows; Next is grey on the last one.
    mTable->OnCmdMsg(CKerningViewMM::ID_NEXT_ROW, CN_COMMAND, nullptr);
    EXPECT_EQ(mTable->GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(mView->GetItems()[0].glyph, 2);
    CCmdUI ui;
    ui.m_nID = CKerningViewMM::ID_NEXT_ROW;
    mTable->OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_FALSE(ui.IsEnabled());
}

TEST_F(KerningTableTest, ColumnLayoutIsStoredPerMode)
{
    TempFolder folder;
    std::unique_ptr<CWinApp> ownApp;
    if (!CWinApp::Current())
        ownApp = std::make_unique<CWinApp>("kerning-table-test");
    AfxGetApp()->SetProfilePath(folder.Path() / "profile.txt");
    Open(MakePairFont(), kSampleModeMetrics);
    CHeaderCtrlEx& header = mTable->GetHeaderCtrlEx();
    header.SetColumnVisible(6, false);
    mTable->SetColumnWidth(1, 33);
    EXPECT_TRUE(mTable->SaveColumnLayout(false));
    mTable->SetTableMode(kSampleModeKerning, false);
    mTable->SetColumnWidth(2, 44);
    EXPECT_TRUE(mTable->SaveColumnLayout(true));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(AfxGetApp()->GetProfileBinary("MetricsWindow", "Kerning Mode Column Visible", bytes));
    EXPECT_TRUE(AfxGetApp()->GetProfileBinary("MetricsWindow", "Metrics Mode Column Visible", bytes));

    // Back in metrics mode the layout comes back: width 33, column 6 hidden.
    mTable->SetTableMode(kSampleModeMetrics, false);
    EXPECT_EQ(mTable->GetColumnWidth(1), 33);
    EXPECT_FALSE(header.IsColumnVisible(6));
    EXPECT_EQ(mTable->GetColumnWidth(6), 0);
    // Shown again: the width it was inserted with.
    header.SetColumnVisible(6, true);
    EXPECT_GT(mTable->GetColumnWidth(6), 0);
    mTable->SetTableMode(kSampleModeKerning, false);
    EXPECT_EQ(mTable->GetColumnWidth(2), 44);

    // A stored layout of another column count, or of the wrong size, is ignored.
    AfxGetApp()->WriteProfileInt("MetricsWindow", "Kerning Mode Column Count", 5);
    mTable->SetColumnWidth(2, 50);
    EXPECT_FALSE(mTable->LoadColumnLayout(true));
    AfxGetApp()->WriteProfileInt("MetricsWindow", "Kerning Mode Column Count", 3);
    const uint8_t shortValue[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    AfxGetApp()->WriteProfileBinary("MetricsWindow", "Kerning Mode Column Width", shortValue, sizeof shortValue);
    EXPECT_FALSE(mTable->LoadColumnLayout(true));
    EXPECT_EQ(mTable->GetColumnWidth(2), 50);
    mTable.reset();
}

TEST_F(KerningTableTest, HeaderDividersResizeLiveAndSkipHiddenColumns)
{
    Open(MakePairFont(), kSampleModeMetrics);
    CHeaderCtrlEx& header = mTable->GetHeaderCtrlEx();
    for (int c = 0; c < 4; ++c)
        mTable->SetColumnWidth(c, 40);
    // The divider of column 0 at x 40: dragged 15 to the right, live.
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
    header.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 5));
    EXPECT_EQ(mTable->GetColumnWidth(0), 50);
    header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(55, 5));
    EXPECT_EQ(mTable->GetColumnWidth(0), 55);
    // Dragged far to the left: width 0, never negative.
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 5));
    header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-100, 5));
    EXPECT_EQ(mTable->GetColumnWidth(0), 0);
    mTable->SetColumnWidth(0, 40);
    // Losing the capture during a drag restores the width.
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
    header.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(70, 5));
    header.SendMessage(WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(mTable->GetColumnWidth(0), 40);
    EXPECT_EQ(header.TrackColumn(), -1);
    // Column 1 hidden: its divider (at x 40, with column 0's) resizes column 0.
    header.SetColumnVisible(1, false);
    EXPECT_EQ(header.DividerAt(40), 0);
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
    header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(45, 5));
    EXPECT_EQ(mTable->GetColumnWidth(0), 45);
    EXPECT_EQ(mTable->GetColumnWidth(1), 0);
    // A click on a column sorts by it.
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5));
    header.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
    EXPECT_EQ(mTable->GetSortColumn(), 2);
    // A double click on a divider fits the column to its widest text.
    header.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(45, 5));
    EXPECT_GT(mTable->GetColumnWidth(0), 12);
    EXPECT_LT(mTable->GetColumnWidth(0), 45);
}

// A clipboard that does not take the pairs: Copy says so, Cut keeps them.
TEST_F(KerningTableTest, ARefusingClipboardIsShownAndCutKeepsThePairs)
{
    Open(MakePairFont(), kSampleModeKerning);
    SelectRows({0, 1});
    const std::function<bool(const std::string&)> saved = CKerningView::PairClipboardWriter();
    std::vector<std::string> offered;
    CKerningView::PairClipboardWriter() = [&](const std::string& text) {
        offered.push_back(text);
        return false;
    };
    EXPECT_FALSE(mTable->CopyPairs());
    mTable->OnCmdMsg(CKerningView::ID_CUT_PAIRS, CN_COMMAND, nullptr);
    CKerningView::PairClipboardWriter() = saved;
    EXPECT_EQ(offered, (std::vector<std::string>(2, "U0041 U0056 -167\nU0056 U0041 -83\n")));
    EXPECT_EQ(mMessages.texts,
              (std::vector<std::string>(2, "The kerning pairs could not be put on the clipboard.")));
    EXPECT_EQ(Rows(), "A|V|-2\nV|A|-1\nW|A|3\n");
    EXPECT_FALSE(mDocument->GetUndoList().CanUndo());
}

// A removed pair whose key equals a glyph's (left glyph 0) leaves the
// glyph rows of the metrics table alone.
TEST_F(KerningTableTest, RemovingAPairKeepsTheMetricsRows)
{
    Open(MakePairFont(), kSampleModeMetrics);
    const std::string before = Rows();
    ASSERT_EQ(mTable->GetItemCount(), 4);
    // Kerning 0 removes the pair A-V (glyphs 0 and 1).
    mDocument->SetKerningPair(0, 1, 0, true);
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(0, 1), 0);
    EXPECT_EQ(mTable->GetItemCount(), 4);
    EXPECT_EQ(Rows(), before);
}

// Ends the editor reports while its refusal is shown (the message box takes
// the focus; a click lands outside) are no ends of their own: one message,
// and the editor stays open on the refused text.
TEST_F(KerningTableTest, EndsArrivingDuringTheRefusalKeepTheEditorOpen)
{
    Open(MakePairFont(), kSampleModeKerning);
    SelectRows({0});
    struct SReentering : RecordingServices
    {
        CWnd* table = nullptr;
        CWnd* elsewhere = nullptr;
        int ShowMessageBox(int id, const std::string& text, int caption, int style) override
        {
            elsewhere->SetFocus();
            table->SendMessage(WM_INPLACE_EDIT_END, 0, 0);
            table->SendMessage(WM_INPLACE_EDIT_END, VK_RETURN, 0);
            return RecordingServices::ShowMessageBox(id, text, caption, style);
        }
    } services;
    services.table = mTable.get();
    services.elsewhere = mParent.get();
    IAppServices* previous = SetAppServices(&services);
    EditCell(0, 2, "x9", VK_RETURN);
    SetAppServices(previous);
    EXPECT_EQ(services.texts, std::vector<std::string>{"Please enter an integer."});
    ASSERT_NE(mTable->GetCellEdit(), nullptr);
    EXPECT_EQ(mTable->GetCellEdit()->GetWindowText(), "x9");
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(0, 1), -2);
    mTable->SendMessage(WM_INPLACE_EDIT_END, VK_ESCAPE, 0);
    EXPECT_EQ(mTable->GetCellEdit(), nullptr);
    // The closed editors go once their messages are done.
    QApplication::processEvents();
    EXPECT_EQ(Font()->GetGlyphs().GetKerning(0, 1), -2);
}

// A right side bearing is advance − box width − x offset: a value whose
// advance leaves 16 bits is refused with the range the selected glyphs allow.
TEST_F(KerningTableTest, ARightSideBearingBeyondTheAdvanceRangeGivesTheRange)
{
    Open(MakePairFont(), kSampleModeMetrics);
    Font()->GetGlyph(1)->SetXOffset(5);
    Font()->GetGlyph(2)->SetXOffset(-3);
    mTable->OnColumnClick(1);
    mTable->OnColumnClick(0);
    // Rows in name order: a.b, A, V, W.
    SelectRows({2, 3});
    const std::string before = FontBytes(*Font());
    EditCell(2, 3, "32765", VK_RETURN);
    EXPECT_EQ(mMessages.texts, std::vector<std::string>{"Please enter an integer between -32765 and 32762."});
    ASSERT_NE(mTable->GetCellEdit(), nullptr);
    EXPECT_TRUE(FontBytes(*Font()) == before);
    mTable->SendMessage(WM_INPLACE_EDIT_END, VK_ESCAPE, 0);
    // The highest value allowed is taken.
    mMessages.texts.clear();
    EditCell(2, 3, "32762", VK_RETURN);
    EXPECT_TRUE(mMessages.texts.empty());
    EXPECT_EQ(Font()->GetGlyph(1)->GetAdvance(), 32767);
    EXPECT_EQ(Font()->GetGlyph(2)->GetAdvance(), 32759);
}
