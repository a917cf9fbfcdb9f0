#!/usr/bin/python3
"""Generates the code-page data of Pixmarque.

Sources (all public, from the Debian system):
  - Python's standard codecs (cp1250 ... cp1258, cp437 ... cp875, iso8859_*,
    koi8_r, koi8_u, ptcp154, mac_roman, mac_greek, mac_cyrillic, mac_latin2,
    mac_turkish, mac_iceland, mac_croatian, mac_romanian, mac_arabic,
    shift_jis), which carry the published single-byte mappings to Unicode;
    for the Windows, DOS, ISO, KOI8 and PT154 pages they give the same
    values as glibc's iconv.
  - glibc's charmap JIS_X0201 (/usr/share/i18n/charmaps, package libc-bin),
    for the single-byte Japanese set of X fonts; its katakana 0xA1-0xDF are
    taken in the half-width forms that iconv (and the shift_jis codec) give.
  - glibc's charmaps VISCII, ARMSCII-8, GEORGIAN-PS, GEORGIAN-ACADEMY,
    GOST_19768-74, MIK and CP1125 (RUSCII), for the single-byte sets of X
    fonts that Python has no codec of, ANSI_X3.4-1968 for US-ASCII (its 128
    codes, the control codes included), and WINDOWS-31J, CP949, JOHAB, GBK and BIG5 for the single
    bytes of the Windows character sets 128, 129, 130, 134 and 136.

Outputs:
  - data/codepage/<group>/*.cpg          the code-page files
  - outline/font/CodePageTableData.cpp   the 28 built-in tables of the outline library
  - bmpfont/MacScriptTableData.cpp       the built-in tables of ten Macintosh scripts

The built-in tables (and the code-page files of the same names) apply the
listed exceptions to the published mappings: codes that map to their own
number, private-use values of 1253, 1255, 1256, 1257 and 857, and Mac OS Roman
0xBD mapping to U+2126.

An exception applies only where the current published table (glibc's iconv,
the same as Python's codec) leaves the code undefined: where it defines the
code, its value is used, as real Windows fonts of today expect. Against the
older exception list this changes:
  1252  0x8E U+017D (was U+008E), 0x9E U+017E (was U+009E)
  1255  0x80 U+20AC (was U+0080), 0xA4 U+20AA (was U+00A4),
        0xD4-0xD8 U+05F0-U+05F4 (were U+F888-U+F88C)
  1256  0x8A U+0679, 0x8F U+0688, 0x98 U+06A9, 0x9A U+0691, 0x9F U+06BA
        (were their own numbers), 0xAA U+06BE, 0xC0 U+06C1, 0xFF U+06D2
        (were U+F897-U+F899)
Every other exception stays (1255 0xD9-0xDF, 0xFB, 0xFC, 0xFF keep U+F88D-
U+F896, and so on), since iconv leaves those codes undefined.

Mac OS Roman 0xDB: the exception list names 0xBD alone, and 0xBD differs only
because the published mapping it is compared with is the current one (0xBD
U+03A9); in that mapping 0xDB is the euro sign, and the Cyrillic script table
(0xFF U+20AC) is of the same euro era. So 0xDB maps to U+20AC everywhere.

The Macintosh script tables of Japanese, Chinese, Korean, Arabic and Hebrew
hold the single-byte characters of those encodings; their lead bytes and the
script's own characters are undefined (0xFFFF), as the counts of undefined
codes of each script require (Japanese 61, Chinese 93, Korean 98, Arabic 70,
Hebrew 84). Where no codec gives a single-byte value (the Chinese and Korean
vendor bytes), private-use stand-ins are used.

Run with /usr/bin/python3 from the repository root.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNDEF = 0xFFFF


def codec_table(codec):
    t = []
    for c in range(256):
        try:
            s = bytes([c]).decode(codec)
            t.append(ord(s) if len(s) == 1 else UNDEF)
        except UnicodeDecodeError:
            t.append(UNDEF)
    return t


def charmap_table(name):
    """The single-byte part of one of glibc's charmaps."""
    import gzip
    t = [UNDEF] * 256
    path = os.path.join('/usr/share/i18n/charmaps', name + '.gz')
    with gzip.open(path, 'rt', encoding='ascii', errors='replace') as f:
        body = False
        for line in f:
            if line.startswith('CHARMAP'):
                body = True
                continue
            if line.startswith('END CHARMAP'):
                break
            parts = line.split()
            if body and len(parts) >= 2 and parts[0].startswith('<U') and parts[1].startswith('/x') \
                    and len(parts[1]) == 4:
                t[int(parts[1][2:], 16)] = int(parts[0][2:-1], 16)
    return t


