#!/usr/bin/python3
"""Compiles feature files written for fonts back onto the fonts with
fontTools' feaLib and compares HarfBuzz shaping of the rebuilt font with the
original on samples of every script the font's cmap covers. The font's own
'morx', 'mort' and GSUB, GPOS and GDEF give way to the compiled tables; its
'kern' table stays unless the file states a "kern" feature.

Usage: outline_fea_check.py [--language=L ...] font fea names [font fea names ...]
  names: the glyph names the feature file uses, one a line in glyph order.
  --language: the samples are shaped also under this language (a BCP 47
  tag, as hb-shape takes it), so that language sections are compared too.

Prints one line per font: "ok <font> <samples>" or "compile <font>: <error>"
or "shape <font>: <count> differ" followed by the first differing samples
("  <text> | <original> | <rebuilt>"). Exits 1 when any font fails.
"""
import os
import random
import subprocess
import sys
import tempfile
import unicodedata

from fontTools import unicodedata as ftud
from fontTools.feaLib.builder import addOpenTypeFeatures
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables

# Texts every font of a script meets in use.
FIXED = {
    "Latn": ["AVATAR Tyre WAVE LTV Yo T. P, F.", "office fi fl ffi ffl", "Ta Te To Tr Tu Tw Ty Va Ve Vo",
             "Lj lj NJ Nj dž ĳ", "«Quoted» ‹x› 1/2 3/4"],
    "Grek": ["Καλημέρα κόσμε", "Ἀθῆναι ῥῆμα"],
    "Cyrl": ["Привет, мир", "Съешь же ещё этих мягких французских булок"],
    "Arab": ["مرحبا بالعالم لا", "السلام عليكم", "بِسْمِ اللَّهِ"],
    "Hebr": ["שלום עולם", "בְּרֵאשִׁית"],
}


