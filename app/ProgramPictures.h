#pragma once
// Look-ups of the program's pictures and cursors by number. Each one reports
// whether it found a picture, so that a test can see every number the
// program asks for and the ones it lacks.
#include <cstdint>
#include <functional>

#include <QImage>

enum class EPictureKind : uint8_t
{
    Picture, // bitmaps and icons
    Cursor,
};

using PictureLookupHook = std::function<void(EPictureKind kind, int32_t id, bool found)>;
// Tests: the hook sees every look-up from now on; an empty one stops it.
void SetPictureLookupHook(PictureLookupHook hook);
void ReportPictureLookup(EPictureKind kind, int32_t id, bool found);

// A picture drawn for the program ("bitmap-<id>" of the embedded pictures)
// with its transparency; null when there is none. Reports the look-up.
QImage NumberedPicture(int32_t id);
