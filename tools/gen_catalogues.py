#!/usr/bin/python3
"""Generates the glyph-name table, the encodings, the vendor list and the
Unicode ranges of Pixmarque.

Sources (all public, from the Debian system):
  - the Adobe Glyph List and the Adobe Glyph List For New Fonts, as
    python3-fonttools carries them (fontTools.agl), and the Standard and
    Macintosh Roman encodings of fontTools.encodings;
  - Python's standard codecs for the byte-to-Unicode mappings of the code
    pages behind the Windows and Macintosh encodings (via gen_codepages.py);
  - Unicode's Blocks.txt and UnicodeData.txt (package unicode-data,
    /usr/share/unicode/);
  - the registered font vendor identifiers of the program's reference tables.

Outputs:
  - data/mapping/STANDARD.NAM          glyph names and Unicode values
  - data/mapping/GCGID Registry.dat    the GCGID registry (header only: no
                                       public source of the IBM GCGID names is
                                       on the system)
  - data/mapping/LICENSE.AGL           the licence of the Adobe Glyph List
  - data/encoding/<group>/*.enc        encodings (glyph name per slot)
  - data/data/vendor.dat               font vendor identifiers
  - data/data/uranges.dat              named Unicode ranges
  - data/data/aliases.dat              glyph aliases: a composition recipe
                                       for each accented Latin letter
  - data/name ranges/*.dat             glyph-name ranges for placing image
                                       cells: the assigned characters of
                                       common blocks (UnicodeData.txt), named
                                       by the Adobe Glyph List
  - data/data/LICENSE.Unicode          the Unicode data licence (from
                                       /usr/share/doc/unicode-data/copyright)

Name table rules: every single-value name of the Adobe Glyph List is written
with its value; for a value with several names the name of the list for new
fonts (or, without one, the first name in byte order) is the primary name and
the others are written as alternatives ("!name").

Alias rules: every Latin letter (U+0000 to U+024F and U+1E00 to U+1EFF)
whose canonical decomposition is a base and one combining mark gets the
recipe "base+accent", the names taken from the name table. The accent is,
in this order of preference and each as a line of its own: the spacing
character whose compatibility decomposition is a space and the mark; the
"MODIFIER LETTER" of the mark's name; the character of the mark's name
without "COMBINING"; the combining mark itself. The composite builder takes
the first recipe whose glyphs a font has.

Run with /usr/bin/python3 from the repository root.
"""
import os
import sys

from fontTools import agl
from fontTools.encodings.StandardEncoding import StandardEncoding
from fontTools.encodings.MacRoman import MacRoman

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_codepages  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BLOCKS = '/usr/share/unicode/Blocks.txt'
UNICODE_DATA = '/usr/share/unicode/UnicodeData.txt'
UNICODE_COPYRIGHT = '/usr/share/doc/unicode-data/copyright'

def agl_license():
    """The licence notice at the head of the Adobe Glyph List, as fontTools keeps it."""
    lines = ["The glyph names and values of STANDARD.NAM come from the Adobe Glyph List",
             "and the Adobe Glyph List For New Fonts, which carry this notice:", ""]
    for raw in agl._aglText.splitlines():
        if not raw.startswith('#'):
            break
        text = raw[1:].strip()
        if text.startswith('Date:'):
            break
        if text.startswith('----') or text.startswith('Name:') or text.startswith('Table version'):
            continue
        lines.append(text)
    return "\n".join(lines).rstrip() + "\n"

VENDORS = [
    ("AGFA", "AGFA Compugraphic"), ("ADBE", "Adobe"), ("APPL", "Apple"), ("ALTS", "Altsys"),
    ("B&H", "Bigelow & Holmes"), ("BERT", "Berthold"), ("BITS", "Bitstream"), ("CANO", "Canon"),
    ("DTC", "Digital Typeface Corp."), ("ELSE", "Elseware"), ("EPSN", "Epson"),
    ("GLYF", "Glyph Systems"), ("GPI", "Gamma Productions, Inc."), ("HP", "Hewlett-Packard"),
    ("HY", "HanYang System"), ("IBM", "IBM"), ("IMPR", "Impress"), ("KATF", "Kingsley/ATF"),
    ("LANS", "Lanston Type Co., Ltd."), ("LETR", "Letraset"), ("LINO", "Linotype"),
    ("LTRX", "Lighttracks"), ("MACR", "Macromedia"), ("MONO", "Monotype"),
    ("MLGC", "Micrologic Software"), ("MS", "Microsoft"), ("NEC", "NEC"),
    ("PRFS", "Production First Software"), ("QMSI", "QMS/Imagen"), ("SFUN", "Soft Union"),
    ("SWFT", "Swfte International"), ("TILD", "SIA Tilde"), ("URW", "URW"), ("ZSFT", "ZSoft"),
]


