#!/usr/bin/python3
# Writes GIF fixtures with chosen colour maps (ImageMagick reorders maps).
# Codes are written as literals with a clear code every 250 pixels, which
# every decoder accepts. Check: /usr/bin/convert <file> txt:-
import struct


def lzw_literal(pixels, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    bits = []
    def put(code):
        bits.append((code, width))
    put(clear)
    run = 0
    for p in pixels:
        if run == (1 << width) - clear - 3:
            put(clear)
            run = 0
        put(p)
        run += 1
    put(end)
    out = bytearray()
    acc = 0
    n = 0
    for code, w in bits:
        acc |= code << n
        n += w
        while n >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            n -= 8
    if n:
        out.append(acc & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def color_table(colours, size_bits):
    table = bytearray()
    for i in range(1 << size_bits):
        table += bytes(colours[i] if i < len(colours) else (0, 0, 0))
    return bytes(table)


def write_gif(name, sw, sh, global_colours, gbits, images):
    data = bytearray(b'GIF89a')
    flags = 0
    if global_colours is not None:
        flags = 0x80 | ((gbits - 1) << 4) | (gbits - 1)
    data += struct.pack('<HHBBB', sw, sh, flags, 0, 0)
    if global_colours is not None:
        data += color_table(global_colours, gbits)
    # A comment extension the reader skips.
    data += b'\x21\xFE\x05hello\x00'
    for (left, top, w, h, pixels, local, lbits, interlace) in images:
        iflags = 0x40 if interlace else 0
        if local is not None:
            iflags |= 0x80 | (lbits - 1)
        data += b'\x2C' + struct.pack('<HHHHB', left, top, w, h, iflags)
        if local is not None:
            data += color_table(local, lbits)
        if interlace:
            order = []
            for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
                order += list(range(start, h, step))
            pixels = [px for r in order for px in pixels[r * w:(r + 1) * w]]
        data += lzw_literal(pixels, max(2, lbits if local is not None else gbits))
    data += b'\x3B'
    open(name, 'wb').write(bytes(data))


# 6 x 4: white at index 5; index 0 red; a row of each index 0..5 and 0..3.
colours = [(255, 0, 0), (0, 0, 255), (0, 0, 0), (0, 255, 0), (255, 255, 0), (255, 255, 255), (9, 9, 9), (7, 7, 7)]
pixels = [0, 1, 2, 3, 4, 5,
          5, 5, 5, 5, 5, 5,
          0, 0, 5, 5, 1, 1,
          2, 3, 4, 0, 5, 0]
write_gif('white5.gif', 6, 4, colours, 3, [(0, 0, 6, 4, pixels, None, 0, False)])

# 256 entries, none white: entry i is (i, 0, 255 - i).
full = [(i, 0, 255 - i) for i in range(256)]
write_gif('full256.gif', 4, 2, full, 8, [(0, 0, 4, 2, [0, 1, 254, 255, 7, 7, 0, 128], None, 0, False)])

# Interlaced 3 x 9 image at (2, 1) on a 7 x 12 screen, local map without white
# (white is appended), global map ignored. Row r holds index r % 4.
local = [(10, 20, 30), (200, 0, 0), (0, 200, 0), (0, 0, 200)]
rows = [r % 4 for r in range(9) for _ in range(3)]
write_gif('interlaced_local.gif', 7, 12, [(1, 2, 3), (4, 5, 6)], 1,
          [(2, 1, 3, 9, rows, local, 2, True)])
