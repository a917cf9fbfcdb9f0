#pragma once
// File > New > Image: the New Image dialog, offered the size of a bitmap on
// the clipboard, makes a blank image or one from that bitmap, which opens in
// an image window without a file.
#include <cstdint>
#include <memory>

class CImgImportDocument;
class CPixMap;

// The bitmap on the clipboard as a pixmap; null when there is none.
std::unique_ptr<CPixMap> ClipboardBitmap();

// The new image at (0, 0, width, height) and the depth, with the standard
// colour table of the index for depths 2 to 8 (none when the index names
// none). From the clipboard bitmap when given: copied when its size is the
// same, resampled otherwise; else blank (white). Throws 'nilP' when the
// image cannot be made.
CPixMap* MakeNewImage(uint32_t width, uint32_t height, int32_t depth, int32_t tableIndex, const CPixMap* clipboard);

// Runs the dialog and makes the document; null on Cancel.
CImgImportDocument* RunNewImageCommand();
