#!/usr/bin/python3
"""Writes the seed corpus of fuzz/pixmap_stream.cpp: pixmap records (raw and
PackBits-packed), an alpha-prefixed record, a difference record and a mask
frame, each behind the mode byte the fuzz target reads first.

Run: /usr/bin/python3 tools/pixfilters_make_corpus.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fuzz", "corpus", "pixmap_stream")


def header(bounds, content, pixels, first, depth, row_bytes, n, alpha=0, standard=0, grey=0):
    top, left, bottom, right = bounds
    ct, cl, cb, cr = content
    return struct.pack(">13h", top, left, bottom, right, ct, cl, cb, cr, pixels, first, depth, row_bytes, n) + \
        bytes([alpha, standard, grey, 0])


def packed(block):
    """PackBits literals of at most 128 bytes, one chunk per 16 KB."""
    out = b""
    for c in range(0, len(block), 16384):
        part = block[c:c + 16384]
        codes = b""
        for i in range(0, len(part), 128):
            lit = part[i:i + 128]
            codes += bytes([len(lit) - 1]) + lit
        out += struct.pack("<I", len(codes)) + codes
    return out


def record(block, pack):
    return struct.pack("<I", len(block)) + bytes([1 if pack else 0]) + (packed(block) if pack else block)


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    # 8-bit, 6 x 4, content rows 1..3, bytes 2..5, with a 4-entry table.
    table = struct.pack("<4I", 0x00FFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF)
    rows = bytes([1, 2, 3, 0, 3, 2, 1, 0])
    blk8 = header((0, 0, 4, 6), (1, 2, 3, 6), 4, 2, 8, 6, 4) + table + rows
    seeds["record8_packed"] = b"\x00" + record(blk8, True)
    seeds["record8_raw"] = b"\x00" + record(blk8, False)
    # 1-bit 10 x 3, ink in column 9.
    blk1 = header((-5, -2, -2, 8), (1, 1, 2, 2), 8, 8, 1, 2, 0) + bytes([0x40])
    seeds["record1"] = b"\x00" + record(blk1, True)
    # 32-bit 3 x 2, all content.
    px = struct.pack("<6I", 0xFF102030, 0x80FFFFFF, 0x00FFFFFF, 0xFF000000, 0x01020304, 0xFFFFFFFF)
    blk32 = header((0, 0, 2, 3), (0, 0, 2, 12), 3, 0, 32, 12, 0) + px
    seeds["record32"] = b"\x00" + record(blk32, False)
    seeds["record32_into32"] = b"\x02" + record(blk32, False)
    # 16-bit, swapped stream (mode bit 7): L big-endian.
    blk16 = header((0, 0, 1, 2), (0, 0, 1, 4), 2, 0, 16, 4, 0) + struct.pack("<2H", 0x7C00, 0x001F)
    seeds["record16_swapped"] = b"\x80" + struct.pack(">I", len(blk16)) + b"\x00" + blk16
    seeds["empty"] = b"\x00" + struct.pack("<I", 0)
    # Alpha-prefixed: an 8-bit alpha channel, then the 32-bit record.
    blka = header((0, 0, 2, 3), (0, 0, 2, 3), 3, 0, 8, 4, 0, alpha=1, standard=1, grey=1)
    blka += bytes([255, 128, 0, 1, 2, 3])
    seeds["alpha_prefixed"] = b"\x01" + b"\x01" + struct.pack("<h", 8) + record(blka, True) + record(blk32, False)
    seeds["no_alpha_prefix"] = b"\x01" + b"\x00" + record(blk32, False)
    # Difference record over 3 x 2.
    diff = struct.pack("<4i", 1, 1, 4, 3)
    for _ in range(2):
        diff += packed(struct.pack("<3I", 0xFF000000, 0, 0x12345678))
    seeds["difference"] = b"\x03" + diff
    # Mask frame of one pixel at (0, 0) in a 1 x 1 mask.
    frame = struct.pack("<i", 2) + struct.pack("<6h", 0, 0, 1, 1, 0, 1)
    frame += struct.pack("<i", 2) + struct.pack("<6h", 0, 0, 1, 1, 0, 1)
    frame += struct.pack("<ii", 1, 1) + struct.pack("<2i", 0, 1) + struct.pack("<2i", 0, 1)
    seeds["mask_frame"] = b"\x04" + frame
    for name, data in seeds.items():
        with open(os.path.join(OUT, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
