#!/usr/bin/python3
"""Checks flattened cubics against exact Bézier evaluation.

Reads lines "x0 y0 x1 y1 x2 y2 x3 y3 m k  px py s ..." from standard input:
a cubic, the maximum steps m, and the k points the flattening wrote with their
step indexes. Every point must be the exact curve point at step s / n rounded
to nearest (halves up), where n is the step count the flattening rule gives
for the cubic (the last point's step), and the last point must be the end.
Prints the number of curves checked, or the first curve that fails."""
import math
import sys
from fractions import Fraction


def steps_for(pts, m):
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = pts
    L = (x1 - x0) ** 2 + (y1 - y0) ** 2 + (x2 - x1) ** 2 + (y2 - y1) ** 2 + (x3 - x2) ** 2 + (y3 - y2) ** 2
    if L > (16 * m * m) // 9:
        n = m
    elif L < 12:
        n = 2
    else:
        n = math.ceil(0.75 * math.sqrt(L) - 0.5)
    return L, max(1, min(n, 40))


def exact(pts, t):
    u = 1 - t
    w = (u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t)
    return [sum(wi * p[k] for wi, p in zip(w, pts)) for k in (0, 1)]


def round_half_up(v):
    return math.floor(v + Fraction(1, 2))


def main():
    checked = 0
    for number, line in enumerate(sys.stdin, 1):
        v = [int(s) for s in line.split()]
        pts = [(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])]
        m, k = v[8], v[9]
        written = [(v[10 + 3 * i], v[11 + 3 * i], v[12 + 3 * i]) for i in range(k)]
        L, n = steps_for(pts, m)
        if L < 2:
            want = 0 if pts[0] == pts[3] else 1
            if k != want or (k and written[0][:2] != pts[3]):
                print("line %d: short curve gave %r" % (number, written))
                return 1
        elif k:
            if written[-1] != (pts[3][0], pts[3][1], n):
                print("line %d: last point %r, want the end with step %d" % (number, written[-1], n))
                return 1
            previous = 0
            for x, y, s in written:
                want = [round_half_up(c) for c in exact(pts, Fraction(s, n))]
                if [x, y] != want or not previous < s <= n:
                    print("line %d: point %r at step %d/%d, exact rounds to %r" % (number, (x, y), s, n, want))
                    return 1
                previous = s
        checked += 1
    print(checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
