// A glyph dragged from a font view onto an editable view: its bitmap, as the
// BDF file describes it, becomes a floating selection at the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CFontView.h"
#include "editing/view/CEditableZoomView.h"
#include "pixmap/CPixMap.h"
#include "tests/ui/FontCellChartTestSupport.h"
#include "ui/windows/UiMessages.h"

namespace {

// Drops a glyph cell from a CFontView onto a CEditableZoomView and checks the selection and the
// undo list that result. ReadBdfGlyph reads the same file as plain text, so the expected ink does
// not come from the converter that made the font. The fixture puts both views under one host
// window and swaps program-wide options and defaults for the length of a test. DropCell plays the
// drag: it selects the cell, announces the end of the drag with the font view as source, places
// the cursor and sends the drop.
class DropView : public CEditableZoomView
{
public:
    // Does nothing, as the tests give the view a finished image through SetImage.
    void FillNewImage(const PixRect&) override {}
};

// The BITMAP rows (hex) of one character of a BDF file, and its BBX size.
bool ReadBdfGlyph(const std::filesystem::path& path, const std::string& name, int& w, int& h,
                  std::vector<uint32_t>& rows)
{
    std::ifstream in(path);
    std::string line;
    bool inside = false, bitmap = false;
    while (std::getline(in, line)) {
        // The whole line has to match, so "A" does not find a character whose name merely begins
        // with A.
        if (line == "STARTCHAR " + name) {
            inside = true;
        } else if (inside && line.rfind("BBX ", 0) == 0) {
            std::istringstream(line.substr(4)) >> w >> h;
        } else if (inside && line == "BITMAP") {
            bitmap = true;
        } else if (inside && line == "ENDCHAR") {
            // This test must come before the row case: stoul would read the E of ENDCHAR as the
            // hex digit 14 and add a row.
            return true;
        } else if (bitmap) {
            // A row "A0" becomes 160, binary 10100000, with ink in columns 0 and 2.
            rows.push_back(uint32_t(std::stoul(line, nullptr, 16)));
        }
    }
    // Reached when the file cannot be opened or the character is not found complete.
    return false;
}

// Made before the views: they load cursors, which needs the application.
struct AppFirst
{
    AppFirst()
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

class EditableViewGlyphDrop : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        CEditableZoomView::ResetProgramState();
        // Current() is dereferenced right below, so an options object has to exist by then.
        if (!SAppOptions::Current())
            mOptions = std::make_unique<SAppOptions>();
        mSavedOptions = *SAppOptions::Current();
        mOldDefaults = GetFontIndexDefaults();
        SFontIndexDefaults defaults = mOldDefaults;
        // With cells in glyph order a cell number is a glyph number, which the tests rely on when
        // they drop cell 33 for A.
        defaults.mode = kArrangeGlyphIndex;
        SetFontIndexDefaults(defaults);
        SetFontDocServices(&mServices);

