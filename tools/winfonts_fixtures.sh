#!/bin/sh
# Makes the Windows font fixtures with independent tools: FontForge turns two
# xfonts-base PCF fonts into FNT files and a FON set; mingw windres and ld put
# the two FNT files into a 64-bit PE resource DLL (FONT ids 5 and 9).
# Needs fontforge, xfonts-base and binutils-mingw-w64-x86-64.
set -e
repo=$(cd "$(dirname "$0")/.." && pwd)
fnt="$repo/tests/data/formats/fnt"
fon="$repo/tests/data/formats/fon"
misc=/usr/share/fonts/X11/misc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$fnt" "$fon"
cd "$work"
fontforge -lang=ff -c 'Open($1); Generate($2, "fnt"); Generate($3, "fon")' \
    "$misc/5x7-ISO8859-1.pcf.gz" a.fnt a.fon >/dev/null 2>&1
fontforge -lang=ff -c 'Open($1); Generate($2, "fnt")' "$misc/6x10-ISO8859-1.pcf.gz" b.fnt >/dev/null 2>&1
cp a-7.fnt "$fnt/ff-5x7.fnt"
cp b-10.fnt "$fnt/ff-6x10.fnt"
cp a.fon "$fon/ff-5x7.fon"
# windres runs a C preprocessor; this file needs none.
printf '#!/bin/sh\nfor a; do f="$a"; done\ncat "$f"\n' > pp.sh
chmod +x pp.sh
printf '5 FONT "a-7.fnt"\n9 FONT "b-10.fnt"\n' > fonts.rc
x86_64-w64-mingw32-windres --preprocessor=./pp.sh fonts.rc -O coff -o fonts.o
x86_64-w64-mingw32-ld --dll -e 0 -o "$fon/windres-fonts.dll" fonts.o
