// Noise filters: Smart Blur, Enhance, Median Noise and Reduce Noise.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapFiller.h"
#include "pixmap/ThresholdSettings.h"

namespace {

// The weighted colour distance of two colours (alpha takes no part).
double ColourDistance(uint32_t a, uint32_t b)
{
    const int32_t ar = (a >> 16) & 255, ag = (a >> 8) & 255, ab = a & 255;
    const int32_t br = (b >> 16) & 255, bg = (b >> 8) & 255, bb = b & 255;
    const int32_t r = (ar + br) / 2;
    const double dR = br - ar, dG = bg - ag, dB = bb - ab;
    // A squared distance, which is why callers compare it with level * level. The constant is 1 /
    // 255; the redder the pair, the more red counts and the less blue. A difference of 10 in green
    // alone gives 400, exactly level 20, and black against white gives 586245.
    return dR * dR * (r + 512) * 0.00392156862745098 + 4 * dG * dG + dB * dB * (767 - r) * 0.00392156862745098;
}

int32_t MeanChannel(int64_t sum, int64_t n)
{
    // Not plain rounding to the nearest: with n = 8, a sum of 17 gives 2 but 18 gives 3. n must
    // not be 0, which both callers check. For n = 1 and sum 0 the result is -1, hence their clamp
    // to 0..255.
    return static_cast<int32_t>(std::ceil((double(sum) + double(n / 2) - 1) * (1.0 / double(n)) - 0.5));
}

// The weights need not add up to a fixed total, since SmartBlur divides by the sum of those it
// used.
constexpr int32_t kSmartBlurWeights[5][5] = {
    {5, 8, 10, 8, 5}, {8, 20, 40, 20, 8}, {10, 40, 80, 40, 10}, {8, 20, 40, 20, 8}, {5, 8, 10, 8, 5}};

// Keeps each colour beside its sort key, so that the median is a colour taken from the window and
// not a computed one.
struct MedianEntry
{
    uint16_t darkness;
    uint32_t colour;
};

// Rows y - half .. y - half + n - 1 of the pixmap, each width + n - 1 colours from column -half.
class RowWindow
{
public:
    // The n - 1 extra columns let the window run over both sides: with n = 5 and half = 2 a row
    // holds columns -2 to width + 1. An even n leans to the left: n = 4 covers x - 2 to x + 1.
    RowWindow(const CPixMap& p, int32_t n, int32_t half)
        : m_p(p), m_n(n), m_half(half), m_w(p.Width() + n - 1), m_rows(static_cast<size_t>(n))
    {
        for (auto& r : m_rows)
            r.resize(static_cast<size_t>(m_w));
    }
    void Load(int32_t y)
    {
        // All n rows are read again on each call, so y may change in any order.
        for (int32_t i = 0; i < m_n; ++i)
            m_p.ReadRowRGB(-m_half, y - m_half + i, m_w, m_rows[static_cast<size_t>(i)].data());
    }
    // Load, with the darkness of every colour alongside.
    void LoadWithDarkness(int32_t y)
    {
        Load(y);
        m_dark.resize(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_dark[i].resize(m_rows[i].size());
            for (size_t x = 0; x < m_rows[i].size(); ++x)
                m_dark[i][x] = ColorDarkness(RGBAColor(m_rows[i][x]));
        }
    }
    // Colour at row offset i (0..n-1) and pixel column x + j - half.
    uint32_t At(int32_t i, int32_t x, int32_t j) const { return m_rows[size_t(i)][size_t(x + j)]; }
    // Valid only after LoadWithDarkness; Load alone does not refresh these values.
    uint8_t DarknessAt(int32_t i, int32_t x, int32_t j) const { return m_dark[size_t(i)][size_t(x + j)]; }

private:
    // Held by reference and read on each Load, so the pixmap must outlive the window and stay
    // unchanged during a filter pass. The filters therefore write to a separate pixmap and copy it
    // back at the end.
    const CPixMap& m_p;
    int32_t m_n, m_half, m_w;
    std::vector<std::vector<uint32_t>> m_rows;
    std::vector<std::vector<uint8_t>> m_dark;
};

} // namespace

int CompareDarknessDescending(const MedianEntry& a, const MedianEntry& b)
{
    // Negative when a is darker, which puts a first.
    return int(b.darkness) - int(a.darkness);
}

