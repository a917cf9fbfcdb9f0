#pragma once
// File > New > Image: the New Image dialog, offered the size of EPS or
// Illustrator data or of a bitmap on the clipboard, makes a blank image or
// one from that source, which opens in an image window without a file.
#include <cstdint>
#include <memory>
#include <string>

class CImgImportDocument;
class COutlineContour;
class CPixMap;

// The bitmap on the clipboard as a pixmap; null when there is none.
std::unique_ptr<CPixMap> ClipboardBitmap();

// The new image at (0, 0, width, height) and the depth, with the standard
// colour table of the index for depths 2 to 8 (none when the index names
// none). From the clipboard bitmap when given: copied when its size is the
// same, resampled otherwise; else blank (white). Throws 'nilP' when the
// image cannot be made.
CPixMap* MakeNewImage(uint32_t width, uint32_t height, int32_t depth, int32_t tableIndex, const CPixMap* clipboard);

// What the clipboard offers a new image: EPS or AI data (taken first) or a
// bitmap, with the size to propose (EPS sides above 2048 brought down).
struct SNewImageSource
{
    std::string eps;
    std::unique_ptr<CPixMap> bitmap;
    uint32_t width = 0;
    uint32_t height = 0;
    bool Available() const { return !eps.empty() || bitmap != nullptr; }
};
SNewImageSource ClipboardImageSource();

// The new image of the chosen size and depth: from the source when asked
// (EPS data rasterised into a 1-bit image with its outline and companion
// value; a bitmap as MakeNewImage takes it), blank when there is none or
// the rasterising gave no image.
CPixMap* MakeNewImageFromSource(const SNewImageSource& source, bool useSource, uint32_t width, uint32_t height,
                                int32_t depth, int32_t tableIndex, std::unique_ptr<COutlineContour>& outline,
                                int32_t& companion);

// Runs the dialog and makes the document; null on Cancel.
CImgImportDocument* RunNewImageCommand();
