// Level maps, background removal and the dominant colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "core/Rounding.h"
#include "pixmap/CInvColorTable.h"
#include "pixmap/CNeuralQuantizator.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapBackgroundRemover.h"
#include "pixmap/LevelMapParams.h"

namespace {

// Turns pixels into one level byte each and uses those levels as opacity to fade out a background.
// MakeLevelMap measures each pixel's darkness or its distance from a colour, which
// DominantByQuantiser can supply, and stretches the result. CPixMapBackgroundRemover::Run keeps
// that map in m_cache, adjusts a working copy in m_levels, and multiplies it into the target's
// alpha. AutomaticPass works on m_levels in place, so Run must fill them first. DominantColor
// stands apart from this path and finds its colour by counting hue, saturation and lightness
// classes.
constexpr int64_t kDominantArea = 100000;

// The colour the quantiser finds most often among the pixels.
uint32_t DominantByQuantiser(const CPixMap& p)
{
    const int32_t w0 = p.Width(), h0 = p.Height();
    int32_t w = w0, h = h0;
    // Shrinks the size in steps of a tenth of the shorter side, keeping the proportions, until
    // learning is cheap enough. A 400 by 500 picture goes through 359 by 449 and 318 by 397 to 277
    // by 346, which is 95842 pixels.
    while (int64_t(w) * h > kDominantArea) {
        if (h0 >= w0) {
            w -= w0 / 10 + 1;
            h = RoundHalfDownToInt(double(w) * h0 / w0);
        } else {
            h -= h0 / 10 + 1;
            w = RoundHalfDownToInt(double(h) * w0 / h0);
        }
        // Neither side may reach 0, or the reduced map would be empty.
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    std::unique_ptr<CPixMap> reduced;
    const CPixMap* source = &p;
    if (w != w0 || h != h0) {
        reduced = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
        p.ScaleInto(*reduced, 2, 0);
        source = reduced.get();
    }
    CNeuralQuantizator q(static_cast<int32_t>(int64_t(w) * h));
    q.LearnFromPixMap(*source, RGBAColor(kTransparentWhite));
    PixColorTable* table = q.BuildColorTable(256, 1, RGBAColor(kTransparentWhite));
    // Frees the table on every way out. The inverse table is declared later and so is destroyed
    // before it.
    std::unique_ptr<PixColorTable, void (*)(PixColorTable*)> owned(table, FreeColorTable);
    CInvColorTable inverse(*table); // private: the table is freed below, so it stays out of the cache
    const int n = ColorTableCount(table);
    std::vector<int64_t> counts(static_cast<size_t>(n));
    std::vector<uint32_t> row(static_cast<size_t>(w0));
    // Colours are learned from the reduced picture but counted over the full one. The answer is a
    // table entry, so it may differ slightly from the pixels it stands for.
    for (int32_t y = 0; y < h0; ++y) {
        p.ReadRowRGB(0, y, w0, row.data());
        for (uint32_t c : row)
            ++counts[std::min<size_t>(inverse.IndexOf(RGBAColor(c)), size_t(n - 1))];
    }
    const size_t best = std::max_element(counts.begin(), counts.end()) - counts.begin();
    return table->EntryColor(static_cast<int>(best));
}

} // namespace

uint8_t* CPixMap::MakeLevelMap(const LevelMapParams& params, uint8_t* output, int blackPoint, int whiteCut,
                               int weightByAlpha) const
{
    const int32_t w = IsEmpty() ? 0 : Width(), h = IsEmpty() ? 0 : Height();
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // A buffer made here belongs to the caller, who must release it with delete[]. An empty map
    // still gets one byte, so the result is not null.
    if (!output)
        output = new uint8_t[std::max<size_t>(count, 1)];
    if (count == 0)
        return output;

    // Step-and-stretch table.
    uint8_t table[256];
    const int32_t c = 1 << std::clamp(params.bits, 0, 8);
    for (int32_t i = 0; i < 256; ++i) {
        // Rounds to the nearest multiple of c. With bits = 2, c is 4: 5 becomes 4, 6 becomes 8,
        // and 254 would reach 256 and is held at 255. With bits = 8 only 0 and 255 remain.
        int32_t g = std::min(255, c * ((i + c / 2) / c));
        const int32_t span = 255 - blackPoint - whiteCut;
        // Stretches what lies between the two cuts over the full range. With blackPoint 20 and
        // whiteCut 35 the span is 200, and 120 becomes 100 * 255 / 200 = 127. Cuts that leave no
        // span are ignored, which also avoids dividing by 0.
        if (span > 0)
            g = g < blackPoint ? 0 : g > 255 - whiteCut ? 255 : (g - blackPoint) * 255 / span;
        table[i] = static_cast<uint8_t>(std::clamp(g, 0, 255));
    }

    // An 8-bit alpha map already holds levels, so they only pass through the table; mode, colour
    // and weightByAlpha play no part.
    if (IsAlphaChannel() && Depth() == 8) {
        for (int32_t y = 0; y < h; ++y) {
            ReadRawRowBytes(0, y, w, output + static_cast<size_t>(y) * w);
            for (int32_t x = 0; x < w; ++x)
                output[static_cast<size_t>(y) * w + x] = table[output[static_cast<size_t>(y) * w + x]];
        }
        return output;
    }

    int32_t mode = params.mode;
    uint8_t target[3] = {params.color[0], params.color[1], params.color[2]};
    // From here on the dominant colour is treated like a colour given by the caller.
    if (mode == kLevelByDominantColor) {
        const uint32_t d = DominantByQuantiser(*this);
        target[0] = uint8_t(d >> 16);
        target[1] = uint8_t(d >> 8);
        target[2] = uint8_t(d);
        mode = kLevelByColor;
    }
    double L = 0, a = 0, b = 0;
    if (mode == kLevelByColor)
        ColorToHunterLab(target[0], target[1], target[2], L, a, b);

    std::vector<uint8_t> alphas;
    if (weightByAlpha)
        alphas.resize(count);
    int64_t histogram[256] = {};
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        ReadRowRGB(0, y, w, row.data());
        uint8_t* out = output + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) {
            const RGBAColor col(row[static_cast<size_t>(x)]);
            // By colour, the level is the distance from the target, so pixels close to it come out
            // near 0.
            const int32_t v = mode == kLevelByColor ? std::min(255, col.LabDifference(L, a, b)) : ColorDarkness(col);
            out[x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            ++histogram[out[x]];
            if (weightByAlpha)
                alphas[static_cast<size_t>(y) * w + x] = col.Alpha();
        }
    }
    // A level counts as an end of the range only if more than u pixels have it, so a few stray
    // pixels do not spoil the stretch. For 255000 pixels u is 100.
    const int64_t u = std::max<int64_t>(1, static_cast<int64_t>(count) / 2550);
    int32_t lo = 255, hi = 0;
    for (int32_t i = 0; i < 256; ++i)
        if (histogram[i] > u) {
            lo = i;
            break;
        }
    for (int32_t i = 255; i >= 0; --i)
        if (histogram[i] > u) {
            hi = i;
            break;
        }
    // Equal ends would divide by 0, so such a map keeps its measured levels. Otherwise the range
    // is spread first and the table applied after: with ends 40 and 200, level 120 becomes 127.
    // Levels beyond the ends are clamped.
    if (lo != hi)
        for (size_t i = 0; i < count; ++i)
            output[i] = table[std::clamp((int32_t(output[i]) - lo) * 255 / (hi - lo), 0, 255)];
    // Opacity is applied last, so it affects neither the histogram nor the stretch. Level 200 at
    // alpha 128 gives 100.
    if (weightByAlpha)
        for (size_t i = 0; i < count; ++i)
            output[i] = static_cast<uint8_t>(output[i] * alphas[i] / 255);
    return output;
}

