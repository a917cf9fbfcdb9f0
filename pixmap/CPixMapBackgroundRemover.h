#pragma once
// Turns a level map of a pixmap into opacity: light (or colour-near) pixels
// lose their alpha. Keeps the last level map so that a dialog changing only
// the cuts or the inverse flag does not recompute it.
#include <cstdint>
#include <vector>

#include "pixmap/BackgroundRemovalSettings.h"

class CPixMap;

class CPixMapBackgroundRemover
{
public:
    explicit CPixMapBackgroundRemover(const CPixMap& pixmap);
    virtual ~CPixMapBackgroundRemover() = default;

    void Run(CPixMap& target, const BackgroundRemovalSettings& settings);

    const std::vector<uint8_t>& Levels() const { return m_levels; }
    int32_t Computations() const { return m_computations; }

private:
    void AutomaticPass();

    const CPixMap& m_pixmap;
    LevelMapParams m_cached;
    int64_t m_pixels;
    std::vector<uint8_t> m_levels;
    std::vector<uint8_t> m_cache;
    int32_t m_height, m_width;
    int32_t m_histogram[256] = {};
    int32_t m_computations = 0;
};
