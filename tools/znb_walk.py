#!/usr/bin/python3
"""Walks the records of ZNB files (the outline editor's font file) as the
file format describes them, independently of Pixmarque's reader and writer:
the 44-byte header; records of a 16-bit key and a 16-bit length, or with
bit 15 of the key set a 32-bit length, each followed by its payload; the
blocks that open and close in pairs and the keys each of them holds; the
order of the font-information and multiple-master records; the size of
every payload whose form is fixed; and the content of every encoded
payload (keyed lists, counted lists of Type 1 charstring numbers, the glyph
record with its tagged parts, node lists, images, stem hints, guides,
anchors and hint names) to its last byte. A glyph-values record (1410)
declares 4 bytes and is followed by 4 + 2 x masters more.

    znb_walk.py FILE...
Prints "ok FILE RECORDS DECODED KEYS" per file, where DECODED counts the
encoded payloads walked to their last byte and KEYS lists the keys met,
ascending, separated by commas; or "bad FILE: OFFSET: REASON" and exits
with 1.
"""
import struct
import sys

MAGIC = b"\x1aWVK"
HEADER = 44

# Opening marker -> closing marker.
BLOCKS = {1: 2, 4: 5, 257: 513, 262: 518, 268: 518, 271: 527, 272: 528, 1236: 1231, 1239: 1231}
CLOSERS = set(BLOCKS.values())

SHORT = {1503, 1034, 1048, 1030, 1031, 1054, 1134, 1132, 1130, 1131, 1135, 1090, 1093, 1530, 1531, 1532, 1533,
         1534, 1535, 1267, 1057, 1058, 1060, 1270, 1278, 1279, 1272, 1274, 1275, 1604, 2032, 2022, 1513, 1744,
         1502, 1235, 1249, 2012}
FIXED = {1044: 4, 1029: 8, 1047: 8, 1118: 10, 1121: 4, 1133: 80, 2021: 16, 2030: 4, 1515: 16, 1516: 640,
         1505: 36, 1536: 400, 2010: 4, 2011: 4, 2027: 4, 1410: 4}
STRINGS = {1026, 1046, 1038, 1025, 1027, 1024, 1056, 1092, 1028, 1065, 1069, 1070, 1037, 1061, 1062, 1063, 1064,
           1039, 1128, 1129, 1127, 1137, 1139, 1140, 1059, 2025, 2033, 1277, 1514, 1504, 1066, 1232, 2017, 2034}
RAW = {1261, 1262, 1263, 2016, 2024, 2026, 1238, 2015, 2019}

# The font-information block in its order (2014 and 1277 repeat).
FONT_INFO = [1026, 1503, 1517, 1044, 1046, 1038, 1025, 1027, 1024, 1056, 1092, 1028, 1065, 1069, 1070, 1037,
             1061, 1062, 1063, 1064, 1039, 1034, 1048, 1029, 1047, 1030, 1031, 1054, 1118, 1128, 1129, 1127, 1137,
             1139, 1140, 1121, 1133, 1134, 1132, 1130, 1131, 1135, 1090, 1093, 1068, 1530, 1531, 1532, 1533,
             1534, 1535, 1267, 1057, 1058, 1060, 1059, 1261, 1262, 1263, 1265, 1264, 1271, 1270, 1278, 1279,
             1268, 1269, 1524, 1255, 2021, 1272, 1274, 1275, 1604, 2032, 1273, 1138, 1141, 1136, 2022, 2025,
             2033, 2030, 2016, 2024, 2026, 2014, 1277]
# The multiple-master block in its order; a master's 1504 and 1505 alternate.
MASTERS = [1513, 1514, 1523, 1515, 1516, (1504, 1505), 1247, 1254, 1252, 1536]
ORDER = {257: {k: i for i, k in enumerate(FONT_INFO)},
         271: {k: i for i, e in enumerate(MASTERS) for k in (e if isinstance(e, tuple) else (e,))}}
# The records of a glyph written through the encoded main form, after its
# 2001, in their order.
GLYPH_PARTS = [2008, 2007, 2013, 2023, 2019, 2010, 2009, 2011, 2028, 2027, 1250, 1253, 2012, 2015, 2017, 2034,
               2018, 2020, 2029, 2031]
# What a staged glyph holds: the raw form of the main font (1236), and the
# second font's glyph (1239) in the encoded or the raw form.
STAGED = {1236: [1235, 1249, 1248, 1238, 1242, 1243, 1520, 1244, 1245, 1232, 1251],
          1239: [1235, 1249, 1248, 1238, 2002, 2005, 1232, 1251]}
