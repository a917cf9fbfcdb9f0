// The font sub-view and sub-window bases: the document's messages reach the
// virtual handlers, next/previous glyph walk the cells, and the frame lets go
// of the document on 'FtKl'.
#include <gtest/gtest.h>

#include <vector>

#include "tests/common/WindowTestSupport.h"
#include "tests/fontdoc/FontDocumentTestFixture.h"
#include "ui/windows/CFontSubView.h"
#include "ui/windows/CFontSubWindow.h"

namespace
{
using fontdoctest::DocumentFixture;

// Each handler override appends its arguments to a vector or raises a counter, so a test can check
// how many messages arrived, with what values and in which order.
class RecordingSubView : public CFontSubView
{
public:
    // Tests write current directly to put the view on a cell. That bypasses SetCurrentGlyph, so
    // calls does not grow and still counts just the navigation steps.
    GlyphIndexEx GetCurrentEntry() override { return current; }
    // The base call has to stay: it tells the owning sub-window about the new glyph, which the
    // frame test checks through viewsTold. current is set first, so a frame that asks for the
    // entry during that call gets the new one.
    void SetCurrentGlyph(int32_t glyph, int32_t code) override
    {
        calls.push_back(glyph);
        current = GlyphIndexEx{glyph, static_cast<uint16_t>(code)};
        CFontSubView::SetCurrentGlyph(glyph, code);
    }
    void OnGlyphChanged(int32_t glyph, int32_t code) override { changed.push_back({glyph, code}); }
    void OnGlyphDeleted(int32_t glyph) override { deleted.push_back(glyph); }
    void OnKerningPairAdded(int32_t l, int32_t r, int32_t v) override { kerned.push_back({l, r, v}); }
    void OnFontInfoChanged() override { ++infos; }

    GlyphIndexEx current;
    std::vector<int32_t> calls, deleted;
    std::vector<std::vector<int32_t>> changed, kerned;
    int infos = 0;
};

class RecordingSubWindow : public CFontSubWindow
{
public:
    void OnGlyphChanged(int32_t glyph, int32_t) override { changed.push_back(glyph); }
    void OnGlyphDeleted(int32_t glyph) override { deleted.push_back(glyph); }
    void OnViewCurrentGlyph(CFontSubView* view) override { viewsTold.push_back(view); }
    bool OnDocumentAttached() override
    {
        ++attached;
        return true;
    }
    std::vector<int32_t> changed, deleted;
    std::vector<CFontSubView*> viewsTold;
    int attached = 0;
};

class SubViewFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        TestApp();
        DocumentFixture::SetUp();
        doc = OpenFile(CopyBdf());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference doc without checking it again.
        ASSERT_NE(nullptr, doc);
    }
    CFontDocument* doc = nullptr;
};
} // namespace

TEST_F(SubViewFixture, DocumentMessagesReachTheHandlers)
{
    RecordingSubView view;
    view.SetDocument(doc);
    EXPECT_EQ(&doc->GetIndex(), view.GetFontIndex());
    doc->NotifyGlyphChanged(SGlyphChangedMsg{5, int16_t(-2)});
    ASSERT_EQ(1u, view.changed.size());
    EXPECT_EQ(5, view.changed[0][0]);
    // In 16 bits -2 is 0xFFFE, so the handler sees 65534; sign extension would have passed -2 on.
    EXPECT_EQ(0xFFFE, view.changed[0][1]); // the code arrives zero-extended
    doc->NotifyKerningPairAdded(1, 2, -3);
    ASSERT_EQ(1u, view.kerned.size());
    EXPECT_EQ((std::vector<int32_t>{1, 2, -3}), view.kerned[0]);
    doc->NotifyFontInfoChanged();
    EXPECT_EQ(1, view.infos);
    GlyphIndexesArray list;
    list.Add(3);
    list.Add(8);
    doc->NotifyGlyphsDeleted(list);
    // The list 3, 8 arrives as 8, 3. Working down from the highest index, a handler that drops a
    // row for each call does not shift the glyphs still to come.
    EXPECT_EQ((std::vector<int32_t>{8, 3}), view.deleted);
    view.SetDocument(nullptr);
    EXPECT_EQ(nullptr, view.GetFontIndex());
    doc->NotifyFontInfoChanged();
    EXPECT_EQ(1, view.infos);
}

// Sending through the view instead of the document leaves the sender out of the delivery, so a
// view does not react to its own change, while the second view hears of it once.
TEST_F(SubViewFixture, ViewChangesReachTheDocumentsOtherListenersOnce)
{
    RecordingSubView sender, other;
    sender.SetDocument(doc);
    other.SetDocument(doc);
    sender.NotifyGlyphChanged(SGlyphChangedMsg{7, 0});
    EXPECT_TRUE(sender.changed.empty());
    ASSERT_EQ(1u, other.changed.size());
    EXPECT_EQ(7, other.changed[0][0]);
}

