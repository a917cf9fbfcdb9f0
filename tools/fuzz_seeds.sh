#!/usr/bin/env bash
# Makes seed files for the fuzz targets from real files and independent tools
# (bdftopcf, pcf2bdf, fontforge, fontTools, ImageMagick, libtiff tools), and
# through the program's own writers (the seed maker of a build) for the
# targets whose inputs only the program writes, one folder per target under
# the output folder. The seeds are then minimised into fuzz/corpus/<target>/
# with libFuzzer's -merge=1 (tools/fuzz_campaign.py --merge --seeds <folder>).
#
#   tools/fuzz_seeds.sh [output folder] [build folder]
#       (default build/fuzz-seeds, and build/fuzz or else build/asan)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$here/build/fuzz-seeds}")"
build="${2:-}"
if [ -z "$build" ]; then
  build="$here/build/fuzz"
  [ -x "$build/fuzz/fuzz_seed_maker" ] || build="$here/build/asan"
fi
maker="$(realpath -m "$build")/fuzz/fuzz_seed_maker"
py=/usr/bin/python3
misc=/usr/share/fonts/X11/misc
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
seed() { mkdir -p "$out/$1"; cp "$2" "$out/$1/${3:-$(basename "$2")}"; }
cd "$work"

# BDF fonts cut to a few glyphs (digits, some letters, punctuation), from the
# X11 misc fonts through pcf2bdf.
cut_bdf() { # in.bdf out.bdf
  "$py" - "$1" "$2" <<'EOF'
import re, sys
s = open(sys.argv[1], encoding='latin-1').read()
head, rest = s.split('STARTCHAR', 1)
chars = ['STARTCHAR' + c.split('ENDFONT')[0] for c in ('STARTCHAR' + rest).split('STARTCHAR')[1:]]
keep = [c for c in chars if re.search(r'ENCODING (3[2-9]|4[0-9]|6[5-9]|9[7-9]|2[0-9][0-9])\n', c)][:24]
head = re.sub(r'CHARS \d+', 'CHARS %d' % len(keep), head)
open(sys.argv[2], 'w', encoding='latin-1').write(head + ''.join(keep) + 'ENDFONT\n')
EOF
}
for f in 4x6-ISO8859-1 5x7-ISO8859-1 6x13B-ISO8859-1 9x15-ISO8859-5 10x20-ISO8859-1; do
  [ -f "$misc/$f.pcf.gz" ] || continue
  zcat "$misc/$f.pcf.gz" > full.pcf
  pcf2bdf -o full.bdf full.pcf
  cut_bdf full.bdf "$f.bdf"
  seed formats_bdf "$f.bdf"
done
# PCF files of every padding, scan unit and byte/bit order, and their BDF
# made back by pcf2bdf.
for opts in "-p1 -u1 -m -M" "-p2 -u2 -l -L" "-p4 -u4 -m -L" "-p8 -u4 -l -M" "-p4 -u1 -m -M -t" "-p1 -u2 -l -L -i"; do
  name="small$(echo "$opts" | tr -d ' -').pcf"
  bdftopcf $opts -o "$name" 5x7-ISO8859-1.bdf
  seed formats_pcf "$name"
  pcf2bdf -o back.bdf "$name"
  seed formats_bdf back.bdf "${name%.pcf}.bdf"
done

# Windows FNT and FON, Palm database and bitmap-only sfnt from fontforge.
for f in 4x6-ISO8859-1 6x13B-ISO8859-1; do
  fontforge -lang=ff -c 'Open($1); Generate($2 + ".fnt", "fnt"); Generate($2 + ".fon", "fon"); Generate($2 + ".pdb", "palm"); Generate($2 + ".otb", "otb"); Generate($2 + "b.ttf", "ttf")' \
    "$f.bdf" "$f" > /dev/null 2>&1 || true
  for x in "$f"*.fnt; do [ -f "$x" ] && seed formats_fnt "$x"; done
  [ -f "$f.fon" ] && { seed formats_winres "$f.fon"; seed fontdoc_family_files "$f.fon"; }
  [ -f "$f.pdb" ] && { seed formats_palm "$f.pdb"; seed fontdoc_family_files "$f.pdb"; }
  for x in "$f.otb" "${f}b.ttf"; do
    [ -f "$x" ] && { seed formats_bitmap_sfnt "$x"; seed fontdoc_family_files "$x"; seed sfnt_font "$x"; }
  done
done

