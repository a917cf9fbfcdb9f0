#!/usr/bin/python3
"""Reads every table of an sfnt file with fontTools, checking each table's
checksum, and prints one line per table: tag, length and a digest of the bytes.

    sfnt_tables_check.py FONT
Exits 1 when a checksum is wrong or a table does not decompile.
"""
import hashlib
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1], checkChecksums=2, lazy=False)
    for tag in sorted(font.reader.keys()):
        data = font.reader[tag]  # raises on a wrong checksum
        font[tag]  # decompiles the table
        if tag == "head":
            data = data[:8] + b"\0\0\0\0" + data[12:]
        print(tag, len(data), hashlib.sha1(data).hexdigest())


if __name__ == "__main__":
    try:
        main()
    except Exception as e:  # noqa: BLE001 - any failure is reported
        print("error:", e)
        sys.exit(1)
