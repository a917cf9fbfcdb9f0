#!/usr/bin/python3
"""Writes the PNG reader fixtures of tests/data/pixmap/png/.

Each fixture is written by the small encoder below (no outside imaging code), so
the files cover every colour type and bit depth exactly as asked. Beside each
<name>.png the decoded pixels that ImageMagick (/usr/bin/convert) gives are
stored as <name>.rgba: width x height pixels of red, green, blue, alpha, 8 bits
per sample, or 16 bits per sample (most significant byte first) for the
16-bit fixtures.

Run: /usr/bin/python3 tools/pixfilters_make_png.py
"""
import os
import random
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "pixmap", "png")
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """samples: flat list of sample values of one row."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    per = 8 // depth
    for i in range(0, len(samples), per):
        b = 0
        group = samples[i:i + per]
        for j, s in enumerate(group):
            b |= s << (8 - depth * (j + 1))
        out.append(b)
    return bytes(out)


def encode(width, height, color_type, depth, pixels, palette=None, trns=None, interlace=False):
    """pixels[y][x] is a tuple of samples."""
    ch = CHANNELS[color_type]
    raw = bytearray()
    if interlace:
        passes = ADAM7
    else:
        passes = [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        ys = list(range(y0, height, dy))
        if not xs or not ys:
            continue
        for y in ys:
            samples = []
            for x in xs:
                samples.extend(pixels[y][x])
            raw.append(0)
            raw += pack_row(samples, depth)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0))
    if palette is not None:
        png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        png += chunk(b"tRNS", trns)
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    assert ch == len(pixels[0][0])
    return png


def rand_pixels(rng, w, h, ch, maxv):
    return [[tuple(rng.randint(0, maxv) for _ in range(ch)) for _ in range(w)] for _ in range(h)]


def fixtures():
    rng = random.Random(20261213)
    W, H = 13, 7
    out = []
    for d in (1, 2, 4, 8, 16):
        out.append(("grey%d" % d, dict(color_type=0, depth=d, pixels=rand_pixels(rng, W, H, 1, (1 << d) - 1))))
    out.append(("greyalpha8", dict(color_type=4, depth=8, pixels=rand_pixels(rng, W, H, 2, 255))))
    out.append(("greyalpha16", dict(color_type=4, depth=16, pixels=rand_pixels(rng, W, H, 2, 65535))))
    out.append(("grey8_trns", dict(color_type=0, depth=8, pixels=rand_pixels(rng, W, H, 1, 3),
                                   trns=struct.pack(">H", 2))))
    for d in (1, 2, 4, 8):
        n = min(1 << d, 7 if d == 8 else 1 << d)
        pal = [(rng.randint(0, 254), rng.randint(0, 254), rng.randint(0, 254)) for _ in range(n)]
        px = rand_pixels(rng, W, H, 1, n - 1)
        out.append(("pal%d" % d, dict(color_type=3, depth=d, pixels=px, palette=pal)))
        alphas = bytes(rng.choice((0, 255)) for _ in range(n))
        if d != 1:
            alphas = bytes([255, 0]) + alphas[2:]
        out.append(("pal%d_trns" % d, dict(color_type=3, depth=d, pixels=px, palette=pal, trns=alphas)))
    # A 1-bit palette of black and white, white first, and one of white then black.
    px = rand_pixels(rng, W, H, 1, 1)
    out.append(("pal1_bw", dict(color_type=3, depth=1, pixels=px, palette=[(255, 255, 255), (0, 0, 0)])))
    out.append(("pal1_kw", dict(color_type=3, depth=1, pixels=px, palette=[(0, 0, 0), (255, 255, 255)])))
    # Palettes that already hold white, at index 0 and elsewhere.
    pal = [(255, 255, 255), (200, 10, 10), (10, 200, 10), (10, 10, 200)]
    out.append(("pal2_white0", dict(color_type=3, depth=2, pixels=rand_pixels(rng, W, H, 1, 3), palette=pal)))
    pal = [(200, 10, 10), (10, 200, 10), (255, 255, 255), (10, 10, 200)]
    out.append(("pal2_white2", dict(color_type=3, depth=2, pixels=rand_pixels(rng, W, H, 1, 3), palette=pal)))
    # A full 4-bit palette without white: the white entry does not fit in 4 bits.
    pal = [(rng.randint(0, 254), rng.randint(0, 254), rng.randint(0, 254)) for _ in range(16)]
    out.append(("pal4_full", dict(color_type=3, depth=4, pixels=rand_pixels(rng, W, H, 1, 15), palette=pal)))
    # A short tRNS (fewer values than entries) and one with partial alpha.
    pal = [(rng.randint(0, 254), rng.randint(0, 254), rng.randint(0, 254)) for _ in range(6)]
    px = rand_pixels(rng, W, H, 1, 5)
    out.append(("pal8_trns_short", dict(color_type=3, depth=8, pixels=px, palette=pal, trns=bytes([255, 255, 0]))))
    out.append(("pal8_trns_partial", dict(color_type=3, depth=8, pixels=px, palette=pal,
                                          trns=bytes([255, 128, 0, 40, 255, 255]))))
    out.append(("rgb8", dict(color_type=2, depth=8, pixels=rand_pixels(rng, W, H, 3, 255))))
    out.append(("rgb16", dict(color_type=2, depth=16, pixels=rand_pixels(rng, W, H, 3, 65535))))
    out.append(("rgba8", dict(color_type=6, depth=8, pixels=rand_pixels(rng, W, H, 4, 255))))
    out.append(("rgba16", dict(color_type=6, depth=16, pixels=rand_pixels(rng, W, H, 4, 65535))))
    IW, IH = 19, 11
    out.append(("rgba8_interlaced", dict(color_type=6, depth=8, pixels=rand_pixels(rng, IW, IH, 4, 255),
                                         interlace=True)))
    out.append(("grey1_interlaced", dict(color_type=0, depth=1, pixels=rand_pixels(rng, IW, IH, 1, 1),
                                         interlace=True)))
    pal = [(rng.randint(0, 254), rng.randint(0, 254), rng.randint(0, 254)) for _ in range(9)]
    out.append(("pal4_interlaced", dict(color_type=3, depth=4, pixels=rand_pixels(rng, IW, IH, 1, 8),
                                        palette=pal, interlace=True)))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, spec in fixtures():
        px = spec["pixels"]
        w, h = len(px[0]), len(px)
        data = encode(w, h, spec["color_type"], spec["depth"], px, spec.get("palette"), spec.get("trns"),
                      spec.get("interlace", False))
        path = os.path.join(OUT, name + ".png")
        with open(path, "wb") as f:
            f.write(data)
        depth = 16 if spec["depth"] == 16 else 8
        raw = subprocess.run(["/usr/bin/convert", path, "-depth", str(depth), "-endian", "MSB", "rgba:-"],
                             check=True, stdout=subprocess.PIPE).stdout
        assert len(raw) == w * h * 4 * depth // 8, name
        with open(os.path.join(OUT, name + ".rgba"), "wb") as f:
            f.write(raw)
        subprocess.run(["/usr/bin/pngcheck", "-q", path], check=True)
    print("wrote", len(fixtures()), "fixtures to", os.path.normpath(OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
