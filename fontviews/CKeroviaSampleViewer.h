#pragma once
// A live sample of a font of the outline editor: the outlines of the sample
// text's characters are fetched once over the link and rendered with our
// rasterisers, one row per point size (drawn at most 24 pixels high, with
// "<size>pt" under a larger one).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "platform/GDI.h"

class CDrawCanvas;
class CRasterizer;

class CKeroviaSampleViewer
{
public:
    static constexpr int32_t kLargestDrawn = 24;

    CKeroviaSampleViewer();
    virtual ~CKeroviaSampleViewer();
    CKeroviaSampleViewer(const CKeroviaSampleViewer&) = delete;
    CKeroviaSampleViewer& operator=(const CKeroviaSampleViewer&) = delete;

    // Keeps the text, maps its characters and loads their outlines from the
    // editor's font; a failing link beeps and keeps what arrived.
    void SetText(const std::u16string& text, int32_t font, bool antialiased);
    bool IsReady() const { return !mNotReady; }

    // The rows inside the rectangle: the glyphs in grey levels (255 white)
    // over the whole client area, and each row's caption rectangle.
    struct SCaption
    {
        RECT rect;
        std::string text;
    };
    void RenderRows(std::vector<uint8_t>& grey, int32_t width, int32_t height, const RECT& rect,
                    const int32_t* sizes, int32_t count, std::vector<SCaption>* captions,
                    int32_t captionHeight) const;
    void DrawSamples(CDrawCanvas& canvas, const RECT& rect, const int32_t* sizes, int32_t count) const;
    void MeasureSamples(const int32_t* sizes, int32_t count, int32_t* width, int32_t* height) const;

    // What the loading gave.
    int32_t DistinctCount() const { return static_cast<int32_t>(mDistinct.size()); }
    int32_t LoadedCount() const { return mOutlines.Count(); }
    int32_t UnitsPerEm() const { return mUnitsPerEm; }
    int32_t Ascender() const { return mAscender; }
    int32_t Descender() const { return mDescender; }
    const CRasterizer* Rasterizer() const { return mRasterizer.get(); }

private:
    void Load(int32_t font);

    std::u16string mText;
    std::vector<int32_t> mSlots;      // per character of the text
    std::vector<uint16_t> mDistinct; // in order of first appearance
    int32_t mUnitsPerEm = 1000;
    int32_t mAscender = 700;
    int32_t mDescender = 200;
    COutlinesArray mOutlines;
    std::vector<int32_t> mAdvances;
    std::unique_ptr<CRasterizer> mRasterizer;
    bool mNotReady = true;
};

// UTF-8 text as UTF-16 code units (bytes that are no UTF-8 become U+FFFD).
std::u16string Utf8ToUtf16(const std::string& text);