def samples(font):
    """Sample texts of each script the font maps (a fixed seed: the same
    samples on every run)."""
    cmap = font.getBestCmap() or {}
    by_script = {}
    marks = []
    for cp in sorted(cmap):
        if cp < 0x20 or 0xD800 <= cp < 0xE000 or cp >= 0xF0000:
            continue
        ch = chr(cp)
        cat = unicodedata.category(ch)
        if cat.startswith("M"):
            marks.append(ch)
            continue
        if not (cat.startswith("L") or cat.startswith("N") or cat.startswith("P") or cat.startswith("S")):
            continue
        by_script.setdefault(ftud.script(ch), []).append(ch)
    rnd = random.Random(61)
    texts = []
    for script in sorted(by_script):
        chars = by_script[script]
        texts.extend(FIXED.get(script, []))
        # Runs of neighbouring characters, spread over the script's range.
        step = max(1, len(chars) // 24)
        for i in range(0, len(chars), step):
            texts.append("".join(chars[i:i + 8]))
        # Words of random letters, for pairs and sequences.
        letters = [c for c in chars if unicodedata.category(c).startswith("L")] or chars
        for _ in range(40):
            texts.append("".join(rnd.choice(letters) for _ in range(rnd.randint(2, 7))))
        # Letters with the marks the font has.
        if marks and letters:
            for m in marks[:: max(1, len(marks) // 40)]:
                b = rnd.choice(letters)
                texts.append(b + m + rnd.choice(letters) + m + rnd.choice(marks))
    # A small font: every ordered pair and triple of its characters.
    chars = [c for script in sorted(by_script) for c in by_script[script]] + marks
    if len(chars) <= 16:
        texts.extend(a + b for a in chars for b in chars)
        texts.extend(a + b + c for a in chars for b in chars for c in chars)
    # hb-shape's batch mode splits its lines at ";" and reads each text from the line.
    return [t for t in dict.fromkeys(texts) if ";" not in t and "\n" not in t and t.strip()]


def shape(path, texts, languages=()):
    """The shaping of each text, then of each text under each language."""
    runs = [(t, "") for t in texts] + [(t, ";--language=" + l) for l in languages for t in texts]
    lines = "".join("%s;--no-glyph-names%s;--text=%s\n" % (path, option, t) for t, option in runs)
    r = subprocess.run(["hb-shape", "--batch"], input=lines.encode(), capture_output=True, check=True)
    out = r.stdout.decode().split("\n")
    return out[:len(runs)]


def keep_empty_scripts(original, font):
    """Gives the rebuilt font the scripts (and the whole GSUB or GPOS) the
    original holds without any feature: the feature-file syntax cannot say
    them, yet a shaper picks its script by them (a missing DFLT sends it to
    'latn', a missing GPOS to its own mark placement)."""
    for tag in ("GSUB", "GPOS"):
        if tag not in original:
            continue
        if tag not in font:
            table = otTables.GSUB() if tag == "GSUB" else otTables.GPOS()
            table.Version = 0x00010000
            table.ScriptList = otTables.ScriptList()
            table.ScriptList.ScriptRecord = []
            table.FeatureList = otTables.FeatureList()
            table.FeatureList.FeatureRecord = []
            table.LookupList = otTables.LookupList()
            table.LookupList.Lookup = []
            font[tag] = newTable(tag)
            font[tag].table = table
        old = original[tag].table.ScriptList
        new = font[tag].table.ScriptList
        if old is None or new is None:
            continue
        have = {r.ScriptTag for r in new.ScriptRecord}
        for record in old.ScriptRecord:
            if record.ScriptTag in have:
                continue
            empty = otTables.ScriptRecord()
            empty.ScriptTag = record.ScriptTag
            empty.Script = otTables.Script()
            empty.Script.DefaultLangSys = otTables.DefaultLangSys()
            empty.Script.DefaultLangSys.LookupOrder = None
            empty.Script.DefaultLangSys.ReqFeatureIndex = 0xFFFF
            empty.Script.DefaultLangSys.FeatureIndex = []
            empty.Script.LangSysRecord = []
            new.ScriptRecord.append(empty)
        new.ScriptRecord.sort(key=lambda r: r.ScriptTag)


def keep_gdef(original, font):
    """The original GDEF with the mark filtering sets and mark attachment
    classes feaLib made for the lookup flags it compiled (the lookups name
    them by feaLib's numbers); the file does not state the glyph classes,
    caret and attachment lists, so those stay the original's."""
    if original is None:
        return
    if "GDEF" not in font:
        font["GDEF"] = original
        return
    built, old = font["GDEF"].table, original.table
    for name in ("GlyphClassDef", "AttachList", "LigCaretList", "VarStore"):
        setattr(built, name, getattr(old, name, None))
    version = getattr(old, "Version", 0x00010000)
    if getattr(built, "MarkGlyphSetsDef", None) is not None:
        version = max(version, 0x00010002)
    else:
        built.MarkGlyphSetsDef = None
        if version == 0x00010002:
            version = 0x00010000
    built.Version = version


def keep_unconverted_kern(kern, font):
    """The font keeps its 'kern' table when the file states no "kern"
    feature: the layout turns only class subtables into lookups, and a
    table of glyph pairs alone stays the font's, as a shaper takes it when
    GPOS has no "kern" feature. Once the file states one, the table goes,
    and whatever kerning of it the file lacks shows."""
    if kern is None:
        return
    gpos = font["GPOS"].table if "GPOS" in font else None
    records = gpos.FeatureList.FeatureRecord if gpos is not None and gpos.FeatureList is not None else []
    if not any(r.FeatureTag == "kern" for r in records):
        font["kern"] = kern


def check(font_path, fea_path, names_path, workdir, languages=()):
    font = TTFont(font_path)
    # The glyph count from maxp: the glyph order of a CFF font would decompile
    # (and the save then recompile) the whole CFF table.
    names = open(names_path, encoding="utf-8").read().split("\n")[:font["maxp"].numGlyphs]
    if len(set(names)) != len(names):
        return "compile %s: glyph names repeat" % font_path, False
    font.setGlyphOrder(names)
    # Read now, under the names of the file.
    kern = font["kern"] if "kern" in font else None
    for tag in ("GSUB", "GPOS", "morx", "mort", "kern"):
        if tag in font:
            del font[tag]
    original_gdef = font["GDEF"] if "GDEF" in font else None
    try:
        addOpenTypeFeatures(font, fea_path, tables=["GSUB", "GPOS", "GDEF"])
    except Exception as e:  # feaLib reports syntax and build errors alike
        return "compile %s: %s" % (font_path, str(e).split("\n")[0][:400]), False
    keep_gdef(original_gdef, font)
    keep_unconverted_kern(kern, font)
    # Lazy: only the script lists are read, not every lookup.
    keep_empty_scripts(TTFont(font_path, lazy=True), font)
    rebuilt = os.path.join(workdir, os.path.basename(font_path) + ".rebuilt")
    font.save(rebuilt)
    texts = samples(TTFont(font_path))
    a, b = shape(font_path, texts, languages), shape(rebuilt, texts, languages)
    labels = texts + ["%s (%s)" % (t, l) for l in languages for t in texts]
    diff = [(t, x, y) for t, x, y in zip(labels, a, b) if x != y]
    if diff:
        lines = ["shape %s: %d of %d differ" % (font_path, len(diff), len(labels))]
        lines += ["  %s | %s | %s" % d for d in diff[:5]]
        return "\n".join(lines), False
    return "ok %s %d" % (font_path, len(labels)), True


def main():
    args = sys.argv[1:]
    languages = [a.split("=", 1)[1] for a in args if a.startswith("--language=")]
    args = [a for a in args if not a.startswith("--language=")]
    if not args or len(args) % 3:
        sys.exit(__doc__)
    good = True
    with tempfile.TemporaryDirectory() as workdir:
        for i in range(0, len(args), 3):
            line, ok = check(args[i], args[i + 1], args[i + 2], workdir, languages)
            print(line, flush=True)
            good = good and ok
    sys.exit(0 if good else 1)


if __name__ == "__main__":
    main()
