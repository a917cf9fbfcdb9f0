#!/usr/bin/env python3
"""Writes the ready form of the shipped code pages and glyph-name table.

Usage: gen_ready_catalogues.py <data folder> <output .cpp> <MacScriptTableData.cpp>

For each code-page file of <data>/codepage and for <data>/mapping/STANDARD.NAM
the output holds the file's bytes and what reading them gives: a page's
header lines, its 256 values and the Macintosh script its values point to;
the name table's names in number order, their values, the sorted order and
the primary name of each value. The program uses a ready form only for a
file whose bytes equal the ones kept here, and reads any other file as
before. A file using a line this script does not read is left out (read at
run time), so a ready form never guesses.
"""
import bisect
import os
import re
import sys

HEX = "0123456789abcdefABCDEF"


def lines_of(data):
    """The lines as the data-file reader splits them (CR, LF or CR LF)."""
    out = []
    pos, n = 0, len(data)
    while pos < n:
        end = pos
        while end < n and data[end] not in (13, 10):
            end += 1
        out.append(data[pos:end])
        pos = end
        if pos < n:
            pos += 2 if data[pos] == 13 and pos + 1 < n and data[pos + 1] == 10 else 1
    return out


def short_hex(text, max_digits):
    """'0x' and 1..max_digits hex digits not followed by another: (value, rest) or None."""
    if len(text) < 3 or text[0] != "0" or text[1] not in "xX":
        return None
    k = 2
    while k < len(text) and text[k] in HEX:
        if k - 2 == max_digits:
            return None
        k += 1
    if k == 2:
        return None
    return int(text[2:k], 16), text[k:]


def plain_mapping(line):
    first = short_hex(line, 2)
    if first is None:
        return None
    code, rest = first
    if not rest or rest[0] not in " \t":
        return None
    rest = rest.lstrip(" \t")
    second = short_hex(rest, 4)
    if second is None:
        return None
    return code, second[0]


def read_code_page(data):
    """The ready form of a code-page file, or None when a line is not one read here."""
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        return None
    lines = lines_of(data)
    if not lines or any(len(l) > 250 or 0 in l for l in lines):
        return None
    lines = [l.decode("ascii") for l in lines]
    if not lines[0].startswith("%%KEROVIA CODEPAGE: "):
        return None
    header = []  # (kind, text, value)
    unicode = [0xFFFF] * 256
    for raw in lines[1:]:
        plain = plain_mapping(raw)
        if plain is not None:
            unicode[plain[0]] = plain[1]
            continue
        line = raw.lstrip("".join(chr(c) for c in range(1, 33)))
        if not line or line[0] == "#":
            continue
        if line[0] != "%":
            return None
        if line.startswith("%!AKA:"):
            alias = line[6:].lstrip("".join(chr(c) for c in range(1, 33)))
            header.append(("A", alias[:79], 0))
        elif line.startswith("%!Macintosh Script:"):
            m = re.fullmatch(r"[ \t]*([0-9]{1,5})[ \t]*", line[19:])
            if not m:
                return None
            value = int(m.group(1)) & 0xFFFF
            header.append(("S", "", value - 0x10000 if value >= 0x8000 else value))
        elif line.startswith("%%GROUP:") or line.startswith("%%PCLSet:"):
            return None  # changes the program-wide group list: read at run time
    return header, unicode


def mac_script_tables(source):
    text = open(source, encoding="utf-8").read()
    scripts = [int(v) for v in re.search(r"kMacScriptTableScripts\[\d+\] = \{([^}]*)\}", text).group(1).split(",")]
    body = text[re.search(r"kMacScriptTableData\[\d+\]\[256\] = \{", text).end() :]
    blocks = re.findall(r"\{([^{}]*)\}", body)
    tables = {}
    for script, block in zip(scripts, blocks):
        values = [int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]+", block)]
        assert len(values) == 256, (script, len(values))
        tables[script] = values
    return tables


def detect_mac_script(unicode, tables):
    distinct = set(unicode)
    best_score, best, best_has_table = 0, 0, False
    for s in range(32):
        t = tables.get(s)
        if t is None:
            continue
        undefined = sum(1 for v in t if v == 0xFFFF)
        values = set(v for v in t if v != 0xFFFF)
        common = len(distinct & values)
        score = 1000 - undefined - (len(distinct) + len(values) - 2 * common)
        if score > best_score or (not best_has_table and score == best_score and score > 0):
            best_score, best, best_has_table = score, s, True
    return best if best_has_table else 0


NAME_STOP = b"\0 \t\n\r\x0b\x0c"


