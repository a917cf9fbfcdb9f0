// Metrics Window's send-to-sample action and Export > Image of the font
// document: which glyphs reach the sample text and in what order, and when
// the export command is enabled and how wide its grid may be.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <vector>

#include "core/CCmdUI.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CPictureExportAction.h"
#include "fontdoc/CSendToSampleAction.h"
#include "fontdoc/PictureFileHooks.h"
#include "pixmap/CPixMap.h"

using namespace fontdoctest;
namespace fs = std::filesystem;

namespace
{
struct Receiver final : CSampleTextReceiver
{
    void ClearText() override { events.push_back(-100); }
    void AppendGlyph(int32_t glyph) override { events.push_back(glyph); }
    void TextComplete() override { events.push_back(-200); }
    std::vector<int32_t> events;
};

class ColumnsWindow : public FakeWindow
{
public:
    int32_t GetChartColumns() const override { return columns; }
    int32_t columns = 0;
};

class SendAndExport : public DocumentFixture
{
protected:
    void TearDown() override
    {
        if (doc)
        {
            doc->SetChart(nullptr);
            doc->SetWindow(nullptr);
        }
        PictureFileHooks() = SPictureFileHooks();
        DocumentFixture::TearDown();
    }
    void Open(int32_t glyphs)
    {
        doc = OpenNew(MakeFont(glyphs));
        ASSERT_NE(nullptr, doc);
        doc->SetArrangementMode(kArrangeGlyphIndex);
        doc->SetChart(&chart);
        chart.selection = BitSet(doc->GetIndex().GetCount());
    }
    std::vector<int32_t> Send()
    {
        Receiver receiver;
        CSendToSampleAction action(false, doc->GetFont(), &receiver);
        action.Run();
        return receiver.events;
    }

    CFontDocument* doc = nullptr;
    SelectionChart chart;
};

TEST_F(SendAndExport, WithoutASelectionEveryCellIsSentWithoutAQuestion)
{
    Open(4);
    doc->SetModified(false);
    EXPECT_EQ((std::vector<int32_t>{-100, 0, 1, 2, 3, -200}), Send());
    EXPECT_TRUE(mApp.messages.empty());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SendAndExport, TheSelectedCellsAreSentInCellOrder)
{
    Open(6);
    chart.selection.SetBit(4);
    chart.selection.SetBit(1);
    chart.selection.SetBit(2);
    EXPECT_EQ((std::vector<int32_t>{-100, 1, 2, 4, -200}), Send());
    // Without a view to fill nothing runs.
    CSendToSampleAction none(false, doc->GetFont(), nullptr);
    none.Run();
    EXPECT_FALSE(doc->IsBusy());
}

TEST_F(SendAndExport, ExportImageNeedsAWriterAndGlyphsAndKeepsToTheChartsColumns)
{
    Open(8);
    const auto enabled = [&] {
        CCmdUI ui(kCmdExportImage);
        ui.Enable(true);
        doc->UpdateCommandUI(ui);
        return ui.IsEnabled();
    };
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(doc->ExecuteCommand(kCmdExportImage, 0));

    int32_t width = 0, saves = 0;
    std::string proposed;
    PictureFileHooks().askFileName = [&](uint32_t& type, fs::path& path, int32_t&, const std::string& name) {
        proposed = name;
        EXPECT_EQ(kPictureTypeBMP, type);
        path = mDir / "grid.bmp";
        return true;
    };
    PictureFileHooks().save = [&](const fs::path& path, uint32_t type, const CPixMap& picture) -> int16_t {
        EXPECT_EQ(mDir / "grid.bmp", path);
        EXPECT_EQ(kPictureTypeBMP, type);
        width = picture.Width();
        ++saves;
        return 0;
    };
    EXPECT_TRUE(enabled());
    doc->SetModified(false);
    // Without a selection the whole font is asked for and granted.
    mApp.messageAnswer = kIdYes;
    // A chart of 2 columns limits the grid to 2 columns (8 glyphs would make 3).
    ColumnsWindow window;
    window.columns = 2;
    doc->SetWindow(&window);
    const int32_t cell = doc->GetFont()->GetGlyphs().GetBounds().width + 12 / 2 + 1;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdExportImage, 0));
    EXPECT_EQ(1, saves);
    EXPECT_EQ(2 * cell, width);
    EXPECT_EQ("Small", proposed);
    EXPECT_EQ(1u, mApp.messages.size());
    EXPECT_FALSE(doc->IsModified());
    // Without a chart the grid takes its own width.
    window.columns = 0;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdExportImage, 0));
    EXPECT_EQ(3 * cell, width);
    doc->SetWindow(nullptr);

    // A font without glyphs has nothing to export.
    doc->SetChart(nullptr);
    doc->CloseDocument();
    doc = OpenNew(MakeFont(0));
    ASSERT_NE(nullptr, doc);
    EXPECT_FALSE(enabled());
}
} // namespace
