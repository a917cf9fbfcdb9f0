// Node editing and the undo history: edge cases of insertion and deletion,
// random edit sequences that keep a structural validator green, and undo
// back to the starting bytes (redo forward to the final ones).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/DRAGSTATE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/SEGMENT.h"
#include "outline/engine/UNDOHISTORY.h"
#include "tests/outline/engine/OutlineTestSupport.h"
#include "tests/outline/engine/OverlapSupport.h"

using namespace outlinetest;

namespace {

// Serialises the glyph through its own Write and returns the record as a byte string, so two glyph
// states can be compared with ==. The stream starts at 1024 bytes and is marked growable before
// the write, as a large glyph can need more. Tell gives the length actually written, not the
// allocation.
std::string Bytes(const GLYPH& g)
{
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    g.Write(s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

// What every edit must keep: nodes of known kinds that fill the buffer
// exactly, a move node first, and a record that reads back to the same bytes.
::testing::AssertionResult Valid(const GLYPH& g)
{
    // The sum of the node sizes, compared with g.used once every node has been visited. A glyph
    // with no nodes skips the loop and passes this check only if used is 0 as well.
    int32_t used = 0;
    const uint8_t* n = g.GetNode(0);
    for (int32_t i = 0; i < g.count; ++i) {
        if (n == nullptr)
            return ::testing::AssertionFailure() << "node " << i << " missing";
        // The kind alone is in a node's first byte; flags such as the smooth bit sit in the second
        // one. A flagged node therefore still compares equal to its plain kind here.
        const uint8_t k = n[0];
        if (k != NODE_MOVE && k != NODE_LINE && k != NODE_CURVE && k != NODE_QCURVE)
            return ::testing::AssertionFailure() << "node " << i << " of kind " << int(k);
        if (i == 0 && k != NODE_MOVE)
            return ::testing::AssertionFailure() << "first node is not a move";
        // A contour's start and end must enclose the node they were asked for, whichever node of
        // the contour that is.
        if (g.FindContourStart(i) > i || g.FindContourEnd(i) < i)
            return ::testing::AssertionFailure() << "node " << i << " outside its contour";
        // A node's size depends on its kind and on the number of masters, so nodes can only be
        // found by stepping over the earlier ones. One wrong kind or size puts every later node
        // out of place, which the kind check or the total then reports.
        used += Node::Size(n, g.masters);
        n += Node::Size(n, g.masters);
    }
    if (used != g.used)
        return ::testing::AssertionFailure() << "nodes take " << used << " bytes of " << g.used;
    if (g.error != 0)
        return ::testing::AssertionFailure() << "contour error " << g.error;
    // What the walk records is dropped. The walk only has to get through the outline once in each
    // master.
    RecordingIterator walk;
    for (int32_t m = 0; m < g.masters; ++m)
        g.Walk(&walk, m, 0, 0);
    // The copy is made with one master even when g has two, so Read has to take the master count
    // from the record for the bytes to match. The bytes are kept in a named string because the
    // stream is attached to them while the copy is read.
    GLYPH copy(1);
    BYTESTREAM s;
    const std::string b = Bytes(g);
    s.Attach(b.data(), static_cast<int32_t>(b.size()));
    if (copy.Read(s) == 0 || Bytes(copy) != b)
        return ::testing::AssertionFailure() << "the record does not read back";
    return ::testing::AssertionSuccess();
}

// Stems tied to nodes name nodes of the outline, outside any edit.
::testing::AssertionResult StemsOnNodes(const GLYPH& g)
{
    if (g.hints == nullptr)
        return ::testing::AssertionSuccess();
    // With no edit under way the depth is 0 and both pending values are -1. Edits that open a
    // bracket must have closed it by the time they return.
    if (g.hints->editDepth != 0 || g.hints->pendingHorizontal != -1 || g.hints->pendingVertical != -1)
        return ::testing::AssertionFailure() << "an edit bracket stayed open";
    // Goes through the pairs of both stem directions. The first node must exist, while the second
    // may be negative down to -2, the value the tests below use for a ghost stem.
    for (int32_t d = 1; d <= 2; ++d)
        for (const NODEPAIR& p : g.hints->Pairs(d))
            if (p.first < 0 || p.first >= g.count || p.second < -2 || p.second >= g.count)
                return ::testing::AssertionFailure()
                       << "stem on nodes " << p.first << ", " << p.second << " of " << g.count;
    return ::testing::AssertionSuccess();
}

// Appends one node. The points come on-curve point first, then the handles, and each point is
// given for all masters before the next one. In two masters a line {{400, 400}, {420, 420}} is
// thus a single point, and a cubic needs six pairs. Set gets only a pointer, so the list must hold
// at least that many.
void Add(GLYPH& g, uint16_t kind, std::vector<std::pair<int, int>> pts)
{
    NODEBUF b;
    std::vector<SPOINT> p;
    for (auto [x, y] : pts)
        p.push_back(SPOINT::Make(x, y));
    b.Set(g.masters, kind, p.data());
    g.AppendNode(b.bytes);
}

// Reads in the first master only. Index 0 is the node's own point, 1 and 2 are the handles of a
// cubic.
SPOINT P(const GLYPH& g, int i, int j = 0) { return Node::GetPoint(g.GetNode(i), g.masters, j, 0); }

// Gives the drawn path of the first master as text. Unlike Bytes it compares what is drawn rather
// than how the nodes store it, so outlines with different nodes can be equal here.
std::string Walked(const GLYPH& g)
{
    RecordingIterator r;
    g.Walk(&r, 0, 0, 0);
    return r.out.str();
}

} // namespace

// InsertNode splits the segment that ends at the given node at a parameter from 0 to 1 and answers
// with the index of the new node. The cases cover a plain line, rounding, the implicit closing
// line and a quadratic run.
TEST(GlyphNodeEdit, InsertionCases)
{
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{100, 100}});
        // The segment ending at node 1 runs from (0, 0) to (100, 0), so 0.5 gives (50, 0). The new
        // node takes index 1 and the old node 1 moves up.
        EXPECT_EQ(g.InsertNode(nullptr, 1, 0.5, 0), 1);
        EXPECT_EQ(P(g, 1).x, 50);
        EXPECT_EQ(P(g, 1).y, 0);
    }
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{10, 0}});
        Add(g, NODE_LINE, {{10, 10}});
        // 0.333 of the way along 10 units is 3.33, and coordinates are stored as whole numbers,
        // hence 3.
        EXPECT_EQ(g.InsertNode(nullptr, 1, 0.333, 0), 1);
        EXPECT_EQ(P(g, 1).x, 3);
    }
    {
        // The closing segment from (0, 100) back to (0, 0).
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{0, 100}});
        // The copy is taken before g is split, so both glyphs split the same closing line: at 0.7
        // the point is 100 - 70 = 30 high, at 0.3 it is 100 - 30 = 70 high. The first case gives a
        // new start and pushes the old one to index 1, the second appends at index 3.
        GLYPH h(1);
        h.Copy(g);
        EXPECT_EQ(g.InsertNode(nullptr, 0, 0.7, 0), 0); // the contour now starts at the new point
        EXPECT_EQ(g.GetNode(0)[0], NODE_MOVE);
        EXPECT_EQ(P(g, 0).y, 30);
        EXPECT_EQ(P(g, 1).y, 0);
        EXPECT_EQ(h.InsertNode(nullptr, 0, 0.3, 0), 3); // the new node ends the contour
        EXPECT_EQ(P(h, 3).y, 70);
        EXPECT_TRUE(Valid(g));
        EXPECT_TRUE(Valid(h));
    }
    {
        // Off-curve run: at t = 0.97 the implied midpoint becomes a node and no curve changes.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_QCURVE, {{0, 100}});
        Add(g, NODE_QCURVE, {{100, 100}});
        Add(g, NODE_LINE, {{100, 0}});
        // The run has off-curve points (0, 100) and (100, 100), whose implied on-curve point is
        // (50, 100). Writing that point out as a node of its own must leave the drawn path the
        // same text, although the glyph has one node more.
        const std::string before = Walked(g);
        EXPECT_EQ(g.InsertNode(nullptr, 1, 0.97, 0), 2);
        EXPECT_EQ(g.GetNode(2)[0], NODE_LINE);
        EXPECT_EQ(P(g, 2).x, 50);
        EXPECT_EQ(Walked(g), before);
    }
}

