// The font action framework: the fixed run order with a recording action on
// a document and on a bare font, the whole-font question, progress and its
// cancel, failures in a glyph step, and cells that show one glyph twice.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/StatusViewer.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontAction.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocumentEditing.h"
#include "fontdoc/CFontIndex.h"

using namespace fontdoctest;

namespace
{
using Log = std::vector<std::string>;

using FakeChart = SelectionChart;

// Progress messages and message boxes in one log; a step can answer cancel.
class ProgressApp : public ScriptedApp
{
public:
    explicit ProgressApp(Log& log) : mLog(log) {}
    int ShowMessageBox(int id, const std::string& text, int caption, int style) override
    {
        // The entry goes in before the base class answers, so "ask" stands in the log even when
        // the scripted answer is No.
        mLog.push_back("ask");
        captions.push_back(caption);
        styles.push_back(style);
        return ScriptedApp::ShowMessageBox(id, text, caption, style);
    }
    intptr_t SendProgressMessage(int code, intptr_t value) override
    {
        switch (code)
        {
        case kProgressBeginWait: mLog.push_back("wait"); break;
        case kProgressEndWait: mLog.push_back("endwait"); break;
        case kProgressOpen: mLog.push_back("progress"); break;
        case kProgressClose: mLog.push_back("closeprogress"); break;
        // The value carries a pointer to the range here; its end is read at once, so nothing keeps
        // the pointer after the call.
        case kProgressRangeOrText: rangeEnd = reinterpret_cast<const SProgressRange*>(value)->end; break;
        case kProgressStep:
            steps.push_back(static_cast<int32_t>(value));
            // A nonzero result is the cancel answer. With cancelAtStep = 3, steps 1 and 2 return 0
            // and step 3 returns 1; the default -1 matches no step, as the steps count up from 1.
            return value == cancelAtStep ? 1 : 0;
        default: break;
        }
        return 0;
    }
    std::vector<int> captions, styles;
    std::vector<int32_t> steps;
    int32_t rangeEnd = -1;
    intptr_t cancelAtStep = -1;

private:
    // Bound to the fixture's log, which has to outlive this object.
    Log& mLog;
};

// Puts the document's flush and change messages into the same log as the action's steps, so a test
// can check their order against each other. Other messages leave no entry.
class LoggingListener : public LListener
{
public:
    explicit LoggingListener(Log& log) : mLog(log) {}
    void ListenToMessage(int32_t message, void*) override
    {
        if (message == kMsgFlush)
            mLog.push_back("flush");
        else if (message == kMsgGlyphChanged)
            mLog.push_back("changed");
    }

private:
    Log& mLog;
};

// Logs every step of the run; changes nothing itself.
class RecordingAction : public CFontAction
{
public:
    // The detached flag comes last here but first in the base constructor, so that most tests can
    // leave it out.
    RecordingAction(CBmpFont* font, Log& log, bool detached = false) : CFontAction(detached, font, 777), mLog(log) {}