def own(codes):
    return {c: c for c in codes}


H = lambda s: [int(x, 16) for x in s.split()]

# Exceptions to the published mappings of the built-in tables.
EXCEPTIONS = {
    'cp1252': own(H('81 8D 8E 8F 90 9D 9E')),
    'cp1250': own(H('81 83 88 90 98')),
    'cp1251': own(H('98')),
    'cp1253': {**own(H('81 88 8A 8C 8D 8E 8F 90 98 9A 9C 9D 9E 9F')),
               0xAA: 0xF8F9, 0xD2: 0xF8FA, 0xFF: 0xF8FB},
    'cp1254': own(H('81 8D 8E 8F 90 9D 9E')),
    'cp1255': {**own(H('80 81 8A 8C 8D 8E 8F 90 9A 9C 9D 9E 9F A4')),
               **{0xD4 + i: 0xF888 + i for i in range(12)},
               0xFB: 0xF894, 0xFC: 0xF895, 0xFF: 0xF896, 0xCA: 0x05BA},
    'cp1256': {**own(H('8A 8F 98 9A 9F')), 0xAA: 0xF897, 0xC0: 0xF898, 0xFF: 0xF899},
    'cp1257': {**own(H('81 83 88 8A 8C 90 98 9A 9C 9F')), 0xA1: 0xF8FC, 0xA5: 0xF8FD},
    'cp1258': own(H('81 8A 8D 8E 8F 90 9A 9D 9E')),
    'cp869': own(H('80 81 82 83 84 85 87 93 94')),
    'cp857': {0xD5: 0xF8BB, 0xE7: 0xF8BC, 0xF2: 0xF8BD},
    'mac_roman_builtin': {0xBD: 0x2126},
}

SYMBOL = [0xF000 + c for c in range(256)]

# The 28 built-in tables: (name or None, id, source).
BUILTIN = [
    ("MS Windows 1252 Latin 1", 0, 'cp1252'),
    ("MS Windows 1250 Eastern European", 1, 'cp1250'),
    ("MS Windows 1251 Cyrillic", 2, 'cp1251'),
    ("MS Windows 1253 Greek", 3, 'cp1253'),
    ("MS Windows 1254 Turkish", 4, 'cp1254'),
    ("MS Windows 1255 Hebrew", 5, 'cp1255'),
    ("MS Windows 1256 Arabic", 6, 'cp1256'),
    ("MS Windows 1257 Baltic", 7, 'cp1257'),
    ("MS Windows/DOS 1258 Vietnamese", 8, 'cp1258'),
    ("Mac OS Roman", 29, 'mac_roman_builtin'),
    (None, 65535, 'koi8_r'),
    (None, 65535, 'iso8859_2'),
    ("MS DOS 437 Latin US", 63, 'cp437'),
    (None, 65535, 'cp500'),
    ("MS DOS 737 Greek (437G)", 60, 'cp737'),
    ("MS DOS 775 Baltic", 59, 'cp775'),
    ("MS DOS 850 Latin 1", 62, 'cp850'),
    ("MS DOS 852 Latin 2", 58, 'cp852'),
    ("MS DOS 855 Cyrilic", 57, 'cp855'),
    ("MS DOS 857 Turkish", 56, 'cp857'),
    ("MS DOS 860 Portuguese", 55, 'cp860'),
    ("MS DOS 861 Icelandic", 54, 'cp861'),
    ("MS DOS 863 Canadian-French", 52, 'cp863'),
    ("MS DOS 865 Nordic", 50, 'cp865'),
    ("MS DOS 866 Cyrillic", 49, 'cp866'),
    ("MS DOS 869 Greek Modern", 48, 'cp869'),
    (None, 65535, 'cp875'),
    ("MS Windows Symbol", 65535, 'symbol'),
]


