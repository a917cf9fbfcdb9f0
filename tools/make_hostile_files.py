#!/usr/bin/python3
"""Makes the hostile files of the hostile-files test (tests/hostile/): one or
more per reader, each small on the disk and built to make a careless reader
hang, recurse without end or allocate without bound (counts of 2^31, pictures
of 100,000 x 100,000 pixels, tables that point at each other, subroutines and
composites that call themselves, entity expansion, projects that list
themselves). The decompression bombs are made by the test itself, and so
are the files too large to keep here, by this script:

    tools/make_hostile_files.py [output folder]   (default tests/data/hostile)
    tools/make_hostile_files.py --large output-folder
"""
import gzip
import io
import os
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.misc import eexec
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import _g_l_y_f

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LARGE = len(sys.argv) > 2 and sys.argv[1] == "--large"
ARGS = sys.argv[2:] if LARGE else sys.argv[1:]
OUT = ARGS[0] if ARGS else os.path.join(ROOT, "tests", "data", "hostile")
FIXTURES = os.path.join(ROOT, "tests", "data", "formats")
BIG = 0x7FFFFFFF


def write(name, data):
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


# ---- bitmap fonts

def bdf():
    glyph = "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 4 0\nBBX %s\nBITMAP\n%s\nENDCHAR\n"
    head = ("STARTFONT 2.1\nFONT -x-hostile-medium-r-normal--6-60-75-75-c-40-iso10646-1\nSIZE 6 75 75\n"
            "FONTBOUNDINGBOX %s\nSTARTPROPERTIES 1\nFONT_ASCENT 5\nENDPROPERTIES\nCHARS %s\n")
    write("chars-2g.bdf", head % ("4 6 0 -1", "2147483648") + glyph % ("4 6 0 -1", "40\n" * 5 + "40") + "ENDFONT\n")
    write("bbox-100k.bdf", head % ("100000 100000 0 0", "1") + glyph % ("100000 100000 0 0", "FF") + "ENDFONT\n")


def pcf():
    # Tables that overlap the table of contents and each other, with counts
    # that fill the file: properties, metrics and bitmaps on the same bytes.
    toc_types = [1, 4, 8, 32, 128]
    count = len(toc_types)
    toc_end = 8 + 16 * count
    body = struct.pack("<I", 0) + struct.pack("<I", BIG) * 16
    size = toc_end + len(body)
    data = b"\x01fcp" + struct.pack("<I", count)
    for t in toc_types:
        # Every table starts at the table of contents itself and runs to the end.
        data += struct.pack("<IIII", t, 0, size, 0)
    write("circular.pcf", data + body)
    # 2^31 - 1 tables declared.
    write("tables-2g.pcf", b"\x01fcp" + struct.pack("<I", BIG) + b"\0" * 64)
    # Metrics: an uncompressed table of 2^31 - 1 entries.
    metrics = struct.pack("<II", 0, BIG) + b"\0" * 24
    data = b"\x01fcp" + struct.pack("<I", 1) + struct.pack("<IIII", 4, 0, len(metrics), 24) + metrics
    write("metrics-2g.pcf", data)


def fnt():
    # A version 3 header with the largest sizes and every character.
    h = bytearray(148)
    struct.pack_into("<HI", h, 0, 0x300, 148 + 4)
    struct.pack_into("<H", h, 66, 0)           # dfType
    struct.pack_into("<HH", h, 86, 0xFFFF, 0xFFFF)  # dfPixWidth, dfPixHeight
    h[95], h[96] = 0, 255                      # first and last character
    struct.pack_into("<HH", h, 91, 0xFFFF, 0xFFFF)  # average and largest width
    write("sizes-64k.fnt", bytes(h) + b"\xff" * 4)


def fon():
    # An executable whose new header is the old header: the resource table
    # offset points back at the start.
    mz = bytearray(b"MZ" + b"\0" * 62)
    struct.pack_into("<I", mz, 0x3C, 0)
    write("self-header.fon", bytes(mz))
    # The real font set, its resource count made 2^15 - 1.
    with open(os.path.join(FIXTURES, "fon", "ff-5x7.fon"), "rb") as f:
        data = bytearray(f.read())
    ne = struct.unpack_from("<I", data, 0x3C)[0]
    res = ne + struct.unpack_from("<H", data, ne + 0x24)[0]
    # First type entry after the alignment shift: its count.
    struct.pack_into("<H", data, res + 2 + 2, 0x7FFF)
    write("resources-32k.fon", bytes(data))