# DejaVu cut to a few glyphs with fontTools, whole and table by table (the
# table target takes a table kind byte and a glyph count byte first).
"$py" -m fontTools.subset "$dejavu" --text="Ag" --no-hinting --output-file=dejavu-ag.ttf
"$py" -m fontTools.subset "$dejavu" --text="i" --output-file=dejavu-i-hinted.ttf
for x in dejavu-ag.ttf dejavu-i-hinted.ttf; do
  seed sfnt_font "$x"
  seed outline_font "$x"
  seed fontdoc_family_files "$x"
done
"$py" - dejavu-ag.ttf "$out/sfnt_tables" <<'EOF'
import os, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
kinds = ['cmap', 'head', 'hhea', 'vhea', 'maxp', 'hmtx', 'vmtx', 'loca', 'cvt ', 'fpgm', 'gasp', 'hdmx',
         'LTSH', 'PCLT', 'VDMX', 'EBLC', 'EBSC', 'bhed', 'kern', 'name', 'OS/2', 'post', 'glyf']
os.makedirs(sys.argv[2], exist_ok=True)
n = f['maxp'].numGlyphs
for i, tag in enumerate(kinds):
    if tag in f.reader:
        data = f.reader[tag]
        open(os.path.join(sys.argv[2], 'dejavu-' + tag.strip().replace('/', '')), 'wb').write(bytes([i, n]) + data)
EOF

# Pictures from ImageMagick (and tiffcp for the TIFF compressions).
convert -size 12x9 gradient:red-blue -draw "point 3,3" base.png
convert base.png -type Palette pal.png
convert base.png -colorspace Gray gray.png
convert base.png -monochrome mono.png
convert base.png -alpha set -channel A -evaluate set 50% rgba.png
convert base.png -interlace PNG interlaced.png
for x in pal gray mono rgba interlaced; do seed pixmap_png "$x.png"; seed imageimport_pictures "$x.png"; done
convert base.png -quality 75 colour.jpg
convert gray.png -quality 50 gray.jpg
convert base.png -interlace JPEG progressive.jpg
convert base.png -compress none rgb.tif
convert mono.png -compress Group4 g4.tif
convert pal.png -type Palette -compress LZW pal.tif
convert gray.png -depth 16 gray16.tif
convert base.png -endian MSB -compress none big.tif
convert base.png gif.gif
convert base.png -interlace GIF interlaced.gif
convert base.png -type Palette -colors 16 -compress RLE bmp3:rle.bmp 2>/dev/null || true
convert base.png -type Palette -compress RLE bmp3:rle8.bmp
convert mono.png -type Bilevel bmp3:mono.bmp
convert base.png -type TrueColor bmp3:rgb24.bmp
convert base.png -alpha set -define bmp:format=bmp4 rgba32.bmp
convert base.png -define bmp:subtype=RGB565 rgb565.bmp
for x in colour.jpg gray.jpg progressive.jpg rgb.tif g4.tif pal.tif gray16.tif big.tif gif.gif interlaced.gif \
         rle.bmp rle8.bmp mono.bmp rgb24.bmp rgba32.bmp rgb565.bmp; do
  [ -f "$x" ] && seed imageimport_pictures "$x"
done
# Outline fonts: DejaVu and URW cut to a few glyphs with fontTools, whole
# (sfnt container and OpenType import), and their layout, kern and CFF
# tables alone.
urw=/usr/share/fonts/opentype/urw-base35
t1=/usr/share/fonts/type1/urw-base35
"$py" -m fontTools.subset "$dejavu" --text="AVTafiflé" --layout-features='*' --output-file=dejavu-layout.ttf
"$py" -m fontTools.subset "$urw/NimbusSans-Regular.otf" --text="AVTo" --layout-features='*' --output-file=nimbus-avto.otf
"$py" -m fontTools.subset "$urw/C059-Italic.otf" --text="fifl" --layout-features='*' --output-file=c059-fi.otf
for x in dejavu-layout.ttf nimbus-avto.otf c059-fi.otf; do seed outline_sfnt_font "$x"; done
"$py" - "$out" dejavu-layout.ttf nimbus-avto.otf c059-fi.otf <<'EOF'
import os, sys
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
out = sys.argv[1]
tables = {'GDEF': 'outline_layout_gdef', 'GPOS': 'outline_layout_gpos', 'GSUB': 'outline_layout_gsub',
          'CFF ': 'outline_cff', 'kern': 'outline_layout_kern'}
