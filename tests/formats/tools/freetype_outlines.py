#!/usr/bin/python3
# Prints FreeType's (freetype-py) outline of every glyph of a font at an em of
# 1000 pixels, unhinted, as the outline layer lists it: one line a glyph,
# "O index" and then "type x y" per point, the coordinates' integer parts
# (0 move, 1 line, 2 cubic end then its two controls, 3 quadratic control),
# and "M index width height left top advance", its metrics' integer parts.
import sys
import freetype

face = freetype.Face(sys.argv[1])
face.set_pixel_sizes(0, 1000)
flags = freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP
out = []
for gid in range(face.num_glyphs):
    points = []

    def add(kind, v):
        points.append("%d %d %d" % (kind, v.x >> 6, v.y >> 6))

    def move_to(a, ctx):
        add(0, a)

    def line_to(a, ctx):
        add(1, a)

    def conic_to(a, b, ctx):
        add(3, a)
        add(1, b)

    def cubic_to(a, b, c, ctx):
        add(2, c)
        add(2, a)
        add(2, b)

    try:
        face.load_glyph(gid, flags)
    except freetype.FT_Exception:
        out.append("O %d -" % gid)
        continue
    if face.glyph.format == freetype.FT_GLYPH_FORMAT_OUTLINE:
        face.glyph.outline.decompose(None, move_to, line_to, conic_to, cubic_to)
    out.append(" ".join(["O", str(gid)] + points))
    m = face.glyph.metrics
    out.append("M %d %d %d %d %d %d" % (gid, m.width >> 6, m.height >> 6, m.horiBearingX >> 6, m.horiBearingY >> 6,
                                        face.glyph.advance.x >> 6))
print("\n".join(out))
