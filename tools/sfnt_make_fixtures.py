#!/usr/bin/python3
"""Builds the small sfnt test fonts of tests/data/sfnt with fontTools.

Run from anywhere: /usr/bin/python3 tools/sfnt_make_fixtures.py
Every font has a handful of box glyphs; each fixture varies one table:
cmap formats 0, 2, 4, 6 and 12; post versions 1, 2, 2.5 and 3; Microsoft and
Apple kern; and embedded bitmaps in every index format (1 to 5) with image
formats 1, 2, 5, 6 and 7, in 1- and 2-bit strikes.
"""
import io
import os
import struct

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "sfnt")


def box(w, h):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, h))
    pen.lineTo((w, h))
    pen.lineTo((w, 0))
    pen.closePath()
    return pen.glyph()


def base_font(names, cmap=None):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap or {})
    fb.setupGlyf({n: box(100 + 10 * i, 300 + 5 * i) for i, n in enumerate(names)})
    fb.setupHorizontalMetrics({n: (200 + 10 * i, 50) for i, n in enumerate(names)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.setupHead(unitsPerEm=1000)
    fb.font["head"].created = fb.font["head"].modified = 3000000000
    return fb.font


def save(font, name, reorder=True):
    path = os.path.join(OUT, name)
    font.save(path, reorderTables=reorder)
    return path


def cmap_fixture(fmt, mapping, platform, encoding, name):
    names = [".notdef"] + ["g%d" % i for i in range(1, 40)]
    font = base_font(names)
    st = CmapSubtable.newSubtable(fmt)
    st.platformID, st.platEncID, st.language = platform, encoding, 0
    st.cmap = {c: names[g] for c, g in mapping.items()}
    font["cmap"].tables = [st]
    save(font, name)


def cmap_fixtures():
    cmap_fixture(0, {0x20: 1, 0x41: 2, 0x42: 3, 0xE9: 4, 0xFF: 5}, 1, 0, "cmap_f0.ttf")
    # single bytes and two lead bytes, 0x81 and 0x82
    cmap_fixture(2, {0x20: 1, 0x41: 2, 0x8140: 3, 0x8141: 4, 0x81FC: 5, 0x8240: 6, 0x8250: 7}, 3, 2, "cmap_f2.ttf")
    m4 = {0x41 + i: 3 + i for i in range(10)}
    m4.update({0x20: 1, 0x3000: 20, 0x3001: 22, 0x3002: 21, 0xFFFD: 30})
    m4.update({0x30 + i: g for i, g in enumerate([10, 11, 12, 13, 30, 31, 14, 15, 16, 17, 18, 19])})
    cmap_fixture(4, m4, 3, 1, "cmap_f4.ttf")
    cmap_fixture(6, {100: 1, 103: 2, 104: 3, 200: 4}, 1, 0, "cmap_f6.ttf")
    m12 = {0x41: 1, 0x42: 2, 0x1F600: 3, 0x1F601: 4, 0x1F602: 5, 0x10FFFD: 6}
    cmap_fixture(12, m12, 3, 10, "cmap_f12.ttf")


def post_fixtures():
    std = list(standardGlyphOrder[:12])
    font = base_font(std)
    font["post"].formatType = 1.0
    save(font, "post_v1.ttf")

    names = [".notdef", "space", "A", "Delta", "increment", "a_very_long_glyph_name_x", "uni0416"]
    font = base_font(names)
    font["post"].formatType = 2.0
    save(font, "post_v2.ttf")

    font = base_font(names)
    font["post"].formatType = 3.0
    save(font, "post_v3.ttf")

    # Version 2.5 (offsets into the standard order): fontTools cannot compile it,
    # so the table is written by hand: glyphs 0..5 named by standard 0, 3, 36, 37, 68, 69.
    names = [".notdef", "space", "A", "B", "a", "b"]
    font = base_font(names)
    head = struct.pack(">IIhhIIIII", 0x00025000, 0, -100, 50, 0, 0, 0, 0, 0)
    offsets = [0, 3 - 1, 36 - 2, 37 - 3, 68 - 4, 69 - 5]
    raw = head + struct.pack(">H", len(names)) + bytes(o & 0xFF for o in offsets)
    table = DefaultTable("post")
    table.data = raw
    font["post"] = table
    save(font, "post_v25.ttf")


def kern_fixtures():
    names = [".notdef", "A", "V", "T", "o", "y"]
    for apple, name in ((False, "kern_ms.ttf"), (True, "kern_apple.ttf")):
        font = base_font(names, {0x41: "A", 0x56: "V", 0x54: "T", 0x6F: "o", 0x79: "y"})
        kern = newTable("kern")
        kern.version = 1.0 if apple else 0
        sub = KernTable_format_0(apple=apple)
        sub.format = 0
        sub.version = 0
        sub.coverage = 0 if apple else 1
        sub.tupleIndex = 0
        sub.kernTable = {("A", "V"): -80, ("V", "A"): -70, ("T", "o"): -120, ("T", "y"): -60, ("y", "A"): 15}
        kern.kernTables = [sub]
        if apple:
            # a vertical subtable that the reader drops
            vert = KernTable_format_0(apple=True)
            vert.format, vert.version, vert.coverage, vert.tupleIndex = 0, 0, 0x80, 0
            vert.kernTable = {("A", "A"): 5}
            kern.kernTables.append(vert)
        font["kern"] = kern
        save(font, name)


# Bitmaps: glyph id -> (width, height, bearingX, bearingY, advance, rows of pixel values)
def pattern(w, h, depth, seed):
    rows = []
    maxv = (1 << depth) - 1
    for r in range(h):
        rows.append([((c * 7 + r * 13 + seed * 5 + c * r) % 11) % (maxv + 1) for c in range(w)])
    return rows


def pack_row(pixels, depth):
    bits = "".join(format(p, "0%db" % depth) for p in pixels)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)).hex()


