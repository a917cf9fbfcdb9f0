#!/usr/bin/python3
"""Dumps what fontTools reads from a font, for comparison with the sfnt library.

Usage: sfnt_dump.py FONT [cmap] [glyf] [kern] [post] [eb]

cmap:  "cmap P E F" then "code glyphid" lines for every mapped code
glyf:  "glyph I N C" (index, point count, contour count), then "x y on" lines
       of the outline with composites resolved, and "end E" contour ends
kern:  "pair L R V" for every pair of every format 0 subtable
post:  "name I NAME" for every glyph
eb:    "strike PPEM DEPTH" then "bitmap GID W H ADV BX BY HEXROWS" per glyph
"""
import sys
from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    what = set(sys.argv[2:])
    out = sys.stdout
    order = font.getGlyphOrder()
    index = {n: i for i, n in enumerate(order)}
    if "cmap" in what:
        for t in font["cmap"].tables:
            out.write("cmap %d %d %d\n" % (t.platformID, t.platEncID, t.format))
            for code, name in sorted(t.cmap.items()):
                out.write("%d %d\n" % (code, index[name]))
    if "glyf" in what:
        glyf = font["glyf"]
        for i, name in enumerate(order):
            g = glyf[name]
            if g.numberOfContours == 0:
                out.write("glyph %d 0 0\n" % i)
                continue
            coords, ends, flags = g.getCoordinates(glyf)
            out.write("glyph %d %d %d\n" % (i, len(coords), len(ends)))
            for (x, y), f in zip(coords, flags):
                out.write("%d %d %d\n" % (x, y, f & 1))
            out.write("end %s\n" % " ".join(str(e) for e in ends))
    if "kern" in what and "kern" in font:
        for t in font["kern"].kernTables:
            if getattr(t, "format", None) == 0:
                for (l, r), v in sorted(t.kernTable.items(), key=lambda kv: (index[kv[0][0]], index[kv[0][1]])):
                    out.write("pair %d %d %d\n" % (index[l], index[r], v))
    if "post" in what:
        for i, name in enumerate(order):
            out.write("name %d %s\n" % (i, name))
    if "eb" in what and "EBDT" in font:
        ebdt = font["EBDT"]
        eblc = font["EBLC"]
        for s, strike in enumerate(eblc.strikes):
            st = strike.bitmapSizeTable
            out.write("strike %d %d\n" % (st.ppemY, st.bitDepth))
            data = ebdt.strikeData[s]
            for name in sorted(data, key=lambda n: index[n]):
                bm = data[name]
                m = bm.metrics
                rows = []
                for r in range(m.height):
                    try:
                        rows.append(bm.getRow(r, bitDepth=st.bitDepth, metrics=m).hex() or "-")
                    except TypeError:  # bit-aligned rows fail in some fontTools versions
                        rows.append("?")
                adv = getattr(m, "horiAdvance", getattr(m, "Advance", 0))
                bx = getattr(m, "horiBearingX", getattr(m, "BearingX", 0))
                by = getattr(m, "horiBearingY", getattr(m, "BearingY", 0))
                out.write("bitmap %d %d %d %d %d %d %s\n" % (index[name], m.width, m.height, adv, bx, by,
                                                              ",".join(rows) or "-"))


if __name__ == "__main__":
    main()