// The last argument of DeleteNode picks the point of the node: 0 is the node itself, 1 and 2 are
// its handles. Taking a handle away turns the curve into a line and keeps the node.
TEST(GlyphNodeEdit, DeletionCases)
{
    // A line between an off-curve point and a cubic stays.
    GLYPH g(1);
    Add(g, NODE_MOVE, {{0, 0}});
    Add(g, NODE_QCURVE, {{50, 100}});
    Add(g, NODE_LINE, {{100, 0}});
    Add(g, NODE_CURVE, {{200, 0}, {130, 50}, {170, 50}});
    const std::string before = Bytes(g);
    g.DeleteNode(nullptr, 2, 0);
    EXPECT_EQ(Bytes(g), before);
    // The cubic's handle goes: a line with the same end.
    g.DeleteNode(nullptr, 3, 1);
    EXPECT_EQ(g.GetNode(3)[0], NODE_LINE);
    EXPECT_EQ(P(g, 3).x, 200);
    EXPECT_TRUE(Valid(g));
}

// Records each state before an edit, then checks that undo returns every one of them byte for byte
// in reverse order and that redo returns them forward again. A failure thus names the first state
// that differs, not just a wrong end result.
TEST(GlyphEditUndo, RandomEditsStayValidAndUndoToTheStart)
{
    const auto fonts = LoadTrueTypeOutlines(DejaVuSansPath());
    std::vector<std::unique_ptr<GLYPH>> samples;
    for (size_t gi : {36u, 68u, 83u, 1000u, 2000u}) {
        auto g = std::make_unique<GLYPH>(1);
        g->Copy(*fonts[gi]);
        samples.push_back(std::move(g));
    }
    // A two-master glyph of cubics and lines.
    auto cubic = std::make_unique<GLYPH>(2);
    Add(*cubic, NODE_MOVE, {{0, 0}, {0, 0}});
    Add(*cubic, NODE_CURVE, {{400, 0}, {10, -20}, {11, -30}, {100, 100}, {130, 110}, {300, 100}, {320, 110}});
    Add(*cubic, NODE_LINE, {{400, 400}, {420, 420}});
    Add(*cubic, NODE_CURVE, {{0, 400}, {10, 420}, {300, 500}, {320, 520}, {100, 500}, {120, 520}});
    Add(*cubic, NODE_MOVE, {{50, 50}, {60, 60}});
    Add(*cubic, NODE_LINE, {{80, 50}, {90, 60}});
    Add(*cubic, NODE_LINE, {{80, 80}, {90, 90}});
    samples.push_back(std::move(cubic));

    // The seed is fixed, so a failing run can be repeated with the same build. The library's
    // distributions are not specified to the last draw, so another standard library may produce
    // other edits from it. All samples share the generator, so adding a sample changes the edits
    // of those after it.
    std::mt19937 rng(99);
    int32_t edits = 0;
    for (auto& sample : samples) {
        // Takes the glyph out of the list, whose entry is null from here on. g is then replaced by
        // each glyph that undo and redo hand back.
        std::unique_ptr<GLYPH> g(std::move(sample));
        UNDOHISTORY history;
        const std::string start = Bytes(*g);
        const int steps = 40;
        // states[0] is the start and states[k] the bytes after k edits. The undo and redo loops
        // rely on this numbering.
        std::vector<std::string> states{start};
        for (int s = 0; s < steps; ++s) {
            history.RecordChange(nullptr, g.get(), 7, kUndoContent);
            g->changed = 0; // the mark is the history's business, not the bytes'
            if (g->count == 0)
                break;
            std::uniform_int_distribution<int> node(0, g->count - 1), what(0, 11), handle(0, 2);
            std::uniform_real_distribution<double> t(0.0, 1.0);
            // Of the twelve values, 0 to 5 insert, 6 to 8 delete, 9 and 10 move the contour start
            // and 11 reverses. Half of the edits insert, so a glyph is unlikely to run out of
            // nodes.
            const int op = what(rng);
            if (op < 6)
                g->InsertNode(nullptr, node(rng), t(rng), op == 0 ? 3 : 0);
            else if (op < 9)
                g->DeleteNode(nullptr, node(rng), handle(rng));
            else if (op < 11)
                g->SetContourStart(node(rng), nullptr);
            else
                g->ReverseContour(node(rng), nullptr);
            ++edits;
            ASSERT_TRUE(Valid(*g)) << "after edit " << s;
            states.push_back(Bytes(*g));
        }
        const std::string final = Bytes(*g);
        // Undo every step: each state comes back, down to the start.
        for (int s = static_cast<int>(states.size()) - 2; s >= 0; --s) {
            int32_t key = 7;
            uint8_t change = 0;
            // Only states from before an edit were recorded, so the final one can reach the
            // history solely through the current glyph passed in here. Redo needs it for its last
            // step, which is why g must stay alive until the call is over and is replaced only
            // afterwards.
            std::unique_ptr<GLYPH> back(history.Undo(nullptr, g.get(), key, change));
            ASSERT_NE(back, nullptr) << "undo to state " << s;
            back->changed = 0;
            EXPECT_EQ(Bytes(*back), states[static_cast<size_t>(s)]) << "state " << s;
            g = std::move(back);
        }
        EXPECT_EQ(Bytes(*g), start);
        // One undo for each recorded change uses up the key's history; anything left would mean
        // that an edit had recorded more than one entry.
        EXPECT_EQ(history.CanUndo(7), 0);
        // And redo forward to the final state.
        for (size_t s = 1; s < states.size(); ++s) {
            int32_t key = 7;
            uint8_t change = 0;
            std::unique_ptr<GLYPH> fwd(history.Redo(nullptr, key, change));
            ASSERT_NE(fwd, nullptr) << "redo to state " << s;
            fwd->changed = 0;
            EXPECT_EQ(Bytes(*fwd), states[s]);
            g = std::move(fwd);
        }
        EXPECT_EQ(Bytes(*g), final);
        EXPECT_EQ(history.CanRedo(7), 0);
    }
    // Six samples of 40 steps make 240 edits at most. The limit shows that the loops did not stop
    // early on emptied glyphs.
    EXPECT_GT(edits, 200);
}

