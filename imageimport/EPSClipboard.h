#pragma once
// EPS and Illustrator data on the clipboard as a source of pictures: File >
// New > Image offers their size and rasterises them, and the image window
// pastes them as pixels.
#include <cstdint>
#include <string>

class COutlineContour;
class CPixMap;

constexpr const char* kEPSClipboardFormat = "Encapsulated PostScript";
constexpr const char* kAI3ClipboardFormat = "Adobe AI3";

// Either form is on the clipboard.
bool ClipboardHasEPS();
// The data of "Adobe AI3", else of "Encapsulated PostScript"; empty when neither.
std::string ClipboardEPSData();

// The size of the data's outlines, brought down by ProposeImageSize; false
// when they cannot be measured or have no area.
bool ProposedEPSSize(const std::string& data, int32_t& width, int32_t& height);
// RasterizeEPS over the data.
int32_t RasterizeEPSData(const std::string& data, int32_t width, int32_t height, CPixMap*& image,
                         COutlineContour*& outline);