def source_table(src):
    if src == 'symbol':
        return list(SYMBOL)
    codec = 'mac_roman' if src == 'mac_roman_builtin' else src
    t = codec_table(codec)
    for c, v in EXCEPTIONS.get(src, {}).items():
        if t[c] == UNDEF or src == 'mac_roman_builtin':
            t[c] = v
    return t


# Code-page files: (folder, file name, page name, id, source, aliases, mac script)
FILES = [
    ('Windows', 'cp1250', "MS Windows 1250 Eastern European", 1, 'cp1250', [], None),
    ('Windows', 'cp1251', "MS Windows 1251 Cyrillic", 2, 'cp1251', [], None),
    ('Windows', 'cp1252', "MS Windows 1252 Latin 1", 0, 'cp1252',
     ["MS Windows 1252 Western (ANSI)", "Windows-1252"], None),
    ('Windows', 'cp1253', "MS Windows 1253 Greek", 3, 'cp1253', [], None),
    ('Windows', 'cp1254', "MS Windows 1254 Turkish", 4, 'cp1254', [], None),
    ('Windows', 'cp1255', "MS Windows 1255 Hebrew", 5, 'cp1255', [], None),
    ('Windows', 'cp1256', "MS Windows 1256 Arabic", 6, 'cp1256', [], None),
    ('Windows', 'cp1257', "MS Windows 1257 Baltic", 7, 'cp1257', [], None),
    ('Windows', 'cp1258', "MS Windows/DOS 1258 Vietnamese", 8, 'cp1258', [], None),
    ('Windows', 'cp874', "MS Windows/DOS 874 Thai", 16, 'cp874', ["MS Windows 874 Thai(OEM)"], None),
    ('Windows', 'pt154', "ParaType PT154 Cyrillic Asian", 65535, 'ptcp154', ["PT154"], None),
    ('Windows', 'symbol', "MS Windows Symbol", 31, 'symbol', [], None),
    # The single-byte codes of the Windows character sets 128, 129, 130, 134
    # and 136 (their lead bytes stay undefined), named as the charset table
    # names their pages.
    ('Windows', 'cp932', "Japanese ShiftJIS", 65535, 'charmap:WINDOWS-31J', ["MS Windows 932 Japanese"], None),
    ('Windows', 'cp949', "Korean EUC-KR or Unified Hangul Code *", 65535, 'charmap:CP949',
     ["MS Windows 949 Korean"], None),
    ('Windows', 'johab', "Korean Hangeul (Johab) *", 65535, 'charmap:JOHAB', ["MS Windows 1361 Korean Johab"], None),
    ('Windows', 'cp936', "Simplified Chinese GB2312 (EUC-CN / GBK) *", 65535, 'charmap:GBK',
     ["MS Windows 936 Simplified Chinese"], None),
    ('Windows', 'cp950', "Chinese BIG5 *", 65535, 'charmap:BIG5', ["MS Windows 950 Traditional Chinese"], None),
    ('Macintosh', 'macroman', "MacOS Roman", 29, 'mac_roman', ["Mac OS Roman"], 0),
    ('Macintosh', 'macce', "MacOS Central European Roman", 65535, 'mac_latin2', [], 29),
    ('Macintosh', 'maccyrillic', "MacOS Cyrillic", 65535, 'mac_cyrillic', [], 7),
    ('Macintosh', 'macgreek', "MacOS Greek", 65535, 'mac_greek', [], 6),
    ('Macintosh', 'macturkish', "MacOS Turkish", 65535, 'mac_turkish', [], 0),
    ('Macintosh', 'maciceland', "MacOS Icelandic", 65535, 'mac_iceland', [], 0),
    ('Macintosh', 'maccroatian', "MacOS Croatian", 65535, 'mac_croatian', [], 0),
    ('Macintosh', 'macromanian', "MacOS Romanian", 65535, 'mac_romanian', [], 0),
    ('DOS', 'cp437', "MS DOS 437 Latin US", 63, 'cp437', [], None),
    ('DOS', 'cp737', "MS DOS 737 Greek (437G)", 60, 'cp737', [], None),
    ('DOS', 'cp775', "MS DOS 775 Baltic", 59, 'cp775', [], None),
    ('DOS', 'cp850', "MS DOS 850 Latin 1", 62, 'cp850', [], None),
    ('DOS', 'cp852', "MS DOS 852 Latin 2", 58, 'cp852', [], None),
    ('DOS', 'cp855', "MS DOS 855 Cyrilic", 57, 'cp855', ["MS DOS 855 Cyrillic"], None),
    ('DOS', 'cp857', "MS DOS 857 Turkish", 56, 'cp857', [], None),
    ('DOS', 'cp860', "MS DOS 860 Portuguese", 55, 'cp860', [], None),
    ('DOS', 'cp861', "MS DOS 861 Icelandic", 54, 'cp861', [], None),
    ('DOS', 'cp862', "MS DOS 862 Hebrew", 53, 'cp862', [], None),
    ('DOS', 'cp863', "MS DOS 863 Canadian-French", 52, 'cp863', [], None),
    ('DOS', 'cp864', "MS DOS 864 Arabic", 51, 'cp864', [], None),
    ('DOS', 'cp865', "MS DOS 865 Nordic", 50, 'cp865', [], None),
    ('DOS', 'cp866', "MS DOS 866 Cyrillic", 49, 'cp866', [], None),
    ('DOS', 'cp869', "MS DOS 869 Greek Modern", 48, 'cp869', [], None),
    ('DOS', 'cp1125', "MS DOS 1125 Cyrillic (Ukrainian)", 65535, 'charmap:CP1125', ["RUSCII"], None),
    ('DOS', 'mik', "MIK Cyrillic (Bulgarian)", 65535, 'charmap:MIK', ["MIK"], None),
    ('ISO', 'us-ascii', "US-ASCII", 65535, 'charmap:ANSI_X3.4-1968', ["ASCII", "ISO 646 IRV"], None),
    ('ISO', 'iso8859-1', "ISO 8859-1 Latin 1 (Western European)", 65535, 'iso8859_1', ["Latin-1"], None),
    ('ISO', 'iso8859-2', "ISO 8859-2 Latin 2 (Central European)", 65535, 'iso8859_2', ["Latin-2"], None),
    ('ISO', 'iso8859-3', "ISO 8859-3 Latin 3 (South European)", 65535, 'iso8859_3', ["Latin-3"], None),
    ('ISO', 'iso8859-4', "ISO 8859-4 Latin 4 (North European)", 65535, 'iso8859_4', ["Latin-4"], None),
    ('ISO', 'iso8859-5', "ISO 8859-5 Cyrillic", 65535, 'iso8859_5', [], None),
    ('ISO', 'iso8859-6', "ISO 8859-6 Arabic", 65535, 'iso8859_6', [], None),
    ('ISO', 'iso8859-7', "ISO 8859-7 Greek", 65535, 'iso8859_7', [], None),
    ('ISO', 'iso8859-8', "ISO 8859-8 Hebrew", 65535, 'iso8859_8', [], None),
    ('ISO', 'iso8859-9', "ISO 8859-9 Latin 5 (Turkish)", 65535, 'iso8859_9', ["Latin-5"], None),
    ('ISO', 'iso8859-10', "ISO 8859-10 Latin 6 (Nordic)", 65535, 'iso8859_10', ["Latin-6"], None),
    ('ISO', 'iso8859-11', "ISO 8859-11 Thai", 65535, 'iso8859_11', [], None),
    ('ISO', 'iso8859-13', "ISO 8859-13 Latin 7 (Baltic Rim)", 65535, 'iso8859_13', ["Latin-7"], None),
    ('ISO', 'iso8859-14', "ISO 8859-14 Latin 8 (Celtic)", 65535, 'iso8859_14', ["Latin-8"], None),
    ('ISO', 'iso8859-15', "ISO 8859-15 Latin 9", 65535, 'iso8859_15', ["Latin-9"], None),
    ('ISO', 'iso8859-16', "ISO 8859-16 Latin 10 (South-Eastern European)", 65535, 'iso8859_16', ["Latin-10"], None),
    ('ISO', 'koi8-r', "KOI8-R Cyrillic (Russian)", 65535, 'koi8_r', ["KOI8-R"], None),
    ('ISO', 'koi8-u', "KOI8-U Cyrillic (Ukrainian)", 65535, 'koi8_u', ["KOI8-U"], None),
    ('ISO', 'jisx0201', "JIS X 0201 Japanese Roman and Katakana", 65535, 'charmap:JIS_X0201', ["JIS X 0201"], None),
    ('ISO', 'viscii', "VISCII Vietnamese", 65535, 'charmap:VISCII', ["VISCII"], None),
    ('ISO', 'armscii8', "ARMSCII-8 Armenian", 65535, 'charmap:ARMSCII-8', ["ARMSCII-8"], None),
    ('ISO', 'georgian-ps', "Georgian PS", 65535, 'charmap:GEORGIAN-PS', ["GEORGIAN-PS"], None),
    ('ISO', 'georgian-academy', "Georgian Academy", 65535, 'charmap:GEORGIAN-ACADEMY', ["GEORGIAN-ACADEMY"], None),
    ('ISO', 'gost19768', "GOST 19768-74 Cyrillic", 65535, 'charmap:GOST_19768-74', ["GOST 19768-74"], None),
    ('EBCDIC', 'cp037', "EBCDIC 037 US/Canada", 65535, 'cp037', ["IBM 037"], None),
    ('EBCDIC', 'cp273', "EBCDIC 273 Germany", 65535, 'cp273', ["IBM 273"], None),
    ('EBCDIC', 'cp500', "EBCDIC 500 International", 65535, 'cp500', ["IBM 500"], None),
    ('EBCDIC', 'cp875', "EBCDIC 875 Greek", 65535, 'cp875', ["IBM 875"], None),
    ('EBCDIC', 'cp1026', "EBCDIC 1026 Turkish", 65535, 'cp1026', ["IBM 1026"], None),
    ('EBCDIC', 'cp1140', "EBCDIC 1140 US/Canada with Euro", 65535, 'cp1140', ["IBM 1140"], None),
]


