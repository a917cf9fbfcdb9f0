#!/usr/bin/python3
"""Draws the program icon (resources/pixmarque.png, 48 x 48): a pixel "P" on a
rounded tile. Written with zlib only, so it needs no imaging library."""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 48
GLYPH = ["11110", "10001", "10001", "11110", "10000", "10000", "10000"]


def pixel(x, y):
    # Rounded tile with a 6-pixel corner radius.
    r = 6
    cx = min(max(x, r), SIZE - 1 - r)
    cy = min(max(y, r), SIZE - 1 - r)
    if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    gx, gy = (x - 9) // 6, (y - 3) // 6
    if 0 <= gy < len(GLYPH) and 0 <= gx < 5 and GLYPH[gy][gx] == "1" and (x - 9) % 6 < 5 and (y - 3) % 6 < 5:
        return (0x26, 0x32, 0x38, 255)
    return (0xEC, 0xEF, 0xF4, 255)


def png(width, height, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "pixmarque.png"
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out.write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