namespace {

// Runs steps random edits on each sample, checking the validator after each
// and undoing back to the start, then redoing to the end.
template <typename Edit>
void RandomEditsUndo(std::vector<std::unique_ptr<GLYPH>>& samples, int steps, uint32_t seed, Edit edit,
                     int32_t& edits)
{
    // Each call starts its own generator, so a seed's run does not depend on the runs before it.
    std::mt19937 rng(seed);
    for (auto& sample : samples) {
        std::unique_ptr<GLYPH> g(std::move(sample));
        UNDOHISTORY history;
        const std::string start = Bytes(*g);
        std::vector<std::string> states{start};
        for (int s = 0; s < steps; ++s) {
            // An empty glyph has no node to choose, and the edits build a distribution from 0 to
            // count - 1, which needs a count of at least 1. Testing before the change is recorded
            // keeps one history entry for each edit.
            if (g->count == 0)
                break;
            history.RecordChange(nullptr, g.get(), 7, kUndoContent);
            g->changed = 0;
            // The edit changes the glyph in place and answers with its name, which goes into the
            // failure message. It must come after RecordChange, since the recorded state is the
            // one that undo has to bring back.
            const std::string op = edit(*g, rng);
            ++edits;
            // A fatal failure leaves only this helper, not the test that called it. The caller
            // goes on with its next seed and its closing checks.
            ASSERT_TRUE(Valid(*g)) << "after edit " << s << " (" << op << ")";
            states.push_back(Bytes(*g));
        }
        const std::string final = Bytes(*g);
        // The last state is the current glyph, so the first undo must give the one before it: 60
        // edits leave 61 states and s starts at 59. The cast to int matters, because with no edits
        // the start is -1 and the loop must not run.
        for (int s = static_cast<int>(states.size()) - 2; s >= 0; --s) {
            int32_t key = 7;
            uint8_t change = 0;
            std::unique_ptr<GLYPH> back(history.Undo(nullptr, g.get(), key, change));
            ASSERT_NE(back, nullptr) << "undo to state " << s;
            back->changed = 0;
            EXPECT_EQ(Bytes(*back), states[static_cast<size_t>(s)]) << "state " << s;
            g = std::move(back);
        }
        EXPECT_EQ(Bytes(*g), start);
        for (size_t s = 1; s < states.size(); ++s) {
            int32_t key = 7;
            uint8_t change = 0;
            std::unique_ptr<GLYPH> fwd(history.Redo(nullptr, key, change));
            ASSERT_NE(fwd, nullptr) << "redo to state " << s;
            fwd->changed = 0;
            EXPECT_EQ(Bytes(*fwd), states[s]);
            g = std::move(fwd);
        }
        EXPECT_EQ(Bytes(*g), final);
    }
}

// Builds new samples at each call, because RandomEditsUndo moves the glyphs out of the list it
// gets. Single-master glyphs from the font bring quadratic outlines; the last sample brings
// cubics, two masters and marked contours.
std::vector<std::unique_ptr<GLYPH>> EditSamples()
{
    const auto fonts = LoadTrueTypeOutlines(DejaVuSansPath());
    std::vector<std::unique_ptr<GLYPH>> samples;
    for (size_t gi : {36u, 68u, 83u, 1000u, 2000u, 300u}) {
        auto g = std::make_unique<GLYPH>(1);
        g->Copy(*fonts[gi]);
        samples.push_back(std::move(g));
    }
    auto cubic = std::make_unique<GLYPH>(2);
    Add(*cubic, NODE_MOVE, {{0, 0}, {0, 0}});
    Add(*cubic, NODE_CURVE, {{400, 0}, {10, -20}, {11, -30}, {100, 100}, {130, 110}, {300, 100}, {320, 110}});
    Add(*cubic, NODE_LINE, {{400, 400}, {420, 420}});
    Add(*cubic, NODE_CURVE, {{0, 400}, {10, 420}, {300, 500}, {320, 520}, {100, 500}, {120, 520}});
    // The contour mark on a move node makes the contour open. The edits that join, close or cut
    // ends need such contours, which the font's glyphs may not offer.
    Add(*cubic, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{50, 50}, {60, 60}});
    Add(*cubic, NODE_LINE, {{80, 50}, {90, 60}});
    Add(*cubic, NODE_CURVE, {{80, 80}, {90, 50}, {100, 60}, {85, 80}, {95, 90}});
    // In the first master this contour starts at (82, 82), two units in x and y from the end of
    // the contour before it at (80, 80). The near-ends edit passes 40, so these two ends are
    // candidates for it.
    Add(*cubic, static_cast<uint16_t>(NODE_MOVE | kContourMark), {{82, 82}, {92, 92}});
    Add(*cubic, NODE_LINE, {{200, 200}, {210, 210}});
    samples.push_back(std::move(cubic));
    return samples;
}

} // namespace