def file_table(src):
    # Pages of the built-in names carry the built-in exceptions.
    if src == 'symbol':
        return list(SYMBOL)
    if src.startswith('charmap:'):
        t = charmap_table(src[8:])
        if src == 'charmap:JIS_X0201':
            # The katakana as iconv converts them: the half-width forms.
            sj = codec_table('shift_jis')
            for c in range(0xA1, 0xE0):
                t[c] = sj[c]
        return t
    if src in EXCEPTIONS and src != 'mac_roman_builtin':
        return source_table(src)
    return codec_table(src)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', newline='\n', encoding='latin-1') as f:
        f.write(text)


def gen_cpg_files():
    out = {}
    for folder, fname, name, pid, src, aliases, script in FILES:
        t = file_table(src)
        lines = ["%%%%KEROVIA CODEPAGE: %d; %s" % (pid, name)]
        if script is not None:
            lines.append("%%!Macintosh Script: %d" % script)
        for a in aliases:
            lines.append("%%!AKA: %s" % a)
        origin = ("glibc's charmap " + src[8:]) if src.startswith('charmap:') else ("Python's codec " + src)
        lines.append("# Generated by tools/gen_codepages.py from %s." % origin)
        lines.append("# code  Unicode")
        for c in range(256):
            if t[c] != UNDEF:
                lines.append("0x%02X 0x%04X" % (c, t[c]))
        out[os.path.join('data', 'codepage', folder, fname + '.cpg')] = "\n".join(lines) + "\n"
    return out


