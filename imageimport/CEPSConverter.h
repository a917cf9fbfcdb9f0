#pragma once
// Encapsulated PostScript files opened as images: the outlines are measured,
// the user chooses the pixel size, and the image-import document gets the
// 1-bit rendering together with the outline. Read only; the converter is
// not a picture converter, so the picture-file functions refuse EPS files.
#include <cstdint>
#include <filesystem>
#include <streambuf>

#include "core/CDocumentStorage.h"

class COutlineContour;
class CPixMap;

// The proposed sides keep at most this many pixels.
constexpr int32_t kEPSProposedSide = 2048;
// Sides above this are refused.
constexpr int32_t kEPSLargestSide = 32767;

// The size of the EPS outlines' box in the file's units (points); false when
// nothing could be read.
bool MeasureEPS(std::streambuf* stream, int32_t& width, int32_t& height);
// Brings a longer side above 2048 down to 2048, keeping the proportion,
// unless the other side would fall below 50.
void ProposeImageSize(int32_t& width, int32_t& height);
// Answer of RasterizeEPS for a picture with a side above kEPSLargestSide.
constexpr int32_t kEPSTooLarge = -2;

// Renders the EPS outlines at the size (a side of 0 keeps the file's):
// 1 when the outline was read (the image is null when its box is empty or
// the rendering failed), -1 when it held no points, kEPSTooLarge (with the
// outline, no image) when a side of the picture would exceed the limit. The outline is kept in
// image coordinates (y down, starting at the image's origin).
int32_t RasterizeEPS(std::streambuf* stream, int32_t width, int32_t height, CPixMap*& image,
                     COutlineContour*& outline);

class CEPSConverter : public CDocumentStorage
{
public:
    CEPSConverter();

    bool CanPerform(uint32_t operations, LDocument* document) override;
    bool RecognizeFile(const std::filesystem::path& path) override;
    LDocument* OpenFile(CStorageManager& manager, const std::filesystem::path& path) override;
    int16_t SaveDocument(const std::filesystem::path& path, LDocument* document) override;
};
