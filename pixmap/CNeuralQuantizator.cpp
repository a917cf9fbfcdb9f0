/*
 * Builds a colour table from the pixels of one or more pixmaps. LearnFromPixMap appends flattened
 * pixels to m_samples, and BuildColorTable then uses the distinct colours as they are when they
 * fit. Otherwise InitNet and Learn train a one-dimensional self-organising map on the samples, and
 * MergeDown reduces its colours to the number wanted. Either way the background takes entry 0 and
 * the rest are ordered by hue. Learning must come before building, and samples add up over calls.
 */
#include "pixmap/CNeuralQuantizator.h"

#include <algorithm>
#include <cstdlib>

#include "pixmap/CPixMap.h"

namespace {

// Network channels carry 4 fraction bits, so level 255 is held as 4080.
constexpr int kNetBiasShift = 4;
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;                      // 64
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift); // 65536
constexpr int kInitRadius = 32 << 6;                               // 2048
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusDec = 30;
constexpr int kInitAlpha = 1 << 10;
constexpr int kRadBias = 1 << 8;
// kInitAlpha * kRadBias, the scale of the products in m_radpower.
constexpr int kAlphaRadBias = 1 << 18;
constexpr int kCycles = 100;
constexpr int kPrimes[4] = {499, 491, 487, 503};

// Sorting comes first because unique drops only adjacent equals.
void SortDescendingUnique(std::vector<uint32_t>& v)
{
    std::sort(v.begin(), v.end(), std::greater<uint32_t>());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Removes later duplicates, keeping the order of first occurrences.
void RemoveDuplicates(std::vector<uint32_t>& v)
{
    // seen is a sorted set of the values, and used marks which of them has been emitted: 5, 3, 5,
    // 2 becomes 5, 3, 2.
    std::vector<uint32_t> seen(v);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    if (seen.size() == v.size())
        return;
    std::vector<uint32_t> out;
    out.reserve(seen.size());
    std::vector<bool> used(seen.size(), false);
    for (uint32_t c : v) {
        size_t k = std::lower_bound(seen.begin(), seen.end(), c) - seen.begin();
        if (!used[k]) {
            used[k] = true;
            out.push_back(c);
        }
    }
    v.swap(out);
}

} // namespace

namespace NeuralPalette {

// Repeatedly replaces the two closest colours with their average until at most n remain. The
// background never takes part in a merge, so it survives unchanged if present. The result is
// sorted in descending order even when nothing was merged.
void MergeDown(std::vector<uint32_t>& colours, size_t n, uint32_t background)
{
    while (colours.size() > n) {
        int64_t best = -1;
        size_t bi = 0, bj = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            if (colours[i] == background)
                continue;
            const int r1 = (colours[i] >> 16) & 255, g1 = (colours[i] >> 8) & 255, b1 = colours[i] & 255;
            for (size_t j = i + 1; j < colours.size(); ++j) {
                if (colours[j] == background)
                    continue;
                const int r2 = (colours[j] >> 16) & 255, g2 = (colours[j] >> 8) & 255, b2 = colours[j] & 255;
                // Weighted absolute differences, not squares; among equal pairs the first one
                // found wins.
                const int64_t d = 77 * std::abs(r1 - r2) + 150 * std::abs(g1 - g2) + 28 * std::abs(b1 - b2);
                if (best < 0 || d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        }
        if (best < 0)
            break; // nothing left to merge (only the background and one colour)
        const uint32_t a = colours[bi], b = colours[bj];
        const uint32_t r = (((a >> 16) & 255) + ((b >> 16) & 255)) / 2;
        const uint32_t g = (((a >> 8) & 255) + ((b >> 8) & 255)) / 2;
        const uint32_t bl = ((a & 255) + (b & 255)) / 2;
        // bj is greater than bi, so erasing it leaves the average in place. Channels round down:
        // 10 and 13 give 11.
        colours[bi] = (r << 16) | (g << 8) | bl;
        colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(bj));
        // The average may equal a colour already listed, so one round can remove more than one
        // entry.
        RemoveDuplicates(colours);
    }
    std::sort(colours.begin(), colours.end(), std::greater<uint32_t>());
}

// Hue scaled to 255, falling from red through magenta, blue, green and yellow: pure red gives 255,
// blue 170, yellow 42. Greys have no hue and return -255, which also avoids dividing by a zero
// range.
int32_t Hue255(uint32_t rgb)
{
    const double r = ((rgb >> 16) & 255) / 255.0, g = ((rgb >> 8) & 255) / 255.0, b = (rgb & 255) / 255.0;
    const double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const double d = mx - mn;
    if (d == 0)
        return -255;
    double h;
    if (r == mx)
        h = (g == mn) ? (5 + (mx - b) / d) / 6 : (1 - (mx - g) / d) / 6;
    else if (g == mx)
        h = (b == mn) ? (1 + (mx - r) / d) / 6 : (3 - (mx - b) / d) / 6;
    else
        h = (r == mn) ? (3 + (mx - g) / d) / 6 : (5 - (mx - r) / d) / 6;
    return static_cast<int32_t>(h * 255);
}

} // namespace NeuralPalette

