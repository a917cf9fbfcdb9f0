#!/usr/bin/python3
"""Builds a small TrueType variable font with fontTools' varLib whose
composite glyphs move their components with the weight: "II" places "I"
twice, the second one further right as the stem grows; "Iup" places "I"
once, raised and shifted, its component without ROUND_XY_TO_GRID and
followed by instructions; "empty" before them has neither outline nor
advance. Two masters on one weight axis (100 to 900,
default 100).

    make_variable_composite_font.py OUT
"""
import os
import sys
import tempfile

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools import varLib
from fontTools.ttLib.tables import ttProgram


def master(path, stem):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "empty", "I", "II", "Iup"])
    fb.setupCharacterMap({0x49: "I"})
    glyphs = {"empty": TTGlyphPen(None).glyph()}
    for name, width in ((".notdef", 400), ("I", 100 + stem)):
        pen = TTGlyphPen(None)
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((50 + width - 100, 700))
        pen.lineTo((50 + width - 100, 0))
        pen.closePath()
        glyphs[name] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("I", (1, 0, 0, 1, 0, 0))
    pen.addComponent("I", (1, 0, 0, 1, 100 + stem, 0))
    glyphs["II"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("I", (1, 0, 0, 1, stem // 2, 100 + stem))
    glyphs["Iup"] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({".notdef": (400, 50), "empty": (0, 0), "I": (200 + stem, 50), "II": (300 + 2 * stem, 50),
                               "Iup": (200 + stem, 50 + stem // 2)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pixmarque Composite", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)


def main():
    out = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        thin = os.path.join(tmp, "thin.ttf")
        black = os.path.join(tmp, "black.ttf")
        master(thin, 20)
        master(black, 200)
        doc = DesignSpaceDocument()
        axis = AxisDescriptor()
        axis.tag, axis.name = "wght", "Weight"
        axis.minimum, axis.default, axis.maximum = 100, 100, 900
        doc.addAxis(axis)
        for path, weight in ((thin, 100), (black, 900)):
            s = SourceDescriptor()
            s.path = path
            s.location = {"Weight": weight}
            doc.addSource(s)
        font, _, _ = varLib.build(doc)
        iup = font["glyf"]["Iup"]
        iup.components[0].flags &= ~0x4
        iup.program = ttProgram.Program()
        iup.program.fromBytecode(b"\xb0\x00\x21")  # PUSHB[0] 0, POP
        font.save(out)


if __name__ == "__main__":
    main()
