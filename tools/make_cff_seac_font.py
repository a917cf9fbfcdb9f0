#!/usr/bin/python3
"""Builds a small OpenType font of CFF outlines (fontTools' FontBuilder)
whose accented letters are made by endchar with four arguments, the CFF
form of seac: "A" and "o" drawn, "acute" and "dieresis" drawn above the x
height, "Aacute", "Adieresis", "oacute" and "odieresis" made of a base and
an accent by their StandardEncoding codes.

    make_cff_seac_font.py OUT
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen

# StandardEncoding codes.
CODES = {"A": 65, "o": 111, "acute": 194, "dieresis": 200}


def drawn(width, draw):
    pen = T2CharStringPen(width, None)
    draw(pen)
    return pen.getCharString()


def letter_a(pen):
    pen.moveTo((20, 0))
    pen.lineTo((120, 0))
    pen.lineTo((200, 220))
    pen.lineTo((420, 220))
    pen.lineTo((500, 0))
    pen.lineTo((600, 0))
    pen.lineTo((360, 700))
    pen.lineTo((260, 700))
    pen.closePath()
    pen.moveTo((235, 310))
    pen.lineTo((310, 540))
    pen.lineTo((385, 310))
    pen.closePath()


def letter_o(pen):
    pen.moveTo((280, -12))
    pen.curveTo((420, -12), (520, 100), (520, 250))
    pen.curveTo((520, 400), (420, 512), (280, 512))
    pen.curveTo((140, 512), (40, 400), (40, 250))
    pen.curveTo((40, 100), (140, -12), (280, -12))
    pen.closePath()
    pen.moveTo((280, 80))
    pen.curveTo((190, 80), (135, 150), (135, 250))
    pen.curveTo((135, 350), (190, 420), (280, 420))
    pen.curveTo((370, 420), (425, 350), (425, 250))
    pen.curveTo((425, 150), (370, 80), (280, 80))
    pen.closePath()


def acute(pen):
    pen.moveTo((110, 560))
    pen.lineTo((180, 560))
    pen.lineTo((290, 700))
    pen.lineTo((200, 700))
    pen.closePath()


def dieresis(pen):
    for x in (40, 210):
        pen.moveTo((x, 580))
        pen.lineTo((x + 90, 580))
        pen.lineTo((x + 90, 670))
        pen.lineTo((x, 670))
        pen.closePath()


def composite(width, base, accent, adx, ady):
    # endchar with adx ady bchar achar: the width first, as a glyph's first
    # operator takes it.
    return T2CharString(program=[width, adx, ady, CODES[base], CODES[accent], "endchar"])


def main():
    fb = FontBuilder(1000, isTTF=False)
    order = [".notdef", "A", "o", "acute", "dieresis", "Aacute", "Adieresis", "oacute", "odieresis"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x6F: "o", 0xB4: "acute", 0xA8: "dieresis", 0xC1: "Aacute",
                          0xC4: "Adieresis", 0xF3: "oacute", 0xF6: "odieresis"})
    advances = {".notdef": 500, "A": 620, "o": 560, "acute": 330, "dieresis": 340, "Aacute": 620,
                "Adieresis": 620, "oacute": 560, "odieresis": 560}
    charstrings = {
        ".notdef": drawn(500, lambda pen: None),
        "A": drawn(620, letter_a),
        "o": drawn(560, letter_o),
        "acute": drawn(330, acute),
        "dieresis": drawn(340, dieresis),
        "Aacute": composite(620, "A", "acute", 160, 190),
        "Adieresis": composite(620, "A", "dieresis", 140, 190),
        "oacute": composite(560, "o", "acute", 110, 0),
        "odieresis": composite(560, "o", "dieresis", 100, -10),
    }
    fb.setupCFF("PixmarqueCffSeac", {"FullName": "Pixmarque CFF Seac"}, charstrings, {})
    fb.setupHorizontalMetrics({n: (advances[n], 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pixmarque CFF Seac", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(sys.argv[1])


if __name__ == "__main__":
    main()