// ---------------------------------------------------------------- background removal

CPixMapBackgroundRemover::CPixMapBackgroundRemover(const CPixMap& pixmap)
    : m_pixmap(pixmap), m_pixels(pixmap.IsEmpty() ? 0 : int64_t(pixmap.Width()) * pixmap.Height()),
      m_height(pixmap.IsEmpty() ? 0 : pixmap.Height()), m_width(pixmap.IsEmpty() ? 0 : pixmap.Width())
{
    // These starting settings cannot pass for a finished map, because Run also asks for a
    // non-empty cache.
    m_cached.mode = 1;
    m_cached.bits = 2;
}

// Makes levels that are common in even areas transparent and rare ones opaque. It needs at least
// one level in m_levels, which Run ensures by leaving early for an empty map.
void CPixMapBackgroundRemover::AutomaticPass()
{
    const int32_t W = m_width, H = m_height;
    uint8_t* lv = m_levels.data();
    // a. Histogram of flat areas.
    int64_t hist[256] = {};
    // Counts a pixel once if at least one of its four direct neighbours is within 3 levels of it.
    // The outermost rows and columns are left out, as they lack a neighbour.
    for (int32_t y = 1; y + 1 < H; ++y)
        for (int32_t x = 1; x + 1 < W; ++x) {
            const int32_t v = lv[size_t(y) * W + x];
            const int32_t n[4] = {lv[size_t(y - 1) * W + x], lv[size_t(y + 1) * W + x], lv[size_t(y) * W + x - 1],
                                  lv[size_t(y) * W + x + 1]};
            for (int32_t k : n)
                if (k >= v - 3 && k <= v + 3) {
                    ++hist[v];
                    break;
                }
        }
    double smooth[256];
    for (int32_t i = 0; i < 256; ++i) {
        double s = 0;
        int inside = 0;
        // A bell-shaped weight over nine bins merges nearby levels. Near the ends fewer bins
        // exist, just five at level 0, and the divisor follows.
        for (int32_t k = -4; k <= 4; ++k)
            if (i + k >= 0 && i + k < 256) {
                s += double(hist[i + k]) * std::exp(-double(k) * k / 4);
                ++inside;
            }
        smooth[i] = RoundHalfDown(s / inside);
    }
    const double mn = *std::min_element(smooth, smooth + 256), mx = *std::max_element(smooth, smooth + 256);
    // Scales the counts to 0 to 255. If all are equal there is no range to divide by and they stay
    // unscaled, which is why the step that uses them clamps.
    for (int32_t i = 0; i < 256; ++i)
        m_histogram[i] = mx > mn ? static_cast<int32_t>((smooth[i] - mn) * 255 / (mx - mn)) : int32_t(smooth[i]);
    // b. Smoothing from an unchanged copy.
    std::vector<uint8_t> copy(m_levels);
    // Reading from the copy keeps smoothed pixels from feeding into their neighbours. The weights
    // of the ring add up to 12, and the centre counts twice against it: a centre of 90 among 30s
    // gives (30 + 180) / 3 = 70.
    for (int32_t y = 1; y + 1 < H; ++y)
        for (int32_t x = 1; x + 1 < W; ++x) {
            const auto at = [&](int32_t dx, int32_t dy) { return int32_t(copy[size_t(y + dy) * W + x + dx]); };
            const int32_t diag = at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1);
            const int32_t direct = at(0, -1) + at(0, 1) + at(-1, 0) + at(1, 0);
            lv[size_t(y) * W + x] = static_cast<uint8_t>(((diag + 2 * direct) / 12 + 2 * at(0, 0)) / 3);
        }
    // c. Flat, frequent levels become background.
    for (uint8_t& v : m_levels)
        v = static_cast<uint8_t>(std::clamp(255 - m_histogram[v], 0, 255));
    // d. Stretch.
    const auto [lo, hi] = std::minmax_element(m_levels.begin(), m_levels.end());
    // The ends are copied out because lo and hi point into the very levels that the loop rewrites.
    const int32_t l = *lo, h = *hi;
    if (l != h && h - l < 255)
        for (uint8_t& v : m_levels)
            v = static_cast<uint8_t>((v - l) * 255 / (h - l));
}