        CBDFConverter converter;
        CBmpFont* font = converter.ImportPath(kBdf);
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mDocument->SetArrangementMode(kArrangeGlyphIndex);
        mHost.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
        mHost.ShowWindow(SW_SHOW);
        mFontView = std::make_unique<CFontView>();
        ASSERT_TRUE(mFontView->Create("", CRect(150, 0, 350, 200), &mHost,
                                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 59648));
        mFontView->SetDocument(mDocument);
        mFontView->SetLayoutWidth(200);
        mFontView->SetCellSize(0);
        mView.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 110), &mHost, 3);
        mView.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
        auto* image = new CPixMap(PixRect{0, 0, 12, 12}, 32, nullptr, 0, nullptr, false);
        // Gives every pixel its own colour, for example 0xFF838082 at x 3, y 2. None is black, so
        // black found later must come from the glyph.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                image->SetPixel(x, y, 0xFF808080u | uint32_t(x) << 16 | uint32_t(y));
        mView.SetImage(image, 0, 0, 1, 1);
    }
    void TearDown() override
    {
        mView.OnDestroyView();
        mFontView.reset();
        // TearDown also runs when an assertion stopped SetUp early, so there may be no document.
        // The font view that uses it is already gone here.
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        SetFontDocServices(nullptr);
        SetFontIndexDefaults(mOldDefaults);
        *SAppOptions::Current() = mSavedOptions;
        CEditableZoomView::ResetProgramState();
    }
    // Drags the cell from the font view and drops it over an image pixel.
    void DropCell(int32_t cell, int px, int py)
    {
        mFontView->SelectCellRange(cell, cell, false, false, false);
        mFontView->PrepareDragList(mFontView->CellRect(cell).CenterPoint());
        // The cast to CWnd* comes first so that the number carries the address of the CWnd part,
        // whatever the layout of CFontView.
        mView.SendMessage(WM_DRAG_END, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(mFontView.get())));
        // The drop message carries no position, so the pixel is converted to view and then screen
        // coordinates and the cursor is set there.
        const PixPoint c = mView.ImageToViewPoint(PixPoint{px, py});
        CPoint p(c.x, c.y);
        mView.ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        mView.SendMessage(WM_DRAG_DROP, kDragKindGlyphs, 0);
    }

    // Must stay ahead of the window members: members are built in the order of declaration, and
    // all of them before SetUp runs.
    AppFirst mApp;
    const std::filesystem::path kBdf = std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";
    std::unique_ptr<SAppOptions> mOptions;
    SAppOptions mSavedOptions;
    chart_test::DocServices mServices;
    SFontIndexDefaults mOldDefaults;
    CFontDocument* mDocument = nullptr;
    CWnd mHost;
    std::unique_ptr<CFontView> mFontView;
    DropView mView;
};

} // namespace

TEST_F(EditableViewGlyphDrop, TheGlyphBitmapIsPastedAtThePointer)
{
    int w = 0, h = 0;
    std::vector<uint32_t> rows;
    ASSERT_TRUE(ReadBdfGlyph(kBdf, "A", w, h, rows));
    // As many rows as the box is high shows that the reader took the whole bitmap.
    ASSERT_EQ(int(rows.size()), h);
    // The font keeps the ink box of the BDF bitmap.
    int left = w, top = h, right = 0, bottom = 0;
    // The box starts inside out, so the first ink pixel sets all four sides; right and bottom lie
    // one past the ink. Column x is bit 7 - x, which fits rows of one byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((rows[size_t(y)] >> (7 - x)) & 1) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    // Without any ink left would still be w and right 0.
    ASSERT_LT(left, right);
    // Glyph numbers follow the file from "space": A is number 33.
    DropCell(33, 3, 2);
    ASSERT_TRUE(mView.HasSelection());
    const PixRect bounds = mView.GetSelectionBounds();
    EXPECT_EQ(bounds.left, 3);
    EXPECT_EQ(bounds.top, 2);
    ASSERT_EQ(bounds.right - bounds.left, right - left);
    ASSERT_EQ(bounds.bottom - bounds.top, bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const bool ink = (rows[size_t(y)] >> (7 - x)) & 1;
            // The ink box's corner lands on image pixel 3, 2, so left and top are taken off before
            // those are added.
            const uint32_t p = mView.GetImage()->GetPixel(3 + x - left, 2 + y - top);
            EXPECT_EQ((p & 0xFFFFFF) == 0, ink) << x << "," << y;
        }
    // The whole drop counts as a single undo step.
    EXPECT_EQ(mView.GetUndoList()->GetCount(), 1);
}

TEST_F(EditableViewGlyphDrop, AnEmptyGlyphDropsNothing)
{
    DropCell(0, 3, 2); // space: no bitmap
    EXPECT_FALSE(mView.HasSelection());
    EXPECT_EQ(mView.GetUndoList()->GetCount(), 0);
}
