#!/usr/bin/python3
"""Builds a TrueType variable font with fontTools' varLib whose default lies
inside its design space: a weight axis from 100 to 900 with its default at
400 (bent by an avar map) and a width axis from 75 to 100 with its default
at 100. Five masters: Regular (the default), Thin, Black, Condensed and
Condensed Black; ten named instances on both sides of the default.

Glyphs: "I" a rectangle; "O" a contour of off-curve points only; "H" two
rectangles whose middle points varLib leaves to interpolation; "A" drawn
left of its origin (its left side bearing is not its xMin, so that the
origin moves); "II" and "Iup" composites whose component offsets vary;
"Acomp" a composite of "A"; "Anest" and "IInest" composites of composites
"Irot" one with a rotated component and "Ipair" one whose second component
is placed by points, which the reader draws as outlines; "space" an empty glyph whose advance varies.

With --intermediate a sixth master, SemiBold at weight 600 and off the
straight line from Regular to Black, gives gvar tuples of intermediate
regions.

    make_variable_interior_font.py [--intermediate] OUT
"""
import os
import sys
import tempfile

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, InstanceDescriptor, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools import varLib

ORDER = [".notdef", "space", "I", "O", "H", "A", "II", "Iup", "Acomp", "Anest", "IInest", "Irot", "Ipair"]


def master(path, stem, wide):
    """stem: the stem width; wide: 100 for normal width, less for condensed."""
    k = wide / 100.0
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x20: "space", 0x49: "I", 0x4F: "O", 0x48: "H", 0x41: "A"})
    glyphs = {"space": TTGlyphPen(None).glyph()}
    for name, width in ((".notdef", 500), ("I", 100 + stem)):
        pen = TTGlyphPen(None)
        pen.moveTo((50, 0))
        pen.lineTo((50, 700))
        pen.lineTo((50 + width - 100, 700))
        pen.lineTo((50 + width - 100, 0))
        pen.closePath()
        glyphs[name] = pen.glyph()
    pen = TTGlyphPen(None)
    pen.qCurveTo((300, 0), (int(600 * k) + stem, 350 + stem // 7), (300, 700), (0 - stem // 3, 350), None)
    pen.closePath()
    glyphs["O"] = pen.glyph()
    pen = TTGlyphPen(None)
    for left in (50, int(450 * k)):
        pen.moveTo((left, 0))
        pen.lineTo((left, 700))
        pen.lineTo((left + stem, 700))
        pen.lineTo((left + stem, 350))
        pen.lineTo((left + stem, 0))
        pen.closePath()
    glyphs["H"] = pen.glyph()
    pen = TTGlyphPen(None)
    pen.moveTo((-stem // 2, 0))
    pen.lineTo((int(250 * k), 700 + stem // 9))
    pen.lineTo((int(500 * k) + stem // 2, 0))
    pen.lineTo((int(500 * k) - stem, 0))
    pen.qCurveTo((int(250 * k), 500 - stem), (stem, 0))
    pen.closePath()
    glyphs["A"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("I", (1, 0, 0, 1, 0, 0))
    pen.addComponent("I", (1, 0, 0, 1, 100 + stem + int(40 * k), 0))
    glyphs["II"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("I", (1, 0, 0, 1, stem // 3, 100 + stem // 2))
    glyphs["Iup"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("A", (1, 0, 0, 1, stem // 4, 0))
    glyphs["Acomp"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("Acomp", (1, 0, 0, 1, 10 + stem // 5, 0))
    pen.addComponent("I", (1, 0, 0, 1, 400, 0))
    glyphs["Anest"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("Iup", (1, 0, 0, 1, 0, 0))
    pen.addComponent("II", (1, 0, 0, 1, 300 + stem, 0))
    glyphs["IInest"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("I", (0, 1, -1, 0, 750 + stem, 40))
    pen.addComponent("A", (1, 0, 0, 1, 20, 0))
    glyphs["Irot"] = pen.glyph()
    pen = TTGlyphPen(glyphs)
    pen.addComponent("I", (1, 0, 0, 1, 0, 0))
    pen.addComponent("I", (1, 0, 0, 1, 0, 0))
    glyphs["Ipair"] = pen.glyph()
    # The second "I" placed by points: its first point on the first one's last.
    second = glyphs["Ipair"].components[1]
    del second.x, second.y
    second.firstPt, second.secondPt = 3, 0
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in ORDER:
        g = glyf[name]
        g.recalcBounds(glyf)
        metrics[name] = (0, getattr(g, "xMin", 0))
    metrics.update({".notdef": (500, 50), "space": (int(200 * k) + stem // 4, 0), "I": (200 + stem, 50),
                    "O": (int(700 * k) + stem, 0 - stem // 3), "H": (int(600 * k) + stem, 50),
                    "II": (300 + 2 * stem + int(40 * k), 50), "Iup": (200 + stem, 50 + stem // 3)})
    # "A" keeps a left side bearing of 10 whatever its xMin: its origin moves.
    metrics["A"] = (int(520 * k) + stem, 10)
    metrics["Acomp"] = (int(520 * k) + stem + 30, metrics["Acomp"][1])
    metrics["Anest"] = (900, metrics["Anest"][1])
    metrics["IInest"] = (1000 + 2 * stem, metrics["IInest"][1])
    metrics["Irot"] = (800 + stem, metrics["Irot"][1])
    metrics["Ipair"] = (300 + 2 * stem, metrics["Ipair"][1])
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pixmarque Interior", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)


def main():
    args = sys.argv[1:]
    intermediate = "--intermediate" in args
    out = [a for a in args if a != "--intermediate"][0]
    sources = [("regular", 80, 100, 400, 100), ("thin", 20, 100, 100, 100), ("black", 200, 100, 900, 100),
               ("condensed", 70, 75, 400, 75), ("condensed-black", 170, 75, 900, 75)]
    if intermediate:
        sources.append(("semibold", 160, 100, 600, 100))
    with tempfile.TemporaryDirectory() as tmp:
        doc = DesignSpaceDocument()
        weight = AxisDescriptor()
        weight.tag, weight.name = "wght", "Weight"
        weight.minimum, weight.default, weight.maximum = 100, 400, 900
        weight.map = [(100, 100), (250, 220), (400, 400), (600, 640), (900, 900)]
        doc.addAxis(weight)
        width = AxisDescriptor()
        width.tag, width.name = "wdth", "Width"
        width.minimum, width.default, width.maximum = 75, 100, 100
        doc.addAxis(width)
        for name, stem, wide, w, d in sources:
            path = os.path.join(tmp, name + ".ttf")
            master(path, stem, wide)
            s = SourceDescriptor()
            s.path = path
            s.location = {"Weight": w, "Width": d}
            doc.addSource(s)
        for name, w, d in (("Thin", 100, 100), ("Light", 300, 100), ("Regular", 400, 100), ("Medium", 500, 100),
                           ("Bold", 700, 100), ("Black", 900, 100), ("Condensed Light", 250, 75),
                           ("Condensed", 400, 75), ("SemiCondensed SemiBold", 600, 87.5),
                           ("Condensed Black", 900, 75)):
            i = InstanceDescriptor()
            i.familyName, i.styleName = "Pixmarque Interior", name
            i.location = {"Weight": w, "Width": d}
            doc.addInstance(i)
        font, _, _ = varLib.build(doc)
        font.save(out)


if __name__ == "__main__":
    main()
