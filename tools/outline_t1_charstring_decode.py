#!/usr/bin/python3
"""Decodes Type 1 charstrings with fontTools' T1CharString, for the hint
replacement test.
Usage: outline_t1_charstring_decode.py FILE

FILE holds per glyph "G name", "P hex" (the program) and "S hex" lines (its
subroutines, numbered from 0). Prints per glyph "G name", then in program
order "H pos width" / "V pos width" for each stem and "R k" where othersubr 3
and a subroutine call switch to the next hint set after k path operators
(that set's stems follow),
then the outline the charstring draws: "M x y", "L x y", "C x1 y1 x2 y2 x3 y3",
"Z"; "X message" when decoding failed."""
import sys

from fontTools.misc.psCharStrings import T1CharString
from fontTools.pens.recordingPen import RecordingPen


PATH = {"rmoveto", "hmoveto", "vmoveto", "rlineto", "hlineto", "vlineto", "rrcurveto", "vhcurveto",
        "hvcurveto", "closepath"}


def stems(program, subrs, out, drawn=None):
    stack = []
    replacing = False
    for token in program:
        if not isinstance(token, str):
            stack.append(token)
            continue
        if token in PATH and drawn is not None:
            drawn[0] += 1
        if token in ("hstem", "vstem"):
            out.append("%s %d %d" % ("H" if token == "hstem" else "V", stack[-2], stack[-1]))
        elif token == "callothersubr":
            # othersubr 3 leaves its argument, the subroutine number, for
            # the pop and callsubr that follow.
            replacing = len(stack) >= 3 and stack[-1] == 3
            stack = stack[:-2] if replacing else []
            continue
        elif token == "callsubr":
            if replacing:
                out.append("R %d" % drawn[0])
            index = stack[-1]
            subrs[index].decompile()
            stems(subrs[index].program, subrs, out)
            replacing = False
        if token != "pop":
            stack = []


def main():
    glyphs = []
    for line in open(sys.argv[1]):
        tag, _, rest = line.strip().partition(" ")
        if tag == "G":
            glyphs.append([rest, "", []])
        elif tag == "P":
            glyphs[-1][1] = rest
        elif tag == "S":
            glyphs[-1][2].append(rest)
    for name, program, subrs in glyphs:
        print("G " + name)
        try:
            subrs = [T1CharString(bytes.fromhex(s)) for s in subrs]
            for s in subrs:
                s.subrs = subrs
            cs = T1CharString(bytes.fromhex(program), subrs=subrs)
            cs.decompile()
            out = []
            stems(cs.program, subrs, out, [0])
            pen = RecordingPen()
            cs.draw(pen)
            for op, args in pen.value:
                if op == "moveTo":
                    out.append("M %d %d" % args[0])
                elif op == "lineTo":
                    out.append("L %d %d" % args[0])
                elif op == "curveTo":
                    out.append("C " + " ".join("%d %d" % p for p in args))
                elif op == "closePath":
                    out.append("Z")
            print("\n".join(out))
        except Exception as e:  # a charstring fontTools cannot decode
            print("X %s" % e)


if __name__ == "__main__":
    main()