    bool UsesWholeFont(bool hasSelection) override
    {
        mLog.push_back(std::string("uses-whole:") + (hasSelection ? "sel" : "none"));
        // The base class still decides; only the argument it was given is logged, so the tests
        // exercise the real rule.
        return CFontAction::UsesWholeFont(hasSelection);
    }
    bool RunDialog() override
    {
        mLog.push_back("dialog");
        // Stands in for the user ticking or clearing the whole-font box: 0 or 1 is written to the
        // shared global, and a negative value leaves what was there.
        if (dialogSetsWhole >= 0)
            gApplyToWholeFont = dialogSetsWhole;
        return dialogAnswer;
    }
    bool ConfirmWholeFont() override
    {
        // Logs that the step was reached, not that a question was shown: with a selection the log
        // has "confirm" but no "ask".
        mLog.push_back("confirm");
        return CFontAction::ConfirmWholeFont();
    }
    bool Prepare() override
    {
        mLog.push_back("prepare");
        return true;
    }
    void BeginUndo() override { mLog.push_back("begin-undo"); }
    void EndUndo() override { mLog.push_back("end-undo"); }
    void BeginGlyphs() override { mLog.push_back("begin-glyphs"); }
    void EndGlyphs() override { mLog.push_back("end-glyphs"); }
    void BeforeGlyphChange() override { mLog.push_back("before"); }
    int32_t ChangeGlyph(bool alreadyDone) override
    {
        const CFontDocument* doc = GetDocument();
        // Builds entries such as "change:1:busy", or "change:1*:busy" for a glyph already handled.
        // The entry is written before the throw below, so a failing glyph still appears in the
        // log.
        mLog.push_back("change:" + std::to_string(GetCurrentGlyphNumber()) + (alreadyDone ? "*" : "") +
                       (doc && doc->IsBusy() ? ":busy" : ""));
        // The cast fixes the thrown type: C++ handlers match without integer conversion, so a
        // plain int would pass by a handler for int16_t.
        if (GetCurrentGlyphNumber() == throwAt)
            throw static_cast<int16_t>(kErrAssert);
        // Other glyphs report 0, no change, although their step ran and was logged.
        if (onlyChange >= 0 && GetCurrentGlyphNumber() != onlyChange)
            return 0;
        return changes;
    }
    void AfterGlyphChange() override { mLog.push_back("after"); }
    void CommitGlyphChange() override { mLog.push_back("commit"); }
    int32_t Finish() override
    {
        mLog.push_back("finish");
        return CFontAction::Finish();
    }
    bool VisitsEveryCell() override { return everyCell; }
    bool AsksOnBareFont() override { return asksOnBare; }
    bool RecordsUndo() override { return recordsUndo; }

    bool dialogAnswer = true;
    int dialogSetsWhole = -1;
    // What each glyph step returns; 0 makes the whole run count as having changed nothing.
    int32_t changes = 1;
    // No glyph has a negative number, so by default no step throws.
    int32_t throwAt = -2;
    int32_t onlyChange = -1; // >= 0: only this glyph reports a change
    bool everyCell = true;
    bool asksOnBare = false;
    bool recordsUndo = true;

private:
    Log& mLog;
};

// The glyph numbers the action changed, in order ("*": already done).
std::vector<std::string> Changes(const Log& log)
{
    // Keeps entries that start with "change:" and cuts those seven characters and the busy mark:
    // "change:1*:busy" becomes "1*". The listener's "changed" differs at the seventh character and
    // is left out.
    std::vector<std::string> out;
    for (const std::string& e : log)
        if (e.rfind("change:", 0) == 0)
        {
            std::string glyph = e.substr(7);
            if (const size_t busy = glyph.find(":busy"); busy != std::string::npos)
                glyph.erase(busy);
            out.push_back(glyph);
        }
    return out;
}

// Gathers the entries of the action, the application services and the document listener in one
// log, so that a single comparison covers the order across all three.
class FontActionFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Comes after the base set-up so that the logging services are the ones in place during
        // the test.
        SetAppServices(&app);
        StatusViewer::SetTickSource(&Ticks);
    }
    void TearDown() override
    {
        if (doc)
        {
            // The listener and the chart are members of this fixture, so the document must let go
            // of them before they are destroyed.
            doc->DetachListener(&listener);
            doc->SetChart(nullptr);
        }
        StatusViewer::SetTickSource(nullptr);
        // Hands the services back to the base fixture's object before the base tear-down, undoing
        // SetUp in reverse order.
        SetAppServices(&mApp);
        DocumentFixture::TearDown();
    }
    // Every tick a second later: every progress step is reported.
    static uint32_t Ticks()
    {
        // The count runs on across tests in the same process; that does no harm, since only the
        // difference between two calls matters, and unsigned wrap-around keeps it at 1000.
        static uint32_t now = 0;
        return now += 1000;
    }
    // A document over n glyphs, one cell per glyph in glyph order.
    void Open(int32_t n)
    {
        doc = OpenNew(MakeFont(n));
        ASSERT_NE(nullptr, doc);
        font = doc->GetFont();
        // In this arrangement cell numbers equal glyph numbers, so Select({1, 3}) means glyphs 1
        // and 3. The count is checked next because the tests build on it.
        doc->SetArrangementMode(kArrangeGlyphIndex);
        ASSERT_EQ(n, doc->GetIndex().GetCount());
        doc->SetChart(&chart);
        doc->AttachListener(&listener);
        // Clears the flag last, so that a later IsModified() tells of the run and not of the
        // set-up.
        doc->SetModified(false);
    }
    void Select(std::initializer_list<int32_t> cells)
    {
        // The selection lives in two places, the chart's bit set and the index, and both must
        // agree. The bit set takes its size from the index, so choose the arrangement first. An
        // empty list clears both.
        chart.selection = BitSet(doc->GetIndex().GetCount());
        doc->GetIndex().ClearSelection();
        for (int32_t c : cells)
        {
            chart.selection.SetBit(c);
            doc->GetIndex().SelectCell(c, true);
        }
    }
    int Count(const std::string& entry) const
    {
        int n = 0;
        // Compares whole entries: "changed" does not count "change:1:busy".
        for (const std::string& e : log)
            n += e == entry ? 1 : 0;
        return n;
    }

    // Must stay ahead of app and listener: members are built in order of declaration, and both
    // bind a reference to it.
    Log log;
    ProgressApp app{log};
    LoggingListener listener{log};
    FakeChart chart;
    CFontDocument* doc = nullptr;
    CBmpFont* font = nullptr;
};

