// A glyph's stored hint commands through point edits of its outline: the
// editor the hinting library installs shifts, renumbers or refuses the
// stream; node insertion, removal, duplication, contour deletion, cutting
// and reversal keep every command on the point it named, and undo gives the
// bytes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/HINTINGEDIT.h"
#include "outline/engine/UNDOHISTORY.h"
#include "outline/hinting/HintStreamUpkeep.h"
#include "outline/hinting/TTH_BASIC_INTERPRETER.h"
#include "tests/outline/hinting/HintTestSupport.h"

namespace {

using Params = std::vector<int32_t>;
struct Cmd
{
    int32_t type;
    Params p;
};

// Encodes through the interpreter's own writer instead of hand-written bytes. The type has to be
// one CreateCommand knows, and p must not be longer than that type's parameter array, since
// neither is checked here.
std::vector<uint8_t> Stream(const std::vector<Cmd>& cmds)
{
    TTH_BASIC_INTERPRETER in;
    for (const Cmd& c : cmds) {
        TTH_COMMAND* command = in.CreateCommand(c.type);
        for (size_t i = 0; i < c.p.size(); ++i)
            command->parameters[i] = c.p[i];
        in.AppendCommand(command);
    }
    int32_t size = 0;
    uint8_t* block = in.WriteCommands(size);
    std::vector<uint8_t> bytes(block, block + size);
    std::free(block);
    return bytes;
}

std::vector<Cmd> Commands(const uint8_t* bytes, int32_t size)
{
    TTH_BASIC_INTERPRETER in;
    in.ReadCommands(bytes, size, 0);
    std::vector<Cmd> out;
    for (int32_t i = 0; i < in.GetCount(); ++i) {
        const TTH_COMMAND* c = in.GetCommand(i);
        out.push_back({c->type, Params(c->parameters, c->parameters + c->parameterCount)});
    }
    return out;
}

// Gives the glyph a malloc block of its own. The old block is released with free here, so memory
// from another allocator must not be put into hintingBytes.
void SetStream(GLYPH& g, const std::vector<Cmd>& cmds)
{
    const std::vector<uint8_t> bytes = Stream(cmds);
    std::free(g.hintingBytes);
    g.hintingBytes = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), g.hintingBytes);
    g.hintingSize = static_cast<int32_t>(bytes.size());
}

std::vector<Cmd> Commands(const GLYPH& g) { return Commands(g.hintingBytes, g.hintingSize); }

// What a point index names: a node's point, or one of the two phantom points.
using Where = std::tuple<int, int, int>;
// Turns an index into something that survives renumbering: a tag plus the position. With 12 nodes,
// 0 to 11 give tag 0 and coordinates, 12 gives {1, 0, 0}, 13 gives {2, 0, 0}, and 14 or a negative
// index gives tag -1 with the index itself. Two nodes at the same position compare equal.
Where PointAt(const GLYPH& g, int32_t i)
{
    if (i == g.count)
        return {1, 0, 0};
    if (i == g.count + 1)
        return {2, 0, 0};
    if (i < 0 || i > g.count + 1)
        return {-1, i, 0};
    const SPOINT p = Node::GetPoint(g.GetNode(i), g.masters, 0, 0);
    return {0, p.x, p.y};
}

// The points every command names, in order.
std::vector<Where> Named(const GLYPH& g)
{
    std::vector<Where> out;
    TTH_BASIC_INTERPRETER in;
    in.LoadFromGlyph(&g);
    for (int32_t i = 0; i < in.GetCount(); ++i) {
        const TTH_COMMAND* c = in.GetCommand(i);
        // Relies on the point parameters standing first in the array; later ones, such as the
        // second 7 in {3, {7, 2, 7, 0}}, are not indices and are left out.
        for (int32_t k = 0; k < c->PointParameterCount(); ++k)
            out.push_back(PointAt(g, c->parameters[k]));
    }
    return out;
}

// The strict check has to count the phantom points too: 12 nodes make 14 points, so commands on 12
// and 13 pass.
bool Sound(const GLYPH& g)
{
    TTH_LIMITS limits;
    limits.points = g.count + 2;
    return TTH_BASIC_INTERPRETER::CheckStream(g.hintingBytes, g.hintingSize, limits) != 0;
}