def metrics_xml(tag, w, h, bx, by, adv):
    if tag == "SmallGlyphMetrics":
        return ("<SmallGlyphMetrics><height value='%d'/><width value='%d'/><BearingX value='%d'/>"
                "<BearingY value='%d'/><Advance value='%d'/></SmallGlyphMetrics>" % (h, w, bx, by, adv))
    return ("<BigGlyphMetrics><height value='%d'/><width value='%d'/><horiBearingX value='%d'/>"
            "<horiBearingY value='%d'/><horiAdvance value='%d'/><vertBearingX value='0'/>"
            "<vertBearingY value='0'/><vertAdvance value='%d'/></BigGlyphMetrics>" % (h, w, bx, by, adv, h))


def line_metrics(direction, asc, desc):
    names = ["ascender", "descender", "widthMax", "caretSlopeNumerator", "caretSlopeDenominator", "caretOffset",
             "minOriginSB", "minAdvanceSB", "maxBeforeBL", "minAfterBL", "pad1", "pad2"]
    vals = [asc, desc, 12, 1, 0, 0, 0, 0, asc, desc, 0, 0]
    return "<sbitLineMetrics direction='%s'>%s</sbitLineMetrics>" % (
        direction, "".join("<%s value='%d'/>" % (n, v) for n, v in zip(names, vals)))


