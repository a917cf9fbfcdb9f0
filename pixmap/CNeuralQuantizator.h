#pragma once
// The NeuQuant neural-network colour quantiser with its sampling, the
// few-colours shortcut and the palette post-processing (background first,
// merged down to n, ordered by hue).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixmap/CColorQuantizator.h"


class CNeuralQuantizator : public CColorQuantizator
{
public:
    // capacity: the most sample pixels all learning calls together will give.
    explicit CNeuralQuantizator(int32_t capacity);
    ~CNeuralQuantizator() override;

    void LearnFromPixMap(const CPixMap& pixmap, const RGBAColor& background) override;
    PixColorTable* BuildColorTable(int16_t n, int16_t quality, const RGBAColor& background) override;

    // Appends one sample (an opaque colour, 0xRRGGBB); false when the buffer is full.
    bool AddSample(uint32_t rgb);
    // Sample bytes held (3 per pixel) and whether samples were dropped for lack of room.
    int64_t SampleBytes() const { return static_cast<int64_t>(m_samples.size()); }
    int64_t CapacityBytes() const { return m_capacityBytes; }
    bool Overflowed() const { return m_overflowed; }

    static constexpr int kNetSize = 256;
    static constexpr int kMinBytes = 1509; // three times the largest of the four primes

private:
    void InitNet();
    int Contest(int b, int g, int r);
    void AlterSingle(int alpha, int i, int b, int g, int r);
    void AlterNeighbours(int rad, int i, int b, int g, int r);
    void Learn(int sampleFactor);

    std::vector<uint8_t> m_samples; // blue, green, red triples
    int64_t m_capacityBytes;
    bool m_overflowed = false;
    int32_t m_alphadec = 0;
    int32_t m_network[kNetSize][4];
    int32_t m_netindex[256];
    int32_t m_bias[kNetSize];
    int32_t m_freq[kNetSize];
    int32_t m_radpower[32];
};

// Palette post-processing shared by the quantiser (exposed for tests):
// colours as 0xRRGGBB.
namespace NeuralPalette {
// Merges the closest pairs (77|dR| + 150|dG| + 28|dB|) until at most n remain;
// the background takes part in no pair. The list ends sorted descending.
void MergeDown(std::vector<uint32_t>& colours, size_t n, uint32_t background);
// Hue on a 0..255 scale, greys -255.
int32_t Hue255(uint32_t rgb);
} // namespace NeuralPalette
