#include "imageimport/CEPSConverter.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_OUTLINE_H

#include "core/Errors.h"
#include "core/Rounding.h"
#include "imageimport/CImageFileConverter.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/CNewImageDimDlg.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/engine/CONTOUR.h"
#include "outline/files/EPSContours.h"
#include "pixmap/CPixMap.h"

namespace
{
// Outline units to one EPS unit when a picture is rasterised.
constexpr int32_t kEPSUnits = 32768;
// The short side below which a large picture keeps its measured size.
constexpr int32_t kSmallestProposedSide = 50;

} // namespace

bool MeasureEPS(std::streambuf* stream, int32_t& width, int32_t& height)
{
    width = height = 0;
    EPSImportInfo info;
    std::unique_ptr<CONTOUR> contour(ImportEPSContours(stream, 1, 0, &info));
    if (!contour || contour->count == 0)
        return false;
    const SRECT box = contour->GetBounds(0);
    // Held within 32 bits: a box past them is refused later as too large.
    width = int32_t(RoundHalfDownClamped((double(box.xMax) - box.xMin) / info.scale, 0, INT32_MAX));
    height = int32_t(RoundHalfDownClamped((double(box.yMax) - box.yMin) / info.scale, 0, INT32_MAX));
    return true;
}

void ProposeImageSize(int32_t& width, int32_t& height)
{
    const int32_t longer = std::max(width, height);
    if (longer <= kEPSProposedSide)
        return;
    const int32_t other = std::min(width, height);
    const int32_t scaled = static_cast<int32_t>(std::ceil(static_cast<double>(kEPSProposedSide) * other / longer - 0.5));
    if (scaled < kSmallestProposedSide)
        return;
    if (width >= height) {
        width = kEPSProposedSide;
        height = scaled;
    } else {
        height = kEPSProposedSide;
        width = scaled;
    }
}

int32_t RasterizeEPS(std::streambuf* stream, int32_t width, int32_t height, CPixMap*& image,
                     COutlineContour*& outline)
{
    image = nullptr;
    auto read = std::make_unique<COutlineContour>(kEPSUnits);
    read->ReadEPS(stream, kEPSUnits);
    PixRect box;
    if (!read->GetBounds(box)) {
        outline = nullptr;
        return -1;
    }
    const double boxWidth = static_cast<double>(box.right - box.left) / kEPSUnits;
    const double boxHeight = static_cast<double>(box.bottom - box.top) / kEPSUnits;
    if (boxWidth <= 0 || boxHeight <= 0) {
        outline = read.release();
        return 1;
    }
    // Scaled to the size, y turned downwards, its box moved to the origin.
    // The picture's sides are bounded before anything is scaled or allocated.
    const double wide = width > 0 ? width : std::ceil(boxWidth);
    const double high = height > 0 ? height : std::ceil(boxHeight);
    if (wide > kEPSLargestSide || high > kEPSLargestSide) {
        outline = read.release();
        return kEPSTooLarge;
    }
    const double fx = width > 0 ? width / boxWidth : 1.0;
    const double fy = height > 0 ? height / boxHeight : 1.0;
    read->Scale(fx, -fy, 0, 0);
    if (read->GetBounds(box))
        read->Offset(-box.left, -box.top);
    // The image is the size asked for (the box's own size for a side of 0).
    const auto pixelsWide = static_cast<int32_t>(wide);
    const auto pixelsHigh = static_cast<int32_t>(high);
    outline = read.release();
    // One pixel a point, y back up for the scan converter, whose row 0 is the top.
    const SContourTransform toPixels{64.0 / kEPSUnits, -64.0 / kEPSUnits, 0};
    FT_Outline raster;
    PixRect rasterBox{INT_MAX, INT_MAX, static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001)};
    if (!outline->BuildRasterOutline(toPixels, raster, rasterBox, 0))
        return 1;
    // The record comes moved to its pixel box; the image spans y 0 to its height.
    FT_Outline_Translate(&raster, static_cast<FT_Pos>(rasterBox.left) * 64,
                         (static_cast<FT_Pos>(rasterBox.top) + pixelsHigh) * 64);
    CBlackWhiteRasterizer rasterizer;
    try {
        image = rasterizer.Render(raster, PixRect{0, 0, pixelsWide, pixelsHigh});
    } catch (...) {
        image = nullptr;
    }
    FreeRasterOutline(raster);
    return 1;
}

CEPSConverter::CEPSConverter() : CDocumentStorage("Encapsulated PostScript File", kTypeEPSF, ".eps", kCanRead) {}

bool CEPSConverter::CanPerform(uint32_t operations, LDocument*) { return operations == kCanRead; }

bool CEPSConverter::RecognizeFile(const std::filesystem::path& path)
{
    char start[4];
    return ReadFileStart(path, start, sizeof start) && std::memcmp(start, "%!PS", 4) == 0;
}

int16_t CEPSConverter::SaveDocument(const std::filesystem::path&, LDocument*) { return -1; }

LDocument* CEPSConverter::OpenFile(CStorageManager&, const std::filesystem::path& path)
{
    SetFileNameFromPath(path);
    const std::string shown = MessagePath(path);
    auto fail = [&]() -> LDocument* {
        ShowPictureError(kStrCannotReadFile, kTextCannotReadFile, {shown});
        NoteFailureShown();
        return nullptr;
    };
    int32_t width = 0, height = 0;
    {
        std::filebuf file;
        if (file.open(path, std::ios::in | std::ios::binary) == nullptr || !MeasureEPS(&file, width, height))
            return fail();
    }
    if (width >= 1 && height >= 1) {
        CNewImageDimDlg dialog;
        dialog.m_ratio = static_cast<double>(height) / width;
        ProposeImageSize(width, height);
        dialog.m_newWidth = static_cast<uint32_t>(width);
        dialog.m_newHeight = static_cast<uint32_t>(height);
        CNewImageDimDlg::Linked() = 1;
        if (dialog.DoModal() != IDOK) {
            NoteFailureShown(); // the user's choice: nothing to tell
            return nullptr;
        }
        width = static_cast<int32_t>(dialog.m_newWidth);
        height = static_cast<int32_t>(dialog.m_newHeight);
    }
    CPixMap* image = nullptr;
    COutlineContour* outline = nullptr;
    int32_t result = -1;
    try {
        std::filebuf file;
        if (file.open(path, std::ios::in | std::ios::binary) != nullptr)
            result = RasterizeEPS(&file, width, height, image, outline);
    } catch (...) {
        result = -1;
    }
    std::unique_ptr<COutlineContour> ownOutline(outline);
    if (result == kEPSTooLarge) {
        delete image;
        ShowPictureError(kStrImageWidthLimit, kTextImageWidthLimit, {std::to_string(kEPSLargestSide + 1)});
        NoteFailureShown();
        return nullptr;
    }
    // A document needs an image: an outline without one is no picture.
    if (result <= 0 || image == nullptr) {
        delete image;
        return fail();
    }
    return new CImgImportDocument(image, ownOutline.get(), result, &path, kTypeEPSF);
}