CNeuralQuantizator::CNeuralQuantizator(int32_t capacity)
{
    const int64_t cap = capacity > 0 ? static_cast<int64_t>(capacity) : 0;
    // Capacity counts pixels, at three bytes each; zero or negative values still get kMinBytes.
    m_capacityBytes = std::max<int64_t>(3 * cap, kMinBytes);
}

CNeuralQuantizator::~CNeuralQuantizator() = default;

// Stores blue, green, red, so 0x112233 becomes 33 22 11; Learn and BuildColorTable read the bytes
// in that order. A sample is stored whole or refused, with the overflow noted.
bool CNeuralQuantizator::AddSample(uint32_t rgb)
{
    if (static_cast<int64_t>(m_samples.size()) + 3 > m_capacityBytes) {
        m_overflowed = true;
        return false;
    }
    if (m_samples.capacity() == 0)
        m_samples.reserve(static_cast<size_t>(std::min<int64_t>(m_capacityBytes, 3 << 20)));
    m_samples.push_back(static_cast<uint8_t>(rgb));
    m_samples.push_back(static_cast<uint8_t>(rgb >> 8));
    m_samples.push_back(static_cast<uint8_t>(rgb >> 16));
    return true;
}

void CNeuralQuantizator::LearnFromPixMap(const CPixMap& pixmap, const RGBAColor& background)
{
    const int32_t w = pixmap.Width(), h = pixmap.Height();
    if (w <= 0 || h <= 0 || !pixmap.Data())
        return;
    const bool grey = pixmap.Depth() == 1 || pixmap.HasGrayColorTable();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        pixmap.ReadRowRGB(0, y, w, row.data());
        for (int32_t x = 0; x < w; ++x) {
            RGBAColor c(row[static_cast<size_t>(x)]);
            // Grey pixels are rebuilt from their darkness, 255 minus the level, so level 200 gives
            // 55. One channel is enough, as the three are equal in a grey.
            if (grey) {
                if (c.Red() == 255 && c.Green() == 255 && c.Blue() == 255)
                    c = RGBAColor(c.value & 0x00FFFFFFu);
                else
                    c = RGBAColor(RGBAColor::Make(255u - c.Blue(), 0, 0, 0));
            }
            if (c.value == kTransparentWhite)
                continue;
            RGBAColor r;
            r.SetOverWithOpacity(background, c, 255);
            // Pixels that come out as the background need no sample, since BuildColorTable adds
            // that colour itself.
            if (r.value == background.value || r.Alpha() == 0)
                continue;
            uint8_t rr, gg, bb;
            ColorOverWhite(r, rr, gg, bb);
            if (!AddSample((uint32_t(rr) << 16) | (uint32_t(gg) << 8) | bb))
                return; // the buffer is full: the rest is not learned
        }
    }
}

void CNeuralQuantizator::InitNet()
{
    for (int i = 0; i < kNetSize; ++i) {
        // Starts the neurons as an even grey ramp from 0 to just under 4096, which is 256 with the
        // fraction bits.
        const int v = (i << (kNetBiasShift + 8)) / kNetSize;
        m_network[i][0] = m_network[i][1] = m_network[i][2] = v;
        m_network[i][3] = i;
        // Each neuron starts with an equal share of the wins.
        m_freq[i] = kIntBias / kNetSize;
        m_bias[i] = 0;
    }
}

