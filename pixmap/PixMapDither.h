#pragma once
// The dithered copy of the colour-mode conversions ("Use dithering").
class CPixMap;

// Copies the source into a destination of the same size: an indexed
// destination (1 to 8 bits) of another colour model gets a Floyd-Steinberg
// error-diffused copy, transparent pixels taken as white; any other
// destination a plain copy.
void CopyDitheredPixels(const CPixMap& source, CPixMap& destination);
