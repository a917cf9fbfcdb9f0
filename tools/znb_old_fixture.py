#!/usr/bin/python3
"""Writes a file of the older outline file kind, the one the ZNB reader
also reads, byte by byte from the format's description alone: its header
(0xFF 'N' 'V' 'S', line feed, carriage return, a value below 2, the header
size at offset 8 and the version at offset 16), then records of a 16-bit
key and a 16-bit length (little-endian) with their payloads.

The file holds the Type 1 hinting values of master 0 (block 258), the font
information with its TrueType zones and two-value stem thresholds (block
257), an encoding with a slot past 255 (block 262), the two lists of stem
hints that glyphs give by number (block 260), a stored node block (block
261), two glyphs (block 259) and a kerning pair.

A glyph's guides (1203, 1204) are one 16-bit value each; a glyph's advance
width is record 1217, and record 1216 sets an offset added to it (a glyph
with 1216 alone is as wide as its offset).

    znb_old_fixture.py OUT
"""
import struct
import sys

VERSION = 0x00010203
HEADER_SIZE = 48  # four bytes past the 44 that a header needs


def record(key, payload=b""):
    assert key < 0x8000 and len(payload) <= 0xFFFF
    return struct.pack("<HH", key, len(payload)) + payload


def short(key, value):
    return record(key, struct.pack("<h", value))


def text(key, value):
    return record(key, value.encode("latin-1"))


def int16s(key, values):
    return record(key, struct.pack("<%dh" % len(values), *values))


def floats(key, values):
    return record(key, struct.pack("<%df" % len(values), *values))


def number(v):
    """An integer in the Type 1 charstring number encoding."""
    if -107 <= v <= 107:
        return bytes([v + 139])
    if 108 <= v <= 1131:
        v -= 108
        return bytes([247 + (v >> 8), v & 0xFF])
    if -1131 <= v <= -108:
        v = -v - 108
        return bytes([251 + (v >> 8), v & 0xFF])
    return b"\xff" + struct.pack(">i", v)


def string(s):
    data = s.encode("latin-1")
    return number(len(data)) + data


def block(opening, records):
    return record(opening) + b"".join(records) + record(opening + 256)


def glyph(records):
    """A glyph: opened by 1230, closed by 1231."""
    return record(1230) + b"".join(records) + record(1231)


def node(x, y, flag):
    """A node of five bytes: x, y and a flag byte whose high nibble is the
    kind (0 line, 16 move, 64 one of the three records of a curve) and
    whose bits 2 and 3 are node flags."""
    return struct.pack("<hhB", x, y, flag)


def zones(top, bottom):
    out = b""
    for lst in (top, bottom):
        out += number(len(lst))
        for position, width, name in lst:
            out += number(position) + number(width) + string(name)
    return out


def thresholds2(first, second):
    out = b""
    for lst in (first, second):
        out += number(len(lst))
        for a, b in lst:
            out += number(a) + number(b)
    return out


def header():
    h = bytearray(HEADER_SIZE)
    h[0:4] = struct.pack("<I", 0x53564EFF)
    h[4] = 0x0A
    h[5] = 0x0D
    h[6] = 1
    h[8:12] = struct.pack("<I", HEADER_SIZE)
    h[16:20] = struct.pack("<I", VERSION)
    # Bytes between the header's fields and its size are not records.
    h[44:48] = b"\x02\x00\x00\x00"
    return bytes(h)


def hinting():
    return block(258, [
        int16s(1100, [-15, 0, 700, 715]),
        int16s(1101, [-250, -240]),
        int16s(1102, [-15, 0, 690, 705]),
        int16s(1103, [-260, -250]),
        floats(1104, [0.039625]),
        short(1105, 7),
        short(1106, 1),
        floats(1107, [31.4]),
        floats(1108, [84.6]),
        floats(1109, [31.4, 40.0]),
        floats(1110, [84.6]),
        short(1111, 1),
    ])


def font_information():
    return block(257, [
        text(1026, "OldKind-BoldItalic"),
        text(1027, "Old Kind"),
        text(1038, "Copyright text"),
        text(1037, "Notice text"),
        short(1135, 1000),
        record(1029, struct.pack("<d", -12.0)),
        short(1048, 700),
        short(1267, 0x40),
        short(1040, 770),
        short(1041, -250),
        short(1042, 700),
        short(1043, 500),
        record(1255, zones([(700, 15, "cap"), (500, 12, "x-height")], [(-15, 15, "base")])),
        record(1266, thresholds2([(9, 12), (13, 17)], [(5, 8)])),
        record(1999, b"unknown keys are skipped"),
    ])


def encodings():
    def slot(index, name):
        return record(1500, struct.pack("<H", index) + name.encode("latin-1"))
    return block(262, [slot(65, "A"), slot(66, "B"), slot(300, "A.swash"), short(1502, 1)])


def hint_lists():
    return block(260, [
        int16s(1282, [100, 50, 600, 70]),
        int16s(1283, [40, 80]),
    ])


def node_blocks():
    return block(261, [
        record(1305),
        short(1300, 7),
        record(1201, node(10, 10, 16) + node(20, 10, 0)),
        record(1306),
    ])


def glyphs():
    # Glyph number 65: named by its slot; a move, a line marked with bit 2,
    # a curve (first control point, second control point, end) and a line
    # marked with bit 3.
    outline = (node(0, 0, 16) + node(400, 0, 4) + node(500, 100, 65) + node(500, 600, 66) +
               node(400, 700, 67) + node(0, 700, 8))
    image_rows = bytes([0x80, 0x80, 0x40, 0x00])
    first = glyph([
        short(1200, 65),
        record(1201, outline),
        record(1202, node(10, 10, 16) + node(90, 10, 0)),
        int16s(1203, [700, -20]),
        int16s(1204, [250]),
        int16s(1205, [0, 20]),
        int16s(1206, [0, 100]),
        int16s(1208, [2, 1]),
        short(1212, 5),
        int16s(1209, [1]),
        short(1211, -10),
        # The offset may come before the width it is added to.
        short(1216, 30),
        short(1217, 520),
        # A bitmap: kind 0, the box, width, height and bytes of a row, then
        # the rows.
        record(1223, struct.pack("<8h", 0, -5, 0, 95, 20, 10, 2, 2) + image_rows),
        text(1250, "65,  192\t913"),
        # Hint replacement: a set starting at point 0 with stems 1 and 2.
        int16s(1290, [0, 0, 4096, 1, 4352, 2]),
    ])
    # Glyph number 300: named by the slot past 255, a component of glyph
    # number 65 moved by (30.4, -9.6) and scaled by (1, 0.5).
    component = struct.pack("<ddffH", 1.0, 0.5, 30.4, -9.6, 65)
    second = glyph([
        short(1200, 300),
        record(1224, component),
        short(1216, 600),
    ])
    return block(259, [first, second])


def main():
    data = (header() + record(1) + record(4) + hinting() + font_information() + encodings() +
            hint_lists() + glyphs() + node_blocks() +
            # Kerning: glyph numbers 65 and 300, the value 40 (stored negated).
            record(1400, struct.pack("<HHh", 65, 300, 40)) +
            record(5) + record(2))
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
