#!/usr/bin/python3
"""The OpenType layout of a ttx dump (GlyphOrder, GDEF, GSUB, GPOS) in the
text form of the layout model's test dump.

GPOS is read before GSUB into one list of lookups and one of features:
features are ordered by their smallest lookup index, features without
lookups are dropped, class-based rules become glyph lists (class 0 of a
rule every glyph its class definition leaves in no other class; the first
position only covered glyphs), pair classes are
expanded into pair records, and glyph lists that stand for sets are printed
sorted by glyph id.

usage: outline_layout_dump.py [--glyph-order] font.ttx
(--glyph-order prints the glyph names only, one a line)
"""
import sys

from fontTools.ttLib import TTFont

UNKEPT = {1: set(), 2: {7, 8}}   # lookup types the model keeps no subtables for
LETTERS = {1: "spcblmtxUU", 2: "smaltxUUU"}


def main():
    font = TTFont()
    font.importXML(sys.argv[-1])
    order = font.getGlyphOrder()
    if sys.argv[1] == "--glyph-order":
        sys.stdout.write("\n".join(order) + "\n")
        return
    gid = {n: i for i, n in enumerate(order)}
    out = []

    def names(glyphs, keep_order=False):
        glyphs = list(glyphs)
        if not keep_order:
            glyphs = sorted(glyphs, key=lambda n: gid[n])
        return "[" + " ".join(glyphs) + "]"

    def class_glyphs(classdef, value):
        defs = classdef.classDefs if classdef is not None else {}
        return [g for g in defs if defs[g] == value]

    def anchor(a):
        if a is None:
            return "-"
        point = getattr(a, "AnchorPoint", None) if a.Format == 2 else None
        return "%d,%d,%s" % (a.XCoordinate, a.YCoordinate, "-" if point is None else point)

    def value(v, fmt):
        fields = ["XPlacement", "YPlacement", "XAdvance", "YAdvance"]
        return ",".join(str(getattr(v, f, 0) or 0) if v is not None else "0" for f in fields)

    def nonzero(v):
        return v is not None and any(getattr(v, f, 0) for f in ("XPlacement", "YPlacement", "XAdvance", "YAdvance"))

    gdef = font["GDEF"].table if "GDEF" in font else None
    if gdef is not None:
        for label, cd in (("gdef", gdef.GlyphClassDef), ("markattach", gdef.MarkAttachClassDef)):
            if cd is None:
                continue
            for g in sorted(cd.classDefs, key=lambda n: gid[n]):
                if cd.classDefs[g]:
                    out.append("%s %s %d" % (label, g, cd.classDefs[g]))

    lookups = []
    features = []   # [tag, [lookup indexes], raw index]
    pairs = []      # (feature position, lookup)
    remap = {}
    scripts = []    # [tag, default, {lang: ...}]
    for kind, tag in ((1, "GPOS"), (2, "GSUB")):
        if tag not in font:
            continue
        table = font[tag].table
        first_lookup = len(lookups)
        first_feature = len(features)
        for lk in table.LookupList.Lookup:
            subtables = list(lk.SubTable)
            ltype = lk.LookupType
            if ltype == (9 if kind == 1 else 7):
                ltype = subtables[0].ExtensionLookupType
                subtables = [s.ExtSubTable for s in subtables]
            lookups.append((kind, ltype, lk.LookupFlag, subtables, len(lk.SubTable)))
        # Features: every pair of a feature of an earlier table by its position.
        pairs = [(f, l) for f, feat in enumerate(features) for l in feat[1]]
        for k, rec in enumerate(table.FeatureList.FeatureRecord):
            ftag = rec.FeatureTag if rec.FeatureTag != "    " else "REQD"
            idx = [first_lookup + i for i in rec.Feature.LookupListIndex
                   if i < len(table.LookupList.Lookup)]
            features.append([ftag, idx])
            pairs += [(first_feature + k, l) for l in idx]
        pairs.sort(key=lambda p: p[1])
        ordered, placed = [], set()
        count = len(table.FeatureList.FeatureRecord)
        for i in range(first_feature, first_feature + count):
            remap[i] = -1
        for f, l in pairs:
            if f in placed:
                continue
            placed.add(f)
            remap[f] = len(ordered)
            ordered.append(features[f])
        features = ordered

        def langsys(ls):
            req = -1
            if ls.ReqFeatureIndex != 0xFFFF and ls.ReqFeatureIndex < count:
                req = remap.get(first_feature + ls.ReqFeatureIndex, -1)
            idx = [remap.get(first_feature + i, -1) for i in ls.FeatureIndex if i < count]
            return req, [i for i in idx if i >= 0]

        for rec in table.ScriptList.ScriptRecord:
            found = [s for s in scripts if s[0] == rec.ScriptTag]
            if found:
                script = found[0]
            else:
                script = [rec.ScriptTag, None, {}]
                scripts.append(script)
            entries = []
            if rec.Script.DefaultLangSys is not None:
                entries.append(("DFLT*", rec.Script.DefaultLangSys))
            entries += [(l.LangSysTag, l.LangSys) for l in rec.Script.LangSysRecord]
            for ltag, ls in entries:
                req, idx = langsys(ls)
                old = script[2].setdefault(ltag, [-1, []])
                old[0] = req
                old[1] = sorted(old[1] + idx)

    for n, (kind, ltype, flag, subtables, stored) in enumerate(lookups):
        out.append("lookup %c%.3d kind %d type %d flag %d subtables %d" %
                   (LETTERS[kind][ltype - 1] if 1 <= ltype <= len(LETTERS[kind]) else "U", n + 1, kind, ltype, flag, stored))
        if ltype in UNKEPT[kind] or ltype > (10 if kind == 1 else 9):
            continue
        for s in subtables:
            dump_subtable(out, kind, ltype, s, names, class_glyphs, anchor, value, nonzero, gid)
    for i, (ftag, idx) in enumerate(features):
        out.append("feature %d %s lookups %s" % (i, ftag, " ".join(map(str, idx))))
    for tag, _, langs in scripts:
        for ltag in sorted(langs):
            req, idx = langs[ltag]
            out.append("script %s lang %s req %d features %s" % (tag, ltag.rstrip("*"), req, " ".join(map(str, idx))))
    sys.stdout.write("\n".join(out) + "\n")


