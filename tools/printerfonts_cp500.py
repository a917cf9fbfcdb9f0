#!/usr/bin/python3
"""Prints the EBCDIC code page 500 to ISO 8859-1 table used by the AFP
converter, from Python's cp500 codec (every code maps to U+0000..U+00FF).
Usage: printerfonts_cp500.py            -> C++ initialiser, 16 per line
       printerfonts_cp500.py --plain    -> 256 decimal values, one a line"""
import sys

values = [ord(bytes([b]).decode("cp500")) for b in range(256)]
assert all(v < 256 for v in values) and len(set(values)) == 256
if "--plain" in sys.argv:
    for v in values:
        print(v)
else:
    for row in range(16):
        print("    " + ", ".join("0x%02X" % v for v in values[row * 16:row * 16 + 16]) + ",")