def c_rows(values, per=8, fmt="0x%04X"):
    rows = []
    for i in range(0, len(values), per):
        rows.append("    " + ", ".join(fmt % v for v in values[i:i + per]) + ",")
    return "\n".join(rows)


def gen_builtin_cpp():
    parts = ["// Generated by tools/gen_codepages.py from Python's codecs; do not edit.",
             "// The 28 built-in code pages: id, then the Unicode values of codes 0 to 255.",
             '#include "outline/font/CodePageTable.h"', "",
             "extern const int32_t kBuiltInCodePageData[kBuiltInCodePages][257];",
             "extern const char* const kBuiltInCodePageNames[kBuiltInCodePages];", "",
             "const char* const kBuiltInCodePageNames[kBuiltInCodePages] = {"]
    for name, pid, src in BUILTIN:
        parts.append('    %s,' % ('"%s"' % name if name else "nullptr"))
    parts.append("};")
    parts.append("")
    parts.append("const int32_t kBuiltInCodePageData[kBuiltInCodePages][257] = {")
    for name, pid, src in BUILTIN:
        t = source_table(src)
        parts.append("    // %s (%s)" % (name or "unnamed", src))
        parts.append("    {%d," % pid)
        parts.append(c_rows(t))
        parts.append("    },")
    parts.append("};")
    return "\n".join(parts) + "\n"


