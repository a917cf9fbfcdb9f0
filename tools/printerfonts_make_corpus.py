#!/usr/bin/python3
"""Writes the seed corpora of the AFP and HP soft font fuzz targets
(fuzz/corpus/formats_afp and fuzz/corpus/formats_sfp) and the test fixtures
(tests/data/formats/afp and sfp): small hand-built files that reach every
field kind and character block form. EBCDIC text through Python's cp500."""
import os
import struct
import sys

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ROOT = os.path.join(REPO, "fuzz", "corpus")
DATA = os.path.join(REPO, "tests", "data", "formats")


def ebcdic(text):
    return text.encode("cp500")


def field(ident, data=b"", flags=0, ext=b""):
    body = (bytes([len(ext)]) + ext if flags & 1 else b"") + data
    return b"\x5a" + struct.pack(">H", 8 + len(body)) + ident.to_bytes(3, "big") + bytes([flags]) + b"\0\1" + body


BFN, FND, FNC, FNM, FNO, FNP, FNI, FNG, EFN = (0xD3A889, 0xD3A689, 0xD3A789, 0xD3A289, 0xD3AE89, 0xD3AC89,
                                               0xD38C89, 0xD3EE89, 0xD3A989)
BCF, CFC, CFI, ECF, BCP, CPD, CPC, CPI, ECP, NOP, FNN = (0xD3A88A, 0xD3A78A, 0xD38C8A, 0xD3A98A, 0xD3A887,
                                                         0xD3A687, 0xD3A787, 0xD38C87, 0xD3A987, 0xD3EEEE, 0xD3AB89)


def fnc(base=0, units=2400, shape=2400, align=0):
    return (bytes([1, 5, 0, 0, base, base]) + struct.pack(">HHHH", units, units, 7, 7) + bytes([26, 28, align])
            + (3).to_bytes(3, "big") + bytes([22, 8, 0, 0]) + struct.pack(">HH", shape, shape))


def fnd(size=100):
    return ebcdic("Seed Face".ljust(32)) + bytes([5, 5]) + struct.pack(">HHH", size, size, size) + bytes(40) + bytes(4)


def fni(name, fnm_index, inc=8, base=2):
    return ebcdic(name.ljust(8)) + struct.pack(">HHHHHhHHHH", inc, 2, 0, 0, fnm_index, 0, 8, 0, 0, base)


def charset(base=0, units=2400, shape=2400, align=0, extra=b""):
    return (field(BFN, ebcdic("C0SEED  ") + bytes([4, 1, 0, 0])) + field(FND, fnd()) + field(FNC, fnc(base, units, shape, align))
            + field(FNM, struct.pack(">HHI", 7, 1, 0) + struct.pack(">HHI", 7, 0, 2)) + field(FNO, bytes(26))
            + field(FNP, struct.pack(">HHHHH", 0, 5, 7, 8, 2) + bytes(5) + b"\1\0" + struct.pack(">HBH", 1, 0, 1))
            + field(FNI, fni("LA020000", 0) + fni("LB020000", 1)) + field(FNI) + field(FNI) + field(FNI)
            + extra + field(FNG, b"\xff\x81\xf0") + field(EFN, ebcdic("C0SEED  ")))


def write(folder, name, data, root=ROOT):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    with open(os.path.join(root, folder, name), "wb") as f:
        f.write(data)


def main():
    write("formats_afp", "charset_240", charset())
    write("formats_afp", "charset_relative", charset(2, 1000, 3000, 2, field(NOP, ebcdic("seed comment"))))
    coded = (field(BCF, ebcdic("X0SEED  ")) + field(CFC, b"\x19\x01")
             + field(CFI, ebcdic("C0SEED  T1V10500") + bytes(9)) + field(ECF, ebcdic("X0SEED  ")))
    page = (field(BCP, ebcdic("T1V10500")) + field(CPD, ebcdic("Seed page".ljust(32)) + bytes(12))
            + field(CPC, ebcdic("LA010000") + bytes([0, 10, 0, 0x40, 0]))
            + field(CPI, ebcdic("LA020000") + b"\0\xc1" + ebcdic("SP010000") + b"\0\x40") + field(ECP, ebcdic("T1V10500")))
    write("formats_afp", "coded_font_and_page", coded + page + b"\r\n" + charset(extra=field(FNN, b"\0\1\2\3")))
    # A character set with its coded font and code page beside it.
    write("afp", "C0SEED", charset(), DATA)
    write("afp", "X0SEED.CDF", coded, DATA)
    write("afp", "T1V10500.CDP", page, DATA)
    write("formats_afp", "extension_and_stray", field(0xD3A88A, ebcdic("X0SEED  "), 1, b"\1\2") + b"A\x5a\0\4" + charset())

    def esc(prefix, n, term):
        return b"\x1b" + prefix + str(n).encode() + term

    header = (struct.pack(">HBBBB", 64, 0, 2, 0, 0) + struct.pack(">HHHBBHHHH", 10, 8, 12, 0, 1, 14, 0, 48, 20)
              + bytes([0, 0, 3, 5, 0x10, 2, 0, 0, 0xFE, 1]) + struct.pack(">HHHHBBH", 0, 0, 32, 126, 0, 0, 0)
              + bytes(4) + b"Seed".ljust(16))

    def char(code, width, height, data, orientation=0):
        d = bytes([4, 0, 14, 1, orientation, 0]) + struct.pack(">hhHHh", 0, height, width, height, 24) + data
        return esc(b"*c", code, b"E") + esc(b"(s", len(d), b"W") + d

    sfp = esc(b")s", len(header) + 6, b"W") + header + b"seed\r\0" + char(65, 4, 3, b"\xf0\x90\xf0")
    sfp += char(66, 3, 4, b"\xe0\xa0\xe0\x80", 1) + esc(b"*c", 32, b"E")
    cont = bytes([4, 1]) + b"\xff"
    sfp += char(67, 8, 2, b"\x81") + esc(b"(s", len(cont), b"W") + cont
    write("formats_sfp", "portrait_landscape", b"\x1bE" + sfp)
    write("sfp", "seed.sfp", b"\x1bE" + sfp, DATA)
    write("formats_sfp", "short_block", esc(b")s", 64, b"W") + header + esc(b"*c", 65, b"E") + esc(b"(s", 10, b"W") + bytes(10))
    return 0


if __name__ == "__main__":
    sys.exit(main())