TEST_F(FontActionFixture, DocumentRunFollowsTheFixedOrder)
{
    Open(4);
    Select({1, 3});
    RecordingAction action(font, log);
    // Both globals already reflect the selection before Run: a selected glyph means not the whole
    // font, with the choice left open to the user.
    EXPECT_EQ(0, gApplyToWholeFont);
    EXPECT_EQ(1, gWholeFontChoiceEnabled);
    action.Run();
    // The dialog and the question come before the wait cursor, and the document is flushed before
    // Prepare. Each glyph has its own before, change, after and commit, while one undo bracket
    // spans the loop. The listener hears of the change only after Finish. Two glyphs are too few
    // for a progress dialog.
    const Log expected = {"uses-whole:sel", "dialog", "confirm", "wait", "flush", "prepare", "begin-undo",
                          "begin-glyphs", "before", "change:1:busy", "after", "commit", "before",
                          "change:3:busy", "after", "commit", "end-glyphs", "end-undo", "finish", "changed",
                          "endwait"};
    EXPECT_EQ(expected, log);
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(2, action.GetGlyphTotal());
    EXPECT_EQ(2, action.GetProcessedCount());
    EXPECT_EQ(0, gApplyToWholeFont);
    EXPECT_EQ(1, gWholeFontChoiceEnabled);
}

