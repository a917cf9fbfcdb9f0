#!/usr/bin/python3
"""Writes psautohint's stem hints of Type 1 glyphs, for the automatic stem
finder's agreement test.
Usage: outline_psautohint_stems.py FONT GLYPH...

The glyph outline comes from fontTools' Type 1 reader; the font's blue
values go to psautohint. Per glyph "G <name>", then "H bottom top" and
"V left right" for every stem psautohint places (hint replacement sets
merged, each stem once)."""
import sys

from fontTools.pens.basePen import BasePen
from fontTools.t1Lib import T1Font
import psautohint


class BezPen(BasePen):
    def __init__(self, glyphSet):
        super().__init__(glyphSet)
        self.lines = []

    def _moveTo(self, p):
        self.lines.append("%d %d mt" % (round(p[0]), round(p[1])))

    def _lineTo(self, p):
        self.lines.append("%d %d dt" % (round(p[0]), round(p[1])))

    def _curveToOne(self, a, b, c):
        self.lines.append("%d %d %d %d %d %d ct" % tuple(round(v) for v in (*a, *b, *c)))

    def _closePath(self):
        self.lines.append("cp")

    _endPath = _closePath


def fontinfo(font):
    private = font["Private"]
    blues = list(private.get("BlueValues", []))
    others = list(private.get("OtherBlues", []))
    words = ["OrigEmSqUnits 1000", "FontName X", "FlexOK false"]
    if len(blues) >= 2:
        words += ["BaselineOvershoot %d" % (blues[0] - blues[1]), "BaselineYCoord %d" % blues[1]]
    names = ["XHeight", "CapHeight", "AscenderHeight", "Height5", "Height6"]
    for i in range(2, len(blues) - 1, 2):
        if i // 2 - 1 < len(names):
            words.append("%s %d" % (names[i // 2 - 1], blues[i]))
            words.append("%sOvershoot %d" % (names[i // 2 - 1], blues[i + 1] - blues[i]))
    for i in range(0, len(others) - 1, 2):
        words.append("Descender%s %d" % ("" if i == 0 else str(i // 2 + 1), others[i + 1]))
        words.append("Descender%sOvershoot %d" % ("" if i == 0 else str(i // 2 + 1), others[i] - others[i + 1]))
    for key, name in (("StdHW", "DominantH"), ("StdVW", "DominantV")):
        if key in private:
            words.append("%s [%d]" % (name, private[key][0]))
    return " ".join(words)


def main():
    font = T1Font(sys.argv[1])
    font.parse()
    info = fontinfo(font)
    glyphs = font.getGlyphSet()
    for name in sys.argv[2:]:
        pen = BezPen(glyphs)
        glyphs[name].draw(pen)
        bez = "% " + name + "\nsc\n" + "\n".join(pen.lines) + "\ned\n"
        hinted = psautohint.hint_bez_glyph(info, bez, allow_edit=False, allow_hint_sub=True)
        seen = set()
        print("G " + name)
        for line in hinted.split("\n"):
            t = line.split()
            if len(t) >= 3 and t[2] in ("rb", "ry"):
                a, d = int(float(t[0])), int(float(t[1]))
                kind = "H" if t[2] == "rb" else "V"
                key = (kind, a, a + d)
                if key not in seen:
                    seen.add(key)
                    print("%s %d %d" % key)


if __name__ == "__main__":
    main()