// One lambda makes a random edit and returns its name; a second wraps it and counts which edits
// ran, which changed the glyph and whether stems still sit on nodes. The counts at the end guard
// against a test that passes because its edits did nothing.
TEST(GlyphEditUndo, RandomContourAndInteractiveEditsStayValidAndUndoToTheStart)
{
    int32_t edits = 0;
    MASTERVIEW view;
    view.flags = 3;
    auto edit = [&](GLYPH& g, std::mt19937& rng) -> std::string {
        // Built anew for each edit, as the node count changes between them. The operation runs
        // from 0 to 56 while the cases end at 54, so 55 and 56 fall to the default and add more
        // insertions.
        std::uniform_int_distribution<int> node(0, g.count - 1), what(0, 56), small(0, 3);
        std::uniform_real_distribution<double> t(0.0, 1.0);
        std::uniform_int_distribution<int> coord(-200, 1400);
        // The samples have one or two masters, so the view is set to a master the current glyph
        // has before any edit uses it.
        view.master = std::uniform_int_distribution<int>(0, g.masters - 1)(rng);
        // A random selection for the edits that read one.
        if (what(rng) < 12) {
            // Reached in 12 of 57 edits; otherwise the selection left by earlier edits stays. One
            // to four runs of up to four nodes are selected, each cut off at the last node, and
            // they may overlap.
            g.DeselectAll();
            const int n = small(rng) + 1;
            for (int k = 0; k < n; ++k) {
                const int first = node(rng);
                const int last = std::min(g.count - 1, first + small(rng));
                for (int i = first; i <= last; ++i)
                    Node::Select(g.GetNode(i));
            }
        }
        const int op = what(rng);
        int32_t a = node(rng), b = node(rng);
        switch (op) {
        case 0: g.InsertNode(&view, a, t(rng), small(rng) == 0 ? 3 : 0); return "insert";
        case 1: g.DeleteNode(&view, a, small(rng) % 3); return "delete";
        case 2: g.SetContourStart(a, nullptr); return "start";
        case 3: g.ReverseContour(a, nullptr); return "reverse";
        case 4: g.CutAt(&view, a, 0); return "cut";
        case 5:
        case 6: {
            // Ends of open contours, often.
            auto end = [&](int32_t i) {
                // In a closed contour the chosen node is used as it is, so JoinEnds also gets
                // nodes that are not ends. In an open one the start or the end is taken, each half
                // of the time.
                if ((Node::Header(g.GetNode(g.FindContourStart(i))) & kContourMark) == 0)
                    return i;
                return small(rng) < 2 ? g.FindContourStart(i) : g.FindContourEnd(i);
            };
            a = end(a);
            b = end(b);
            g.JoinEnds(&view, a, b, 0);
            return "join";
        }
        case 7: g.OpenContourAt(a); return "open";
        case 8: g.DeleteSegmentTo(&view, a); return "segment";
        case 9: g.MoveContour(a, small(rng) - 1); return "move contour";
        case 10: g.AutoContourStarts(view.master, small(rng), small(rng) & 1, 0); return "auto starts";
        case 11: g.DeleteFlaggedNodes(); return "flagged";
        case 12: g.DeleteSelectedSegments(view.master); return "selected segments";
        case 13:
            // Duplicating can double the glyph, so without a limit a few such edits would make the
            // later ones very slow. The name is returned even when the step is skipped, so it
            // still counts as run.
            if (g.count < 300)
                g.DuplicateSelection();
            return "duplicate";
        case 14: g.CloseContours(small(rng) & 1); return "close contours";
        case 15: g.CloseContour(a); return "close";
        case 16: g.MoveSelected(&view, SPOINT::Make(coord(rng) / 10, coord(rng) / 10), small(rng) & 1); return "move";
        case 17: g.RotateSelected(&view, std::sin(t(rng)), std::cos(t(rng)), SPOINT::Make(400, 400), small(rng) == 0);
            return "rotate";
        case 18: g.SmoothNode(&view, a, small(rng) & 1); return "smooth";
        case 19: g.SmoothNodeAllMasters(&view, a, small(rng) & 1); return "smooth all";
        case 20: g.ToggleSmooth(&view, a, small(rng) & 1); return "toggle smooth";
        case 21: g.RetractHandles(&view, a, small(rng), 1); return "retract";
        case 22: g.MakeArcAtNode(&view, a); return "arc";
        case 23: {
            // The largest corner is 1400 + 150 = 1550, well inside the 16-bit range that the casts
            // narrow to.
            const int x = coord(rng), y = coord(rng);
            g.DeleteNodesInRect(&view, SRECT{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                             static_cast<int16_t>(x + 150), static_cast<int16_t>(y + 150)});
            return "rect";
        }
        case 24: g.JoinNearEnds(&view, 40); return "near ends";
        case 25: g.JoinSelectedEnds(&view, 40); return "selected ends";
        case 26: g.OpenContoursAtSelection(); return "open selection";
        case 27: g.SetStartsAtSelection(small(rng) & 1); return "starts at selection";
        case 28: {
            // An outline operation: the glyph's caller keeps the stems on their nodes.
            OUTLINEEDIT bracket(&g);
            g.DeleteSelectedContours();
            return "selected contours";
        }
        case 29: g.SetSelectedNode(&view, a, small(rng), 0); return "selected node";
        case 30: g.MirrorSelected(&view, -1, 1, SPOINT::Make(800, 0), 0); return "mirror";
        case 31: g.ScaleSelected(&view, 0.5 + t(rng), 0.5 + t(rng), SPOINT::Make(0, 0), 0); return "scale";
        case 32: {
            const LPOINT p0{coord(rng), coord(rng)}, p1{coord(rng), coord(rng)};
            g.CutWithLine(&view, VECTOR{p0, p1}, view.master, small(rng) & 1);
            return "cut with line";
        }
        case 33: g.CombineContourWithRest(a, view.master); return "combine";
        case 34: g.MakeLine(&view, a); return "make line";
        case 35: g.LineToCurve(&view, a, small(rng) & 1); return "line to curve";
        case 36: g.DuplicateNode(&view, a); return "duplicate node";
        case 37:
            if (small(rng) == 0)
                g.DeleteContour(a);
            return "delete contour";
        case 38: g.SquareCorner(&view, a, 1); return "square corner";
        case 39: g.AlignSelectedNodes(&view); return "align";
        case 40: {
            // Lists the masters in reverse: {1, 0} for two masters and {0} for one, where the
            // order stays as it was.
            std::vector<int32_t> order(static_cast<size_t>(g.masters));
            for (int32_t m = 0; m < g.masters; ++m)
                order[static_cast<size_t>(m)] = g.masters - 1 - m;
            g.ReorderMasters(order.data());
            return "reorder masters";
        }
        case 41:
        case 42: {
            // Mostly a node of the kind the conversion takes.
            const uint8_t kind = op == 41 ? NODE_CURVE : NODE_QCURVE;
            // Looks from node a onwards, wrapping at the end, for a node of the wanted kind. Each
            // step goes on with a chance of three in four, so the search sometimes gives up and
            // the conversion also meets nodes of other kinds.
            for (int32_t k = 0; k < g.count && small(rng) != 0; ++k)
                if (g.GetNode((a + k) % g.count)[0] == kind) {
                    a = (a + k) % g.count;
                    break;
                }
            if (op == 41)
                g.CurveToQuadratics(&view, a);
            else
                g.QuadraticsToCurve(&view, a);
            return op == 41 ? "to quadratics" : "to curve";
        }
        case 43:
            if (small(rng) < 2) {
                g.ConvertToCurves();
                return "to curves";
            }
            g.ConvertToSplines();
            return "to splines";
        case 44: {
            // Guidelines through a node, moved a little.
            const SPOINT p = Node::GetPoint(g.GetNode(a), g.masters, 0, view.master);
            const int axis = small(rng) & 1 ? 1 : 2;
            const int16_t slope = static_cast<int16_t>(small(rng) == 0 ? 1500 : 0);
            const ITEM4A from{static_cast<int16_t>(axis == 1 ? p.x : p.y), slope};
            // The shift is 3 * small - 4, which is -4, -1, 2 or 5, so the guideline always moves.
            // Axis 1 takes the node's x as its position and axis 2 its y, so the line passes
            // through the node before the move.
            const ITEM4A to{static_cast<int16_t>(from.a + 3 * small(rng) - 4), slope};
            g.MoveNodesWithGuideline(&view, from, to, axis, 10, 1);
            return "guideline";
        }
        case 45: {
            // A copy, so that the extra flags and the grid stay out of the view that the later
            // edits share.
            MASTERVIEW snapping = view;
            snapping.flags |= 0x80000 | 0x10000 | 0x40000;
            snapping.gridX = 40;
            snapping.gridY = 25;
            g.SnapNodesToHints(&snapping, 6, small(rng) == 0 ? 0xB : 0x8);
            return "snap";
        }
        case 46: g.ReverseContourAndHints(a); return "reverse with hints";
        case 47: {
            const LPOINT p0{coord(rng), coord(rng)}, p1{coord(rng), coord(rng)};
            g.CutWithLine(&view, VECTOR{p0, p1}, view.master, 2);
            return "split with line";
        }
        case 48: {
            // A square with sides of 300 at a random place, shifted by 7 units in x for each
            // further master. Its fourth side is the implicit closing line. It needs the glyph's
            // master count for its nodes to fit.
            CONTOUR square(g.masters);
            const int x = coord(rng), y = coord(rng);
            for (auto [kind, dx, dy] : {std::tuple{NODE_MOVE, 0, 0}, {NODE_LINE, 300, 0}, {NODE_LINE, 300, 300},
                                        {NODE_LINE, 0, 300}}) {
                std::vector<SPOINT> row;
                for (int32_t m = 0; m < g.masters; ++m)
                    row.push_back(SPOINT::Make(x + dx + 7 * m, y + dy));
                NODEBUF b;
                b.Set(g.masters, kind, row.data());
                square.AppendNode(b.bytes);
            }
            // The bracket lasts until the end of this block, so the combining and the
            // OutlineChanged call both happen inside it. The stems are checked only after the edit
            // has returned, when the bracket is closed.
            OUTLINEEDIT bracket(&g);
            if (g.CombineWith(square, view.master) == 0)
                g.OutlineChanged();
            return "combine with";
        }
        case 49: g.RemoveOverlapBothSets(view.master, small(rng) & 1 ? GLYPH::kOverlapAllContours : 0); return "both sets";
        case 50: g.RemoveOverlapSecondSet(view.master, small(rng) & 1 ? GLYPH::kOverlapAllContours : 0); return "second set";
        case 51:
            if (g.count < 300)
                g.AddShape(nullptr, 200 + 100 * small(rng));
            return "shape";
        case 52: {
            const int32_t m = view.master;
            g.CopyToSecondLayer(&m, small(rng) & 1);
            return "to second layer";
        }
        case 53: g.OutlineChanged(); return "outline changed";
        case 54: {
            // Takes the outline apart into segments and builds a new one from them, contour by
            // contour.
            std::vector<SEGMENT> segments;
            if (g.ToSegments(segments) == 0)
                return "segments";
            CONTOUR rebuilt(g.masters);
            // Keys number the contours from 0, so the last segment's key plus one is their count.
            // back() may not be called on an empty list, hence the test for it.
            const int32_t keys = segments.empty() ? 0 : segments.back().key + 1;
            for (int32_t k = 0; k < keys; ++k) {
                std::unique_ptr<CONTOUR> c(CONTOUR::FromSegments(g.masters, segments, k));
                rebuilt.AppendNodesFrom(c.get(), 0, c->count);
            }
            if (rebuilt.error == 0 && rebuilt.count > 0) {
                // The rebuilt nodes are taken only if they have no error and are not empty;
                // otherwise the glyph stays as it is. Swapping the buffer replaces the nodes that
                // the stems refer to, so it is done inside a bracket and followed by
                // OutlineChanged.
                OUTLINEEDIT bracket(&g);
                g.TakeBuffer(&rebuilt);
                g.OutlineChanged();
            }
            return "segments";
        }
        default: g.InsertNode(&view, a, t(rng), 0); return "insert";
        }
    };
    std::map<std::string, int> ran, changed;
    int withPairs = 0; // edits after which stems were still tied to nodes
    auto counted = [&](GLYPH& g, std::mt19937& rng) {
        const std::string before = Bytes(g);
        // An edit has to keep stems on nodes only if they were there before it. Without this, one
        // bad edit would be reported again for every edit after it.
        const bool stemsHeld = StemsOnNodes(g);
        const std::string op = edit(g, rng);
        ++ran[op];
        if (Bytes(g) != before)
            ++changed[op];
        if (stemsHeld)
        {
            EXPECT_TRUE(StemsOnNodes(g)) << op;
        }
        // Counts only glyphs that still have pairs. Edits may drop stems, and the stem check
        // passes trivially without any, so the count is compared with half of all edits below.
        if (g.hints != nullptr && !(g.hints->horizontalPairs.empty() && g.hints->verticalPairs.empty()))
            ++withPairs;
        return op;
    };
    for (uint32_t seed = 4242; seed < 4250; ++seed) {
        auto samples = EditSamples();
        // Stems tied to nodes: the last two nodes, and a ghost on the first.
        for (auto& g : samples) {
            g->hints = new GLYPHHINTS(g->masters);
            // For a glyph of 10 nodes this gives the pairs (8, 9) and (0, -2), and the vertical
            // pair (1, 9). Ties to the first and last nodes are the ones that insertions,
            // deletions and new starts are most likely to shift.
            g->hints->horizontalPairs = {NODEPAIR{g->count - 2, g->count - 1}, NODEPAIR{0, -2}};
            g->hints->verticalPairs = {NODEPAIR{1, g->count - 1}};
        }
        RandomEditsUndo(samples, 60, seed, counted, edits);
    }
    // Eight seeds with seven samples of 60 steps make at most 3360 edits, so fewer than half may
    // be lost to emptied glyphs.
    EXPECT_GT(edits, 1500);
    EXPECT_GT(withPairs, edits / 2);
    // The labels 0 to 54 give 55 names: join uses two labels, which takes one away, and label 43
    // returns either of two names, which adds one. The default returns insert again. A new case
    // must change this number.
    EXPECT_EQ(ran.size(), 55u); // every kind of edit ran
    for (const auto& [op, n] : ran)
        EXPECT_GE(n, 10) << op;
    // The conversions, snaps and whole-outline rewrites did change glyphs.
    for (const char* op : {"to quadratics", "to curve", "to curves", "guideline", "snap", "reverse with hints",
                           "split with line", "combine with", "both sets", "second set", "shape", "segments"})
        EXPECT_GE(changed[op], 3) << op;
}