void CPixMapBackgroundRemover::Run(CPixMap& target, const BackgroundRemovalSettings& s)
{
    if (m_pixels == 0)
        return;
    // Only the settings that shape the level map are compared. The cuts and inverse are applied
    // later, so changing them reuses the map. The pixels are not compared, so one remover suits a
    // picture that stays the same between runs.
    const bool same = !m_cache.empty() && s.mode == m_cached.mode && s.bits == m_cached.bits &&
                      std::memcmp(s.color, m_cached.color, 3) == 0;
    if (same)
        m_levels = m_cache;
    else {
        m_levels.assign(static_cast<size_t>(m_pixels), 0);
        if (!m_pixmap.MakeLevelMap(s, m_levels.data(), 0, 0, 0))
            ThrowNilPointer();
        // Stored before the later steps change m_levels, so the next run starts again from the
        // plain map.
        m_cache = m_levels;
        m_cached = s;
        ++m_computations;
    }
    if (s.mode == kLevelByDominantColor)
        AutomaticPass();
    int32_t c0 = s.lowCut, c1 = s.highCut;
    if (s.mode == kLevelByDarkness && s.inverse) {
        for (uint8_t& v : m_levels)
            v = static_cast<uint8_t>(255 - v);
        // Turning the levels round also swaps the ends that the cuts refer to: cuts of 10 and 30
        // become 30 and 10.
        std::swap(c0, c1);
    }
    const int32_t span = 255 - c1 - c0;
    if (span > 0) {
        uint8_t map[256];
        for (int32_t v = 0; v < 256; ++v) {
            // The square root lifts low and middle levels and keeps 0 and 255 fixed. Level 64
            // becomes 128; with cuts of 28 and 27 the span is 200, and 128 then maps to 127.
            const int32_t q = RoundHalfDownToInt(std::sqrt(255.0 * v));
            map[v] = static_cast<uint8_t>(q < c0 ? 0 : q > 255 - c1 ? 255 : std::clamp((q - c0) * 255 / span, 0, 255));
        }
        for (uint8_t& v : m_levels)
            v = map[v];
    }
    // Opacity, row by row at the same bounds coordinates.
    std::vector<uint32_t> row(static_cast<size_t>(m_width));
    // Converts between the two maps' own columns and rows, so they may have different bounds and
    // still line up.
    const int32_t dx = m_pixmap.Bounds().left - target.Bounds().left;
    const int32_t dy = m_pixmap.Bounds().top - target.Bounds().top;
    for (int32_t y = 0; y < m_height; ++y) {
        target.ReadRowRGB(dx, y + dy, m_width, row.data());
        const uint8_t* lv = m_levels.data() + static_cast<size_t>(y) * m_width;
        for (int32_t x = 0; x < m_width; ++x) {
            RGBAColor c(row[static_cast<size_t>(x)]);
            // Multiplying keeps existing transparency: a pixel never becomes more opaque, and
            // level 0 makes it fully clear. The colour bits stay as they were.
            const uint32_t a = uint32_t(c.Alpha()) * lv[x] / 255;
            row[static_cast<size_t>(x)] = (c.value & 0x00FFFFFFu) | (a << 24);
        }
        target.WriteRowRGB(dx, y + dy, m_width, row.data());
    }
}

