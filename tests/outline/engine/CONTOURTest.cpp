/*
 * Tests the contour container, which packs nodes of varying length into one buffer and finds them
 * through an index of offsets. Each node holds a kind, flags and its points, with one copy of
 * every point per master. The tests build small outlines through the helpers below, then check
 * sizes, range edits, sticky errors, queries, scaling and the selection stream. The last one runs
 * thousands of random edits on a contour and on a plain vector side by side, which shows up any
 * drift between buffer, index and cached state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"

namespace {

// Appends a node of one kind with the same point in every master (points
// given for master 0; master m adds 10 * m to x).
uint8_t* Append(CONTOUR& c, uint8_t kind, std::vector<SPOINT> pts, uint16_t flags = 0)
{
    // Points are laid out point by point, with all masters of one point together. For two masters,
    // (1, 2) is stored as (1, 2), (11, 2).
    NODEBUF nb;
    std::vector<SPOINT> all;
    for (const SPOINT& p : pts)
        for (int32_t m = 0; m < c.masters; ++m)
            all.push_back(SPOINT::Make(p.x + 10 * m, p.y));
    nb.Set(c.masters, static_cast<uint16_t>(kind | flags), all.data());
    return c.AppendNode(nb.bytes);
}

std::vector<uint8_t> Kinds(const CONTOUR& c)
{
    std::vector<uint8_t> k;
    for (int32_t i = 0; i < c.count; ++i)
        k.push_back(c.GetNode(i)[0]);
    return k;
}

// A square contour and a triangle with a curve: 7 nodes.
void Build(CONTOUR& c)
{
    Append(c, NODE_MOVE, {{0, 0}});
    Append(c, NODE_LINE, {{100, 0}});
    Append(c, NODE_LINE, {{100, 100}});
    Append(c, NODE_LINE, {{0, 100}});
    Append(c, NODE_MOVE, {{200, 0}}, kContourMark);
    Append(c, NODE_CURVE, {{300, 0}, {220, -50}, {280, -50}});
    Append(c, NODE_QCURVE, {{250, 80}});
}

} // namespace

TEST(CONTOUR, GrowStepAndNodeSizes)
{
    CONTOUR one(1), two(2);
    EXPECT_EQ(one.growStep, 40);
    EXPECT_EQ(two.growStep, 72);
    uint8_t* n = Append(two, NODE_MOVE, {{1, 2}});
    ASSERT_NE(n, nullptr);
    // A node takes 2 bytes plus 4 for each point in each master: 2 + 4 * 2 = 10 for this move, and
    // 2 + 4 * 3 * 2 = 26 for the curve below.
    EXPECT_EQ(two.used, 2 + 4 * 2);
    Append(two, NODE_CURVE, {{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(two.used, 10 + 26);
    // Master 1 is shifted by 10, so the x of 1 reads back as 11.
    EXPECT_EQ(Node::GetPoint(two.GetNode(0), 2, 0, 1).x, 11);
    EXPECT_EQ(Node::GetPoint(two.GetNode(1), 2, 2, 0).y, 3);
}

TEST(CONTOUR, GetNodeBoundsAndIndexUpkeep)
{
    CONTOUR c(1);
    EXPECT_EQ(c.GetNode(0), nullptr);
    Build(c);
    EXPECT_EQ(c.count, 7);
    EXPECT_EQ(c.GetNode(7), nullptr);
    EXPECT_EQ(c.GetNode(-1), nullptr);
    EXPECT_EQ(c.GetNode(5)[0], NODE_CURVE);
    EXPECT_EQ(c.indexValid, 1);

    NODEBUF nb;
    SPOINT p{50, 50};
    nb.Set(1, NODE_LINE, &p);
    // The new node takes position 2 and pushes the later ones up by one, so the last node, with x
    // = 250, moves from 6 to 7.
    c.InsertNode(nb.bytes, 2);
    EXPECT_EQ(Kinds(c), (std::vector<uint8_t>{NODE_MOVE, NODE_LINE, NODE_LINE, NODE_LINE, NODE_LINE, NODE_MOVE,
                                              NODE_CURVE, NODE_QCURVE}));
    EXPECT_EQ(Node::GetPoint(c.GetNode(2), 1, 0, 0).x, 50);
    EXPECT_EQ(Node::GetPoint(c.GetNode(7), 1, 0, 0).x, 250);
    c.RemoveNode(2);
    EXPECT_EQ(Node::GetPoint(c.GetNode(2), 1, 0, 0).y, 100);
    // The index kept up to date agrees with a rebuilt one.
    std::vector<uint16_t> kept = c.index;
    // A wrong offset left behind by an insertion or removal would differ from this fresh scan of
    // the buffer.
    c.BuildIndex();
    EXPECT_EQ(kept, c.index);
}

TEST(CONTOUR, RemovingTheOnlyNodeFreesTheBuffer)
{
    CONTOUR c(1);
    Append(c, NODE_MOVE, {{1, 1}});
    c.RemoveNode(0);
    EXPECT_EQ(c.buffer, nullptr);
    EXPECT_EQ(c.capacity, 0);
    EXPECT_EQ(c.count, 0);
}

TEST(CONTOUR, MastersMismatchIsSticky)
{
    CONTOUR a(1), b(2);
    Append(b, NODE_MOVE, {{1, 1}});
    b.AppendNode(b.GetNode(0)); // copy of its own node
    EXPECT_EQ(b.count, 2);
    // One master cannot take nodes made for two, since their sizes differ; nothing is copied and
    // the error is set.
    a.AppendNodesFrom(&b, 0, 2);
    EXPECT_EQ(a.error, kContourMasters);
    EXPECT_EQ(a.count, 0);
    NODEBUF nb;
    nb.Set(1, NODE_MOVE, nullptr);
    // The node itself fits, but the earlier error still blocks the append until Init clears it.
    EXPECT_EQ(a.AppendNode(nb.bytes), nullptr);
    a.Init(1);
    EXPECT_NE(a.AppendNode(nb.bytes), nullptr);
}

TEST(CONTOUR, RangeOperations)
{
    CONTOUR src(1);
    Build(src);
    CONTOUR dst(1);
    // Starting at node 4, only three nodes remain, so the count of 100 is cut to 3 without an
    // error.
    dst.AppendNodesFrom(&src, 4, 100); // more than the source has
    EXPECT_EQ(dst.error, 0);
    EXPECT_EQ(Kinds(dst), (std::vector<uint8_t>{NODE_MOVE, NODE_CURVE, NODE_QCURVE}));
    // The arguments are the target position, the first source node and the count: the square goes
    // in front of the triangle and completes the copy.
    dst.InsertNodesFrom(&src, 0, 0, 4);
    EXPECT_EQ(dst.count, 7);
    EXPECT_TRUE(dst.Equals(src));
    dst.RemoveNodes(1, 3);
    EXPECT_EQ(Kinds(dst), (std::vector<uint8_t>{NODE_MOVE, NODE_MOVE, NODE_CURVE, NODE_QCURVE}));
    // A count that runs too far is cut, but a start beyond the last node is an error.
    dst.RemoveNodes(10, 2);
    EXPECT_EQ(dst.error, kContourNoNode);
}

TEST(CONTOUR, CopyTakeBufferAndQueries)
{
    CONTOUR a(1);
    Build(a);
    CONTOUR b(&a);
    EXPECT_EQ(b.Equals(a), 1);
    EXPECT_EQ(b.IsSameStructure(a), 1);
    EXPECT_EQ(a.CountContours(), 2);
    // Square: 3 lines plus the implied close; second: curve, qcurve, close.
    EXPECT_EQ(a.CountPoints(), 4 + 3);
    EXPECT_EQ(a.HasCubic(), 1);
    EXPECT_EQ(a.HasQuadratic(), 1);
    EXPECT_EQ(a.HasMarkedContour(), 1);
    // The marked contour comes back as a new object that the caller must delete.
    CONTOUR* marked = a.ExtractMarked();
    EXPECT_EQ(marked->count, 3);
    delete marked;
    EXPECT_EQ(a.FindContourStart(6), 4);
    EXPECT_EQ(a.FindContourEnd(1), 3);
    EXPECT_EQ(a.InDifferentContours(2, 5), 1);
    // The bounds cover the stored points, not just the drawn curve, so the curve's points at y =
    // -50 and x = 300 set the limits.
    SRECT r = a.GetBounds(0);
    EXPECT_EQ(r.xMin, 0);
    EXPECT_EQ(r.yMin, -50);
    EXPECT_EQ(r.xMax, 300);
    EXPECT_EQ(r.yMax, 100);

    CONTOUR c(1);
    c.TakeBuffer(&b);
    EXPECT_EQ(c.count, 7);
    // After the handover only the receiver owns the buffer; otherwise both destructors would free
    // it.
    EXPECT_EQ(b.ownsBuffer, 0);
    c.TakeBuffer(nullptr);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.buffer, nullptr);
    SRECT e = c.GetBounds(0);
    EXPECT_TRUE(e.IsEmpty());
    // An empty contour keeps the starting minimum, the largest 16-bit value, so callers should
    // test IsEmpty before using the numbers.
    EXPECT_EQ(e.xMin, 32767);
}

TEST(CONTOUR, ScaleRoundsHalvesDown)
{
    CONTOUR c(1);
    Append(c, NODE_MOVE, {{3, -3}});
    c.ScaleNodes(-1, 0.5, 0, -1);
    SPOINT p = Node::GetPoint(c.GetNode(0), 1, 0, 0);
    // 1.5 becomes 1 and -1.5 becomes -2: halves go towards negative infinity, where cutting
    // towards zero would give -1. The offset then makes 11 and 18.
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, -2);
    c.OffsetNodes(0, SPOINT{10, 20}, 0, -1);
    p = Node::GetPoint(c.GetNode(0), 1, 0, 0);
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 18);
}

TEST(CONTOUR, SelectionStream)
{
    CONTOUR c(1);
    for (int i = 0; i < 40; ++i)
        Append(c, i == 0 ? NODE_MOVE : NODE_LINE, {{static_cast<int16_t>(i), 0}});
    // With 40 nodes the selection runs past 32 entries; 31 and 32 lie on either side of that
    // boundary, and 0 and 39 are the two ends.
    for (int i : {0, 5, 31, 32, 39})
        Node::Select(c.GetNode(i));
    EXPECT_EQ(c.CountSelected(), 5);
    BYTESTREAM out;
    out.Allocate(16);
    out.growable = 1;
    EXPECT_EQ(c.WriteSelection(out), 1);
    // Clearing the flags first makes sure the five counted below come from the stream.
    c.DeselectAll();
    BYTESTREAM in;
    in.Attach(out.start, out.Tell());
    c.ReadSelection(in);
    int32_t last = -1;
    EXPECT_EQ(c.CountSelected(&last), 5);
    EXPECT_EQ(last, 39);
    // Nodes 31 and 32 are both selected, so both forms of the question say yes. Node 5 is selected
    // but node 4 is not, and the form with 1 says no.
    EXPECT_EQ(c.IsPartSelected(32, 0, 1.0), 1);
    EXPECT_EQ(c.IsPartSelected(32, 1, 1.0), 1);
    EXPECT_EQ(c.IsPartSelected(5, 1, 1.0), 0);
    EXPECT_EQ(c.IsPartSelected(0, 0, 0.5), 1); // move node: previous is the contour's last
}

TEST(CONTOUR, RefusesBuffersBeyondTheIndexReach)
{
    CONTOUR c(1);
    NODEBUF nb;
    nb.Set(1, NODE_LINE, nullptr);
    int32_t n = 0;
    while (c.AppendNode(nb.bytes) != nullptr)
        ++n;
    EXPECT_EQ(c.error, kContourNoMemory);
    // A line node with one master takes 2 + 4 = 6 bytes, so the loop stops at the last whole node
    // below the limit.
    EXPECT_EQ(n, kContourMaxBytes / 6);
    EXPECT_NE(c.GetNode(n - 1), nullptr);
    c.FreeIndex();
    // The error stops appends only; existing nodes can still be read and indexed again.
    EXPECT_EQ(c.BuildIndex(), n);
}

// Random node edits against a plain list of nodes: the packed buffer, the
// node index kept up to date and the last-node cache must agree with it.
TEST(CONTOUR, EditsAgreeWithAPlainNodeList)
{
    struct ModelNode
    {
        uint8_t kind;
        std::vector<SPOINT> points; // points * masters
    };
    const int32_t masters = 2;
    std::vector<ModelNode> model;
    CONTOUR c(masters);
    // A fixed seed makes every run perform the same edits, so a reported step number can be
    // reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // cycles. The argument must not be 0.
        return (seed >> 16) % n;
    };
    const uint8_t kinds[] = {NODE_MOVE, NODE_LINE, NODE_CURVE, NODE_QCURVE};
    auto makeNode = [&]() {
        ModelNode m;
        m.kind = kinds[next(4)];
        // The low four bits of the kind give the number of points. Kinds follow each other in
        // random order, since the packing does not depend on a contour starting with a move.
        for (int32_t i = 0; i < (m.kind & 0x0F) * masters; ++i)
            m.points.push_back(SPOINT::Make(static_cast<int32_t>(next(2000)) - 1000, static_cast<int32_t>(next(2000)) - 1000));
        return m;
    };
    auto toBuf = [&](const ModelNode& m, NODEBUF& nb) { nb.Set(masters, m.kind, m.points.data()); };
    for (int step = 0; step < 3000; ++step) {
        uint32_t op = next(7);
        int32_t n = static_cast<int32_t>(model.size());
        // An empty list always gets an append, so the branches below can pick a node or remove the
        // last one without checking for emptiness.
        if (op <= 1 || n == 0) {
            ModelNode m = makeNode();
            NODEBUF nb;
            toBuf(m, nb);
            ASSERT_NE(c.AppendNode(nb.bytes), nullptr);
            model.push_back(m);
        } else if (op == 2) {
            int32_t at = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
            ModelNode m = makeNode();
            NODEBUF nb;
            toBuf(m, nb);
            ASSERT_NE(c.InsertNode(nb.bytes, at), nullptr);
            model.insert(model.begin() + at, m);
        } else if (op == 3) {
            int32_t at = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
            c.RemoveNode(at);
            model.erase(model.begin() + at);
        } else if (op == 4 && n > 2) {
            int32_t first = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
            int32_t k = 2 + static_cast<int32_t>(next(3));
            c.RemoveNodes(first, k);
            // The model cuts the range at its end just as RemoveNodes does: from node 8 of 10, a
            // count of 4 removes two.
            model.erase(model.begin() + first, model.begin() + std::min(n, first + k));
        } else if (op == 5 && n < 60) {
            // The source is a copy, so its nodes stay in place while the target shifts its own.
            // Beyond 60 nodes no blocks are added, which keeps the list short.
            CONTOUR copy(&c);
            int32_t first = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
            int32_t k = 2 + static_cast<int32_t>(next(3));
            int32_t at = static_cast<int32_t>(next(static_cast<uint32_t>(n)));
            std::vector<ModelNode> block(model.begin() + first, model.begin() + std::min(n, first + k));
            c.InsertNodesFrom(&copy, at, first, k);
            model.insert(model.begin() + at, block.begin(), block.end());
        } else if (op == 6) {
            c.RemoveLastNode();
            model.pop_back();
        }
        ASSERT_EQ(c.error, 0) << step;
        ASSERT_EQ(c.count, static_cast<int32_t>(model.size())) << step;
        if (step % 3 == 0)
            c.FreeIndex(); // some steps run on a rebuilt index
        // Going backwards asks for the last node first, straight after an edit, when a stale
        // last-node cache or index would show.
        for (int32_t i = static_cast<int32_t>(model.size()) - 1; i >= 0; --i) {
            const uint8_t* node = c.GetNode(i);
            ASSERT_NE(node, nullptr) << step << " node " << i;
            ASSERT_EQ(node[0], model[static_cast<size_t>(i)].kind) << step << " node " << i;
            for (int32_t j = 0; j < (node[0] & 0x0F); ++j)
                for (int32_t m = 0; m < masters; ++m)
                    ASSERT_EQ(Node::GetPoint(node, masters, j, m).Packed(),
                              model[static_cast<size_t>(i)].points[static_cast<size_t>(j * masters + m)].Packed())
                        << step << " node " << i;
        }
    }
}
