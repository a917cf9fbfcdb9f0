#pragma once
// Pictures made by ImageMagick for the separation tests: lines of text,
// single glyphs and grids of glyphs, read back as 1-bit images (ink 1).
#include <memory>
#include <string>
#include <vector>

#include "pixmap/CPixMap.h"

namespace septest {

// The ImageMagick program the tests run.
constexpr const char* kConvert = "/usr/bin/convert";

// Runs a shell command; answers its exit status and, when asked, its output.
int RunCommand(const std::string& command, std::string* output = nullptr);

// Reads a binary PBM (P4) into a 1-bit image at (0, 0); null when malformed.
std::unique_ptr<CPixMap> ReadPbm(const std::string& bytes);

// Runs convert with the arguments, writing PBM to its output, thresholded
// at 50%; fails the calling test when convert fails.
std::unique_ptr<CPixMap> RenderPbm(const std::string& arguments);

// A label: lines of text in DejaVu Sans at a point size, with extra room
// between the characters (ImageMagick's -kerning) in pixels.
std::unique_ptr<CPixMap> RenderLabel(const std::vector<std::string>& lines, int pointSize, int kerning = 0);

// The baseline of each of n lines of a label: the row below the ink of an
// H, rendered in as many lines of that size (the lines of a label are spaced
// by the font's metrics, not by their text).
std::vector<int32_t> LabelBaselines(size_t lineCount, int pointSize);

// The ink bounds of each character rendered alone as RenderLabel does (one
// label with a character a line); empty bounds for characters without ink.
std::vector<PixRect> GlyphInkBounds(const std::string& characters, int pointSize);

// The text shell-quoted.
std::string Quote(const std::string& text);

} // namespace septest