def mac_script_tables():
    tables = {}
    tables[0] = codec_table('mac_roman')
    g = codec_table('mac_greek')
    g[0xFF] = 0xF8A0  # the Greek table's own value for 0xFF
    tables[6] = g
    tables[7] = codec_table('mac_cyrillic')
    tables[29] = codec_table('mac_latin2')
    ascii_part = list(range(128))
    # Japanese: ASCII, 0x80 backslash, half-width katakana, three symbols.
    j = ascii_part + [UNDEF] * 128
    j[0x80] = 0x005C
    sj = codec_table('shift_jis')
    for c in range(0xA1, 0xE0):
        j[c] = sj[c]
    j[0xFD], j[0xFE], j[0xFF] = 0x00A9, 0x2122, 0x2026
    tables[1] = j
    # Chinese (both): 0x81-0x9F private-use stand-ins, 0xA0 no-break space.
    ch = ascii_part + [UNDEF] * 128
    for c in range(0x81, 0xA0):
        ch[c] = 0xF880 + (c - 0x81)
    ch[0xA0] = 0x00A0
    ch[0xFD], ch[0xFE], ch[0xFF] = 0x00A9, 0x2122, 0x2026
    tables[2] = list(ch)
    tables[25] = list(ch)
    # Korean: four symbols, 0x84-0x9B private-use stand-ins, lead bytes undefined.
    k = ascii_part + [UNDEF] * 128
    k[0x80], k[0x81], k[0x82], k[0x83] = 0x00A0, 0x20A9, 0x2010, 0x00A9
    for c in range(0x84, 0x9C):
        k[c] = 0xF800 + c
    k[0xFE], k[0xFF] = 0x2122, 0x2026
    tables[3] = k
    # Arabic: the Mac Arabic mapping without the script's own letters.
    a = codec_table('mac_arabic')
    tables[4] = [UNDEF if 0x600 <= v <= 0x6FF else v for v in a]
    # Hebrew: ASCII, the Latin letters of the Mac right-to-left encodings,
    # a few typographic marks; the script's own area undefined.
    h = list(a[:0xA0])
    h[0x8B] = 0x00E3
    h += [UNDEF] * 96
    for c, v in {0xC1: 0x201E, 0xC7: 0x00AB, 0xC8: 0x00BB, 0xC9: 0x2026, 0xCA: 0x00A0,
                 0xCE: 0x0152, 0xCF: 0x0153, 0xD0: 0x2013, 0xD1: 0x2014, 0xD2: 0x201C,
                 0xD3: 0x201D, 0xD4: 0x2018}.items():
        h[c] = v
    tables[5] = h
    return tables


def gen_mac_script_cpp():
    t = mac_script_tables()
    order = [0, 1, 2, 3, 4, 5, 6, 7, 25, 29]
    parts = ["// Generated by tools/gen_codepages.py from Python's codecs; do not edit.",
             "// Built-in tables of ten Macintosh scripts: 256 Unicode values each,",
             "// 0xFFFF where the byte has no single-byte character.",
             "#include <cstdint>", "",
             "extern const int16_t kMacScriptTableScripts[10];",
             "extern const uint16_t kMacScriptTableData[10][256];", "",
             "const int16_t kMacScriptTableScripts[10] = {%s};" % ", ".join(str(s) for s in order), "",
             "const uint16_t kMacScriptTableData[10][256] = {"]
    for s in order:
        parts.append("    // script %d" % s)
        parts.append("    {")
        parts.append(c_rows(t[s]))
        parts.append("    },")
    parts.append("};")
    return "\n".join(parts) + "\n"


def outputs():
    out = gen_cpg_files()
    out[os.path.join('outline', 'font', 'CodePageTableData.cpp')] = gen_builtin_cpp()
    out[os.path.join('bmpfont', 'MacScriptTableData.cpp')] = gen_mac_script_cpp()
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else ROOT
    for rel, text in outputs().items():
        write(os.path.join(root, rel), text)


if __name__ == '__main__':
    main()
