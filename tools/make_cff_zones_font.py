#!/usr/bin/python3
"""Builds a small CFF OpenType font with fontTools' FontBuilder whose Top and
Private DICTs carry chosen values: FontBBox -20 -250 800 900 (kept as given,
not recomputed), FontMatrix 0.001 0 0.00025 0.001 0 0, BlueValues -15 0 500
515 700 712 and OtherBlues -250 -235. "I" is a rectangle.

    make_cff_zones_font.py OUT [MMFX]
With a second argument the font also holds an "MMFX" table of 8 bytes.
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib import newTable


def main():
    out = sys.argv[1]
    fb = FontBuilder(1000, isTTF=False)
    order = [".notdef", "I"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x49: "I"})
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(300, None)
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((250, 700))
        pen.lineTo((250, 0))
        pen.closePath()
        charstrings[name] = pen.getCharString()
    fb.setupCFF("PixmarqueZones", {"FullName": "Pixmarque Zones", "FontBBox": [-20, -250, 800, 900],
                                   "FontMatrix": [0.001, 0, 0.00025, 0.001, 0, 0]},
                charstrings, {"BlueValues": [-15, 0, 500, 515, 700, 712], "OtherBlues": [-250, -235]})
    fb.setupHorizontalMetrics({n: (300, 50) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pixmarque Zones", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    if len(sys.argv) > 2:
        mmfx = newTable("MMFX")
        mmfx.data = bytes([0, 1, 0, 0, 0, 0, 0, 0])
        fb.font["MMFX"] = mmfx
    fb.font.recalcBBoxes = False
    fb.save(out)


if __name__ == "__main__":
    main()