def dump_subtable(out, kind, ltype, s, names, class_glyphs, anchor, value, nonzero, gid):
    if kind == 2 and ltype == 1:
        for g in sorted(s.mapping, key=lambda n: gid[n]):
            out.append("  single %s > %s" % (g, s.mapping[g]))
    elif kind == 2 and ltype in (2, 3):
        m = s.mapping if ltype == 2 else s.alternates
        for g in sorted(m, key=lambda n: gid[n]):
            out.append("  %s %s > %s" % ("multiple" if ltype == 2 else "alternate", g, names(m[g], True)))
    elif kind == 2 and ltype == 4:
        for g in sorted(s.ligatures, key=lambda n: gid[n]):
            for lig in s.ligatures[g]:
                out.append("  ligature %s > %s" % (names([g] + list(lig.Component), True), lig.LigGlyph))
    elif ltype in ((5, 6) if kind == 2 else (7, 8)):
        dump_rules(out, ltype in (6, 8), s, names, gid, "Subst" if kind == 2 else "Pos")
    elif kind == 1 and ltype == 1:
        glyphs = s.Coverage.glyphs
        vals = [s.Value] * len(glyphs) if s.Format == 1 else s.Value
        for g, v in zip(glyphs, vals):
            out.append("  possingle %s %s" % (g, value(v, s.ValueFormat)))
    elif kind == 1 and ltype == 2:
        lines = []
        if s.Format == 1:
            for g, ps in zip(s.Coverage.glyphs, s.PairSet):
                for r in ps.PairValueRecord:
                    v1, v2 = getattr(r, "Value1", None), getattr(r, "Value2", None)
                    if nonzero(v1) or nonzero(v2):
                        lines.append("  pair %s %s %s %s" % (names([g]), names([r.SecondGlyph]),
                                                              value(v1, 0), value(v2, 0)))
        elif s.Format == 2:
            listed = set(s.ClassDef1.classDefs) if s.ClassDef1 else set()
            rest = [g for g in s.Coverage.glyphs if g not in listed]
            for f, rec in enumerate(s.Class1Record):
                firsts = rest if f == 0 else class_glyphs(s.ClassDef1, f)
                for c, r in enumerate(rec.Class2Record):
                    if c == 0 or not (nonzero(getattr(r, "Value1", None)) or nonzero(getattr(r, "Value2", None))):
                        continue
                    seconds = class_glyphs(s.ClassDef2, c)
                    if firsts and seconds:
                        lines.append("  pair %s %s %s %s" % (names(firsts), names(seconds),
                                                              value(getattr(r, "Value1", None), 0),
                                                              value(getattr(r, "Value2", None), 0)))
        out.extend(sorted(lines))
    elif kind == 1 and ltype == 3:
        for g, r in zip(s.Coverage.glyphs, s.EntryExitRecord):
            out.append("  cursive %s %s %s" % (g, anchor(r.EntryAnchor), anchor(r.ExitAnchor)))
    elif kind == 1 and ltype in (4, 5, 6):
        marks, records = (s.Mark1Coverage, s.Mark1Array) if ltype == 6 else (s.MarkCoverage, s.MarkArray)
        for g, r in zip(marks.glyphs, records.MarkRecord):
            out.append("  mark %s %d %s" % (g, r.Class, anchor(r.MarkAnchor)))
        if ltype == 4:
            for g, r in zip(s.BaseCoverage.glyphs, s.BaseArray.BaseRecord):
                for j, a in enumerate(r.BaseAnchor):
                    out.append("  base %s %d %s" % (g, j, anchor(a)))
        elif ltype == 6:
            for g, r in zip(s.Mark2Coverage.glyphs, s.Mark2Array.Mark2Record):
                for j, a in enumerate(r.Mark2Anchor):
                    out.append("  base %s %d %s" % (g, j, anchor(a)))
        else:
            for g, r in zip(s.LigatureCoverage.glyphs, s.LigatureArray.LigatureAttach):
                for k, c in enumerate(r.ComponentRecord):
                    for j, a in enumerate(c.LigatureAnchor):
                        out.append("  ligature %s %d %d %s" % (g, k, j, anchor(a)))


