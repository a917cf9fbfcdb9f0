#!/usr/bin/python3
"""Checks a font written by the sfnt library against fontTools.

Usage: sfnt_check.py WRITTEN [ORIGINAL]

Opens WRITTEN with checksum verification, decompiles every table, and when
ORIGINAL is given compares what fontTools reads from both: character maps,
glyph outlines, metrics, kerning, names and glyph names. Prints one line per
problem and exits 1 when there is any.
"""
import sys
from fontTools.ttLib import TTFont

problems = []


def note(msg):
    problems.append(msg)


def main():
    written = sys.argv[1]
    try:
        font = TTFont(written, checkChecksums=2, lazy=False)
        for tag in font.keys():
            if tag != "GlyphOrder":
                font[tag]  # decompile every table
    except Exception as e:  # any structure error counts
        print("read: %s: %s" % (type(e).__name__, e))
        return 1
    data = open(written, "rb").read()
    total = 0
    for i in range(0, len(data) - len(data) % 4, 4):
        total = (total + int.from_bytes(data[i:i + 4], "big")) & 0xFFFFFFFF
    if total != 0xB1B0AFBA:
        note("whole-file sum %08X" % total)
    if len(sys.argv) > 2:
        compare(TTFont(sys.argv[2], lazy=False), font)
    for p in problems[:30]:
        print(p)
    return 1 if problems else 0


def compare(a, b):
    if sorted(a.keys()) != sorted(b.keys()):
        note("tables %s != %s" % (sorted(a.keys()), sorted(b.keys())))
    if a.getGlyphOrder() != b.getGlyphOrder():
        note("glyph order differs")
    for ta in a["cmap"].tables:
        tb = b["cmap"].getcmap(ta.platformID, ta.platEncID)
        if tb is None:
            note("cmap (%d,%d) missing" % (ta.platformID, ta.platEncID))
            continue
        ma = {k: v for k, v in ta.cmap.items() if k < 0xFFFF or ta.format >= 8}
        mb = {k: v for k, v in tb.cmap.items() if k < 0xFFFF or tb.format >= 8}
        if ma != mb:
            diff = [k for k in set(ma) | set(mb) if ma.get(k) != mb.get(k)]
            note("cmap (%d,%d) differs at %d codes, e.g. %s" % (ta.platformID, ta.platEncID, len(diff), sorted(diff)[:5]))
    ga, gb = a["glyf"], b["glyf"]
    for name in a.getGlyphOrder():
        x, y = ga[name], gb[name]
        ca = x.getCoordinates(ga) if x.numberOfContours else None
        cb = y.getCoordinates(gb) if y.numberOfContours else None
        if (ca is None) != (cb is None):
            note("glyph %s emptiness differs" % name)
            continue
        if ca is not None:
            if list(ca[0]) != list(cb[0]) or list(ca[1]) != list(cb[1]) or list(ca[2]) != list(cb[2]):
                note("glyph %s outline differs" % name)
        if x.isComposite() != y.isComposite():
            note("glyph %s kind differs" % name)
        elif x.isComposite():
            for p, q in zip(x.components, y.components):
                if (p.glyphName, p.flags & 0x1EFF, getattr(p, "x", None), getattr(p, "y", None),
                        getattr(p, "transform", None)) != (q.glyphName, q.flags & 0x1EFF, getattr(q, "x", None),
                                                            getattr(q, "y", None), getattr(q, "transform", None)):
                    note("glyph %s components differ" % name)
                    break
        pa = getattr(x, "program", None)
        pb = getattr(y, "program", None)
        if (pa.getBytecode() if pa else b"") != (pb.getBytecode() if pb else b""):
            note("glyph %s instructions differ" % name)
    if a["hmtx"].metrics != b["hmtx"].metrics:
        note("hmtx differs")
    if "kern" in a:
        ka = [t.kernTable for t in a["kern"].kernTables]
        kb = [t.kernTable for t in b["kern"].kernTables]
        if ka != kb:
            note("kern differs")
    na = sorted((r.platformID, r.platEncID, r.langID, r.nameID, r.string) for r in a["name"].names)
    nb = sorted((r.platformID, r.platEncID, r.langID, r.nameID, r.string) for r in b["name"].names)
    if na != nb:
        note("name differs")
    for tag in ("cvt ", "fpgm", "prep", "GDEF", "GPOS", "GSUB", "FFTM", "MATH"):
        if tag in a and a.reader[tag] != b.reader[tag]:
            note("%s differs" % tag)
    if "gasp" in a and a["gasp"].gaspRange != b["gasp"].gaspRange:
        note("gasp differs")
    for tag, fields in (("OS/2", None), ("post", ("italicAngle", "underlinePosition", "underlineThickness", "isFixedPitch"))):
        ta, tb = a[tag], b[tag]
        names = fields or [k for k in vars(ta) if not k.startswith("_")]
        for k in names:
            va, vb = getattr(ta, k, None), getattr(tb, k, None)
            if hasattr(va, "__dict__"):
                va, vb = vars(va), vars(vb)
            if va != vb:
                note("%s.%s differs" % (tag, k))
    ha, hb = a["head"], b["head"]
    for k in ("unitsPerEm", "flags", "macStyle", "fontRevision", "created"):
        if getattr(ha, k) != getattr(hb, k):
            note("head.%s differs" % k)


if __name__ == "__main__":
    sys.exit(main())
