#!/usr/bin/python3
"""Makes a small TrueType font with box outlines and three bitmap strikes
(EBLC/EBDT, 10, 12 and 14 pixels) with fontTools, then cuts one of its
tables short of the layout its version gives, as other tools write them
(a version 2 'OS/2' table of 86 bytes, for one).

    make_short_table_font.py OUT CASE [FACES]

CASE is "whole" (nothing cut) or TAG:LENGTH[:VERSION], for example
"OS/2:86:2": the table is written with VERSION (for 'OS/2' only) and then
cut to LENGTH bytes; the other tables keep their order and bytes. With
FACES above 1 the file is a font collection of that many faces, each the
same font, sharing its tables.
"""
import io
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sfnt_make_fixtures import box, line_metrics, pack_row  # noqa: E402

NAMES = [".notdef", "A", "B", "C"]
CMAP = {0x41: "A", 0x42: "B", 0x43: "C"}
STRIKES = [10, 12, 14]


def rows_of(glyph, ppem):
    """A pattern of its own for each glyph and size: width, height, rows."""
    w, h = ppem // 2 + glyph, ppem - 2
    rows = []
    for r in range(h):
        rows.append([1 if (c + r * glyph + ppem) % 3 == 0 or c == 0 or r == h - 1 else 0 for c in range(w)])
    return w, h, rows


def bitmap_tables():
    ebdt = ["<EBDT><header version='2.0'/>"]
    eblc = ["<EBLC><header version='2.0'/>"]
    for si, ppem in enumerate(STRIKES):
        ebdt.append("<strikedata index='%d'>" % si)
        for g in range(1, len(NAMES)):
            w, h, rows = rows_of(g, ppem)
            metrics = ("<SmallGlyphMetrics><height value='%d'/><width value='%d'/><BearingX value='1'/>"
                       "<BearingY value='%d'/><Advance value='%d'/></SmallGlyphMetrics>" % (h, w, h - 2, w + 2))
            ebdt.append("<ebdt_bitmap_format_1 name='%s'>%s<rawimagedata>%s</rawimagedata></ebdt_bitmap_format_1>"
                        % (NAMES[g], metrics, "".join(pack_row(r, 1) for r in rows)))
        ebdt.append("</strikedata>")
        asc = ppem * 8 // 10
        eblc.append("<strike index='%d'><bitmapSizeTable>%s%s<colorRef value='0'/><startGlyphIndex value='1'/>"
                    "<endGlyphIndex value='%d'/><ppemX value='%d'/><ppemY value='%d'/><bitDepth value='1'/>"
                    "<flags value='1'/></bitmapSizeTable>" % (
                        si, line_metrics("hori", asc, asc - ppem), line_metrics("vert", asc, asc - ppem),
                        len(NAMES) - 1, ppem, ppem))
        eblc.append("<eblc_index_sub_table_1 imageFormat='1' firstGlyphIndex='1' lastGlyphIndex='%d'>%s"
                    "</eblc_index_sub_table_1>" % (len(NAMES) - 1,
                                                   "".join("<glyphLoc name='%s'/>" % n for n in NAMES[1:])))
        eblc.append("</strike>")
    ebdt.append("</EBDT>")
    eblc.append("</EBLC>")
    return "<?xml version='1.0' encoding='UTF-8'?><ttFont>%s%s</ttFont>" % ("".join(eblc), "".join(ebdt))


def build(os2_version):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(NAMES)
    fb.setupCharacterMap(CMAP)
    fb.setupGlyf({n: box(300 + 100 * i, 700) for i, n in enumerate(NAMES)})
    fb.setupHorizontalMetrics({n: (400 + 100 * i, 50) for i, n in enumerate(NAMES)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Short", "styleName": "Regular"})
    fb.setupOS2(version=os2_version, usWeightClass=500, ulCodePageRange1=1, sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                achVendID="TEST")
    fb.setupPost()
    fb.font["head"].created = fb.font["head"].modified = 3600 * 24 * 365 * 100
    fb.font.importXML(io.StringIO(bitmap_tables()))
    out = io.BytesIO()
    fb.font.save(out)
    return out.getvalue()


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def cut(font, tag, length):
    """The font with the table `tag` cut to `length` bytes; the tables keep
    their order in the file."""
    count = struct.unpack(">H", font[4:6])[0]
    entries = []
    for i in range(count):
        t, _, offset, size = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        entries.append((t.decode("latin-1"), offset, size))
    if tag not in [e[0] for e in entries]:
        sys.exit("no table " + tag)
    data = {t: font[o:o + (min(n, length) if t == tag else n)] for t, o, n in entries}
    header = font[:12]
    at = 12 + 16 * count
    placed = {}
    body = b""
    for t, _, _ in sorted(entries, key=lambda e: e[1]):
        placed[t] = at + len(body)
        body += data[t] + b"\0" * (-len(data[t]) % 4)
    directory = b"".join(struct.pack(">4sIII", t.encode("latin-1"), checksum(data[t]), placed[t], len(data[t]))
                         for t, _, _ in entries)
    return header + directory + body


def collection(font, faces):
    """A collection of `faces` faces that all name the tables of `font`."""
    count = struct.unpack(">H", font[4:6])[0]
    directory = 12 + 16 * count
    header = 12 + 4 * faces
    shift = header + directory * faces - directory
    out = struct.pack(">4sIL", b"ttcf", 0x00010000, faces)
    out += b"".join(struct.pack(">I", header + directory * i) for i in range(faces))
    for _ in range(faces):
        out += font[:12]
        for i in range(count):
            t, c, offset, size = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
            out += struct.pack(">4sIII", t, c, offset + shift, size)
    return out + font[directory:]


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    case = sys.argv[2]
    if case == "whole":
        font = build(4)
    else:
        parts = case.split(":")
        version = int(parts[2]) if len(parts) > 2 else 4
        font = cut(build(version), parts[0], int(parts[1]))
    faces = int(sys.argv[3]) if len(sys.argv) == 4 else 1
    if faces > 1:
        font = collection(font, faces)
    with open(sys.argv[1], "wb") as f:
        f.write(font)


if __name__ == "__main__":
    main()
