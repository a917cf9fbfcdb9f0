#!/usr/bin/python3
"""A copy of a font whose substitutions are an AAT 'morx' table instead of
GSUB and GPOS: one chain with two noncontextual subtables, "a b" -> "A B"
under the common ligatures (feature type 1, setting 2, on by default) and
"c" -> "C" under small capitals (type 3, setting 4, off by default).

usage: outline_morx_fixture.py font out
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


def main():
    font = TTFont(sys.argv[1])
    path = sys.argv[2] + ".ttx"
    with open(path, "w") as f:
        f.write(XML)
    font.importXML(path)
    for tag in ("GSUB", "GPOS", "GDEF", "kern"):
        if tag in font:
            del font[tag]
    font.save(sys.argv[2])


if __name__ == "__main__":
    main()