ORDER.update({k: {key: i for i, key in enumerate(v)} for k, v in STAGED.items()})
# The font's records in their order; the glyph slots (and a glyph values
# block) share one place.
FONT = [10, 262, 257, 271, 1294, 1296, 1295, 1066, [2001, 2006, 1236, 272] + GLYPH_PARTS, 268, 1239, 1743, 1744,
        1742]
ORDER[4] = {k: i for i, e in enumerate(FONT) for k in (e if isinstance(e, list) else (e,))}
# Keys each block holds directly.
HOLDS = {
    1: {4},
    4: set(ORDER[4]),
    257: set(FONT_INFO),
    262: {1500, 1501, 1502},
    268: {1500, 1502},
    271: set(ORDER[271]),
    272: {1410},
    1236: set(STAGED[1236]),
    1239: set(STAGED[1239]),
}


class Bad(Exception):
    pass


class Numbers:
    """Type 1 charstring numbers and bytes of one payload."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def left(self):
        return len(self.data) - self.at

    def byte(self):
        if self.at >= len(self.data):
            raise Bad("payload ends inside a value")
        b = self.data[self.at]
        self.at += 1
        return b

    def bytes(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise Bad("payload ends inside %d bytes" % n)
        self.at += n
        return self.data[self.at - n:self.at]

    def int(self):
        b = self.byte()
        if 32 <= b <= 246:
            return b - 139
        if 247 <= b <= 250:
            return (b - 247) * 256 + self.byte() + 108
        if 251 <= b <= 254:
            return -(b - 251) * 256 - self.byte() - 108
        if b == 255:
            return struct.unpack(">i", self.bytes(4))[0]
        raise Bad("byte %d where a number begins" % b)

    def ints(self, n):
        for _ in range(n):
            self.int()

    def count(self):
        n = self.int()
        if n < 0 or n > self.left():
            raise Bad("count %d beyond the payload" % n)
        return n

    def string(self):
        self.bytes(self.count())

    def end(self):
        if self.at != len(self.data):
            raise Bad("%d bytes left over after the content" % (len(self.data) - self.at))


def keyed_list(p, keys):
    """Pairs of a key byte and a number, ended by the byte 0; the keys
    ascending."""
    last = 0
    values = {}
    while True:
        k = p.byte()
        if k == 0:
            return values
        if k not in keys or k <= last:
            raise Bad("key %d in a keyed list" % k)
        last = k
        values[k] = p.int()


# Node kinds a written node list holds (move, line, cubic curve, quadratic
# off-curve point) and their points.
NODE_POINTS = {0: 1, 1: 1, 3: 3, 4: 1}


def node_list(p):
    """Masters, buffer size, node count, then each node's code byte and a
    delta pair per point and master. Answers the masters count."""
    masters = p.int()
    if not 1 <= masters <= 16:
        raise Bad("a node list of %d masters" % masters)
    size = p.int()
    count = p.count()
    used = 0
    for _ in range(count):
        kind = p.byte() & 0x0F
        if kind not in NODE_POINTS:
            raise Bad("node kind %d" % kind)
        p.ints(2 * NODE_POINTS[kind] * masters)
        # In the node buffer: a 2-byte header and two 16-bit coordinates per
        # point and master.
        used += 2 + 4 * NODE_POINTS[kind] * masters
    if size != used:
        raise Bad("a node buffer of %d bytes for %d bytes of nodes" % (size, used))
    return masters


def image_form(p):
    """Width, height, packed size and the packed bytes."""
    width, height = p.int(), p.int()
    if width < 0 or height < 0:
        raise Bad("an image of %d x %d" % (width, height))
    p.bytes(p.count())


def stem_hints(p, masters):
    """Horizontal and vertical stems (a position and a width per master),
    then the replacement entries (a kind byte and a number)."""
    for _ in range(2):
        for _ in range(p.count()):
            p.ints(2 * masters)
    for _ in range(p.count()):
        p.byte()
        p.int()


def guides(p, masters):
    """Horizontal and vertical guides: an offset and a slope per master."""
    for _ in range(2):
        for _ in range(p.count()):
            p.ints(2 * masters)


def hint_names(p):
    """Two lists of (index + 1, value, name), each ended by 0."""
    for _ in range(2):
        last = 0
        while True:
            k = p.int()
            if k <= 0:
                break
            if k <= last:
                raise Bad("hint name %d after %d" % (k, last))
            last = k
            p.int()
            p.string()


def truetype_form(p):
    """Sub-parts 41 to 44 of the glyph's TrueType form, ended by 40."""
    while True:
        sub = p.byte()
        if sub == 40:
            return
        if sub == 41:
            p.ints(9)
        elif sub == 42:
            p.ints(p.count())
            for _ in range(p.count()):
                p.int(), p.int()
                p.byte()
        elif sub in (43, 44):
            p.bytes(p.count())
        else:
            raise Bad("TrueType sub-part %d" % sub)