def dump_rules(out, chained, s, names, gid, kind):
    def class_glyphs(classdef, value):
        """Class 0 holds every glyph the definition gives no other class."""
        defs = classdef.classDefs if classdef is not None else {}
        if value == 0:
            return [g for g in sorted(gid, key=gid.get) if not defs.get(g, 0)]
        return [g for g in defs if defs[g] == value]

    def records(rs):
        return " ".join("%d:%d" % (r.SequenceIndex, r.LookupListIndex) for r in rs)

    def rule(bt, inp, la, rs):
        out.append("  rule bt %s in %s la %s rec %s" % (" ".join(names(x) for x in bt), " ".join(names(x) for x in inp),
                                                         " ".join(names(x) for x in la), records(rs)))

    pre = "Chain" if chained else ""
    short = "Sub" if kind == "Subst" else "Pos"
    rec = kind + "LookupRecord"
    if s.Format == 3:
        if chained:
            rule([c.glyphs for c in s.BacktrackCoverage], [c.glyphs for c in s.InputCoverage],
                 [c.glyphs for c in s.LookAheadCoverage], getattr(s, rec))
        else:
            rule([], [c.glyphs for c in s.Coverage], [], getattr(s, rec))
    elif s.Format == 1:
        sets = getattr(s, pre + short + "RuleSet")
        for g, rs in zip(s.Coverage.glyphs, sets):
            for r in (getattr(rs, pre + short + "Rule") if rs else []):
                bt = [[x] for x in r.Backtrack] if chained else []
                la = [[x] for x in r.LookAhead] if chained else []
                rule(bt, [[g]] + [[x] for x in r.Input], la, getattr(r, rec))
    elif s.Format == 2:
        sets = getattr(s, pre + short + "ClassSet")
        icd = s.InputClassDef if chained else s.ClassDef
        bcd = s.BacktrackClassDef if chained else None
        lcd = s.LookAheadClassDef if chained else None
        for i, cs in enumerate(sets):
            for r in (getattr(cs, pre + short + "ClassRule") if cs else []):
                bt = [class_glyphs(bcd, c) for c in r.Backtrack] if chained else []
                la = [class_glyphs(lcd, c) for c in r.LookAhead] if chained else []
                # The first position: the covered glyphs of the set's class.
                first = [g for g in s.Coverage.glyphs if (icd.classDefs.get(g, 0) if icd else 0) == i]
                inp = [first] + [class_glyphs(icd, c) for c in (r.Input if chained else r.Class)]
                rule(bt, inp, la, getattr(r, rec))


if __name__ == "__main__":
    main()
