#!/usr/bin/python3
# Writes a small TrueType font of the glyphs a 'glyf' reader must load as
# FreeType does, from a few letters of the source font: composites scaled,
# scaled on both axes, turned by a 2x2 matrix, with offsets scaled by their
# transform, placed by matching points, taking a component's metrics,
# nested, referring to themselves or to a glyph past the end, marked with
# both kinds of offset; a glyph whose left side bearing is not its left
# edge; a header of no contours that keeps a box, alone and taken for its
# metrics; a glyph of more than a thousand points; and damaged simple glyphs (flags asking for more coordinate bytes
# than the glyph holds, a repeat running past the last point, contour ends
# going back). Prints nothing.
import sys

from fontTools import subset
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import (GlyphComponent, Glyph, SCALED_COMPONENT_OFFSET,
                                             UNSCALED_COMPONENT_OFFSET, USE_MY_METRICS)

source, target = sys.argv[1], sys.argv[2]
options = subset.Options()
options.notdef_outline = True
options.glyph_names = True
options.hinting = False
font = TTFont(source)
subsetter = subset.Subsetter(options)
subsetter.populate(text="AaoOÁáÖ.,'")
subsetter.subset(font)

glyf = font["glyf"]
hmtx = font["hmtx"]
order = font.getGlyphOrder()


def composite(name, parts, advance=600):
    g = Glyph()
    g.numberOfContours = -1
    g.components = []
    for base, x, y, flags, transform, points in parts:
        c = GlyphComponent()
        c.glyphName = base
        if points:
            c.firstPt, c.secondPt = points
        else:
            c.x, c.y = x, y
        c.flags = flags
        if transform:
            c.transform = transform
        g.components.append(c)
    glyf.glyphs[name] = g
    order.append(name)
    hmtx.metrics[name] = (advance, 0)


def copy_simple(name, base, lsb_shift=0):
    glyf.glyphs[name] = Glyph(glyf[base].compile(glyf))
    glyf.glyphs[name].expand(glyf)
    order.append(name)
    advance, lsb = hmtx.metrics[base]
    hmtx.metrics[name] = (advance, lsb + lsb_shift)


A = "A"
composite("scaled", [(A, 120, 40, 0, [[0.5, 0], [0, 0.5]], None)])
composite("xyscaled", [(A, -30, 70, 0, [[0.75, 0], [0, 1.25]], None), ("o", 300, 0, 0, None, None)])
composite("turned", [(A, 50, 0, 0, [[0.9, 0.2], [-0.2, 0.9]], None)])
composite("scaledoffset", [(A, 200, 100, SCALED_COMPONENT_OFFSET, [[0.5, 0], [0, 0.5]], None)])
composite("unscaledoffset", [(A, 200, 100, UNSCALED_COMPONENT_OFFSET, [[0.5, 0], [0, 0.5]], None)])
composite("matched", [("o", 0, 0, 0, None, None), ("period", 0, 0, 0, None, (3, 0))])
composite("mymetrics", [("o", 37, -11, USE_MY_METRICS, None, None), ("period", 400, 0, 0, None, None)], 999)
composite("nested", [("Aacute", 10, 0, 0, None, None), ("Odieresis", 700, -3, 0, None, None)], 1400)
composite("bothoffsets", [(A, 200, 100, SCALED_COMPONENT_OFFSET, [[0.5, 0], [0, 0.5]], None)])
composite("selfref", [("o", 0, 0, 0, None, None)])
copy_simple("shifted", "o", 37)
for name in ("cutcoords", "longrepeat", "backwards"):
    copy_simple(name, "O")
copy_simple("nocontours", "period")
composite("usesnocontours", [("nocontours", 0, 0, USE_MY_METRICS, None, None), ("o", 20, 0, 0, None, None)])
composite("pastend", [("o", 0, 0, 0, None, None)])
# A zigzag of 1,200 points with deltas of a byte and of a word.
pen = TTGlyphPen(None)
pen.moveTo((0, 0))
for i in range(1, 1200):
    pen.lineTo((i * 37 % 1900, (i * 911) % 1700 - 300 if i % 3 else i % 200))
pen.closePath()
glyf.glyphs["manypoints"] = pen.glyph()
glyf.glyphs["manypoints"].recalcBounds(glyf)
order.append("manypoints")
hmtx.metrics["manypoints"] = (2000, glyf.glyphs["manypoints"].xMin)
font.setGlyphOrder(order)
font["maxp"].numGlyphs = len(order)
# The composites' side bearings are their left edges, as fonts have them
# (a bearing elsewhere moves the outline; "shifted" keeps one).
for name in order:
    g = glyf[name]
    if g.isComposite():
        g.recalcBounds(glyf)
        hmtx.metrics[name] = (hmtx.metrics[name][0], g.xMin)
font.save(target)

# Byte changes that fontTools would not write: a component of the glyph
# itself, one past the glyph count, and damaged simple glyphs.
font = TTFont(target)
data = bytearray(open(target, "rb").read())
base = font.reader.tables["glyf"].offset
loca = font["loca"]


def at(name):
    return base + loca[font.getGlyphID(name)]


def first_flag(name):
    p = at(name)
    contours = int.from_bytes(data[p:p + 2], "big", signed=True)
    p += 10 + 2 * contours
    return p + 2 + int.from_bytes(data[p:p + 2], "big")


p = at("pastend")
data[p + 12:p + 14] = (60000).to_bytes(2, "big")
p = at("selfref")
data[p + 12:p + 14] = font.getGlyphID("selfref").to_bytes(2, "big")
p = first_flag("cutcoords")
data[p] = 0x01  # long x and y from the first point on: more bytes than there are
for i in range(1, 8):
    if data[p + i] & 0x08 == 0:
        data[p + i] = 0x01
p = first_flag("longrepeat")
data[p] = data[p] | 0x08
data[p + 1] = 0xFF
p = at("backwards")
data[p + 10:p + 12] = (0x7000).to_bytes(2, "big")
p = at("bothoffsets")
data[p + 10] |= UNSCALED_COMPONENT_OFFSET >> 8
p = at("nocontours")
data[p:p + 2] = (0).to_bytes(2, "big")  # a header saying no contours, its box kept
open(target, "wb").write(bytes(data))
