#pragma once
// Lumiglyph files to and from bitmap fonts: each font is one size (ppm) of
// the file; every glyph is described once, with one image per size whose
// picture is a 32-bit PNG embedded as a MIME part.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBmpFont;

// The family's texts and version of the header.
struct SLumiglyphHeader
{
    std::string fullName;      // "full_name"
    std::string version;       // "version" (the project's long version)
    int32_t verHi = 0, verLo = 0, verFix = 0;
    int32_t stage = 4, stageNumber = 0;  // 1 "d", 2 "a", 3 "b", 4 "r"
    std::string family, codePage, copyright, source, notice, shortVersion, faceName, style;
};

// Writes the fonts (one per size, in this order) as a Lumiglyph document.
// Throws lg::error or the integers of the XML library when it cannot.
std::vector<uint8_t> WriteLumiglyph(const std::vector<const CBmpFont*>& fonts, const SLumiglyphHeader& header);

// One 32-bit font per size, in ascending sizes. False (with a short reason)
// when the bytes are not a readable Lumiglyph document.
bool ReadLumiglyph(const uint8_t* data, size_t size, SLumiglyphHeader& header,
                   std::vector<std::unique_ptr<CBmpFont>>& fonts, std::string& error);

// True when the first bytes (up to 10000, the last dropped) hold "LmG version="
// before any zero byte.
bool LooksLikeLumiglyph(const uint8_t* data, size_t size);
