#!/usr/bin/python3
"""Writes the stem hints of every glyph of Type 1 fonts as t1disasm (t1utils)
shows them (after t1ascii), for the Type 1 reader's agreement test.
Usage: outline_type1_stems.py FONT...

Per font "F <path>", then per glyph "G <name>" and, in the order the
charstring meets them (subroutines followed), "H pos width" and "V pos width"
for each stem (pos includes the side bearing; hstem3 and vstem3 give their
three stems) and "R" where othersubr 3 starts a new hint set; "X" alone for
a glyph whose charstring t1disasm could not decode."""
import re
import subprocess
import sys

TOKEN = re.compile(r"\S+")


def parse(text):
    subrs = {}
    glyphs = []
    lines = text.split("\n")
    i = 0
    in_chars = False
    while i < len(lines):
        line = lines[i]
        m = re.match(r"dup (\d+) \{\s*$", line)
        g = re.match(r"/(\S+) \{\s*$", line)
        if "/CharStrings" in line:
            in_chars = True
        if (m and not in_chars) or (g and in_chars):
            body = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith("}"):
                body.extend(TOKEN.findall(lines[i]))
                i += 1
            if m and not in_chars:
                subrs[int(m.group(1))] = body
            else:
                glyphs.append((g.group(1), body))
        i += 1
    return subrs, glyphs


OPERATORS = {"hstem", "vstem", "vmoveto", "rlineto", "hlineto", "vlineto", "rrcurveto", "closepath", "callsubr",
             "return", "hsbw", "endchar", "rmoveto", "hmoveto", "vhcurveto", "hvcurveto", "dotsection", "vstem3",
             "hstem3", "seac", "sbw", "div", "callothersubr", "pop", "setcurrentpoint"}


def run(body, subrs, state, out, depth=0):
    stack = state["stack"]
    if depth > 16:
        raise ValueError("subroutines too deep")
    for tok in body:
        if not re.match(r"^-?\d+$", tok) and tok not in OPERATORS:
            raise ValueError(tok)
        if re.match(r"^-?\d+$", tok):
            stack.append(int(tok))
            continue
        if tok == "callsubr":
            n = stack.pop()
            if run(subrs.get(n, []), subrs, state, out, depth + 1):
                return True
            continue
        if tok == "callothersubr":
            num = stack.pop()
            n = stack.pop()
            if num == 3:
                out.append("R")
            else:
                del stack[len(stack) - n:]
            continue
        if tok == "pop":
            continue
        if tok == "div":
            b = stack.pop()
            a = stack.pop()
            stack.append(int((a + b // 2) / b))
            continue
        if tok == "hsbw":
            state["sbx"] = stack[-2]
            state["sby"] = 0
        elif tok == "sbw":
            state["sbx"], state["sby"] = stack[-4], stack[-3]
        elif tok in ("hstem", "vstem"):
            kind = "H" if tok == "hstem" else "V"
            offset = state["sby"] if kind == "H" else state["sbx"]
            out.append("%s %d %d" % (kind, stack[-2] + offset, stack[-1]))
        elif tok in ("hstem3", "vstem3"):
            kind = "H" if tok == "hstem3" else "V"
            offset = state["sby"] if kind == "H" else state["sbx"]
            a = stack[-6:]
            for k in (2, 1, 0):  # the last stem first
                out.append("%s %d %d" % (kind, a[2 * k] + offset, a[2 * k + 1]))
        elif tok in ("return",):
            return False
        elif tok == "endchar":
            return True
        del stack[:]
    return False


def main():
    out = []
    for path in sys.argv[1:]:
        # t1disasm reads some binary programs wrongly; their hexadecimal
        # form (t1ascii) it reads whole.
        pfa = subprocess.run(["t1ascii", path], check=True, capture_output=True).stdout
        text = subprocess.run(["t1disasm"], input=pfa, capture_output=True).stdout.decode(
            "latin-1")
        subrs, glyphs = parse(text)
        out.append("F %s" % path)
        for name, body in glyphs:
            # A glyph that t1disasm could not decode is marked "X".
            lines = []
            try:
                run(body, subrs, {"stack": [], "sbx": 0, "sby": 0}, lines)
            except (ValueError, IndexError, ZeroDivisionError):
                lines = ["X"]
            out.append("G %s" % name)
            out.extend(lines)
    sys.stdout.write("\n".join(out) + "\n")


main()