TEST_F(FontActionFixture, NothingChangedMeansNoNotification)
{
    Open(3);
    Select({0});
    RecordingAction action(font, log);
    action.changes = 0;
    action.Run();
    EXPECT_EQ(0, Count("changed"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(action.HasChanged());
}

TEST_F(FontActionFixture, CancelledDialogEndsTheRunAndClearsBusy)
{
    Open(3);
    Select({0});
    RecordingAction action(font, log);
    action.dialogAnswer = false;
    action.Run();
    // Nothing follows the dialog: no question, no wait cursor, no flush and no undo step.
    EXPECT_EQ((Log{"uses-whole:sel", "dialog"}), log);
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FontActionFixture, RecordsUndoFalseSkipsTheUndoSteps)
{
    Open(2);
    Select({0});
    RecordingAction action(font, log);
    action.recordsUndo = false;
    action.Run();
    for (const char* skipped : {"begin-undo", "end-undo", "before", "commit"})
        EXPECT_EQ(0, Count(skipped)) << skipped;
    // AfterGlyphChange is not part of the undo steps and still runs for the one selected glyph.
    EXPECT_EQ(1, Count("after"));
}

// The whole-font question: asked only when no selected cell holds a glyph.
struct WholeFontCase
{
    const char* name;
    bool select;       // a glyph cell is selected
    int dialogWhole;   // what the dialog sets (-1: leaves it)
    int answer;        // the user's answer to the question
    bool asked;
    std::vector<std::string> changed;
};

TEST_F(FontActionFixture, WholeFontQuestionTable)
{
    // The two rows with a selection expect no question, yet script the answer No: were the
    // question asked, their glyph lists would come out empty and the row would fail.
    const WholeFontCase cases[] = {
        // The program's message box answers "Yes" with 1 and "No" with 2.
        {"no selection, Yes", false, -1, kIdOk, true, {"0", "1", "2"}},
        {"no selection, No", false, -1, kIdCancel, true, {}},
        {"selection", true, -1, kIdCancel, false, {"1"}},
        {"selection, whole font ticked", true, 1, kIdCancel, false, {"0", "1", "2"}},
    };
    Open(3);
    for (const WholeFontCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All rows share the log and the message list. The captions and styles are not cleared,
        // which is why their last entry is the one compared.
        log.clear();
        app.messages.clear();
        app.messageAnswer = c.answer;
        if (c.select)
            Select({1});
        else
            Select({});
        // Built anew for each row, after the selection is made, because the globals follow the
        // selection before Run starts.
        RecordingAction action(font, log);
        action.dialogSetsWhole = c.dialogWhole;
        action.Run();
        EXPECT_EQ(c.asked ? 1u : 0u, app.messages.size());
        if (c.asked)
        {
            EXPECT_EQ("Do you want to process all glyphs in the font?", app.messages[0]);
            EXPECT_EQ(kStrCaption, app.captions.back());
            EXPECT_EQ(0x24, app.styles.back());
        }
        EXPECT_EQ(c.changed, Changes(log));
        EXPECT_FALSE(doc->IsBusy());
    }
}

TEST_F(FontActionFixture, EmptyCellsOnlyCountAsNoSelection)
{
    // A glyph-index arrangement has no empty cells: the code-page one has.
    Open(3);
    doc->SetArrangementMode(kArrangeCodePage);
    CFontIndex& index = doc->GetIndex();
    int32_t empty = -1;
    // A negative glyph number marks an empty cell; the second condition ends the search at the
    // first one.
    for (int32_t cell = 0; cell < index.GetCount() && empty < 0; ++cell)
        if (index.GetEntry(cell).glyph < 0)
            empty = cell;
    ASSERT_GE(empty, 0);
    Select({empty});
    app.messageAnswer = kIdNo;
    RecordingAction action(font, log);
    // With no glyph selected the whole font is preset and the choice is switched off, the reverse
    // of the values a selected glyph gives.
    EXPECT_EQ(0, gWholeFontChoiceEnabled);
    EXPECT_EQ(1, gApplyToWholeFont);
    action.Run();
    EXPECT_EQ(0, gWholeFontChoiceEnabled);
    EXPECT_EQ(1, gApplyToWholeFont);
    EXPECT_EQ(1u, app.messages.size());
    // The action is told there is no selection although a cell is selected.
    EXPECT_EQ("uses-whole:none", log.front());
}

TEST_F(FontActionFixture, FontWithoutGlyphsAsksNothingAndProcessesNothing)
{
    Open(0);
    RecordingAction action(font, log);
    action.Run();
    EXPECT_TRUE(app.messages.empty());
    EXPECT_TRUE(Changes(log).empty());
    // The run ends before Prepare, so an action can't count on that step having happened.
    EXPECT_EQ(0, Count("prepare"));
    EXPECT_FALSE(doc->IsBusy());
}

TEST_F(FontActionFixture, BareFontRunsEveryGlyphWithoutDialogOrQuestion)
{
    // The test keeps ownership; the actions get a plain pointer and are declared later, so they
    // are gone before the font is.
    std::unique_ptr<CBmpFont> bare(MakeFont(3));
    RecordingAction action(bare.get(), log);
    EXPECT_EQ(nullptr, action.GetDocument());
    EXPECT_TRUE(action.GetTarget()->IsBareFont());
    action.Run();
    EXPECT_EQ(0, Count("dialog"));
    EXPECT_EQ(0, Count("confirm"));
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), Changes(log));
    // Without a document the change is recorded on the font itself.
    EXPECT_EQ(1, bare->modified);
    EXPECT_EQ(1, gApplyToWholeFont);
    EXPECT_EQ(0, gWholeFontChoiceEnabled);

    log.clear();
    RecordingAction asking(bare.get(), log);
    // Opts in to the dialog and the question, which a bare font otherwise skips.
    asking.asksOnBare = true;
    asking.Run();
    EXPECT_EQ(1, Count("dialog"));
    EXPECT_EQ(1, Count("confirm"));
    EXPECT_EQ(3u, Changes(log).size());
}

