#!/usr/bin/python3
"""Builds a small TrueType variable font with fontTools' varLib: two masters
on one weight axis, three named instances and an avar segment map. "I" is a
rectangle as wide as the stem; "O" a contour of off-curve points only, and
"H" two rectangles whose points varLib may leave to interpolation.

    make_variable_font.py OUT
"""
import os
import sys
import tempfile

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, InstanceDescriptor, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools import varLib


def master(path, stem):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "I", "O", "H"])
    fb.setupCharacterMap({0x49: "I", 0x4F: "O", 0x48: "H"})
    glyphs = {}
    for name, width in ((".notdef", 500), ("I", 100 + stem)):
        pen = TTGlyphPen(None)
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((50 + width - 100, 700))
        pen.lineTo((50 + width - 100, 0))
        pen.closePath()
        glyphs[name] = pen.glyph()
    pen = TTGlyphPen(None)
    pen.qCurveTo((300, 0), (600 + stem, 350), (300, 700), (0 - stem // 4, 350), None)
    pen.closePath()
    glyphs["O"] = pen.glyph()
    pen = TTGlyphPen(None)
    for left in (50, 450):
        pen.moveTo((left, 0))
        pen.lineTo((left, 700))
        pen.lineTo((left + stem, 700))
        pen.lineTo((left + stem, 350))
        pen.lineTo((left + stem, 0))
        pen.closePath()
    glyphs["H"] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({".notdef": (500, 50), "I": (200 + stem, 50), "O": (700 + stem, 0),
                               "H": (600 + stem, 50)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pixmarque Var", "styleName": "Regular"})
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
        axis.map = [(100, 100), (400, 300), (900, 900)]
        doc.addAxis(axis)
        for path, weight in ((thin, 100), (black, 900)):
            s = SourceDescriptor()
            s.path = path
            s.location = {"Weight": weight}
            doc.addSource(s)
        for name, weight in (("Thin", 100), ("Regular", 400), ("Black", 900)):
            i = InstanceDescriptor()
            i.familyName, i.styleName = "Pixmarque Var", name
            i.location = {"Weight": weight}
            doc.addInstance(i)
        font, _, _ = varLib.build(doc)
        font.save(out)


if __name__ == "__main__":
    main()
