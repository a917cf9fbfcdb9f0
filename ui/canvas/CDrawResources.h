#pragma once
// The program-wide cache of the pens, brushes, bitmaps and fonts that views
// and renderers draw with, each reached by a fixed index. Built once at
// start-up from the system colours and the engine preferences.
#include <cstdint>

#include <QImage>

#include "core/DYNARRAY.h"
#include "platform/GDI.h"

struct SCanvasPreferences;

class CDrawResources
{
public:
    explicit CDrawResources(HINSTANCE instance);
    // Builds from the given preferences instead of the program's.
    CDrawResources(HINSTANCE instance, const SCanvasPreferences& prefs);
    ~CDrawResources();
    CDrawResources(const CDrawResources&) = delete;
    CDrawResources& operator=(const CDrawResources&) = delete;

    // The handle at an index; an index past the end grows the list with null
    // entries and answers null.
    HPEN GetPen(int32_t index);
    HBRUSH GetBrush(int32_t index);
    HBITMAP GetBitmap(int32_t index);
    HFONT GetFont(int32_t index);

    // 0 on a palette display of at most 256 colours, else 1 when the display
    // has more than one bit per pixel.
    static int32_t TrueColourFlag(int32_t rasterCaps, int32_t numColours, int32_t bitsPixel);
    // The colour of pen 4: colour P with its saturation raised by 1.27.
    static COLORREF SaturatedColour(COLORREF colour);

    int32_t m_bitmapCount = 0;
    int32_t m_penCount = 0;
    int32_t m_brushCount = 0;
    int32_t m_fontCount = 0;
    int32_t m_trueColour = 0;
    uint8_t m_greyLevel = 0;
    COLORREF m_grey = 0;
    COLORREF m_lightGrey = 0;
    int32_t m_smallTextHeight = 0;
    int32_t m_textHeight = 0;
    DYNARRAY<HPEN> m_pens;
    DYNARRAY<HBITMAP> m_bitmaps;
    DYNARRAY<HBRUSH> m_brushes;
    DYNARRAY<HFONT> m_fonts;

private:
    void Build(const SCanvasPreferences& prefs);
};

// The program-wide cache (null before start-up built it and after exit).
CDrawResources* DrawResources();
// Builds the cache once (start-up); later calls keep the first.
void InstallDrawResources(HINSTANCE instance);
// Deletes the cache (application shutdown).
void DeleteDrawResources();

// A picture of the program's resources by number (null when there is none):
// the pictures drawn for it ("bitmap-<id>", with their transparency), or the
// canvas bitmaps. Every look-up by number is reported (ProgramPictures.h).
QImage LoadProgramImage(int32_t id);
// The same as a bitmap.
HBITMAP LoadProgramBitmap(int32_t id);
// A cursor of the program's resources by number, shared for the program's
// life (null when there is none): a tool's cursor, a system shape, or a
// picture of its own ("cursor-<id>", or a canvas bitmap whose top-left
// colour is transparent).
HCURSOR LoadProgramCursor(int32_t id);

// A font of a face and a size in tenths of a point at the screen resolution.
HFONT CreatePointFontHandle(const char* face, int32_t tenthsOfPoint);
