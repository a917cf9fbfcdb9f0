#!/bin/sh
# Makes the picture fixtures of the image-import tests with ImageMagick 6.
# The design, 12 x 10 pixels: white paper, a red box (1,1)-(4,3), a blue box
# (6,2)-(9,6) and black pixels at (0,9) and (11,9). The black-and-white
# forms threshold it: both boxes and both points become ink.
set -e
cd "$(dirname "$0")"
C=/usr/bin/convert
base() {
    $C -size 12x10 xc:white -fill red -draw "rectangle 1,1 4,3" -fill blue -draw "rectangle 6,2 9,6" \
        -fill black -draw "point 0,9" -draw "point 11,9" -alpha off "$@"
}
bw() { base -colorspace Gray -threshold 50% -type Bilevel -depth 1 "$@"; }
base -depth 8 png24:rgb24.png
base -depth 8 -quality 95 rgb.jpg
base -colorspace Gray -depth 8 -quality 95 gray.jpg
base -depth 8 -type TrueColor -compress none tiff:rgb24.tif
base -depth 8 -alpha set -channel A -fx "i==11&&j==0?0:1" +channel -type TrueColorAlpha -compress none tiff:rgba32.tif
base -depth 8 -type Palette -compress none tiff:palette2.tif
base -depth 8 -type Grayscale -compress none tiff:gray8.tif
base -depth 16 -type Grayscale -compress none tiff:gray16.tif
bw -define tiff:photometric=min-is-black -compress none tiff:bw_minisblack.tif
bw -compress group4 tiff:bw_miniswhite_g4.tif
base -depth 8 -endian MSB -type TrueColor -compress lzw tiff:rgb24_big.tif
base -depth 8 -type TrueColor bmp3:rgb24.bmp
base -depth 8 -type Palette bmp3:palette4.bmp
bw bmp3:bw1.bmp
base -depth 8 -type Palette -compress RLE bmp3:rle8.bmp
base -depth 8 -alpha set -type TrueColorAlpha bmp:rgba32_v5.bmp
base gif:plain.gif
# GIFs with chosen palettes: see make_gifs.py.
/usr/bin/python3 make_gifs.py