// Drags of points, handles and segments in every mode the node kinds and
// smooth bits lead to, among edits that make smooth joins and new nodes:
// the validator stays green, only the view's master moves, and undo returns
// to the starting bytes.
TEST(GlyphEditUndo, RandomDragsStayValidAndUndoToTheStart)
{
    int32_t edits = 0;
    MASTERVIEW view;
    view.flags = 3;
    std::map<int32_t, int> modes;
    // Collects the coordinates of all points in the masters the view does not show. It reads
    // view.master when called, so the master must not change between two lists that are compared.
    // With a single master the list is empty and the comparison holds trivially.
    auto others = [&](const GLYPH& g) {
        std::vector<int16_t> v;
        for (int32_t i = 0; i < g.count; ++i)
            for (int32_t j = 0; j < Node::Points(g.GetNode(i)); ++j)
                for (int32_t m = 0; m < g.masters; ++m)
                    if (m != view.master) {
                        const SPOINT p = Node::GetPoint(g.GetNode(i), g.masters, j, m);
                        v.push_back(p.x);
                        v.push_back(p.y);
                    }
        return v;
    };
    auto edit = [&](GLYPH& g, std::mt19937& rng) -> std::string {
        std::uniform_int_distribution<int> node(0, g.count - 1), what(0, 11), small(0, 3);
        std::uniform_real_distribution<double> t(0.0, 1.0);
        std::uniform_int_distribution<int> coord(-200, 1400);
        view.master = std::uniform_int_distribution<int>(0, g.masters - 1)(rng);
        if (small(rng) == 0) {
            g.DeselectAll();
            const int first = node(rng);
            for (int i = first; i <= std::min(g.count - 1, first + small(rng)); ++i)
                Node::Select(g.GetNode(i));
        }
        // 8 to 11 make other edits that create smooth joins and nodes; the remaining eight values
        // drag. Of those, 0 to 2 drag a point and 3 to 7 a segment.
        const int op = what(rng);
        const int32_t a = node(rng);
        switch (op) {
        case 8: g.ToggleSmooth(&view, a, small(rng) == 0); return "toggle smooth";
        case 9: g.SmoothNode(&view, a, small(rng) == 0); return "smooth";
        case 10: g.InsertNode(&view, a, t(rng), small(rng) == 0 ? 3 : 0); return "insert";
        case 11: g.SquareCorner(&view, a, 1); return "square corner";
        default: break;
        }
        // A drag: point or handle, or a segment at a parameter, with options.
        const int32_t part = small(rng) % 3;
        // A parameter of 1 stands for the point or handle itself. The distribution leaves 1.0 out,
        // so a drawn value means a place on the segment, and the later tests can compare with 1.0
        // exactly.
        const double u = op < 3 ? 1.0 : t(rng);
        // In the drag tests 1 moves a point without its handles, 2 keeps the directions of a
        // curve's handles and 4 moves a segment's nodes together. The value 3 sets the first two
        // at once.
        static constexpr int32_t kOptions[] = {0, 1, 2, 4, 0x100, 3};
        const int32_t options = kOptions[std::uniform_int_distribution<int>(0, 5)(rng)];
        // This setting is static and outlives the glyph. It is put back to true right after
        // BeginDrag and before the early return, so a refused drag cannot leave it off for later
        // edits.
        EDITSETTINGS::freeDrag = small(rng) != 0;
        // Taken before BeginDrag, so changes made when the drag begins are caught as well as those
        // made by the moves.
        const std::vector<int16_t> before = others(g);
        int32_t at = a;
        if (u != 1.0 && small(rng) < 2) // curves often: their segment drags have the most modes
            for (int32_t k = 0; k < g.count; ++k)
                if (g.GetNode((a + k) % g.count)[0] == NODE_CURVE) {
                    at = (a + k) % g.count;
                    break;
                }
        const int32_t answer = g.BeginDrag(&view, at, part, u, options);
        EDITSETTINGS::freeDrag = true;
        // A refused drag leaves no drag state, so the mode below may be read only after this test.
        if (answer < 0)
            return "refused drag";
        ++modes[g.drag->mode];
        // Runs from the drawn value down to 0, so a drag has one to four moves. Several moves from
        // one BeginDrag show whether the state carries over correctly from one to the next.
        for (int k = small(rng); k >= 0; --k)
            g.DragTo(&view, SPOINT::Make(coord(rng), coord(rng)));
        EXPECT_EQ(others(g), before) << "a drag in master " << view.master << " moved another master";
        // Three times out of four the drag state stays on the glyph, so the following edits,
        // snapshots and drags also meet a glyph that still has one.
        if (small(rng) == 0)
            g.FreeDrag();
        return u == 1.0 ? "point drag" : "segment drag";
    };
    std::map<std::string, int> ran;
    auto counted = [&](GLYPH& g, std::mt19937& rng) {
        const std::string op = edit(g, rng);
        ++ran[op];
        return op;
    };
    for (uint32_t seed = 777; seed < 783; ++seed) {
        auto samples = EditSamples();
        // Smooth cubic joins, closed on the start point, in two masters.
        auto smooth = std::make_unique<GLYPH>(2);
        const uint16_t s = kNodeSmooth;
        Add(*smooth, static_cast<uint16_t>(NODE_MOVE | s), {{0, 0}, {0, 10}});
        Add(*smooth, static_cast<uint16_t>(NODE_CURVE | s), {{300, 0}, {310, 5}, {50, -80}, {60, -70}, {250, -80}, {260, -75}});
        Add(*smooth, static_cast<uint16_t>(NODE_CURVE | kNodeSmoothHV), {{300, 300}, {310, 320}, {350, 80}, {360, 85}, {300, 200}, {310, 210}});
        Add(*smooth, static_cast<uint16_t>(NODE_LINE | s), {{100, 300}, {110, 310}});
        Add(*smooth, static_cast<uint16_t>(NODE_CURVE | s), {{0, 0}, {0, 10}, {50, 300}, {60, 310}, {-50, 80}, {-40, 90}});
        samples.push_back(std::move(smooth));
        RandomEditsUndo(samples, 50, seed, counted, edits);
    }
    // Six seeds with eight samples of 50 steps make at most 2400 edits.
    EXPECT_GT(edits, 1500);
    for (const char* op : {"point drag", "segment drag", "toggle smooth", "smooth", "insert", "square corner"})
        EXPECT_GE(ran[op], 20) << op;
    // The drags met most of the modes that points, handles and segments take.
    for (int32_t mode : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 22, 23, 24, 25, 29, 32, 33})
        EXPECT_GE(modes[mode], 1) << "mode " << mode;
}