def name_entries():
    """(code, name, alternate) for every single-value AGL name."""
    by_code = {}
    for name, values in agl.LEGACY_AGL2UV.items():
        if len(values) != 1:
            continue  # a sequence of several characters
        by_code.setdefault(values[0], []).append(name)
    entries = []
    for code in sorted(by_code):
        names = sorted(by_code[code])
        # The primary name is that of the AGL for new fonts (fontTools'
        # UV2AGL); a value outside it has none and is named uniXXXX.
        primary = agl.UV2AGL.get(code)
        if primary in names:
            entries.append((code, primary, False))
        for n in names:
            if n != primary:
                entries.append((code, n, True))
    return entries


def primary_names():
    return {code: name for code, name, alt in name_entries() if not alt}


def glyph_name(code, names):
    return names.get(code, "uni%04X" % code)


def gen_name_table():
    lines = ["%%KEROVIA NAMETABLE",
             "% Generated by tools/gen_catalogues.py from the Adobe Glyph List (fontTools.agl).",
             "% Unicode value, glyph name; a leading ! marks a further name of a value."]
    for code, name, alt in name_entries():
        lines.append("0x%04X %s%s" % (code, "!" if alt else "", name))
    return "\n".join(lines) + "\n"


def gen_gcgid():
    return ("%%KEROVIA GCGID REGISTRY\n"
            "% IBM GCGID names and their Unicode values, one \"name 0xVALUE\" per line.\n"
            "% Shipped without entries: add a registry here to read fonts named by GCGIDs.\n")


def enc_file(eid, name, group, slots):
    lines = ["%%%%KEROVIA ENCODING: %d; %s" % (eid, name)]
    if group:
        lines.append("%%%%GROUP: %s" % group)
    lines.append("% Generated by tools/gen_catalogues.py.")
    seen = set()
    for slot, gname in slots:
        if gname in seen or gname == ".notdef":
            continue
        seen.add(gname)
        lines.append("%s %d" % (gname, slot))
    return "\n".join(lines) + "\n"


def codepage_slots(table, names):
    slots = []
    for c in range(32, 256):
        u = table[c]
        if u == 0xFFFF or u == 0x7F or 0x80 <= u <= 0x9F:
            continue
        slots.append((c, glyph_name(u, names)))
    return slots


# (file, id, name, source); id 1 is the default encoding of new outline
# fonts, id 2 the starting encoding of Type 1 and CFF fonts.
WINDOWS_ENCODINGS = [
    ("win1252", 1, "Windows Latin 1 (1252)", 'cp1252'),
    ("win1250", 3, "Windows Eastern European (1250)", 'cp1250'),
    ("win1251", 4, "Windows Cyrillic (1251)", 'cp1251'),
    ("win1253", 5, "Windows Greek (1253)", 'cp1253'),
    ("win1254", 6, "Windows Turkish (1254)", 'cp1254'),
    ("win1257", 7, "Windows Baltic (1257)", 'cp1257'),
]


def gen_encodings():
    names = primary_names()
    out = {}
    out[os.path.join('data', 'encoding', 'Adobe', 'standard.enc')] = enc_file(
        2, "Adobe Standard Encoding", None, list(enumerate(StandardEncoding)))
    latin1 = gen_codepages.codec_table('latin_1')
    out[os.path.join('data', 'encoding', 'Adobe', 'isolatin1.enc')] = enc_file(
        8, "Adobe ISO Latin 1 Encoding", None, codepage_slots(latin1, names))
    out[os.path.join('data', 'encoding', 'Macintosh', 'macroman.enc')] = enc_file(
        9, "Macintosh Roman", None, [(c, n) for c, n in enumerate(MacRoman) if c >= 32])
    for fname, eid, name, src in WINDOWS_ENCODINGS:
        table = gen_codepages.file_table(src)
        out[os.path.join('data', 'encoding', 'Windows', fname + '.enc')] = enc_file(
            eid, name, None, codepage_slots(table, names))
    return out


def gen_vendors():
    lines = []
    for vid, name in VENDORS:
        lines.append("%s %s" % (vid, name.replace(" ", "_")))
    return "\n".join(lines) + "\n"


def gen_ranges():
    lines = ["%%KEROVIA UNICODE RANGES",
             "% Generated by tools/gen_catalogues.py from Unicode's Blocks.txt.",
             "% first, last, name; a name beginning with a space is a sub-range."]
    with open(BLOCKS, encoding='utf-8') as f:
        for raw in f:
            raw = raw.split('#')[0].strip()
            if not raw or ';' not in raw:
                continue
            rng, name = raw.split(';', 1)
            first, last = rng.split('..')
            lines.append("0x%04X,0x%04X,%s" % (int(first, 16), int(last, 16), name.strip()))
            if first == '0000':
                lines.append("0x0020,0x007E, Printable ASCII")
                lines.append("0x0030,0x0039, Digits")
                lines.append("0x0041,0x005A, Capital letters")
                lines.append("0x0061,0x007A, Small letters")
    return "\n".join(lines) + "\n"


def unicode_data():
    """code -> (name, category, decomposition) of UnicodeData.txt (ranges left out)."""
    chars = {}
    with open(UNICODE_DATA, encoding='ascii') as f:
        for line in f:
            fields = line.rstrip('\n').split(';')
            if fields[1].startswith('<'):
                continue
            chars[int(fields[0], 16)] = (fields[1], fields[2], fields[5])
    return chars


