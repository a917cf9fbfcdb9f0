/*
 * Draws a text in a font of the outline editor, one row per requested size. SetText has to come
 * first: it picks the rasteriser, numbers the distinct characters and loads their outlines and
 * advances; before that, drawing and measuring give nothing. DrawSamples has RenderRows fill a
 * grey buffer and collect captions, then copies the buffer to the canvas and writes the captions
 * over it. MeasureSamples adds up sizes from the same metrics without rendering.
 */
#include "fontviews/CKeroviaSampleViewer.h"

#include <algorithm>
#include <cstdint>

#include <QString>

#include "core/Rounding.h"
#include "core/StatusViewer.h"
#include "editing/tools/CBrushSampleWnd.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/KVClient.h"
#include "outline/bridge/KVLinkCommands.h"
#include "pixmap/CPixMap.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
constexpr int32_t kCaptionFont = 1;
constexpr int32_t kDefaultCaptionHeight = 11;

// Limits the value to a million either way before the cast, so large metrics at a large size
// cannot leave the int32_t range.
int32_t Round(double v) { return static_cast<int32_t>(RoundHalfDownClamped(v, -1000000, 1000000)); }
} // namespace

std::u16string Utf8ToUtf16(const std::string& text)
{
    // The length is passed along, so a null byte inside the text does not end the conversion.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

CKeroviaSampleViewer::CKeroviaSampleViewer() = default;

CKeroviaSampleViewer::~CKeroviaSampleViewer() = default;

void CKeroviaSampleViewer::SetText(const std::u16string& text, int32_t font, bool antialiased)
{
    // The choice decides the depth of the rendered glyphs, which RenderRows tells apart as one-bit
    // or grey.
    if (antialiased)
        mRasterizer = std::make_unique<CGraysRasterizer>(100);
    else
        mRasterizer = std::make_unique<CBlackWhiteRasterizer>();
    mText = text;
    mSlots.clear();
    mDistinct.clear();
    // Each character becomes an index into the distinct list: "abca" gives the list a, b, c and
    // the slots 0, 1, 2, 0. The unit is a UTF-16 code unit, so a character outside the basic plane
    // takes two slots.
    for (char16_t c : mText)
    {
        auto at = std::find(mDistinct.begin(), mDistinct.end(), static_cast<uint16_t>(c));
        if (at == mDistinct.end())
        {
            mDistinct.push_back(static_cast<uint16_t>(c));
            // push_back may move the storage, so the iterator is taken anew.
            at = mDistinct.end() - 1;
        }
        mSlots.push_back(static_cast<int32_t>(at - mDistinct.begin()));
    }
    Load(font);
    // Set even when loading failed; rows are then drawn from whatever arrived.
    mNotReady = false;
}

void CKeroviaSampleViewer::Load(int32_t font)
{
    mOutlines.DeleteAll();
    mAdvances.clear();
    // An empty text needs no link, and the metrics keep their former values.
    if (mDistinct.empty())
        return;
    KVLinkHandle* link = nullptr;
    int code = KVLinkOpen(0, nullptr, 0, &link);
    int32_t value = 0;
    // The editor's metrics are 16-bit font values; anything beyond is held there.
    auto metric = [&value] { return std::clamp<int32_t>(value, INT16_MIN, INT16_MAX); };
    // Each step runs only if those before it succeeded, so after a failure the remaining metrics
    // keep their former values. An em of 0 or less would spoil the scale and becomes 1000.
    if (code == 0 && (code = KVLinkGetNumberProperty(link, font, kKVNumUnitsPerEm, 0, &value)) == 0)
        mUnitsPerEm = value > 0 ? metric() : 1000;
    if (code == 0 && (code = KVLinkGetNumberProperty(link, font, kKVNumAscender, 0, &value)) == 0)
        mAscender = value != 0 ? metric() : 700;
    // The sign is turned: the editor's -200 is stored as 200, so ascender plus descender is the
    // row height. A 0 is taken as not set and gives 200.
    if (code == 0 && (code = KVLinkGetNumberProperty(link, font, kKVNumDescender, 0, &value)) == 0)
        mDescender = -(value != 0 ? metric() : -200);
    // The characters are sent in slot order, so a slot number also indexes the outlines and
    // advances that come back.
    if (code == 0)
        code = KVLinkGetOutlines(link, font, mUnitsPerEm, mDistinct.data(), DistinctCount(), mOutlines, mAdvances);
    if (link)
        KVLinkClose(link);
    if (code != 0)
        StatusViewer::Beep();
}

void CKeroviaSampleViewer::RenderRows(std::vector<uint8_t>& grey, int32_t width, int32_t height, const RECT& rect,
                                      const int32_t* sizes, int32_t count, std::vector<SCaption>* captions,
                                      int32_t captionHeight) const
{
    if (mNotReady || mText.empty() || !sizes || mUnitsPerEm <= 0)
        return;
    // Writes only inside both the rectangle and the buffer. Where glyphs overlap the darker level
    // stays, so a faint edge cannot lighten a neighbour.
    auto put = [&](int32_t x, int32_t y, uint8_t level) {
        if (x < rect.left || y < rect.top || x >= rect.right || y >= rect.bottom || x < 0 || y < 0 || x >= width ||
            y >= height)
            return;
        uint8_t& at = grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        at = std::min(at, level);
    };
    int32_t top = rect.top + 1;
    for (int32_t s = 0; s < count && top < rect.bottom; ++s)
    {
        const int32_t drawn = std::clamp(sizes[s], 1, kLargestDrawn);
        // With an em of 1000 and an ascender of 700, size 12 gives a scale of 0.012 and a baseline
        // 8 pixels below the row's top.
        const double scale = static_cast<double>(drawn) / mUnitsPerEm;
        const int32_t baseline = top + Round(mAscender * scale);
        int32_t x = rect.left + 4;
        // Each distinct character is rendered once a row.
        std::vector<std::unique_ptr<CPixMap>> rendered(mDistinct.size());
        // Remembers attempts apart from results, so a character that renders to nothing is not
        // rendered again in this row.
        std::vector<bool> tried(mDistinct.size(), false);
        for (int32_t slot : mSlots)
        {
            // A character whose outline or advance did not arrive takes no room.
            if (slot >= LoadedCount() || static_cast<size_t>(slot) >= mAdvances.size())
                continue;
            if (!tried[static_cast<size_t>(slot)])
            {
                tried[static_cast<size_t>(slot)] = true;
                if (const COutlineContour* outline = mOutlines[slot])
                    rendered[static_cast<size_t>(slot)].reset(
                        outline->Render(drawn, drawn, 0, mRasterizer.get(), true, 0));
            }
            if (const CPixMap* pix = rendered[static_cast<size_t>(slot)].get(); pix && !pix->IsEmpty())
            {
                const PixRect b = pix->Bounds();
                const bool bits = pix->Depth() == 1;
                for (int32_t py = b.top; py < b.bottom; ++py)
                    for (int32_t px = b.left; px < b.right; ++px)
                    {
                        const uint32_t v = pix->GetPixel(px, py);
                        // The buffer holds 255 for white: a set bit becomes 0, and a grey coverage
                        // of 200 becomes 55.
                        const uint8_t level = bits ? (v ? 0 : 255) : static_cast<uint8_t>(255 - std::min<uint32_t>(v, 255));
                        if (level < 255)
                            put(x + px, baseline + py, level);
                    }
            }
            // Added for a glyph without pixels too, which is how a space keeps its width.
            x += Round(mAdvances[static_cast<size_t>(slot)] * scale);
        }
        int32_t bottom = top + Round((mAscender + mDescender) * scale);
        // Size 36 is drawn at 24 and captioned "36pt". With ascender 700 and descender 200 the row
        // is 22 pixels high, and a caption height of 11 moves the next row down by 13 more. That
        // room is kept even when no captions are collected.
        if (sizes[s] > kLargestDrawn)
        {
            if (captions)
            {
                SCaption caption;
                caption.rect = RECT{rect.left + 4, bottom - 3, rect.right - 3, bottom - 3 + captionHeight};
                caption.text = std::to_string(sizes[s]) + "pt";
                captions->push_back(caption);
            }
            bottom += captionHeight + 2;
        }
        top = bottom;
    }
}

void CKeroviaSampleViewer::DrawSamples(CDrawCanvas& canvas, const RECT& rect, const int32_t* sizes,
                                       int32_t count) const
{
    if (mNotReady || mText.empty())
        return;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return;
    CDrawResources* resources = DrawResources();
    const int32_t captionHeight =
        resources && resources->m_smallTextHeight > 0 ? resources->m_smallTextHeight : kDefaultCaptionHeight;
    std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    std::vector<SCaption> captions;
    // The buffer starts at 0, 0, so the rows are laid out in local coordinates and the captions
    // are shifted back to the canvas below.
    const RECT local{0, 0, width, height};
    RenderRows(grey, width, height, local, sizes, count, &captions, captionHeight);
    DrawGreyLevels(canvas.m_dc, rect.left, rect.top, width, height, grey);
    HFONT font = resources ? resources->GetFont(kCaptionFont) : nullptr;
    HGDIOBJ old = font ? canvas.SelectFont(font) : nullptr;
    canvas.SetTextColors(RGB(0, 0, 0), RGB(255, 255, 255));
    for (SCaption& caption : captions)
    {
        // Captions were collected from top to bottom, so the first one below the area ends the
        // loop.
        if (caption.rect.top >= height)
            break;
        RECT r{caption.rect.left + rect.left, caption.rect.top + rect.top, caption.rect.right + rect.left,
               caption.rect.bottom + rect.top};
        DrawTextA(canvas.m_dc, caption.text.c_str(), static_cast<int>(caption.text.size()), &r,
                  DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX | DT_NOCLIP);
    }
    if (old)
        canvas.SelectFont(static_cast<HFONT>(old));
}

void CKeroviaSampleViewer::MeasureSamples(const int32_t* sizes, int32_t count, int32_t* width,
                                          int32_t* height) const
{
    int32_t w = 0, h = 0;
    if (!mNotReady && !mText.empty() && sizes && mUnitsPerEm > 0)
        for (int32_t s = 0; s < count; ++s)
        {
            // Measures at the full requested size, without the drawing limit or caption room: size
            // 36 with a height of 900 in an em of 1000 adds 32 pixels.
            const double scale = static_cast<double>(sizes[s]) / mUnitsPerEm;
            int32_t row = 0;
            for (int32_t slot : mSlots)
                if (static_cast<size_t>(slot) < mAdvances.size())
                    row += Round(mAdvances[static_cast<size_t>(slot)] * scale);
            w = std::max(w, row);
            h += Round((mAscender + mDescender) * scale);
        }
    // Either result pointer may be null, and both results are 0 when there is nothing to measure.
    if (width)
        *width = w;
    if (height)
        *height = h;
}
