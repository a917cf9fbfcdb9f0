#!/usr/bin/python3
"""Compares quadratic piece counts with fontTools.cu2qu at the same error.

Reads lines "x0 y0 x1 y1 x2 y2 x3 y3 n e" from standard input: a cubic, the
number of quadratic pieces another converter used for it and the largest
distance of its result from the cubic. For each, asks cu2qu for the pieces it
needs at that error. Prints: curves, our total, cu2qu's total, curves where
ours has more pieces, and the largest excess."""
import sys

from fontTools.cu2qu import curve_to_quadratic


def main():
    curves = ours = theirs = more = 0
    excess = 0
    for line in sys.stdin:
        v = line.split()
        p = [int(x) for x in v[:8]]
        n, e = int(v[8]), float(v[9])
        c = len(curve_to_quadratic([(p[0], p[1]), (p[2], p[3]), (p[4], p[5]), (p[6], p[7])], max(e, 0.01))) - 2
        curves += 1
        ours += n
        theirs += c
        if n > c:
            more += 1
            excess = max(excess, n - c)
    print(curves, ours, theirs, more, excess)


if __name__ == "__main__":
    main()
