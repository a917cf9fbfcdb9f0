#!/usr/bin/python3
"""Writes tests/data/pixmap/filters/cases.bin: random images of every depth and
the results that the filter formulas give, computed here from the formulas
alone (plain Python integers and libm doubles, numpy for the image arrays).

Layout (little-endian): b"PXF1", u32 case count; per case: u8 name length,
name, u8 operation, u8 depth, u16 width, u16 height, 6 x i32 and 3 x f64
parameters, u16 kernel side s, i32 scale, s*s x i16 kernel, u16 colour count n,
n x u32 table colours (0xFFRRGGBB), width*height x u32 stored pixel values,
width*height x u32 expected values.

Operations: 1 convolution into a 32-bit destination that starts filled with
0x5A5A5A5A (expected: that destination), 2 Sharpen, 3 Soften, 4 Find Edges,
5 Gaussian Blur, 6 Emboss, 7 Brightness/Contrast, 8 Hue/Saturation,
9 Threshold, 10 Invert (2-10 in place on 32-bit images: expected colours),
11 raw convolution of a 1-bit image into a white 1-bit destination (expected bits),
12 Smart Blur, 13 Enhance, 14 Median Noise (12-14 in place on 32-bit images;
the median keeps pixels of equal darkness in window order, row by row).

Run: /usr/bin/python3 tools/pixfilters_filter_cases.py
"""
import math
import os
import random
import struct

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "data", "pixmap", "filters", "cases.bin")
SENTINEL = 0x5A5A5A5A
WHITE = 0x00FFFFFF