TEST(UndoHistory, KeepsTheNewest256AndRemapsKeys)
{
    UNDOHISTORY h;
    GLYPH g(1);
    Add(g, NODE_MOVE, {{1, 2}});
    for (int i = 0; i < 257; ++i)
        h.AddSnapshot(nullptr, &g, i, kUndoContent);
    // Keys 0 to 256 are 257 snapshots, one more than the history holds. The oldest is dropped and
    // the others move down, so key 1 is now at index 0.
    EXPECT_EQ(h.count, 256);
    EXPECT_EQ(h.entries[0].key, 1); // the first one is gone
    EXPECT_EQ(h.CanRedo(5), 0);
    // Both ends of the range belong to it: keys 3, 4 and 5 go, which leaves 256 - 3 = 253 entries,
    // and the keys above 5 drop by three so that they stay without a gap.
    h.RemoveKeyRange(3, 5);
    EXPECT_EQ(h.count, 253);
    // Keys 1 and 2 stay, 6 became 3, ..., 9 became 6, 256 became 253.
    EXPECT_EQ(h.entries[0].key, 1);
    EXPECT_EQ(h.entries[1].key, 2);
    EXPECT_EQ(h.entries[2].key, 3);
    EXPECT_EQ(h.entries[5].key, 6);
    EXPECT_EQ(h.entries[h.count - 1].key, 253);
    // An entry for every glyph matches any key.
    h.Clear();
    h.AddSnapshot(nullptr, &g, kUndoKeyAll, kUndoContent);
    EXPECT_EQ(h.FindLast(42), 0);
    // A snapshot that does not read gives no glyph.
    uint8_t change = 0;
    const uint8_t junk[] = {1, 9, 9, 9};
    EXPECT_EQ(RestoreGlyphSnapshot(nullptr, junk, 4, change), nullptr);
}

