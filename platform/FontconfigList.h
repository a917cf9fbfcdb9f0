#pragma once
// The walk over fontconfig's installed fonts that the family and face
// lists share.
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

// Calls visit with each installed font (of the family, when one is named),
// holding the objects asked for; nothing when fontconfig cannot start.
void ForEachInstalledFont(std::initializer_list<const char*> objects, const std::function<void(FcPattern*)>& visit,
                          const char* family = nullptr);

// TRUETYPE_FONTTYPE for TrueType and CFF outlines, DEVICE_FONTTYPE for other
// scalable fonts, RASTER_FONTTYPE for bitmap fonts.
int32_t InstalledFontType(FcPattern* font);
