#!/usr/bin/python3
"""Walks the records of ZNB files (the outline editor's font file) as the
file format describes them, independently of Pixmarque's reader: the
44-byte header; records of a 16-bit key and a 16-bit length, or with bit 15
of the key set a 32-bit length, each followed by its payload; the blocks
that open and close in pairs; the size of every payload whose form is
fixed; and the content of the encoded payloads whose layout is given
(keyed lists, counted lists of Type 1 charstring numbers). A glyph-values
record (1410) declares 4 bytes and is followed by 4 + 2 x masters more.

    znb_walk.py FILE...
Prints "ok FILE RECORDS OPAQUE" per file, where OPAQUE counts the encoded
payloads walked by their framing only (glyph records, nodes, images, hint
commands); or "bad FILE: OFFSET: REASON" and exits with 1.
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
         1505: 36, 1536: 400, 2010: 4, 2011: 4, 2027: 4}
STRINGS = {1026, 1046, 1038, 1025, 1027, 1024, 1056, 1092, 1028, 1065, 1069, 1070, 1037, 1061, 1062, 1063, 1064,
           1039, 1128, 1129, 1127, 1137, 1139, 1140, 1059, 2025, 2033, 1277, 1514, 1504, 1066, 1232, 2017, 2034}
RAW = {1261, 1262, 1263, 2016, 2024, 2026, 1238, 2015, 2019}
# Encoded payloads whose inner layout belongs to the outline engine's own
# serialisers: walked by their framing.
OPAQUE = {1294, 1295, 1296, 2001, 2002, 2003, 2004, 2007, 2008, 2009, 2013, 2018, 2020, 2029, 2031}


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
    """Pairs of a key byte and a number, ended by the byte 0."""
    while True:
        k = p.byte()
        if k == 0:
            break
        if k not in keys:
            raise Bad("key %d in a keyed list" % k)
        p.int()


class Walker:
    def __init__(self, data):
        self.data = data
        self.masters = 1
        self.axes = 0
        self.stems = None  # counts of the two TrueType stem lists
        self.records = 0
        self.opaque = 0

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
        keys = []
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
            try:
                self.record(key, payload, stack)
            except Bad as e:
                self.fail(start, "record %d: %s" % (key, e))
        if stack:
            self.fail(at, "blocks left open: %s" % stack)
        if keys[:3] != [1, 4, 10] or keys[-2:] != [5, 2]:
            self.fail(at, "file does not open with 1, 4, 10 and close with 5, 2")

    def record(self, key, payload, stack):
        n = len(payload)
        if key in BLOCKS or key in CLOSERS:
            if n != 0:
                raise Bad("a marker with a payload")
            if key in CLOSERS:
                if not stack or BLOCKS[stack[-1]] != key:
                    raise Bad("closes %s" % (stack[-1] if stack else "nothing"))
                stack.pop()
            else:
                stack.append(key)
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
            return
        if key in FIXED:
            if n != FIXED[key]:
                raise Bad("%d bytes for %d" % (n, FIXED[key]))
            return
        if key in STRINGS:
            if 0 in payload:
                raise Bad("a text with a zero byte")
            return
        if key in RAW or key in OPAQUE:
            self.opaque += key in OPAQUE
            return
        multiple = {1517: 8 * self.masters, 1265: 4, 1247: 32, 1252: 18, 1248: 4 * self.masters,
                    1242: 4 * self.masters, 1243: 4 * self.masters, 1520: 6, 1244: 2 * self.masters,
                    1245: 2 * self.masters, 1251: 24, 1250: 2, 1253: 4}
        if key in multiple:
            if n % multiple[key] or (key == 1517 and n != multiple[key]):
                raise Bad("%d bytes, not a multiple of %d" % (n, multiple[key]))
            if (key == 1250 and n > 128) or (key == 1253 and n > 256):
                raise Bad("more than 64 Unicode values")
            return
        if key in (1500, 1501):
            if n < 2 or 0 in payload[2:]:
                raise Bad("a slot name of %d bytes" % n)
            return
        if key == 2014:
            if n < 4:
                raise Bad("a keyed block without its key")
            return
        p = Numbers(payload)
        self.encoded(key, p)
        p.end()

    def encoded(self, key, p):
        if key == 10:
            keyed_list(p, (1, 2, 3))
        elif key == 1742:
            keyed_list(p, (1, 2, 3, 4))
        elif key == 1743:
            # The font-creation parameters: tag and number, ended by 100.
            while p.byte() != 100:
                p.int()
        elif key == 1264:
            # The TrueType values: tag and value(s), ended by 50.
            while True:
                tag = p.byte()
                if tag == 50:
                    break
                if tag == 76:
                    p.bytes(10)
                elif tag in (83, 88):
                    p.bytes(p.count())
                elif tag == 84:
                    p.int()
                    p.int()
                elif 51 <= tag <= 92:
                    p.int()
                else:
                    raise Bad("TrueType value tag %d" % tag)
        elif key == 1271 or key == 1273:
            for _ in range(p.count()):
                p.int(), p.int(), p.int()
        elif key == 1268:
            counts = []
            for _ in range(2):
                c = p.count()
                counts.append(c)
                for _ in range(c):
                    p.int(), p.int(), p.int(), p.int()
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
            for _ in range(sum(self.stems)):
                p.int()
        elif key == 1255:
            for _ in range(2):
                for _ in range(p.count()):
                    p.int(), p.int()
                    p.string()
        elif key == 1138:
            for _ in range(p.count()):
                for _ in range(4):
                    p.int()
                for _ in range(p.count()):
                    p.int()
        elif key == 1141:
            for _ in range(p.count()):
                for _ in range(5):
                    p.int()
                p.string()
        elif key == 1254:
            for _ in range(p.count()):
                p.string()
                for _ in range(4):
                    p.int()
        elif key == 1523:
            for _ in range(self.axes):
                for _ in range(p.count()):
                    p.int(), p.int()
        elif key == 1068:
            for _ in range(p.count()):
                p.int()
        elif key == 1136:
            for _ in range(7):
                p.int()
            p.bytes(16), p.bytes(8), p.bytes(6)
            p.byte(), p.byte(), p.byte()
        elif key == 2023:
            for _ in range(self.masters):
                p.int()
        elif key == 2005:
            for _ in range(2 * self.masters):
                p.int()
        elif key == 2028:
            for _ in range(2 * (self.masters - 1)):
                p.int()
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
            print("ok", path, w.records, w.opaque)
        except Bad as e:
            print("bad %s: %s" % (path, e))
            status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