// Finds the neuron to train for a sample. The truly nearest one is charged with a win, but the one
// returned is nearest after its bias is taken off, so neurons that seldom win get their turn and
// the colours spread out.
int CNeuralQuantizator::Contest(int b, int g, int r)
{
    int bestd = 0x7FFFFFFF, bestbiasd = 0x7FFFFFFF;
    int bestpos = 0, bestbiaspos = 0;
    for (int i = 0; i < kNetSize; ++i) {
        const int32_t* n = m_network[i];
        const int dist = std::abs(n[0] - b) + std::abs(n[1] - g) + std::abs(n[2] - r);
        if (dist < bestd) {
            bestd = dist;
            bestpos = i;
        }
        // The shift by 12 brings the bias to network units: a win costs 65536, which is 16 units
        // or one colour level of extra distance.
        const int biasdist = dist - (m_bias[i] >> (kIntBiasShift - kNetBiasShift));
        if (biasdist < bestbiasd) {
            bestbiasd = biasdist;
            bestbiaspos = i;
        }
        // Every neuron loses 1/1024 of its frequency per sample and gains bias for it, so the loop
        // has to run over the whole network.
        const int betafreq = m_freq[i] >> kBetaShift;
        m_freq[i] -= betafreq;
        m_bias[i] += betafreq << kGammaShift;
    }
    m_freq[bestpos] += kBeta;
    m_bias[bestpos] -= kBetaGamma;
    return bestbiaspos;
}

// Moves a neuron alpha/1024 of the way to the sample: at alpha 512, a channel at 1000 with target
// 600 goes to 800. At the initial alpha it lands on the sample.
void CNeuralQuantizator::AlterSingle(int alpha, int i, int b, int g, int r)
{
    int32_t* n = m_network[i];
    n[0] -= (alpha * (n[0] - b)) / kInitAlpha;
    n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
    n[2] -= (alpha * (n[2] - r)) / kInitAlpha;
}

void CNeuralQuantizator::AlterNeighbours(int rad, int i, int b, int g, int r)
{
    // lo and hi are exclusive, so the farthest neuron moved is rad - 1 away, the last entry filled
    // in m_radpower.
    int lo = i - rad;
    if (lo < -1)
        lo = -1;
    int hi = i + rad;
    if (hi > kNetSize)
        hi = kNetSize;
    // m starts at 1 because distance 0 is the winner itself, already moved by AlterSingle.
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
        const int64_t a = m_radpower[m++];
        if (j < hi) {
            int32_t* p = m_network[j++];
            p[0] -= static_cast<int32_t>(a * (p[0] - b) / kAlphaRadBias);
            p[1] -= static_cast<int32_t>(a * (p[1] - g) / kAlphaRadBias);
            p[2] -= static_cast<int32_t>(a * (p[2] - r) / kAlphaRadBias);
        }
        if (k > lo) {
            int32_t* p = m_network[k--];
            p[0] -= static_cast<int32_t>(a * (p[0] - b) / kAlphaRadBias);
            p[1] -= static_cast<int32_t>(a * (p[1] - g) / kAlphaRadBias);
            p[2] -= static_cast<int32_t>(a * (p[2] - r) / kAlphaRadBias);
        }
    }
}

// Trains on one in sampleFactor samples, lowering the learning rate and the radius about 100 times
// on the way: early samples shift wide stretches of the network, late ones only single neurons.
// 300000 samples at factor 10 give 30000 steps with a change every 300.
void CNeuralQuantizator::Learn(int sampleFactor)
{
    const int64_t length = static_cast<int64_t>(m_samples.size());
    m_alphadec = 30 + (sampleFactor - 1) / 3;
    const int64_t samplePixels = length / (3 * sampleFactor);
    int64_t delta = samplePixels / kCycles;
    if (delta == 0)
        delta = 1; // fewer than 100 samples: adapt after every sample
    int alpha = kInitAlpha;
    int radius = kInitRadius;
    int rad = radius >> kRadiusBiasShift;
    // A radius of 1 reaches no neighbour under the exclusive bounds, so it counts as none.
    if (rad <= 1)
        rad = 0;
    for (int i = 0; i < rad; ++i)
        m_radpower[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));

    // Strides over whole samples by a prime that does not divide the length, so the walk reaches
    // all parts of the image and repeats no sample before it has seen them all. 503 is the
    // fallback when the other three divide it.
    int64_t step = 3 * kPrimes[3];
    for (int k = 0; k < 3; ++k)
        if (length % kPrimes[k] != 0) {
            step = 3 * kPrimes[k];
            break;
        }

    int64_t pix = 0;
    const uint8_t* p = m_samples.data();
    for (int64_t i = 0; i < samplePixels;) {
        const int b = p[pix] << kNetBiasShift;
        const int g = p[pix + 1] << kNetBiasShift;
        const int r = p[pix + 2] << kNetBiasShift;
        const int j = Contest(b, g, r);
        AlterSingle(alpha, j, b, g, r);
        if (rad)
            AlterNeighbours(rad, j, b, g, r);
        pix += step;
        while (pix >= length)
            pix -= length;
        ++i;
        if (i % delta == 0) {
            alpha -= alpha / m_alphadec;
            radius -= radius / kRadiusDec;
            rad = radius >> kRadiusBiasShift;
            if (rad <= 1)
                rad = 0;
            for (int q = 0; q < rad; ++q)
                m_radpower[q] = alpha * (((rad * rad - q * q) * kRadBias) / (rad * rad));
        }
    }
}

