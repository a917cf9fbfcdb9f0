#!/usr/bin/python3
"""Kerning as a shaper applies it, from fontTools' reading of GPOS. A script
whose default language system names "kern" features applies their lookups
in lookup order; in a lookup the first subtable that takes the pair gives
its value (a glyph pair subtable takes the pairs it lists, a class subtable
every pair whose first glyph it covers); the values of the lookups add up.
A pair takes the value of the first script that gives it one ("latn" first,
then by tag); when no default language system names a "kern" feature, the
lookups of every "kern" feature count as one script. A value is the first
glyph's XAdvance plus the second glyph's XPlacement, each lookup's scaled to
upem units per em when it is given (ceil(v * upem / unitsPerEm - 0.5)).

usage: outline_kerning_opentype.py pairs font N [upem]
           "left right value" per pair of glyph indexes below N with a
           non-zero value, sorted
       outline_kerning_opentype.py twoscripts out.ttf
           a small font whose two "kern" features (Latin, Hebrew) are
           compiled by feaLib: glyph and class pairs that overlap in one
           lookup, and a second Latin lookup whose values add up
       outline_kerning_opentype.py compile fea out.ttf
           the feature file compiled by feaLib onto the glyphs of the
           two-script font
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def kern_lookup_sets(table):
    features = table.FeatureList.FeatureRecord if table.FeatureList else []
    sets = []
    if table.ScriptList:
        for record in table.ScriptList.ScriptRecord:
            default = record.Script.DefaultLangSys
            if not default:
                continue
            chosen = set()
            for f in default.FeatureIndex:
                if features[f].FeatureTag == "kern":
                    chosen.update(features[f].Feature.LookupListIndex)
            if chosen:
                sets.append((record.ScriptTag != "latn", record.ScriptTag, sorted(chosen)))
    sets = [s for _, _, s in sorted(sets)]
    if not sets:
        chosen = set()
        for f in features:
            if f.FeatureTag == "kern":
                chosen.update(f.Feature.LookupListIndex)
        if chosen:
            sets.append(sorted(chosen))
    return sets


def subtables(lookup):
    subs = list(lookup.SubTable)
    kind = lookup.LookupType
    if kind == 9:
        kind = subs[0].ExtensionLookupType
        subs = [s.ExtSubTable for s in subs]
    return kind, subs


def value(v1, v2):
    return (getattr(v1, "XAdvance", 0) or 0) + (getattr(v2, "XPlacement", 0) or 0)


def subtable_value(sub, left, right):
    """The subtable's value of the pair, or None when it does not take it."""
    coverage = sub.Coverage.glyphs
    if left not in coverage:
        return None
    if sub.Format == 1:
        for record in sub.PairSet[coverage.index(left)].PairValueRecord:
            if record.SecondGlyph == right:
                return value(record.Value1, record.Value2)
        return None
    c1 = sub.ClassDef1.classDefs.get(left, 0) if sub.ClassDef1 else 0
    c2 = sub.ClassDef2.classDefs.get(right, 0) if sub.ClassDef2 else 0
    record = sub.Class1Record[c1].Class2Record[c2]
    return value(getattr(record, "Value1", None), getattr(record, "Value2", None))


def pairs(path, n, upem=None):
    font = TTFont(path)
    order = font.getGlyphOrder()[:n]
    table = font["GPOS"].table
    scale = upem / font["head"].unitsPerEm if upem else 1

    def scaled(v):
        return math.ceil(v * scale - 0.5) if upem else v

    total = {}
    for lookups in kern_lookup_sets(table):
        sums = {}
        for index in lookups:
            kind, subs = subtables(table.LookupList.Lookup[index])
            if kind != 2:
                continue
            for left in order:
                if not any(left in s.Coverage.glyphs for s in subs):
                    continue
                for right in order:
                    for s in subs:
                        v = subtable_value(s, left, right)
                        if v is not None:
                            sums[(left, right)] = sums.get((left, right), 0) + scaled(v)
                            break
        for pair, v in sums.items():
            if not total.get(pair):
                total[pair] = v
    gid = font.getReverseGlyphMap()
    for (l, r), v in sorted(((gid[l], gid[r]), v) for (l, r), v in total.items()):
        if v:
            print(l, r, v)


FEATURES = """
languagesystem DFLT dflt;
languagesystem latn dflt;
languagesystem hebr dflt;
@LEFT = [A Agrave Aacute];
@RIGHT = [V W];
lookup LatinPairs {
    pos A V -80;
    pos Agrave W -30;
    pos @LEFT @RIGHT -50;
    pos T o -60;
} LatinPairs;
lookup LatinMore {
    pos A V -10;
    pos [T] [o a] -5;
} LatinMore;
lookup HebrewPairs {
    pos alef bet -40;
} HebrewPairs;
feature kern {
    script latn;
    lookup LatinPairs;
    lookup LatinMore;
    script hebr;
    lookup HebrewPairs;
} kern;
"""


def two_scripts(path, features=FEATURES):
    names = [".notdef", "A", "Agrave", "Aacute", "V", "W", "T", "o", "a", "alef", "bet", "Y", "comma", "period",
             "Yacute"] + ["x%d" % i for i in range(10)]
    codes = {"A": 0x41, "Agrave": 0xC0, "Aacute": 0xC1, "V": 0x56, "W": 0x57, "T": 0x54, "o": 0x6F, "a": 0x61,
             "alef": 0x5D0, "bet": 0x5D1, "Y": 0x59, "comma": 0x2C, "period": 0x2E, "Yacute": 0xDD}
    codes.update({"x%d" % i: 0x30 + i for i in range(10)})
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    glyphs = {}
    for name in names:
        pen = TTGlyphPen(None)
        if name != ".notdef":
            pen.moveTo((50, 0))
            pen.lineTo((250, 600))
            pen.lineTo((450, 0))
            pen.closePath()
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (500, 50) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupCharacterMap({c: n for n, c in codes.items()})
    fb.setupOS2()
    fb.setupNameTable({"familyName": "Two Scripts", "styleName": "Regular"})
    fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, features)
    fb.save(path)


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == "pairs":
        pairs(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) if len(sys.argv) == 5 else None)
    elif len(sys.argv) == 3 and sys.argv[1] == "twoscripts":
        two_scripts(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "compile":
        with open(sys.argv[2]) as f:
            two_scripts(sys.argv[3], f.read())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
