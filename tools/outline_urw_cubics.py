#!/usr/bin/python3
"""Writes the cubic segments of URW base35 Type 1 glyphs, read with fontTools,
with the number of quadratic pieces fontTools.cu2qu needs for each at a few
errors. The fixture tests/data/outline/urw_cubics.txt comes from

    tools/outline_urw_cubics.py > tests/data/outline/urw_cubics.txt

Each line: x0 y0 x1 y1 x2 y2 x3 y3, then cu2qu's piece counts at the errors
of the header line."""
import sys

from fontTools.cu2qu import curve_to_quadratic
from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font

FOLDER = "/usr/share/fonts/type1/urw-base35/"
FONTS = ["NimbusSans-Regular.t1", "NimbusRoman-Italic.t1", "URWBookman-Light.t1", "C059-Bold.t1",
         "Z003-MediumItalic.t1"]
GLYPHS = [chr(c) for c in range(ord("a"), ord("z") + 1)] + [chr(c) for c in range(ord("A"), ord("Z") + 1)] + \
    ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ampersand", "at",
     "question", "dollar", "percent", "section", "paragraph", "germandbls", "oe", "ae"]
ERRORS = [1.0, 1.5, 2.0]


def main():
    out = sys.stdout
    out.write("# errors %s\n" % " ".join(repr(e) for e in ERRORS))
    for name in FONTS:
        font = T1Font(FOLDER + name)
        font.parse()
        strings = font["CharStrings"]
        for glyph in GLYPHS:
            if glyph not in strings:
                continue
            pen = RecordingPen()
            strings[glyph].draw(pen)
            current = None
            for op, args in pen.value:
                if op == "moveTo" or op == "lineTo":
                    current = args[0]
                elif op == "curveTo":
                    pts = [current] + list(args)
                    current = args[-1]
                    if any(v != int(v) for p in pts for v in p):
                        continue
                    counts = [len(curve_to_quadratic(pts, e)) - 2 for e in ERRORS]
                    out.write(" ".join("%d" % v for p in pts for v in p))
                    out.write(" " + " ".join("%d" % c for c in counts) + "\n")


if __name__ == "__main__":
    main()