std::string Bytes(const GLYPH& g)
{
    BYTESTREAM s;
    s.InitAlloc(1024);
    s.growable = 1;
    g.Write(s);
    return std::string(reinterpret_cast<const char*>(s.start), static_cast<size_t>(s.Tell()));
}

// Installing takes no glyph, so the editor is not tied to one and stays in force until it is taken
// out. TearDown runs after a failed ASSERT as well, which keeps the editor from leaking into later
// tests.
class HintStreamUpkeep : public ::testing::Test
{
protected:
    void SetUp() override { InstallHintStreamUpkeep(true); }
    void TearDown() override { InstallHintStreamUpkeep(false); }
};

// Two squares and an open zigzag: nodes 0-3, 4-7 and 8-11.
std::unique_ptr<GLYPH> ThreeContours()
{
    auto g = MakeHintGlyph({{NODE_MOVE, 0, 0},     {NODE_LINE, 100, 0},   {NODE_LINE, 100, 100}, {NODE_LINE, 0, 100},
                            {NODE_MOVE, 200, 0},   {NODE_LINE, 300, 0},   {NODE_LINE, 300, 100}, {NODE_LINE, 200, 100},
                            {NODE_MOVE, 400, 0},   {NODE_LINE, 450, 100}, {NODE_LINE, 500, 0},   {NODE_LINE, 550, 100}},
                           600);
    // The mark makes the zigzag an open contour; the squares go without it and count as closed. It
    // is OR-ed in so that the other header bits stay.
    uint8_t* move = g->GetNode(8);
    Node::SetHeader(move, static_cast<uint16_t>(Node::Header(move) | kContourMark));
    return g;
}

} // namespace

