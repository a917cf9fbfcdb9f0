#!/usr/bin/python3
"""Generates the template font data/data/template.dat of Pixmarque.

Source: DejaVu Sans (package fonts-dejavu-core,
/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf), rendered in one bit a
pixel with FreeType through python3-freetype (freetype-py). Its licence
(/usr/share/doc/fonts-dejavu-core/copyright) is copied beside the file as
data/data/LICENSE.DejaVu.

The file is the compressed template form: the magic "KVNwTmpl", a big-endian
header, ten XOR-delta-coded planes of glyph entries and the glyph bitmaps
(each row after the first XORed with the one above), both packed with the
byte-frequency mask packer. Every glyph of the font's character map that has
ink is rendered at 20 pixels a em so that it fits the 24 x 24 template cell
(baseline at row 19).

Run with /usr/bin/python3 from the repository root.
"""
import os
import struct
import sys

import freetype

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
COPYRIGHT = '/usr/share/doc/fonts-dejavu-core/copyright'
PIXELS = 20


def pack(data):
    """Byte-frequency mask packing."""
    counts = [0] * 256
    for b in data:
        counts[b] += 1
    m = max(range(256), key=lambda v: (counts[v], -v))
    mask = bytearray((len(data) + 7) // 8)
    rest = bytearray()
    for i, b in enumerate(data):
        if b != m:
            mask[i // 8] |= 0x80 >> (i % 8)
            rest.append(b)
    return bytes([m]) + bytes(mask) + bytes(rest)


def delta_encode(buf):
    for k in range(len(buf) - 1, 0, -1):
        buf[k] ^= buf[k - 1]


def pstr(s):
    b = s.encode('latin-1')
    return struct.pack('>H', len(b)) + b


def render():
    face = freetype.Face(FONT)
    face.set_pixel_sizes(0, PIXELS)
    glyphs = []
    for code, gindex in sorted(face.get_chars()):
        if code < 0x20 or 0x7F <= code <= 0x9F or code == 0xFFFF:
            continue
        face.load_glyph(gindex, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO)
        slot = face.glyph
        bm = slot.bitmap
        w, h = bm.width, bm.rows
        if w == 0 or h == 0:
            continue
        w = min(w, 255)
        h = min(h, 255)
        rb = (w + 7) // 8
        rows = bytearray()
        buf = bm.buffer
        for r in range(h):
            rows += bytes(buf[r * bm.pitch: r * bm.pitch + rb])
            last = w % 8
            if last:
                rows[-1] &= (0xFF << (8 - last)) & 0xFF
        if not any(rows):
            continue  # no ink (spaces)
        x = max(-128, min(127, slot.bitmap_left))
        y = max(-128, min(127, slot.bitmap_top - h))
        adv = max(0, min(255, (slot.advance.x + 32) >> 6))
        glyphs.append((code, rb, x, y, w, h, adv, bytes(rows)))
    return glyphs


def template_bytes():
    glyphs = render()
    n = len(glyphs)
    out = bytearray(b'KVNwTmpl')
    out += struct.pack('>I', 0x01000000)
    out += pstr('DejaVu Sans') + pstr('Template') + pstr('DejaVu fonts')
    out += bytes([PIXELS, 1])
    out += struct.pack('>H', 0)
    out += struct.pack('>I', n)
    out += bytes([0, 0xFB, 24, 24])  # x offset 0, y offset -5, width, height
    planes = bytearray(10 * n)
    for i, (code, rb, x, y, w, h, adv, _) in enumerate(glyphs):
        c = code & 0xFFFFFFFF
        for k in range(4):
            planes[k * n + i] = (c >> (24 - 8 * k)) & 0xFF
        planes[4 * n + i] = rb
        planes[5 * n + i] = x & 0xFF
        planes[6 * n + i] = y & 0xFF
        planes[7 * n + i] = w
        planes[8 * n + i] = h
        planes[9 * n + i] = adv
    delta_encode(planes)
    packed = pack(planes)
    out += struct.pack('>I', len(packed)) + packed
    block = bytearray()
    for code, rb, x, y, w, h, adv, rows in glyphs:
        for r in range(h):
            for b in range(rb):
                v = rows[r * rb + b]
                if r:
                    v ^= rows[(r - 1) * rb + b]
                block.append(v)
    packed = pack(block)
    out += struct.pack('>I', len(packed)) + packed
    return bytes(out)


def outputs():
    with open(COPYRIGHT, 'rb') as f:
        lic = f.read()
    return {
        os.path.join('data', 'data', 'template.dat'): template_bytes(),
        os.path.join('data', 'data', 'LICENSE.DejaVu'): lic,
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    for rel, data in outputs().items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
