#pragma once
// TrueType alignment zones from the Type 1 alignment zones of a font.
class FONT;

// Replaces the top and bottom zone lists of the font's TrueType information
// by the zones of master 0's BlueValues (the first pair a bottom zone, the
// others top zones) and OtherBlues (bottom zones).
void BuildZonesFromBlues(FONT* font);