// The editor alone: the point-index rules of the commands, and refusal of a
// stream that does not fit the points it is given.
TEST_F(HintStreamUpkeep, EditorShiftsRenumbersAndRefuses)
{
    struct Case
    {
        const char* what;
        std::vector<Cmd> in;
        HINTINGEDIT edit;
        std::vector<int32_t> map;
        int32_t result;
        std::vector<Cmd> out;
    };
    // Here points is the number of points before the edit, phantom ones included: with 12, indices
    // 0 to 11 are valid, and 10 and 11 are the phantom points. An index equal to first moves too,
    // so insert(4, 3, 12) turns 4 into 7 and leaves 2.
    auto insert = [](int32_t first, int32_t n, int32_t points) {
        HINTINGEDIT e;
        e.kind = HINTINGEDIT::kInsert;
        e.first = first;
        e.count = n;
        e.points = points;
        return e;
    };
    // Points above the removed run close up, as 7 becomes 6 when node 5 goes. A command naming a
    // node inside the run costs the whole stream, even if the others name surviving points.
    auto remove = [](int32_t first, int32_t n, int32_t points) {
        HINTINGEDIT e = {};
        e.kind = HINTINGEDIT::kRemove;
        e.first = first;
        e.count = n;
        e.points = points;
        return e;
    };
    HINTINGEDIT remap;
    remap.kind = HINTINGEDIT::kRemap;
    // In the renumbering cases map[old] is the new index: {2, 0, 1, 3, 4} sends 0 to 2 and 2 to 1.
    // The 9 and 12 of command 21 lie beyond that map yet pass, since they are not point
    // parameters. An entry of -1 means the point is gone.
    const std::vector<Case> cases = {
        {"removing node 5 shifts 7 to 6", {{8, {7, 0}}}, remove(5, 1, 12), {}, 1, {{8, {6, 0}}}},
        {"removing an aligned node drops the stream", {{8, {3, 0}}, {7, {9, 0}}}, remove(3, 1, 12), {}, 0, {}},
        {"insertion shifts points only",
         {{3, {4, 2, 7, 0}}, {13, {3, 7, 8, -1}}},
         insert(4, 3, 12),
         {},
         1,
         {{3, {7, 2, 7, 0}}, {13, {3, 10, 11, -1}}}},
        {"phantom points follow an insertion", {{7, {10, 0}}, {7, {11, 0}}}, insert(2, 1, 12), {}, 1,
         {{7, {11, 0}}, {7, {12, 0}}}},
        {"renumbering", {{5, {0, 2, -1}}, {21, {1, -3, 9, 12}}}, remap, {2, 0, 1, 3, 4}, 1,
         {{5, {2, 1, -1}}, {21, {0, -3, 9, 12}}}},
        {"renumbering onto a removed point", {{8, {1, 0}}}, remap, {0, -1, 1}, 0, {}},
        {"a point beyond the outline is refused", {{8, {12, 0}}}, insert(0, 1, 12), {}, 0, {}},
        {"a negative point is refused", {{8, {-1, 0}}}, insert(0, 1, 12), {}, 0, {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Stream(c.in);
        HINTINGEDIT e = c.edit;
        if (e.kind == HINTINGEDIT::kRemap) {
            // The edit holds a bare pointer, so it is set here, where c.map is in its final place
            // and outlives the call. The map has one entry per point, which is why its size serves
            // as points.
            e.map = c.map.data();
            e.mapCount = static_cast<int32_t>(c.map.size());
            e.points = e.mapCount;
        }
        // Preset to values that differ from a refusal's, so the null and 0 expected below must
        // have been written by the call.
        uint8_t* out = reinterpret_cast<uint8_t*>(1);
        int32_t size = -1;
        EXPECT_EQ(EditHintStreamPoints(bytes.data(), static_cast<int32_t>(bytes.size()), e, out, size), c.result)
            << c.what;
        if (c.result == 0) {
            EXPECT_EQ(out, nullptr) << c.what;
            EXPECT_EQ(size, 0) << c.what;
            continue;
        }
        const std::vector<Cmd> got = Commands(out, size);
        ASSERT_EQ(got.size(), c.out.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.out[i].type) << c.what;
            EXPECT_EQ(got[i].p, c.out[i].p) << c.what << " command " << i;
        }
        std::free(out);
    }

    // Damaged streams: a type that is no command, a count beyond the data,
    // bytes after the trailer.
    std::vector<uint8_t> good = Stream({{8, {5, 0}}});
    std::vector<std::vector<uint8_t>> bad = {{140, 9, 144, 139, 139, 139, 139}, {150, 8, 144, 139}, good};
    bad.back().push_back(139);
    for (const auto& b : bad) {
        uint8_t* out = nullptr;
        int32_t size = 0;
        EXPECT_EQ(EditHintStreamPoints(b.data(), static_cast<int32_t>(b.size()), insert(0, 1, 12), out, size), 0);
        EXPECT_EQ(out, nullptr);
    }
}

// Node edits of a hinted glyph: each command names the same point after the
// edit, the stream passes the strict check, and one that named a removed
// node is gone; undo brings the bytes back.
TEST_F(HintStreamUpkeep, NodeEditsKeepCommandsOnTheirPoints)
{
    auto g = ThreeContours();
    // Node 2, the link from node 5 to node 6, an interpolation of node 9
    // between 8 and 11, and the two phantom points.
    SetStream(*g, {{8, {2, 0}}, {3, {5, 6, -1, 0}}, {13, {9, 8, 11, 0}}, {7, {12, 0}}, {7, {13, 0}}});
    UNDOHISTORY history;
    std::vector<std::string> states{Bytes(*g)};
    // The names are taken and the glyph is recorded before the edit, because the edit changes the
    // indices and undo has to restore the earlier state. states[0] is the start and states[n]
    // follows step n.
    auto step = [&](const char* what, auto edit, bool kept) {
        const std::vector<Where> before = Named(*g);
        history.RecordChange(nullptr, g.get(), 7, kUndoContent);
        g->changed = 0;
        edit(*g);
        if (!kept) {
            EXPECT_EQ(g->hintingBytes, nullptr) << what;
            EXPECT_EQ(g->hintingSize, 0) << what;
        } else {
            ASSERT_NE(g->hintingBytes, nullptr) << what;
            EXPECT_TRUE(Sound(*g)) << what;
            // Compares positions, not indices: after the first insertion the first command says 3
            // instead of 2, yet both resolve to (100, 100).
            EXPECT_EQ(Named(*g), before) << what;
        }
        states.push_back(Bytes(*g));
    };
    step("a line node into the first square", [](GLYPH& x) { EXPECT_EQ(x.InsertNode(nullptr, 1, 0.5, 0), 1); }, true);
    step("a new start of the second square", [](GLYPH& x) { EXPECT_EQ(x.InsertNode(nullptr, 5, 0.75, 0), 5); }, true);
    step("a quadratic control point", [](GLYPH& x) { EXPECT_GE(x.InsertNode(nullptr, 3, 0.5, 3), 0); }, true);
    step("a duplicated node", [](GLYPH& x) { x.DuplicateNode(nullptr, 7); }, true);
    // Node 1 is still the one the first step added; the later insertions were made at 5, 3 and 7,
    // behind it.
    step("a node no command names", [](GLYPH& x) { x.DeleteNode(nullptr, 1, 0); }, true);
    // No step so far has touched the last contour, so its four nodes are the last four, and the
    // cut falls on its third, (500, 0), an inner node.
    const int32_t zigzag = g->count - 4;
    step("the open zigzag split", [&](GLYPH& x) {
        int32_t at = zigzag + 2;
        EXPECT_EQ(x.CutAt(nullptr, at, 0), 1);
    }, true);
    step("flagged nodes", [](GLYPH& x) {
        // With the added node gone, 0 and 1 are (0, 0) and (100, 0), which no command names, so
        // the stream outlives their removal.
        Node::Select(x.GetNode(0));
        Node::Select(x.GetNode(1));
        EXPECT_EQ(x.DeleteFlaggedNodes(), 1);
    }, true);
    step("reversed contours", [](GLYPH& x) { x.ReverseContours(); }, true);
    step("the first contour", [](GLYPH& x) { x.DeleteContour(0); }, false);
    EXPECT_EQ(Named(*g), std::vector<Where>{});

    // Undo every step back to the start, bytes and all.
    for (int s = static_cast<int>(states.size()) - 2; s >= 0; --s) {
        int32_t key = 7;
        uint8_t change = 0;
        // Undo returns a glyph this test owns. Nine steps gave ten states, so the loop starts at
        // states[8] and ends at states[0].
        std::unique_ptr<GLYPH> back(history.Undo(nullptr, g.get(), key, change));
        ASSERT_NE(back, nullptr);
        back->changed = 0;
        EXPECT_EQ(Bytes(*back), states[static_cast<size_t>(s)]) << "state " << s;
        g = std::move(back);
    }
    ASSERT_NE(g->hintingBytes, nullptr);
    EXPECT_EQ(Commands(*g).size(), 5u);
}

// Deleting a node a command names drops the whole stream; with the layers
// swapped the bytes stay as they are.
TEST_F(HintStreamUpkeep, RemovedPointsAndSwappedLayers)
{
    auto g = ThreeContours();
    SetStream(*g, {{8, {2, 0}}, {8, {6, 0}}});
    // Node 6 becomes 5 and its command follows. Deleting node 2 afterwards drops both commands,
    // although only the first names it.
    g->DeleteNode(nullptr, 5, 0);
    ASSERT_NE(g->hintingBytes, nullptr);
    EXPECT_EQ(Commands(*g)[1].p, (Params{5, 0}));
    g->DeleteNode(nullptr, 2, 0);
    EXPECT_EQ(g->hintingBytes, nullptr);

    auto s = ThreeContours();
    SetStream(*s, {{8, {2, 0}}});
    const std::vector<uint8_t> before(s->hintingBytes, s->hintingBytes + s->hintingSize);
    // Without the swap these two edits would cost the stream: the insertion at 1 moves the named
    // node 2 to 3, and the deletion at 3 removes it. Unchanged bytes therefore show that neither
    // edit reached the stream.
    s->layersSwapped = 1;
    s->InsertNode(nullptr, 1, 0.5, 0);
    s->DeleteNode(nullptr, 3, 0);
    ASSERT_NE(s->hintingBytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(s->hintingBytes, s->hintingBytes + s->hintingSize), before);
}

// Random point edits: while the stream lives every command names the point
// it named before, insertions never lose it, and it always passes the strict
// check; undo goes back to the starting bytes.
TEST_F(HintStreamUpkeep, RandomEditsKeepEveryCommandOnItsPoint)
{
    std::mt19937 rng(37);
    int32_t kept = 0, dropped = 0;
    for (int round = 0; round < 6; ++round) {
        auto g = ThreeContours();
        UNDOHISTORY history;
        std::vector<std::string> states{Bytes(*g)};
        for (int s = 0; s < 40 && g->count > 2; ++s) {
            if (g->hintingBytes == nullptr) {
                std::uniform_int_distribution<int32_t> node(0, g->count - 1);
                SetStream(*g, {{8, {node(rng), 0}},
                               {3, {node(rng), node(rng), -1, 0}},
                               {7, {g->count, 0}},
                               {7, {g->count + 1, 0}}});
                // SetStream is not a recorded edit, so without this replacement undo would be
                // compared with a state that lacks the new stream.
                states.back() = Bytes(*g); // the state the next edit starts from
            }
            const std::vector<Where> before = Named(*g);
            history.RecordChange(nullptr, g.get(), 7, kUndoContent);
            g->changed = 0;
            std::uniform_int_distribution<int32_t> node(0, g->count - 1), what(0, 5);
            std::uniform_real_distribution<double> t(0.0, 1.0);
            const int32_t i = node(rng);
            const int32_t nodesBefore = g->count;
            bool insertion = false;
            switch (what(rng)) {
            case 0:
                // Not into a quadratic point: splitting one moves the old point.
                if (g->GetNode(i)[0] != NODE_QCURVE)
                    insertion = g->InsertNode(nullptr, i, t(rng), t(rng) < 0.3 ? 3 : 0) >= 0;
                break;
            case 1:
                g->DeleteNode(nullptr, i, 0);
                break;
            case 2:
                g->DuplicateNode(nullptr, i);
                insertion = true;
                break;
            case 3: {
                int32_t at = i;
                const int32_t start = g->FindContourStart(i), end = g->FindContourEnd(i);
                const bool open = (Node::Header(g->GetNode(start)) & kContourMark) != 0;
                // A cut is tried on inner nodes of an open contour, where it has to succeed. On
                // other nodes the step makes no edit, and the checks below must still hold.
                if (open && i != start && i != end) {
                    EXPECT_EQ(g->CutAt(nullptr, at, 0), 1);
                    insertion = true;
                }
                break;
            }
            case 4:
                Node::Select(g->GetNode(i));
                g->DeleteFlaggedNodes();
                break;
            default:
                g->ReverseContours();
                insertion = true; // nothing is removed
                break;
            }
            // A stream may vanish only together with a node: a drop after an insertion, or with an
            // unchanged node count, is an error.
            if (g->hintingBytes != nullptr) {
                ++kept;
                ASSERT_TRUE(Sound(*g)) << "step " << s;
                ASSERT_EQ(Named(*g), before) << "step " << s;
            } else {
                ++dropped;
                EXPECT_FALSE(insertion) << "step " << s;
                EXPECT_LT(g->count, nodesBefore) << "step " << s;
            }
            states.push_back(Bytes(*g));
        }
        for (int s = static_cast<int>(states.size()) - 2; s >= 0; --s) {
            int32_t key = 7;
            uint8_t change = 0;
            std::unique_ptr<GLYPH> back(history.Undo(nullptr, g.get(), key, change));
            ASSERT_NE(back, nullptr);
            back->changed = 0;
            ASSERT_EQ(Bytes(*back), states[static_cast<size_t>(s)]) << "state " << s;
            g = std::move(back);
        }
        // The first pass replaced states.front() with the glyph that had its stream, so the start
        // that undo returns to is a hinted one.
        EXPECT_EQ(Bytes(*g), states.front());
        EXPECT_NE(g->hintingBytes, nullptr);
    }
    // Six rounds of up to 40 steps give 240 at most; the thresholds make sure both outcomes were
    // really exercised.
    EXPECT_GT(kept, 100);
    EXPECT_GT(dropped, 5);
}
