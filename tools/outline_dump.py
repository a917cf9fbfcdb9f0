#!/usr/bin/python3
"""Prints the outlines, advance widths and Unicode map of an sfnt font as
fontTools reads them, in the text form the outline tests compare against.

    outline_dump.py FONT
One block per glyph in glyph order: "glyph ID NAME ADVANCE", then the
contours, components drawn in place ("M x y", "L x y", "Q x1 y1 x y", "C x1 y1 x2 y2 x y", "Z"; values
rounded with halves going down). Quadratic runs are split at their implied
on-curve midpoints; a contour of one point is a move alone. Then "U+CODE ID" per code of
the best Unicode subtable, by code.
"""
import math
import sys

from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont


def r(v):
    return str(int(math.ceil(v - 0.5)))


def contours(ops):
    out = []
    current = []
    for op, args in ops:
        if op == "moveTo":
            current = ["M " + " ".join(r(c) for c in args[0])]
        elif op == "lineTo":
            current.append("L " + " ".join(r(c) for c in args[0]))
        elif op == "curveTo":
            current.append("C " + " ".join(r(c) for p in args for c in p))
        elif op == "qCurveTo":
            pts = list(args)
            if pts[-1] is None:  # a contour of off-curve points only
                pts = pts[:-1]
                mid = ((pts[-1][0] + pts[0][0]) / 2, (pts[-1][1] + pts[0][1]) / 2)
                current = ["M " + r(mid[0]) + " " + r(mid[1])]
                pts = pts + [mid]
            for i in range(len(pts) - 1):
                end = pts[i + 1] if i == len(pts) - 2 else ((pts[i][0] + pts[i + 1][0]) / 2, (pts[i][1] + pts[i + 1][1]) / 2)
                current.append("Q " + " ".join(r(c) for c in pts[i]) + " " + " ".join(r(c) for c in end))
        elif op in ("closePath", "endPath"):
            if current:
                out.extend(current)
                out.append("Z")
            current = []
    return out


def draw_composite(font, name, pen):
    """A composite glyph drawn from its components' points as glyf stores
    them, moved as a whole so that its left side bearing is the one of hmtx
    (as FreeType draws it; fontTools' own drawing moves each simple component
    by its own bearing instead, and the composite not at all)."""
    glyf = font["glyf"]
    glyph = glyf[name]
    coords, ends, flags = glyph.getCoordinates(glyf)
    shift = font["hmtx"][name][1] - glyph.xMin
    start = 0
    for end in ends:
        pts = [((coords[i][0] + shift, coords[i][1]), flags[i] & 1) for i in range(start, end + 1)]
        start = end + 1
        if not pts:
            continue
        if not any(on for _, on in pts):
            pen.qCurveTo(*[p for p, _ in pts], None)
            pen.closePath()
            continue
        k = next(i for i, (_, on) in enumerate(pts) if on)
        pts = pts[k:] + pts[:k]
        pen.moveTo(pts[0][0])
        offs = []
        for p, on in pts[1:]:
            if not on:
                offs.append(p)
            elif offs:
                pen.qCurveTo(*offs, p)
                offs = []
            else:
                pen.lineTo(p)
        if offs:
            pen.qCurveTo(*offs, pts[0][0])
        pen.closePath()


def dump(font):
    """Prints the dump of an opened font."""
    glyphs = font.getGlyphSet()
    hmtx = font["hmtx"]
    order = font.getGlyphOrder()
    for gid, name in enumerate(order):
        pen = DecomposingRecordingPen(glyphs)
        if "glyf" in font and font["glyf"][name].isComposite():
            draw_composite(font, name, pen)
        else:
            glyphs[name].draw(pen)
        print("glyph", gid, name, hmtx[name][0])
        for line in contours(pen.value):
            print(line)
    ids = {n: i for i, n in enumerate(order)}
    for code, name in sorted(font.getBestCmap().items()):
        print("U+%04X %d" % (code, ids[name]))


def main():
    dump(TTFont(sys.argv[1]))


if __name__ == "__main__":
    main()
