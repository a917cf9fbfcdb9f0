#!/usr/bin/python3
"""Builds a one-glyph TrueType font with fontTools and prints the glyph's
points as FreeType's TrueType interpreter hints them.

    hint_freetype.py RECIPE OUT.ttf

RECIPE is a text file: a line "upem N", a line "advance N", a line
"program HEX" (the glyph's instructions), optional lines "prep HEX" (the
control value program), "cvt V ..." (control values in font units) and
"storage N" (storage locations), a line "ppems A B ...", then one line per
contour of "x,y,on" triples. Prints one line per size:
"ppem x0 y0 x1 y1 ..." in 26.6 units. The classic interpreter (v35) runs,
so that moves along x count.
"""
import os
import sys

os.environ["FREETYPE_PROPERTIES"] = "truetype:interpreter-version=35"

import freetype  # noqa: E402
from fontTools.fontBuilder import FontBuilder  # noqa: E402
from fontTools.pens.ttGlyphPen import TTGlyphPen  # noqa: E402
from fontTools.ttLib import newTable  # noqa: E402
from fontTools.ttLib.tables import ttProgram  # noqa: E402
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates  # noqa: E402
from array import array  # noqa: E402


def main():
    recipe, out = sys.argv[1], sys.argv[2]
    upem, advance, program, ppems, contours = 2048, 0, b"", [], []
    prep, cvt, storage = b"", [], 0
    with open(recipe) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "upem":
                upem = int(words[1])
            elif words[0] == "advance":
                advance = int(words[1])
            elif words[0] == "program":
                program = bytes.fromhex(words[1]) if len(words) > 1 else b""
            elif words[0] == "prep":
                prep = bytes.fromhex(words[1]) if len(words) > 1 else b""
            elif words[0] == "cvt":
                cvt = [int(w) for w in words[1:]]
            elif words[0] == "storage":
                storage = int(words[1])
            elif words[0] == "ppems":
                ppems = [int(w) for w in words[1:]]
            else:
                contours.append([tuple(int(v) for v in w.split(",")) for w in words])

    glyph = Glyph()
    points, flags, ends = [], [], []
    for contour in contours:
        for x, y, on in contour:
            points.append((x, y))
            flags.append(1 if on else 0)
        ends.append(len(points) - 1)
    glyph.numberOfContours = len(contours)
    glyph.coordinates = GlyphCoordinates(points)
    glyph.flags = array("B", flags)
    glyph.endPtsOfContours = ends
    glyph.program = ttProgram.Program()
    glyph.program.fromBytecode(program)
    xmin = min(x for x, _ in points)

    fb = FontBuilder(upem, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({65: "A"})
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": glyph})
    fb.setupHorizontalMetrics({".notdef": (upem // 2, 0), "A": (advance, xmin)})
    fb.setupHorizontalHeader(ascent=upem * 3 // 4, descent=-(upem // 4))
    fb.setupNameTable({"familyName": "HintCheck", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    if cvt:
        table = newTable("cvt ")
        table.values = array("h", cvt)
        fb.font["cvt "] = table
    if prep:
        table = newTable("prep")
        table.program = ttProgram.Program()
        table.program.fromBytecode(prep)
        fb.font["prep"] = table
    maxp = fb.font["maxp"]
    maxp.maxZones = 2
    maxp.maxTwilightPoints = 0
    maxp.maxStorage = storage
    maxp.maxFunctionDefs = 0
    maxp.maxInstructionDefs = 0
    maxp.maxStackElements = 512
    maxp.maxSizeOfInstructions = max(len(program), len(prep))
    fb.save(out)

    face = freetype.Face(out)
    for ppem in ppems:
        face.set_pixel_sizes(0, ppem)
        face.load_glyph(1, freetype.FT_LOAD_NO_BITMAP | freetype.FT_LOAD_NO_AUTOHINT)
        pts = face.glyph.outline.points
        print(ppem, " ".join("%d %d" % (x, y) for x, y in pts))


main()