def tdiv(a, b):
    """C integer division, truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def argb(a, r, g, b):
    return (a << 24) | (r << 16) | (g << 8) | b


def split(c):
    return (c >> 24) & 255, (c >> 16) & 255, (c >> 8) & 255, c & 255


def colour_of(raw, depth, table):
    if depth == 1:
        return 0xFF000000 if raw else WHITE
    if depth <= 8:
        return WHITE if raw == 0 else table[raw]
    if depth == 16:
        if raw & 0x7FFF == 0x7FFF:
            return WHITE
        ch = [(raw >> s) & 31 for s in (10, 5, 0)]
        r, g, b = [v * 8 + v // 4 for v in ch]
        return argb(255, r, g, b)
    return raw


def white_raw(depth):
    return {16: 0x7FFF, 32: WHITE}.get(depth, 0)


def content_bounds(raw, depth):
    ys, xs = np.nonzero(raw != white_raw(depth))
    if len(xs) == 0:
        return None
    return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1


def convolve(cols, raw, depth, kernel, s, q, out):
    """cols[y][x] colours; writes into out (a 2-D array) over the grown content."""
    H, W = cols.shape
    cb = content_bounds(raw, depth)
    if cb is None:
        return False
    h = s // 2
    l, t, r, b = cb[0] - h - 1, cb[1] - h - 1, cb[2] + h + 1, cb[3] + h + 1
    for y in range(max(t, 0), min(b, H)):
        for x in range(max(l, 0), min(r, W)):
            total = opaque = sr = sg = sb = sa = 0
            for ti in range(s):
                yy = y - h + ti
                if not 0 <= yy < H:
                    continue
                for u in range(s):
                    xx = x - h + u
                    if not 0 <= xx < W:
                        continue
                    w = kernel[ti * s + u]
                    total += w
                    a, cr, cg, cbl = split(int(cols[yy, xx]))
                    if a:
                        opaque += w
                        sr += w * cr
                        sg += w * cg
                        sb += w * cbl
                        sa += w * a
            d = opaque + q
            if d < 0 or d > 1:
                sr, sg, sb = tdiv(sr, d), tdiv(sg, d), tdiv(sb, d)
            if total < 0 or total > 1:
                sa = tdiv(sa, total)
            out[y, x] = argb(clamp(sa, 0, 255), clamp(sr, 0, 255), clamp(sg, 0, 255), clamp(sb, 0, 255))
    return True


def convolve8(vals, kernel, s, q, maxv, out):
    H, W = vals.shape
    cb = content_bounds(vals, 1)
    if cb is None:
        return
    h = s // 2
    l, t, r, b = cb[0] - h - 1, cb[1] - h - 1, cb[2] + h + 1, cb[3] + h + 1
    for y in range(max(t, 0), min(b, H)):
        for x in range(max(l, 0), min(r, W)):
            ws = sm = 0
            for ti in range(s):
                yy = y - h + ti
                if not 0 <= yy < H:
                    continue
                for u in range(s):
                    xx = x - h + u
                    if 0 <= xx < W:
                        ws += kernel[ti * s + u]
                        sm += kernel[ti * s + u] * int(vals[yy, xx])
            d = ws + q
            if d < 0 or d > 1:
                sm = tdiv(sm, d)
            out[y, x] = 1 if clamp(sm, 0, maxv) else 0


def round_half_down(x):
    return math.ceil(x - 0.5)


def sharpen_kernel(amount):
    c = 115 - amount
    b = -tdiv(115 - amount, 10) - 1
    return [-1, b, -1, b, c, b, -1, b, -1], 3


def soften_kernel(amount):
    k = [1] * 25
    k[12] = 26 - tdiv(amount, 4)
    return k, 5


def gauss_kernel(r):
    s = 2 * math.ceil(r) + 1
    h = s // 2
    k = []
    for j in range(-h, h + 1):
        for i in range(-h, h + 1):
            w = math.exp(-(j * j + i * i) / (r * r))
            k.append(clamp(round_half_down(w * 256), -32768, 32767))
    return k, s


def over_white(c):
    a, r, g, b = split(c)
    return [(v * a + (255 - a) * 255) // 255 for v in (r, g, b)]


def darkness(c):
    a = c >> 24
    if a == 0:
        return 0
    r, g, b = over_white(c)
    if r == g == b:
        return 255 - r
    return 255 - (b * 28 + g * 150 + r * 77) // 255


def to_hsl(c):
    _, r8, g8, b8 = split(c)
    r, g, b = r8 * 0.00392156862745098, g8 * 0.00392156862745098, b8 * 0.00392156862745098
    mx, mn = max(r, g, b), min(r, g, b)
    L = (mx + mn) * 0.500000000001
    if mx == mn:
        return -1.0, 0.0, L
    d = mx - mn
    S = d / (mx + mn) if L <= 0.5 else d / (2 - mx - mn)
    if r == mx:
        h = 5 + (mx - b) / d if mn == g else 1 - (mx - g) / d
    elif g == mx:
        h = 1 + (mx - r) / d if mn == b else 3 - (mx - b) / d
    else:
        h = 3 + (mx - g) / d if mn == r else 5 - (mx - r) / d
    return h * 0.16666666666666666, S, L


def from_hsl(H, S, L, alpha):
    q = L * (S + 1) if L <= 0.5 else L + S - L * S
    p = 2 * L - q
    if S == 0 or H == -1:
        v = int(L * 255 + 0.5)
        return argb(alpha, v, v, v)
    h6 = H * 6
    k = int(h6)
    f = h6 - math.floor(h6)
    rising = p + (q - p) * f
    falling = q - (q - p) * f
    table = [(q, rising, p), (falling, q, p), (p, q, rising), (p, falling, q), (rising, p, q), (q, p, falling)]
    r, g, b = [int(v * 255 + 0.5) for v in table[k]]
    return argb(alpha, r, g, b)


def adjust_hsl(c, hue, sat, light):
    H, S, L = to_hsl(c)
    L = clamp(L * light * 0.010000000001, 0.0, 1.0)
    S = clamp(S * sat * 0.010000000001, 0.0, 1.0)
    if H != -1:
        H = H + (hue - 100) * 0.0050000000010000005
        if H < 0:
            H += 1
        elif H > 1:
            H -= 1
    return from_hsl(H, S, L, c >> 24)


def adjust_bc(c, contrast, brightness, opacity):
    a, r, g, b = split(c)
    ch = [r, g, b]
    if brightness:
        ch = [clamp(v + tdiv(brightness * 255, 100), 0, 255) for v in ch]
    if contrast:
        res = []
        for v in ch:
            v -= 128
            if contrast > 0:
                k = 128 - tdiv(contrast * 127, 100)
                v = tdiv(v * 128, k)
            else:
                v = tdiv(v * (contrast + 100), 100)
            res.append(clamp(v, -128, 127) + 128)
        ch = res
    if opacity:
        a = clamp(a - tdiv(opacity * 255, 100), 0, 255)
    return argb(a, *ch)


def emboss(cols, angle, radius, amount):
    H, W = cols.shape
    n = 2 * radius + 1
    sa, ca = math.sin(-angle), math.cos(-angle)
    K = [[i * sa + j * ca for j in range(-radius, radius + 1)] for i in range(-radius, radius + 1)]
    D = float(n * n - 1)

    def mask(x, y):
        if 0 <= x < W and 0 <= y < H:
            return 255 if int(cols[y, x]) != WHITE else 0
        return 0

    out = cols.copy()
    for y in range(H):
        for x in range(W):
            s = 0.0
            for i in range(-radius, radius + 1):
                for j in range(-radius, radius + 1):
                    s += mask(x + j, y + i) * K[i + radius][j + radius]
            e = clamp(math.trunc(s / D), -128, 127)
            d = tdiv(amount * e, 100)
            a, r, g, b = split(int(cols[y, x]))
            out[y, x] = argb(a, clamp(r + d, 0, 255), clamp(g + d, 0, 255), clamp(b + d, 0, 255))
    return out


def colour_distance(a, b):
    _, ar, ag, ab = split(a)
    _, br, bg, bb = split(b)
    r = (ar + br) // 2
    dR, dG, dB = float(br - ar), float(bg - ag), float(bb - ab)
    return dR * dR * (r + 512) * 0.00392156862745098 + 4 * dG * dG + dB * dB * (767 - r) * 0.00392156862745098


def mean_channel(total, n):
    return math.ceil((float(total) + float(n // 2) - 1) * (1.0 / float(n)) - 0.5)


SMART_WEIGHTS = [[5, 8, 10, 8, 5], [8, 20, 40, 20, 8], [10, 40, 80, 40, 10], [8, 20, 40, 20, 8], [5, 8, 10, 8, 5]]


def smart_blur(cols, level):
    H, W = cols.shape
    out = cols.copy()
    if W < 5 or H < 5 or level <= 0:
        return out
    T = float(level) * level
    for y in range(H):
        for x in range(W):
            c = int(cols[y, x])
            s = [0, 0, 0]
            wt = 0
            for i in range(5):
                for j in range(5):
                    yy, xx = y + i - 2, x + j - 2
                    if not (0 <= yy < H and 0 <= xx < W):
                        continue
                    n = int(cols[yy, xx])
                    if T > colour_distance(c, n):
                        w = SMART_WEIGHTS[i][j]
                        _, r, g, b = split(n)
                        s[0] += w * r
                        s[1] += w * g
                        s[2] += w * b
                        wt += w
            if wt:
                out[y, x] = argb(c >> 24, *[clamp(mean_channel(v, wt), 0, 255) for v in s])
    return out


def enhance(cols, level, limit):
    H, W = cols.shape
    out = cols.copy()
    T = float(level) * level
    for y in range(H):
        for x in range(W):
            c = int(cols[y, x])
            sums = [0, 0, 0, 0]
            n = different = 0
            for i in range(3):
                for j in range(3):
                    yy, xx = y + i - 1, x + j - 1
                    if (i == 1 and j == 1) or not (0 <= yy < H and 0 <= xx < W):
                        continue
                    v = int(cols[yy, xx])
                    n += 1
                    different += colour_distance(c, v) >= T
                    for k in range(4):
                        sums[k] += (v >> (8 * k)) & 255
            if n == 0 or different > limit:
                continue
            m = 0
            for k in range(4):
                m |= clamp(mean_channel(sums[k], n), 0, 255) << (8 * k)
            if colour_distance(c, m) >= T:
                out[y, x] = m
    return out


def median(cols, size):
    H, W = cols.shape
    out = cols.copy()
    half = size // 2
    for y in range(H):
        for x in range(W):
            entries = []
            for i in range(size):
                for j in range(size):
                    yy, xx = y - half + i, x - half + j
                    c = int(cols[yy, xx]) if (0 <= yy < H and 0 <= xx < W) else WHITE
                    entries.append((darkness(c), c))
            entries = sorted(entries, key=lambda e: -e[0])  # stable: darkest first
            out[y, x] = entries[size * size // 2][1]
    return out


def random_image(rng, depth, W, H, touch_edges):
    table = []
    n = 0
    if 2 <= depth <= 8:
        n = min(1 << depth, 40)
        table = [argb(255, rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(n)]
    raw = np.full((H, W), white_raw(depth), dtype=np.uint32)
    x0, y0, x1, y1 = (0, 0, W, H) if touch_edges else (3, 2, W - 4, H - 3)
    for y in range(y0, y1):
        for x in range(x0, x1):
            if rng.random() < 0.25:
                continue
            if depth == 1:
                v = rng.randrange(2)
            elif depth <= 8:
                v = rng.randrange(n)
            elif depth == 16:
                v = rng.randrange(0x8000)
            else:
                a = rng.choice((255, 255, 200, 128, 1, 0))
                v = argb(a, rng.randrange(256), rng.randrange(256), rng.randrange(256))
            raw[y, x] = v
    # Opaque ink at the corners of the inked area, so its bounds are known.
    ink = {1: 1, 16: 0}.get(depth, 1 if depth <= 8 else 0xFF102030)
    for (x, y) in ((x0, y0), (x1 - 1, y1 - 1)):
        raw[y, x] = ink
    return raw, table


def colours(raw, depth, table):
    tbl = [0] + table[1:] if table else []
    f = np.vectorize(lambda v: colour_of(int(v), depth, table), otypes=[np.uint32])
    return f(raw)


def main():
    rng = random.Random(20261213)
    cases = []
    kernels = {
        "sharpen0": sharpen_kernel(0) + (0,),
        "sharpen100": sharpen_kernel(100) + (0,),
        "soften0": soften_kernel(0) + (0,),
        "soften100": soften_kernel(100) + (0,),
        "edges": ([-5, -5, -5, -5, 40, -5, -5, -5, -5], 3, 0),
        "gauss0.5": gauss_kernel(0.5) + (0,),
        "gauss1.2": gauss_kernel(1.2) + (0,),
        "random5": ([rng.randint(-3, 6) for _ in range(25)], 5, 7),
        "negative3": ([rng.randint(-6, 2) for _ in range(9)], 3, -2),
    }
    for depth in (1, 2, 4, 8, 16, 32):
        for kname, (k, s, q) in kernels.items():
            for edges in (False, True):
                W, H = 17, 13
                raw, table = random_image(rng, depth, W, H, edges)
                cols = colours(raw, depth, table)
                out = np.full((H, W), SENTINEL, dtype=np.uint32)
                convolve(cols, raw, depth, k, s, q, out)
                cases.append(("conv d%d %s%s" % (depth, kname, " edges" if edges else ""), 1, depth, W, H,
                              [0] * 6, [0.0] * 3, k, s, q, table, raw, out))
    # Named operations in place on 32-bit images.
    W, H = 15, 11
    for op, ip, dp, kq in [
        (2, [0], [], sharpen_kernel(0)), (2, [40], [], sharpen_kernel(40)), (2, [100], [], sharpen_kernel(100)),
        (3, [0], [], soften_kernel(0)), (3, [100], [], soften_kernel(100)),
        (4, [], [], ([-5, -5, -5, -5, 40, -5, -5, -5, -5], 3)),
        (5, [], [0.5], gauss_kernel(0.5)), (5, [], [1.2], gauss_kernel(1.2)), (5, [], [2.0], gauss_kernel(2.0)),
    ]:
        raw, table = random_image(rng, 32, W, H, False)
        k, s = kq
        out = raw.copy()
        convolve(raw, raw, 32, k, s, 0, out)
        cases.append(("named op %d %s %s" % (op, ip, dp), op, 32, W, H, ip + [0] * (6 - len(ip)),
                      dp + [0.0] * (3 - len(dp)), [], 0, 0, [], raw, out))
    for angle, radius, amount in ((0.0, 1, 100), (0.7853981633974483, 2, 60), (2.5, 1, -80)):
        raw, _ = random_image(rng, 32, W, H, False)
        out = emboss(raw, angle, radius, amount)
        cases.append(("emboss %g %d %d" % (angle, radius, amount), 6, 32, W, H, [radius, amount, 0, 0, 0, 0],
                      [angle, 0.0, 0.0], [], 0, 0, [], raw, out))
    for c, b, o in ((0, 30, 0), (50, 0, 0), (-40, 10, 20), (99, -20, -10)):
        raw, _ = random_image(rng, 32, W, H, True)
        out = np.vectorize(lambda v: adjust_bc(int(v), c, b, o), otypes=[np.uint32])(raw)
        cases.append(("brightness/contrast %d %d %d" % (c, b, o), 7, 32, W, H, [c, b, o, 0, 0, 0], [0.0] * 3,
                      [], 0, 0, [], raw, out))
    for h, s, l in ((130.0, 100.0, 100.0), (100.0, 50.0, 120.0), (60.0, 150.0, 80.0)):
        raw, _ = random_image(rng, 32, W, H, True)
        out = np.vectorize(lambda v: adjust_hsl(int(v), h, s, l), otypes=[np.uint32])(raw)
        cases.append(("hue/saturation %g %g %g" % (h, s, l), 8, 32, W, H, [0] * 6, [h, s, l], [], 0, 0, [], raw,
                      out))
    for level, mode in ((50, 1), (0, 1), (100, 1), (30, 2), (70, 4)):
        raw, _ = random_image(rng, 32, W, H, True)
        t = round_half_down(level * 254 * 0.01) + 1
        if mode == 2:
            f = lambda v: 0xFF000000 if (int(v) >> 24) >= t else WHITE
        else:
            f = lambda v: 0xFF000000 if darkness(int(v)) >= t else WHITE
        out = np.vectorize(f, otypes=[np.uint32])(raw)
        cases.append(("threshold %d mode %d" % (level, mode), 9, 32, W, H, [level, mode, 0, 0, 0, 0], [0.0] * 3,
                      [], 0, 0, [], raw, out))
    raw, _ = random_image(rng, 32, W, H, True)
    out = np.vectorize(lambda v: int(v) ^ 0xFFFFFF if int(v) >> 24 else int(v), otypes=[np.uint32])(raw)
    cases.append(("invert", 10, 32, W, H, [0] * 6, [0.0] * 3, [], 0, 0, [], raw, out))
    for level in (1, 30, 120, 2000):
        raw, _ = random_image(rng, 32, W, H, True)
        cases.append(("smart blur %d" % level, 12, 32, W, H, [level, 0, 0, 0, 0, 0], [0.0] * 3, [], 0, 0, [], raw,
                      smart_blur(raw, level)))
    for level, limit in ((40, 8), (90, 3), (150, 0)):
        raw, _ = random_image(rng, 32, W, H, True)
        cases.append(("enhance %d %d" % (level, limit), 13, 32, W, H, [level, limit, 0, 0, 0, 0], [0.0] * 3, [], 0,
                      0, [], raw, enhance(raw, level, limit)))
    for size in (3, 5):
        raw, _ = random_image(rng, 32, W, H, size == 3)
        cases.append(("median %d" % size, 14, 32, W, H, [size, 0, 0, 0, 0, 0], [0.0] * 3, [], 0, 0, [], raw,
                      median(raw, size)))
    # Raw convolution of 1-bit images with the separation kernel.
    for edges in (False, True):
        raw, _ = random_image(rng, 1, 19, 12, edges)
        k = [-1, -1, 1, -1, -2, 1, 1, 1, 1]
        out = np.zeros_like(raw)
        convolve8(raw, k, 3, 0, 1, out)
        cases.append(("kernel8 1-bit%s" % (" edges" if edges else ""), 11, 1, 19, 12, [0] * 6, [0.0] * 3, k, 3,
                      0, [], raw, out))

    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(b"PXF1" + struct.pack("<I", len(cases)))
        for (name, op, depth, W, H, ip, dp, k, s, q, table, raw, out) in cases:
            nb = name.encode()
            f.write(struct.pack("<B", len(nb)) + nb)
            f.write(struct.pack("<BBHH", op, depth, W, H))
            f.write(struct.pack("<6i", *ip) + struct.pack("<3d", *dp))
            f.write(struct.pack("<Hi", s, q) + struct.pack("<%dh" % len(k), *k))
            f.write(struct.pack("<H", len(table)) + struct.pack("<%dI" % len(table), *table))
            f.write(raw.astype("<u4").tobytes() + out.astype("<u4").tobytes())
    print("wrote", len(cases), "cases")


if __name__ == "__main__":
    main()
