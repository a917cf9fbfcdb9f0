#!/usr/bin/env python3
"""Checks overlap-removal results against Shapely.

Reads blocks from a file:
    SET <name> <rule>          rule: nonzero (the inputs are counter-clockwise
                               simple polygons: their union) or evenodd (the
                               symmetric difference of the inputs)
    IN                         then one ring a line: "x,y x,y ..."
    OUT                        then the result's rings
    END
and prints one line per set: "<name> ok" or "<name> FAIL <reason>".
A result passes when no ring crosses itself (touching itself at a vertex is
allowed) and rings without area are passed over, and the area
of the symmetric difference between the result (its rings combined by
parity) and the expected region is within the rounding allowance: 0.3 unit
along the length of the result's rings.
"""
import sys
from functools import reduce

from shapely.geometry import LinearRing, Polygon
from shapely.ops import unary_union
from shapely.validation import make_valid


def rings_of(lines):
    rings = []
    for line in lines:
        pts = [tuple(int(v) for v in p.split(',')) for p in line.split()]
        if pts:
            rings.append(pts)
    return rings


def shoelace(r):
    return sum(r[i][0] * r[(i + 1) % len(r)][1] - r[(i + 1) % len(r)][0] * r[i][1] for i in range(len(r))) / 2.0


def xor_all(polys):
    return reduce(lambda a, b: a.symmetric_difference(b), polys, Polygon())


def check(name, rule, inputs, outputs):
    in_polys = [Polygon(r) for r in inputs if len(r) >= 3]
    for p in in_polys:
        if not p.is_valid:
            return 'input not simple'
    expected = unary_union(in_polys) if rule == 'nonzero' else xor_all(in_polys)
    perimeter = 0.0
    out_polys = []
    for r in outputs:
        # A sliver that collapsed when halved fills nothing.
        if len(r) < 3 or shoelace(r) == 0:
            continue
        ring = LinearRing(r)
        poly = make_valid(Polygon(r))
        # A ring may touch itself at a vertex but must not cross itself: its
        # signed area then equals the area of the region it bounds.
        signed = abs(Polygon(r).area) if ring.is_simple else abs(shoelace(r))
        if poly.area == 0 or abs(poly.area - signed) > 1e-6 * max(1.0, signed):
            return 'ring crosses itself: %s' % ' '.join('%d,%d' % p for p in r[:16])
        perimeter += ring.length
        out_polys.append(poly)
    got = xor_all(out_polys)
    diff = got.symmetric_difference(expected).area
    allowance = perimeter * 0.3 + 1.0
    if diff > allowance:
        return 'area differs by %.1f (allowance %.1f; expected %.1f, got %.1f)' % (
            diff, allowance, expected.area, got.area)
    return None


def main():
    lines = open(sys.argv[1]).read().splitlines()
    i = 0
    while i < len(lines):
        head = lines[i].split()
        i += 1
        if not head or head[0] != 'SET':
            continue
        name, rule = head[1], head[2]
        section, inputs, outputs = None, [], []
        while i < len(lines) and lines[i] != 'END':
            if lines[i] in ('IN', 'OUT'):
                section = lines[i]
            elif section == 'IN':
                inputs.append(lines[i])
            elif section == 'OUT':
                outputs.append(lines[i])
            i += 1
        i += 1
        reason = check(name, rule, rings_of(inputs), rings_of(outputs))
        print('%s %s' % (name, 'ok' if reason is None else 'FAIL ' + reason))


if __name__ == '__main__':
    main()
