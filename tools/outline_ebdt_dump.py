#!/usr/bin/python3
"""Prints the 1-bit embedded bitmaps of an sfnt font as fontTools reads
them: "PPEM GLYPHID WIDTH HEIGHT BEARINGX BEARINGY ADVANCE ROWS" per glyph
image, the rows top first as hexadecimal bytes (ceil(width / 8) each, the
bits past the width cleared) joined by "/"; the lines sorted. The bits are
taken from the image data here (this fontTools' own row reader fails on
bit-aligned images); images whose metrics it cannot decompile are left
out.

    outline_ebdt_dump.py FONT
"""
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    lines = []
    for strike, data in zip(font["EBLC"].strikes, font["EBDT"].strikeData):
        size = strike.bitmapSizeTable
        if size.bitDepth != 1:
            continue
        for name, glyph in data.items():
            try:
                m = glyph.metrics
            except AttributeError:
                continue  # an image this fontTools cannot decompile
            width, height = m.width, m.height
            if not width or not height:
                continue
            bx = getattr(m, "BearingX", getattr(m, "horiBearingX", 0))
            by = getattr(m, "BearingY", getattr(m, "horiBearingY", 0))
            adv = getattr(m, "Advance", getattr(m, "horiAdvance", 0))
            # Byte-aligned formats pad every row; bit-aligned ones run on.
            data_bytes = glyph.imageData
            byte_aligned = type(glyph).__name__.endswith(("_1", "_6"))
            n = (width + 7) // 8
            rows = []
            for r in range(height):
                row = bytearray(n)
                for x in range(width):
                    bit = r * n * 8 + x if byte_aligned else r * width + x
                    if data_bytes[bit // 8] & (0x80 >> (bit % 8)):
                        row[x // 8] |= 0x80 >> (x % 8)
                rows.append(row.hex())
            lines.append("%d %d %d %d %d %d %d %s" % (size.ppemY, font.getGlyphID(name), width, height, bx, by, adv,
                                                    "/".join(rows)))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
