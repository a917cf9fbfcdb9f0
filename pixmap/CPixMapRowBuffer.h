#pragma once
// Row buffers: one row of 32-bit values read from a pixmap (as colours or
// raw) and written to another, optionally through a mask and a transfer mode.
#include <cstdint>
#include <vector>

#include "pixmap/CPixMap.h"


class CPixMapRowBuffer
{
public:
    CPixMapRowBuffer(const CPixMap& pixmap, int32_t width, bool raw);
    virtual ~CPixMapRowBuffer();

    virtual void ReadRow(int32_t x, int32_t y);
    virtual void WriteRow(CPixMap& destination, int32_t x, int32_t y);

    void GrayToInkAlpha();
    void FlattenOverColor(RGBAColor color, bool grayToInk);

    uint32_t* Values() { return fBuffer.data(); }
    int32_t Width() const { return fWidth; }
    const CPixMap& PixMap() const { return fPixMap; }

protected:
    const CPixMap& fPixMap;
    bool fRaw;
    std::vector<uint32_t> fBuffer;
    uint32_t fFill = 0;
    int32_t fWidth;
};

class CPixMapMaskedRowBuffer : public CPixMapRowBuffer
{
public:
    CPixMapMaskedRowBuffer(const CPixMap& source, int32_t width, bool raw, const CPixMap* mask, int mode);
    ~CPixMapMaskedRowBuffer() override;

    void WriteRow(CPixMap& destination, int32_t x, int32_t y) override;

private:
    const CPixMap* fMask;
    PixRect fMaskContent; // relative to the mask's origin
    PixRect fMaskBounds;
    std::vector<uint32_t> fDestBuffer;
    std::vector<uint8_t> fMaskBytes;
    int fMode;
};

// Coverage bytes of a mask row at bounds coordinates: 1-bit masks give 0 or
// 255, 2- and 4-bit levels are scaled to 0..255, 8-bit values as stored,
// 16-bit ink 255, 32-bit the alpha byte; outside the mask 0.
void ReadMaskCoverage(const CPixMap& mask, int32_t x, int32_t y, int32_t n, uint8_t* out);