def read_name_table(data):
    """The ready form of a glyph-name table read into an empty table, or None."""
    lines = lines_of(data)
    if not lines or not lines[0][:255].startswith(b"%%KEROVIA NAMETABLE"):
        return None
    entries = []  # (name, value, alternative)
    for line in lines[1:]:
        if len(line) > 2000:
            return None
        if line[:1] == b"%":
            continue
        m = re.match(rb"0[xX]([0-9A-Fa-f]{1,4})[ \t]+([^\0 \t\n\r\x0b\x0c]+)", line)
        if m and not (len(line) > m.end(1) and line[m.end(1)] in HEX.encode()):
            value, name = int(m.group(1), 16), m.group(2)
        elif line.strip(b" \t") == b"" or line.lstrip(b" \t")[:1] == b"#":
            continue
        else:
            return None
        alternative = name[:1] == b"!"
        if alternative:
            name = name[1:]
        if not name:
            continue
        entries.append((name, value, alternative))
    order = sorted(range(len(entries)), key=lambda i: entries[i][0])  # stable, bytewise
    first = [0] * len(entries)
    k = 0
    while k < len(order):
        j = k
        while j < len(order) and entries[order[j]][0] == entries[order[k]][0]:
            first[order[j]] = order[k]
            j += 1
        k = j
    if len(entries) > 0xFFFE:
        return None
    names, values, numbers = [], [], [0] * len(entries)
    primary = {}
    for i, (name, value, alternative) in enumerate(entries):
        if first[i] == i:
            names.append(name)
            values.append(value)
            numbers[i] = len(names)
        number = numbers[first[i]]
        if number and not alternative and value not in primary:
            primary[value] = number
    sorted_numbers = [numbers[i] for i in order if first[i] == i and numbers[i]]
    # Control values without a primary name get one of their own, uniXXXX.
    number_of = {n: k + 1 for k, n in enumerate(names)}
    for v in range(32):
        if v in primary:
            continue
        name = b"uni%04X" % v
        number = number_of.get(name, 0)
        if not number and len(names) < 0xFFFE:
            names.append(name)
            values.append(v)
            number = number_of[name] = len(names)
            keys = [names[k - 1] for k in sorted_numbers]
            sorted_numbers.insert(bisect.bisect_left(keys, name), number)
        if number:
            primary[v] = number
    index = [0] * 65536
    for v, number in primary.items():
        index[v] = number
    return names, values, sorted_numbers, index


def c_bytes(data):
    """A C string literal of the bytes, split over lines."""
    out, line = [], []
    width = 0
    for b in data:
        if b == 10:
            piece = "\\n"
        elif 32 <= b < 127 and b not in (34, 92, 63):
            piece = chr(b)
        else:
            piece = "\\%03o" % b
        line.append(piece)
        width += len(piece)
        if b == 10 or width > 100:
            out.append('"' + "".join(line) + '"')
            line, width = [], 0
    if line:
        out.append('"' + "".join(line) + '"')
    return "\n    ".join(out) if out else '""'


def c_text(text):
    return '"' + "".join(c if 32 <= ord(c) < 127 and c not in '"\\?' else "\\%03o" % ord(c) for c in text) + '"'


def main():
    data_dir, output, mac_source = sys.argv[1:4]
    tables = mac_script_tables(mac_source)
    pages = []
    root = os.path.join(data_dir, "codepage")
    for folder, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        for name in sorted(files):
            if not name.lower().endswith(".cpg"):
                continue
            data = open(os.path.join(folder, name), "rb").read()
            ready = read_code_page(data)
            if ready is not None:
                pages.append((data, ready))
    out = ["// Generated by tools/gen_ready_catalogues.py from the data folder: do not edit.",
           '#include "bmpfont/ReadyCatalogues.h"', "", "namespace", "{"]
    for i, (data, (header, unicode)) in enumerate(pages):
        out.append("const char kPageBytes%d[] =\n    %s;" % (i, c_bytes(data)))
        if header:
            out.append("const SReadyHeaderLine kPageLines%d[] = {%s};" % (
                i, ", ".join("{'%s', %s, %d}" % (k, c_text(t), v) for k, t, v in header)))
        out.append("const uint16_t kPageValues%d[256] = {%s};" % (i, ", ".join("0x%04X" % v for v in unicode)))
    out.append("} // namespace")
    out.append("")
    out.append("const SReadyCodePage kReadyCodePages[] = {")
    for i, (data, (header, unicode)) in enumerate(pages):
        out.append("    {kPageBytes%d, %d, %s, %d, kPageValues%d, %d}," % (
            i, len(data), "kPageLines%d" % i if header else "nullptr", len(header), i,
            detect_mac_script(unicode, tables)))
    if not pages:
        out.append("    {nullptr, 0, nullptr, 0, nullptr, 0},")
    out.append("};")
    out.append("const size_t kReadyCodePageCount = %d;" % len(pages))
    out.append("const int16_t kIdentityPageScript = %d;" % detect_mac_script(list(range(256)), tables))
    out.append("")

    path = os.path.join(data_dir, "mapping", "STANDARD.NAM")
    names = None
    if os.path.exists(path):
        data = open(path, "rb").read()
        names = read_name_table(data)
    if names is None:
        out.append("const SReadyNameTable kReadyNameTable = {nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr};")
    else:
        table, values, order, primary = names
        out.append("namespace")
        out.append("{")
        out.append("const char kNameBytes[] =\n    %s;" % c_bytes(data))
        # One text of the names, each ended by a zero, and where each starts:
        # no pointer to relocate when the program starts.
        offsets, at = [], 0
        for n in table:
            offsets.append(at)
            at += len(n) + 1
        out.append("const char kNameText[] =\n    %s;" % c_bytes(b"".join(n + b"\0" for n in table)))
        out.append("const uint32_t kNameOffsets[] = {%s};" % ", ".join(str(o) for o in offsets))
        out.append("const uint16_t kNameValues[] = {%s};" % ", ".join("0x%04X" % v for v in values))
        out.append("const uint16_t kSortedNumbers[] = {%s};" % ", ".join(str(n) for n in order))
        rows = [", ".join(str(n) for n in primary[k : k + 32]) for k in range(0, 65536, 32)]
        out.append("const uint16_t kValueIndex[65536] = {\n    %s};" % ",\n    ".join(rows))
        out.append("} // namespace")
        out.append("const SReadyNameTable kReadyNameTable = {kNameBytes, %d, kNameText, kNameOffsets, kNameValues, %d, kSortedNumbers, %d, "
                   "kValueIndex};" % (len(data), len(table), len(order)))
    text = "\n".join(out) + "\n"
    if os.path.exists(output) and open(output, encoding="ascii").read() == text:
        return
    with open(output, "w", encoding="ascii") as f:
        f.write(text)


if __name__ == "__main__":
    main()