void CPixMap::SmartBlur(int level)
{
    if (IsEmpty() || Width() < 5 || Height() < 5 || level <= 0)
        return;
    const int32_t W = Width(), H = Height();
    const double T = double(level) * level;
    CPixMap out(*this, true);
    RowWindow win(*this, 5, 2);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    for (int32_t y = 0; y < H; ++y) {
        win.Load(y);
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t c = win.At(2, x, 2);
            int64_t sr = 0, sg = 0, sb = 0, wt = 0;
            for (int32_t i = 0; i < 5; ++i) {
                // Neighbours outside the image are left out of sum and weight alike, so borders
                // are not tinted by them.
                if (y + i - 2 < 0 || y + i - 2 >= H)
                    continue;
                for (int32_t j = 0; j < 5; ++j) {
                    if (x + j - 2 < 0 || x + j - 2 >= W)
                        continue;
                    const uint32_t n = win.At(i, x, j);
                    // The centre itself has distance 0 and T is at least 1, so it takes part with
                    // its weight of 80. A neighbour at exactly T stays out, which preserves edges.
                    if (T > ColourDistance(c, n)) {
                        const int32_t w = kSmartBlurWeights[i][j];
                        sr += w * ((n >> 16) & 255);
                        sg += w * ((n >> 8) & 255);
                        sb += w * (n & 255);
                        wt += w;
                    }
                }
            }
            if (wt == 0) {
                row[size_t(x)] = c;
                continue;
            }
            // The mean covers only the similar neighbours, and alpha comes from the centre pixel
            // unchanged.
            row[size_t(x)] = RGBAColor::Make(c >> 24, std::clamp(MeanChannel(sr, wt), 0, 255),
                                             std::clamp(MeanChannel(sg, wt), 0, 255),
                                             std::clamp(MeanChannel(sb, wt), 0, 255));
        }
        out.WriteRowRGB(0, y, W, row.data());
    }
    CopyPixelsFrom(out, 0, 0);
}

void CPixMap::SmartDeNoise(int level, int limit)
{
    if (IsEmpty())
        return;
    const int32_t W = Width(), H = Height();
    const double T = double(level) * level;
    CPixMap out(*this, true);
    RowWindow win(*this, 3, 1);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    for (int32_t y = 0; y < H; ++y) {
        win.Load(y);
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t c = win.At(1, x, 1);
            int64_t s[4] = {0, 0, 0, 0};
            int32_t n = 0, different = 0;
            for (int32_t i = 0; i < 3; ++i)
                for (int32_t j = 0; j < 3; ++j) {
                    if ((i == 1 && j == 1) || y + i - 1 < 0 || y + i - 1 >= H || x + j - 1 < 0 || x + j - 1 >= W)
                        continue;
                    const uint32_t v = win.At(i, x, j);
                    ++n;
                    // Here a distance of exactly T counts as different, the opposite side of the
                    // limit from SmartBlur.
                    different += ColourDistance(c, v) >= T;
                    // All four bytes are summed, so alpha is averaged too, although ColourDistance
                    // ignores it.
                    for (int k = 0; k < 4; ++k)
                        s[k] += (v >> (8 * k)) & 255;
                }
            row[size_t(x)] = c;
            // A pixel with too many differing neighbours keeps its colour. A dot unlike all 8
            // neighbours stays at limit 7 and goes on to the mean at limit 8. n is 0 only for an
            // image of a single pixel.
            if (n == 0 || different > limit)
                continue;
            uint32_t m = 0;
            for (int k = 0; k < 4; ++k)
                m |= uint32_t(std::clamp(MeanChannel(s[k], n), 0, 255)) << (8 * k);
            // The mean of the neighbours, centre excluded, replaces the pixel only when it is far
            // enough from it; smaller deviations are kept.
            if (ColourDistance(c, m) >= T)
                row[size_t(x)] = m;
        }
        out.WriteRowRGB(0, y, W, row.data());
    }
    CopyPixelsFrom(out, 0, 0);
}

void CPixMap::MedianFilter(uint16_t size)
{
    if (IsEmpty() || size == 0)
        return;
    const int32_t n = size, half = n / 2, W = Width(), H = Height();
    CPixMap out(*this, true);
    RowWindow win(*this, n, half);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    std::vector<MedianEntry> entries(static_cast<size_t>(n) * n);
    for (int32_t y = 0; y < H; ++y) {
        win.LoadWithDarkness(y);
        for (int32_t x = 0; x < W; ++x) {
            size_t k = 0;
            for (int32_t i = 0; i < n; ++i)
                for (int32_t j = 0; j < n; ++j)
                    entries[k++] = MedianEntry{win.DarknessAt(i, x, j), win.At(i, x, j)};
            // Darkest first; equal darkness keeps the window order.
            if (entries.size() <= 32) {
                // Insertion sort for windows up to 5 x 5 (25 entries); 6 x 6 has 36 and goes to
                // stable_sort. Both are stable, so the chosen median does not depend on the
                // branch.
                for (size_t a = 1; a < entries.size(); ++a) {
                    const MedianEntry e = entries[a];
                    size_t b = a;
                    for (; b > 0 && CompareDarknessDescending(entries[b - 1], e) > 0; --b)
                        entries[b] = entries[b - 1];
                    entries[b] = e;
                }
            } else
                std::stable_sort(entries.begin(), entries.end(), [](const MedianEntry& a, const MedianEntry& b) {
                    return CompareDarknessDescending(a, b) < 0;
                });
            // Position 4 of 9 for size 3. An even size has no middle entry and takes the lighter
            // of the two central ones: position 2 of 4 for size 2.
            row[size_t(x)] = entries[static_cast<size_t>(n) * n / 2].colour;
        }
        out.WriteRowRGB(0, y, W, row.data());
    }
    CopyPixelsFrom(out, 0, 0);
}