def palm():
    # 65535 records declared, the 16 that are listed all starting at the header.
    name = b"hostile".ljust(32, b"\0")
    head = name + struct.pack(">HHIIIIII4s4sIIH", 0, 1, 0, 0, 0, 0, 0, 0, b"Font", b"Font", 0, 0, 0xFFFF)
    records = b"".join(struct.pack(">IBBH", 0, 0, 0, i) for i in range(16))
    write("records-64k.pdb", head + records)


def sfnt_bitmap():
    # The bitmap font, its glyph count made 65535 with nothing behind it.
    with open(os.path.join(FIXTURES, "sfnt", "misc4x6-ms.ttf"), "rb") as f:
        data = bytearray(f.read())
    tables = struct.unpack_from(">H", data, 4)[0]
    for i in range(tables):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if tag == b"maxp":
            struct.pack_into(">H", data, offset + 4, 0xFFFF)
        if tag == b"EBLC":
            # Every strike's glyph range: all of them.
            count = struct.unpack_from(">I", data, offset + 4)[0]
            for s in range(count):
                at = offset + 8 + 48 * s
                struct.pack_into(">HH", data, at + 40, 0, 0xFFFF)
    write("glyphs-64k.ttf", bytes(data))


def sfp():
    # A font descriptor of 2^31 bytes, then one character of the largest size.
    write("descriptor-2g.sfp", b"\x1b)s2147483647W" + b"\0" * 64 + b"\x1b*c65E\x1b(s65535W" + b"\0" * 16)


def pqb():
    # The native header, then records whose lengths run past the file.
    header = bytes([ord("D"), ord("P"), ord("Q"), ord("B"), 2, 1, 3, 0, 12, 0, 0, 0])
    write("records-2g.pqb", header + b"\xff" * 64)


def template():
    # The newer glyph template: 2^32 - 1 glyphs in an empty block.
    def s(text):
        return struct.pack(">H", len(text)) + text
    data = b"KVNwTmpl" + struct.pack(">I", 1) + s(b"x") + s(b"") + s(b"") + b"\x0c\x01" + struct.pack(">H", 0)
    data += struct.pack(">I", 0xFFFFFFFF) + b"\0\0\0\0" + struct.pack(">I", 0) + struct.pack(">I", 0)
    write("glyphs-4g.kvt", data)


def lumiglyph():
    # Elements nested deeper than any font needs.
    write("deep-elements.lmg", '<?xml version="1.0"?>\n<LmG version="1.0">' + "<g>" * 300 + "</g>" * 300 +
                               "</LmG>\n")
    # A reference to an external entity, which is never loaded.
    write("external-entity.lmg", '<?xml version="1.0"?>\n<!DOCTYPE LmG [<!ENTITY ext SYSTEM "/etc/passwd">]>\n'
                                 '<LmG version="1.0">&ext;</LmG>\n')
    # Entities that each hold ten of the one before: a billion references.
    lol = ['<!ENTITY a0 "lol">']
    for i in range(1, 10):
        lol.append('<!ENTITY a%d "%s">' % (i, ("&a%d;" % (i - 1)) * 10))
    text = ('<?xml version="1.0"?>\n<!DOCTYPE LmG [\n%s\n]>\n<LmG version="1.0">&a9;</LmG>\n' % "\n".join(lol))
    write("entities.lmg", text)
    # An entity that refers to itself.
    write("self-entity.lmg", '<?xml version="1.0"?>\n<!DOCTYPE LmG [<!ENTITY a "&a;">]>\n'
                             '<LmG version="1.0">&a;</LmG>\n')
    # An external entity in the value of a header item.
    write("external-entity-value.lmg", '<?xml version="1.0"?>\n<!DOCTYPE LmG [<!ENTITY ext SYSTEM '
                                       '"/etc/passwd">]>\n<LmG version="1.0"><header>\n'
                                       '<family type="string">&ext;</family>\n</header></LmG>\n')
    # One entity of 12,000 characters, which puts the root past the first
    # 10,000 bytes, referred to 4,000 times: 48 million characters.
    write("entities-quadratic.lmg", '<?xml version="1.0"?>\n<!DOCTYPE LmG [<!ENTITY a "%s">]>\n'
                                    '<LmG version="1.0"><header>\n<family type="string">%s</family>\n'
                                    '</header></LmG>\n' % ("a" * 12000, "&a;" * 4000))