// Returns a new table of exactly n entries, n held to 1..256.
PixColorTable* CNeuralQuantizator::BuildColorTable(int16_t n16, int16_t quality, const RGBAColor& background)
{
    const size_t n = static_cast<size_t>(std::clamp<int>(n16, 1, 256));
    const uint32_t bg = background.value & 0x00FFFFFFu;

    // Few colours: the background and the distinct samples, if they fit.
    std::vector<uint32_t> list{bg};
    bool fits = true;
    {
        // No 24-bit colour equals this start value, so the first sample is never skipped; later,
        // runs of one colour skip the search.
        uint32_t last = 0xFFFFFFFFu;
        for (size_t i = 0; i + 2 < m_samples.size(); i += 3) {
            const uint32_t c = (uint32_t(m_samples[i + 2]) << 16) | (uint32_t(m_samples[i + 1]) << 8) | m_samples[i];
            if (c == last)
                continue;
            last = c;
            // The list stays in descending order, so the search needs the same comparison.
            auto it = std::lower_bound(list.begin(), list.end(), c, std::greater<uint32_t>());
            if (it != list.end() && *it == c)
                continue;
            if (list.size() >= n) {
                fits = false;
                break;
            }
            list.insert(it, c);
        }
    }

    if (!fits) {
        InitNet();
        if (m_samples.size() < static_cast<size_t>(kMinBytes)) {
            const size_t have = m_samples.size();
            m_samples.resize(kMinBytes);
            // Repeats the samples from the start until the minimum is reached. There is at least
            // one to copy, as the list can only overflow on a sample.
            for (size_t i = have; i < static_cast<size_t>(kMinBytes); ++i)
                m_samples[i] = m_samples[i - have];
        }
        // A larger factor trains on fewer samples: 50 is the quickest and coarsest, 10 the most
        // thorough.
        const int factor = quality == 1 ? 50 : quality == 2 ? 30 : 10;
        Learn(factor);
        list.clear();
        for (int i = 0; i < kNetSize; ++i) {
            uint32_t ch[3];
            for (int k = 0; k < 3; ++k)
                ch[k] = static_cast<uint32_t>(std::clamp(m_network[i][k] >> kNetBiasShift, 0, 255));
            m_network[i][3] = i;
            list.push_back((ch[2] << 16) | (ch[1] << 8) | ch[0]);
        }
        for (int i = 0; i < 256; ++i)
            m_netindex[i] = 0;
        SortDescendingUnique(list);
        NeuralPalette::MergeDown(list, n, bg);
    }

    // The network's colours need not include the background. When the list is full, one more merge
    // frees a place for it.
    if (std::find(list.begin(), list.end(), bg) == list.end()) {
        if (list.size() >= n)
            NeuralPalette::MergeDown(list, n - 1, bg);
        list.push_back(bg);
    }
    auto bgPos = std::find(list.begin(), list.end(), bg);
    std::iter_swap(list.begin(), bgPos);
    // Sorting starts after entry 0 to keep the background there; greys, at -255, come last.
    std::stable_sort(list.begin() + 1, list.end(), [](uint32_t a, uint32_t b) {
        return NeuralPalette::Hue255(a) > NeuralPalette::Hue255(b);
    });

    PixColorTable* table = NewColorTable(static_cast<int>(n));
    int written = 0;
    // The bound on written matters for n = 1: MergeDown cannot go below one colour, so the list
    // holds two and only the background is written.
    for (size_t i = 0; i < list.size() && written < static_cast<int>(n); ++i) {
        if (written > 0 && list[i] == list[i - 1])
            continue;
        SetColorTableEntryRGB(table, written++, uint8_t(list[i] >> 16), uint8_t(list[i] >> 8), uint8_t(list[i]));
    }
    // Entries left over are filled with black.
    for (; written < static_cast<int>(n); ++written)
        SetColorTableEntryRGB(table, written, 0, 0, 0);
    return table;
}
