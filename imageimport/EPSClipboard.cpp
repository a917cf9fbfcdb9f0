/*
 * Takes EPS data from the clipboard as a string, then measures or rasterises it through an
 * in-memory stream. ClipboardEPSData prefers one of the two formats and falls back to the other.
 * Exceptions thrown while measuring or rasterising do not reach the caller but become false or -1.
 */
#include "imageimport/EPSClipboard.h"

#include <sstream>
#include <vector>

#include "imageimport/CEPSConverter.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "platform/Clipboard.h"

namespace
{
// Data of more than this is not taken from the clipboard.
constexpr size_t kLargestClipboardEPS = 0x7FFFFFFF;

// Leaves out untouched on failure, which is why ClipboardEPSData can return an empty string when
// both formats fail.
bool ReadFormat(const char* name, std::string& out)
{
    const UINT format = RegisterClipboardFormat(name);
    if (!IsClipboardFormatAvailable(format))
        return false;
    std::vector<uint8_t> bytes;
    if (!GetClipboardData(format, bytes) || bytes.empty() || bytes.size() > kLargestClipboardEPS)
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}
} // namespace

bool ClipboardHasEPS()
{
    return IsClipboardFormatAvailable(RegisterClipboardFormat(kAI3ClipboardFormat)) ||
           IsClipboardFormatAvailable(RegisterClipboardFormat(kEPSClipboardFormat));
}

std::string ClipboardEPSData()
{
    std::string data;
    // The second format is also tried when the first is present but empty or too large.
    if (!ReadFormat(kAI3ClipboardFormat, data))
        ReadFormat(kEPSClipboardFormat, data);
    return data;
}

bool ProposedEPSSize(const std::string& data, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (data.empty())
        return false;
    try {
        std::stringbuf stream(data, std::ios::in);
        if (!MeasureEPS(&stream, width, height) || width < 1 || height < 1)
            return false;
    } catch (...) {
        // Data the reader cannot take is no source.
        width = height = 0;
        return false;
    }
    // Runs only once both sides are known to be at least 1.
    ProposeImageSize(width, height);
    return true;
}

int32_t RasterizeEPSData(const std::string& data, int32_t width, int32_t height, CPixMap*& image,
                         COutlineContour*& outline)
{
    // Cleared first so that the deletes in the handler are harmless if the exception comes before
    // either pointer is set.
    image = nullptr;
    outline = nullptr;
    try {
        std::stringbuf stream(data, std::ios::in);
        return RasterizeEPS(&stream, width, height, image, outline);
    } catch (...) {
        delete image;
        delete outline;
        image = nullptr;
        outline = nullptr;
        return -1;
    }
}
