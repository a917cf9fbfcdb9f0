#pragma once
// Lumiglyph files to and from bitmap fonts: each font is one size (ppm) of
// the file; every glyph is described once, with one image per size whose
// picture is a 32-bit PNG, embedded as a MIME part or stored beside the file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CBmpFont;

// Most kerning pairs of a file, and most pair entries its fonts take together.
constexpr size_t kLgMaxKerningEntries = size_t(1) << 22;

// The family's texts and version of the header.
struct SLumiglyphHeader
{
    std::string fullName;      // "full_name"
    std::string version;       // "version" (the project's long version)
    int32_t verHi = 0, verLo = 0, verFix = 0;
    int32_t stage = 4, stageNumber = 0;  // 1 "d", 2 "a", 3 "b", 4 "r"
    bool stageGiven = false;             // read: the file named a stage
    std::string family, codePage, copyright, source, notice, shortVersion, faceName, style;
};

// How pictures are written (the "Lumiglyph" options).
struct SLumiglyphOptions
{
    int32_t embedded = 1;    // 1 inside the file, 2 as PNG files beside it
    int32_t separated = 1;   // 1 one picture a glyph, 2 one table picture a font, 3 one compact picture
    int32_t bbx = 2;         // separate pictures beside the file: 1 the glyph's box, 2 the font's
    int32_t extraSpace = 50; // pictures beside the file: margin or spacing, percent of the pixel size
};
void SetLumiglyphOptions(const SLumiglyphOptions& options);
const SLumiglyphOptions& GetLumiglyphOptions();

// A picture stored beside the document: its path from the document's
// folder, "/"-separated, and its PNG bytes.
struct SLumiglyphPictureFile
{
    std::string path;
    std::vector<uint8_t> png;
};

// Writes the fonts (one per size, in this order) as a Lumiglyph document.
// Pictures that do not go inside it are named after baseName (the file name
// without folder and extension) and added to files. Throws lg::error or the
// integers of the XML library when it cannot.
std::vector<uint8_t> WriteLumiglyph(const std::vector<const CBmpFont*>& fonts, const SLumiglyphHeader& header,
                                    const SLumiglyphOptions& options = {}, const std::string& baseName = {},
                                    std::vector<SLumiglyphPictureFile>* files = nullptr);

// The file a picture reference names inside the document's folder, or why it
// is refused: only a relative path that stays inside the folder (also after
// percent-decoding and through symbolic links) names a file; a scheme
// ("file:" included), an absolute path, "..", a backslash or a link that
// leads out is refused.
struct SLgPictureReference
{
    std::filesystem::path path;
    std::string refusal; // empty when path names the file
};
SLgPictureReference ResolvePictureReference(const std::filesystem::path& folder, const std::string& reference);

// One 32-bit font per size, in ascending sizes. False (with a short reason)
// when the bytes are not a readable Lumiglyph document. Pictures stored
// beside the document are read from folder (none without one); one that
// cannot be read adds a line to warnings and its glyphs get no bitmap. A
// cancel while the glyphs are made ends the reading after the current glyph,
// with the fonts made so far.
bool ReadLumiglyph(const uint8_t* data, size_t size, SLumiglyphHeader& header,
                   std::vector<std::unique_ptr<CBmpFont>>& fonts, std::string& error,
                   const std::filesystem::path* folder = nullptr, std::vector<std::string>* warnings = nullptr);

// True when the first bytes (up to 10000, the last dropped) hold "LmG version="
// before any zero byte, or when their prolog names "LmG" as the document
// type or the root (a document whose declarations fill those bytes is one
// too: reading it tells what is wrong with them).
bool LooksLikeLumiglyph(const uint8_t* data, size_t size);
