#!/usr/bin/python3
"""Builds a small CFF2 variable font with fontTools' varLib from two CFF
masters made by FontBuilder: one weight axis (100 to 900, default 100), the
stems, advances and Private DICT blue zones and standard stems varying. "I"
is a rectangle, "O" two curves of cubics, "H" two stems joined by a bar
whose charstring carries stem hints; "space" draws nothing.

With --interior the default lies inside the axis: a third master, Regular
at weight 400, is the default, and five named instances stand on both sides
of it.

    make_cff2_variable_font.py [--interior] OUT
"""
import os
import sys
import tempfile

from fontTools.designspaceLib import AxisDescriptor, DesignSpaceDocument, InstanceDescriptor, SourceDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools import varLib


def rect(pen, x0, y0, x1, y1):
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def master(path, stem):
    fb = FontBuilder(1000, isTTF=False)
    order = [".notdef", "I", "O", "H", "space"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x49: "I", 0x4F: "O", 0x48: "H", 0x20: "space"})
    advances = {".notdef": 500, "I": 200 + stem, "O": 700 + stem, "H": 600 + stem, "space": 250 + stem}
    charstrings = {}
    for name in (".notdef", "I"):
        pen = T2CharStringPen(advances[name], None)
        rect(pen, 50, 0, 50 + advances[name] - 150, 700)
        charstrings[name] = pen.getCharString()
    pen = T2CharStringPen(advances["O"], None)
    pen.moveTo((350, 0))
    pen.curveTo((550 + stem, 0), (600 + stem, 200), (600 + stem, 350))
    pen.curveTo((600 + stem, 500), (550 + stem, 700), (350, 700))
    pen.curveTo((150, 700), (40 - stem // 4, 500), (40 - stem // 4, 350))
    pen.curveTo((40 - stem // 4, 200), (150, 0), (350, 0))
    pen.closePath()
    charstrings["O"] = pen.getCharString()
    # "H" written by hand so that it carries hints: hstem and vstem pairs,
    # then the outline (the pen would drop them).
    h = T2CharString(program=[
        advances["H"] - 0,  # replaced below by the width relative to nominal
        330, 40, "hstem",
        50, stem, 400 - stem, stem, "vstem",
        50, 0, "rmoveto",
        700, "vlineto", stem, "hlineto", -330, "vlineto", 400 - stem, "hlineto",
        330, "vlineto", stem, "hlineto", -700, "vlineto", -stem, "hlineto",
        330, "vlineto", -(400 - stem), "hlineto", -330, "vlineto",
        "endchar"])
    h.program[0] = advances["H"]
    charstrings["H"] = h
    # A glyph that draws nothing: in CFF2 its charstring is empty.
    charstrings["space"] = T2CharStringPen(advances["space"], None).getCharString()
    fb.setupCFF("PixmarqueVar-" + str(stem), {"FullName": "Pixmarque Var"}, charstrings,
                {"BlueValues": [-12, 0, 700, 712 + stem // 20], "StdVW": stem, "StdHW": 40})
    fb.setupHorizontalMetrics({n: (advances[n], 50) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Pixmarque Var", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)


def main():
    args = sys.argv[1:]
    interior = "--interior" in args
    out = [a for a in args if a != "--interior"][0]
    # (name, stem, weight); the default master first.
    sources = [("thin", 20, 100), ("black", 200, 900)]
    instances = [("Thin", 100), ("Black", 900)]
    if interior:
        sources = [("regular", 80, 400)] + sources
        instances = [("Thin", 100), ("Light", 250), ("Regular", 400), ("Bold", 700), ("Black", 900)]
    with tempfile.TemporaryDirectory() as tmp:
        doc = DesignSpaceDocument()
        axis = AxisDescriptor()
        axis.tag, axis.name = "wght", "Weight"
        axis.minimum, axis.default, axis.maximum = 100, 400 if interior else 100, 900
        doc.addAxis(axis)
        for name, stem, weight in sources:
            path = os.path.join(tmp, name + ".otf")
            master(path, stem)
            s = SourceDescriptor()
            s.path = path
            s.location = {"Weight": weight}
            doc.addSource(s)
        for name, weight in instances:
            i = InstanceDescriptor()
            i.familyName, i.styleName = "Pixmarque Var", name
            i.location = {"Weight": weight}
            doc.addInstance(i)
        font, _, _ = varLib.build(doc)
        font.save(out)


if __name__ == "__main__":
    main()
