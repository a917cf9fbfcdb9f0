#!/usr/bin/python3
"""Fills an outline with Cairo and writes its coverage as a PGM picture.

Usage: cairo_fill.py DESCRIPTION OUTPUT.pgm

The description is text, one item a line:
  size W H              the picture in pixels
  map SX SY DX DY       device = (x * SX + DX, y * SY + DY) for glyph units
  shift S               added to every device coordinate (0.5 puts pixel
                        centres on whole coordinates)
  antialias none|gray
  M x y                 a contour starts
  L x y                 a line to the point
  C ex ey ax ay bx by   a cubic to (ex, ey) through (ax, ay) and (bx, by)
  Q x y                 an off-curve quadratic point; two in a row imply the
                        on-curve point halfway between them
Contours close to their start. The fill is nonzero winding; a pixel's value
is its coverage, 0 to 255.
"""
import sys

import cairo


def main(description, output):
    width = height = 0
    sx, sy, dx, dy, shift = 1.0, 1.0, 0.0, 0.0, 0.0
    antialias = cairo.ANTIALIAS_GRAY
    contours = []
    for line in open(description):
        f = line.split()
        if not f:
            continue
        op = f[0]
        if op == "antialias":
            antialias = cairo.ANTIALIAS_NONE if f[1] == "none" else cairo.ANTIALIAS_GRAY
            continue
        args = [float(v) for v in f[1:]]
        if op == "size":
            width, height = int(args[0]), int(args[1])
        elif op == "map":
            sx, sy, dx, dy = args
        elif op == "shift":
            shift = args[0]
        elif op == "M":
            contours.append([("M", args)])
        else:
            contours[-1].append((op, args))

    def dev(x, y):
        return (x * sx + dx + shift, y * sy + dy + shift)

    surface = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
    cr = cairo.Context(surface)
    cr.set_antialias(antialias)
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)

    for contour in contours:
        start = dev(*contour[0][1])
        cr.move_to(*start)
        current = start
        pending = None  # a quadratic off-curve point waiting for its end

        def quad(control, end):
            (x0, y0), (cx, cy), (x2, y2) = current, control, end
            cr.curve_to(x0 + 2 * (cx - x0) / 3, y0 + 2 * (cy - y0) / 3,
                        x2 + 2 * (cx - x2) / 3, y2 + 2 * (cy - y2) / 3, x2, y2)
            return end

        for op, a in contour[1:]:
            if op == "Q":
                point = dev(a[0], a[1])
                if pending is not None:
                    mid = ((pending[0] + point[0]) / 2, (pending[1] + point[1]) / 2)
                    current = quad(pending, mid)
                pending = point
                continue
            end = dev(a[0], a[1])
            if pending is not None:
                current = quad(pending, end)
                pending = None
                continue
            if op == "L":
                cr.line_to(*end)
            elif op == "C":
                cr.curve_to(*dev(a[2], a[3]), *dev(a[4], a[5]), *end)
            else:
                raise SystemExit("unknown item " + op)
            current = end
        if pending is not None:
            quad(pending, start)
        cr.close_path()

    cr.set_source_rgba(0, 0, 0, 1)
    cr.fill()
    surface.flush()
    stride = surface.get_stride()
    data = surface.get_data()
    with open(output, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (width, height))
        for y in range(height):
            out.write(bytes(data[y * stride:y * stride + width]))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
