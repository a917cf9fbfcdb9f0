#!/usr/bin/python3
"""A small TrueType font whose layout holds contextual and chaining
contextual rules of GSUB and GPOS in each of their formats 1, 2 and 3, the
other lookup types beside them, class 0 in class-based rules, lookups that
see only a mark filtering set or a mark attachment class, and substitution
glyphs without names: the post table is of format 3 and cmap maps only the
ten characters space, A to E, U+0300, U+0301, U+0323 and U+25CC.

The rules are built table by table with fontTools (otTables and otlLib's
builders), so that each stands in the format it is meant to have.

usage: make_layout_context_font.py out.ttf
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.otlLib import builder as otl
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import otTables as ot

MAPPED = {
    "space": 0x20, "A": 0x41, "B": 0x42, "C": 0x43, "D": 0x44, "E": 0x45,
    "gravecomb": 0x300, "acutecomb": 0x301, "dotbelowcomb": 0x323, "dottedcircle": 0x25CC,
}
# Reached only through the substitutions.
UNMAPPED = ["A.sc", "B.sc", "C.sc", "D.alt", "E.alt", "acutecomb.sc", "A_B", "B.salt1", "B.salt2"]
ORDER = [".notdef"] + list(MAPPED) + UNMAPPED
MARKS = ["gravecomb", "acutecomb", "dotbelowcomb", "acutecomb.sc"]
BASES = ["A", "B", "C", "D", "E", "A.sc", "B.sc", "C.sc", "D.alt", "E.alt", "dottedcircle", "B.salt1", "B.salt2"]


def glyph(width, height):
    pen = TTGlyphPen(None)
    if height:
        pen.moveTo((50, 0))
        pen.lineTo((50, height))
        pen.lineTo((max(60, width - 50), height))
        pen.lineTo((max(60, width - 50), 0))
        pen.closePath()
    return pen.glyph()


def classdef(classes):
    cd = ot.ClassDef()
    cd.classDefs = dict(classes)
    return cd


def value(**fields):
    return otl.buildValue(fields)


# Contextual subtables. A rule is (backtrack, input, lookahead, records):
# backtrack in text order, glyph names (format 1), class values (format 2)
# or glyph lists (format 3); records are (sequence index, lookup index).

def context_subtable(kind, chained, fmt, rules, classdefs=None, coverage=None, glyph_map=None):
    """kind "Subst" or "Pos"; classdefs (backtrack, input, lookahead) of
    {glyph: class} for format 2 (only the input one without chaining);
    coverage: the first input glyphs of format 2."""
    name = ("Chain" if chained else "") + "Context" + kind
    st = getattr(ot, name)()
    st.Format = fmt
    record_type = getattr(ot, kind + "LookupRecord")

    def records(target, recs):
        out = []
        for seq, lookup in recs:
            r = record_type()
            r.SequenceIndex = seq
            r.LookupListIndex = lookup
            out.append(r)
        setattr(target, kind + "LookupRecord", out)
        setattr(target, kind + "Count", len(out))

    short = kind[:3]   # Sub or Pos
    if fmt == 3:
        bt, inp, la, recs = rules[0]
        cov = lambda lists: [otl.buildCoverage(l, glyph_map) for l in lists]
        if chained:
            st.BacktrackCoverage = cov(list(reversed(bt)))
            st.BacktrackGlyphCount = len(bt)
            st.InputCoverage = cov(inp)
            st.InputGlyphCount = len(inp)
            st.LookAheadCoverage = cov(la)
            st.LookAheadGlyphCount = len(la)
        else:
            st.Coverage = cov(inp)
            st.GlyphCount = len(inp)
        records(st, recs)
        return st

    set_kind = ("Rule" if fmt == 1 else "Class") + "Set"
    rule_kind = ("" if fmt == 1 else "Class") + "Rule"
    set_name = ("Chain" if chained else "") + short + set_kind
    rule_name = ("Chain" if chained else "") + short + rule_kind
    by_first = {}
    for bt, inp, la, recs in rules:
        r = getattr(ot, rule_name)()
        if chained:
            r.Backtrack = list(reversed(bt))
            r.BacktrackGlyphCount = len(bt)
            r.Input = list(inp[1:])
            r.InputGlyphCount = len(inp)
            r.LookAhead = list(la)
            r.LookAheadGlyphCount = len(la)
        else:
            setattr(r, "Input" if fmt == 1 else "Class", list(inp[1:]))
            r.GlyphCount = len(inp)
        records(r, recs)
        by_first.setdefault(inp[0], []).append(r)

    def rule_set(rs):
        s = getattr(ot, set_name)()
        setattr(s, rule_name, rs)
        setattr(s, rule_name + "Count", len(rs))
        return s

    if fmt == 1:
        st.Coverage = otl.buildCoverage(list(by_first), glyph_map)
        sets = [rule_set(by_first[g]) for g in st.Coverage.glyphs]
    else:
        defs = [classdef(c) if c is not None else None for c in classdefs]
        if chained:
            st.BacktrackClassDef, st.InputClassDef, st.LookAheadClassDef = defs
        else:
            st.ClassDef = defs[1]
        st.Coverage = otl.buildCoverage(coverage, glyph_map)
        count = max(list(classdefs[1].values()) + list(by_first)) + 1
        sets = [rule_set(by_first[c]) if c in by_first else None for c in range(count)]
    setattr(st, set_name, sets)
    setattr(st, set_name + "Count", len(sets))
    return st


def lookup(subtables, flag=0, mark_set=None):
    return otl.buildLookup(subtables if isinstance(subtables, list) else [subtables], flag, mark_set)


def mark_to_mark(marks, mark2s, glyph_map):
    """marks {glyph: (class, anchor)}; mark2s {glyph: [anchor per class]}."""
    st = ot.MarkMarkPos()
    st.Format = 1
    st.Mark1Coverage = otl.buildCoverage(marks, glyph_map)
    st.Mark2Coverage = otl.buildCoverage(mark2s, glyph_map)
    st.ClassCount = 1 + max(c for c, _ in marks.values())
    st.Mark1Array = otl.buildMarkArray(marks, glyph_map)
    st.Mark2Array = ot.Mark2Array()
    st.Mark2Array.Mark2Record = [otl.buildMark2Record(mark2s[g]) for g in st.Mark2Coverage.glyphs]
    st.Mark2Array.MarkCount = len(st.Mark2Array.Mark2Record)
    return st


def layout_table(kind, lookups, features, systems):
    """features: (tag, lookup indexes) in feature-list order; systems:
    {script: {language: [feature indexes]}}, language "dflt" the default."""
    table = getattr(ot, kind)()
    table.Version = 0x00010000
    table.LookupList = ot.LookupList()
    table.LookupList.Lookup = lookups
    table.LookupList.LookupCount = len(lookups)
    table.FeatureList = ot.FeatureList()
    table.FeatureList.FeatureRecord = []
    for tag, indexes in features:
        record = ot.FeatureRecord()
        record.FeatureTag = tag
        record.Feature = ot.Feature()
        record.Feature.FeatureParams = None
        record.Feature.LookupListIndex = indexes
        record.Feature.LookupCount = len(indexes)
        table.FeatureList.FeatureRecord.append(record)
    table.FeatureList.FeatureCount = len(features)

    def langsys(cls, indexes):
        ls = cls()
        ls.LookupOrder = None
        ls.ReqFeatureIndex = 0xFFFF
        ls.FeatureIndex = list(indexes)
        ls.FeatureCount = len(indexes)
        return ls

    table.ScriptList = ot.ScriptList()
    table.ScriptList.ScriptRecord = []
    for script in sorted(systems):
        record = ot.ScriptRecord()
        record.ScriptTag = script
        record.Script = ot.Script()
        languages = systems[script]
        record.Script.DefaultLangSys = langsys(ot.DefaultLangSys, languages["dflt"])
        record.Script.LangSysRecord = []
        for language in sorted(l for l in languages if l != "dflt"):
            lr = ot.LangSysRecord()
            lr.LangSysTag = language
            lr.LangSys = langsys(ot.LangSys, languages[language])
            record.Script.LangSysRecord.append(lr)
        record.Script.LangSysCount = len(record.Script.LangSysRecord)
        table.ScriptList.ScriptRecord.append(record)
    table.ScriptList.ScriptCount = len(systems)
    return table


def layout_list(kind, lookups, features):
    """The GSUB or GPOS table of the lookups and the features, a tag and its
    lookup indexes each, under DFLT and latn."""
    every = list(range(len(features)))
    return layout_table(kind, lookups, sorted(features), {"DFLT": {"dflt": every}, "latn": {"dflt": every}})


def build_gsub(gm):
    S_SC, S_ACUTE, S_ALT = 0, 1, 2
    lookups = [
        lookup(otl.buildSingleSubstSubtable({"A": "A.sc", "B": "B.sc", "C": "C.sc"})),
        lookup(otl.buildSingleSubstSubtable({"acutecomb": "acutecomb.sc"})),
        lookup(otl.buildSingleSubstSubtable({"D": "D.alt", "E": "E.alt"})),
        # 3: ligature; 4: alternates; 5: a multiple substitution
        lookup(otl.buildLigatureSubstSubtable({("A", "B"): "A_B"})),
        lookup(otl.buildAlternateSubstSubtable({"B": ["B.salt1", "B.salt2"]})),
        lookup(otl.buildMultipleSubstSubtable({"gravecomb": ["acutecomb", "gravecomb"]})),
        # 6: contextual, format 1: D before E
        lookup(context_subtable("Subst", False, 1, [([], ["D", "E"], [], [(0, S_ALT)])], glyph_map=gm)),
        # 7: contextual, format 2: A and B are class 1, E class 2; only B and E
        # start a rule. B then a glyph of class 0; E then A or B.
        lookup(context_subtable("Subst", False, 2, [([], [1, 0], [], [(1, S_SC)]), ([], [2, 1], [], [(1, S_SC)])],
                                classdefs=(None, {"A": 1, "B": 1, "E": 2}, None), coverage=["B", "E"],
                                glyph_map=gm)),
        # 8: contextual, format 3: C then A or B
        lookup(context_subtable("Subst", False, 3, [([], [["C"], ["A", "B"]], [], [(1, S_SC)])], glyph_map=gm)),
        # 9: chaining, format 1: A after a space
        lookup(context_subtable("Subst", True, 1, [(["space"], ["A"], [], [(0, S_SC)])], glyph_map=gm)),
        # 10: chaining, format 2: the acute stays after C; after any other
        # glyph (class 0) and before any glyph but the dot below, it changes.
        lookup(context_subtable("Subst", True, 2, [([1], [1], [], []), ([0], [1], [0], [(0, S_ACUTE)])],
                                classdefs=({"C": 1}, {"acutecomb": 1}, {"dotbelowcomb": 1}),
                                coverage=["acutecomb"], glyph_map=gm)),
        # 11: chaining, format 3, seeing only the dot below among the marks
        lookup(context_subtable("Subst", True, 3, [([["D"]], [["B", "C"]], [["dottedcircle"]], [(0, S_SC)])],
                                glyph_map=gm), flag=0x0010, mark_set=1),
        # 12: ligatures, one of a single component, that only rules call
        lookup(otl.buildLigatureSubstSubtable({("E", "D"): "A_B", ("C",): "C.sc"})),
        # 13: chaining, format 3, calling them: C after A, E before D
        lookup([context_subtable("Subst", True, 3, [([["A"]], [["C"]], [], [(0, 12)])], glyph_map=gm),
                context_subtable("Subst", True, 3, [([], [["E"], ["D"]], [], [(0, 12)])], glyph_map=gm)]),
    ]
    features = [("calt", [6, 7, 8, 9, 11, 13]), ("ccmp", [5, 10]), ("liga", [3]), ("salt", [4])]
    return layout_list("GSUB", lookups, features)


def build_gpos(gm):
    P = 0
    values = {
        "C": value(YPlacement=50), "D": value(XPlacement=20), "A": value(YPlacement=15),
        "A.sc": value(YPlacement=30), "dotbelowcomb": value(YPlacement=340), "acutecomb": value(YPlacement=100),
        "acutecomb.sc": value(YPlacement=120), "E": value(XAdvance=40), "B": value(XPlacement=-10),
    }
    # Class pairs: B E and D A; the covered A.sc and C.sc are of class 0,
    # which kerns with nothing.
    pairs2 = ot.PairPos()
    pairs2.Format = 2
    pairs2.Coverage = otl.buildCoverage(["B", "D", "A.sc", "C.sc"], gm)
    pairs2.ValueFormat1, pairs2.ValueFormat2 = 4, 0
    pairs2.ClassDef1, pairs2.ClassDef2 = classdef({"B": 1, "D": 2}), classdef({"E": 1, "A": 2})
    pairs2.Class1Count = pairs2.Class2Count = 3
    kerning = {(1, 1): -40, (2, 2): -25}
    pairs2.Class1Record = []
    for c1 in range(3):
        row = ot.Class1Record()
        row.Class2Record = []
        for c2 in range(3):
            cell = ot.Class2Record()
            cell.Value1, cell.Value2 = value(XAdvance=kerning.get((c1, c2), 0)), None
            row.Class2Record.append(cell)
        pairs2.Class1Record.append(row)
    top, bottom = 0, 1
    marks = {"acutecomb": (top, otl.buildAnchor(250, 700)), "acutecomb.sc": (top, otl.buildAnchor(250, 650)),
             "gravecomb": (top, otl.buildAnchor(250, 700)), "dotbelowcomb": (bottom, otl.buildAnchor(250, -50))}
    bases = {b: {top: otl.buildAnchor(300 + 10 * i, 720), bottom: otl.buildAnchor(300 + 10 * i, -20)}
             for i, b in enumerate(BASES)}
    # The second component has no anchor below.
    ligs = {"A_B": [{top: otl.buildAnchor(300, 720), bottom: otl.buildAnchor(300, -20)},
                    {top: otl.buildAnchor(850, 740)}]}
    lookups = [
        lookup(otl.buildSinglePosSubtable(values, gm)),
        # 1, 2: glyph pairs (one moving the second glyph), class pairs
        lookup(otl.buildPairPosGlyphsSubtable({("A", "C"): (value(XAdvance=-30), None),
                                                ("D", "E"): (value(XAdvance=-20), value(XPlacement=10))}, gm)),
        lookup(pairs2),
        # 3 to 7: marks on bases, on ligatures and on marks (the last two
        # seeing a filtering set and an attachment class), cursive
        lookup(otl.buildMarkBasePosSubtable(marks, bases, gm)),
        lookup(otl.buildMarkLigPosSubtable(marks, ligs, gm)),
        lookup(mark_to_mark({"gravecomb": (0, otl.buildAnchor(250, 800))},
                            {"acutecomb": [otl.buildAnchor(250, 900)], "acutecomb.sc": [otl.buildAnchor(240, 880)]},
                            gm), flag=0x0010, mark_set=0),
        lookup(mark_to_mark({"acutecomb.sc": (0, otl.buildAnchor(250, 800))},
                            {"gravecomb": [otl.buildAnchor(260, 950)]}, gm), flag=0x0100),
        lookup(otl.buildCursivePosSubtable({"E": (otl.buildAnchor(0, 300), otl.buildAnchor(600, 350)),
                                            "E.alt": (otl.buildAnchor(0, 350), otl.buildAnchor(600, 300))}, gm)),
        # 8: contextual, format 1: C before D
        lookup(context_subtable("Pos", False, 1, [([], ["C", "D"], [], [(0, P)])], glyph_map=gm)),
        # 9: contextual, format 2: D then a glyph of class 0; E twice
        lookup(context_subtable("Pos", False, 2, [([], [1, 0], [], [(1, P)]), ([], [2, 2], [], [(0, P)])],
                                classdefs=(None, {"D": 1, "E": 2}, None), coverage=["D", "E"], glyph_map=gm)),
        # 10: contextual, format 3: E then A or A.sc
        lookup(context_subtable("Pos", False, 3, [([], [["E"], ["A", "A.sc"]], [], [(1, P)])], glyph_map=gm)),
        # 11: chaining, format 1: C after B
        lookup(context_subtable("Pos", True, 1, [(["B"], ["C"], [], [(0, P)])], glyph_map=gm)),
        # 12: chaining, format 2: the dot below is raised after any glyph
        # but a space or the dotted circle (class 0 behind it); after those,
        # only before an acute.
        lookup(context_subtable("Pos", True, 2, [([0], [1], [], [(0, P)]), ([1], [1], [1], [(0, P)])],
                                classdefs=({"space": 1, "dottedcircle": 1}, {"dotbelowcomb": 1}, {"acutecomb": 1}),
                                coverage=["dotbelowcomb"], glyph_map=gm)),
        # 13: chaining, format 3, seeing only the dot below among the marks
        lookup(context_subtable("Pos", True, 3, [([["C"]], [["D"]], [["dotbelowcomb"]], [(0, P)])],
                                glyph_map=gm), flag=0x0010, mark_set=1),
    ]
    features = [("kern", [1, 2]), ("mark", [3, 4]), ("mkmk", [5, 6]), ("curs", [7]), ("dist", [8, 9, 10, 11, 12, 13])]
    return layout_list("GPOS", lookups, features)


def build_gdef(gm):
    gdef = ot.GDEF()
    gdef.Version = 0x00010002
    classes = {g: 1 for g in BASES + ["space"]}
    classes.update({g: 3 for g in MARKS})
    classes["A_B"] = 2
    gdef.GlyphClassDef = classdef(classes)
    gdef.AttachList = None
    gdef.LigCaretList = None
    gdef.MarkAttachClassDef = classdef({"gravecomb": 1, "acutecomb": 1, "acutecomb.sc": 1,
                                                 "dotbelowcomb": 2})
    gdef.MarkGlyphSetsDef = otl.buildMarkGlyphSetsDef([{"gravecomb", "acutecomb", "acutecomb.sc"},
                                                       {"dotbelowcomb"}], gm)
    return gdef


def build_font(path, family, mapped, order, marks, wide, keep_names, tables):
    """Saves a font of the glyphs in order (mapped: {name: code}; marks
    without advance; wide: {name: advance} of glyphs of several letters)
    with the tables that tables(glyph map) gives as (tag, table) pairs."""
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({code: name for name, code in mapped.items()})
    glyphs, metrics = {}, {}
    for i, name in enumerate(order):
        width = 0 if name in marks else wide.get(name, 500 + 20 * i)
        height = 0 if name == "space" else (200 if name in marks else 600 + 10 * i)
        glyphs[name] = glyph(width or 300, height)
        metrics[name] = (width, 50)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=900, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-200, usWinAscent=900, usWinDescent=200)
    fb.setupPost(keepGlyphNames=keep_names)
    # Fixed dates: the same bytes on every run.
    fb.setupHead(unitsPerEm=1000, created=0x7C259DC0, modified=0x7C259DC0)
    fb.font.recalcTimestamp = False
    for tag, table in tables(fb.font.getReverseGlyphMap()):
        fb.font[tag] = newTable(tag)
        fb.font[tag].table = table
    fb.save(path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # Post format 3: the file names no glyph.
    build_font(sys.argv[1], "Context Test", MAPPED, ORDER, MARKS, {"A_B": 1100}, False,
               lambda gm: (("GDEF", build_gdef(gm)), ("GSUB", build_gsub(gm)), ("GPOS", build_gpos(gm))))


if __name__ == "__main__":
    main()
