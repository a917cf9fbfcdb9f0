#!/usr/bin/python3
"""Draws the pictures of the floating panels' and dialogs' image buttons and
icons, pixel by pixel, as resources/icons/png/bitmap-<id>.png, and the
cursors as cursor-<id>.png (8-bit RGBA; a pixel is either opaque or fully
transparent). The build embeds them with the
other command pictures, and the program loads them by number. Written with
zlib only.

  780 781          Tool Options: draw mode Opaque, Transparent
  810 811 812 813  Tool Options: new selection, add, intersect, subtract
  814 815 816 817  Tool Options: zoom in, zoom out, fit to window, actual pixels
  818              Tool Options: tablet options (a tablet and its pen)
  476              "Auto" (a wand with a spark)
  360 362 809      Brushes: add, remove, accept changes
  604 605          Brushes: expand (collapsed), collapse (expanded)
  288 290          Image to Font Conversion: cells in rows, cells in columns
  613 614          the views' keyboard lock: locked, unlocked
  420              the straightening button, disabled
  788 to 799       Info panel labels (red, green, blue, alpha, colour,
                   position, x, y, size, width, height, darkness)
  432 823          the preview's zoom in and zoom out (a plus and a minus)
  800 to 808       Canvas Size anchors: arrows up-left, down-right, up-right,
                   down-left, left, right, up, down, and a dot
  473 522          Font Info code pages: add, delete
  524              Font Info designer: go to the web page
  481              Load Text: open a text file
  1473             Outline Pixelfont Export: the linked scales (a chain)
  786 787          Palette panel: colour table on or off, the palettes' menu
  416 415          the colour picker button (an eye dropper), disabled
  315 426 427 428  message icons: attention, information, question, error
  489 490          next page, previous page
  475 486 485      reset options, load options from a file, save them to one
  374              the numeric edit's popup button (a small triangle down)
  cursor 422       the straightening button's measuring line (a cross)

Usage: tools/panel_pictures.py [output folder]  (default: resources/icons/png)"""
import struct
import sys
import zlib
from pathlib import Path

import canvas_bitmaps
from canvas_bitmaps import chunk

CLEAR = None
INK = (30, 30, 30)
GREY = (128, 128, 128)
LIGHT = (216, 216, 216)
PALE = (236, 236, 236)
WHITE = (255, 255, 255)
FILL = (150, 190, 240)      # a selected area
BLUE = (30, 90, 200)
RED = (200, 30, 30)
GREEN = (30, 150, 40)
YELLOW = (240, 190, 0)

# 5 x 7 capitals.
CAPS = {
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
}
# The canvas bitmaps' 3 x 5 digits, and a colon.
DIGITS = dict(canvas_bitmaps.GLYPHS, **{":": ["0", "1", "0", "1", "0"]})


