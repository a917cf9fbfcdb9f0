#!/usr/bin/python3
"""Builds a small TrueType font with fontTools' FontBuilder that carries the
TrueType hinting tables with chosen values:

- "I": the rectangle (50 0) (50 700) (250 700) (250 0), advance 300, left
  side bearing 50, instructions b0 01 21 (PUSHB[0] 1, POP); "II" places "I"
  twice (0 and 300);
- fpgm 2c (one byte), prep b0 00 21, cvt 0x1020 0x3040;
- maxp limits: maxZones 2, maxTwilightPoints 5, maxStorage 7,
  maxFunctionDefs 3, maxInstructionDefs 1, maxStackElements 64;
- gasp: up to 8 ppem 0x0002, then 0x000F;
- head: flags 0x001B, lowestRecPPEM 7, fontDirectionHint 1;
- hdmx at 12 and 16 ppem: .notdef 6 and 8, "I" 4 and 5, "II" 7 and 9;
- VDMX: a 2:1 ratio first (group 0: 10 ppem 8 -2), then 1:1 (group 1:
  12 ppem 10 -3, 14 ppem 12 -4);
- vhea and vmtx.

    make_hinted_font.py OUT
"""
import array
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram


def program(code):
    p = ttProgram.Program()
    p.fromBytecode(code)
    return p


def main():
    out = sys.argv[1]
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "I", "II"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x49: "I"})
    glyphs = {}
    for name in (".notdef", "I"):
        pen = TTGlyphPen(None)
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((250, 700))
        pen.lineTo((250, 0))
        pen.closePath()
        glyphs[name] = pen.glyph()
    glyphs["I"].program = program(b"\xb0\x01\x21")
    pen = TTGlyphPen(glyphs)
    pen.addComponent("I", (1, 0, 0, 1, 0, 0))
    pen.addComponent("I", (1, 0, 0, 1, 300, 0))
    glyphs["II"] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({".notdef": (300, 50), "I": (300, 50), "II": (600, 50)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupVerticalHeader(ascent=500, descent=-500)
    fb.setupVerticalMetrics({n: (1000, 100) for n in order})
    fb.setupNameTable({"familyName": "Pixmarque Hinted", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    font = fb.font
    font["fpgm"] = newTable("fpgm")
    font["fpgm"].program = program(b"\x2c")
    font["prep"] = newTable("prep")
    font["prep"].program = program(b"\xb0\x00\x21")
    font["cvt "] = newTable("cvt ")
    font["cvt "].values = array.array("h", [0x1020, 0x3040])
    maxp = font["maxp"]
    maxp.maxZones, maxp.maxTwilightPoints, maxp.maxStorage = 2, 5, 7
    maxp.maxFunctionDefs, maxp.maxInstructionDefs, maxp.maxStackElements = 3, 1, 64
    font["gasp"] = newTable("gasp")
    font["gasp"].gaspRange = {8: 0x0002, 0xFFFF: 0x000F}
    head = font["head"]
    head.flags, head.lowestRecPPEM, head.fontDirectionHint = 0x001B, 7, 1
    font["hdmx"] = newTable("hdmx")
    font["hdmx"].hdmx = {12: {".notdef": 6, "I": 4, "II": 7}, 16: {".notdef": 8, "I": 5, "II": 9}}
    vdmx = newTable("VDMX")
    vdmx.version = 1
    vdmx.ratRanges = [
        {"bCharSet": 1, "xRatio": 2, "yStartRatio": 1, "yEndRatio": 1, "groupIndex": 0},
        {"bCharSet": 1, "xRatio": 1, "yStartRatio": 1, "yEndRatio": 1, "groupIndex": 1},
    ]
    vdmx.numRatios = 2
    vdmx.groups = [{10: (8, -2)}, {12: (10, -3), 14: (12, -4)}]
    vdmx.numRecs = 2
    font["VDMX"] = vdmx
    font.save(out)


if __name__ == "__main__":
    main()
