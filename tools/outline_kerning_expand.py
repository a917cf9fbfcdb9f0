#!/usr/bin/python3
"""Kerning of a font as the layout's kerning transfer leaves it in the glyphs,
computed from fontTools' reading of the tables: one line "left right value"
per pair (glyph indexes), sorted.

usage: outline_kerning_expand.py kern font          (the first format 0 subtable's pairs)
       outline_kerning_expand.py gpos font [upem]   (the GPOS feature "kern" into the glyphs,
                                                     values scaled to upem units per em)
       outline_kerning_expand.py compile font fea out  (the feature file compiled onto the font's GPOS)
       outline_kerning_expand.py compile-layout font fea out names
           (the glyphs renamed to the names of the file, one a line in glyph
           order, then the feature file compiled into new GSUB and GPOS, which
           replace any 'morx' or 'mort')
"""
import math
import sys

from fontTools.ttLib import TTFont


def kern_pairs(font):
    """The pairs of the first horizontal format 0 subtable (the one that
    answers for key 0)."""
    gid = font.getReverseGlyphMap()
    for sub in font["kern"].kernTables:
        if getattr(sub, "format", None) == 0 and sub.coverage & 1:
            return {(gid[l], gid[r]): v for (l, r), v in sub.kernTable.items()}
    return {}


def first_kern_feature(table):
    """The feature "kern" the layout finds first: features are ordered by
    their smallest lookup index, features without lookups are dropped."""
    count = len(table.LookupList.Lookup)
    best = None
    for k, rec in enumerate(table.FeatureList.FeatureRecord):
        idx = [i for i in rec.Feature.LookupListIndex if i < count]
        if not idx or rec.FeatureTag != "kern":
            continue
        key = (min(idx), k)
        if best is None or key < best[0]:
            best = (key, idx)
    return best[1] if best else []


def nonzero(v):
    return v is not None and any(getattr(v, f, 0) for f in ("XPlacement", "YPlacement", "XAdvance", "YAdvance"))


def pair_records(font, sub):
    gid = font.getReverseGlyphMap()
    recs = []
    if sub.Format == 1:
        for g, ps in zip(sub.Coverage.glyphs, sub.PairSet):
            for r in ps.PairValueRecord:
                if nonzero(r.Value1) or nonzero(r.Value2):
                    recs.append(([gid[g]], [gid[r.SecondGlyph]], r.Value1, r.Value2))
    elif sub.Format == 2:
        cd1 = sub.ClassDef1.classDefs if sub.ClassDef1 else {}
        cd2 = sub.ClassDef2.classDefs if sub.ClassDef2 else {}
        # Class lists in glyph order, as a format 2 ClassDef stores them.
        def members(cd, c):
            return sorted(gid[g] for g in cd if cd[g] == c)
        rest = [gid[g] for g in sub.Coverage.glyphs if g not in cd1]
        for f, rec in enumerate(sub.Class1Record):
            firsts = rest if f == 0 else members(cd1, f)
            for c, r in enumerate(rec.Class2Record):
                v1, v2 = getattr(r, "Value1", None), getattr(r, "Value2", None)
                if c == 0 or not (nonzero(v1) or nonzero(v2)):
                    continue
                seconds = members(cd2, c)
                if firsts and seconds:
                    recs.append((firsts, seconds, v1, v2))
    # Single-glyph pairs first, then by first glyphs (a stable sort).
    recs.sort(key=lambda p: (not (len(p[0]) == 1 and len(p[1]) == 1), p[0][0], p[1][0]))
    return recs


def transfer(font, upem):
    table = font["GPOS"].table
    scale = upem / font["head"].unitsPerEm
    rnd = lambda v: math.ceil(v * scale - 0.5)
    recs = []
    for i in first_kern_feature(table):
        lk = table.LookupList.Lookup[i]
        subs = list(lk.SubTable)
        ltype = lk.LookupType
        if ltype == 9:
            ltype = subs[0].ExtensionLookupType
            subs = [s.ExtSubTable for s in subs]
        if ltype != 2:
            continue
        for s in subs:
            recs += pair_records(font, s)
    glyphs = {}
    value = lambda p: rnd((getattr(p[2], "XAdvance", 0) or 0) + (getattr(p[3], "XPlacement", 0) or 0))
    for p in recs:
        if len(p[0]) > 1 or len(p[1]) > 1:
            continue
        v = value(p)
        if v:
            glyphs.setdefault(p[0][0], {})[p[1][0]] = v
    for p in recs:
        if len(p[0]) <= 1 and len(p[1]) <= 1:
            continue
        k = value(p)
        if k == 0:
            continue
        for a in p[0]:
            row = glyphs.get(a)
            for b in p[1]:
                if row and row.get(b) == k:
                    del row[b]
        glyphs.setdefault(p[0][0], {})[p[1][0]] = k
    return {(l, r): v for l, row in glyphs.items() for r, v in row.items()}


def main():
    mode, path = sys.argv[1], sys.argv[2]
    font = TTFont(path)
    if mode == "compile-layout":
        from fontTools.feaLib.builder import addOpenTypeFeatures
        names = open(sys.argv[5]).read().split("\n")[:len(font.getGlyphOrder())]
        if len(set(names)) != len(names):
            sys.exit("glyph names repeat")
        font.setGlyphOrder(names)
        # The feature file stands for the font's metamorphosis tables too.
        for tag in ("morx", "mort"):
            if tag in font:
                del font[tag]
        addOpenTypeFeatures(font, sys.argv[3], tables=["GSUB", "GPOS"])
        font.save(sys.argv[4])
        return
    if mode == "compile":
        from fontTools.feaLib.builder import addOpenTypeFeatures
        addOpenTypeFeatures(font, sys.argv[3], tables=["GPOS"])
        font.save(sys.argv[4])
        return
    pairs = kern_pairs(font) if mode == "kern" else transfer(font, int(sys.argv[3]) if len(sys.argv) > 3 else font["head"].unitsPerEm)
    for (l, r), v in sorted(pairs.items()):
        print(l, r, v)


if __name__ == "__main__":
    main()