TEST_F(FontActionFixture, DetachedActionIgnoresTheDocument)
{
    Open(3);
    Select({1});
    // Detached, the action finds no document even though the font belongs to an open one, so the
    // selection of glyph 1 has no effect and all three glyphs are processed.
    RecordingAction action(font, log, true);
    EXPECT_EQ(nullptr, action.GetDocument());
    action.Run();
    EXPECT_EQ(0, Count("flush"));
    EXPECT_EQ(0, Count("changed"));
    EXPECT_EQ(3u, Changes(log).size());
}

TEST_F(FontActionFixture, ProgressShowsFromSixGlyphs)
{
    for (int32_t n : {5, 6})
    {
        SCOPED_TRACE(n);
        log.clear();
        app.steps.clear();
        if (doc)
        {
            // Open replaces doc, and TearDown sees only the last document, so the first one has to
            // drop the listener and the chart here.
            doc->DetachListener(&listener);
            doc->SetChart(nullptr);
        }
        Open(n);
        chart.selection = BitSet(n);
        chart.selection.SetRange(0, n);
        // The index takes the last cell itself, 5 for n = 6, while the bit set above takes 6 to
        // cover bits 0 to 5.
        doc->GetIndex().SelectRange(0, n - 1, true);
        RecordingAction action(font, log);
        action.Run();
        EXPECT_EQ(n == 6 ? 1 : 0, Count("progress"));
        EXPECT_EQ(n == 6 ? 1 : 0, Count("closeprogress"));
        EXPECT_EQ(n, static_cast<int32_t>(Changes(log).size()));
        if (n == 6)
        {
            EXPECT_EQ(6, app.rangeEnd);
            // Steps count finished glyphs from 1, so the last equals the range end. Each one
            // arrives only because Ticks moves on a second per call.
            EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6}), app.steps);
            // The progress dialog closes before the document hears of the change.
            auto close = std::find(log.begin(), log.end(), "closeprogress");
            auto changed = std::find(log.begin(), log.end(), "changed");
            EXPECT_LT(close - log.begin(), changed - log.begin());
        }
    }
}

TEST_F(FontActionFixture, CancelInProgressStopsAfterTheCurrentGlyph)
{
    Open(8);
    Select({});
    chart.selection = BitSet(8);
    chart.selection.SetRange(0, 8);
    doc->GetIndex().SelectRange(0, 7, true);
    // Step 3 belongs to glyph 2, as steps start at 1 and glyphs at 0. Glyphs 0 to 2 are therefore
    // visited and 3 to 7 are not.
    app.cancelAtStep = 3;
    RecordingAction action(font, log);
    action.onlyChange = 2;
    action.Run();
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), Changes(log));
    EXPECT_EQ(1, Count("end-undo"));
    // The glyph changed just before the cancel (the only one) still counts.
    EXPECT_TRUE(action.HasChanged());
    EXPECT_EQ(1, Count("changed"));
    EXPECT_FALSE(doc->IsBusy());
}

TEST_F(FontActionFixture, FailingGlyphStepStopsTheLoopButClosesTheRun)
{
    Open(4);
    Select({0, 1, 2, 3});
    RecordingAction action(font, log);
    // Glyph 2 throws after being logged, and glyph 3 is never reached. Its after and commit steps
    // still run, giving three of each, but it isn't counted as processed, so that count stays at
    // 2. Glyphs 0 and 1 did change, hence the one notification.
    action.throwAt = 2;
    action.Run();
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), Changes(log));
    EXPECT_EQ(3, Count("after"));
    EXPECT_EQ(3, Count("commit"));
    EXPECT_EQ(1, Count("end-undo"));
    EXPECT_EQ(1, Count("changed"));
    EXPECT_EQ(2, action.GetProcessedCount());
    EXPECT_FALSE(doc->IsBusy());
}