// The glyph an undo gives back tells which kind of change its entry recorded.
TEST(UndoHistory, TheRestoredGlyphCarriesItsEntrysKind)
{
    for (const int16_t kind : {kUndoContent, kUndoQuiet}) {
        UNDOHISTORY h;
        GLYPH g(1);
        Add(g, NODE_MOVE, {{1, 2}});
        EXPECT_EQ(g.undoKind, 0);
        // Recorded while the glyph has just its move node. The line added next is what undo takes
        // back, hence the count of 1 below.
        h.RecordChange(nullptr, &g, 3, kind);
        Add(g, NODE_LINE, {{50, 60}});
        int32_t key = 3;
        uint8_t change = 0;
        std::unique_ptr<GLYPH> back(h.Undo(nullptr, &g, key, change));
        ASSERT_NE(back, nullptr) << kind;
        EXPECT_EQ(back->count, 1) << kind;
        EXPECT_EQ(back->undoKind, kind);
        EXPECT_EQ(g.undoKind, 0) << "the current glyph is left as it was";
        GLYPH copy(1);
        copy.Assign(*back);
        EXPECT_EQ(copy.undoKind, kind) << "a copy keeps it";
    }
}

TEST(GlyphContourEdit, StartsAndReversal)
{
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_LINE, {{100, 100}});
        Add(g, NODE_LINE, {{0, 100}});
        int32_t change = -1;
        EXPECT_EQ(g.SetContourStart(2, &change), 1);
        // The preset -1 shows that the call wrote its answer. It is 0 here, matching the node
        // count, which stays 4.
        EXPECT_EQ(change, 0);
        ASSERT_EQ(g.count, 4);
        // C, D, A, B, with the closing line from B back to C implicit.
        EXPECT_EQ(g.GetNode(0)[0], NODE_MOVE);
        EXPECT_EQ(P(g, 0).x, 100);
        EXPECT_EQ(P(g, 0).y, 100);
        EXPECT_EQ(P(g, 1).x, 0);
        EXPECT_EQ(P(g, 2).y, 0);
        EXPECT_EQ(P(g, 3).x, 100);
        // The node is the start already, so the answer is 0 for nothing done.
        EXPECT_EQ(g.SetContourStart(0, nullptr), 0);
    }
    {
        // A cubic made the start keeps closing the contour with its curve.
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_LINE, {{100, 0}});
        Add(g, NODE_CURVE, {{0, 100}, {100, 60}, {40, 100}});
        overlaptest::AreaRecorder before, after;
        g.Walk(&before, 0, 0, 0);
        EXPECT_EQ(g.SetContourStart(2, nullptr), 1);
        EXPECT_EQ(P(g, 0).y, 100);
        // A move node has only its own point and no handles, so the curve that reaches the new
        // start has to stay as a cubic at the end of the contour. The equal area shows that it was
        // not replaced by a line.
        EXPECT_EQ(g.GetNode(g.count - 1)[0], NODE_CURVE);
        g.Walk(&after, 0, 0, 0);
        EXPECT_DOUBLE_EQ(after.twice, before.twice);
        EXPECT_TRUE(Valid(g));
    }
    // Reversal turns the exact area round, in every contour kind.
    const auto fonts = LoadTrueTypeOutlines(DejaVuSansPath());
    for (size_t gi : {36u, 68u, 83u, 1000u}) {
        GLYPH g(1);
        g.Copy(*fonts[gi]);
        overlaptest::AreaRecorder a0;
        g.Walk(&a0, 0, 0, 0);
        // The step to the next contour looks for the end again after the reversal, so it stays
        // right even if reversing changes the contour's node count.
        for (int32_t i = 0; i < g.count; i = g.FindContourEnd(i) + 1)
            g.ReverseContour(i, nullptr);
        ASSERT_TRUE(Valid(g)) << gi;
        overlaptest::AreaRecorder a1;
        g.Walk(&a1, 0, 0, 0);
        // The area has a sign that follows the direction, so reversing must negate it. The
        // tolerance scales with the area, which leaves room for rounding in sums over many curves.
        EXPECT_NEAR(a1.twice, -a0.twice, 1e-6 * std::fabs(a0.twice)) << gi;
    }
    {
        GLYPH g(1);
        Add(g, NODE_MOVE, {{0, 0}});
        Add(g, NODE_CURVE, {{100, 0}, {30, -40}, {70, -40}});
        Add(g, NODE_LINE, {{100, 100}});
        Add(g, NODE_QCURVE, {{50, 150}});
        overlaptest::AreaRecorder a0, a1;
        g.Walk(&a0, 0, 0, 0);
        std::vector<int32_t> map;
        // Fills map with the new index of each old node. Node 2 was at (100, 100) and the
        // off-curve node 3 at (50, 150), and both must be found at the same place through the map,
        // while the start stays at index 0.
        g.ReverseContour(0, &map);
        ASSERT_TRUE(Valid(g));
        g.Walk(&a1, 0, 0, 0);
        EXPECT_DOUBLE_EQ(a1.twice, -a0.twice);
        // Every old node has a place, at its own point.
        ASSERT_EQ(map.size(), 4u);
        EXPECT_EQ(map[0], 0);
        EXPECT_EQ(P(g, map[2]).x, 100);
        EXPECT_EQ(P(g, map[2]).y, 100);
        EXPECT_EQ(P(g, map[3]).y, 150);
    }
}
