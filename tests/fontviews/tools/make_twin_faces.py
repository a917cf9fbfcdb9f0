#!/usr/bin/python3
"""Writes the faces of the face-listing tests into a folder (python3-fonttools):

- twins.ttc: two faces of the families "Twin Sans" and "Twin Sans Mono"
  whose first full names (fontconfig's, the Windows names) are both "Twin
  Sans"; the second's Macintosh full name is "Twin Sans Mono". So
  fonts-wqy-microhei names its two faces;
- twin-copy.ttf: the first face again, in a file of its own (one font
  installed twice).

    make_twin_faces.py FOLDER
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.ttCollection import TTCollection


def face(family, full_names, advance):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "A", "space"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x20: "space"})
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((advance - 50, 0))
    pen.closePath()
    box = pen.glyph()
    fb.setupGlyf({".notdef": box, "A": box, "space": TTGlyphPen(None).glyph()})
    fb.setupHorizontalMetrics({n: (advance, 50) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"}, mac=True)
    name = fb.font["name"]
    mac, windows = full_names
    name.setName(mac, 4, 1, 0, 0)
    name.setName(windows, 4, 3, 1, 0x409)
    fb.setupOS2()
    fb.setupPost()
    return fb.font


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sans = face("Twin Sans", ("Twin Sans", "Twin Sans"), 600)
    mono = face("Twin Sans Mono", ("Twin Sans Mono", "Twin Sans"), 500)
    collection = TTCollection()
    collection.fonts = [sans, mono]
    collection.save(os.path.join(out, "twins.ttc"))
    face("Twin Sans", ("Twin Sans", "Twin Sans"), 600).save(os.path.join(out, "twin-copy.ttf"))


if __name__ == "__main__":
    main()