void CPixMap::ReduceNoise(const ThresholdSettings& settings, uint32_t area)
{
    if (IsEmpty())
        return;
    CPixMap bits(Bounds(), 1, nullptr, 0, nullptr, false);
    if (Depth() == 1)
        bits.CopyPixelsFrom(*this, 0, 0);
    else
        CopyMappedFrom(bits, settings);
    // The filler must be set up from bits before EraseToWhite wipes it, because bits is then used
    // again to collect the regions drawn below. A region of exactly area pixels is drawn, one
    // pixel fewer is not.
    CPixMapFiller filler(bits, false);
    filler.ClearMarks();
    bits.EraseToWhite();
    int32_t x = 0, y = 0;
    // The marks are valid: NextRegion scans from the cursor, clearing each region after use.
    while (filler.NextRegion(x, y))
        if (static_cast<uint32_t>(filler.RegionCount()) >= area)
            filler.RegionToPixMap(bits, true, false);
    EraseUnderMask(&bits, 1);
}

void CPixMap::ChannelMedianFilter(double radius)
{
    // Written as !(radius > 0) so that NaN is turned away as well.
    if (IsEmpty() || !(radius > 0) || radius > 100)
        return;
    // The window side is odd and at least 3: radius 1.2 rounds up to 2 and gives 5.
    const int32_t s = 2 * static_cast<int32_t>(std::ceil(radius)) + 1;
    const int32_t W = Width(), H = Height();
    // The window has to fit inside the image, otherwise the clamps below would have an upper limit
    // under 0.
    if (W < s || H < s)
        return;
    std::vector<uint32_t> image(static_cast<size_t>(W) * H);
    ReadRows(0, 0, W, H, image.data());
    CPixMap out(*this, true);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    std::vector<uint8_t> values(static_cast<size_t>(s) * s);
    const size_t mid = static_cast<size_t>(s) * s / 2;
    for (int32_t y = 0; y < H; ++y) {
        // Near a border the window is pushed inwards instead of cut: with s = 5, row 0 uses rows 0
        // to 4. It thus always holds s * s real pixels, but the pixel is no longer at its centre.
        const int32_t y0 = std::clamp(y - s / 2, 0, H - s);
        for (int32_t x = 0; x < W; ++x) {
            const int32_t x0 = std::clamp(x - s / 2, 0, W - s);
            uint32_t result = 0;
            // Each channel gets its own median, so the result may be a colour that occurs nowhere
            // in the image, unlike in MedianFilter.
            for (int k = 0; k < 4; ++k) {
                size_t n = 0;
                for (int32_t j = 0; j < s; ++j)
                    for (int32_t i = 0; i < s; ++i)
                        values[n++] = static_cast<uint8_t>(image[size_t(y0 + j) * W + size_t(x0 + i)] >> (8 * k));
                // A full sort is needed, as the steps below use the extremes and the neighbours of
                // the median too.
                std::sort(values.begin(), values.end());
                uint8_t v = values[mid];
                const uint8_t lo = values.front(), hi = values.back();
                // A median equal to an extreme moves to the nearest different value: 0 0 0 0 0 0 5
                // 5 9 gives 5, and 1 2 4 4 9 9 9 9 9 gives 4. A window of one single value keeps
                // it.
                if (v == lo) {
                    // The first value above the minimum, when there is one.
                    auto it = std::upper_bound(values.begin(), values.end(), lo);
                    if (it != values.end())
                        v = *it;
                } else if (v == hi) {
                    // The last value below the maximum.
                    auto it = std::lower_bound(values.begin(), values.end(), hi);
                    if (it != values.begin())
                        v = *(it - 1);
                }
                result |= uint32_t(v) << (8 * k);
            }
            row[size_t(x)] = result;
        }
        out.WriteRowRGB(0, y, W, row.data());
    }
    CopyPixelsFrom(out, 0, 0);
}