# The TrueType values (1264) in their order, ended by 50.
TT_VALUES = list(range(51, 61)) + [86, 87] + list(range(61, 83)) + [92, 83, 88, 84]
# The font-creation parameters (1743) in their order, ended by 100.
FONT_PARAMS = (list(range(1, 15)) + [114, 15, 115] + list(range(16, 31)) +
               [44, 51, 31, 32, 33, 42, 34, 35, 36, 47, 37, 38, 39, 40, 41, 43, 45, 46, 38, 48, 50, 49])

# Tags of the glyph record in the order they are written.
GLYPH_TAGS = [1, 8, 2, 3, 4, 5, 6, 9, 10, 15]


def glyph_record(p):
    """The signature 1 9 7 1, then tagged parts up to the end tag 15.
    Answers the glyph's masters count."""
    if bytes(p.bytes(4)) != b"\x01\x09\x07\x01":
        raise Bad("a glyph record without its signature")
    masters = None
    last = -1
    while True:
        tag = p.byte()
        if tag not in GLYPH_TAGS or GLYPH_TAGS.index(tag) <= last:
            raise Bad("glyph record tag %d" % tag)
        last = GLYPH_TAGS.index(tag)
        if tag == 15:
            break
        if tag == 1:
            p.string()
            continue
        if tag == 8:
            masters = node_list(p)
            continue
        if masters is None:
            raise Bad("glyph record tag %d before the nodes" % tag)
        if tag == 2:
            p.ints(2 * masters)
        elif tag == 3:
            stem_hints(p, masters)
        elif tag == 4:
            guides(p, masters)
        elif tag == 5:
            for _ in range(p.count()):
                p.int()
                for _ in range(masters):
                    p.int(), p.int()
                    x, y = struct.unpack("<dd", bytes(p.bytes(16)))
                    if x != x or y != y:
                        raise Bad("a component scale that is no number")
        elif tag == 6:
            for _ in range(p.count()):
                p.ints(1 + masters)
        elif tag == 9:
            truetype_form(p)
        elif tag == 10:
            p.bytes(p.count())
    if masters is None:
        raise Bad("a glyph record without nodes")
    return masters


