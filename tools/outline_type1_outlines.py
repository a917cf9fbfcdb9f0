#!/usr/bin/python3
"""Writes what fontTools reads from Type 1 fonts (fontTools.t1Lib.T1Font,
outlines through a RecordingPen), for the Type 1 reader's agreement test.
Usage: outline_type1_outlines.py FONT...

Per font a line "F <path>", then per glyph "G <name> <advance width>" and its
pen operations: "M x y", "L x y", "C x1 y1 x2 y2 x3 y3", "K <base or accent
glyph> dx dy" for a seac component; closePath and endPath are left out."""
import sys

from fontTools.pens.recordingPen import RecordingPen
from fontTools.t1Lib import T1Font


def num(v):
    return ("%d" % v) if float(v).is_integer() else ("%.3f" % v)


def main():
    out = []
    for path in sys.argv[1:]:
        font = T1Font(path)
        font.parse()
        strings = font["CharStrings"]
        out.append("F %s" % path)
        for name in sorted(strings.keys()):
            cs = strings[name]
            pen = RecordingPen()
            cs.draw(pen)
            out.append("G %s %s" % (name, num(cs.width)))
            for op, args in pen.value:
                if op == "moveTo":
                    out.append("M %s %s" % tuple(num(v) for v in args[0]))
                elif op == "lineTo":
                    out.append("L %s %s" % tuple(num(v) for v in args[0]))
                elif op == "curveTo":
                    out.append("C " + " ".join(num(v) for p in args for v in p))
                elif op == "addComponent":
                    out.append("K %s %s %s" % (args[0], num(args[1][4]), num(args[1][5])))
    sys.stdout.write("\n".join(out) + "\n")


main()