def project():
    def fnp(location, fonts=1):
        lines = ["STARTPROJECT 1.0", "PROJECT Hostile", "STARTPROPERTIES 0", "ENDPROPERTIES",
                 "FAMILIES 1 %d" % fonts, "FAMILY Hostile", "ENCODING ", "MSCHARSET 0", "PCLCHARSET ",
                 "FONDID 0", "EXPANDED 1", "STYLE 0", "EXPANDED 1"]
        for _ in range(fonts):
            lines += ["FONT Hostile 6", "LOCATION " + location, "NFNTINFO 0 1 0",
                      "TYPE %d" % 0x466D6C79, "SIZE 6", "COLORS 1", "GRAYSCALED 0", "EMBEDDED 0", "ENDFONT"]
        return "\r\n".join(lines + ["ENDPROJECT", ""])
    # A project whose font is the project itself, and two that list each other.
    write("self.fnp", fnp("self.fnp"))
    write("ping.fnp", fnp("pong.fnp"))
    write("pong.fnp", fnp("ping.fnp"))
    # 2^31 fonts declared.
    write("fonts-2g.fnp", fnp("self.fnp").replace("FAMILIES 1 1", "FAMILIES 2147483647 2147483647"))


# ---- pictures

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pictures():
    ihdr = struct.pack(">IIBBBBB", 100000, 100000, 1, 0, 0, 0, 0)
    write("100k.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
          png_chunk(b"IDAT", zlib.compress(b"\0" * 64)) + png_chunk(b"IEND", b""))
    # A whole, valid picture of 9,000 x 10 pixels in RGB with alpha: wider
    # than a 32-bit pixmap may be.
    ihdr = struct.pack(">IIBBBBB", 9000, 10, 8, 6, 0, 0, 0)
    rows = (b"\0" + b"\xff\xff\xff\xff" * 9000) * 10
    write("wide-9000.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
          png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b""))
    # BMP of 100,000 x 100,000 pixels, one bit each.
    info = struct.pack("<IiiHHIIiiII", 40, 100000, 100000, 1, 1, 0, 0, 2835, 2835, 2, 0)
    write("100k.bmp", b"BM" + struct.pack("<IHHI", 14 + 40 + 8 + 16, 0, 0, 14 + 40 + 8) + info +
          b"\0\0\0\0\xff\xff\xff\0" + b"\0" * 16)
    # GIF of the largest size, 65535 x 65535.
    gif = b"GIF89a" + struct.pack("<HHBBB", 0xFFFF, 0xFFFF, 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    gif += b"," + struct.pack("<HHHHB", 0, 0, 0xFFFF, 0xFFFF, 0) + b"\x02\x02\x44\x01\0;"
    write("64k.gif", gif)
    # TIFF of 100,000 x 100,000 pixels in one strip of 16 bytes.
    entries = [(256, 4, 1, 100000), (257, 4, 1, 100000), (258, 3, 1, 1), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8 + 2 + 12 * 9 + 4), (277, 3, 1, 1), (278, 4, 1, 100000), (279, 4, 1, 16)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3
                                                       else struct.pack("<I", value))
    write("100k.tif", b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + b"\0" * 16)
    # TIFF of 8,000 x 1 pixels of 65,535 samples of 16 bits each: its one
    # row decodes to 1 GB, from a deflated strip of a few bytes.
    strip = zlib.compress(b"\0" * 64)
    entries = [(256, 4, 1, 8000), (257, 4, 1, 1), (258, 3, 1, 16), (259, 3, 1, 8), (262, 3, 1, 1),
               (273, 4, 1, 8 + 2 + 12 * 9 + 4), (277, 3, 1, 65535), (278, 4, 1, 1), (279, 4, 1, len(strip))]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3
                                                       else struct.pack("<I", value))
    write("samples-64k.tif", b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + strip)
    # JPEG whose frame says 65,500 x 65,500.
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, 65500, 65500, 1) + b"\x01\x11\x00"
    dqt = b"\xff\xdb" + struct.pack(">HB", 67, 0) + bytes([1] * 64)
    sos = b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00\x00\x3f\x00"
    write("65k.jpg", b"\xff\xd8" + dqt + sof + sos + b"\0" * 32 + b"\xff\xd9")
    # EPS with a bounding box of 100,000 points a side.
    write("100k.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100000 100000\n"
                      "newpath 0 0 moveto 100000 100000 lineto stroke\nshowpage\n%%EOF\n")


# ---- outline fonts

def triangle():
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, 500))
    pen.lineTo((500, 0))
    pen.closePath()
    glyph = pen.glyph()
    glyph.recalcBounds(None)
    return glyph


def composite(*names):
    g = _g_l_y_f.Glyph()
    g.numberOfContours = -1
    g.xMin = g.yMin = 0
    g.xMax = g.yMax = 500
    g.components = []
    for n in names:
        c = _g_l_y_f.GlyphComponent()
        c.glyphName, c.x, c.y, c.flags = n, 0, 0, 0
        g.components.append(c)
    return g


