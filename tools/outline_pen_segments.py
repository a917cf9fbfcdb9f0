#!/usr/bin/python3
"""Prints the segments fontTools' RecordingPen records for every glyph of a
TrueType font, with quadratic runs split at their implied on-curve midpoints.
Glyphs are drawn as the glyf table stores them: fontTools' glyph set would
move each glyph by its hmtx side bearing less its xMin, which the engine's
import does not do. Coordinates are doubled so that midpoints stay integral.

A contour without on-curve points (recorded as qCurveTo ending in None)
starts, as the importer makes it, at its last and first points' midpoint
truncated toward zero; the pen's own start is that midpoint unrounded.

Output, per glyph: "G index", then per contour "M x y", "L x y",
"Q cx cy ex ey", "C x1 y1 x2 y2 x3 y3" and "Z"."""
import sys

from fontTools.pens.basePen import decomposeQuadraticSegment
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont


def d(p):
    x, y = 2 * p[0], 2 * p[1]
    if x != int(x) or y != int(y):
        raise SystemExit("non-integral doubled point %r" % (p,))
    return "%d %d" % (x, y)


def truncated_mid(a, b):
    def half(v):
        return v // 2 if v >= 0 else -((-v) // 2)
    return (half(a[0] + b[0]), half(a[1] + b[1]))


def main():
    font = TTFont(sys.argv[1])
    glyf = font["glyf"]

    class StoredGlyph:
        def __init__(self, name):
            self.name = name

        def draw(self, pen):
            glyf[self.name].draw(pen, glyf)

    glyph_set = {name: StoredGlyph(name) for name in font.getGlyphOrder()}
    out = sys.stdout
    for index, name in enumerate(font.getGlyphOrder()):
        pen = DecomposingRecordingPen(glyph_set)
        glyph_set[name].draw(pen)
        out.write("G %d\n" % index)
        for op, args in pen.value:
            if op == "qCurveTo" and args[-1] is None:
                start = truncated_mid(args[-2], args[0])
                out.write("M %s\n" % d(start))
                op, args = "qCurveTo", tuple(args[:-1]) + (start,)
            if op == "moveTo":
                out.write("M %s\n" % d(args[0]))
            elif op == "lineTo":
                out.write("L %s\n" % d(args[0]))
            elif op == "qCurveTo":
                for control, end in decomposeQuadraticSegment(args):
                    out.write("Q %s %s\n" % (d(control), d(end)))
            elif op == "curveTo":
                out.write("C %s %s %s\n" % (d(args[0]), d(args[1]), d(args[2])))
            elif op in ("closePath", "endPath"):
                out.write("Z\n")
            else:
                raise SystemExit("unexpected pen operation %s" % op)


if __name__ == "__main__":
    main()
