/*
 * Turns a multi-master outline into a one-master outline by taking one master's points or blending
 * the masters by weight, node by node, with each node's header carried over.
 */
#include <algorithm>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/MMWEIGHTS.h"

void Node::ExtractBlend(const uint8_t* n, int32_t masters, const MMWEIGHTS& weights, SPOINT* out)
{
    const int32_t blended = std::min(masters, weights.count);
    MMWEIGHTS w = weights;
    // BlendPoint gets the reduced count because row is filled only that far.
    w.count = blended;
    for (int32_t j = 0; j < Points(n); ++j) {
        SPOINT row[MAXMASTERS];
        for (int32_t m = 0; m < blended; ++m)
            row[m] = GetPoint(n, masters, j, m);
        out[j] = w.BlendPoint(row);
    }
}

CONTOUR::CONTOUR(const CONTOUR* source, int32_t master, const MMWEIGHTS* weights)
{
    Init(1);
    // Master -1 asks for a blend and so needs weights; bad arguments leave the empty one-master
    // outline made by Init.
    if (source == nullptr || master >= source->masters || master < -1 || (master == -1 && weights == nullptr))
        return;
    const int32_t m = source->masters;
    for (int32_t i = 0; i < source->count; ++i) {
        const uint8_t* node = source->GetNode(i);
        if (node == nullptr)
            break;
        SPOINT points[15];
        if (master >= 0)
            Node::ExtractMaster(node, m, master, points);
        else
            Node::ExtractBlend(node, m, *weights, points);
        NODEBUF one;
        one.Set(1, Node::Header(node), points);
        if (AppendNode(one.bytes) == nullptr)
            break;
    }
}