// A font whose glyph 1 stands for three code points: three cells of the
// code-page arrangement show it.
TEST_F(FontActionFixture, GlyphInSeveralCells)
{
    CBmpFont* f = MakeFont(3);
    // Added before the arrangement is chosen, so that the index lays out cells for them: one each
    // for glyphs 0 and 2 and three for glyph 1 make the five expected below.
    f->GetGlyph(1)->AddUnicode(0x61);
    f->GetGlyph(1)->AddUnicode(0x62);
    doc = OpenNew(f);
    ASSERT_NE(nullptr, doc);
    font = doc->GetFont();
    doc->SetArrangementMode(kArrangeCodePage);
    doc->SetChart(&chart);
    doc->AttachListener(&listener);
    CFontIndex& index = doc->GetIndex();
    std::vector<int32_t> cells;
    for (int32_t cell = 0; cell < index.GetCount(); ++cell)
        if (index.GetEntry(cell).glyph >= 0)
            cells.push_back(cell);
    ASSERT_EQ(5u, cells.size());

    // Nothing is selected, so the run asks its question and needs a Yes to go on.
    app.messageAnswer = kIdYes;
    // Every cell: the step runs once per cell, the later ones already done.
    RecordingAction everyCell(font, log);
    // True counts cells, false counts distinct glyphs.
    EXPECT_EQ(5, everyCell.CollectGlyphs(true));
    EXPECT_EQ(3, everyCell.CollectGlyphs(false));
    everyCell.Run();
    // The last two cells show glyph 1 again through the added code points, so its step is called
    // with alreadyDone set.
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2", "1*", "1*"}), Changes(log));

    // Once per glyph.
    log.clear();
    RecordingAction once(font, log);
    once.everyCell = false;
    once.Run();
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), Changes(log));
    EXPECT_EQ(3, once.GetGlyphTotal());
}

TEST_F(FontActionFixture, SampleGlyphIsTheFirstSelectedDrawnGlyph)
{
    Open(4);
    // Without a bitmap glyph 0 doesn't qualify as a sample, and the search moves on to glyph 1.
    font->GetGlyph(0)->FreeBitmap();
    Select({});
    RecordingAction none(font, log);
    CGlyph* sample = nullptr;
    none.GetSampleGlyph(font, sample);
    EXPECT_EQ(font->GetGlyph(1), sample);

    Select({2});
    RecordingAction selected(font, log);
    selected.GetTarget()->Attach(&selected);
    selected.GetSampleGlyph(font, sample);
    EXPECT_EQ(font->GetGlyph(2), sample);

    std::unique_ptr<CBmpFont> empty(MakeFont(2));
    empty->GetGlyph(0)->FreeBitmap();
    empty->GetGlyph(1)->FreeBitmap();
    CFontActionTarget bare(empty.get());
    // When no glyph has a bitmap the result is still a glyph, here number 1, and not null; a
    // caller can't take a non-null sample as drawn.
    EXPECT_EQ(empty->GetGlyph(1), bare.GetSampleGlyph());
    std::unique_ptr<CBmpFont> none0(MakeFont(0));
    CFontActionTarget nothing(none0.get());
    // Null comes back for a font with no glyphs.
    EXPECT_EQ(nullptr, nothing.GetSampleGlyph());
}

TEST_F(FontActionFixture, NamedDialogAnswers)
{
    struct Probe : CFontAction
    {
        using CFontAction::CFontAction;
        bool Ask() { return RunNamedDialog("CProbeDialog"); }
    };
    std::unique_ptr<CBmpFont> bare(MakeFont(1));
    Probe probe(false, bare.get(), -1);
    EXPECT_FALSE(probe.Ask()); // none installed: never taken for OK
    const SActionDialogRequest* seen = nullptr;
    SActionDialogRequest copy;
    // The handler captures this by reference, so changing it later changes the reply without
    // registering the dialog again.
    int answer = kIdCancel;
    RegisterActionDialog("CProbeDialog", [&](const SActionDialogRequest& r) {
        copy = r;
        seen = &copy;
        return answer;
    });
    EXPECT_FALSE(probe.Ask());
    ASSERT_NE(nullptr, seen);
    EXPECT_STREQ("CProbeDialog", copy.dialogName);
    EXPECT_EQ(&probe, copy.fontAction);
    EXPECT_EQ(nullptr, copy.imageAction);
    answer = kIdOk;
    EXPECT_TRUE(probe.Ask());
    // The handler refers to locals of this test, so it must be removed before they go out of
    // scope.
    UnregisterActionDialog("CProbeDialog");
}
} // namespace