def tt_font(order, glyphs, cmap):
    """A TrueType font of these glyphs, named Hostile, every advance 500."""
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs, calcGlyphBounds=False)
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost(keepGlyphNames=len(order) < 1000)
    return fb


def save_unmeasured(fb, path, depth, elements):
    """Saves without measuring the composites (which would flatten them all),
    with the nesting and the components maxp declares."""
    fb.font["head"].flags = 3
    fb.font.recalcBBoxes = False
    maxp = fb.font["maxp"]
    maxp.maxComponentDepth = depth
    maxp.maxComponentElements = elements
    fb.save(path)


def lattice_over_empty():
    # Each of "L1" to "L7" is 16 of the next, "L7" 16 of an empty glyph: no
    # point anywhere, and 16^7 component paths under "L1" (within the limits
    # of the nesting, past those of the components one glyph may visit).
    levels, width = 7, 16
    names = ["L%d" % i for i in range(1, levels + 1)]
    order = [".notdef", "empty"] + names
    glyphs = {n: triangle() for n in order}
    glyphs["empty"] = _g_l_y_f.Glyph()
    fb = tt_font(order, glyphs, {0x4C: "L1", 0x20: "empty"})
    glyf = fb.font["glyf"]
    for i in range(1, levels):
        glyf.glyphs["L%d" % i] = composite(*(["L%d" % (i + 1)] * width))
    glyf.glyphs["L%d" % levels] = composite(*(["empty"] * width))
    save_unmeasured(fb, os.path.join(OUT, "lattice-empty.ttf"), levels, width)


def zigzag(points):
    """The bytes of a simple glyph of one contour of `points` points (even),
    a saw of teeth 40 units high, each point a byte from the one before."""
    half = points // 2
    flags, xs, ys = bytearray(), bytearray(), bytearray()
    for i in range(points):
        # Short x and y, each positive with its "same" bit, negative without.
        right, up = i < half, i % 2 == 0
        flags.append(0x01 | 0x02 | 0x04 | (0x10 if right else 0) | (0x20 if up else 0))
        xs.append(1)
        ys.append(40)
    header = struct.pack(">hhhhh", 1, 0, 0, half, 40)
    return header + struct.pack(">HH", points - 1, 0) + bytes(flags) + bytes(xs) + bytes(ys)


def components_of_one_glyph(path, glyphs, points):
    # Every glyph but the first two is one component of "big", a glyph of
    # `points` points: each glyph alone is small, the font's outlines
    # together hold glyphs x points.
    names = ["c%05d" % i for i in range(glyphs)]
    order = [".notdef", "big"] + names
    empty = _g_l_y_f.Glyph()
    fb = tt_font(order, {n: empty for n in order}, {0x41 + i: names[i] for i in range(26)})
    # Put in as bytes after the setup, which would measure each composite
    # (straight into the table's glyphs: its own setter looks each name up).
    glyf = fb.font["glyf"]
    glyf.glyphs[".notdef"] = triangle()
    glyf.glyphs["big"] = _g_l_y_f.Glyph(zigzag(points))
    one = struct.pack(">hhhhhHHbb", -1, 0, 0, 500, 500, 0x0002, 1, 0, 0)
    for n in names:
        glyf.glyphs[n] = _g_l_y_f.Glyph(one)
    save_unmeasured(fb, path, 1, 1)


def letters_of_one_glyph(path, base, pen, names, cmap):
    """Saves a font whose glyphs `names` are each one component of `base`,
    the glyph drawn with `pen`, with the character map `cmap`."""
    order = [".notdef", base] + names
    empty = _g_l_y_f.Glyph()
    fb = tt_font(order, {n: empty for n in order}, cmap)
    glyf = fb.font["glyf"]
    glyf.glyphs[".notdef"] = triangle()
    drawn = pen.glyph()
    drawn.recalcBounds(None)
    glyf.glyphs[base] = drawn
    one = struct.pack(">hhhhhHHbb", -1, drawn.xMin, drawn.yMin, drawn.xMax, drawn.yMax, 0x0002, 1, 0, 0)
    for n in names:
        glyf.glyphs[n] = _g_l_y_f.Glyph(one)
    save_unmeasured(fb, path, 1, 1)


