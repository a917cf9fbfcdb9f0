#pragma once
// Tests on the nodes of an outline (master 0) that the automatic hinter is
// built from: index distance, nearly axis-aligned ends, curve points and the
// nearness of double links. Previous and next nodes wrap around the contour;
// a closing node that repeats the move node's point is skipped.
#include <cstdint>

#include "outline/engine/Geometry.h"

class CONTOUR;
class TTH_COMMAND;

// 0 for one node; in one contour |a - b|, or 1 for its move node and its
// last node; in different contours at least 2. Ends of -1 are looked up.
int32_t NodeDistance(const CONTOUR& contour, int32_t a, int32_t b, int32_t endA = -1, int32_t endB = -1);
// The node's neighbours on its contour (-1 when it has none).
int32_t PreviousNode(const CONTOUR& contour, int32_t node, int32_t start, int32_t end);
int32_t NextNode(const CONTOUR& contour, int32_t node, int32_t start, int32_t end);
int32_t IsNearlyAxisAligned(const CONTOUR& contour, int32_t node, int32_t start, int32_t end, int32_t vertical);
int32_t HasCloseNeighbours(const CONTOUR& contour, int32_t node, int32_t start, int32_t end);
// For a DOUBLELINKV: 1 when its first point lies within one node of node and
// at the target height (tolerance), 2 for its second point, else 0.
int32_t DoubleLinkVNear(const TTH_COMMAND& command, const CONTOUR& contour, int32_t tolerance, int32_t node,
                        SPOINT target, SPOINT origin, int32_t end);
// The same for a DOUBLELINKH along x (1 for either point).
int32_t DoubleLinkHNear(const TTH_COMMAND& command, const CONTOUR& contour, int32_t tolerance, int32_t node,
                        SPOINT target, SPOINT origin, int32_t end);