class Walker:
    def __init__(self, data):
        self.data = data
        self.masters = 1
        self.axes = 0
        self.stems = None  # counts of the two TrueType stem lists
        self.glyph = None  # masters of the glyph whose parts may follow
        self.part = -1     # the last part record of that glyph
        self.staged = None  # masters of the staged glyph
        self.slots = {}     # the last slot named in an encodings block
        self.records = 0
        self.decoded = 0

    def fail(self, at, reason):
        raise Bad("%d: %s" % (at, reason))

    def header(self):
        d = self.data
        if len(d) < HEADER:
            self.fail(0, "shorter than the header")
        if d[0:4] != MAGIC or d[4:8] != b"10\x03\x00":
            self.fail(0, "not a ZNB header")
        if struct.unpack("<I", d[8:12])[0] != HEADER:
            self.fail(8, "header size is not 44")
        if any(d[12:HEADER]):
            self.fail(12, "header bytes 12 to 43 are not zero")

    def walk(self):
        self.header()
        d = self.data
        at = HEADER
        stack = []
        keys = self.keys = []
        ranks = {}
        while at < len(d):
            start = at
            if at + 4 > len(d):
                self.fail(at, "a record header cut by the end")
            key, length = struct.unpack("<HH", d[at:at + 4])
            at += 4
            if key & 0x8000:
                if at + 2 > len(d):
                    self.fail(start, "a long record header cut by the end")
                key &= 0x7FFF
                length = struct.unpack("<I", d[at - 2:at + 2])[0]
                at += 2
                if length <= 65535:
                    self.fail(start, "long form for %d bytes" % length)
            if at + length > len(d):
                self.fail(start, "record %d of %d bytes runs past the end" % (key, length))
            payload = d[at:at + length]
            at += length
            if key == 1410:
                # The declared length covers the glyph index; the key and the
                # per-master values follow outside it.
                extra = 4 + 2 * self.masters
                if length != 4 or at + extra > len(d):
                    self.fail(start, "glyph value record of %d bytes" % length)
                at += extra
            self.records += 1
            keys.append(key)
            if key in BLOCKS:
                ranks.pop(key, None)
            try:
                if stack and key not in CLOSERS and key not in HOLDS.get(stack[-1], ()):
                    raise Bad("not a record of block %d" % stack[-1])
                if not stack and key != 1:
                    raise Bad("outside the file's block")
                if stack and stack[-1] in ORDER and key in ORDER[stack[-1]]:
                    rank = ORDER[stack[-1]][key]
                    if rank < ranks.get(stack[-1], -1):
                        raise Bad("out of its block's order")
                    ranks[stack[-1]] = rank
                self.record(key, payload, stack)
            except Bad as e:
                self.fail(start, "record %d: %s" % (key, e))
        if stack:
            self.fail(at, "blocks left open: %s" % stack)
        if keys[:3] != [1, 4, 10] or keys[-3:] != [1742, 5, 2]:
            self.fail(at, "file does not open with 1, 4, 10 and close with 1742, 5, 2")

    def glyph_part(self, key):
        """A part record of the glyph of the last 2001, in the parts' order."""
        if self.glyph is None:
            raise Bad("a glyph part without its glyph")
        rank = GLYPH_PARTS.index(key)
        if rank <= self.part:
            raise Bad("a glyph part out of order")
        self.part = rank

    def record(self, key, payload, stack):
        n = len(payload)
        if key in GLYPH_PARTS:
            self.glyph_part(key)
        elif stack and stack[-1] == 4:
            self.glyph = None
        if key in BLOCKS or key in CLOSERS:
            if n != 0:
                raise Bad("a marker with a payload")
            if key in CLOSERS:
                if not stack or BLOCKS[stack[-1]] != key:
                    raise Bad("closes %s" % (stack[-1] if stack else "nothing"))
                stack.pop()
                self.staged = None
            else:
                stack.append(key)
                self.staged = None
                self.slots = {}
            return
        if key == 2006:
            if n != 0:
                raise Bad("an empty slot with a payload")
            return
        if key in SHORT:
            if n != 2:
                raise Bad("a short record of %d bytes" % n)
            if key == 1503:
                self.masters = struct.unpack("<h", payload)[0]
                if not 1 <= self.masters <= 16:
                    raise Bad("%d masters" % self.masters)
            if key == 1513:
                self.axes = struct.unpack("<h", payload)[0]
            if key == 1235:
                self.staged = struct.unpack("<h", payload)[0]
                if not 1 <= self.staged <= 16:
                    raise Bad("a staged glyph of %d masters" % self.staged)
            return
        if key in FIXED:
            if n != FIXED[key]:
                raise Bad("%d bytes for %d" % (n, FIXED[key]))
            return
        if key in STRINGS:
            if 0 in payload:
                raise Bad("a text with a zero byte")
            return
        if key in RAW:
            return
        glyph = self.staged or self.glyph or self.masters
        multiple = {1517: 8 * self.masters, 1265: 4, 1247: 32, 1252: 18, 1248: 4 * glyph, 1242: 4 * glyph,
                    1243: 4 * glyph, 1520: 6, 1244: 2 * glyph, 1245: 2 * glyph, 1251: 24, 1250: 2, 1253: 4}
        if key in multiple:
            if n % multiple[key] or (key == 1517 and n != multiple[key]) or (key == 1248 and n != multiple[key]):
                raise Bad("%d bytes, not a multiple of %d" % (n, multiple[key]))
            if (key == 1250 and n > 128) or (key == 1253 and n > 256):
                raise Bad("more than 64 Unicode values")
            return
        if key in (1500, 1501):
            if n < 3 or 0 in payload[2:]:
                raise Bad("a slot name of %d bytes" % n)
            # Named slots ascending, each encoding's own.
            slot = struct.unpack("<H", payload[:2])[0]
            if slot <= self.slots.get(key, -1):
                raise Bad("slot %d after slot %d" % (slot, self.slots[key]))
            self.slots[key] = slot
            return
        if key == 2014:
            if n < 4:
                raise Bad("a keyed block without its key")
            return
        p = Numbers(payload)
        self.encoded(key, p)
        p.end()
        self.decoded += 1

    def encoded(self, key, p):
        if key == 10:
            if keyed_list(p, (1, 2, 3)) != {1: 0, 2: 0x05000001, 3: 0}:
                raise Bad("not the fields 0, 0x05000001, 0")
        elif key == 1742:
            values = keyed_list(p, (1, 2, 3, 4))
            if sorted(values) != [1, 2, 3, 4] or values[1] & ~3:
                raise Bad("file information %s" % values)
        elif key == 1743:
            # The font-creation parameters: tag and number, ended by 100.
            tags = []
            while True:
                tag = p.byte()
                if tag == 100:
                    break
                tags.append(tag)
                p.int()
            if tags != FONT_PARAMS:
                raise Bad("font-creation parameters tagged %s" % tags)
        elif key == 1264:
            # The TrueType values: tag and value(s), ended by 50.
            tags = []
            while True:
                tag = p.byte()
                if tag == 50:
                    break
                tags.append(tag)
                if tag == 76:
                    p.bytes(10)
                elif tag in (83, 88):
                    p.bytes(p.count())
                elif tag == 84:
                    p.int()
                    p.int()
                elif tag in TT_VALUES:
                    p.int()
                else:
                    raise Bad("TrueType value tag %d" % tag)
            if tags != TT_VALUES:
                raise Bad("TrueType values tagged %s" % tags)
        elif key == 1271 or key == 1273:
            for _ in range(p.count()):
                p.ints(3)
        elif key == 1268:
            counts = []
            for _ in range(2):
                c = p.count()
                counts.append(c)
                for _ in range(c):
                    p.ints(4)
            self.stems = counts
        elif key == 1269:
            counts = []
            for _ in range(2):
                c = p.count()
                counts.append(c)
                for _ in range(c):
                    p.int()
                    name = p.byte()
                    if name > 63:
                        raise Bad("a stem name of %d bytes" % name)
                    p.bytes(name)
                    p.int()
            if self.stems is not None and counts != self.stems:
                raise Bad("stem counts %s after %s" % (counts, self.stems))
            self.stems = counts
        elif key == 1524:
            if self.stems is None:
                raise Bad("sixth stem values before the stems")
            p.ints(sum(self.stems))
        elif key == 1255:
            for _ in range(2):
                for _ in range(p.count()):
                    p.int(), p.int()
                    p.string()
        elif key == 1138:
            for _ in range(p.count()):
                p.ints(4)
                p.ints(p.count())
        elif key == 1141:
            for _ in range(p.count()):
                p.ints(5)
                p.string()
        elif key == 1254:
            for _ in range(p.count()):
                p.string()
                p.ints(4)
        elif key == 1523:
            for _ in range(self.axes):
                for _ in range(p.count()):
                    p.int(), p.int()
        elif key == 1068:
            p.ints(p.count())
        elif key == 1136:
            p.ints(7)
            p.bytes(16), p.bytes(8), p.bytes(6)
            p.byte(), p.byte(), p.byte()
        elif key == 1294:
            guides(p, self.masters)
        elif key in (1296, 2031):
            hint_names(p)
        elif key == 1295:
            node_list(p)
        elif key == 2001:
            self.glyph = glyph_record(p)
            self.part = -1
        elif key == 2002:
            self.staged = node_list(p)
        elif key == 2005:
            p.ints(2 * (self.staged or self.masters))
        elif key == 2023:
            p.ints(self.glyph)
        elif key == 2028:
            p.ints(2 * (self.glyph - 1))
        elif key == 2008:
            for _ in range(2):
                for _ in range(p.count()):
                    p.int(), p.int()
        elif key == 2007:
            p.ints(4)
            image_form(p)
        elif key == 2013:
            for _ in range(p.count()):
                p.ints(5)
                image_form(p)
        elif key == 2009:
            # Blend weights, then the second layer's nodes.
            p.ints(p.count())
            if node_list(p) != self.glyph:
                raise Bad("a second layer of other masters")
        elif key == 2018:
            p.int()
            for _ in range(p.count()):
                p.string()
                p.ints(4)
            for _ in range(p.count()):
                p.ints(2)
            for _ in range(p.count()):
                if not 0 <= p.int() <= 65535:
                    raise Bad("an anchor value beyond 16 bits")
        elif key == 2020:
            for _ in range(p.count()):
                p.ints(2)
        elif key == 2029:
            anchors, masters = p.count(), p.int()
            if masters != self.glyph:
                raise Bad("anchor positions of %d masters" % masters)
            p.ints(2 * anchors * masters)
        else:
            raise Bad("a key the file format does not have")


def main():
    status = 0
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            data = f.read()
        w = Walker(data)
        try:
            w.walk()
            print("ok", path, w.records, w.decoded, ",".join(str(k) for k in sorted(set(w.keys))))
        except Bad as e:
            print("bad %s: %s" % (path, e))
            status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
