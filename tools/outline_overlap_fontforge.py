#!/usr/bin/env python3
"""Overlapping glyphs and FontForge's removeOverlap, for the overlap tests.

Usage: outline_overlap_fontforge.py FONT LIMIT [shifted]
       outline_overlap_fontforge.py FONT all
The second form prints "A <glyph index> <area>" for every glyph with an
outline: its area after removeOverlap, components decomposed.

Picks up to LIMIT glyphs of FONT whose outline overlaps itself once
flattened into one glyph: composites whose decomposed parts overlap, and
glyphs whose own contours overlap; with "shifted", every glyph united with a
copy of itself moved by a third of its width. Only glyphs whose area
removeOverlap changes are taken. For each it prints
    GLYPH <name> <area after removeOverlap>
    C                      one line a contour, then its points:
    P <x> <y> <on-curve 1/0>
    E
The points are those before overlap removal, in font units; quadratic
contours have their off-curve runs as stored (implied on-curve midpoints
are not written). The area is the exact signed area of FontForge's result
(counter-clockwise positive).
"""
import sys

import fontforge


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def contour_area(c):
    """Twice the exact signed area of a closed fontforge contour."""
    pts = [(p.x, p.y, p.on_curve) for p in c]
    n = len(pts)
    if n < 2:
        return 0.0
    start = next((i for i in range(n) if pts[i][2]), None)
    total = 0.0
    if c.is_quadratic:
        if start is None:
            # all off-curve: begin at an implied midpoint
            m = ((pts[-1][0] + pts[0][0]) / 2, (pts[-1][1] + pts[0][1]) / 2, True)
            pts = [m] + pts
            start = 0
            n = len(pts)
        seq = pts[start:] + pts[:start] + [pts[start]]
        cur = seq[0][:2]
        i = 1
        while i < len(seq):
            p = seq[i]
            if p[2]:
                total += cross(cur, p[:2])
                cur = p[:2]
                i += 1
                continue
            ctrl = p[:2]
            nxt = seq[i + 1]
            if nxt[2]:
                end = nxt[:2]
                i += 2
            else:
                end = ((ctrl[0] + nxt[0]) / 2, (ctrl[1] + nxt[1]) / 2)
                i += 1
            total += (2 * cross(cur, ctrl) + cross(cur, end) + 2 * cross(ctrl, end)) / 3
            cur = end
        return total
    seq = pts[start:] + pts[:start] + [pts[start]]
    cur = seq[0][:2]
    i = 1
    while i < len(seq):
        p = seq[i]
        if p[2]:
            total += cross(cur, p[:2])
            cur = p[:2]
            i += 1
            continue
        c1, c2, end = seq[i][:2], seq[i + 1][:2], seq[i + 2][:2]
        total += (6 * cross(cur, c1) + 3 * cross(cur, c2) + cross(cur, end) + 3 * cross(c1, c2) +
                  3 * cross(c1, end) + 6 * cross(c2, end)) / 10
        cur = end
        i += 3
    return total


def layer_area(layer):
    return sum(contour_area(c) for c in layer) / 2


def candidates(font, shifted):
    """Layers of glyphs flattened into one glyph, before overlap removal."""
    for g in font.glyphs():
        if shifted:
            # The glyph with a copy of itself moved by a third of its width.
            if g.references or len(g.foreground) == 0 or g.width <= 0:
                continue
            layer = g.foreground.dup()
            copy = g.foreground.dup()
            copy.transform((1, 0, 0, 1, round(g.width / 3), 37))
            layer += copy
            yield g.glyphname, layer
        elif len(g.references) >= 2:
            yield g.glyphname, decomposed(font, g)
        elif not g.references and len(g.foreground) >= 2:
            yield g.glyphname, g.foreground.dup()


def decomposed(font, g, depth=0):
    """The glyph's outline with its components, nested ones included."""
    layer = g.foreground.dup()
    if depth < 8:
        for name, matrix, _ in g.references:
            ref = decomposed(font, font[name], depth + 1)
            ref.transform(matrix)
            layer += ref
    return layer


def all_areas(font):
    """Every glyph's area after removeOverlap, components decomposed."""
    for g in font.glyphs():
        layer = decomposed(font, g)
        if len(layer) == 0:
            continue
        layer.removeOverlap()
        print('A %d %.3f' % (g.originalgid, layer_area(layer)))


def main():
    font = fontforge.open(sys.argv[1])
    if sys.argv[2] == 'all':
        all_areas(font)
        return
    limit = int(sys.argv[2])
    shifted = len(sys.argv) > 3 and sys.argv[3] == 'shifted'
    count = 0
    for name, layer in candidates(font, shifted):
        if count >= limit:
            break
        if any(p.x != int(p.x) or p.y != int(p.y) for c in layer for p in c):
            continue
        result = layer.dup()
        result.removeOverlap()
        # Only glyphs that really overlap.
        if abs(layer_area(result) - layer_area(layer)) < 1:
            continue
        print('GLYPH %s %.3f' % (name, layer_area(result)))
        for c in layer:
            print('C')
            for p in c:
                print('P %d %d %d' % (p.x, p.y, 1 if p.on_curve else 0))
        print('E')
        count += 1


if __name__ == '__main__':
    main()
