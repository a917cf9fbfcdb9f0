#!/usr/bin/python3
"""A copy of a font whose substitutions are an AAT 'morx' table instead of
GSUB and GPOS: one chain with two noncontextual subtables, "a b" -> "A B"
under the common ligatures (feature type 1, setting 2, on by default) and
"c" -> "C" under small capitals (type 3, setting 4, off by default).
With "ligature", the chain holds one ligature subtable under the common
ligatures instead: a state machine that joins f i, f l, f f i and f f l into
fi, fl, uniFB03 and uniFB04 (of DejaVu Sans).

usage: outline_morx_fixture.py font out [ligature]
"""
import sys

from fontTools.ttLib import TTFont

XML = """<?xml version="1.0" encoding="UTF-8"?>
<ttFont sfntVersion="\\x00\\x01\\x00\\x00" ttLibVersion="4.38">
  <morx>
    <Version value="2"/>
    <Reserved value="0"/>
    <MorphChain index="0">
      <DefaultFlags value="0x00000001"/>
      <MorphFeature index="0">
        <FeatureType value="1"/>
        <FeatureSetting value="2"/>
        <EnableFlags value="0x00000001"/>
        <DisableFlags value="0xFFFFFFFE"/>
      </MorphFeature>
      <MorphFeature index="1">
        <FeatureType value="3"/>
        <FeatureSetting value="4"/>
        <EnableFlags value="0x00000002"/>
        <DisableFlags value="0xFFFFFFFD"/>
      </MorphFeature>
      <MorphSubtable index="0">
        <TextDirection value="Any"/>
        <ProcessingOrder value="LayoutOrder"/>
        <SubFeatureFlags value="0x00000001"/>
        <NoncontextualMorph>
          <Substitution>
            <Lookup glyph="a" value="A"/>
            <Lookup glyph="b" value="B"/>
          </Substitution>
        </NoncontextualMorph>
      </MorphSubtable>
      <MorphSubtable index="1">
        <TextDirection value="Any"/>
        <ProcessingOrder value="LayoutOrder"/>
        <SubFeatureFlags value="0x00000002"/>
        <NoncontextualMorph>
          <Substitution>
            <Lookup glyph="c" value="C"/>
          </Substitution>
        </NoncontextualMorph>
      </MorphSubtable>
    </MorphChain>
  </morx>
</ttFont>
"""


def transition(cls, new_state, flags="", actions=()):
    """One transition; actions are (glyph index delta, store) pairs."""
    out = ['<Transition onGlyphClass="%d"><NewState value="%d"/>' % (cls, new_state)]
    if flags:
        out.append('<Flags value="%s"/>' % flags)
    for delta, store in actions:
        out.append('<Action GlyphIndexDelta="%d"%s/>' % (delta, ' Flags="Store"' if store else ""))
    out.append("</Transition>")
    return "".join(out)


def ligature_xml(font):
    gid = font.getGlyphID
    f, i, l = gid("f"), gid("i"), gid("l")
    # Component table: 0 i, 1 l, 2 the f of a two-glyph ligature, 3 and 4
    # the second and first f of a three-glyph one; ligature = sum of the values.
    components = [0, 1, 0, 2, 0]
    ligatures = ["fi", "fl", "uniFB03", "uniFB04"]
    two = lambda last: [(last, False), (2 - f, True)]
    three = lambda last: [(last, False), (3 - f, False), (4 - f, True)]
    states = []
    for s in range(4):
        row = []
        for cls in range(7):
            if cls == 4 and s < 2:
                row.append(transition(cls, 2, "SetComponent"))
            elif cls == 4:
                row.append(transition(cls, 3, "SetComponent"))
            elif cls in (5, 6) and s >= 2:
                last = -i if cls == 5 else 1 - l
                row.append(transition(cls, 0, "SetComponent", two(last) if s == 2 else three(last)))
            else:
                row.append(transition(cls, 0))
        states.append('<State index="%d">%s</State>' % (s, "".join(row)))
    body = ['<GlyphClass glyph="f" value="4"/>', '<GlyphClass glyph="i" value="5"/>',
            '<GlyphClass glyph="l" value="6"/>'] + states
    body.append("<LigComponents>%s</LigComponents>" % "".join(
        '<LigComponent index="%d" value="%d"/>' % (n, v) for n, v in enumerate(components)))
    body.append("<Ligatures>%s</Ligatures>" % "".join(
        '<Ligature index="%d" glyph="%s"/>' % (n, g) for n, g in enumerate(ligatures)))
    subtable = ('<MorphSubtable index="0"><TextDirection value="Any"/>'
                '<ProcessingOrder value="LayoutOrder"/><SubFeatureFlags value="0x00000001"/>'
                '<LigatureMorph><StateTable>%s</StateTable></LigatureMorph></MorphSubtable>' % "".join(body))
    start = XML.index('      <MorphFeature index="1">')
    end = XML.index("    </MorphChain>")
    return XML[:start] + subtable + "\n" + XML[end:]


def main():
    font = TTFont(sys.argv[1])
    path = sys.argv[2] + ".ttx"
    with open(path, "w") as f:
        f.write(ligature_xml(font) if sys.argv[3:] == ["ligature"] else XML)
    font.importXML(path)
    for tag in ("GSUB", "GPOS", "GDEF", "kern"):
        if tag in font:
            del font[tag]
    font.save(sys.argv[2])


if __name__ == "__main__":
    main()
