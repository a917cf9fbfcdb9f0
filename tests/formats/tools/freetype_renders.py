#!/usr/bin/python3
# Prints what fontTools and FreeType (freetype-py) say of a font at a pixel
# size: the glyph count, the cmap of the 16-bit range, and each glyph's mono
# and grey renders ("G index mode left top width rows hex-rows").
import sys
import freetype
from fontTools.ttLib import TTFont

path, ppem = sys.argv[1], int(sys.argv[2])
font = TTFont(path)
order = font.getGlyphOrder()
print("N", len(order))
for code, name in sorted(font.getBestCmap().items()):
    if code < 0xFFFF:
        print("U", code, font.getGlyphID(name))

face = freetype.Face(path)
face.set_pixel_sizes(0, ppem)
modes = (("mono", freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO), ("grey", freetype.FT_LOAD_RENDER))
for gid in range(len(order)):
    for mode, flags in modes:
        face.load_glyph(gid, flags)
        slot = face.glyph
        bm = slot.bitmap
        rows = []
        for r in range(bm.rows):
            if mode == "mono":
                row = bytes(bm.buffer[r * bm.pitch:r * bm.pitch + (bm.width + 7) // 8])
            else:
                row = bytes(bm.buffer[r * bm.pitch:r * bm.pitch + bm.width])
            rows.append(row.hex())
        print("G", gid, mode, slot.bitmap_left, slot.bitmap_top, bm.width, bm.rows, (slot.advance.x + 32) >> 6,
              ",".join(rows) or "-")
