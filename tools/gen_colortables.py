#!/usr/bin/python3
"""Generates the palette files of data/color tables/ for Pixmarque.

Sources: the colour sets are public, fixed definitions: the sixteen colours
of the IBM VGA text palette, the 216-colour web-safe cube (steps of 0x33),
and four shades of green of a monochrome display, written in the program's
palette format ("%%KEROVIA PALETTE" name, the depth, then one line per
colour: a grey as one number, red and a shared green and blue as two, or
red, green and blue as three).

Run with /usr/bin/python3 from the repository root.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

VGA = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
       (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
       (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
       (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]


def web_safe():
    steps = [0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00]
    return [(r, g, b) for r in steps for g in steps for b in steps]


GREENS = [(0xE0, 0xF8, 0xD0), (0x88, 0xC0, 0x70), (0x34, 0x68, 0x56), (0x08, 0x18, 0x20)]


def palette(name, depth, colours):
    lines = ["%%%%KEROVIA PALETTE %s" % name, str(depth)]
    for r, g, b in colours:
        if r == g == b:
            lines.append("%d" % r)
        elif g == b:
            lines.append("%d %d" % (r, g))
        else:
            lines.append("%d %d %d" % (r, g, b))
    return "\n".join(lines) + "\n"


def outputs():
    d = os.path.join('data', 'color tables')
    return {
        os.path.join(d, 'vga16.dat'): palette("VGA 16 Colors", 4, VGA),
        os.path.join(d, 'websafe.dat'): palette("Web-Safe Colors", 8, web_safe()),
        os.path.join(d, 'greens.dat'): palette("Four Greens", 2, GREENS),
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    for rel, text in outputs().items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', newline='\n') as f:
            f.write(text)


if __name__ == '__main__':
    main()
