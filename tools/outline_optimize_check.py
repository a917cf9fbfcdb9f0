#!/usr/bin/python3
"""Compares outlines that the outline optimizer cleaned up with the glyphs
they came from, as fontTools reads them from the font's glyf table (drawn as
stored, without the hmtx shift, composites decomposed).

Usage: outline_optimize_check.py FONT OURS MAX_MEAN MAX_DISTANCE MAX_AREA

OURS holds per glyph "G index" and its walk: "M x y", "L x y",
"Q cx cy ex ey", "C x1 y1 x2 y2 x3 y3" and "Z", coordinates doubled.
Both outlines are sampled with exact Bezier evaluation. A glyph fails when
the mean distance of its samples from the original outline exceeds
MAX_MEAN, when a sample of either outline lies farther than MAX_DISTANCE
from the other, or when the signed areas differ by more than MAX_AREA of
the original's. Prints one line per glyph and exits 1 on any failure."""
import math
import sys

from fontTools.pens.basePen import decomposeQuadraticSegment
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

STEPS = 16
CELL = 64.0


def cubic(p0, p1, p2, p3, t):
    u = 1 - t
    return (u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
            u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1])


def quad(p0, p1, p2, t):
    u = 1 - t
    return (u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1])


def sample(ops):
    """ops: list of (op, points) per contour -> list of closed polylines."""
    contours, current = [], None
    for op, pts in ops:
        if op == "M":
            current = [pts[0]]
            contours.append(current)
        elif op == "L":
            current.append(pts[0])
        elif op == "Q":
            p0 = current[-1]
            current.extend(quad(p0, pts[0], pts[1], k / STEPS) for k in range(1, STEPS + 1))
        elif op == "C":
            p0 = current[-1]
            current.extend(cubic(p0, pts[0], pts[1], pts[2], k / STEPS) for k in range(1, STEPS + 1))
    for c in contours:
        if c[0] != c[-1]:
            c.append(c[0])
    return [c for c in contours if len(c) > 1]


def area(contours):
    a = 0.0
    for c in contours:
        for (x0, y0), (x1, y1) in zip(c, c[1:]):
            a += x0 * y1 - x1 * y0
    return a / 2


class Segments:
    def __init__(self, contours):
        self.grid = {}
        for c in contours:
            for a, b in zip(c, c[1:]):
                x0, x1 = sorted((a[0], b[0]))
                y0, y1 = sorted((a[1], b[1]))
                for gx in range(int(math.floor(x0 / CELL)), int(math.floor(x1 / CELL)) + 1):
                    for gy in range(int(math.floor(y0 / CELL)), int(math.floor(y1 / CELL)) + 1):
                        self.grid.setdefault((gx, gy), []).append((a, b))

    def distance(self, p):
        gx, gy = int(math.floor(p[0] / CELL)), int(math.floor(p[1] / CELL))
        ring = 0
        best = math.inf
        while ring < 64:
            for i in range(gx - ring, gx + ring + 1):
                for j in range(gy - ring, gy + ring + 1):
                    if max(abs(i - gx), abs(j - gy)) != ring:
                        continue
                    for a, b in self.grid.get((i, j), ()):
                        best = min(best, point_segment(p, a, b))
            # Cells farther than this ring lie at least ring * CELL away.
            if best <= ring * CELL:
                return best
            ring += 1
        return best


def point_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / l2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def original(font, glyph_set, name):
    pen = DecomposingRecordingPen(glyph_set)
    glyph_set[name].draw(pen)
    ops = []
    for op, args in pen.value:
        if op == "qCurveTo" and args[-1] is None:
            mid = ((args[-2][0] + args[0][0]) / 2, (args[-2][1] + args[0][1]) / 2)
            ops.append(("M", [mid]))
            args = tuple(args[:-1]) + (mid,)
        if op == "moveTo":
            ops.append(("M", [args[0]]))
        elif op == "lineTo":
            ops.append(("L", [args[0]]))
        elif op == "qCurveTo":
            for control, end in decomposeQuadraticSegment(args):
                ops.append(("Q", [control, end]))
        elif op == "curveTo":
            ops.append(("C", list(args)))
    return ops


def read_ours(path):
    glyphs, ops = {}, None
    with open(path) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if parts[0] == "G":
                ops = glyphs.setdefault(int(parts[1]), [])
                continue
            if parts[0] == "Z":
                continue
            v = [int(x) / 2 for x in parts[1:]]
            ops.append((parts[0], [(v[k], v[k + 1]) for k in range(0, len(v), 2)]))
    return glyphs


def main():
    font = TTFont(sys.argv[1])
    max_mean, max_distance, max_area = (float(a) for a in sys.argv[3:6])
    glyf = font["glyf"]

    class StoredGlyph:
        def __init__(self, name):
            self.name = name

        def draw(self, pen):
            glyf[self.name].draw(pen, glyf)

    order = font.getGlyphOrder()
    glyph_set = {name: StoredGlyph(name) for name in order}
    failed = 0
    worst_mean = worst_distance = worst_area = 0.0
    ours = read_ours(sys.argv[2])
    for index, ops in sorted(ours.items()):
        theirs = sample(original(font, glyph_set, order[index]))
        mine = sample(ops)
        if not theirs or not mine:
            print("G %d: empty outline (ours %d contours, theirs %d)" % (index, len(mine), len(theirs)))
            failed += 1
            continue
        to_theirs, to_mine = Segments(theirs), Segments(mine)
        d_mine = [to_theirs.distance(p) for c in mine for p in c]
        d_theirs = [to_mine.distance(p) for c in theirs for p in c]
        mean = sum(d_mine) / len(d_mine)
        far = max(max(d_mine), max(d_theirs))
        a0, a1 = area(theirs), area(mine)
        da = abs(a1 - a0) / abs(a0) if a0 != 0 else abs(a1)
        worst_mean, worst_distance, worst_area = max(worst_mean, mean), max(worst_distance, far), max(worst_area, da)
        bad = mean > max_mean or far > max_distance or da > max_area
        failed += bad
        print("G %d %s mean %.2f far %.2f area %.4f%s" % (index, order[index], mean, far, da, " FAIL" if bad else ""))
    print("glyphs %d failed %d worst mean %.2f far %.2f area %.4f" %
          (len(ours), failed, worst_mean, worst_distance, worst_area))
    sys.exit(1 if failed or not ours else 0)


if __name__ == "__main__":
    main()