def crowded_rows():
    # Every letter is one component of "bars", a hundred slanted bars 40
    # units wide, each 32 em-heights tall, every other one leaning the other
    # way so that they cross: few points, but every row of its picture
    # crowded with edges that change places from row to row. A black-and-
    # white rasteriser sorts them again on every row; a grey one draws the
    # picture in thin bands, walking every bar over all its rows for each.
    letters = [chr(c) for c in range(0x41, 0x5B)] + [chr(c) for c in range(0x61, 0x7B)]
    pen = TTGlyphPen(None)
    for i in range(100):
        x = i * 300
        low, high = (-16000, 16000) if i % 2 == 0 else (16000, -16000)
        pen.moveTo((x, low))
        pen.lineTo((30000 - x, high))
        pen.lineTo((30040 - x, high))
        pen.lineTo((x + 40, low))
        pen.closePath()
    names = ["u%04X" % ord(c) for c in letters]
    letters_of_one_glyph(os.path.join(OUT, "rows-crowded.ttf"), "bars", pen, names,
                         {ord(c): "u%04X" % ord(c) for c in letters})


def large_pictures():
    # 1,500 glyphs, each one component of "square", a square 32 em-heights
    # a side: four points, but a picture of a thousand times an em-square's
    # pixels at every size.
    pen = TTGlyphPen(None)
    pen.moveTo((-16000, -16000))
    pen.lineTo((-16000, 16000))
    pen.lineTo((16000, 16000))
    pen.lineTo((16000, -16000))
    pen.closePath()
    names = ["g%04d" % i for i in range(1500)]
    letters_of_one_glyph(os.path.join(OUT, "pictures-far-past-the-em.ttf"), "square", pen, names,
                         {0x41 + i: names[i] for i in range(26)})


def collection_of_one_face(fb, faces):
    """The bytes of a font collection of `faces` faces, all at the one face
    the builder makes."""
    face = io.BytesIO()
    fb.save(face)
    face = bytearray(face.getvalue())
    start = 12 + 4 * faces
    for i in range(struct.unpack_from(">H", face, 4)[0]):
        record = 12 + 16 * i
        struct.pack_into(">I", face, record + 8, struct.unpack_from(">I", face, record + 8)[0] + start)
    return b"ttcf" + struct.pack(">HHI", 1, 0, faces) + struct.pack(">I", start) * faces + bytes(face)


def collection_of_a_large_face():
    # 256 faces that all point at one face of 3.9 MB (5,000 glyphs of 260
    # points, the same bytes each): 16 KB packed.
    count = 5000
    names = ["g%05d" % i for i in range(count)]
    order = [".notdef"] + names
    empty = _g_l_y_f.Glyph()
    fb = tt_font(order, {n: empty for n in order}, {0x41: names[0]})
    glyf = fb.font["glyf"]
    for n in order:
        glyf.glyphs[n] = _g_l_y_f.Glyph(zigzag(260))
    fb.font["head"].flags = 3
    fb.font.recalcBBoxes = False
    write("faces-256.ttc.gz", gzip.compress(collection_of_one_face(fb, 256), 9, mtime=0))