class Canvas(canvas_bitmaps.Canvas):
    """The canvas of the canvas bitmaps (set, rect, glyph, disc), with CLEAR
    as its background, and a few more strokes."""

    def __init__(self, w, h):
        super().__init__(w, h, CLEAR)

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < self.w and 0 <= y < self.h else CLEAR

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            for dx in range(width):
                for dy in range(width):
                    self.set(int(round(x)) + dx, int(round(y)) + dy, c)

    def text(self, chars, x, y, c, font=DIGITS):
        for ch in chars:
            self.glyph(font[ch], x, y, c)
            x += len(font[ch][0]) + 1

    def checker(self, x0, y0, x1, y1, cell=2):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, LIGHT if ((x - x0) // cell + (y - y0) // cell) % 2 else WHITE)

    def outline_mask(self, inside, c):
        """Draws the border pixels of a set of points."""
        for (x, y) in inside:
            if any((x + dx, y + dy) not in inside for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                self.set(x, y, c)


# ------------------------------------------------------------------ Tool Options

def draw_mode(opaque):
    c = Canvas(16, 16)
    c.checker(1, 1, 14, 14)
    c.rect(0, 0, 15, 15, GREY)
    if opaque:
        # The drawn shape keeps its own background: the pattern is covered.
        c.rect(3, 3, 12, 12, WHITE, filled=True)
        c.rect(3, 3, 12, 12, GREY)
    c.disc(7.5, 7.5, 4, INK, ring=True)
    return c


def square(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def selection(mode):
    """Two squares; the selected area filled and outlined, the others dotted."""
    c = Canvas(16, 16)
    a = square(1, 1, 10, 10)
    b = square(5, 5, 14, 14)
    area = {"new": a, "add": a | b, "subtract": a - b, "intersect": a & b}[mode]
    for (x, y) in area:
        c.set(x, y, FILL)
    if mode != "new":
        for part in (a, b):
            for (x, y) in part:
                edge = any((x + dx, y + dy) not in part for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if edge and (x + y) % 2 == 0:
                    c.set(x, y, GREY)
    c.outline_mask(area, INK)
    return c


def magnifier(sign):
    c = Canvas(16, 16)
    c.disc(6, 6, 5, WHITE)
    c.disc(6, 6, 5, INK, ring=True)
    c.line(10, 10, 14, 14, INK, width=2)
    c.line(4, 6, 8, 6, INK)
    if sign == "+":
        c.line(6, 4, 6, 8, INK)
    return c


def fit_window():
    c = Canvas(16, 16)
    c.rect(0, 1, 15, 14, INK)
    c.rect(1, 2, 14, 2, BLUE, filled=True)
    # Four arrows from the middle out to the corners.
    for (x0, y0, dx, dy) in ((5, 6, -1, -1), (10, 6, 1, -1), (5, 10, -1, 1), (10, 10, 1, 1)):
        c.line(x0, y0, x0 + 3 * dx, y0 + 3 * dy, INK)
        c.line(x0 + 3 * dx, y0 + 3 * dy, x0 + dx, y0 + 3 * dy, INK)
        c.line(x0 + 3 * dx, y0 + 3 * dy, x0 + 3 * dx, y0 + dy, INK)
    return c


def actual_pixels():
    c = Canvas(16, 16)
    c.rect(0, 1, 15, 14, INK)
    c.rect(1, 2, 14, 2, BLUE, filled=True)
    c.text("1:1", 4, 6, INK)
    return c


def tablet():
    c = Canvas(16, 16)
    # The pad, seen from above at a slant, and its pen.
    for i, y in enumerate(range(9, 15)):
        c.line(1 + 5 - i, y, 14 - i, y, GREY)
    c.line(6, 9, 14, 9, INK)
    c.line(1, 14, 9, 14, INK)
    c.line(6, 9, 1, 14, INK)
    c.line(14, 9, 9, 14, INK)
    c.line(14, 1, 8, 7, INK, width=2)
    c.set(7, 9, INK)
    c.set(14, 0, BLUE)
    c.set(15, 1, BLUE)
    return c


def auto():
    c = Canvas(16, 16)
    c.line(2, 14, 9, 7, INK, width=2)
    c.line(9, 7, 10, 6, WHITE)
    c.set(11, 5, WHITE)
    # The spark.
    for (x, y) in ((12, 1), (12, 2), (12, 5), (12, 6), (10, 3), (9, 3), (13, 4), (14, 4), (11, 4), (12, 4),
                   (12, 3), (11, 3), (13, 3)):
        c.set(x, y, YELLOW)
    for (x, y) in ((5, 2), (15, 8), (3, 6)):
        c.set(x, y, YELLOW)
    return c


# ------------------------------------------------------------------ Brushes

def brush_dot(c):
    c.disc(6, 9, 5, GREY)
    c.disc(6, 9, 3, INK)


def brush_add():
    c = Canvas(16, 16)
    brush_dot(c)
    c.rect(11, 1, 12, 8, GREEN, filled=True)
    c.rect(8, 4, 15, 5, GREEN, filled=True)
    return c


def brush_remove():
    c = Canvas(16, 16)
    brush_dot(c)
    c.rect(8, 4, 15, 5, RED, filled=True)
    return c


def brush_accept():
    c = Canvas(16, 16)
    brush_dot(c)
    c.line(8, 4, 10, 6, GREEN, width=2)
    c.line(10, 6, 14, 1, GREEN, width=2)
    return c


def chevron(down):
    c = Canvas(16, 16)
    for i in range(5):
        y = 5 + i if down else 10 - i
        c.line(3 + i, y, 12 - i, y, INK)
    c.line(3, 13 if down else 2, 12, 13 if down else 2, GREY)
    return c


def drop_triangle():
    """A small triangle pointing down."""
    c = Canvas(7, 4)
    for i in range(4):
        c.line(i, i, 6 - i, i, INK)
    return c


# ------------------------------------------------------------------ Image to Font Conversion

def cells_order(rows):
    """Nine numbered cells in reading order, by rows or by columns, with
    arrows along the order."""
    c = Canvas(32, 32)
    for k in range(9):
        col, row = (k % 3, k // 3) if rows else (k // 3, k % 3)
        x, y = 1 + col * 10, 1 + row * 10
        c.rect(x, y, x + 8, y + 8, INK)
        c.rect(x + 1, y + 1, x + 7, y + 7, WHITE, filled=True)
        c.text(str(k + 1), x + 3, y + 2, INK)
    # Arrows in the gaps along the first line of the order.
    for i in range(2):
        if rows:
            x, y = 10 + i * 10, 5
            c.set(x, y - 1, BLUE), c.set(x, y, BLUE), c.set(x, y + 1, BLUE)
        else:
            x, y = 5, 10 + i * 10
            c.set(x - 1, y, BLUE), c.set(x, y, BLUE), c.set(x + 1, y, BLUE)
    return c


# ------------------------------------------------------------------ View bars

LOCK_BODY = ["0kkkkkkk0", "0kyyyyyk0", "0kyykyyk0", "0kyykyyk0", "0kyyyyyk0", "0kkkkkkk0"]


def lock(locked):
    c = Canvas(9, 9)
    shackle = ["000kkk000", "00k000k00", "00k000k00"] if locked else ["00000kkk0", "0000k000k", "0000k0000"]
    colours = {"k": INK, "y": YELLOW}
    for y, row in enumerate(shackle + LOCK_BODY):
        for x, ch in enumerate(row):
            if ch in colours:
                c.set(x, y, colours[ch])
    return c


def straighten_disabled():
    """The straightening button's framed cross, greyed, at its 16 pixels."""
    c = Canvas(16, 16)
    c.rect(0, 0, 15, 15, PALE, filled=True)
    c.rect(0, 0, 15, 15, GREY)
    c.line(7, 0, 7, 15, GREY)
    c.line(0, 7, 15, 7, GREY)
    return c


# ------------------------------------------------------------------ Info panel

def letter(ch, colour):
    c = Canvas(7, 9)
    c.glyph(CAPS[ch], 1, 1, colour)
    return c


def eyedropper():
    c = Canvas(9, 9)
    c.line(1, 7, 5, 3, INK)
    c.line(2, 7, 5, 4, GREY)
    c.rect(5, 1, 7, 3, INK, filled=True)
    c.set(0, 8, BLUE)
    return c


def crosshair():
    c = Canvas(9, 9)
    c.disc(4, 4, 3, INK, ring=True)
    c.line(4, 0, 4, 8, INK)
    c.line(0, 4, 8, 4, INK)
    return c


def size_box():
    c = Canvas(9, 9)
    c.rect(0, 0, 8, 8, GREY)
    c.line(2, 2, 6, 6, INK)
    for (x, y) in ((2, 3), (3, 2), (6, 5), (5, 6)):
        c.set(x, y, INK)
    return c


def alpha_box():
    c = Canvas(7, 9)
    c.checker(0, 1, 6, 7, cell=2)
    c.rect(0, 1, 6, 7, GREY)
    return c


def darkness():
    c = Canvas(7, 9)
    c.disc(3, 4, 3, WHITE)
    for y in range(9):
        for x in range(4):
            if c.get(x, y) is not CLEAR:
                c.set(x, y, INK)
    c.disc(3, 4, 3, INK, ring=True)
    return c


# ------------------------------------------------------------------ Dialogs

def zoom_sign(plus):
    """A 5 x 5 plus or minus sign."""
    c = Canvas(5, 5)
    c.line(0, 2, 4, 2, INK)
    if plus:
        c.line(2, 0, 2, 4, INK)
    return c


# The anchor pictures' directions (dx, dy), by number from 800.
ANCHOR_ARROWS = [(-1, -1), (1, 1), (1, -1), (-1, 1), (-1, 0), (1, 0), (0, -1), (0, 1)]


def anchor(direction):
    """An arrow from the centre of an 11 x 11 square towards a side or a
    corner; None: a dot in the middle."""
    c = Canvas(11, 11)
    if direction is None:
        c.rect(4, 4, 6, 6, INK, filled=True)
        return c
    dx, dy = direction
    tip = (5 + 5 * dx, 5 + 5 * dy)
    c.line(5 - 3 * dx, 5 - 3 * dy, tip[0], tip[1], INK, width=1)
    if dx and dy:
        # The head: the two sides along the square's edges from the tip.
        c.line(tip[0], tip[1], tip[0] - 4 * dx, tip[1], INK)
        c.line(tip[0], tip[1], tip[0], tip[1] - 4 * dy, INK)
    else:
        for i in range(1, 4):
            if dx:
                c.line(tip[0] - i * dx, tip[1] - i, tip[0] - i * dx, tip[1] + i, INK)
            else:
                c.line(tip[0] - i, tip[1] - i * dy, tip[0] + i, tip[1] - i * dy, INK)
    return c


def list_arrow(right, colour):
    """A thick arrow to the right (into the supported list) or to the left."""
    c = Canvas(16, 16)
    for y in range(6, 10):
        c.line(2, y, 9, y, colour) if right else c.line(6, y, 13, y, colour)
    for i in range(6):
        x = 9 + i if right else 6 - i
        c.line(x, 2 + i, x, 13 - i, colour)
    return c


def globe():
    """A globe with its meridian, equator and two parallels, and a pointer."""
    c = Canvas(16, 16)
    c.disc(7, 7, 6, (120, 170, 230))
    c.disc(7, 7, 6, BLUE, ring=True)
    c.line(7, 1, 7, 13, BLUE)
    c.line(1, 7, 13, 7, BLUE)
    c.line(3, 4, 11, 4, BLUE)
    c.line(3, 10, 11, 10, BLUE)
    for i in range(4):
        c.line(11 + i, 11 + i, 15, 11 + i, INK)
    return c


def open_folder():
    c = Canvas(16, 16)
    c.rect(1, 3, 6, 4, INK, filled=True)
    c.rect(1, 4, 12, 13, YELLOW, filled=True)
    c.rect(1, 4, 12, 13, INK)
    # The open cover, slanted to the front.
    for y in range(7, 14):
        c.line(3 + (13 - y) // 2, y, 14 + (13 - y) // 2, y, (250, 220, 90))
    c.line(6, 7, 15, 7, INK)
    c.line(15, 7, 12, 13, INK)
    c.line(3, 13, 12, 13, INK)
    return c


def chain():
    """Two links of a chain, one above the other."""
    c = Canvas(9, 20)
    for top in (0, 8):
        c.rect(1, top + 1, 7, top + 10, INK)
        c.rect(2, top + 2, 6, top + 9, CLEAR, filled=True)
        c.set(1, top + 1, CLEAR), c.set(7, top + 1, CLEAR)
        c.set(1, top + 10, CLEAR), c.set(7, top + 10, CLEAR)
    c.rect(3, 6, 5, 13, GREY)
    c.rect(4, 7, 4, 12, CLEAR, filled=True)
    return c


# ------------------------------------------------------------------ Palette panel

def colour_table():
    """A grid of swatches."""
    c = Canvas(12, 12)
    colours = [RED, GREEN, BLUE, YELLOW, INK, GREY, WHITE, FILL, (200, 100, 0)]
    c.rect(0, 0, 11, 11, INK, filled=True)
    for k, colour in enumerate(colours):
        x, y = 1 + (k % 3) * 4, 1 + (k // 3) * 4
        c.rect(x, y, x + 2, y + 2, colour, filled=True)
    return c


def palettes():
    """A painter's palette with three blobs of paint."""
    c = Canvas(12, 12)
    c.disc(5.5, 6, 5, (214, 170, 110))
    c.disc(5.5, 6, 5, INK, ring=True)
    c.disc(7.5, 8.5, 1, CLEAR)
    for (x, y, colour) in ((2, 4, RED), (5, 2, GREEN), (8, 4, BLUE)):
        c.rect(x, y, x + 1, y + 1, colour, filled=True)
    return c


# ------------------------------------------------------------------ Colour picker

def dropper(ink, glass, tip):
    """An eye dropper from the top right down to the bottom left."""
    c = Canvas(16, 16)
    # The bulb.
    c.rect(11, 1, 13, 3, ink, filled=True)
    c.rect(12, 0, 14, 2, ink, filled=True)
    c.rect(10, 4, 12, 5, ink, filled=True)
    # The glass tube, outlined, down to the tip.
    for i in range(7):
        x, y = 9 - i, 6 + i
        c.set(x - 1, y - 1, ink)
        c.set(x, y, glass)
        c.set(x + 1, y + 1, ink)
    c.set(1, 14, tip)
    c.set(2, 13, tip)
    c.set(1, 13, ink)
    return c


# ------------------------------------------------------------------ Message icons

BANG = ["11", "11", "11", "11", "11", "11", "11", "00", "00", "11", "11"]
INFO = ["111", "111", "000", "000", "111", "111", "111", "111", "111", "111", "111", "111", "111"]
QUERY = ["0111110", "1111111", "1100011", "0000011", "0000111", "0001110", "0011100", "0011000", "0011000",
         "0000000", "0011000", "0011000"]


def attention():
    c = Canvas(32, 32)
    # A yellow triangle with a dark edge.
    for y in range(3, 30):
        half = ((y - 3) * 14 + 13) // 26
        c.line(16 - half, y, 15 + half, y, YELLOW)
        c.set(16 - half, y, INK)
        c.set(15 + half, y, INK)
    c.line(2, 29, 29, 29, INK)
    c.glyph(BANG, 15, 12, INK)
    return c


def round_sign(colour, mark):
    c = Canvas(32, 32)
    c.disc(15.5, 15.5, 14, colour)
    c.disc(15.5, 15.5, 14, INK, ring=True)
    rows = {"i": INFO, "?": QUERY}.get(mark)
    if rows:
        c.glyph(rows, 16 - len(rows[0]) // 2, 16 - len(rows) // 2, WHITE)
    else:
        for i in range(11):
            for w in range(3):
                c.set(10 + i + w - 1, 10 + i, WHITE)
                c.set(21 - i + w - 1, 10 + i, WHITE)
    return c


# ------------------------------------------------------------------ Page buttons and options files

def page_arrow(forward):
    c = Canvas(12, 12)
    for i in range(5):
        x = 3 + i if forward else 8 - i
        c.line(x, 1 + i, x, 10 - i, INK)
    return c


def reset():
    """A circular arrow, open at the top right, its head at the open end."""
    c = Canvas(16, 16)
    c.disc(7.5, 8.5, 6, INK, ring=True)
    c.disc(7.5, 8.5, 5, INK, ring=True)
    c.rect(8, 0, 15, 7, CLEAR, filled=True)
    for i in range(4):
        c.line(9 + i, 4 - i, 9 + i, 4 + i, GREEN)
    return c


def sheet(c):
    """A page with a folded corner."""
    c.rect(2, 0, 12, 15, WHITE, filled=True)
    c.rect(2, 0, 12, 15, INK)
    c.line(10, 0, 12, 2, INK)
    for y in (4, 7, 10):
        c.line(4, y, 9, y, GREY)


def load_options():
    c = Canvas(16, 16)
    sheet(c)
    # An arrow into the page.
    c.line(15, 8, 9, 8, BLUE, width=2)
    c.line(9, 8, 12, 5, BLUE)
    c.line(9, 9, 12, 12, BLUE)
    return c


def save_options():
    """A disk."""
    c = Canvas(16, 16)
    c.rect(1, 1, 14, 14, BLUE, filled=True)
    c.rect(1, 1, 14, 14, INK)
    c.rect(4, 2, 11, 6, WHITE, filled=True)
    c.rect(9, 3, 10, 5, INK, filled=True)
    c.rect(4, 9, 11, 13, PALE, filled=True)
    return c


# ------------------------------------------------------------------ Cursors

def measuring_cross():
    """A thin cross with a white edge, its hot spot at (15, 15)."""
    c = Canvas(32, 32)
    for d in range(-9, 10):
        if abs(d) > 1:
            for (x, y) in ((15 + d, 15), (15, 15 + d)):
                c.set(x, y, INK)
    for d in range(-10, 11):
        for (x, y) in ((15 + d, 14), (15 + d, 16), (14, 15 + d), (16, 15 + d)):
            if c.get(x, y) is CLEAR:
                c.set(x, y, WHITE)
    c.set(15, 15, INK)
    return c


def build_cursors():
    return {422: measuring_cross()}


def build():
    return {
        780: draw_mode(True),
        781: draw_mode(False),
        810: selection("new"),
        811: selection("add"),
        812: selection("intersect"),
        813: selection("subtract"),
        814: magnifier("+"),
        815: magnifier("-"),
        816: fit_window(),
        817: actual_pixels(),
        818: tablet(),
        476: auto(),
        360: brush_add(),
        362: brush_remove(),
        809: brush_accept(),
        604: chevron(True),
        605: chevron(False),
        288: cells_order(True),
        290: cells_order(False),
        613: lock(True),
        614: lock(False),
        420: straighten_disabled(),
        788: letter("R", RED),
        789: letter("G", GREEN),
        790: letter("B", BLUE),
        791: alpha_box(),
        792: eyedropper(),
        793: crosshair(),
        794: letter("X", INK),
        795: letter("Y", INK),
        796: size_box(),
        797: letter("W", INK),
        798: letter("H", INK),
        799: darkness(),
        432: zoom_sign(True),
        823: zoom_sign(False),
        **{800 + k: anchor(d) for k, d in enumerate(ANCHOR_ARROWS)},
        808: anchor(None),
        473: list_arrow(True, GREEN),
        522: list_arrow(False, RED),
        524: globe(),
        481: open_folder(),
        1473: chain(),
        786: colour_table(),
        787: palettes(),
        416: dropper(INK, FILL, BLUE),
        415: dropper(GREY, LIGHT, GREY),
        315: attention(),
        426: round_sign(BLUE, "i"),
        427: round_sign(BLUE, "?"),
        428: round_sign(RED, "x"),
        489: page_arrow(True),
        490: page_arrow(False),
        374: drop_triangle(),
        475: reset(),
        486: load_options(),
        485: save_options(),
    }


def png(c):
    rows = []
    for row in c.px:
        out = bytearray()
        for px in row:
            out += bytes((0, 0, 0, 0)) if px is CLEAR else bytes(px + (255,))
        rows.append(b"\0" + bytes(out))
    header = struct.pack(">IIBBBBB", c.w, c.h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def main():
    default = Path(__file__).resolve().parent.parent / "resources" / "icons" / "png"
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    folder.mkdir(parents=True, exist_ok=True)
    for rid, canvas in sorted(build().items()):
        (folder / f"bitmap-{rid}.png").write_bytes(png(canvas))
    for rid, canvas in sorted(build_cursors().items()):
        (folder / f"cursor-{rid}.png").write_bytes(png(canvas))


if __name__ == "__main__":
    main()