TEST_F(SubViewFixture, NextAndPreviousGlyphWalkTheCellsWithGlyphs)
{
    RecordingSubView view;
    view.SetDocument(doc);
    CFontIndex& index = doc->GetIndex();
    int32_t first = -1, last = -1;
    // A cell with a negative glyph is empty and the walk steps over it, so the ends of the walk
    // are the outermost cells with a glyph, which need not be cell 0 and the last cell.
    for (int32_t cell = 0; cell < index.GetCount(); ++cell)
        if (index.GetEntry(cell).glyph >= 0)
        {
            if (first < 0)
                first = cell;
            last = cell;
        }
    ASSERT_GE(first, 0);
    view.current = index.GetEntry(first);
    view.GoToNextGlyph();
    int32_t next = first + 1;
    while (index.GetEntry(next).glyph < 0)
        ++next;
    EXPECT_EQ(index.GetEntry(next).glyph, view.current.glyph);
    view.GoToPreviousGlyph();
    EXPECT_EQ(index.GetEntry(first).glyph, view.current.glyph);
    // At either end the glyph stays, but SetCurrentGlyph is still called.
    const size_t calls = view.calls.size();
    view.GoToPreviousGlyph();
    EXPECT_EQ(calls + 1, view.calls.size());
    EXPECT_EQ(index.GetEntry(first).glyph, view.current.glyph);
    view.current = index.GetEntry(last);
    view.GoToNextGlyph();
    EXPECT_EQ(calls + 2, view.calls.size());
    EXPECT_EQ(index.GetEntry(last).glyph, view.current.glyph);

    // Without a document the entry stays.
    RecordingSubView lone;
    lone.current = GlyphIndexEx{4, 0};
    lone.GoToNextGlyph();
    EXPECT_EQ(4, lone.current.glyph);
    EXPECT_FALSE(lone.IsAtFirstCell());
    EXPECT_FALSE(lone.IsAtLastCell());
}

TEST_F(SubViewFixture, UpdateHandlersAndPlacementKey)
{
    RecordingSubView view;
    // One command object serves all three checks, so its state has to go from disabled to enabled
    // and back. Each call must set the state itself and cannot lean on what was there.
    CCmdUI ui(40551);
    view.UpdateGoToNextGlyph(&ui);
    EXPECT_FALSE(ui.IsEnabled());
    view.SetDocument(doc);
    view.UpdateGoToNextGlyph(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    view.OnUpdateGlyphProperties(&ui);
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_EQ("Win0Chart3", view.MakePlacementKey("Chart", 3));
}

TEST_F(SubViewFixture, DestroyedActiveSubViewIsForgotten)
{
    {
        // The inner scope destroys the view while the document lives on. The document would be
        // left with a dangling pointer if the view's destruction did not clear it.
        RecordingSubView view;
        view.SetDocument(doc);
        doc->SetActiveSubView(&view);
    }
    EXPECT_EQ(nullptr, doc->GetActiveSubView());
}

TEST_F(SubViewFixture, SubWindowAttachesDispatchesAndReleasesOnFtKl)
{
    RecordingSubView view;
    RecordingSubWindow frame;
    // Attaching needs both a document and an owned view: it throws with neither, and again below
    // with the document alone. Once it succeeds, the view has the document and the frame too.
    EXPECT_THROW(frame.AttachDocument(), int32_t);
    frame.SetDocument(doc);
    EXPECT_THROW(frame.AttachDocument(), int32_t);
    frame.SetOwnedView(&view);
    frame.AttachDocument();
    EXPECT_EQ(1, frame.attached);
    EXPECT_EQ(&frame, view.GetSubWindow());
    EXPECT_EQ(doc, view.GetDocument());
    EXPECT_EQ(&doc->GetIndex(), frame.GetFontIndex());

    doc->NotifyGlyphChanged(SGlyphChangedMsg{9, 0});
    EXPECT_EQ((std::vector<int32_t>{9}), frame.changed);
    GlyphIndexesArray list;
    list.Add(1);
    list.Add(2);
    doc->NotifyGlyphsDeleted(list);
    EXPECT_EQ((std::vector<int32_t>{2, 1}), frame.deleted);

    // A view's new current glyph is told to its frame.
    view.SetCurrentGlyph(3, 0);
    ASSERT_EQ(1u, frame.viewsTold.size());
    EXPECT_EQ(&view, frame.viewsTold[0]);

    // 'FtKV' reaches the view only.
    doc->SendToListeners(kMsgForgetDocument, nullptr);
    EXPECT_EQ(nullptr, view.GetDocument());
    EXPECT_EQ(doc, frame.GetDocument());
    // 'FtKl' reaches the frame, which lets go of the document.
    view.SetDocument(doc);
    doc->SendToListeners(kMsgReleaseDocument, nullptr);
    EXPECT_EQ(nullptr, frame.GetDocument());
    EXPECT_EQ(nullptr, frame.GetFontIndex());
    // The view was given the document again just before the release, so this shows that the
    // frame's release takes its view along.
    EXPECT_EQ(nullptr, view.GetDocument());
    doc->NotifyGlyphChanged(SGlyphChangedMsg{4, 0});
    EXPECT_EQ((std::vector<int32_t>{9}), frame.changed);
}