def outline_fonts():
    # A composite glyph whose component is itself, and two that use each other.
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "A", "B", "C"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x43: "C"})
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, 500))
    pen.lineTo((500, 0))
    pen.closePath()
    simple = pen.glyph()
    glyphs = {".notdef": simple, "A": simple, "B": simple, "C": simple}
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    glyf = fb.font["glyf"]
    glyf["A"] = composite("A")
    glyf["B"] = composite("C")
    glyf["C"] = composite("B")
    fb.font["head"].flags = 3
    fb.font.recalcBBoxes = False
    fb.save(os.path.join(OUT, "composite-self.ttf"))

    # Composites past the limits of a glyph's flattening: "A" nests 40
    # composites deep; "W" visits 256 x 256 components before the triangle
    # it ends with.
    fb = FontBuilder(1000, isTTF=True)
    chain = ["D%d" % i for i in range(1, 41)]
    order = [".notdef", "A", "W", "W2", "S", "space"] + chain
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x57: "W", 0x53: "S", 0x20: "space"})
    glyphs = {n: simple for n in order}
    glyphs["space"] = _g_l_y_f.Glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    glyf = fb.font["glyf"]
    glyf["A"] = composite("D1")
    for i in range(1, 40):
        glyf["D%d" % i] = composite("D%d" % (i + 1))
    glyf["W2"] = composite(*(["space"] * 256))
    glyf["W"] = composite(*(["W2"] * 256 + ["S"]))
    fb.font["head"].flags = 3
    fb.font.recalcBBoxes = False
    fb.save(os.path.join(OUT, "composite-limits.ttf"))

    # A lattice of composites: each of "L1" to "L39" is two of the next, so
    # that "L1" reaches 2^39 component paths through 40 glyphs.
    fb = FontBuilder(1000, isTTF=True)
    lattice = ["L%d" % i for i in range(1, 41)]
    order = [".notdef"] + lattice
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x4C: "L1"})
    fb.setupGlyf({n: simple for n in order})
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    glyf = fb.font["glyf"]
    for i in range(1, 40):
        glyf["L%d" % i] = composite("L%d" % (i + 1), "L%d" % (i + 1))
    fb.font["head"].flags = 3
    fb.font.recalcBBoxes = False
    fb.save(os.path.join(OUT, "composite-lattice.ttf"))

    # A font collection that names 65,536 faces, all at one directory.
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "A"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A"})
    fb.setupGlyf({n: simple for n in order})
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    write("faces-64k.ttc", collection_of_one_face(fb, 65536))

    # The glyph count of maxp one more than loca, hmtx and glyf hold.
    path = os.path.join(OUT, "maxp-plus-one.ttf")
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef", "A", "B"]
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B"})
    fb.setupGlyf({n: simple for n in order})
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.save(path)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    for i in range(struct.unpack_from(">H", data, 4)[0]):
        tag, _, offset, _ = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if tag == b"maxp":
            struct.pack_into(">H", data, offset + 4, len(order) + 1)
    write("maxp-plus-one.ttf", bytes(data))

    # CFF whose glyph calls a subroutine that calls itself.
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    pen = T2CharStringPen(500, None)
    pen.moveTo((0, 0))
    pen.lineTo((0, 500))
    pen.closePath()
    notdef = pen.getCharString()
    pen = T2CharStringPen(500, None)
    recursive = pen.getCharString()
    fb.setupCFF("Hostile", {"FullName": "Hostile"}, {".notdef": notdef, "A": recursive}, {})
    cff = fb.font["CFF "].cff
    top = cff.topDictIndex[0]
    from fontTools.misc.psCharStrings import T2CharString
    from fontTools.cffLib import SubrsIndex
    subrs = SubrsIndex()
    # Subroutine 0 (bias 107: index -107) calls itself.
    subrs.append(T2CharString(program=[-107, "callsubr", "return"]))
    top.Private.Subrs = subrs
    top.CharStrings["A"] = T2CharString(program=[500, -107, "callsubr", "endchar"], private=top.Private,
                                        globalSubrs=cff.GlobalSubrs)
    top.CharStrings["A"].program = [500, -107, "callsubr", "endchar"]
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (500, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Hostile", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.font.recalcBBoxes = False
    fb.save(os.path.join(OUT, "subrs-recursive.otf"))

    # Type 1: the same recursion through Subrs and 2^31 CharStrings declared.
    def cs(program):
        return eexec.encrypt(b"\0\0\0\0" + program, 4330)[0]
    subr0 = bytes([139 + 0, 10, 11])          # 0 callsubr return
    glyph = bytes([139, 139 + 100, 13]) + bytes([139 + 0, 10]) + bytes([14])  # hsbw, 0 callsubr, endchar
    private = (b"dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
               b"/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/lenIV 4 def\n"
               b"/Subrs 1 array\ndup 0 %d RD " % len(cs(subr0)) + cs(subr0) + b" NP\nND\n"
               b"2 index /CharStrings 2147483647 dict dup begin\n/A %d RD " % len(cs(glyph)) + cs(glyph) +
               b" ND\nend\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
               b"mark currentfile closefile\n")
    clear = (b"%!PS-AdobeFont-1.0: Hostile 001.000\n11 dict begin\n/FontName /Hostile def\n/FontType 1 def\n"
             b"/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
             b"/FontBBox {0 0 500 500} readonly def\n/Encoding StandardEncoding def\ncurrentdict end\n"
             b"currentfile eexec\n")
    encrypted = eexec.encrypt(b"\0\0\0\0" + private, 55665)[0]
    write("subrs-recursive.pfa", clear + encrypted.hex().encode() + b"\n" + (b"0" * 64 + b"\n") * 8 +
          b"cleartomark\n")

    # AFM with 2^31 - 1 character metrics and kerning pairs declared.
    write("counts-2g.afm", "StartFontMetrics 2.0\nFontName Hostile\nStartCharMetrics 2147483647\n"
                           "C 65 ; WX 500 ; N A ; B 0 0 500 500 ;\nEndCharMetrics\nStartKernData\n"
                           "StartKernPairs 2147483647\nKPX A A -10\nEndKernPairs\nEndKernData\n"
                           "EndFontMetrics\n")
    # PFM whose extents and kerning tables lie past the file, and a pair count of 65535.
    pfm = bytearray(117 + 30)
    struct.pack_into("<HI", pfm, 0, 0x100, len(pfm))
    pfm[95], pfm[96] = 0, 255
    struct.pack_into("<H", pfm, 117, 30)
    struct.pack_into("<I", pfm, 117 + 2 + 4, 0xFFFFFF00)     # extents
    struct.pack_into("<I", pfm, 117 + 2 + 4 * 5, len(pfm) - 2)  # kerning pairs
    struct.pack_into("<H", pfm, len(pfm) - 2, 0xFFFF)
    write("tables-past-end.pfm", bytes(pfm))


def pcf_font(properties, records=None):
    """A PCF font of one glyph with the given (name, value) properties
    (string values for str, integers for int). With records set, the
    properties table declares and holds that many zero records instead:
    nameless integer properties that all name the pool's first text."""
    pool = bytearray(b"\0")
    table = bytearray()
    if records is None:
        for name, value in properties:
            at = len(pool)
            pool += name.encode("latin-1") + b"\0"
            if isinstance(value, str):
                v = len(pool)
                pool += value.encode("latin-1") + b"\0"
                table += struct.pack("<IBI", at, 1, v)
            else:
                table += struct.pack("<IBi", at, 0, value)
        count = len(properties)
    else:
        count = records
        table = bytes(9 * count)
    props = struct.pack("<II", 0, count) + bytes(table) + bytes((4 - count % 4) % 4)
    props += struct.pack("<I", len(pool)) + bytes(pool)
    # One glyph of 8 x 1 pixels at the code 65.
    metrics = struct.pack("<IIhhhhhH", 0, 1, 0, 8, 8, 1, 0, 0)
    accel = struct.pack("<IBBBBBBBBiii", 0x100, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0) + struct.pack("<hhhhhH", 0, 8, 8, 1, 0, 0) * 4
    bitmaps = struct.pack("<III", 0, 1, 0) + struct.pack("<IIII", 1, 2, 4, 8) + b"\xff"
    encodings = struct.pack("<IHHHHH", 0, 65, 65, 0, 0, 65) + struct.pack("<H", 0)
    names = struct.pack("<III", 0, 1, 0) + struct.pack("<I", 2) + b"A\0"
    tables = [(1, props), (2, accel), (4, metrics), (8, bitmaps), (32, encodings), (128, names), (256, accel)]
    offset = 8 + 16 * len(tables)
    toc, body = b"", b""
    for kind, data in tables:
        data = data + bytes((4 - len(data) % 4) % 4)
        toc += struct.pack("<IIII", kind, struct.unpack_from("<I", data)[0], len(data), offset + len(body))
        body += data
    return b"\x01fcp" + struct.pack("<I", len(tables)) + toc + body


def many_properties():
    """100,000 property lines, each key twice (the second replaces the
    first), in a BDF, a PCF and a project of that BDF; and a compressed PCF
    of 300 KB that declares and holds 27 million property records."""
    n = 100000
    lines = ["P%05d \"value %d\"" % (i % (n // 2), i) for i in range(n)]
    head = ("STARTFONT 2.1\nFONT -x-many-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
            "FONTBOUNDINGBOX 8 1 0 0\nSTARTPROPERTIES %d\n" % (n + 2))
    glyph = "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\n"
    write("properties-100k.bdf", head + "FONT_ASCENT 1\nFONT_DESCENT 0\n" + "\n".join(lines) +
          "\nENDPROPERTIES\nCHARS 1\n" + glyph + "ENDFONT\n")
    write("properties-100k.pcf", pcf_font([("FONT_ASCENT", 1), ("FONT_DESCENT", 0)] +
                                          [("P%05d" % (i % (n // 2)), "value %d" % i) for i in range(n)]))
    project = ["STARTPROJECT 1.0", "PROJECT Many", "STARTPROPERTIES %d" % n] + lines + [
        "ENDPROPERTIES", "FAMILIES 1 1", "FAMILY Many", "ENCODING ", "MSCHARSET 0", "PCLCHARSET ", "FONDID 0",
        "EXPANDED 1", "STYLE 0", "EXPANDED 1", "FONT Many 8", "LOCATION properties-100k.bdf", "NFNTINFO 0 1 0",
        "TYPE %d" % 0x54455854, "SIZE 8", "COLORS 1", "GRAYSCALED 0", "EMBEDDED 0", "ENDFONT", "ENDPROJECT", ""]
    write("properties-100k.fnp", "\r\n".join(project))
    font = pcf_font([], records=27000000)
    with gzip.open(os.path.join(OUT, "properties-27m.pcf.gz"), "wb", compresslevel=6) as f:
        for at in range(0, len(font), 1 << 24):
            f.write(font[at:at + (1 << 24)])


def subroutine_points(glyphs=600):
    """CFF and Type 1 fonts of `glyphs` glyphs, each a contour of 30,000
    points drawn through nested subroutines from a few bytes: the glyphs'
    outlines together hold more points than one font's import takes, and
    only loading them tells (no glyph records count them)."""
    from fontTools.cffLib import SubrsIndex
    from fontTools.misc.psCharStrings import T2CharString
    names = ["p%03d" % i for i in range(glyphs)]
    order = [".notdef"] + names
    # Subroutine 0 (index -107): 100 points, a saw; 1 (-106): subroutine 0
    # a hundred times.
    saw = []
    for _ in range(5):
        saw += [v for i in range(20) for v in ((1, 40) if i % 2 == 0 else (1, -40))] + ["rlineto"]
    subr0 = saw + ["return"]
    subr1 = [-107, "callsubr"] * 100 + ["return"]
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41 + i: names[i] for i in range(26)})
    pen = T2CharStringPen(500, None)
    pen.moveTo((0, 0))
    pen.lineTo((0, 500))
    pen.lineTo((500, 0))
    pen.closePath()
    fb.setupCFF("Points", {"FullName": "Points"}, {n: pen.getCharString() for n in order}, {})
    cff = fb.font["CFF "].cff
    top = cff.topDictIndex[0]
    subrs = SubrsIndex()
    subrs.append(T2CharString(program=subr0))
    subrs.append(T2CharString(program=subr1))
    top.Private.Subrs = subrs
    program = [500, 0, 0, "rmoveto"] + [-106, "callsubr"] * 3 + ["endchar"]
    for n in names:
        top.CharStrings[n] = T2CharString(program=list(program), private=top.Private, globalSubrs=cff.GlobalSubrs)
    fb.setupHorizontalMetrics({n: (500, 0) for n in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Points", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.font.recalcBBoxes = False
    fb.save(os.path.join(OUT, "subrs-points.otf"))

    # The same in Type 1: Subrs 0 to 3 as the format has them, 4 the saw
    # and 5 the saw a hundred times.
    def cs(program):
        return eexec.encrypt(b"\0\0\0\0" + program, 4330)[0]

    def num(v):
        return bytes([139 + v]) if -107 <= v <= 107 else bytes([255]) + struct.pack(">i", v)
    tooth = b"".join(num(1) + num(40 if i % 2 == 0 else -40) + bytes([5]) for i in range(100))  # rlineto
    subrs = [bytes([11])] * 4 + [tooth + bytes([11]), (num(4) + bytes([10])) * 100 + bytes([11])]
    glyph = num(0) + num(500) + bytes([13]) + num(0) + num(0) + bytes([21]) + (num(5) + bytes([10])) * 3 + \
        bytes([9, 14])  # hsbw, rmoveto, 5 callsubr x 3, closepath, endchar
    notdef = num(0) + num(500) + bytes([13, 14])
    private = (b"dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
               b"/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/lenIV 4 def\n"
               b"/Subrs %d array\n" % len(subrs))
    for i, subr in enumerate(subrs):
        private += b"dup %d %d RD " % (i, len(cs(subr))) + cs(subr) + b" NP\n"
    private += b"ND\n2 index /CharStrings %d dict dup begin\n" % len(order)
    for n in order:
        body = cs(notdef if n == ".notdef" else glyph)
        private += b"/%s %d RD " % (n.encode(), len(body)) + body + b" ND\n"
    private += (b"end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
                b"mark currentfile closefile\n")
    clear = (b"%!PS-AdobeFont-1.0: Points 001.000\n11 dict begin\n/FontName /Points def\n/FontType 1 def\n"
             b"/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
             b"/FontBBox {0 -4000 500 4000} readonly def\n/Encoding StandardEncoding def\ncurrentdict end\n"
             b"currentfile eexec\n")
    encrypted = eexec.encrypt(b"\0\0\0\0" + private, 55665)[0]
    write("subrs-points.pfa", clear + encrypted.hex().encode() + b"\n" + (b"0" * 64 + b"\n") * 8 +
          b"cleartomark\n")


def large():
    # 65,000 glyphs, each one component of a glyph of 8,000 points.
    components_of_one_glyph(os.path.join(OUT, "components-65k.ttf"), 65000, 8000)
    many_properties()


def main():
    os.makedirs(OUT, exist_ok=True)
    if LARGE:
        large()
        return
    for make in (bdf, pcf, fnt, fon, palm, sfnt_bitmap, sfp, pqb, template, lumiglyph, project, pictures,
                 outline_fonts, lattice_over_empty, collection_of_a_large_face, subroutine_points, crowded_rows,
                 large_pictures):
        make()
    # 2,000 glyphs, each one component of a glyph of 30,000 points.
    components_of_one_glyph(os.path.join(OUT, "components-2k.ttf"), 2000, 30000)
    print("hostile files in", OUT)


if __name__ == "__main__":
    main()
