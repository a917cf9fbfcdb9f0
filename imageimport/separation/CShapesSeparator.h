#pragma once
// Separators turn the 1-bit separation mask of an image (ink = non-zero
// pixels) into the cells of a shapes list. Each is made for one run, fills
// the list once and goes. Profiles hold ink counts per row or column in
// 32-bit entries and are summed in 64 bits, so that no image size the
// program can hold overflows them.
#include <cstdint>
#include <memory>
#include <vector>

#include "imageimport/separation/AutosplitOptions.h"
#include "pixmap/PixRect.h"

class CPixMap;
class CShapesList;

using InkProfile = std::vector<int32_t>;

class CShapesSeparator
{
public:
    // The table and book profile methods stop adding cells at this count.
    static constexpr int32_t kMaxCells = 1000;

    // Clears the list.
    CShapesSeparator(const CPixMap& mask, CShapesList& list, int32_t minimumArea, bool createBaselines);
    virtual ~CShapesSeparator() = default;
    CShapesSeparator(const CShapesSeparator&) = delete;
    CShapesSeparator& operator=(const CShapesSeparator&) = delete;

    // 0 when the mask holds no ink (or the method leaves the baselines to
    // the finishing step), 1 when the cells' baselines are set.
    virtual int32_t Separate() = 0;

    // Whether candidates were dropped because the list was full.
    bool LimitReached() const { return mLimitReached; }

protected:
    // True when the candidate's ink, counted from x1 to x2 (both included)
    // on rows firstRow to lastRow, is below the minimum area.
    bool IsSpot(int32_t x1, int32_t x2, int32_t firstRow, int32_t lastRow) const;
    // Adds a cell unless it is a spot or the list is full.
    void AddCandidate(const PixRect& rect, int32_t baseline, int32_t x1, int32_t x2, int32_t firstRow,
                      int32_t lastRow, bool limited);
    // The baseline of a band: found in the image, or the fallback.
    int32_t BandBaseline(const PixRect& band, int32_t fallback) const;
    InkProfile RowProfile(int32_t x1, int32_t x2, int32_t top, int32_t bottom) const;
    InkProfile ColumnProfile(int32_t y1, int32_t y2, int32_t left, int32_t right) const;

    const CPixMap& mMask;
    CShapesList& mList;
    int32_t mMinimumArea;
    bool mCreateBaselines;
    bool mLimitReached = false;
};

// The separator of a method, or null for a value without one.
std::unique_ptr<CShapesSeparator> MakeSeparator(int32_t method, const CPixMap& mask, CShapesList& list,
                                                int32_t minimumArea, bool createBaselines);

// Three-point mean, ends kept; profiles shorter than 3 stay as they are.
void SmoothProfileMean3(InkProfile& profile);
// Gaussian over 9 taps (weights exp(-d^2/4)), each sum divided by the number
// of taps inside, then scaled so that the largest entry becomes peak.
void SmoothProfileGaussian(InkProfile& profile, int32_t peak);
