// Colorize: repaint every pixel with a colour or a picture, weighted by the
// old pixel's darkness, opacity or closeness to a reference colour.
#include <algorithm>
#include <memory>
#include <vector>

#include "pixmap/CGenericFilter.h"
#include "pixmap/CPixMap.h"
#include "pixmap/LevelMapParams.h"
#include "pixmap/PixMapGeometry.h"
#include "pixmap/TSmartScale.h"

namespace {

// Transparency never gets as far as Weight, since both Colorize methods branch on it first.
// Luminosity has no case of its own: it shares the default with unknown values.
enum AssignByMode : int32_t
{
    kAssignLuminosity = 1,
    kAssignOpacity = 2,
    kAssignColor = 3,
    kAssignTransparency = 4,
};

// Gives one byte per pixel, rows packed without padding, so callers index it by y * W + x.
std::vector<uint8_t> ColorLevels(const CPixMap& p, const uint8_t reference[3])
{
    LevelMapParams params;
    params.mode = kLevelByColor;
    params.bits = 0;
    std::copy(reference, reference + 3, params.color);
    std::vector<uint8_t> levels(static_cast<size_t>(p.Width()) * p.Height());
    p.MakeLevelMap(params, levels.data(), 0, 0, 0);
    return levels;
}

uint32_t Weight(int mode, RGBAColor p, uint8_t level)
{
    switch (mode) {
    case kAssignOpacity: return p.Alpha();
    case kAssignColor: {
        // A level of 0 counts as a full match. Opacity scales the closeness, and squaring makes
        // near misses fall off faster: level 55 at alpha 255 gives t = 200 and a weight of 156.
        // The result stays within 0..255, so it fits the alpha byte.
        const uint32_t t = (255u - level) * p.Alpha() / 255;
        return t * t / 255;
    }
    default: return ColorDarkness(p);
    }
}

} // namespace

void CPixMap::Colorize(const uint8_t color[3], int noiseChannels, int noiseAmount, int assignBy,
                       const uint8_t reference[3])
{
    if (IsEmpty())
        return;
    const int32_t W = Width(), H = Height();
    std::vector<uint8_t> levels;
    // The levels must be complete before the loop starts, because the loop overwrites the pixels
    // they are measured from. In other modes the reference colour is not read.
    if (assignBy == kAssignColor)
        levels = ColorLevels(*this, reference);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    for (int32_t y = 0; y < H; ++y) {
        ReadRowRGB(0, y, W, row.data());
        for (int32_t x = 0; x < W; ++x) {
            RGBAColor p(row[size_t(x)]);
            int32_t ch[3] = {color[0], color[1], color[2]};
            // Bits 0, 1 and 2 of noiseChannels switch on noise for red, green and blue, with a
            // separate draw for each pixel and channel.
            for (int k = 0; k < 3; ++k)
                if (noiseChannels & (1 << k)) {
                    // A draw of 0 gives -noiseAmount and 32767 gives +noiseAmount; with amount 20,
                    // a draw of 16384 gives 0. The product is taken in 64 bits so that a large
                    // amount cannot overflow it.
                    const int32_t n = static_cast<int32_t>(int64_t(PixRandom()) * noiseAmount * 2 / 32767) - noiseAmount;
                    ch[k] = std::clamp(ch[k] + n, 0, 255);
                }
            const RGBAColor c(RGBAColor::Make(255, uint32_t(ch[0]), uint32_t(ch[1]), uint32_t(ch[2])));
            // Here the old pixel stays on top and the new opaque colour shows through where it was
            // transparent.
            if (assignBy == kAssignTransparency) {
                RGBAColor under = c;
                under.Over(p);
                row[size_t(x)] = under.value;
            } else {
                const uint8_t level = levels.empty() ? 0 : levels[size_t(y) * W + x];
                // The old colour is dropped entirely: what remains of the pixel is its weight, now
                // the alpha of the new colour.
                row[size_t(x)] = (c.value & 0x00FFFFFFu) | (Weight(assignBy, p, level) << 24);
            }
        }
        WriteRowRGB(0, y, W, row.data());
    }
}

void CPixMap::ColorizeWithImage(const CPixMap& picture, int placement, int16_t noScale, int assignBy,
                                const uint8_t reference[3])
{
    if (IsEmpty())
        return;
    const int32_t W = Width(), H = Height();
    CPixMap buffer(Bounds(), 32, nullptr, 0, nullptr, false);
    if (!picture.IsEmpty()) {
        PixRect window = Bounds();
        PlaceRect(picture.Bounds(), window, placement);
        // Placement 1 takes the whole picture, whatever rectangle PlaceRect chose.
        if (placement == 1)
            window = picture.Bounds();
        // Equal sizes are copied straight from the window's corner, without resampling.
        if (window.Width() == W && window.Height() == H)
            buffer.BlitRect(picture, PixPoint{window.left, window.top}, Bounds(), nullptr, kTransferCopy);
        else if (!noScale) {
            // Only "Whole" gives another size: the window is the whole picture.
            std::vector<uint32_t> scaled(static_cast<size_t>(W) * H);
            TSmartScale<CBilinearFilter>(0).Scale(picture, picture.Width(), picture.Height(), scaled.data(), W, H);
            buffer.WriteRowsRGB(0, 0, W, H, scaled.data());
        }
    }
    std::vector<uint8_t> levels;
    if (assignBy == kAssignColor)
        levels = ColorLevels(*this, reference);
    std::vector<uint32_t> row(static_cast<size_t>(W)), pic(static_cast<size_t>(W));
    for (int32_t y = 0; y < H; ++y) {
        ReadRowRGB(0, y, W, row.data());
        buffer.ReadRowRGB(0, y, W, pic.data());
        for (int32_t x = 0; x < W; ++x) {
            RGBAColor p(row[size_t(x)]);
            RGBAColor q(pic[size_t(x)]);
            // The picture's own alpha must be gone here, since the top byte is replaced by the
            // weight below.
            q.FlattenOverWhite();
            if (assignBy == kAssignTransparency) {
                q.Over(p);
                row[size_t(x)] = q.value;
            } else {
                const uint8_t level = levels.empty() ? 0 : levels[size_t(y) * W + x];
                row[size_t(x)] = (q.value & 0x00FFFFFFu) | (Weight(assignBy, p, level) << 24);
            }
        }
        WriteRowRGB(0, y, W, row.data());
    }
}
