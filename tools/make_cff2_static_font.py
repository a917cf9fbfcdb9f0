#!/usr/bin/python3
"""Builds a small CFF2 font without variations with fontTools' FontBuilder
(setupCFF2): ".notdef" and "I" rectangles, "O" a contour of cubics, and two
glyphs that draw nothing, "space" and "nbspace", whose CFF2 charstrings are
empty. hmtx gives the advances, cmap the codes, post the names.

    make_cff2_static_font.py OUT
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen


def main():
    fb = FontBuilder(1000, isTTF=False)
    order = [".notdef", "space", "I", "O", "nbspace"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x20: "space", 0x49: "I", 0x4F: "O", 0xA0: "nbspace"})
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(None, None, CFF2=True)
        if name in (".notdef", "I"):
            pen.moveTo((50, 0))
            pen.lineTo((50, 700))
            pen.lineTo((250, 700))
            pen.lineTo((250, 0))
            pen.closePath()
        elif name == "O":
            pen.moveTo((350, 0))
            pen.curveTo((550, 0), (640, 200), (640, 350))
            pen.curveTo((640, 500), (550, 700), (350, 700))
            pen.curveTo((150, 700), (40, 500), (40, 350))
            pen.curveTo((40, 200), (150, 0), (350, 0))
            pen.closePath()
        charstrings[name] = pen.getCharString()
    fb.setupCFF2(charstrings)
    fb.setupHorizontalMetrics({".notdef": (500, 50), "space": (260, 0), "I": (300, 50), "O": (690, 40),
                               "nbspace": (265, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pixmarque Static", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(sys.argv[1])


if __name__ == "__main__":
    main()