def accent_choices(mark, chars, by_name):
    """The characters that can stand for a combining mark, best first."""
    choices = []
    spacing = "<compat> 0020 %04X" % mark
    choices += sorted(c for c, (_, _, d) in chars.items() if d == spacing)
    base_name = chars[mark][0].replace('COMBINING ', '', 1)
    for n in ('MODIFIER LETTER ' + base_name, base_name):
        if n in by_name:
            choices.append(by_name[n])
    choices.append(mark)
    unique = []
    for c in choices:
        if c not in unique:
            unique.append(c)
    return unique


def gen_aliases():
    chars = unicode_data()
    by_name = {name: code for code, (name, _, _) in chars.items()}
    names = primary_names()
    lines = ["%%KEROVIA ALIASES",
             "% Generated by tools/gen_catalogues.py from UnicodeData.txt and the Adobe Glyph List.",
             "% Glyph name, then a recipe of the composite builder; the first recipe",
             "% whose glyphs a font has is used."]
    for code in sorted(chars):
        if not (code <= 0x24F or 0x1E00 <= code <= 0x1EFF):
            continue
        name, category, decomposition = chars[code]
        parts = decomposition.split()
        if category[0] != 'L' or len(parts) != 2 or parts[0].startswith('<'):
            continue
        base, mark = int(parts[0], 16), int(parts[1], 16)
        if chars.get(mark, ('', ''))[1] != 'Mn':
            continue
        for accent in accent_choices(mark, chars, by_name):
            lines.append("%s %s+%s" % (glyph_name(code, names), glyph_name(base, names), glyph_name(accent, names)))
    return "\n".join(lines) + "\n"
# The name ranges: (file and range name, first, last); a range of a block
# takes the block's bounds from Blocks.txt (first and last None).
NAME_RANGES = [
    ("Digits", 0x30, 0x39),
    ("Capital letters", 0x41, 0x5A),
    ("Small letters", 0x61, 0x7A),
    ("Basic Latin", None, None),
    ("Latin-1 Supplement", None, None),
    ("Latin Extended-A", None, None),
    ("Latin Extended-B", None, None),
    ("Greek and Coptic", None, None),
    ("Cyrillic", None, None),
    ("General Punctuation", None, None),
    ("Currency Symbols", None, None),
    ("Letterlike Symbols", None, None),
    ("Arrows", None, None),
    ("Mathematical Operators", None, None),
    ("Box Drawing", None, None),
    ("Block Elements", None, None),
    ("Geometric Shapes", None, None),
]


def block_bounds():
    bounds = {}
    with open(BLOCKS, encoding='utf-8') as f:
        for raw in f:
            raw = raw.split('#')[0].strip()
            if not raw or ';' not in raw:
                continue
            rng, name = raw.split(';', 1)
            first, last = rng.split('..')
            bounds[name.strip()] = (int(first, 16), int(last, 16))
    return bounds


def printable_codes():
    """The assigned characters that are neither controls nor spaces of no width."""
    codes = set()
    with open(UNICODE_DATA, encoding='utf-8') as f:
        for line in f:
            fields = line.split(';')
            if len(fields) > 2 and fields[2] not in ('Cc', 'Cf', 'Cs', 'Co', 'Zl', 'Zp'):
                codes.add(int(fields[0], 16))
    return codes


def gen_name_ranges():
    names = primary_names()
    blocks = block_bounds()
    assigned = printable_codes()
    out = {}
    for title, first, last in NAME_RANGES:
        if first is None:
            first, last = blocks[title]
        lines = ["%%KEROVIA NAMERANGE " + title,
                 "% Generated by tools/gen_catalogues.py from Unicode's UnicodeData.txt and Blocks.txt,",
                 "% named by the Adobe Glyph List (fontTools.agl)."]
        lines += [glyph_name(code, names) for code in range(first, last + 1) if code in assigned]
        out[os.path.join('data', 'name ranges', title + '.dat')] = "\n".join(lines) + "\n"
    return out


def outputs():
    out = {
        os.path.join('data', 'mapping', 'STANDARD.NAM'): gen_name_table(),
        os.path.join('data', 'mapping', 'GCGID Registry.dat'): gen_gcgid(),
        os.path.join('data', 'mapping', 'LICENSE.AGL'): agl_license(),
        os.path.join('data', 'data', 'vendor.dat'): gen_vendors(),
        os.path.join('data', 'data', 'uranges.dat'): gen_ranges(),
        os.path.join('data', 'data', 'aliases.dat'): gen_aliases(),
        os.path.join('data', 'data', 'LICENSE.Unicode'): open(UNICODE_COPYRIGHT, encoding='utf-8').read(),
    }
    out.update(gen_encodings())
    out.update(gen_name_ranges())
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    for rel, text in outputs().items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', newline='\n', encoding='utf-8' if rel.endswith('LICENSE.Unicode') else 'latin-1') as f:
            f.write(text)


if __name__ == '__main__':
    main()
