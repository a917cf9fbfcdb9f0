#!/usr/bin/python3
# Writes tests/data/formats/sfnt/offcurve.ttf: a small TrueType font whose
# contours start off the curve or have no on-curve point at all, plus a
# composite of both, with 2048 units per em and OS/2 code-page ranges.
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphCoordinates, GlyphComponent
from fontTools.ttLib.tables import ttProgram

def simple(contours):
    g = Glyph()
    coords, flags, ends = [], [], []
    for c in contours:
        for (x, y, on) in c:
            coords.append((x, y))
            flags.append(1 if on else 0)
        ends.append(len(coords) - 1)
    g.coordinates = GlyphCoordinates(coords)
    g.flags = bytearray(flags)
    g.endPtsOfContours = ends
    g.numberOfContours = len(ends)
    g.program = ttProgram.Program()
    g.program.fromBytecode(b"")
    return g

def composite(parts):
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for name, dx, dy in parts:
        c = GlyphComponent()
        c.glyphName = name
        c.x, c.y = dx, dy
        c.flags = 0x0002 | 0x0004
        g.components.append(c)
    return g

fb = FontBuilder(2048, isTTF=True)
order = [".notdef", "offstart", "circle", "combo"]
fb.setupGlyphOrder(order)
fb.setupCharacterMap({0x41: "offstart", 0x42: "circle", 0x43: "combo"})
glyphs = {
    ".notdef": simple([]),
    # a square whose first point is a control point
    "offstart": simple([[(1000, 100, False), (1500, 100, True), (1500, 1400, True), (200, 1400, True), (200, 100, True)]]),
    # a ring of control points only
    "circle": simple([[(1024, 200, False), (1800, 800, False), (1024, 1400, False), (250, 800, False)],
                      [(1024, 500, True), (700, 800, False), (1024, 1100, True), (1350, 800, False)]]),
    "combo": composite([("offstart", 0, 0), ("circle", 100, 300)]),
}
fb.setupGlyf(glyphs)
metrics = {}
glyf = fb.font["glyf"]
for n in order:
    g = glyf[n]
    g.recalcBounds(glyf)
    metrics[n] = (2048 if n != ".notdef" else 1024, getattr(g, "xMin", 0))
fb.setupHorizontalMetrics(metrics)
fb.setupHorizontalHeader(ascent=1638, descent=-410)
fb.setupNameTable({"familyName": "Off Curve Test", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=1638, sTypoDescender=-410, usWinAscent=1638, usWinDescent=410,
            ulCodePageRange1=0x20000001, ulCodePageRange2=0x80000000, version=1)
fb.setupPost()
fb.save(sys.argv[1] if len(sys.argv) > 1 else "tests/data/formats/sfnt/offcurve.ttf")
