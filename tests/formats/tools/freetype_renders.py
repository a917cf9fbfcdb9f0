#!/usr/bin/python3
# Prints what fontTools and FreeType (freetype-py) say of a font at a pixel
# size: the glyph count, the cmap of the 16-bit range (FreeType's of a Type 1
# font), and each glyph's mono and grey renders ("G index mode left top width
# rows hex-rows").
import sys
import freetype
from fontTools.ttLib import TTFont

path, ppem = sys.argv[1], int(sys.argv[2])
face = freetype.Face(path)
if path.endswith((".t1", ".pfa", ".pfb")):
    # fontTools reads no Type 1 cmap: FreeType's Unicode map of the font.
    count = face.num_glyphs
    face.select_charmap(freetype.FT_ENCODING_UNICODE)
    codes = sorted((code, gid) for code, gid in face.get_chars() if gid)
else:
    font = TTFont(path)
    count = len(font.getGlyphOrder())
    codes = [(code, font.getGlyphID(name)) for code, name in sorted(font.getBestCmap().items())]
print("N", count)
for code, gid in codes:
    if code < 0xFFFF:
        print("U", code, gid)

face.set_pixel_sizes(0, ppem)
modes = (("mono", freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO), ("grey", freetype.FT_LOAD_RENDER))
for gid in range(count):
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