def eb_fixture():
    names = [".notdef"] + ["g%d" % i for i in range(1, 12)]
    font = base_font(names)
    # strike: (ppem, depth, index format, image format, glyph ids)
    strikes = [
        (10, 1, 1, 1, [1, 2, 3]),
        (11, 1, 3, 2, [1, 2, 3, 4]),
        (12, 1, 4, 6, [2, 5, 9]),
        (13, 1, 1, 7, [3, 4]),
        (14, 1, 2, 5, [1, 2, 3]),
        (15, 1, 5, 5, [2, 6, 7, 11]),
        (16, 2, 3, 1, [1, 2]),
        (17, 2, 1, 2, [3, 4, 5]),
    ]
    ebdt = ["<EBDT><header version='2.0'/>"]
    eblc = ["<EBLC><header version='2.0'/>"]
    expected = []
    for si, (ppem, depth, ifmt, imgfmt, gids) in enumerate(strikes):
        ebdt.append("<strikedata index='%d'>" % si)
        fixed = ifmt in (2, 5)
        fw, fh = 7, 5  # constant metrics of formats 2 and 5
        expected.append("strike %d %d" % (ppem, depth))
        for n, g in enumerate(gids):
            w, h = (fw, fh) if fixed else (5 + n * 3, 4 + n)
            bx, by, adv = (1, fh, 9) if fixed else (n - 1, h - 1, w + 2)
            rows = pattern(w, h, depth, g + ppem)
            hexrows = [pack_row(r, depth) for r in rows]
            metrics = "" if imgfmt == 5 else metrics_xml("SmallGlyphMetrics" if imgfmt in (1, 2) else "BigGlyphMetrics", w, h, bx, by, adv)
            if imgfmt in (1, 6):
                raw = "".join(hexrows)
            else:  # bit-aligned: the rows' bits back to back
                bits = "".join("".join(format(p, "0%db" % depth) for p in r) for r in rows)
                bits += "0" * (-len(bits) % 8)
                raw = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)).hex()
            ebdt.append("<ebdt_bitmap_format_%d name='%s'>%s<rawimagedata>%s</rawimagedata>"
                        "</ebdt_bitmap_format_%d>" % (imgfmt, names[g], metrics, raw, imgfmt))
            expected.append("bitmap %d %d %d %d %d %d %s" % (g, w, h, adv, bx, by, ",".join(hexrows)))
        ebdt.append("</strikedata>")
        eblc.append("<strike index='%d'><bitmapSizeTable>%s%s<colorRef value='0'/><startGlyphIndex value='%d'/>"
                    "<endGlyphIndex value='%d'/><ppemX value='%d'/><ppemY value='%d'/><bitDepth value='%d'/>"
                    "<flags value='1'/></bitmapSizeTable>" % (
                        si, line_metrics("hori", 8, -2), line_metrics("vert", 8, -2), min(gids), max(gids), ppem,
                        ppem, depth))
        # formats 1 and 3 need consecutive glyphs: one subtable a run
        runs = []
        if ifmt in (1, 2, 3):
            for g in gids:
                if runs and runs[-1][-1] == g - 1:
                    runs[-1].append(g)
                else:
                    runs.append([g])
        else:
            runs = [gids]
        for run in runs:
            extra = ""
            if fixed:
                size = (fw * fh * depth + 7) // 8
                extra = "<imageSize value='%d'/>%s" % (size, metrics_xml("BigGlyphMetrics", fw, fh, 1, fh, 9))
            eblc.append("<eblc_index_sub_table_%d imageFormat='%d' firstGlyphIndex='%d' lastGlyphIndex='%d'>%s%s"
                        "</eblc_index_sub_table_%d>" % (
                            ifmt, imgfmt, run[0], run[-1], extra,
                            "".join("<glyphLoc name='%s'/>" % names[g] for g in run), ifmt))
        eblc.append("</strike>")
    ebdt.append("</EBDT>")
    eblc.append("</EBLC>")
    xml = "<?xml version='1.0' encoding='UTF-8'?><ttFont>%s%s</ttFont>" % ("".join(eblc), "".join(ebdt))
    font.importXML(io.StringIO(xml))
    save(font, "eb_formats.ttf")
    with open(os.path.join(OUT, "eb_formats.expected"), "w") as f:
        f.write("\n".join(expected) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    cmap_fixtures()
    post_fixtures()
    kern_fixtures()
    eb_fixture()


if __name__ == "__main__":
    main()
