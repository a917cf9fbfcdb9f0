#!/usr/bin/env python3
"""Writes documents of the scanning product from their published layout, and
beside each a text file of what they hold, for the reader tests.

Version 3 (".wkd", little-endian): a 136-byte header (signature 0x04091996,
version), then records of a 16-bit type and a 32-bit length; type 1 holds
width, height, packed size and the PackBits rows (16-bit aligned, most
significant bit leftmost) of a 1-bit picture whose 0 bits are ink; type 0
ends the document.

Version 4 (".wk", big-endian): 0x01042003, a time stamp, then chunks of a tag
and a length: 'PngD' a PNG picture, 'Shps' the separation-info stream of the
cells, 'CntD' the outline, 'DEnd' the end.

Usage: make_wkd_documents.py <folder>
"""
import struct
import sys
import zlib
from pathlib import Path


def packbits(data):
    out = bytearray()
    i = 0
    while i < len(data):
        run = 1
        while i + run < len(data) and run < 128 and data[i + run] == data[i]:
            run += 1
        if run >= 2:
            out += struct.pack('b', -(run - 1)) + data[i:i + 1]
            i += run
            continue
        start = i
        while i < len(data) and i - start < 128:
            if i + 1 < len(data) and data[i + 1] == data[i]:
                break
            i += 1
        out += struct.pack('B', i - start - 1) + data[start:i]
    return bytes(out)


def ink_pattern(width, height, seed):
    """Rows of 0/1 (1 = ink): a frame, a diagonal and a few dots."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            on = x in (0, width - 1) or y in (0, height - 1) or (x + seed) % height == y or (x * y + seed) % 7 == 3
            row.append(1 if on else 0)
        rows.append(row)
    return rows


def v3_image_record(rows):
    height, width = len(rows), len(rows[0])
    row_bytes = (width + 15) // 16 * 2
    raw = bytearray()
    for row in rows:
        line = bytearray(row_bytes)
        for x, ink in enumerate(row):
            if not ink:  # the file keeps paper as 1
                line[x // 8] |= 0x80 >> (x % 8)
        raw += line
    packed = packbits(bytes(raw))
    body = struct.pack('<iii', width, height, len(packed)) + packed
    return struct.pack('<HI', 1, len(body)) + body


def v3_document(records, version=1, signature=0x04091996):
    header = struct.pack('<ii', signature, version) + bytes(range(128))
    assert len(header) == 136
    return header + b''.join(records) + struct.pack('<HI', 0, 0)


def write_rows(path, rows):
    path.write_text(''.join(''.join('#' if v else '.' for v in row) + '\n' for row in rows))


def png_gray(rows):
    height, width = len(rows), len(rows[0])

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xFFFFFFFF)

    raw = b''.join(b'\0' + bytes(0 if v else 255 for v in row) for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def fixed(value):
    return struct.pack('>i', int(round(value * 32768)))


def shapes_stream(cells, scale, level, mode, inverted, colour):
    out = bytearray(struct.pack('>B', 3) + fixed(scale) + struct.pack('>hhBI', level, mode, inverted, len(cells)))
    for (left, top, right, bottom, row, baseline, cell_scale, width) in cells:
        out += struct.pack('>BhhhhB', 3, left, right, top, bottom, 0)
        out += struct.pack('>i', row) + fixed(baseline) + fixed(cell_scale) + fixed(width)
    out += struct.pack('>iii', 0, 0, 8)  # no text rows
    out += bytes(colour)
    return bytes(out)


def v4_document(chunks):
    out = bytearray(struct.pack('>II', 0x01042003, 12345))
    for tag, data in chunks:
        out += tag + struct.pack('>I', len(data)) + data
    out += b'DEnd' + struct.pack('>I', 0)
    return bytes(out)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    first = ink_pattern(37, 11, 2)
    second = ink_pattern(20, 30, 5)
    skipped = struct.pack('<HI', 7, 5) + b'12345'
    (folder / 'one.wkd').write_bytes(v3_document([skipped, v3_image_record(first), skipped]))
    write_rows(folder / 'one.txt', first)
    (folder / 'two.wkd').write_bytes(v3_document([v3_image_record(first), v3_image_record(second)]))
    wide = ink_pattern(300, 4, 1)
    (folder / 'wide.wkd').write_bytes(v3_document([v3_image_record(wide)]))
    write_rows(folder / 'wide.txt', wide)
    (folder / 'version2.wkd').write_bytes(v3_document([v3_image_record(first)], version=2))
    (folder / 'noimage.wkd').write_bytes(v3_document([skipped]))

    picture = ink_pattern(40, 24, 3)
    cells = [(1, 2, 9, 12, 1, 10.5, 1.0, 8.0), (12, 2, 20, 14, 1, 10.5, 1.25, 8.5), (3, 15, 30, 23, 2, 21.0, 0.5, 27.0)]
    (folder / 'cells.wk').write_bytes(v4_document([
        (b'PngD', png_gray(picture)),
        (b'Shps', shapes_stream(cells, 1.5, 140, 1, 0, (10, 20, 30))),
        (b'CntD', b''),
    ]))
    write_rows(folder / 'cells.txt', picture)
    (folder / 'cells-list.txt').write_text(''.join(' '.join(str(v) for v in c) + '\n' for c in cells))
    (folder / 'picture.wk').write_bytes(v4_document([(b'PngD', png_gray(picture))]))


if __name__ == '__main__':
    main()