// Passing a remover lets several calls share its cached level map; without one, a temporary
// remover computes the map for this call alone.
void CPixMap::RemoveBackground(const BackgroundRemovalSettings& settings, CPixMapBackgroundRemover* remover)
{
    if (remover) {
        remover->Run(*this, settings);
        return;
    }
    // The level map is complete before any pixel changes.
    CPixMapBackgroundRemover temporary(*this);
    temporary.Run(*this, settings);
}

// ---------------------------------------------------------------- dominant colour

namespace {

// Gives one colour channel, running between p and q as the hue position t goes round the circle.
// Wrapping once is enough, since callers pass a hue from 0 to 1 shifted by at most a third. With p
// = 0.2, q = 0.8 and t = 1/12 the result is 0.5.
double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

// Sorts pixels into coarse classes and returns a colour rebuilt from the fullest one, so it is
// approximate. An empty map gives white, and on a tie the lowest class wins.
void CPixMap::DominantColor(uint8_t& red, uint8_t& green, uint8_t& blue) const
{
    red = green = blue = 255;
    if (IsEmpty())
        return;
    const int32_t w = Width(), h = Height();
    // Wide pictures are sampled by rows only: at 2000 columns every fourth row is read, but in
    // full.
    const int32_t step = std::max(1, w / 500);
    std::vector<int64_t> counts(258);
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; y += step) {
        ReadRowRGB(0, y, w, row.data());
        for (uint32_t v : row) {
            double H, S, L;
            RGBAColor(v).ToHSL(H, S, L, true);
            // A negative hue is counted as hue 0.
            const int32_t hh = H < 0 ? 0 : RoundHalfDownToInt(H * 255);
            const int32_t ss = RoundHalfDownToInt(S * 255), ll = RoundHalfDownToInt(L * 255);
            int32_t cls;
            if (ll >= 254)
                cls = 256;
            else if (ll <= 2)
                cls = 257;
            else {
                // Sixteen hue sectors, each centred on its value; the top of the circle wraps
                // round to sector 0, so 250 joins 0.
                int32_t t = (hh + 8) / 16;
                if (t == 16)
                    t = 0;
                // Packs the class as two bits of lightness, two of saturation and four of hue. Hue
                // 85, saturation 255 and lightness 127 give (3 + 1 * 4) * 16 + 5 = 117. Classes
                // 256 and 257 are kept for near white and near black.
                cls = ((ss / 64) + (ll / 64) * 4) * 16 + t;
            }
            ++counts[static_cast<size_t>(std::clamp(cls, 0, 257))];
        }
    }
    const int32_t best = static_cast<int32_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    if (best == 256)
        return;
    if (best == 257) {
        red = green = blue = 0;
        return;
    }
    // Unpacks the class: 117 gives hue 5 / 15, lightness 10 / 33 and saturation 30 / 33, which
    // ends as red 7, green 148 and blue 7.
    const double hue = (best & 15) / 15.0, light = (best >> 6) * 10 / 33.0, sat = ((best >> 4) & 3) * 10 / 33.0;
    double r = light, g = light, b = light;
    if (sat != 0) {
        const double q = light < 0.5 ? light * (1 + sat) : light + sat - light * sat;
        const double p = 2 * light - q;
        r = HueToChannel(p, q, hue + 1.0 / 3);
        g = HueToChannel(p, q, hue);
        b = HueToChannel(p, q, hue - 1.0 / 3);
    }
    // The cast cuts off the fraction, so adding 0.5 rounds to the nearest value.
    red = static_cast<uint8_t>(std::clamp(r * 255 + 0.5, 0.0, 255.0));
    green = static_cast<uint8_t>(std::clamp(g * 255 + 0.5, 0.0, 255.0));
    blue = static_cast<uint8_t>(std::clamp(b * 255 + 0.5, 0.0, 255.0));
}