for path in sys.argv[2:]:
    f = TTFont(path)
    # A format-0 kern table made from a few pairs of the font's glyphs.
    names = f.getGlyphOrder()[1:5]
    kern = newTable('kern')
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.coverage, sub.format = 0, 1, 0
    sub.kernTable = {(a, b): -10 * (i + 1) for i, (a, b) in enumerate(zip(names, names[1:]))}
    kern.kernTables = [sub]
    f['kern'] = kern
    for tag, target in tables.items():
        if tag in f:
            os.makedirs(os.path.join(out, target), exist_ok=True)
            name = os.path.splitext(os.path.basename(path))[0] + '-' + tag.strip()
            open(os.path.join(out, target, name), 'wb').write(f.getTableData(tag))
EOF

# Type 1 fonts cut to a few glyphs by fontforge, as PFA and PFB with a PFM,
# and AFM files cut to a few glyphs and pairs.
for f in NimbusSans-Regular URWBookman-Light; do
  fontforge -lang=ff -c 'Open($1); Select("A"); SelectMore("V"); SelectMore("o"); SelectMore("T"); SelectInvert(); Clear(); Generate($2 + ".pfa"); Generate($2 + ".pfb", "", 0x02)' \
    "$t1/$f.t1" "$f" > /dev/null 2>&1 || true
  for x in "$f.pfa" "$f.pfb"; do [ -f "$x" ] && seed outline_type1 "$x"; done
  [ -f "$f.pfm" ] && seed outline_metric_files "$f.pfm"
  "$py" - "$t1/$f.afm" "$f-cut.afm" <<'EOF'
import re, sys
keep = {'A', 'V', 'o', 'T', 'space'}
out = []
for line in open(sys.argv[1], encoding='latin-1'):
    m = re.search(r'\bN (\S+) ;', line)
    if line.startswith('C ') and (not m or m.group(1) not in keep):
        continue
    if line.startswith('KPX ') and not set(line.split()[1:3]) <= keep:
        continue
    out.append(line)
open(sys.argv[2], 'w', encoding='latin-1').write(''.join(out))
EOF
  seed outline_metric_files "$f-cut.afm"
done
# Glyph outlines, stems, named glyph sets and the scanning product's
# documents, written by the program itself: URW Type 1 and OpenType fonts
# and DejaVu cut to a few glyphs (its accented letters are composites), and
# lines of text and icons as pictures.
"$py" -m fontTools.subset "$dejavu" --text="AÁOBHgeso8&´" --glyph-names --output-file=dejavu-composites.ttf
fonts=(dejavu-composites.ttf "$urw/NimbusSans-Regular.otf" "$urw/C059-Italic.otf")
for f in NimbusSans-Regular NimbusRoman-Italic URWBookman-Light C059-Bold Z003-MediumItalic NimbusMonoPS-Bold; do
  [ -f "$t1/$f.t1" ] && fonts+=("$t1/$f.t1")
done
pictures=()
for text in "Abc 123" "gjpqy" "HELLO, World!"; do
  name="text-${#pictures[@]}.png"
  convert -font "$dejavu" -pointsize 18 label:"$text" -monochrome "$name"
  pictures+=("$name")
done
for icon in 16x16/legacy/accessories-character-map-symbolic.symbolic 48x48/mimetypes/text-x-generic; do
  [ -f "/usr/share/icons/Adwaita/$icon.png" ] && { cp "/usr/share/icons/Adwaita/$icon.png" "icon-${#pictures[@]}.png"; pictures+=("icon-${#pictures[@]}.png"); }
done
"$maker" "$out" "${fonts[@]}" "${pictures[@]}"
# Glyphs saved as EPS by fontforge, the other writer the EPS reader meets.
for f in NimbusSans-Regular C059-Italic; do
  fontforge -lang=ff -c 'Open($1); Select("A"); SelectMore("g"); SelectMore("ampersand"); Export("'"$out"'/outline_eps/ff-'"$f"'-%n.eps")' \
    "$t1/$f.t1" > /dev/null 2>&1 || true
done
# The scanning product's documents of the test scripts (both versions).
python3 "$here/tests/imageimport/scripts/make_wkd_documents.py" wkd > /dev/null
for x in wkd/*.wk wkd/*.wkd; do [ -f "$x" ] && seed imageimport_wkd "$x" "script-$(basename "$x")"; done
echo "seeds in $out"
